#include "new_folder.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kMaxCandidates = 1000;

} // namespace

QString NewFolderCandidate(const QString& path, int n)
{
    return n <= 1 ? path : path + QStringLiteral("-%1").arg(n);
}

QString MakeNewFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.path()))
        return {};
    QDir parent(info.path());
    for (int n = 1; n <= kMaxCandidates; ++n) {
        const QString candidate = NewFolderCandidate(info.fileName(), n);
        // mkdir() fails when the name stands, whatever stands there.
        if (parent.mkdir(candidate))
            return parent.filePath(candidate);
        const QFileInfo standing(parent.filePath(candidate));
        if (!standing.exists() && !standing.isSymLink())
            return {};  // not for want of a free name: the parent takes no folder
    }
    return {};
}
