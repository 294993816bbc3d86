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
