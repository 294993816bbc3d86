#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// The median of the values; 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Seconds with two decimals.
inline QString S(double seconds)
{
    return QString::number(seconds, 'f', 2);
}

// The ratio of ours to the yardstick with two decimals, and the goal with whether it was met; "–"
// and the goal alone when there is no yardstick.
struct Ratio {
    QString value;
    QString verdict;
};
inline Ratio RatioAgainst(double ours, double yardstick, double goal)
{
    Ratio ratio{QStringLiteral("–"), QStringLiteral("≤ %1").arg(goal)};
    if (yardstick > 0) {
        ratio.value = QString::number(ours / yardstick, 'f', 2);
        ratio.verdict += ours / yardstick <= goal ? QStringLiteral(" met") : QStringLiteral(" NOT MET");
    }
    return ratio;
}
