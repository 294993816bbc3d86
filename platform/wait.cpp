/*
 * Keeps one process-wide flag value, which stays until SetWaitFlags replaces it.
 */
#include "wait.h"

namespace {
QEventLoop::ProcessEventsFlags g_waitFlags = QEventLoop::ExcludeUserInputEvents;
}

QEventLoop::ProcessEventsFlags WaitFlags()
{
    return g_waitFlags;
}

void SetWaitFlags(QEventLoop::ProcessEventsFlags flags)
{
    g_waitFlags = flags;
}
