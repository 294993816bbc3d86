/*
 * Removes a folder's contents, or the whole folder, provided it still matches an identity that the
 * caller got earlier from OwnRealFolder. On Unix both removal functions go through Remove, which
 * opens the folder, checks its identity and owner on the open descriptor, and lets RemoveEntriesAt
 * work downwards from there. Elsewhere OwnRealFolder is asked again and Qt removes the entries by
 * path. An entry that fails does not stop the others; it only makes the result false.
 */
#include "folder_removal.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// How deep removal goes into folders inside folders: far beyond any scratch file's.
constexpr int kMaxDepth = 64;

// A descriptor closed at the end of its scope.
class Descriptor final {
public:
    // Takes over fd; the negative value of a failed open is allowed, and the destructor leaves it
    // alone.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same number twice, the second time perhaps after another file had
    // received it.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

FolderIdentity IdentityOf(const struct stat& info)
{
    return {quint64(info.st_dev), quint64(info.st_ino)};
}

int OpenFolderAt(int at, const char* name)
{
    // O_DIRECTORY and O_NOFOLLOW make the open fail when a plain file or a link stands under the
    // name.
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in the open folder, "." and ".." aside.
std::vector<QByteArray> NamesIn(int folder)
{
    // The list is complete before the caller removes anything, so deletions cannot disturb the
    // reading.
    std::vector<QByteArray> names;
    // closedir also closes the descriptor under it, so it gets a duplicate and the caller's stays
    // open. Both share one read position, hence the rewind before reading.
    const int own = ::dup(folder);
    if (own < 0)
        return names;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool RemoveEntriesAt(int folder, const QByteArray& spare, int depth)
{
    // The starting folder has depth 0, so folders down to depth 64 are emptied and one at 65 is
    // refused. Each level keeps a descriptor open while those below it are worked on.
    if (depth > kMaxDepth)
        return false;
    bool all = true;
    for (const QByteArray& name : NamesIn(folder)) {
        if (!spare.isEmpty() && name == spare)
            continue;
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that has vanished since the listing counts as removed.
            all = all && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            // The call stands left of && so that it runs even after an earlier failure.
            all = ::unlinkat(folder, name.constData(), 0) == 0 && all;
            continue;
        }
        const Descriptor inner(OpenFolderAt(folder, name.constData()));
        struct stat opened {};
        // What was looked at may have been swapped for a link since: only that folder is entered.
        if (inner.get() < 0 || ::fstat(inner.get(), &opened) != 0 || !(IdentityOf(opened) == IdentityOf(info))) {
            all = false;
            continue;
        }
        // The spare name holds for the top folder only; an entry of that name deeper down is
        // removed.
        all = RemoveEntriesAt(inner.get(), {}, depth + 1) && all;
        all = ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && all;
    }
    return all;
}

// Removes what the folder at path holds, and the folder itself when asked to.
bool Remove(const QString& path, const FolderIdentity& identity, const QString& spare, bool folderToo)
{
    const QFileInfo where(path);
    // For "/a/b" this opens "/a" and then "b" inside it. The parent stays open so that the final
    // unlinkat acts in that same directory, whatever its path leads to by then.
    const Descriptor parent(::open(QFile::encodeName(where.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return false;
    const QByteArray name = QFile::encodeName(where.fileName());
    const Descriptor folder(OpenFolderAt(parent.get(), name.constData()));
    struct stat info {};
    if (folder.get() < 0 || ::fstat(folder.get(), &info) != 0 || !(IdentityOf(info) == identity)
        || info.st_uid != ::geteuid())
        return false;
    bool all = RemoveEntriesAt(folder.get(), QFile::encodeName(spare), 0);
    if (folderToo)
        all = all && ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) == 0;
    return all;
}
#endif

} // namespace

std::optional<FolderIdentity> OwnRealFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    return IdentityOf(info);
#else
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction() || info.isShortcut() || !info.isDir())
        return std::nullopt;
    return FolderIdentity{};
#endif
}

bool RemoveFolderContents(const QString& path, const FolderIdentity& identity, const QString& spare)
{
#ifdef Q_OS_UNIX
    return Remove(path, identity, spare, false);
#else
    if (!(OwnRealFolder(path) == std::optional<FolderIdentity>(identity)))
        return false;
    bool all = true;
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (!spare.isEmpty() && entry.fileName() == spare)
            continue;
        // Links and junctions take the other branch, so that removeRecursively does not enter
        // their targets.
        if (entry.isDir() && !entry.isSymLink() && !entry.isJunction())
            all = QDir(entry.filePath()).removeRecursively() && all;
        else
            all = QFile::remove(entry.filePath()) && all;
    }
    return all;
#endif
}

bool RemoveFolderTree(const QString& path, const FolderIdentity& identity)
{
#ifdef Q_OS_UNIX
    return Remove(path, identity, {}, true);
#else
    return RemoveFolderContents(path, identity) && QDir().rmdir(path);
#endif
}
