/*
 * Computes window areas from the screen's available area. Both functions add the frame margins
 * before comparing or moving and remove them at the end, so the results are areas without the
 * frame.
 */
#include "screen_fit.h"

#include <algorithm>

WindowPlacement OpeningPlacement(const QRect& available, const QSize& designSize, const QMargins& frame)
{
    const QSize withFrame = designSize.grownBy(frame);
    if (withFrame.width() <= available.width() && withFrame.height() <= available.height()) {
        QRect outer(QPoint(), withFrame);
        outer.moveCenter(available.center());
        return {outer.marginsRemoved(frame), false};
    }
    return {available.marginsRemoved(frame), true};
}

QRect FitInside(const QRect& geometry, const QRect& available, const QMargins& frame)
{
    QRect outer = geometry.marginsAdded(frame);
    outer.setWidth(std::min(outer.width(), available.width()));
    outer.setHeight(std::min(outer.height(), available.height()));
    // Shrinking comes first so that the upper bound of the clamp is never below the lower. QRect's
    // right edge is left + width - 1, hence the + 1.
    outer.moveLeft(std::clamp(outer.left(), available.left(), available.right() - outer.width() + 1));
    outer.moveTop(std::clamp(outer.top(), available.top(), available.bottom() - outer.height() + 1));
    return outer.marginsRemoved(frame);
}
