#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// One step of a command's progress: how many are done, of how many.
struct ProgressStep {
    int done = 0;
    int total = 0;
    friend bool operator==(const ProgressStep&, const ProgressStep&) = default;
};

// Lets progress through to the screen at most once an interval (20 a second by default), so
// that a harvest of many small pictures does not repaint the window once per picture. The first
// step and the last one (done == total) always show; a step held back shows with the next one
// let through, or when the caller flushes.
class ProgressThrottle final {
public:
    using Clock = std::function<qint64()>;  // milliseconds, never going back

    explicit ProgressThrottle(Clock clock = {}, qint64 intervalMs = 50);

    // The step to show now, or nothing when it is held back.
    std::optional<ProgressStep> offer(ProgressStep step);
    // The step held back, if any, to show now; afterwards nothing is held.
    std::optional<ProgressStep> flush();
    // Milliseconds until a held step may show; -1 when nothing is held.
    qint64 msUntilDue() const;
    // Forgets what was shown: the next step shows at once (a new command starts).
    void reset();

private:
    std::optional<ProgressStep> show(ProgressStep step);

    Clock clock_;
    qint64 intervalMs_;
    std::optional<qint64> lastShownAt_;
    std::optional<ProgressStep> held_;
};
