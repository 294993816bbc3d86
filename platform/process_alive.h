#pragma once

#include <QtGlobal>

// Whether a process with this id runs now on this machine. An id that cannot be checked counts
// as running, so that nothing of a live process is ever taken for left-over.
bool ProcessRunning(qint64 pid);
