/*
 * Watches OnlineUpdateControl through its message and progress signals and isRunning(). Settings
 * that cannot work are tried without any peers; the other tests start the simulators with Peers,
 * turn their addresses into UpdateSettings and hand those to begin(). A successful update is
 * closed by complete(), while a failed one is given up by the control itself.
 */
#include "OnlinePeers.h"
#include "OnlineUpdateControl.h"
#include "Spies.h"

#include <QSignalSpy>
#include <QTest>

// Starting, replacing, completing and losing an online update as the
// controller does it, against the two simulators.
class TestOnlineUpdateControl : public QObject
{
    Q_OBJECT

private slots:
    void refusedBeforeAnythingRuns_data();
    void refusedBeforeAnythingRuns();
    void runsToTheEndAndCompletes();
    void failedUpdateIsDiscarded();
};

using Spies::texts;

namespace {

struct Peers : OnlinePeers {
    bool start(const QStringList &serverArgs) { return OnlinePeers::start(QByteArray(2000, 'F'), serverArgs); }

    // Usable after start() alone, since the server's port and the pty's name come from the running
    // peers.
    UpdateSettings settings()
    {
        UpdateSettings s;
        s.serverAddress = QStringLiteral("127.0.0.1");
        s.serverPort = server.port();
        s.bootloaderPort = pair.endA();
        return s;
    }
};

} // namespace

void TestOnlineUpdateControl::refusedBeforeAnythingRuns_data()
{
    QTest::addColumn<QString>("serverAddress");
    QTest::addColumn<QString>("bootloaderPort");
    QTest::addColumn<QStringList>("messages");

    // The number of messages has to match, but each text is compared by its beginning, which
    // leaves what follows the colon open in the last row.
    QTest::newRow("no bootloader port") << QStringLiteral("127.0.0.1") << QString()
        << QStringList{QStringLiteral("错误：未找到目标设备，请检查设备是否连接")};
    // The port is announced before the address is checked, so this row expects two messages.
    QTest::newRow("no server address") << QString() << QStringLiteral("/dev/podscope-no-such-port")
        << QStringList{QStringLiteral("使用端口:/dev/podscope-no-such-port"),
                       QStringLiteral("错误：未设置升级服务器地址 (device_config.ini [Update] serverAddress)")};
    QTest::newRow("port does not exist") << QStringLiteral("127.0.0.1") << QStringLiteral("/dev/podscope-no-such-port")
        << QStringList{QStringLiteral("使用端口:/dev/podscope-no-such-port"),
                       QStringLiteral("无法打开串口 /dev/podscope-no-such-port: ")};
}

void TestOnlineUpdateControl::refusedBeforeAnythingRuns()
{
    QFETCH(QString, serverAddress);
    QFETCH(QString, bootloaderPort);
    QFETCH(QStringList, messages);
    // With no port given, a bootloader really attached to this machine would be found and used,
    // and the expected error would not come.
    if (bootloaderPort.isEmpty() && !OnlineUpdateControl::findUpdatePort(UpdateSettings()).isEmpty())
        QSKIP("a real bootloader is plugged in");
    UpdateSettings settings;
    settings.serverAddress = serverAddress;
    settings.bootloaderPort = bootloaderPort;
    OnlineUpdateControl control;
    QSignalSpy message(&control, &OnlineUpdateControl::message);
    QSignalSpy progress(&control, &OnlineUpdateControl::progress);
    control.begin(settings);
    // Counted without waiting: begin() has reported the refusal by the time it returns.
    QCOMPARE(message.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(texts(message, &UpdateText::text).at(i).startsWith(messages.at(i)), qPrintable(texts(message, &UpdateText::text).at(i)));
    QVERIFY(!control.isRunning());
    QCOMPARE(progress.size(), 0);
}

void TestOnlineUpdateControl::runsToTheEndAndCompletes()
{
    Peers peers;
    QVERIFY(peers.start({}));
    OnlineUpdateControl control;
    QSignalSpy progress(&control, &OnlineUpdateControl::progress);
    QSignalSpy message(&control, &OnlineUpdateControl::message);
    control.begin(peers.settings());
    QVERIFY(control.isRunning());
    // A second begin replaces the running update; the new one runs to the end.
    control.begin(peers.settings());
    QVERIFY(control.isRunning());
    QVERIFY2(peers.bootloader.waitForOutput(QStringLiteral("image complete 2000 bytes"), 20000),
             qPrintable(peers.bootloader.output()));
    QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toInt() == 101);
    QCOMPARE(texts(message, &UpdateText::text).first(), QStringLiteral("使用端口:") + peers.pair.endA());
    control.complete();
    QVERIFY(!control.isRunning());
    // A second complete() with nothing running has to leave the control stopped.
    control.complete();
    QVERIFY(!control.isRunning());
}

void TestOnlineUpdateControl::failedUpdateIsDiscarded()
{
    Peers peers;
    QVERIFY(peers.start({"--mode", "error"}));
    OnlineUpdateControl control;
    QSignalSpy message(&control, &OnlineUpdateControl::message);
    control.begin(peers.settings());
    // No complete() here: the control stops running on its own after the server's error answer.
    QTRY_VERIFY(!control.isRunning());
    QCOMPARE(texts(message, &UpdateText::text).last(), QStringLiteral("报文错误: 收到错误应答"));
}

QTEST_GUILESS_MAIN(TestOnlineUpdateControl)
#include "tst_onlineupdatecontrol.moc"
