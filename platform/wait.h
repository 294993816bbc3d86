#pragma once

#include <QEventLoop>

// How the program's local waits (a download, an answer from a page) let events through. By default
// user input stays queued until the wait ends; a window that filters input itself can let it in,
// so that a cancel or stop request is seen while the wait goes on.
QEventLoop::ProcessEventsFlags WaitFlags();
void SetWaitFlags(QEventLoop::ProcessEventsFlags flags);
