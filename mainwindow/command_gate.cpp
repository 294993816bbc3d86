/*
 * Filters the application's events while at least one command runs. enter() and leave() count
 * nested commands and install or remove the filter at the outer pair; eventFilter() then finds the
 * widget behind each input event and drops it, passes it on or turns it into a cancel request.
 */
#include "command_gate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

bool IsUserInput(QEvent::Type type)
{
    // Close events are not listed, so they pass the gate and reach the window's own closeEvent().
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

CommandGate::CommandGate(QWidget* window) : QObject(window), window_(window) {}

CommandGate::~CommandGate()
{
    if (depth_ > 0)
        qApp->removeEventFilter(this);
}

void CommandGate::setOpenings(const QList<QWidget*>& widgets)
{
    openings_.clear();
    for (QWidget* widget : widgets)
        openings_.append(widget);
}

void CommandGate::enter()
{
    // After enter, enter, leave the depth is 1 and the filter still stands.
    if (depth_++ == 0)
        qApp->installEventFilter(this);
}

void CommandGate::leave()
{
    // An unmatched leave() is ignored, so the depth never falls below zero.
    if (depth_ > 0 && --depth_ == 0)
        qApp->removeEventFilter(this);
}

bool CommandGate::isOpening(const QWidget* widget) const
{
    for (const QPointer<QWidget>& opening : openings_) {
        // A QPointer becomes null when its widget is deleted, so a vanished opening is skipped.
        if (opening && (opening == widget || opening->isAncestorOf(widget)))
            return true;
    }
    return false;
}

bool CommandGate::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsUserInput(event->type()))
        return false;
    // A shortcut goes to an action or a button; an action belongs to the widget that owns it.
    QObject* owner = watched;
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    auto* widget = static_cast<QWidget*>(owner);
    if (!widget || widget->window() != window_)
        return false;  // the window system's own window objects, dialogs, menus
    if (event->type() == QEvent::Shortcut)
        return true;  // no menu mnemonic or shortcut of the window starts anything meanwhile
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
        || event->type() == QEvent::ShortcutOverride;
    if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Only the press asks for the cancel; the override and release of the same key are
        // swallowed silently.
        if (event->type() == QEvent::KeyPress)
            emit cancelRequested();
        return true;
    }
    // Keys stop even at an opening: Space on a focused cancel button does nothing.
    if (!key && isOpening(widget))
        return false;
    return true;
}
