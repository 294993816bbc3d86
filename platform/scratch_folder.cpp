#include "scratch_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// How long a run folder without a lock file must have stood unchanged to count as stale.
constexpr qint64 kUnlockedRunFolderSecs = 24 * 60 * 60;

QString LockPath(const QString& folder)
{
    return folder + u'/' + RunLockName();
}

// A real folder of this user's: no symbolic link, Windows junction or shortcut, whose removal
// would reach into its target.
bool OwnRealFolder(const QFileInfo& info)
{
    if (info.isSymLink() || info.isJunction() || !info.isDir())
        return false;
#ifdef Q_OS_UNIX
    return info.ownerId() == uint(::geteuid());
#else
    return true;  // the cache folder is the user's own, and Qt tells no owner's id here
#endif
}

// Removes a run folder found stale while holding its lock, so that no run starting meanwhile
// takes it: a run that has taken it since keeps it.
void RemoveRunFolder(const QString& path)
{
    if (!OwnRealFolder(QFileInfo(path)))
        return;
    QLockFile lock(LockPath(path));
    if (!lock.tryLock(0))
        return;
    // Everything but the lock goes first; giving the lock up removes its file, and the folder
    // goes last. A link inside goes without its target.
    const QDir folder(path);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.fileName() == RunLockName())
            continue;
        if (entry.isDir() && !entry.isSymLink() && !entry.isJunction())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    lock.unlock();
    QDir().rmdir(path);
}

} // namespace

QString RunFolderName(qint64 pid, int n)
{
    return n <= 1 ? QStringLiteral("run-%1").arg(pid) : QStringLiteral("run-%1-%2").arg(pid).arg(n);
}

QString RunLockName()
{
    return QStringLiteral("run.lock");
}

bool StaleRunFolder(const QString& path)
{
    if (!OwnRealFolder(QFileInfo(path)))
        return false;
    const QString lockPath = LockPath(path);
    const QFileInfo lockInfo(lockPath);
    if (!lockInfo.exists() && !lockInfo.isSymLink()) {
        const QDateTime changed = QFileInfo(path).lastModified();
        return changed.isValid() && changed.secsTo(QDateTime::currentDateTime()) > kUnlockedRunFolderSecs;
    }
    // QLockFile takes a lock over when its process has gone, or when it is old and nobody holds
    // its native lock (as a process in another PID namespace does), and not otherwise.
    QLockFile lock(lockPath);
    if (!lock.tryLock(0))
        return false;
    lock.unlock();
    return true;
}

QStringList StaleRunFolders(const QStringList& names, qint64 ownPid, const std::function<bool(const QString&)>& inUse)
{
    static const QRegularExpression runName(QStringLiteral("^run-([1-9][0-9]{0,17})(?:-[2-9]|-[1-9][0-9]{1,8})?$"));
    QStringList stale;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = runName.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid != ownPid && !inUse(name))
            stale.append(name);
    }
    return stale;
}

ScratchFolder::ScratchFolder(const QString& parent)
{
    const qint64 pid = QCoreApplication::applicationPid();
    QDir parentDir(parent);
    QDir().mkpath(parent);
    const QStringList names = parentDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : StaleRunFolders(names, pid, [&parentDir](const QString& name) {
             return !StaleRunFolder(parentDir.filePath(name));
         }))
        RemoveRunFolder(parentDir.filePath(name));

    // The first run folder of this id that no other process holds; a symbolic link of that name
    // is passed over, as it is someone else's.
    for (int n = 1;; ++n) {
        const QString folder = parentDir.filePath(RunFolderName(pid, n));
        const QFileInfo info(folder);
        if (info.isSymLink() || info.isJunction() || (info.exists() && !OwnRealFolder(info)))
            continue;
        QDir().mkpath(folder);
        auto lock = std::make_unique<QLockFile>(LockPath(folder));
        if (lock->tryLock(0) || lock->error() != QLockFile::LockFailedError || n >= 100) {
            // A folder whose lock cannot be made at all (a read-only parent) is used as before.
            path_ = QDir::toNativeSeparators(folder);
            lock_ = std::move(lock);
            break;
        }
    }
    ensure();
}

ScratchFolder::~ScratchFolder()
{
    remove();
}

bool ScratchFolder::ensure() const
{
    const bool made = QDir().mkpath(QDir::fromNativeSeparators(path_));
    if (made && lock_ && !lock_->isLocked())
        lock_->tryLock(0);
    return made;
}

void ScratchFolder::remove() const
{
    if (lock_ && lock_->isLocked())
        lock_->unlock();
    QDir folder(QDir::fromNativeSeparators(path_));
    if (folder.exists())
        folder.removeRecursively();
}
