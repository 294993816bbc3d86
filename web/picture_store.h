#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PartFile;

// The pictures of one run: the bytes of each request fetched whole, once a run, in a folder of the
// run, where every later look at the picture reads them. A picture's file is named by a hash of
// its key (the address, and what the request tells of the page it came from); it stands there
// only once whole, and is never written again, so a hard link to it stays as it was. Failures are
// not kept: a later look fetches again. Until a folder is set, the store keeps its pictures in a
// temporary folder of its own that goes with it.
class PictureStore final {
public:
    // Where the pictures go from now on; made when missing.
    void setFolder(const QString& folder) { folder_ = folder; }

    // The file of the key's picture when the store holds it; empty when not.
    QString find(const QString& key);
    // A part file in the store's folder for a picture on its way.
    std::unique_ptr<PartFile> newPart();
    // Puts the whole part file in place as the key's picture, unless the store holds one already;
    // the picture's file, empty when it could not be placed.
    QString keep(PartFile& part, const QString& key);
    // A digest of the bytes of a picture's file (one that find or keep gave), read once a run:
    // equal digests, equal pictures. Empty when the file cannot be read.
    QByteArray digest(const QString& path);

private:
    QString folder();
    QString pathOf(const QString& key);

    QString folder_;
    std::unique_ptr<QTemporaryDir> temporary_;
    QHash<QString, QByteArray> digests_;  // of the pictures' files, by path
};
