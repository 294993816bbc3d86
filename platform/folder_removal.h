#pragma once

#include <QString>

#include <optional>

// What tells one folder on disk from any other put under its name later: its device and inode.
struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// The identity of what stands at path when it is a real folder of this user's own: no symbolic
// link (nor a Windows junction), looked at without following one. Nothing otherwise.
std::optional<FolderIdentity> OwnRealFolder(const QString& path);

// Removes everything inside the folder at path but the entry named spare (none when empty), when
// the folder is still the one of that identity. Works through descriptors of the folders
// themselves (openat with O_NOFOLLOW and O_DIRECTORY, unlinkat): a symbolic link in the folder,
// or one put in the place of the folder or of a folder inside it meanwhile, is never followed; a
// link inside goes as a link. Returns whether everything went.
bool RemoveFolderContents(const QString& path, const FolderIdentity& identity, const QString& spare = {});

// RemoveFolderContents without a spare entry, then the folder itself.
bool RemoveFolderTree(const QString& path, const FolderIdentity& identity);
