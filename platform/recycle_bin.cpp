/*
 * Drops the success flag of QFile::moveToTrash, so callers learn nothing of failure.
 */
#include "recycle_bin.h"

#include <QFile>

void DeleteToRecycleBin(const QString& path)
{
    QFile::moveToTrash(path);
}
