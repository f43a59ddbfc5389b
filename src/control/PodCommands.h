#pragma once

#include <QByteArray>
#include <QList>

// The pod's short commands by the controller's method names: each one's
// command and function byte, and where its two data bytes come from (a
// fixed value, or the call's first or second argument).
// Threading: pure functions over a constant table.
namespace PodCommands {

// A data byte taken from an argument; any other value is the byte itself.
enum Source : int { First = -1, Second = -2 };

struct Short
{
    const char *name;
    quint8 command;
    quint8 function;
    int data1;
    int data2;
};

const QList<Short> &table();
// The row named `name`, or null.
const Short *find(const char *name);
// The 7-byte frame of `command` with the call's arguments.
QByteArray frame(const Short &command, int first, int second);

} // namespace PodCommands
