#pragma once

#include <QByteArray>
#include <QList>
#include <QSignalSpy>
#include <QStringList>

// What a signal carried, read from a QSignalSpy.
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

// The text argument of every emission caught, in order (messages, statuses).
inline QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

// The same for a value that renders itself, e.g. texts(spy, &UpdateText::text).
template <typename T>
QStringList texts(const QSignalSpy &spy, QString (T::*render)() const)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << (args.at(0).value<T>().*render)();
    return out;
}

// The int argument of every emission caught, in order (progress values).
inline QList<int> ints(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace Spies
