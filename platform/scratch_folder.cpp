#include "scratch_folder.h"

#include "folder_removal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <vector>

namespace {

// How long a run folder without a lock file must have stood unchanged to count as stale.
constexpr qint64 kUnlockedRunFolderSecs = 24 * 60 * 60;

QString LockPath(const QString& folder)
{
    return folder + u'/' + RunLockName();
}

// Removes a run folder found stale while holding its lock, so that no run starting meanwhile
// takes it: a run that has taken it since keeps it.
void RemoveRunFolder(const QString& path)
{
    const std::optional<FolderIdentity> identity = OwnRealFolder(path);
    if (!identity)
        return;
    QLockFile lock(LockPath(path));
    if (!lock.tryLock(0))
        return;
    // Everything but the lock goes first; giving the lock up removes its file, and the folder
    // goes last. A link inside goes without its target.
    RemoveFolderContents(path, *identity, RunLockName());
    lock.unlock();
    RemoveFolderTree(path, *identity);
}

// Keeps a lock held until the process ends without giving it up: giving it up would remove its
// file by name, through whatever link now stands in the run folder's place.
void KeepOpenToTheEnd(std::unique_ptr<QLockFile> lock)
{
    static auto* const held = new std::vector<std::unique_ptr<QLockFile>>;
    held->push_back(std::move(lock));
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
    if (!OwnRealFolder(path))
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
        if ((info.exists() || info.isSymLink()) && !OwnRealFolder(folder))
            continue;
        QDir().mkdir(folder);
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
    const QString folder = QDir::fromNativeSeparators(path_);
    if (!OwnRealFolder(folder)) {
        // A link put in the folder's place goes, never its target; a file or another's folder stays.
        const QFileInfo info(folder);
        if (info.isSymLink() || info.isJunction())
            QFile::remove(folder);
        if (!QDir().mkpath(folder) || !OwnRealFolder(folder))
            return false;
        // The lock's file went with the folder: a new one in the new folder. The old one is not
        // given up, which would remove the new file of its name.
        if (lock_) {
            KeepOpenToTheEnd(std::move(lock_));
            lock_ = std::make_unique<QLockFile>(LockPath(folder));
        }
    }
    if (lock_ && !lock_->isLocked())
        lock_->tryLock(0);
    return true;
}

void ScratchFolder::remove()
{
    // Only while it is a real folder of ours: a link put in its place, or in the place of anything
    // inside, leads the removal nowhere.
    const QString folder = QDir::fromNativeSeparators(path_);
    const std::optional<FolderIdentity> identity = OwnRealFolder(folder);
    if (lock_ && lock_->isLocked()) {
        if (identity)
            lock_->unlock();
        else
            KeepOpenToTheEnd(std::move(lock_));
    }
    if (identity)
        RemoveFolderTree(folder, *identity);
}
