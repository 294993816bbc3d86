/*
 * Asks the system about a process id, and takes an unclear answer as "running".
 */
#include "process_alive.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <limits>
#include <csignal>
#include <sys/types.h>
#endif

bool ProcessRunning(qint64 pid)
{
    // kill() reads zero and negative ids as process groups, not as a single process.
    if (pid <= 0)
        return true;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    // Windows reports an id that no process has as an invalid parameter; other errors, such as
    // denied access, count as running.
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    if (pid > qint64(std::numeric_limits<pid_t>::max()))
        return true;
    // Signal 0 only asks whether the process exists; EPERM means it does, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#endif
}
