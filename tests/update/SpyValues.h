#pragma once

#include <QSignalSpy>
#include <QStringList>

// The first argument of every emission a spy recorded, as texts or numbers.
// Threading: test thread only.
namespace SpyValues {

inline QStringList texts(const QSignalSpy &spy)
{
    QStringList values;
    for (const QList<QVariant> &args : spy)
        values << args.at(0).toString();
    return values;
}

inline QList<int> ints(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &args : spy)
        values << args.at(0).toInt();
    return values;
}

} // namespace SpyValues
