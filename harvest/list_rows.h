#pragma once

#include "download.h"
#include "harvest_settings.h"
#include "item_pictures.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// The rows that a command puts into the picture list, one text a column.
struct ListRows {
    QStringList captions;
    QStringList addresses;
    QStringList sizeTexts;
    QStringList pixelTexts;  // empty where a command leaves that column empty

    friend bool operator==(const ListRows&, const ListRows&) = default;
};

// What a harvest keeps of the pictures it probed: the addresses, in the page's order, that the
// threshold (as typed, in KB) and the settings let through, their pixel sizes, and how each probe
// that failed ended.
struct HarvestChoice {
    QStringList retained;
    QList<QSize> retainedPixels;  // read from each probe's file once; invalid where it did not tell
    QList<TransferResult> failures;  // of the failed probes, in the page's order
    int tooSmall = 0;    // larger than the threshold, left out by the settings' minimum width or height
    int duplicates = 0;  // larger than the threshold, left out as duplicates of a listed picture
};
HarvestChoice ChooseHarvestedPictures(const QStringList& addresses, const QList<PictureProbe>& probes,
                                      const QString& thresholdText, const HarvestSettings& settings);

// The harvest's rows: numbered captions, each retained picture's size text as its probe tells
// it, and the pixel size the choice read.
ListRows HarvestRows(const HarvestChoice& choice, const QList<PictureProbe>& probes);

// The item command's rows: the main pictures, then the colour pictures, numbered, each "主图".
ListRows ItemRows(const ItemPictures& pictures);

// Row captions: the harvest writes at least two digits (第 01 张), the item command plain (第 1 张).
QString HarvestCaption(int number);
QString ItemCaption(int number);
