/*
 * Limits how often progress steps reach the screen by comparing a millisecond clock with the time
 * of the last step shown. An offered step is either shown or replaces the one held back, so only
 * the newest waits for a flush.
 */
#include "progress_throttle.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace {

ProgressThrottle::Clock SteadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

} // namespace

ProgressThrottle::ProgressThrottle(Clock clock, qint64 intervalMs)
    : clock_(clock ? std::move(clock) : SteadyClock()), intervalMs_(intervalMs)
{
}

std::optional<ProgressStep> ProgressThrottle::offer(ProgressStep step)
{
    const bool last = step.done >= step.total;
    if (last || !lastShownAt_ || clock_() - *lastShownAt_ >= intervalMs_)
        return show(step);
    held_ = step;
    return std::nullopt;
}

std::optional<ProgressStep> ProgressThrottle::flush()
{
    if (!held_)
        return std::nullopt;
    return show(*held_);
}

qint64 ProgressThrottle::msUntilDue() const
{
    if (!held_)
        return -1;
    // A step is held only after another was shown, so the time is set here. Shown at 100 with an
    // interval of 50, at 130 this gives 20.
    return std::max<qint64>(0, *lastShownAt_ + intervalMs_ - clock_());
}

void ProgressThrottle::reset()
{
    lastShownAt_.reset();
    held_.reset();
}

std::optional<ProgressStep> ProgressThrottle::show(ProgressStep step)
{
    lastShownAt_ = clock_();
    held_.reset();
    return step;
}
