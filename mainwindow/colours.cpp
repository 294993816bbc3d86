/*
 * Picks colours that stay legible on the user's palette by measuring them. GaugeColoursOf() moves
 * the highlight toward the field background and tests each blend with ContrastRatio(), which
 * compares two Luminance() values.
 */
#include "colours.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kReadableContrast = 4.5;

double Luminance(const QColor& colour)
{
    // The weights below hold for linear light, so each gamma-encoded sRGB channel is decoded
    // first.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor Blend(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [share](float x, float y) { return x + (y - x) * share; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())));
}

} // namespace

QColor RedOn(const QColor& background)
{
    // Lightness runs from 0 to 255: a grey of 127 gets the lighter red, one of 128 pure red.
    return background.lightness() >= 128 ? QColor(Qt::red) : QColor(0xff, 0x80, 0x80);
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Sorting makes the argument order irrelevant; 0.05 keeps black from dividing by zero: 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

GaugeColours GaugeColoursOf(const QPalette& palette)
{
    GaugeColours colours;
    colours.background = palette.color(QPalette::Active, QPalette::Base);
    colours.border = palette.color(QPalette::Active, QPalette::Mid);
    colours.text = palette.color(QPalette::Active, QPalette::Text);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // Ten steps from the highlight to the background; the background itself reads, as body text.
    for (int step = 0; step <= 10; ++step) {
        // Step 0 is the pure highlight, step 3 lies 30% of the way.
        colours.fill = Blend(highlight, colours.background, step / 10.0);
        if (ContrastRatio(colours.fill, colours.text) >= kReadableContrast)
            break;
    }
    return colours;
}
