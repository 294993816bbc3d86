#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// The pictures that the benchmark's server hands out: realistic JPEG photographs, made once with
// QImage and kept in a folder, so that later runs read them back instead of encoding again.
struct PictureKind {
    QString name;             // the file name prefix, e.g. "shop"
    int count = 0;            // how many distinct pictures
    std::int64_t minBytes = 0;
    std::int64_t maxBytes = 0;
    int side = 0;             // width and height in pixels
};

// The 60 to 180 KB product pictures of a shop page, and the 4 MB originals of the memory runs.
PictureKind ShopPictures(int count);
PictureKind LargePictures(int count);

// The size aimed at for picture index of the set: spread evenly over [minBytes, maxBytes] by a
// fixed generator, the same on every machine.
std::int64_t TargetBytes(const PictureKind& kind, int index);

// The JPEG bytes of picture index: a product-photo-like scene (gradient backdrop, shapes, fine
// texture), encoded at the quality that brings it within 3 % of its target size.
QByteArray MakePicture(const PictureKind& kind, int index);

// The set's pictures, read from the folder, each made and written there first when missing or of
// a size outside the set's range. Reports progress to stdout when it has to make any.
QList<QByteArray> LoadOrMakePictures(const PictureKind& kind, const QString& folder);
