#pragma once

#include "download.h"

#include <QList>
#include <QString>

// The words that tell how a command ended when it was cancelled, and what a save left where.

// A harvest or an item command that was cancelled: the list stands as before it.
QString CancelledListMessage();

// The closing message of a cancelled command: the text with a last line saying so, unless the
// text already says it was cancelled.
QString WithCancelNote(const QString& text);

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
