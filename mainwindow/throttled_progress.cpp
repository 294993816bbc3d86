/*
 * Passes progress steps to a callback at the pace its throttle sets; a step the throttle holds
 * back starts a one-shot timer, whose timeout flushes it.
 */
#include "throttled_progress.h"

#include <QTimer>

ThrottledProgress::ThrottledProgress(Show show, QObject* parent, ProgressThrottle::Clock clock)
    : QObject(parent), show_(std::move(show)), throttle_(std::move(clock)), due_(new QTimer(this))
{
    due_->setSingleShot(true);
    connect(due_, &QTimer::timeout, this, &ThrottledProgress::flush);
}

void ThrottledProgress::offer(int done, int total)
{
    if (const auto step = throttle_.offer({done, total})) {
        due_->stop();
        show_(*step);
    } else if (!due_->isActive()) {
        // Started only when idle, so that a stream of held steps cannot keep putting the repaint
        // off.
        due_->start(int(throttle_.msUntilDue()));
    }
}

void ThrottledProgress::flush()
{
    due_->stop();
    if (const auto step = throttle_.flush())
        show_(*step);
}

void ThrottledProgress::reset()
{
    due_->stop();
    throttle_.reset();
}
