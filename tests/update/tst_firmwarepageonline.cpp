#include "CMain.h"
#include "OnlinePeers.h"
#include "QuickItems.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickStyle>
#include <QQuickView>
#include <QtTest>

// The firmware page's online update in a real window with the real
// controller: the bootloader simulator on a pty, the upgrade server
// simulator on loopback. The update button starts it after five seconds,
// the bar and the message line follow it, and one second after 101 the page
// completes it.
class TestFirmwarePageOnline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updatesFromThePage();

private:
    QQuickItem *item(const char *name) const;
    void click(const char *name);

    OnlinePeers m_peers;
    QByteArray m_image;
    std::unique_ptr<CMain> m_cmain;
    std::unique_ptr<QQuickView> m_view;
};

void TestFirmwarePageOnline::initTestCase()
{
    m_image = QByteArray(60000, '\0');
    for (int i = 0; i < m_image.size(); ++i)
        m_image[i] = char(i % 251);
    QVERIFY(m_peers.start(m_image, {}, {"--out", m_peers.dir.filePath(QStringLiteral("received.bin"))}));
    QVERIFY(QDir::setCurrent(m_peers.dir.path()));
    QFile config(QStringLiteral("device_config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("[Update]\nserverAddress=127.0.0.1\nserverPort=%1\nbootloaderPort=%2\n")
                     .arg(m_peers.server.port()).arg(m_peers.pair.endA()).toUtf8());
    config.close();

    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_cmain = std::make_unique<CMain>();
    m_view = std::make_unique<QQuickView>();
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

void TestFirmwarePageOnline::updatesFromThePage()
{
    click("pageButton6");
    QTRY_VERIFY(item("updateButton"));
    click("updateButton");
    QTest::qWait(4000);
    QVERIFY(!m_peers.bootloader.output().contains(QStringLiteral("boot start")));
    QTRY_VERIFY_WITH_TIMEOUT(m_cmain->upgradeProgress() >= 30 && m_cmain->upgradeProgress() <= 100, 15000);

    // Mid-transfer the bar is partly filled and the line shows the chunk sent.
    QQuickItem *bar = item("onlineBar");
    QQuickItem *fill = bar->findChild<QQuickItem *>(QStringLiteral("fill"));
    QVERIFY(fill && fill->width() > 0 && fill->width() < bar->width());
    QVERIFY2(item("onlineMessageLine")->property("text").toString().contains(QStringLiteral("发送固件")),
             qPrintable(item("onlineMessageLine")->property("text").toString()));
    const QString shots = qEnvironmentVariable("PODSCOPE_SCREENSHOT_DIR");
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
}

QTEST_MAIN(TestFirmwarePageOnline)
#include "tst_firmwarepageonline.moc"
