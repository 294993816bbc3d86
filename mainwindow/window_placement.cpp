/*
 * Sets the geometry of a window or dialog from the available area of one screen. For the window, a
 * saved geometry that Qt can restore wins over the opening placement for the design size.
 */
#include "window_placement.h"

#include "screen_fit.h"
#include "window_settings.h"

#include <QScreen>
#include <QWidget>

void PlaceOnScreen(QWidget& window, const QSize& design)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (const QByteArray saved = SavedWindowGeometry(); !saved.isEmpty() && window.restoreGeometry(saved)) {
        // A maximised or full-screen window keeps what restoreGeometry gave it; setting a geometry
        // here would work against that state.
        if (!window.isMaximized() && !window.isFullScreen())
            window.setGeometry(FitInside(window.geometry(), available, kFrameRoom));
        return;
    }
    const WindowPlacement placement = OpeningPlacement(available, design, kFrameRoom);
    window.setGeometry(placement.geometry);
    if (placement.maximised)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void PlaceDialogOnScreen(QWidget& dialog, const QSize& wanted, const QWidget* over)
{
    const QScreen* screen = over ? over->screen() : dialog.screen();
    if (!screen) {
        dialog.resize(wanted);
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect geometry(QPoint(), wanted);
    // Without a visible owner to centre over, the dialog goes to the middle of the available area.
    geometry.moveCenter(over && over->isVisible() ? over->frameGeometry().center() : available.center());
    dialog.setGeometry(FitInside(geometry, available, kFrameRoom));
}
