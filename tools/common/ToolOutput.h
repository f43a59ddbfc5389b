#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstdio>

// How the simulators talk to whoever runs them: whole lines, flushed at
// once (tests wait for them), and a usage error with the program's name.
// Threading: the program's main thread.
namespace ToolOutput {

inline void printLine(FILE *stream, const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Prints "program: message" on stderr, the program being the application
// name each tool sets first; the exit code for a usage error.
inline int fail(const QString &message)
{
    printLine(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + message);
    return 2;
}

} // namespace ToolOutput
