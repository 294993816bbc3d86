#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Ends a run of the command line gently on SIGINT (Ctrl-C) and SIGTERM: the signal handler only
// writes the signal's number to a pipe, and the pipe's reading end, watched on the event loop,
// calls stop there with it, once. A second signal of the same kind ends the program at once, as
// it would without this. One at a time; the signals' handling is as before once it goes.
class StopSignals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StopSignals)

public:
    explicit StopSignals(std::function<void(int signal)> stop, QObject* parent = nullptr);
    ~StopSignals() override;

    // The signal that asked the run to stop; 0 when none did.
    int received() const { return received_; }

private:
    void readPipe();

    std::function<void(int signal)> stop_;
    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};
