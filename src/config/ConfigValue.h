#pragma once

#include <QVariant>

#include <optional>

// The checks a stored value passes before it is used: pure functions over
// what QSettings hands back for one key (a text read from the file, or a
// number set in this run).
// Threading: none; plain functions.
namespace ConfigValue {

// An integer within [min, max]: a number without fraction, or a text of
// optional sign and decimal digits with blanks around. Anything else
// (a list, a fraction, "0x10", a value out of range) gives nothing.
std::optional<qint64> integer(const QVariant &value, qint64 min, qint64 max);

// A text with its blanks trimmed, when something is left; a list or a
// number gives nothing.
std::optional<QString> text(const QVariant &value);

} // namespace ConfigValue
