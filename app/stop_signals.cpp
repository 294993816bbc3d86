/*
 * Turns SIGINT and SIGTERM into a plain call on the event loop: WriteSignal puts the number into a
 * pipe, the notifier wakes readPipe, and that records it and calls stop_. The pipe is file-wide
 * because a signal handler receives no object pointer.
 */
#include "stop_signals.h"

#include <QSocketNotifier>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
int pipeEnds[2] = {-1, -1};  // read, write; the handler only writes

void WriteSignal(int signal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void Handle(int signal, void (*handler)(int), unsigned flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = int(flags);
    ::sigaction(signal, &action, nullptr);
}
#endif

} // namespace

StopSignals::StopSignals(std::function<void(int signal)> stop, QObject* parent) : QObject(parent), stop_(std::move(stop))
{
#ifdef Q_OS_UNIX
    // With the pipe already held or not to be had, notifier_ stays null: no handler is installed,
    // and the destructor leaves the other instance's pipe alone.
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    // SA_RESETHAND: the next signal of the kind finds the default action again.
    for (const int signal : {SIGINT, SIGTERM})
        Handle(signal, WriteSignal, SA_RESTART | SA_RESETHAND);
#endif
}

StopSignals::~StopSignals()
{
#ifdef Q_OS_UNIX
    if (!notifier_)
        return;
    // Default handling returns before the pipe closes, so a later signal finds no handler writing
    // to a closed descriptor.
    for (const int signal : {SIGINT, SIGTERM})
        Handle(signal, SIG_DFL, 0);
    delete notifier_;
    notifier_ = nullptr;
    for (int& end : pipeEnds) {
        ::close(end);
        // -1 lets a later instance open its own pipe.
        end = -1;
    }
#endif
}

void StopSignals::readPipe()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    // The pipe is non-blocking, so the loop ends once it is empty. The first number wins: SIGINT
    // then SIGTERM gives 2 and one call, the second byte merely drained.
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        if (received_ != 0)
            continue;
        received_ = byte;
        if (stop_)
            stop_(received_);
    }
#endif
}
