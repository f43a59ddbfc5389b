#include "CMain.h"
#include "InterfaceLanguage.h"
#include "OnlinePeers.h"
#include "QuickItems.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickStyle>
#include <QQuickView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The firmware page's online update in a real window with the real
// controller: the bootloader simulator on a pty, the upgrade server
// simulator on loopback, the pod link on a loopback listener. The update
// button asks first, closes the pod link and starts the update after five
// seconds; the bar and the message line follow it, one second after 101 the
// page completes it, keeps its success line and the pod link is open again.
// A failure's last text stays on the line and follows a language switch at
// once.
class TestFirmwarePageOnline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updatesFromThePage();
    void failureFollowsTheLanguage();

private:
    QQuickItem *item(const char *name) const;
    void click(const char *name);
    void writeConfig(OnlinePeers &peers);
    void startFromThePage();
    QString onlineLine() const;
    void savePicture(const QString &name);

    OnlinePeers m_peers;
    QByteArray m_image;
    std::unique_ptr<CMain> m_cmain;
    std::unique_ptr<QQuickView> m_view;
    QTcpServer m_pod;
};

void TestFirmwarePageOnline::initTestCase()
{
    m_image = QByteArray(60000, '\0');
    for (int i = 0; i < m_image.size(); ++i)
        m_image[i] = char(i % 251);
    QVERIFY(m_peers.start(m_image, {}, {"--out", m_peers.dir.filePath(QStringLiteral("received.bin"))}));
    QVERIFY(QDir::setCurrent(m_peers.dir.path()));
    writeConfig(m_peers);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_cmain = std::make_unique<CMain>();
    QVERIFY(m_pod.listen(QHostAddress::LocalHost));
    QVERIFY(m_cmain->connectTCP(QStringLiteral("127.0.0.1"), m_pod.serverPort()));
    QTRY_VERIFY(m_cmain->isConnected());
    QVERIFY(m_pod.hasPendingConnections() || m_pod.waitForNewConnection(1000));
    m_view = std::make_unique<QQuickView>();
    new InterfaceLanguage(m_view->engine());
    QVERIFY(QuickItems::showInView(*m_view, m_cmain.get(), QStringLiteral(PODSCOPE_QML_TEST_DIR "/DrawerHost.qml")));
}

QQuickItem *TestFirmwarePageOnline::item(const char *name) const
{
    return QuickItems::find(m_view->rootObject(), QLatin1String(name));
}

void TestFirmwarePageOnline::click(const char *name)
{
    QVERIFY2(QuickItems::click(m_view.get(), item(name)), name);
}

// The update's peers, in the working directory's settings file.
void TestFirmwarePageOnline::writeConfig(OnlinePeers &peers)
{
    QFile config(QStringLiteral("device_config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QStringLiteral("[Update]\nserverAddress=127.0.0.1\nserverPort=%1\nbootloaderPort=%2\n")
                     .arg(peers.server.port()).arg(peers.pair.endA()).toUtf8());
}

QString TestFirmwarePageOnline::onlineLine() const
{
    return item("onlineMessageLine")->property("text").toString();
}

void TestFirmwarePageOnline::savePicture(const QString &name)
{
    const QString shots = qEnvironmentVariable("PODSCOPE_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        m_view->grabWindow().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void TestFirmwarePageOnline::updatesFromThePage()
{
    click("pageButton6");
    QTRY_VERIFY(item("updateButton"));
    QTcpSocket *first = m_pod.nextPendingConnection();
    QVERIFY(first);
    click("updateButton");
    // Nothing closes before the operator confirms.
    QTest::qWait(200);
    QVERIFY(m_cmain->isConnected());
    const QString shots = qEnvironmentVariable("PODSCOPE_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        m_view->grabWindow().save(shots + QStringLiteral("/firmware-online-question.png"));
    QTRY_VERIFY(item("customDialogButton")->isVisible());
    click("customDialogButton");
    QTRY_VERIFY(!m_cmain->isConnected());
    QVERIFY(m_cmain->linkAwaitsReopen());
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
    QTest::qWait(3800);
    QVERIFY(!m_peers.bootloader.output().contains(QStringLiteral("boot start")));
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->upgradeProgress() >= 30 && m_cmain->upgradeProgress() <= 100, 15000);

    // Mid-transfer the bar is partly filled and the line shows the chunk sent.
    QQuickItem *bar = item("onlineBar");
    QQuickItem *fill = bar->findChild<QQuickItem *>(QStringLiteral("fill"));
    QVERIFY(fill && fill->width() > 0 && fill->width() < bar->width());
    QVERIFY2(item("onlineMessageLine")->property("text").toString().contains(QStringLiteral("发送固件")),
             qPrintable(item("onlineMessageLine")->property("text").toString()));
    if (!shots.isEmpty())
        m_view->grabWindow().save(shots + QStringLiteral("/firmware-online-midway.png"));

    QTRY_COMPARE_WITH_TIMEOUT(m_cmain->upgradeProgress(), 101, 30000);
    QVERIFY(m_peers.bootloader.waitForOutput(QStringLiteral("image complete 60000 bytes")));
    QFile received(m_peers.dir.filePath(QStringLiteral("received.bin")));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), m_image);
    // One second after 101 the page completes the update.
    QTRY_COMPARE_WITH_TIMEOUT(m_cmain->upgradeProgress(), 0, 3000);
    QCOMPARE(m_cmain->message(), QStringLiteral(" "));
    QTRY_VERIFY(item("updateButton")->isEnabled());
    QCOMPARE(item("onlineMessageLine")->property("text").toString(), QStringLiteral("升级完成"));
    if (!shots.isEmpty())
        m_view->grabWindow().save(shots + QStringLiteral("/firmware-online-complete.png"));
    // The link closed for the update is open again, on the same target.
    QVERIFY(!m_cmain->linkAwaitsReopen());
    QVERIFY(m_pod.hasPendingConnections() || m_pod.waitForNewConnection(3000));
    QTRY_VERIFY(m_cmain->isConnected());
}

// The upgrade server answers with a wrong header: the line ends on that
// failure, and a switch of language while it is on show changes it at once,
// the server's part inside it too.
void TestFirmwarePageOnline::failureFollowsTheLanguage()
{
    OnlinePeers peers;
    QVERIFY(peers.start(m_image, {"--mode", "wrong-header"}));
    writeConfig(peers);
    QTRY_VERIFY(item("updateButton")->isEnabled());
    click("updateButton");
    QTRY_VERIFY(item("customDialogButton")->isVisible());
    click("customDialogButton");
    QSignalSpy finished(m_cmain.get(), &CMain::upgradeFinished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("online"), false}));
    const QString chinese = QStringLiteral("报文错误: 报文头无效: 33aa55fc");
    const QString english = QStringLiteral("Bad packet: Invalid packet header: 33aa55fc");
    QTRY_COMPARE(onlineLine(), chinese);
    QTRY_VERIFY(m_cmain->isConnected()); // the pod link is back, the line still tells the failure
    QCOMPARE(onlineLine(), chinese);
    savePicture(QStringLiteral("firmware-online-failed-zh"));

    m_view->engine()->setUiLanguage(QStringLiteral("en"));
    QCOMPARE(m_cmain->message(), english);
    QCOMPARE(m_cmain->upgradeMessage(), english);
    QCOMPARE(onlineLine(), english);
    savePicture(QStringLiteral("firmware-online-failed-en"));
    m_view->engine()->setUiLanguage(QStringLiteral("zh_CN"));
    QCOMPARE(onlineLine(), chinese);
}

QTEST_MAIN(TestFirmwarePageOnline)
#include "tst_firmwarepageonline.moc"
