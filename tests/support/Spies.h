#pragma once

#include <QByteArray>
#include <QList>
#include <QSignalSpy>

// What a link's signals carried, read from a QSignalSpy.
// Threading: test thread only.
namespace Spies {

// The bool argument of every connectionChanged caught, in order.
inline QList<bool> states(const QSignalSpy &spy)
{
    QList<bool> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toBool();
    return out;
}

// The byte arrays of every dataReceived caught, joined in order.
inline QByteArray joined(const QSignalSpy &spy)
{
    QByteArray all;
    for (const QList<QVariant> &args : spy)
        all += args.at(0).toByteArray();
    return all;
}

} // namespace Spies
