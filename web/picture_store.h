#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PartFile;

// What becomes of the pictures that a piece of work used once it ends.
enum class StoreUse {
    Keep,  // they stay for the rest of the run, for every later look at them
    Drop,  // they go once no work that still runs uses them, unless work that keeps them used them too
};

// The pictures of one run: the bytes of each request fetched whole, once a run, in a folder of the
// run, where every later look at the picture reads them. A picture's file is named by a hash of
// its key (the address, and what the request tells of the page it came from); it stands there
// only once whole, and is never written again while it stands. Saved files are clones or copies
// of it, never links. Failures are not kept: a later look fetches again. Until a folder is set,
// the store keeps its pictures in a temporary folder of its own that goes with it.
//
// Work that uses pictures holds their keys while it runs (hold, release). A picture that only
// work of StoreUse::Drop held goes when the last of them lets it go, so that a batch of items
// does not keep every item's pictures for the whole run; one that another running item still
// holds stays for it.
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

    // Work that runs uses the key's picture, and says what becomes of it afterwards.
    void hold(const QString& key, StoreUse use);
    // The work that held the key ended: the picture goes when no other running work holds it and
    // no work that keeps its pictures held it.
    void release(const QString& key);

private:
    QString folder();
    QString pathOf(const QString& key);

    QString folder_;
    std::unique_ptr<QTemporaryDir> temporary_;
    QHash<QString, int> holds_;  // of each key, how much running work holds it
    QSet<QString> kept_;         // keys that work of StoreUse::Keep held
    QHash<QString, QByteArray> digests_;  // of the pictures' files, by path
};
