#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <cstdint>

struct HarvestSettings;

// One picture of the page as its probe found it.
struct ProbedPicture {
    QString address;     // as it is listed (after any rewrite to the original)
    std::int64_t size;   // bytes; -1 when the download failed
    QSize pixels;        // invalid when the bytes did not tell
    QByteArray digest;   // of the whole body; empty when not computed or the download failed
};

// The positions of the pictures that the harvest lists, in page order: those strictly larger than
// the threshold in bytes and at least the settings' minimum width and height (a picture whose
// size is unknown fails a limit that is not 0). With dedupe, a picture whose address, or whose
// bytes, an earlier listed picture already has is left out; a picture whose download failed has no
// bytes to compare.
QList<qsizetype> SelectPictures(const QList<ProbedPicture>& pictures, std::int64_t thresholdBytes,
                                const HarvestSettings& settings);

// SelectPictures' positions, with how many pictures larger than the threshold each setting left
// out: those below the minimum width or height, and the duplicates of a listed picture.
struct PictureSelection {
    QList<qsizetype> kept;
    int tooSmall = 0;
    int duplicates = 0;
};
PictureSelection ChoosePictures(const QList<ProbedPicture>& pictures, std::int64_t thresholdBytes,
                                const HarvestSettings& settings);
