#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// While a command of the window runs (by signals, on the program's one event loop), this gate
// decides what of the user's input reaches the window: clicks on the controls that stop work (the
// cancel button, 停止), the Esc key (a cancel request) and close requests. Every other click, key
// or wheel turn on the window is dropped, not kept for later: a click made during a long download
// must not start a command once it has ended. It watches this window's widgets only: dialogs and
// menus, windows of their own, and other windows take their input as always.
class CommandGate final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandGate)

public:
    explicit CommandGate(QWidget* window);
    ~CommandGate() override;

    // Widgets that take input during a command, with everything inside them.
    void setOpenings(const QList<QWidget*>& widgets);

    // A command starts or ends; commands may nest. The gate stands while any runs.
    void enter();
    void leave();
    int depth() const { return depth_; }

signals:
    void cancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOpening(const QWidget* widget) const;

    QWidget* window_ = nullptr;
    QList<QPointer<QWidget>> openings_;
    int depth_ = 0;
};

// Whether an event of this type is the user's input: keys, mouse buttons, the wheel, touch,
// drag and drop, context menus and shortcuts. Moves, paints and timers are not.
bool IsUserInput(QEvent::Type type);
