#include "CMain.h"
#include "PodsimProcess.h"
#include "UdpTsSender.h"
#include "VideoRenderer.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml>
#include <QtTest>

// The main window in a real window with a real controller: the demo pod
// (podsim) on TCP and a real UDP MPEG-TS stream, as an operator starts it.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsConnectsAndSteers();

private:
    QQuickItem *item(const char *name) const;
    void clickItem(QQuickItem *target);

    QTemporaryDir m_dir;
    PodsimProcess m_pod;
    std::unique_ptr<UdpTsSender> m_video;
    std::unique_ptr<CMain> m_cmain;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

void tst_MainWindow::initTestCase()
{
    qmlRegisterType<VideoRenderer>("VideoRenderer", 1, 0, "VideoRenderer");
    QVERIFY(m_pod.start({QStringLiteral("--port"), QStringLiteral("0")}));
    m_video = std::make_unique<UdpTsSender>(UdpTsSender::freeUdpPort());
    QVERIFY2(m_video->start(), qPrintable(m_video->errorString()));

    QFile config(m_dir.filePath(QStringLiteral("device_config.ini")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("[RTSP]\nrtspIp=%1\n\n[TCP]\ndeviceIp=127.0.0.1\ndevicePort=%2\n")
                         .arg(m_video->url())
                         .arg(m_pod.port())
                         .toUtf8());
    config.close();
    // The settings file lives in the working directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));

    m_cmain = std::make_unique<CMain>();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->rootContext()->setContextProperty(QStringLiteral("cMain"), m_cmain.get());
    m_engine->load(QUrl::fromLocalFile(QStringLiteral(PODSCOPE_QML_DIR "/Main.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

QQuickItem *tst_MainWindow::item(const char *name) const
{
    return m_window->findChild<QQuickItem *>(QLatin1String(name));
}

void tst_MainWindow::clickItem(QQuickItem *target)
{
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_MainWindow::playsConnectsAndSteers()
{
    auto *video = qobject_cast<VideoRenderer *>(item("videoRenderer"));
    QVERIFY(video);
    QTRY_COMPARE_WITH_TIMEOUT(video->status(), QStringLiteral("播放中"), 15000);
    QTRY_COMPARE(item("statusText")->property("text").toString(), QStringLiteral("播放中"));

    // Connect to the pod from the window; the version arrives.
    QCOMPARE(item("connectionLabel")->property("text").toString(), QStringLiteral("未连接"));
    clickItem(item("connectButton"));
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->isConnected(), 5000);
    QTRY_COMPARE(item("connectionLabel")->property("text").toString(), QStringLiteral("已连接"));
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->property("versionno").toString().startsWith(
                                     QStringLiteral("T-KV32-")),
                             5000);

    // D steers right while held: the pod turns and the readout follows.
    QVERIFY(video->hasActiveFocus());
    const double yawBefore = m_cmain->property("yaw").toDouble();
    QTest::keyPress(m_window, Qt::Key_D);
    QVERIFY(m_pod.waitForOutput(QStringLiteral("moveRight speed=128")));
    QTest::qWait(800);
    QTest::keyRelease(m_window, Qt::Key_D);
    QVERIFY(m_pod.waitForOutput(QStringLiteral("stopMove")));
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->property("yaw").toDouble() > yawBefore + 10, 3000);
    const QString readout = item("telemetry")->property("text").toString();
    QVERIFY2(readout.contains(QStringLiteral("航向 ")), qPrintable(readout));

    // The picture is on screen: most of the video area is not black.
    const QImage shot = m_window->grabWindow();
    shot.save(QDir::temp().filePath(QStringLiteral("podscope_mainwindow.png")));
    const QRectF area = video->mapRectToScene(video->boundingRect());
    int lit = 0, total = 0;
    for (int y = int(area.top()) + 10; y < int(area.bottom()) - 10; y += 16) {
        for (int x = int(area.left()) + 10; x < int(area.right()) - 10; x += 16) {
            ++total;
            if (qGray(shot.pixel(x, y)) > 40)
                ++lit;
        }
    }
    QVERIFY2(lit > total / 2, qPrintable(QStringLiteral("%1 of %2 lit").arg(lit).arg(total)));

    clickItem(item("connectButton"));
    QTRY_VERIFY(!m_cmain->isConnected());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
