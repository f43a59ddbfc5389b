/*
 * Runs OnlineRelay between the two simulators and judges each update by the relay's signals, the
 * simulators' printed output and the image the bootloader side wrote to disk. Run brings the peers
 * up first, because their pty name and server port go into the serial port and the relay, then
 * attaches the spies and starts the relay last. completes and aborts take their cases from tables
 * of simulator arguments; the other relay tests arrange one particular fault each. Checks made
 * straight after startRelay, with no waiting call between, cover what it does before it returns.
 */
#include "OnlinePeers.h"
#include "OnlineRelay.h"
#include "RefusingPort.h"
#include "SerialPortCommunicator.h"
#include "Spies.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A whole online update: the bootloader simulator on one end of a pty pair,
// the upgrade server simulator on loopback, the relay between them.
class TestOnlineUpdate : public QObject
{
    Q_OBJECT

private slots:
    void chunkProgress_data();
    void chunkProgress();
    void completes_data();
    void completes();
    void aborts_data();
    void aborts();
    void answerTimeoutReportedOnTime();
    void portThatDoesNotExist();
    void portHangsUpMidTransfer();
    void serverUnreachableWhenTheUidArrives();
    void uidOfWrongLength();
};

using Spies::ints;
using Spies::texts;

namespace {

// Fills the image with a reproducible pattern. i * 13 alone repeats every 256 bytes; i / 251
// shifts it, so byte 0 is 0 and byte 256 is (3328 + 1) & 0xFF = 1. That helps a lost, doubled or
// misplaced chunk show in the comparison.
QByteArray imageOf(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 13 + i / 251) & 0xFF);
    return image;
}

// Progress values of an update without repeats: 1, 2 and 3 before the chunks, one value per chunk,
// then 101 as the end mark. One chunk gives 1, 2, 3, 100, 101. The chunk values come from the
// function under test, so their correctness rests on the chunkProgress test.
QList<int> expectedProgress(int chunks)
{
    QList<int> values{1, 2, 3};
    for (int k = 1; k <= chunks; ++k)
        values << OnlineRelayMachine::chunkProgress(k, chunks);
    values << 101;
    return values;
}

// Everything one run needs; the peers die with it.
struct Run : OnlinePeers {
    QByteArray image;
    // Declaration order matters for destruction: the spies go first, then the relay, then the port
    // it was given a pointer to, and last the peers in the base class.
    std::unique_ptr<SerialPortCommunicator> serial;
    std::unique_ptr<OnlineRelay> relay;
    std::unique_ptr<QSignalSpy> progress, status, errors, aborted;

    QString outPath() const { return dir.filePath(QStringLiteral("received.bin")); }

    // Returns false when a peer does not come up or when startRelay refuses. In the first case the
    // port, relay and spies stay null, so a caller must stop on false.
    bool start(int imageSize, const QStringList &serverArgs, const QStringList &bootArgs)
    {
        image = imageOf(imageSize);
        if (!OnlinePeers::start(image, serverArgs, QStringList{"--out", outPath()} + bootArgs))
            return false;
        serial = std::make_unique<SerialPortCommunicator>(pair.endA());
        relay = std::make_unique<OnlineRelay>(serial.get());
        relay->setServer(QStringLiteral("127.0.0.1"), server.port());
        progress = std::make_unique<QSignalSpy>(relay.get(), &OnlineRelay::progressStatus);
        status = std::make_unique<QSignalSpy>(relay.get(), &OnlineRelay::serialStatus);
        errors = std::make_unique<QSignalSpy>(relay.get(), &OnlineRelay::serialError);
        aborted = std::make_unique<QSignalSpy>(relay.get(), &OnlineRelay::relayAborted);
        OnlineRelayMachine::Timeouts timeouts;
        // Short enough that the silent-server row ends well inside the 20 s that aborts() waits,
        // yet above the 1500 that completes_data gives as --delay. The other limits keep their
        // defaults, among them the 500 ms that answerTimeoutReportedOnTime expects.
        timeouts.serverSilence = 3000;
        relay->setTimeouts(timeouts);
        return relay->startRelay();
    }

    // Gives an empty array while the file cannot be opened, so completes() can poll it before it
    // exists; the images there have at least 116 bytes, so that state never counts as a match.
    QByteArray received() const
    {
        QFile file(outPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

void TestOnlineUpdate::chunkProgress_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("progress");
    // The rows agree with index * 100 / count, rounded down, with 3 as the lowest value: 10 of 200
    // is 5, 5 of 9 is 55.5 and becomes 55, and 1 of 200 would be 0 but is held at 3, where the
    // steps before the chunks ended.
    QTest::newRow("1 of 200") << 1 << 200 << 3;
    QTest::newRow("10 of 200") << 10 << 200 << 5;
    QTest::newRow("1 of 1") << 1 << 1 << 100;
    QTest::newRow("5 of 9") << 5 << 9 << 55;
    QTest::newRow("65535 of 65535") << 65535 << 65535 << 100;
}

void TestOnlineUpdate::chunkProgress()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QTEST(OnlineRelayMachine::chunkProgress(index, count), "progress");
}

// plainProgress is true for rows in which no chunk is sent twice, where the list of progress
// values can be predicted exactly. An empty statusText means no particular status text is looked
// for.
void TestOnlineUpdate::completes_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QStringList>("bootArgs");
    QTest::addColumn<bool>("plainProgress");
    QTest::addColumn<QString>("statusText");

    QTest::newRow("1000 bytes, 9 chunks") << 1000 << QStringList{} << QStringList{} << true << QString();
    QTest::newRow("one chunk of 116") << 116 << QStringList{} << QStringList{} << true << QString();
    QTest::newRow("bootloader asks before the server answers")
        << 5000 << QStringList{"--delay", "1500"} << QStringList{} << true << QStringLiteral("等待服务器应答");
    QTest::newRow("answers arrive together") << 3000 << QStringList{} << QStringList{"--joined"} << true << QString();
    QTest::newRow("server answer in small pieces") << 3000 << QStringList{"--pieces", "7"} << QStringList{} << true
                                                   << QString();
    // 1000 bytes make 9 chunks, and the expected text names chunks 5 to 9: the resend covers the
    // rest of the image, not just the one chunk.
    QTest::newRow("retransmit of chunk 5")
        << 1000 << QStringList{} << QStringList{"--retransmit-chunk", "5"} << false
        << QStringLiteral("重新发送固件 5-9");
    QTest::newRow("failure of chunk 3, bootloader asks again")
        << 1000 << QStringList{} << QStringList{"--failure-chunk", "3"} << false << QString();
}

void TestOnlineUpdate::completes()
{
    QFETCH(int, imageSize);
    QFETCH(QStringList, serverArgs);
    QFETCH(QStringList, bootArgs);
    QFETCH(bool, plainProgress);
    QFETCH(QString, statusText);

    Run run;
    QVERIFY(run.start(imageSize, serverArgs, bootArgs));
    QVERIFY2(run.bootloader.waitForOutput(QStringLiteral("image complete"), 20000), qPrintable(run.bootloader.output()));
    QTRY_COMPARE(run.received(), run.image);
    // Hex 3A98 is 15000, the delay that the status text checked below gives in decimal.
    QVERIFY(run.bootloader.output().contains(QStringLiteral("request delay 3A98")));
    QVERIFY(run.server.output().contains(QStringLiteral("uid 30313233343536373839414243444546")));
    // UUID and signature as the server sent them, never empty.
    QVERIFY(run.bootloader.output().contains(QStringLiteral("uuid 01080F161D242B323940474E555C636A")));
    QVERIFY(run.bootloader.output().contains(QStringLiteral("signature 020910171E252C333A41484F565D646B"
                                                            "727980878E959CA3AAB1B8BFC6CDD4DBE2E9F0F7FE050C131A21282F363D444B")));
    // The order of relaying: the delay to the pod and the UID to the server before any request is served.
    QCOMPARE(texts(*run.status, &UpdateText::text).indexOf(QRegularExpression(QStringLiteral(".*设定下位机请求延迟 15000"))), 3);
    // Rounds up to whole chunks of 116 bytes: 1000 gives 1115 / 116 = 9, the last chunk holding 72
    // bytes, and 116 gives 231 / 116 = 1.
    const int chunks = (imageSize + 115) / 116;
    // The test for an empty spy protects last(), which must not be called on an empty list.
    // Waiting for 101 also makes sure the list compared next is complete.
    QTRY_COMPARE(run.progress->isEmpty() ? 0 : run.progress->last().at(0).toInt(), 101);
    if (plainProgress)
        QCOMPARE(ints(*run.progress), expectedProgress(chunks));
    QCOMPARE(ints(*run.progress).first(), 1);
    if (!statusText.isEmpty())
        QVERIFY2(texts(*run.status, &UpdateText::text).join('\n').contains(statusText), qPrintable(texts(*run.status, &UpdateText::text).join('\n')));
    QVERIFY(run.aborted->isEmpty());
    // A finished image does not stop the relay by itself: it rests in ChunkAcked, and the port is
    // expected closed after stopRelay.
    QTRY_COMPARE(run.relay->relayState(), OnlineRelayMachine::ChunkAcked);
    run.relay->stopRelay();
    QVERIFY(!run.serial->isOpen());
}

void TestOnlineUpdate::aborts_data()
{
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QStringList>("bootArgs");
    QTest::addColumn<QString>("reason");

    QTest::newRow("server silent") << 1000 << QStringList{"--mode", "silent"} << QStringList{}
                                   << QStringLiteral("服务器应答超时");
    QTest::newRow("server error answer") << 1000 << QStringList{"--mode", "error"} << QStringList{}
                                         << QStringLiteral("报文错误: 收到错误应答");
    QTest::newRow("answer too short") << 1000 << QStringList{"--mode", "short-answer"} << QStringList{}
                                      << QStringLiteral("报文错误: 收到错误数据长度: 83");
    QTest::newRow("wrong header") << 1000 << QStringList{"--mode", "wrong-header"} << QStringList{}
                                  << QStringLiteral("报文错误: 报文头无效: 33aa55fc");
    QTest::newRow("oversized length") << 1000 << QStringList{"--mode", "oversized"} << QStringList{}
                                      << QStringLiteral("报文错误: 报文长度无效: 2147483632");
    QTest::newRow("negative length") << 1000 << QStringList{"--mode", "negative-length"} << QStringList{}
                                     << QStringLiteral("报文错误: 报文长度无效: -5");
    QTest::newRow("server garbage") << 1000 << QStringList{"--mode", "garbage"} << QStringList{}
                                    << QStringLiteral("报文错误: 报文头无效: 73696874");
    QTest::newRow("server closes mid-answer") << 100000 << QStringList{"--mode", "close-mid"} << QStringList{}
                                              << QStringLiteral("服务器连接中断，未收到完整应答");
    // 65536 * 116 = 7602176 bytes make 65536 chunks, one more than the relay accepts.
    QTest::newRow("image over 65535 chunks") << 65536 * 116 << QStringList{} << QStringList{}
                                             << QStringLiteral("固件过大: 7602176 字节, 超过 65535 块");
    QTest::newRow("bootloader silent") << 1000 << QStringList{} << QStringList{"--silent"}
                                       << QStringLiteral("应答超时");
    // Bytes that make no answer do not count as one, so this row ends on the same time-out as the
    // silent bootloader.
    QTest::newRow("bootloader answers nonsense") << 1000 << QStringList{} << QStringList{"--garbage"}
                                                 << QStringLiteral("应答超时");
}

void TestOnlineUpdate::aborts()
{
    QFETCH(int, imageSize);
    QFETCH(QStringList, serverArgs);
    QFETCH(QStringList, bootArgs);
    QFETCH(QString, reason);

    Run run;
    QVERIFY(run.start(imageSize, serverArgs, bootArgs));
    QTRY_COMPARE_WITH_TIMEOUT(run.aborted->size(), 1, 20000);
    QCOMPARE(run.aborted->first().at(0).toString(), reason);
    QCOMPARE(texts(*run.errors, &UpdateText::text).last(), reason);
    QVERIFY(!run.serial->isOpen());
    QCOMPARE(run.relay->relayState(), OnlineRelayMachine::RelayIdle);
    QVERIFY(!run.progress->contains(QList<QVariant>{101}));
    // Nothing more reaches the pod, whatever it or the server still send.
    const qint64 written = run.serial->statistics().bytesWritten;
    const QString podLog = run.bootloader.output();
    QTest::qWait(1200);
    QCOMPARE(run.serial->statistics().bytesWritten, written);
    QCOMPARE(run.bootloader.output(), podLog);
    QCOMPARE(run.aborted->size(), 1);
    run.relay->stopRelay();
}

// startRelay does not wait for the server, and a missing response is
// reported once its 500 ms have passed, not when the relay next has work.
void TestOnlineUpdate::answerTimeoutReportedOnTime()
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run.start(1000, {}, {"--silent"}));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Punctuality is checked on the armed timer, its purpose and its 500 ms interval, because the
    // wait for the abort below allows far more time.
    QTRY_COMPARE_WITH_TIMEOUT(run.relay->timerFor(), OnlineRelayMachine::AnswerWait, 5000);
    QCOMPARE(run.relay->timerInterval(), 500);
    QTRY_COMPARE_WITH_TIMEOUT(run.aborted->size(), 1, 10000);
    QCOMPARE(run.aborted->first().at(0).toString(), QStringLiteral("应答超时"));
    run.relay->stopRelay();
}

void TestOnlineUpdate::portThatDoesNotExist()
{
    SerialPortCommunicator serial(QStringLiteral("/dev/podscope-no-such-port"));
    OnlineRelay relay(&serial);
    relay.setServer(QStringLiteral("127.0.0.1"), RefusingPort::reserved());
    QSignalSpy errors(&relay, &OnlineRelay::serialError);
    QVERIFY(!relay.startRelay());
    // No event loop has run since startRelay, so the error was emitted inside the call.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(texts(errors, &UpdateText::text).first().startsWith(QStringLiteral("无法打开串口 /dev/podscope-no-such-port: ")),
             qPrintable(texts(errors, &UpdateText::text).first()));
    QVERIFY(!relay.isRunning());
    QCOMPARE(serial.status(), SerialPortCommunicator::Error);
    relay.stopRelay();
}

// The USB port goes away while chunks flow: one message, the port closed.
void TestOnlineUpdate::portHangsUpMidTransfer()
{
    Run run;
    QVERIFY(run.start(300000, {}, {}));
    // 300000 bytes make 2587 chunks, and 1, 2 and 3 come before the first of them. A value of 5 is
    // reached near chunk 130, so the port is lost with chunks flowing and the end still far off.
    QTRY_VERIFY_WITH_TIMEOUT(!run.progress->isEmpty() && run.progress->last().at(0).toInt() >= 5, 20000);
    run.pair.stop();
    QTRY_COMPARE_WITH_TIMEOUT(run.aborted->size(), 1, 5000);
    QVERIFY2(run.aborted->first().at(0).toString().startsWith(QStringLiteral("串口已断开: ")),
             qPrintable(run.aborted->first().at(0).toString()));
    QTest::qWait(500);
    QCOMPARE(run.errors->size(), 1);
    QCOMPARE(run.aborted->size(), 1);
    QVERIFY(!run.serial->isOpen());
    run.relay->stopRelay();
}

// No server: the UID is refused with Failure once the one connection
// attempt made for it has failed, well before the 15 s limit.
void TestOnlineUpdate::serverUnreachableWhenTheUidArrives()
{
    Run run;
    QVERIFY(run.pair.start());
    QVERIFY(run.bootloader.start(QStringList{"--serial", run.pair.endB()}, QStringLiteral("bootsim ready on ")));
    SerialPortCommunicator serial(run.pair.endA());
    OnlineRelay relay(&serial);
    relay.setServer(QStringLiteral("127.0.0.1"), RefusingPort::reserved());
    QSignalSpy errors(&relay, &OnlineRelay::serialError);
    QVERIFY(relay.startRelay());
    QVERIFY2(run.bootloader.waitForOutput(QStringLiteral("refused 10"), 10000), qPrintable(run.bootloader.output()));
    QCOMPARE(texts(errors, &UpdateText::text), QStringList{QStringLiteral("串口 %1 收到下位机UID 30313233343536373839414243444546, 客户端未连接").arg(run.pair.endA())});
    // Refusing the UID does not end the relay, unlike the failures in aborts().
    QVERIFY(serial.isOpen());
    relay.stopRelay();
}

void TestOnlineUpdate::uidOfWrongLength()
{
    Run run;
    QVERIFY(run.start(1000, {}, {"--uid", "0102"}));
    QVERIFY2(run.bootloader.waitForOutput(QStringLiteral("refused 10"), 10000), qPrintable(run.bootloader.output()));
    QCOMPARE(texts(*run.errors, &UpdateText::text), QStringList{QStringLiteral("串口 %1 收到下位机UID 0102, UID长度错误").arg(run.pair.endA())});
    // The server prints a line with uid when one reaches it, as completes() checks; its absence
    // shows the wrong UID was held back.
    QVERIFY(!run.server.output().contains(QStringLiteral("uid ")));
    run.relay->stopRelay();
}

QTEST_GUILESS_MAIN(TestOnlineUpdate)
#include "tst_onlineupdate.moc"
