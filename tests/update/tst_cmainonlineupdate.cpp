#include "CMain.h"
#include "OnlinePeers.h"
#include "Spies.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Spies::texts;

// The controller's online update: beginUpdate reads group "Update" of
// device_config.ini in the working directory, the relay's texts become
// message and its progress upgradeProgress; completeUpdate and the
// destructor end it. A pod link closed for it opens again when it ends.
class TestCMainOnlineUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noBootloaderPort();
    void updateThenComplete();
    void destroyedWhileRunning();
    void linkReopensAfterTheUpdate_data();
    void linkReopensAfterTheUpdate();

private:
    void writeConfig(const QByteArray &text);
    bool startPeers();

    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<OnlinePeers> m_peers;
};

void TestCMainOnlineUpdate::init()
{
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QFile::remove(QStringLiteral("device_config.ini"));
}

void TestCMainOnlineUpdate::cleanup()
{
    m_peers.reset();
    QDir::setCurrent(m_oldDir);
}

void TestCMainOnlineUpdate::writeConfig(const QByteArray &text)
{
    QFile file(QStringLiteral("device_config.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

bool TestCMainOnlineUpdate::startPeers()
{
    m_peers = std::make_unique<OnlinePeers>();
    if (!m_peers->start(QByteArray(5000, 'P')))
        return false;
    writeConfig(QStringLiteral("[Update]\nserverAddress=127.0.0.1\nserverPort=%1\nbootloaderPort=%2\n")
                    .arg(m_peers->server.port()).arg(m_peers->pair.endA()).toUtf8());
    return true;
}

void TestCMainOnlineUpdate::noBootloaderPort()
{
    writeConfig("[Update]\nserverAddress=127.0.0.1\n");
    CMain controller;
    QSignalSpy progress(&controller, &CMain::upgradeProgressChanged);
    QSignalSpy finished(&controller, &CMain::upgradeFinished);
    QMetaObject::invokeMethod(&controller, "beginUpdate");
    if (controller.message().startsWith(QStringLiteral("使用端口:")))
        QSKIP("a real bootloader is plugged in");
    QCOMPARE(controller.message(), QStringLiteral("错误：未找到目标设备，请检查设备是否连接"));
    QCOMPARE(progress.size(), 0);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("online"), false}));
    QCOMPARE(controller.upgradeRunning(), QString());
}

void TestCMainOnlineUpdate::updateThenComplete()
{
    QVERIFY(startPeers());
    CMain controller;
    QSignalSpy messages(&controller, &CMain::messageChanged);
    QSignalSpy progress(&controller, &CMain::upgradeProgressChanged);
    QSignalSpy finished(&controller, &CMain::upgradeFinished);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(QMetaObject::invokeMethod(&controller, "beginUpdate"));
    // The window stays responsive: nothing waits for the server or the pod.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(controller.upgradeRunning(), QStringLiteral("online"));
    QTRY_COMPARE_WITH_TIMEOUT(controller.upgradeProgress(), 101, 20000);
    // 101 is the last chunk queued; the end is the bootloader's answer to it, told by a signal.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("online"), true}));
    QCOMPARE(controller.upgradeRunning(), QString());
    QCOMPARE(texts(messages).first(), QStringLiteral("使用端口:") + m_peers->pair.endA());
    QVERIFY(texts(messages).contains(QStringLiteral("串口 %1 客户端收到服务器应答").arg(m_peers->pair.endA())));
    QCOMPARE(progress.first().at(0).toInt(), 1);
    QVERIFY(m_peers->bootloader.waitForOutput(QStringLiteral("image complete 5000 bytes")));

    QVERIFY(QMetaObject::invokeMethod(&controller, "completeUpdate"));
    QCOMPARE(controller.message(), QStringLiteral(" "));
    QCOMPARE(controller.upgradeProgress(), 0);
    messages.clear();
    progress.clear();
    QVERIFY(QMetaObject::invokeMethod(&controller, "completeUpdate"));
    QCOMPARE(messages.size(), 0);
    QCOMPARE(progress.size(), 0);
}

// The destructor ends a running update: the relay's thread stops and the
// port is released, so the bootloader sees its line go quiet.
void TestCMainOnlineUpdate::destroyedWhileRunning()
{
    QVERIFY(startPeers());
    auto controller = std::make_unique<CMain>();
    QVERIFY(QMetaObject::invokeMethod(controller.get(), "beginUpdate"));
    QTRY_VERIFY_WITH_TIMEOUT(controller->upgradeProgress() >= 1, 10000);
    controller.reset();
    QTest::qWait(200); // what was written before the end may still be read
    const QString log = m_peers->bootloader.output();
    QTest::qWait(500);
    QCOMPARE(m_peers->bootloader.output(), log);
}

void TestCMainOnlineUpdate::linkReopensAfterTheUpdate_data()
{
    QTest::addColumn<bool>("linkOpen");
    QTest::addColumn<bool>("reset");
    QTest::newRow("open, update fails") << true << false;
    QTest::newRow("open, reset") << true << true;
    QTest::newRow("closed, update fails") << false << false;
}

// The update's own failure (no bootloader) or the operator's reset ends it;
// the pod listener sees the controller come back only if it had been there.
void TestCMainOnlineUpdate::linkReopensAfterTheUpdate()
{
    QFETCH(bool, linkOpen);
    QFETCH(bool, reset);
    writeConfig("[Update]\nserverAddress=127.0.0.1\n");
    QTcpServer pod;
    QVERIFY(pod.listen(QHostAddress::LocalHost));
    CMain controller;
    if (linkOpen) {
        QVERIFY(controller.connectTCP(QStringLiteral("127.0.0.1"), pod.serverPort()));
        QTRY_VERIFY(controller.isConnected());
        QVERIFY(pod.hasPendingConnections() || pod.waitForNewConnection(1000));
        delete pod.nextPendingConnection();
    }
    QVERIFY(QMetaObject::invokeMethod(&controller, "closeLinkForUpdate"));
    QVERIFY(!controller.isConnected());
    QCOMPARE(controller.linkAwaitsReopen(), linkOpen);
    QSignalSpy finished(&controller, &CMain::upgradeFinished);
    if (reset) {
        QVERIFY(QMetaObject::invokeMethod(&controller, "completeUpdate"));
    } else {
        QVERIFY(QMetaObject::invokeMethod(&controller, "beginUpdate"));
        if (controller.message().startsWith(QStringLiteral("使用端口:")))
            QSKIP("a real bootloader is plugged in");
        QCOMPARE(finished.size(), 1);
    }
    QVERIFY(!controller.linkAwaitsReopen());
    QCOMPARE(pod.hasPendingConnections() || pod.waitForNewConnection(linkOpen ? 3000 : 500), linkOpen);
    if (linkOpen)
        QTRY_VERIFY(controller.isConnected());
}

QTEST_GUILESS_MAIN(TestCMainOnlineUpdate)
#include "tst_cmainonlineupdate.moc"
