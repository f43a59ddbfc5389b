#pragma once

#include "SimProcess.h"
#include "SocatPair.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// The two peers of an online update, as the tests that run one start them:
// a pty pair with the bootloader simulator on its far end, and the upgrade
// server simulator on a free loopback port serving an image written to a
// directory of the peers' own. The test defines UPGRADESIM_PATH and
// BOOTSIM_PATH; the peers die with the object.
// Threading: the test's thread.
struct OnlinePeers
{
    QTemporaryDir dir;
    SocatPair pair;
    SimProcess server{QStringLiteral(UPGRADESIM_PATH)};
    SimProcess bootloader{QStringLiteral(BOOTSIM_PATH)};

    // False when the image cannot be written or a peer does not come up.
    bool start(const QByteArray &image, const QStringList &serverArgs = {}, const QStringList &bootArgs = {})
    {
        QFile file(dir.filePath(QStringLiteral("image.bin")));
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
            return false;
        file.close();
        return pair.start()
            && server.start(QStringList{"--port", "0", "--image", file.fileName()} + serverArgs,
                            QStringLiteral("upgradesim listening on "))
            && bootloader.start(QStringList{"--serial", pair.endB()} + bootArgs, QStringLiteral("bootsim ready on "));
    }
};
