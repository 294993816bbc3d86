#pragma once

#include "download.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the save computes from plain values: its folder, the files it asks for and the words it
// ends with.

// The extension that a saved picture takes from its address: the first of "jpg", "gif" and "png"
// found anywhere in it, case-sensitively; nothing when it names none of them.
std::optional<QString> PictureExtension(const QString& address);

// The folder that a save makes below the chosen one: "KmImg" and the time as yyyymmddhhmmss.
QString SaveFolderPath(const QString& chosenFolder, const QDateTime& now);

// How a save names its files.
enum class SaveNaming {
    // By the address: the extension is the first of "jpg", "gif" and "png" that the address holds
    // anywhere (PictureExtension); an address that holds none is not saved.
    ByAddress,
    // Every address saved, its file named by the type of its bytes.
    ByRealType,
};

// The save jobs of the listed addresses, each numbered by its position from 1 in the save folder;
// an address that the naming leaves out has no job, and its number stays unused.
QList<SaveJob> NumberedSaveJobs(const QStringList& addresses, const QString& saveFolder, SaveNaming naming);

// The save's closing message, with a line for each kind of problem among the results (the line of
// the failed pictures counts them by reason, "有 2 张图片未能保存（1 张 404，1 张过大）。", and the
// first file that could not be written is named with the system's words for why); the rows left
// out for their address's name (skippedAddresses) are told apart from the addresses whose bytes
// are no picture, with the setting that saves them; and a line tells the WebP pictures that
// stayed WebP because they are too large to convert.
QString SaveMessage(const QList<SavedPicture>& saved, qsizetype skippedAddresses = 0, int tooLargeWebps = 0);

// A save that was cancelled: how many of the rows' pictures were written, and how many not.
QString CancelledSaveMessage(int saved, int rows);

// A finished save's closing message: the save's own message, then where its pictures went, or,
// for an empty list, that there was nothing to save, or, when not one picture was written, that
// none was (its empty folder is gone).
QString FinishedSaveMessage(const QString& saveMessage, int saved, int rows, const QString& folder);

// The save's closing message: what a cancelled save wrote and left (CancelledSaveMessage), or the
// finished save's message (FinishedSaveMessage) with the count of pictures written.
QString SaveClosingMessage(const QList<SavedPicture>& saved, int listRows, const QString& summary,
                           const QString& folder, bool cancelled);
