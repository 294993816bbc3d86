#pragma once

#include "progress_throttle.h"

#include <QObject>

#include <functional>

class QTimer;

// A progress display that repaints at most as often as its throttle lets it: a step held back
// shows when its time comes even if no further step arrives.
class ThrottledProgress final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThrottledProgress)

public:
    using Show = std::function<void(ProgressStep)>;

    ThrottledProgress(Show show, QObject* parent, ProgressThrottle::Clock clock = {});

    void offer(int done, int total);
    // Shows a step still held back at once (a command ends).
    void flush();
    // Forgets what was shown, dropping a held step (a new command starts).
    void reset();

private:
    Show show_;
    ProgressThrottle throttle_;
    QTimer* due_ = nullptr;
};
