/*
 * The background's HSL lightness decides: 128 counts as light, 127 as dark.
 */
#include "colours.h"

QColor RedOn(const QColor& background)
{
    return background.lightness() >= 128 ? QColor(Qt::red) : QColor(0xff, 0x80, 0x80);
}
