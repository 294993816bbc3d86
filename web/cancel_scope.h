#pragma once

#include <QObject>

// The cancel of one command's transfers. Every transfer asked for with the scope (FetchOptions,
// SaveStream) ends as cancelled when the scope is cancelled, and every one asked for after that
// fails at once, without a request, until the scope is reset. The transfers of other commands,
// asked for with other scopes or none, go on.
class CancelScope final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CancelScope)

public:
    using QObject::QObject;

    // Safe to call from a transfer's handler, and more than once.
    void cancel()
    {
        if (cancelled_)
            return;
        cancelled_ = true;
        emit cancelRequested();
    }
    bool cancelled() const { return cancelled_; }
    // For the command's next run.
    void reset() { cancelled_ = false; }

signals:
    // The transfers asked for with the scope end on this, each counting as cancelled.
    void cancelRequested();

private:
    bool cancelled_ = false;
};
