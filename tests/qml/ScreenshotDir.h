#pragma once

#include <QDir>
#include <QString>

// Where the interface tests leave their pictures for a person to look at:
// kept after the run; PODSCOPE_SHOTS names another place. Made if missing.
// Threading: any thread.
inline QString screenshotDir()
{
    const QByteArray env = qgetenv("PODSCOPE_SHOTS");
    const QString dir = env.isEmpty() ? QDir::tempPath() + QStringLiteral("/podscope-qml-shots")
                                      : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}
