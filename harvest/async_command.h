#pragma once

#include "cancel_scope.h"
#include "command_end.h"

#include <QObject>

#include <exception>
#include <functional>

// A command of the window that runs by signals: start() returns at once, its steps follow on the
// event loop as their transfers and the page answer, and ended() comes once at the end. No step
// waits in an event loop of its own. The command's transfers go with the given cancel scope, and
// a cancel of it ends the command as Cancelled at its next step.
class AsyncCommand : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AsyncCommand)

public:
    // fail: tells the user of an error that ended the command (the error as thrown).
    using Fail = std::function<void(std::exception_ptr error)>;

    AsyncCommand(CancelScope& cancel, Fail fail, QObject* parent = nullptr);
    ~AsyncCommand() override;

    bool hasEnded() const { return ended_; }

signals:
    void ended(CommandEnd end);

protected:
    // Runs one step; an error thrown in it goes to fail, and ends the command as Failed.
    void step(const std::function<void()>& work);
    // Ends the command; later calls do nothing.
    void end(CommandEnd end);
    bool cancelled() const { return cancel_.cancelled(); }
    CancelScope& cancelScope() const { return cancel_; }
    const Fail& failHandler() const { return fail_; }

private:
    CancelScope& cancel_;
    const Fail fail_;
    bool ended_ = false;
};
