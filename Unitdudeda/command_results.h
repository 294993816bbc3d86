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

// The harvest's count box: the threshold as typed, the count, and a line for failed probes that
// tells how many of them were too large.
QString HarvestMessage(const QString& thresholdText, int count, int failedProbes, int tooLargeProbes = 0);

// One save job per listed address, numbered by position from 1, in the save folder.
QList<SaveJob> NumberedSaveJobs(const QStringList& addresses, const QString& saveFolder);

// The save's closing message, with a line for each kind of problem among the results; the line of
// the failed pictures tells how many of them were too large.
QString SaveMessage(const QList<SavedPicture>& saved);

// The item command's closing message: found pictures, a page without them, or no page.
QString ItemMessage(int found, bool pageFetched);
