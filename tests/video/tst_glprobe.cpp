// The start-up probe of the OpenGL renderer runs the program itself in its
// probe mode, in a child process: the renderer string comes back and the
// GL driver (with libLLVM under Mesa's software rasterizer) never enters
// the probing process.
#include "QuickBackend.h"

#include <QFile>
#include <QGuiApplication>
#include <QtTest>

namespace {

bool mapsContain(const QByteArray &fragment)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fragment);
}

} // namespace

class tst_GlProbe : public QObject
{
    Q_OBJECT

private slots:
    void probeRunsAside();
};

void tst_GlProbe::probeRunsAside()
{
    QVERIFY(!mapsContain("libLLVM"));
    // The program without a network: its probe mode needs none.
    const QByteArray renderer = QuickBackend::probeInChild(
        QStringLiteral("unshare"),
        {"-r", "-n", QStringLiteral(PODSCOPE_APP), QString::fromLatin1(QuickBackend::kProbeArgument)});
    qInfo() << "renderer:" << renderer;
    QVERIFY(!renderer.isEmpty());
    QVERIFY(QuickBackend::isSoftwareRenderer(renderer)); // Xvfb has no GPU
    QVERIFY(!mapsContain("libLLVM"));
    QVERIFY(!mapsContain("swrast_dri"));
}

QTEST_MAIN(tst_GlProbe)
#include "tst_glprobe.moc"
