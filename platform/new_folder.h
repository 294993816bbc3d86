#pragma once

#include <QString>

// The name of the n-th try at a new folder: path itself first, then path + "-2", "-3"…
QString NewFolderCandidate(const QString& path, int n);

// Makes a folder that did not stand before, at path or, when anything stands there (a folder, a
// file, a symbolic link even to nothing), at the next candidate (NewFolderCandidate). Each is made
// by one call that fails on a name that stands, so two saves at once never share a folder and
// none is taken over. The parent folder is made when missing. The folder made; empty when none
// could be made (the parent takes no folder, or 1000 names stand).
QString MakeNewFolder(const QString& path);
