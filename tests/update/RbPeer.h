#pragma once

#include "SimProcess.h"

#include <QTemporaryDir>

// lrzsz's rb behind the bootloader's handshake stand-in (support/rbboot.py)
// on one end of a serial line: it receives the YMODEM batch into dir. The
// test defines RBBOOT_PATH; the peer dies with the object.
// Threading: the test's thread.
struct RbPeer
{
    QTemporaryDir dir;
    SimProcess process{QStringLiteral("python3")};

    bool start(const QString &device, const QByteArray &answer)
    {
        return dir.isValid()
            && process.start({QStringLiteral(RBBOOT_PATH), "--serial", device, "--dir", dir.path(), "--answer",
                              QString::fromUtf8(answer)},
                             QStringLiteral("rbboot ready on"));
    }
    QString output() { return process.output(); }
    bool waitForOutput(const QString &text, int timeoutMs = 10000) { return process.waitForOutput(text, timeoutMs); }
};
