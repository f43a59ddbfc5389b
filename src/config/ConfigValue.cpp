/*
 * Turns a loosely typed settings value into a checked integer or text, or into nothing.
 * parsedInteger() reduces number types and digit texts to a qint64 first, so integer() compares
 * the limits with one type only.
 */
#include "ConfigValue.h"

#include <QRegularExpression>

#include <cmath>

namespace ConfigValue {

namespace {

std::optional<qint64> parsedInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // A larger value would turn negative in the conversion and could then pass a range check.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The bound stays below 2^53, up to which a double holds whole numbers exactly: 2000.0
        // gives 2000, 2000.5 nothing.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString: {
        static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
        const QString s = value.toString();
        if (!digits.match(s).hasMatch())
            return std::nullopt;
        bool ok = false;
        const qint64 n = s.trimmed().toLongLong(&ok);
        // The pattern does not limit the number of digits, so a text can still overflow 64 bits.
        if (!ok)
            return std::nullopt;
        return n;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<qint64> integer(const QVariant &value, qint64 min, qint64 max)
{
    const std::optional<qint64> n = parsedInteger(value);
    if (!n || *n < min || *n > max)
        return std::nullopt;
    return n;
}

std::optional<QString> text(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = value.toString().trimmed();
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

} // namespace ConfigValue
