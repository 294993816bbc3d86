#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLockFile;

// The program's own folder for one run's scratch files (the probe picture, the preview page):
// "run-<process id>" below a parent folder, made when the run starts and removed with everything
// in it when the run ends. Files of the same names anywhere else are never touched: the removal
// takes the folder only while it is a real folder of this user's (not a symbolic link put in its
// place), and never follows a link inside it (RemoveFolderTree). The window and the
// command line each keep their run's picture store in theirs.
//
// The run holds a lock file in its folder for as long as it runs ("run.lock", a QLockFile): that
// lock, not the process id, tells whether a folder is in use, since a process id means nothing
// in another PID namespace (Flatpak, containers). A run that finds the folder of its id locked by
// another process, which has the same id in another namespace, takes "run-<id>-2", "-3", ...
class ScratchFolder final {
public:
    // Makes the folder below parent (and parent itself when missing) and takes its lock. Stale run
    // folders of earlier runs (StaleRunFolder) are removed on the way.
    explicit ScratchFolder(const QString& parent);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, in native separators as the status bar shows it.
    QString path() const { return path_; }
    // Makes the folder again when something removed it (or put a symbolic link in its place: the
    // link goes, never its target), and takes its lock again; true when the folder stands.
    bool ensure() const;
    // Gives up the lock and removes the folder and its contents; nothing when it is already gone
    // or no real folder of this user's stands in its place.
    void remove();

private:
    QString path_;
    mutable std::unique_ptr<QLockFile> lock_;  // made anew by ensure() with a new folder
};

// The name of the run folder of a process: "run-<pid>", or "run-<pid>-<n>" from n = 2 when the
// plain name is another process's.
QString RunFolderName(qint64 pid, int n = 1);

// The name of the lock file in each run folder.
QString RunLockName();

// Whether the folder is a stale run folder that may be removed: a folder of this user's own, not a
// link or a junction (whose target's contents are nobody's scratch files), whose lock no process
// holds. A folder without a lock file, as earlier versions of the program left them, is stale
// once nothing in it has changed for a day: a run that has just made its folder and not yet
// locked it is never taken for one.
bool StaleRunFolder(const QString& path);

// Of the names in a parent folder, those that are run folders of other runs and not in use, the
// own process's excepted (a folder of an earlier process that had the same id is reused).
QStringList StaleRunFolders(const QStringList& names, qint64 ownPid, const std::function<bool(const QString&)>& inUse);
