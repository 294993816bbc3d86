#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The program's own folder for one run's scratch files (the probe picture, the preview page):
// "run-<process id>" below a parent folder, made when the run starts and removed with everything
// in it when the run ends. Files of the same names anywhere else are never touched.
class ScratchFolder final {
public:
    // Makes the folder below parent (and parent itself when missing). Run folders of earlier runs
    // whose process has ended are removed on the way.
    explicit ScratchFolder(const QString& parent);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, in native separators as the status bar shows it.
    QString path() const { return path_; }
    // Makes the folder again when something removed it; true when it stands.
    bool ensure() const;
    // Removes the folder and its contents; nothing when it is already gone.
    void remove() const;

private:
    QString path_;
};

// The name of the run folder of a process.
QString RunFolderName(qint64 pid);

// Of the names in a parent folder, those that are run folders of processes that no longer run,
// the own process's excepted (a folder of an earlier process that had the same id is reused).
QStringList StaleRunFolders(const QStringList& names, qint64 ownPid, const std::function<bool(qint64)>& running);
