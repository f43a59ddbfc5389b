/*
 * Takes the main window through one long session against two simulated pods and live video.
 * initTestCase() starts the pods and the sender, writes the settings file that names them and
 * loads the window; the tests after it build on the connection, stream and language left by those
 * before. Input goes to the window, and the effect is read from the log of the pod in m_current,
 * counted from the last mark(). The last test leaves that window aside and drives the built
 * program as a process of its own.
 */
#include "CMain.h"
#include "DeviceConfig.h"
#include "InterfaceLanguage.h"
#include "PeerProcess.h"
#include "PodsimProcess.h"
#include "QuickItems.h"
#include "QmlTypes.h"
#include "UdpTsSender.h"
#include "VideoRenderer.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <csignal>

// The operator's window end to end: the real documents and controller in a
// real window, the demo pod (podsim) on TCP over loopback and a real UDP
// MPEG-TS stream. Input goes in as window events; what the pod received is
// read from podsim's log.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these in the order declared here, which differs from the order of the
    // definitions. The order matters: playsAndConnects() makes the connection that the input tests
    // use, podModelGatesTheStrip() moves to the second pod, silenceAndLossAreShown() ends that
    // pod, and settingsFileUnchanged() destroys the engine, so nothing that needs the window can
    // follow it.
    void initTestCase();
    void cleanupTestCase();
    void playsAndConnects();
    void keysReachThePod_data();
    void keysReachThePod();
    void clickPointsThePod();
    void dragSendsOneCommandPerSector();
    void wheelBurstZoomsThenStopsOnce();
    void toolStripMenuItemReachesThePod();
    void telemetryFillsTheBox();
    void localRecordAndSnapshot();
    void screenshots();
    void podModelGatesTheStrip();
    void silenceAndLossAreShown();
    void newStreamAddressRestartsTheVideo();
    void titleBarTellsTheVersion();
    void videoErrorFollowsTheLanguage();
    void settingsFileUnchanged();
    void realProgramSteersAndQuits();

private:
    QQuickItem *item(const char *name) const;
    QPoint centreOf(QQuickItem *target) const;
    void clickItem(QQuickItem *target);
    void connectThroughDrawer(quint16 port);
    // Waits for `text` in what podsim printed after the last mark().
    void mark();
    bool podSaw(const QString &text, int timeoutMs = 5000);
    int podCount(const QString &text);
    void wheel(int deltaY);
    void saveShot(const QString &name);

    // Holds the settings file and the recordings and is the working directory during the tests.
    // Declared first, so that the folder outlives the members below.
    QTemporaryDir m_dir;
    // The settings text as first written. Later tests change the file; realProgramSteersAndQuits()
    // starts from this text again and expects it back unchanged.
    QByteArray m_config;
    PodsimProcess m_pod;
    // A pointer, because silenceAndLossAreShown() ends this pod in the middle of the session. Its
    // port is kept separately for settingsFileUnchanged(), which runs after that.
    std::unique_ptr<PodsimProcess> m_pod41 = std::make_unique<PodsimProcess>();
    quint16 m_pod41Port = 0;
    // An offset into the output of the pod that was current at the last mark(), so it means
    // nothing for the other pod's log.
    qsizetype m_mark = 0;
    PodsimProcess *m_current = &m_pod;
    std::unique_ptr<UdpTsSender> m_video;
    std::unique_ptr<UdpTsSender> m_video2;
    // The controller is given a plain pointer to the settings, and the documents use both. The
    // three are therefore created in this order and taken down in reverse.
    std::unique_ptr<DeviceConfig> m_deviceConfig;
    std::unique_ptr<CMain> m_cmain;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Comes from the documents that m_engine loads; not to be used once the engine is reset.
    QQuickWindow *m_window = nullptr;
};

// The pods and the stream come first, because their ports go into the settings file, and that file
// has to be complete before DeviceConfig is created.
void tst_MainWindow::initTestCase()
{
    registerQmlTypes();
    // Port 0 lets the system pick a free port, which port() then tells, so runs side by side do
    // not collide.
    QVERIFY(m_pod.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--model"), QStringLiteral("KV32")}));
    QVERIFY(m_pod41->start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--model"), QStringLiteral("KV41")}));
    m_pod41Port = m_pod41->port();
    m_video = std::make_unique<UdpTsSender>(UdpTsSender::freeUdpPort());
    QVERIFY2(m_video->start(), qPrintable(m_video->errorString()));

    // %1 is the stream's address and %2 the port of the KV32 pod. The KV41 port is left out, as it
    // is entered through the drawer later.
    m_config = QStringLiteral("[RTSP]\nrtspIp=%1\n\n[TCP]\ndeviceIp=127.0.0.1\ndevicePort=%2\n")
                       .arg(m_video->url())
                       .arg(m_pod.port())
                       .toUtf8();
    QFile config(m_dir.filePath(QStringLiteral("device_config.ini")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(m_config);
    config.close();
    // The settings file lives in the working directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));

    m_deviceConfig = std::make_unique<DeviceConfig>();
    m_cmain = std::make_unique<CMain>();
    m_cmain->setDeviceConfig(m_deviceConfig.get());
    m_engine = std::make_unique<QQmlApplicationEngine>();
    new InterfaceLanguage(m_engine.get());
    m_window = QuickItems::loadMainWindow(*m_engine, m_cmain.get(), m_deviceConfig.get(), QStringLiteral(PODSCOPE_QML_DIR "/Main.qml"));
    QVERIFY(m_window);
    // Clicks and grabbed pictures need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// The engine goes first, since its documents use the other two. After settingsFileUnchanged() it
// is already empty, and resetting it again does nothing.
void tst_MainWindow::cleanupTestCase()
{
    m_engine.reset();
    m_cmain.reset();
    m_deviceConfig.reset();
}

// Searches the QObject tree first. Items made by a Repeater or a similar delegate may have just a
// visual parent there, so the visual tree below the content item is walked as a second try.
// Nothing is cached: a wait such as QTRY_VERIFY(item("tcpConnectButton")) looks again each time
// until the item exists.
QQuickItem *tst_MainWindow::item(const char *name) const
{
    const QString wanted = QLatin1String(name);
    if (auto *found = m_window->findChild<QQuickItem *>(wanted))
        return found;
    return QuickItems::find(m_window->contentItem(), wanted);
}

// Scene coordinates are those of the window, which the QTest mouse functions expect. An item of
// 100 by 40 placed at 20,10 gives 70,30.
QPoint tst_MainWindow::centreOf(QQuickItem *target) const
{
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

// The check returns from this function alone: with a missing item the test is marked as failed,
// but the caller goes on with its next line.
void tst_MainWindow::clickItem(QQuickItem *target)
{
    QVERIFY(target);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
}

// Call this before the input whose effect is to be read; otherwise an earlier command of the same
// name would satisfy podSaw() or raise podCount().
void tst_MainWindow::mark()
{
    m_mark = m_current->output().size();
}

// Looks every 20 ms and lets the event loop run in between, which the window and the controller in
// this process need in order to send anything. It returns at the first match, so a test that
// counts has to wait a little longer before it does. The text is looked for before the clock, so
// even a short limit gives one look.
bool tst_MainWindow::podSaw(const QString &text, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_current->output().mid(m_mark).contains(text)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Counts what is there now, without waiting. Matches are plain substrings: "moveRight" alone would
// also count "moveRightDown", so the drag test counts it together with its speed.
int tst_MainWindow::podCount(const QString &text)
{
    return int(m_current->output().mid(m_mark).count(text));
}

// One wheel step over the middle of the video. The angle is in eighths of a degree, so 120 is 15
// degrees, one notch of an ordinary mouse wheel.
void tst_MainWindow::wheel(int deltaY)
{
    QQuickItem *video = item("videoRenderer");
    const QPointF at = centreOf(video);
    QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_window, &event);
}

// The render backend is part of the name, so runs with different backends do not overwrite each
// other: main-zh under the software backend becomes main-zh-software.png.
void tst_MainWindow::saveShot(const QString &name)
{
    const QString backend = qEnvironmentVariable("QT_QUICK_BACKEND", QStringLiteral("default"));
    const QString dir = qEnvironmentVariable("PODSCOPE_SHOTS", QDir::tempPath() + QStringLiteral("/podscope-mainwindow-shots"));
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/%2-%3.png").arg(dir, name, backend);
    QVERIFY(m_window->grabWindow().save(path));
    qInfo().noquote() << "screenshot" << path;
}

// Opens the drawer, fills the TCP row and presses its button, as an operator
// does; the drawer closes again so the picture takes input.
void tst_MainWindow::connectThroughDrawer(quint16 port)
{
    clickItem(item("podSettingsButton"));
    QQuickItem *drawer = item("podControlDrawer");
    QVERIFY(drawer);
    QTRY_VERIFY(drawer->isVisible());
    clickItem(item("pageButton0"));
    // The page's items may not exist before the page is chosen, so the button is waited for and
    // then looked up again.
    QTRY_VERIFY(item("tcpConnectButton"));
    QQuickItem *button = item("tcpConnectButton");
    // Setting the property stands in for typing; it returns false when the item has no such
    // property.
    QVERIFY(item("tcpIpField")->setProperty("text", QStringLiteral("127.0.0.1")));
    QVERIFY(item("tcpPortField")->setProperty("text", QString::number(port)));
    // Connected, the button first reads "断开" and closes the link.
    if (m_cmain->isConnected()) {
        QCOMPARE(button->property("text").toString(), QStringLiteral("断开"));
        clickItem(button);
        QTRY_VERIFY(!m_cmain->isConnected());
    }
    QCOMPARE(button->property("text").toString(), QStringLiteral("连接"));
    clickItem(button);
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->isConnected(), 5000);
    clickItem(item("podSettingsButton"));
    QTRY_VERIFY(!drawer->isVisible());
    // Keys go to the item with the focus, so the video must have it back before a test presses
    // one.
    QTRY_VERIFY(item("videoRenderer")->hasActiveFocus());
}

void tst_MainWindow::playsAndConnects()
{
    auto *video = qobject_cast<VideoRenderer *>(item("videoRenderer"));
    QVERIFY(video);
    // Joining a live stream takes a while, as decoding can start only at a key frame.
    QTRY_COMPARE_WITH_TIMEOUT(video->status(), QStringLiteral("播放中"), 15000);

    QCOMPARE(item("connectionLabel")->property("text").toString(), QStringLiteral("未连接"));
    // Without a version the pod has no model: the two thermal buttons are absent.
    QVERIFY(!item("tool_hzh")->isVisible());

    // Set before connecting: a mark set afterwards could already lie behind the version query.
    mark();
    connectThroughDrawer(m_pod.port());
    QTRY_COMPARE(item("connectionLabel")->property("text").toString(), QStringLiteral("已连接"));
    // The drawer asks for the time and the version half a second after connecting.
    QVERIFY(podSaw(QStringLiteral("queryVersion")));
    // The pod has the query by now; this waits for its answer to arrive. The version text carries
    // the model, which decides on the strip's buttons.
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->property("versionno").toString().startsWith(QStringLiteral("T-KV32-")),
                             5000);
    QVERIFY(video->hasActiveFocus());
}

// Four keys move the pod and end with stopMove, two zoom it and end with zoomStop.
void tst_MainWindow::keysReachThePod_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("onPress");
    QTest::addColumn<QString>("onRelease");
    QTest::newRow("W") << int(Qt::Key_W) << "moveUp speed=128" << "stopMove";
    QTest::newRow("S") << int(Qt::Key_S) << "moveDown speed=128" << "stopMove";
    QTest::newRow("A") << int(Qt::Key_A) << "moveLeft speed=128" << "stopMove";
    QTest::newRow("D") << int(Qt::Key_D) << "moveRight speed=128" << "stopMove";
    QTest::newRow("Q") << int(Qt::Key_Q) << "zoomOut speed=4" << "zoomStop";
    QTest::newRow("E") << int(Qt::Key_E) << "zoomIn speed=4" << "zoomStop";
}

// One press gives exactly one command and one release exactly one stop, whatever the keyboard's
// repeat does in between.
void tst_MainWindow::keysReachThePod()
{
    QFETCH(int, key);
    QFETCH(QString, onPress);
    QFETCH(QString, onRelease);
    mark();
    QTest::keyPress(m_window, Qt::Key(key));
    QVERIFY2(podSaw(onPress), qPrintable(m_current->output().mid(m_mark)));
    // Held down, the key repeats; the repeats send nothing.
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an automatic repeat. QTest::keyPress has no way to
        // say so, hence the events built by hand.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QGuiApplication::sendEvent(m_window, &repeat);
        QKeyEvent repeatRelease(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
        QGuiApplication::sendEvent(m_window, &repeatRelease);
    }
    // Under load the repeat can come as a real release and press, close
    // together: that sends nothing either.
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(20);
        // Release and press follow each other without a pause. The stop therefore cannot go out
        // the moment a key is released; it has to wait to see whether a press comes right after.
        QTest::keyRelease(m_window, Qt::Key(key));
        QTest::keyPress(m_window, Qt::Key(key));
    }
    QTest::qWait(100);
    QTest::keyRelease(m_window, Qt::Key(key));
    QVERIFY2(podSaw(onRelease), qPrintable(m_current->output().mid(m_mark)));
    // podSaw() returned at the first match; this gives a second, unwanted command time to reach
    // the log before the counts are taken.
    QTest::qWait(100);
    QCOMPARE(podCount(onPress), 1);
    QCOMPARE(podCount(onRelease), 1);
}

// Clicks are scaled to the painted picture (a 16:9 stream in a taller
// item: bars above and below it); a click on a bar sends nothing.
void tst_MainWindow::clickPointsThePod()
{
    QQuickItem *video = item("videoRenderer");
    // In the coordinates of the video item; the bars are what lies outside this rectangle.
    const QRectF picture = video->property("paintedRect").toRectF();
    QVERIFY2(picture.top() > 10 && picture.height() < video->height(), "the picture has bars above and below");
    // Turns a point of the video item into the window point that the mouse functions take.
    const auto at = [&](qreal x, qreal y) { return video->mapToScene(QPointF(x, y)).toPoint(); };
    // The pod's scale runs from 0 to 255 on both axes, whatever the size of the picture. A quarter
    // of the way across is 0.25 * 255 = 63.75, sent as 64. The corner points lie one pixel inside,
    // so that rounding to whole pixels cannot put them on a bar, and must still give the ends of
    // the scale.
    const struct { QPoint point; const char *sent; } clicks[] = {
        {at(picture.left() + 1, picture.top() + 1), "pointmoveto x=0 y=0"},
        {at(picture.right() - 1, picture.bottom() - 1), "pointmoveto x=255 y=255"},
        {at(picture.left() + picture.width() / 4, picture.top() + picture.height() / 4), "pointmoveto x=64 y=64"},
    };
    for (const auto &click : clicks) {
        mark();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, click.point);
        QVERIFY2(podSaw(QLatin1String(click.sent)), qPrintable(m_current->output().mid(m_mark)));
    }
    mark();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, at(picture.center().x(), picture.top() / 2));
    // A command that must not come cannot be waited for, so it is given half a second to show up.
    QTest::qWait(500);
    QCOMPARE(podCount(QStringLiteral("pointmoveto")), 0);
}

// The direction from the press point to the mouse picks a sector, and a command goes out when the
// sector changes, not at each move. Fifteen steps to the right and fifteen down must therefore
// give two moves and then the stop.
void tst_MainWindow::dragSendsOneCommandPerSector()
{
    const QPoint start = centreOf(item("videoRenderer"));
    mark();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    // Straight right, well past the drag threshold and the 10-pixel square.
    for (int dx = 4; dx <= 60; dx += 4) {
        // Small steps with the event loop run in between arrive as separate moves, as from a hand,
        // and not as one jump.
        QTest::mouseMove(m_window, start + QPoint(dx, 0));
        QTest::qWait(10);
    }
    // Then down into the right-down sector.
    for (int dy = 4; dy <= 60; dy += 4) {
        // The offset to the right stays at 60 while the one downward grows from 4 to 60, so the
        // pull turns from almost level to 45 degrees and crosses into the next sector on the way.
        QTest::mouseMove(m_window, start + QPoint(60, dy));
        QTest::qWait(10);
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 60));
    QVERIFY2(podSaw(QStringLiteral("stopMove")), qPrintable(m_current->output().mid(m_mark)));
    const QString seen = m_current->output().mid(m_mark);
    QCOMPARE(podCount(QStringLiteral("moveRight speed=128")), 1);
    QVERIFY2(seen.contains(QStringLiteral("moveRightDown xspeed=128 yspeed=")), qPrintable(seen));
    QCOMPARE(podCount(QStringLiteral("moveRightDown")), 1);
    // The counts above have shown that both texts are there, so indexOf gives real positions and
    // not -1.
    QVERIFY2(seen.indexOf(QStringLiteral("moveRight speed")) < seen.indexOf(QStringLiteral("moveRightDown")),
             qPrintable(seen));
    QVERIFY(seen.indexOf(QStringLiteral("moveRightDown")) < seen.indexOf(QStringLiteral("stopMove")));
    // Letting go after a drag must not count as a click on the picture as well.
    QCOMPARE(podCount(QStringLiteral("pointmoveto")), 0);
}

// Each notch sends its zoom at once, while the stop waits for the wheel to come to rest. Notches
// 50 ms apart therefore share one stop.
void tst_MainWindow::wheelBurstZoomsThenStopsOnce()
{
    mark();
    for (int i = 0; i < 3; ++i) {
        wheel(120);
        QTest::qWait(50);
    }
    QVERIFY(podSaw(QStringLiteral("zoomStop")));
    // Time for a second stop to turn up, which would make the count below 2.
    QTest::qWait(400);
    QCOMPARE(podCount(QStringLiteral("zoomIn speed=4")), 3);
    QCOMPARE(podCount(QStringLiteral("zoomStop")), 1);

    // Without a new mark the stop of the first burst would satisfy the last check.
    mark();
    wheel(-120);
    QVERIFY(podSaw(QStringLiteral("zoomOut speed=4")));
    QVERIFY(podSaw(QStringLiteral("zoomStop")));
}

void tst_MainWindow::toolStripMenuItemReachesThePod()
{
    mark();
    clickItem(item("tool_mode"));
    QQuickItem *entry = item("modeMenu_1");
    QVERIFY(entry);
    // The items of a closed popup belong to no window, so the position of the entry is of use only
    // once the menu is open.
    QTRY_VERIFY(entry->isVisible() && entry->window() != nullptr);
    QTest::qWait(300); // the menu's opening transition
    clickItem(entry);
    QVERIFY2(podSaw(QStringLiteral("modeYawLock")), qPrintable(m_current->output().mid(m_mark)));
    QCOMPARE(item("statusLine")->property("text").toString(), QStringLiteral("航向锁定模式"));
    QTRY_VERIFY(!entry->isVisible());

    mark();
    clickItem(item("tool_photo"));
    QVERIFY(podSaw(QStringLiteral("takePhoto")));
    QCOMPARE(item("statusLine")->property("text").toString(), QStringLiteral("拍照功能已触发"));
    // The line reverts to the video's state after two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(item("statusLine")->property("text").toString(), QStringLiteral("播放中"), 4000);
}

// Switches the telemetry box on through the drawer and leaves it on, so the pictures taken in
// screenshots() show it.
void tst_MainWindow::telemetryFillsTheBox()
{
    QQuickItem *box = item("podInfoBox");
    QVERIFY(box);
    QVERIFY(!box->isVisible());
    // The drawer's gimbal page shows it.
    clickItem(item("podSettingsButton"));
    clickItem(item("pageButton1"));
    QTRY_VERIFY(item("infoToggleButton"));
    clickItem(item("infoToggleButton"));
    QVERIFY(box->isVisible());
    saveShot(QStringLiteral("main-drawer-gimbal"));
    clickItem(item("podSettingsButton"));
    QTRY_VERIFY(item("videoRenderer")->hasActiveFocus());

    // Turn the pod; the box follows the yaw it reports.
    const double before = m_cmain->property("yaw").toDouble();
    // The key is held until the yaw reported back has risen by more than 5 degrees, so this covers
    // the way back from the pod and not just the command sent.
    QTest::keyPress(m_window, Qt::Key_D);
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->property("yaw").toDouble() > before + 5, 5000);
    QTest::keyRelease(m_window, Qt::Key_D);
    // Reports may still come in after the release, so label and controller are compared again
    // until they agree. Angles are shown with one decimal, the latitude with six.
    QTRY_COMPARE(item("podInfo_yaw")->property("text").toString(),
                 QString::number(m_cmain->property("yaw").toDouble(), 'f', 1));
    QCOMPARE(item("podInfo_pitch")->property("text").toString(),
             QString::number(m_cmain->property("pitch").toDouble(), 'f', 1));
    QCOMPARE(item("podInfo_lat")->property("text").toString(),
             QString::number(m_cmain->property("targetLatitude").toDouble(), 'f', 6));
}

// The strip's local buttons record the stream and keep a snapshot in the
// recordings folder beside the settings file, the pod's telemetry with them.
void tst_MainWindow::localRecordAndSnapshot()
{
    QObject *recorder = m_window->property("localRecorder").value<QObject *>();
    QVERIFY(recorder);
    clickItem(item("tool_localRecord"));
    // The click alone proves nothing; the recorder has a file name only once there is a recording
    // to write.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder->property("fileName").toString().isEmpty(), 15000);
    // This local name hides the method mark() for the rest of the test.
    QQuickItem *mark = item("localRecordMark");
    QVERIFY(mark->isVisible());
    // The fixed part ends before the last digit of the seconds, so the check holds during the
    // first ten seconds of the recording.
    QVERIFY(item("localRecordText")->property("text").toString().startsWith(QStringLiteral("本地录像  00:00:0")));
    clickItem(item("tool_localSnapshot"));
    const QDir folder(m_dir.filePath(QStringLiteral("recordings")));
    QTRY_COMPARE_WITH_TIMEOUT(folder.entryList({QStringLiteral("*.png")}).size(), 1, 10000);
    // Lets the video grow and further pod replies come in, which the size and line checks below
    // need.
    QTest::qWait(1500);
    saveShot(QStringLiteral("main-local-record"));
    clickItem(item("tool_localRecord"));
    QTRY_VERIFY(!mark->isVisible());

    const QString file = recorder->property("fileName").toString();
    QCOMPARE(QFileInfo(file).absolutePath(), folder.absolutePath());
    QTRY_VERIFY(QFileInfo(file).size() > 10000);
    const QImage shot(folder.filePath(folder.entryList({QStringLiteral("*.png")}).first()));
    // The snapshot keeps the size of the stream's picture, not that of the item it is painted in.
    QCOMPARE(shot.size(), QSize(640, 360));
    // The telemetry lies beside the video under the same name: the four characters of the
    // extension, dot included, are cut off, so clip.xyz leads to clip.csv.
    QFile csv(file.chopped(4) + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY(csv.readAll().count('\n') > 2); // the header and the pod's replies
}

void tst_MainWindow::screenshots()
{
    // Chinese, then English, each with the telemetry box and a menu open.
    for (int language : {0, 1}) {
        // 0 is Chinese and 1 English. The label is waited for, as it shows that the window's texts
        // have followed.
        m_window->setProperty("oldLanguageIndex", language);
        const QString tag = language == 0 ? QStringLiteral("zh") : QStringLiteral("en");
        QTRY_COMPARE(item("connectionLabel")->property("text").toString(),
                     language == 0 ? QStringLiteral("已连接") : QStringLiteral("Connected"));
        QTest::qWait(200);
        saveShot(QStringLiteral("main-") + tag);
        clickItem(item("tool_center"));
        QTest::qWait(400);
        saveShot(QStringLiteral("main-menu-") + tag);
        // Escape closes the menu. The focus has to be back on the video before the next round or
        // the next test.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!item("centerMenu_0")->isVisible());
        QTRY_VERIFY(item("videoRenderer")->hasActiveFocus());
    }
    // Later tests compare Chinese texts, so the language is set back.
    m_window->setProperty("oldLanguageIndex", 0);
    // The picture is on screen: most of the video area is not black.
    const QImage shot = m_window->grabWindow();
    const QRectF area = item("videoRenderer")->mapRectToScene(item("videoRenderer")->boundingRect());
    int lit = 0, total = 0;
    // Samples one point every 16 pixels, with a margin at the edges; a grey value above 40 of 255
    // counts as lit. More than half is enough, because the area includes the dark bars above and
    // below the picture.
    for (int y = int(area.top()) + 10; y < int(area.bottom()) - 10; y += 16) {
        for (int x = int(area.left()) + 10; x < int(area.right()) - 100; x += 16) {
            ++total;
            if (qGray(shot.pixel(x, y)) > 40)
                ++lit;
        }
    }
    QVERIFY2(lit > total / 2, qPrintable(QStringLiteral("%1 of %2 lit").arg(lit).arg(total)));
}

void tst_MainWindow::podModelGatesTheStrip()
{
    QQuickItem *strip = item("podControlsTools");
    // KV32: no picture-in-picture, no palette, the strip 80 pixels shorter.
    QVERIFY(!item("tool_hzh")->isVisible());
    QVERIFY(!item("tool_wc")->isVisible());
    QCOMPARE(strip->height(), 352.0);

    // The same window on a KV41 pod shows both.
    m_current = m_pod41.get();
    // Follows the change of m_current, because the mark is an offset into that pod's log.
    mark();
    // The window is still connected to the KV32 pod, so this call first closes that link and then
    // opens the new one.
    connectThroughDrawer(m_pod41->port());
    QVERIFY(podSaw(QStringLiteral("queryVersion")));
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->property("versionno").toString().contains(QStringLiteral("-KV41-")), 5000);
    QTRY_VERIFY(item("tool_hzh")->isVisible());
    QVERIFY(item("tool_wc")->isVisible());
    // The two buttons that KV32 lacks make the difference: 432 - 352 = 80.
    QCOMPARE(strip->height(), 432.0);
    saveShot(QStringLiteral("main-kv41"));

    // And a palette entry reaches that pod.
    mark();
    clickItem(item("tool_wc"));
    // The menu has to finish opening before its entry is where the click goes.
    QTest::qWait(300);
    clickItem(item("wcMenu_1"));
    QVERIFY(podSaw(QStringLiteral("setWC type=1")));
}

// The pod stopped (SIGSTOP) turns the box amber until it is resumed; the pod
// gone keeps the box red with the next attempt's time, retried by itself,
// until the operator disconnects. The times are printed for the note.
void tst_MainWindow::silenceAndLossAreShown()
{
    // Relies on podModelGatesTheStrip() having left the window connected to the KV41 pod.
    QVERIFY(m_cmain->isConnected());
    QQuickItem *label = item("connectionLabel");
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("已连接"));
    QCOMPARE(label->property("color").value<QColor>(), QColor("#3ddc5a"));

    QElapsedTimer clock;
    clock.start();
    // A stopped process keeps its socket open and the system still takes in data for it, so TCP
    // reports no error. Only the missing replies give the silence away, which is why isConnected()
    // stays true below.
    QCOMPARE(::kill(pid_t(m_pod41->processId()), SIGSTOP), 0);
    QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("吊舱无响应"), 6000);
    qInfo("pod silent -> amber mark: %lld ms", qint64(clock.elapsed()));
    QCOMPARE(label->property("color").value<QColor>(), QColor("#ffb300"));
    QVERIFY(m_cmain->isConnected());
    saveShot(QStringLiteral("main-pod-silent"));
    // The connection was never closed, so resuming the process is enough to turn the label back.
    QCOMPARE(::kill(pid_t(m_pod41->processId()), SIGCONT), 0);
    QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("已连接"), 6000);

    // The pod goes away: the line says so in red, the box stays red.
    m_current = &m_pod;
    clock.restart();
    // m_current has to point at the other pod before this, or it would be left pointing at a
    // destroyed object.
    m_pod41.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!m_cmain->isConnected(), 5000);
    QQuickItem *line = item("statusLine");
    QTRY_COMPARE(line->property("text").toString(), QStringLiteral("吊舱连接已断开"));
    QCOMPARE(line->property("color").value<QColor>(), QColor("red"));
    QCOMPARE(m_cmain->property("reconnectDelayMs").toInt(), 1000);
    // The label shows the clock time of the next attempt. The expected text is built from the
    // controller's own value, so the test need not work out the moment itself.
    const QDateTime next = m_cmain->property("nextReconnectAt").toDateTime();
    QVERIFY(next.isValid());
    QCOMPARE(label->property("text").toString(),
             QStringLiteral("连接已断开，%1 重连").arg(next.toString(QStringLiteral("hh:mm:ss"))));
    QCOMPARE(label->property("color").value<QColor>(), QColor("#ff5252"));
    // With the link gone the model no longer counts, so a button that KV41 had brought in
    // disappears again.
    QVERIFY(!item("tool_hzh")->isVisible());
    saveShot(QStringLiteral("main-link-lost"));
    // The first attempt fails on the closed port; the next waits twice as long.
    QTRY_COMPARE_WITH_TIMEOUT(m_cmain->property("reconnectDelayMs").toInt(), 2000, 5000);
    qInfo("loss -> first automatic attempt over: %lld ms", qint64(clock.elapsed()));
    // Longer than the delay of 2000 ms, so a second attempt falls into this time as well; the
    // label must still tell of the loss afterwards.
    QTest::qWait(2500);
    QVERIFY(label->property("text").toString().startsWith(QStringLiteral("连接已断开")));

    // The operator's disconnect ends the retries.
    clickItem(item("podSettingsButton"));
    clickItem(item("pageButton0"));
    QTRY_VERIFY(item("tcpConnectButton"));
    // Although there is no connection, the button offers to disconnect for as long as attempts are
    // pending.
    QCOMPARE(item("tcpConnectButton")->property("text").toString(), QStringLiteral("断开"));
    clickItem(item("tcpConnectButton"));
    QTRY_COMPARE(label->property("text").toString(), QStringLiteral("未连接"));
    // An invalid time means that no further attempt is planned.
    QVERIFY(!m_cmain->property("nextReconnectAt").toDateTime().isValid());
    clickItem(item("podSettingsButton"));
    QTRY_VERIFY(item("videoRenderer")->hasActiveFocus());
}

void tst_MainWindow::newStreamAddressRestartsTheVideo()
{
    // The first sender keeps running, so only the source address tells which of the two streams is
    // being played.
    m_video2 = std::make_unique<UdpTsSender>(UdpTsSender::freeUdpPort());
    QVERIFY2(m_video2->start(), qPrintable(m_video2->errorString()));
    auto *video = qobject_cast<VideoRenderer *>(item("videoRenderer"));
    QVERIFY(video->isPlaying());

    clickItem(item("podSettingsButton"));
    clickItem(item("pageButton0"));
    QTRY_VERIFY(item("rtspField"));
    QVERIFY(item("rtspField")->setProperty("text", m_video2->url()));
    // Created before the click so that the stop is counted too: one change for the stop and one
    // for the start make the two asked for below.
    QSignalSpy playing(video, &VideoRenderer::playingChanged);
    clickItem(item("rtspApplyButton"));
    QCOMPARE(video->source(), m_video2->url());
    // The line then follows the video's stop and start.
    QVERIFY(m_window->property("isManuallyUpdating").toBool());
    // Stopped at once, started again a moment later, on the new stream.
    QVERIFY(!video->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->property("isManuallyUpdating").toBool(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(video->status(), QStringLiteral("播放中"), 15000);
    QVERIFY(playing.count() >= 2);
    clickItem(item("podSettingsButton"));
    QTRY_VERIFY(item("videoRenderer")->hasActiveFocus());
}

void tst_MainWindow::settingsFileUnchanged()
{
    // Only the second pod's port and the second stream were applied; the
    // picture, the strip and the language shown keep nothing.
    m_engine.reset();
    // Read by a QSettings of its own after the documents are gone, so anything they store on
    // closing would be seen.
    QSettings ini(m_dir.filePath(QStringLiteral("device_config.ini")), QSettings::IniFormat);
    // A third group would mean that some part of the window had stored its state.
    QCOMPARE(ini.childGroups(), QStringList({QStringLiteral("RTSP"), QStringLiteral("TCP")}));
    QCOMPARE(ini.value(QStringLiteral("RTSP/rtspIp")).toString(), m_video2->url());
    QCOMPARE(ini.value(QStringLiteral("TCP/deviceIp")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ini.value(QStringLiteral("TCP/devicePort")).toInt(), int(m_pod41Port));
}

// xdotool with its output; false when it fails.
static bool xdotool(const QStringList &arguments, QString *output = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // False for a program that did not start or ran longer than ten seconds, for a crash and for a
    // nonzero exit code.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return true;
}

// The built program itself, as ./run.sh starts it, driven by X input events
// through xdotool: the drawer's TCP button, a key, a click on the picture,
// and the title bar's close button, which ends it cleanly.
// The visible text `text` anywhere in the window, popups included.
static bool showsText(QQuickItem *root, const QString &text)
{
    // The whole text has to match. isVisible() also takes hidden parents into account, so text
    // inside a closed part of the window does not count. Popups are found as well, because Qt
    // Quick Controls puts them into an overlay below the content item.
    if (root->isVisible() && root->property("text").toString() == text)
        return true;
    const QList<QQuickItem *> children = root->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&](QQuickItem *child) { return showsText(child, text); });
}

void tst_MainWindow::titleBarTellsTheVersion()
{
    // Set long after the window was loaded, so the tooltip has to take the version from the
    // application when it is shown.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    const QString text = QCoreApplication::applicationName() + QStringLiteral(" 9.8.7");
    QQuickItem *bar = item("titleBar");
    QVERIFY(bar);
    QVERIFY(!showsText(m_window->contentItem(), text));
    // Hovering alone must bring the text up; no button is pressed.
    QTest::mouseMove(m_window, bar->mapToScene(QPointF(bar->width() / 3, bar->height() / 2)).toPoint());
    QTRY_VERIFY(showsText(m_window->contentItem(), text));
    saveShot(QStringLiteral("version-tooltip"));
    QTest::mouseMove(m_window, centreOf(item("videoRenderer")));
    QTRY_VERIFY(!showsText(m_window->contentItem(), text));
}

// A video error on screen is made again in the new language, the reason
// inside it too, and the player's own error texts follow the language.
void tst_MainWindow::videoErrorFollowsTheLanguage()
{
    auto *video = qobject_cast<VideoRenderer *>(item("videoRenderer"));
    // Kept so that the test can end on the working stream again.
    const QString source = video->source();
    video->stop();
    QTRY_COMPARE(video->status(), QStringLiteral("已停止"));
    // Port 0 lies outside 1 to 65535, so play() refuses the address before any network is
    // involved, and the error can be compared without waiting.
    video->setSource(QStringLiteral("udp://127.0.0.1:0"));
    video->play();
    QCOMPARE(video->status(), QStringLiteral("错误: 视频地址的端口须在1到65535之间"));
    // play() is not called again here, so the text on screen has to be made anew from the error
    // that is still standing.
    m_window->setProperty("oldLanguageIndex", 1);
    QTRY_COMPARE(video->status(), QStringLiteral("Error: Video address needs a port from 1 to 65535"));
    QCOMPARE(FFmpegPlayer::errorMessage(FFmpegPlayer::Error::NoVideoStream), QStringLiteral("No video stream found"));
    // The detail, here EINVAL, is put behind the translated text as it is.
    QCOMPARE(FFmpegPlayer::errorMessage(FFmpegPlayer::Error::OpenDecoder, QStringLiteral("EINVAL")),
             QStringLiteral("Cannot open the decoder: EINVAL"));
    m_window->setProperty("oldLanguageIndex", 0);
    QTRY_COMPARE(video->status(), QStringLiteral("错误: 视频地址的端口须在1到65535之间"));
    QCOMPARE(FFmpegPlayer::errorMessage(FFmpegPlayer::Error::NoVideoStream), QStringLiteral("未找到视频流"));
    video->setSource(source);
    video->play();
    QTRY_COMPARE_WITH_TIMEOUT(video->status(), QStringLiteral("播放中"), 15000);
}

void tst_MainWindow::realProgramSteersAndQuits()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    // A folder of its own with the first settings text: the file in m_dir by now names the second
    // stream and the port of the KV41 pod, which has ended.
    QTemporaryDir dir;
    const QString configPath = dir.filePath(QStringLiteral("device_config.ini"));
    QFile config(configPath);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(m_config);
    config.close();

    QProcess app;
    PeerProcess::killWithParent(app);
    app.setWorkingDirectory(dir.path());
    app.setProcessChannelMode(QProcess::MergedChannels);
    // Started without arguments, so the settings file is found through the working directory.
    app.start(QStringLiteral(APP_BINARY), QStringList());
    QVERIFY(app.waitForStarted(5000));

    QString found;
    // --sync makes xdotool wait until a visible window of this process exists.
    QVERIFY(xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(app.processId())}, &found));
    // One window id comes per line and the first is used; value(0) gives an empty string when
    // there is none.
    const QString windowId = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    QString geometry;
    QVERIFY(xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId}, &geometry));
    QPoint origin;
    // The lines read like X=120; what follows the first two characters is the number. Together
    // they give the window's corner on the screen.
    for (const QString &line : geometry.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X=")))
            origin.setX(line.mid(2).toInt());
        if (line.startsWith(QLatin1String("Y=")))
            origin.setY(line.mid(2).toInt());
    }
    // Takes a point in the window and adds the window's corner: with the corner at 100,50,
    // click(1054, 44) presses at 1154,94 on the screen.
    auto click = [&](int x, int y) {
        return xdotool({QStringLiteral("mousemove"), QString::number(origin.x() + x), QString::number(origin.y() + y),
                        QStringLiteral("click"), QStringLiteral("1")});
    };

    m_current = &m_pod;
    mark();
    // The gear, then the drawer's TCP button (prefilled from the file), then the gear again.
    QTest::qWait(1000);
    // Items of another process cannot be looked up by name, so the positions are fixed: the gear
    // at 1054,44 and the TCP button at 1023,203. They have to follow any change to the layout.
    QVERIFY(click(1054, 44));
    QTest::qWait(500);
    QVERIFY(click(1023, 203));
    // The test window left this pod in podModelGatesTheStrip(), so the query can come only from
    // the program just started.
    QVERIFY2(podSaw(QStringLiteral("queryVersion")), qPrintable(m_current->output().mid(m_mark)));
    QVERIFY(click(1054, 44));
    QTest::qWait(300);

    mark();
    // Key down and key up are separate calls, so the key stays held until the pod has reported the
    // move.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(origin.x() + 500), QString::number(origin.y() + 300),
                     QStringLiteral("keydown"), QStringLiteral("w")}));
    QVERIFY2(podSaw(QStringLiteral("moveUp speed=128")), qPrintable(m_current->output().mid(m_mark)));
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("w")}));
    QVERIFY(podSaw(QStringLiteral("stopMove")));

    // Clicks count once the picture plays.
    mark();
    QElapsedTimer clock;
    clock.start();
    // Clicks every half second until one gets through or 15 seconds are over. The loop itself does
    // not fail; the check after it does, and there 100 ms are enough, since the line is either in
    // the log already or not coming.
    while (!m_current->output().mid(m_mark).contains(QStringLiteral("pointmoveto x=")) && clock.elapsed() < 15000) {
        QVERIFY(click(540, 370));
        QTest::qWait(500);
    }
    // 540 is the middle of a window 1080 wide, and half of the pod's scale of 0 to 255 is sent as
    // 128.
    QVERIFY2(podSaw(QStringLiteral("pointmoveto x=128 y="), 100), qPrintable(m_current->output().mid(m_mark)));

    // The close button, counted from the right edge: 1080 - 15 - 12 = 1053.
    QVERIFY(click(1080 - 15 - 12, 10));
    QVERIFY(app.waitForFinished(10000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY(config.open(QIODevice::ReadOnly));
    // Connecting with the values from the file and quitting must leave the file as it was, byte
    // for byte.
    QCOMPARE(config.readAll(), m_config);
}

// A real window is shown, so this needs a display or a platform plugin that stands in for one.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
