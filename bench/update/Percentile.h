#pragma once

#include <QList>

#include <algorithm>

// The value at rank p (0..1) of an ascending list, 0 for an empty one:
// p = 1 gives the largest.
// Threading: a pure function.
template <typename T>
double percentile(const QList<T> &sorted, double p)
{
    if (sorted.isEmpty())
        return 0;
    const qsizetype at = std::min<qsizetype>(sorted.size() - 1, qsizetype(p * double(sorted.size())));
    return double(sorted.at(at));
}
