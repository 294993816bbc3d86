#pragma once

#include "browser.h"
#include "download.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the window's commands compute from plain values: the addresses a harvest probes, the files
// a save asks for, and the words each command ends with.

// The harvest's address of each picture: its name directly followed by its source, or that
// address's original when originals are asked for.
QStringList HarvestAddresses(const QList<ImageElement>& pictures, bool originals);

// The page of a harvest with the referrer policies that its pictures' elements name, each kept
// for the harvest's address of the picture.
PictureSource HarvestSource(const QString& page, const QList<ImageElement>& pictures, bool originals);

// The harvest's count box: the threshold as typed, the count, and a line for failed probes that
// tells how many of them were too large.
QString HarvestMessage(const QString& thresholdText, int count, int failedProbes, int tooLargeProbes = 0);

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
// the failed pictures tells how many of them were too large): addresses
// left out for their name count among those that are no picture, and a line tells the WebP pictures
// that stayed WebP because they are too large to convert.
QString SaveMessage(const QList<SavedPicture>& saved, qsizetype skippedAddresses = 0, int tooLargeWebps = 0);

// The item command's closing message: found pictures, a page without them, or no page.
QString ItemMessage(int found, bool pageFetched);
