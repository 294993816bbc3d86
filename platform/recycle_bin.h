#pragma once

#include <QString>

// Moves the file or folder at the path to the desktop's recycle bin (the freedesktop trash on
// Linux), asking nothing and showing nothing; a file that cannot be moved stays where it is.
void DeleteToRecycleBin(const QString& path);
