#include "picture_store.h"

#include "part_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString PictureStore::folder()
{
    if (folder_.isEmpty()) {
        if (!temporary_)
            temporary_ = std::make_unique<QTemporaryDir>();
        return temporary_->path();
    }
    // Whatever removed the run's folder meanwhile, its pictures go into one again.
    QDir().mkpath(folder_);
    return folder_;
}

QString PictureStore::pathOf(const QString& key)
{
    return folder() + u'/' + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString PictureStore::find(const QString& key)
{
    const QString path = pathOf(key);
    return QFileInfo(path).isFile() ? path : QString();
}

std::unique_ptr<PartFile> PictureStore::newPart()
{
    return std::make_unique<PartFile>(folder());
}

QString PictureStore::keep(PartFile& part, const QString& key)
{
    const QString path = pathOf(key);
    // A picture that stands is never replaced: whoever reads it meanwhile reads whole bytes.
    if (QFileInfo(path).isFile() || part.place(path))
        return path;
    return {};
}

void PictureStore::hold(const QString& key, StoreUse use)
{
    ++holds_[key];
    if (use == StoreUse::Keep)
        kept_.insert(key);
}

void PictureStore::release(const QString& key)
{
    const auto held = holds_.find(key);
    if (held == holds_.end() || --*held > 0)
        return;
    holds_.erase(held);
    if (!kept_.contains(key)) {
        const QString path = pathOf(key);
        digests_.remove(path);
        QFile::remove(path);
    }
}

QByteArray PictureStore::digest(const QString& path)
{
    // A picture's file is never written again, so its digest holds while the file stands.
    if (const auto known = digests_.constFind(path); known != digests_.cend())
        return *known;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return digests_.insert(path, hash.result()).value();
}
