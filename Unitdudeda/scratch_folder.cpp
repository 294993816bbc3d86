/*
 * Gives each run a folder named by its process id and clears away those that ended runs left
 * behind. The constructor lists the parent folder, has StaleRunFolders pick names with
 * ProcessRunning as the test, deletes those and then makes its own folder, which the destructor
 * deletes. path_ keeps native separators, so it is converted back before each use with QDir.
 */
#include "scratch_folder.h"

#include "process_alive.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

QString RunFolderName(qint64 pid)
{
    return QStringLiteral("run-%1").arg(pid);
}

QStringList StaleRunFolders(const QStringList& names, qint64 ownPid, const std::function<bool(qint64)>& running)
{
    // At most 18 digits keeps the number within qint64. "run-7" matches, while "run-07" and
    // "run-7x" do not and are left alone.
    static const QRegularExpression runName(QStringLiteral("^run-([1-9][0-9]{0,17})$"));
    QStringList stale;
    for (const QString& name : names) {
        const QRegularExpressionMatch match = runName.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid != ownPid && !running(pid))
            stale.append(name);
    }
    return stale;
}

ScratchFolder::ScratchFolder(const QString& parent)
{
    const qint64 pid = QCoreApplication::applicationPid();
    QDir parentDir(parent);
    QDir().mkpath(parent);
    for (const QString& name : StaleRunFolders(parentDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot), pid, ProcessRunning))
        QDir(parentDir.filePath(name)).removeRecursively();
    path_ = QDir::toNativeSeparators(parentDir.filePath(RunFolderName(pid)));
    ensure();
}

ScratchFolder::~ScratchFolder()
{
    remove();
}

bool ScratchFolder::ensure() const
{
    return QDir().mkpath(QDir::fromNativeSeparators(path_));
}

void ScratchFolder::remove() const
{
    QDir folder(QDir::fromNativeSeparators(path_));
    if (folder.exists())
        folder.removeRecursively();
}
