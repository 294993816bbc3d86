/*
 * Guards a command's steps: an error thrown in one reaches the fail handler before ended is
 * emitted.
 */
#include "async_command.h"

AsyncCommand::AsyncCommand(CancelScope& cancel, Fail fail, QObject* parent)
    : QObject(parent), cancel_(cancel), fail_(std::move(fail))
{
}

AsyncCommand::~AsyncCommand() = default;

void AsyncCommand::step(const std::function<void()>& work)
{
    if (ended_)
        return;
    try {
        work();
    } catch (...) {
        if (fail_)
            fail_(std::current_exception());
        end(CommandEnd::Failed);
    }
}

void AsyncCommand::end(CommandEnd end)
{
    // The flag is set before the signal, so a slot that calls end again emits nothing.
    if (std::exchange(ended_, true))
        return;
    emit ended(end);
}
