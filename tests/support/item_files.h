#pragma once

// What a whole-item collection left in a target folder, as the tests compare it.

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Every file under the folder, hidden ones too, as sorted paths relative to it; the items'
// manifests (item.json) left out.
inline QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (QFileInfo(file).fileName() != QStringLiteral("item.json"))
            files.append(file);
    }
    files.sort();
    return files;
}
