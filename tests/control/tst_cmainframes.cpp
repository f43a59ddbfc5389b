/*
 * Checks the byte frames CMain sends by calling its methods by name and reading the other end of a
 * loopback socket. initTestCase() makes one connection that the later tests share, so it has to
 * succeed before they can run. Bytes reaching the peer pile up in m_received until takeReceived()
 * hands them over and empties it, so bytes left behind by one test would show up in the next.
 * Frames for a given time are built directly through PodFrames, without the socket, and the last
 * test holds PodCommands::table() against the controller's methods.
 */
#include "CMain.h"
#include "Invoke.h"
#include "PodCommands.h"
#include "PodFrames.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// Every command as the pod receives it: the controller is connected over
// a real TCP link to a server on loopback, and each row compares what the
// server reads with the frame the command must produce.
class TestCMainFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void timeFrame_data();
    void timeFrame();
    void setTimeUsesTheClock();
    void everyCommandIsOneOfTheController();

private:
    QByteArray takeReceived(int atLeast);

    QTcpServer m_server;
    // A child of m_server, which hands it out; it must not be deleted here or used once the server
    // is gone.
    QTcpSocket *m_peer = nullptr;
    // Bytes read from m_peer and not yet taken. The link stays open between rows, so this buffer
    // carries over from one to the next.
    QByteArray m_received;
    // Owned through its parent, the test object; null until initTestCase() has run.
    CMain *m_main = nullptr;
};

// Qt Test runs this once before the other slots and does not run them if a check here fails, so
// they use m_main and m_peer without testing for null.
void TestCMainFrames::initTestCase()
{
    // Port 0 lets the system pick a free port, so parallel runs do not collide; the real number is
    // read back with serverPort().
    QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    m_main = new CMain(this);
    QVERIFY(m_main->connectTCP(QStringLiteral("127.0.0.1"), m_server.serverPort()));
    // The link comes up through the event loop, which this macro keeps running while it waits.
    QTRY_VERIFY(m_main->isConnected());
    // The wait above may already have let the server accept the connection. Waiting without
    // looking first would then be a wait for a second connection that does not come.
    QVERIFY(m_server.hasPendingConnections() || m_server.waitForNewConnection(3000));
    m_peer = m_server.nextPendingConnection();
    QVERIFY(m_peer);
    // TCP may deliver one frame in pieces or several at once, so bytes are appended here and cut
    // into frames by the reader.
    connect(m_peer, &QTcpSocket::readyRead, this, [this]() { m_received += m_peer->readAll(); });
}

// Waits up to three seconds for at least that many bytes, then returns everything collected, which
// may be more. Extra bytes thus make the caller's comparison fail instead of passing unnoticed.
QByteArray TestCMainFrames::takeReceived(int atLeast)
{
    // On time-out the partial bytes are returned as they are, so that the failed comparison prints
    // what did arrive. The buffer is not cleared on this path.
    if (!QTest::qWaitFor([&]() { return m_received.size() >= atLeast; }, 3000))
        return m_received;
    // One more pass of the event loop picks up bytes that are already waiting behind the expected
    // ones, such as a frame sent twice.
    QTest::qWait(0);
    const QByteArray bytes = m_received;
    m_received.clear();
    return bytes;
}

// The short frames have seven bytes: FF, 01, two command bytes, two data bytes and a checksum,
// which is the low byte of the sum of the second to sixth bytes. For moveUp(128) that is 01 + 00 +
// 08 + 00 + 80 = 89 hex; the leading FF is left out.
void TestCMainFrames::frames_data()
{
    QTest::addColumn<QByteArray>("method");
    // One entry for each parameter of the method; QFETCH in frames() must name the same column
    // with the same type.
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("error"); // set when the command must be refused

    QTest::newRow("stopMove") << QByteArray("stopMove") << QVariantList{} << QByteArray::fromHex("FF010000000001") << QString();
    // Vertical speed travels in the second data byte, while moveLeft and moveRight use the first.
    QTest::newRow("moveUp(128)") << QByteArray("moveUp") << QVariantList{128} << QByteArray::fromHex("FF010008008089") << QString();
    QTest::newRow("moveDown(7)") << QByteArray("moveDown") << QVariantList{7} << QByteArray::fromHex("FF010010000718") << QString();
    // 300 is 12C hex and the data byte keeps 2C, so the checksum is 01 + 04 + 2C = 31. The value
    // is cut, not limited to 255.
    QTest::newRow("moveLeft(300)") << QByteArray("moveLeft") << QVariantList{300} << QByteArray::fromHex("FF0100042C0031") << QString();
    QTest::newRow("moveRight(9)") << QByteArray("moveRight") << QVariantList{9} << QByteArray::fromHex("FF01000209000C") << QString();
    // Diagonals combine the bits of the single directions: left 04 and up 08 give 0C. The
    // horizontal value comes first, 32 as 20 hex, then the vertical one, 16 as 10 hex.
    QTest::newRow("moveLeftUp(32, 16)") << QByteArray("moveLeftUp") << QVariantList{32, 16} << QByteArray::fromHex("FF01000C20103D") << QString();
    QTest::newRow("moveLeftDown(1, 2)") << QByteArray("moveLeftDown") << QVariantList{1, 2} << QByteArray::fromHex("FF010014010218") << QString();
    QTest::newRow("moveRightUp(3, 4)") << QByteArray("moveRightUp") << QVariantList{3, 4} << QByteArray::fromHex("FF01000A030412") << QString();
    QTest::newRow("moveRightDown(5, 6)") << QByteArray("moveRightDown") << QVariantList{5, 6} << QByteArray::fromHex("FF01001205061E") << QString();
    QTest::newRow("zoomIn(4)") << QByteArray("zoomIn") << QVariantList{4} << QByteArray::fromHex("FF010040040045") << QString();
    QTest::newRow("zoomOut(4)") << QByteArray("zoomOut") << QVariantList{4} << QByteArray::fromHex("FF010020040025") << QString();
    // Stopping sets both zoom bits, 40 and 20, in one command byte; it is not the all-zero frame
    // of stopMove.
    QTest::newRow("zoomStop") << QByteArray("zoomStop") << QVariantList{} << QByteArray::fromHex("FF010060000061") << QString();
    // The sum 01 + 10 + FF is 110 hex, so this row also shows the checksum dropping its carry and
    // ending as 10.
    QTest::newRow("pointmoveto(255, 0)") << QByteArray("pointmoveto") << QVariantList{255, 0} << QByteArray::fromHex("FF011000FF0010") << QString();
    QTest::newRow("pointtrack(128, 64)") << QByteArray("pointtrack") << QVariantList{128, 64} << QByteArray::fromHex("FF0111008040D2") << QString();
    QTest::newRow("pointtrackstop") << QByteArray("pointtrackstop") << QVariantList{} << QByteArray::fromHex("FF011101000013") << QString();
    QTest::newRow("targetCheckOpen") << QByteArray("targetCheckOpen") << QVariantList{} << QByteArray::fromHex("FF011102000014") << QString();
    QTest::newRow("targetCheckClose") << QByteArray("targetCheckClose") << QVariantList{} << QByteArray::fromHex("FF011103000015") << QString();
    QTest::newRow("takePhoto") << QByteArray("takePhoto") << QVariantList{} << QByteArray::fromHex("FF011200000013") << QString();
    QTest::newRow("startRecord") << QByteArray("startRecord") << QVariantList{} << QByteArray::fromHex("FF011201000014") << QString();
    QTest::newRow("stopRecord") << QByteArray("stopRecord") << QVariantList{} << QByteArray::fromHex("FF011202000015") << QString();
    QTest::newRow("modeYawFollow") << QByteArray("modeYawFollow") << QVariantList{} << QByteArray::fromHex("FF011300000014") << QString();
    QTest::newRow("modeYawLock") << QByteArray("modeYawLock") << QVariantList{} << QByteArray::fromHex("FF011301000015") << QString();
    QTest::newRow("oneKeyDown") << QByteArray("oneKeyDown") << QVariantList{} << QByteArray::fromHex("FF011302000016") << QString();
    QTest::newRow("oneKeyCenter") << QByteArray("oneKeyCenter") << QVariantList{} << QByteArray::fromHex("FF011303000017") << QString();
    QTest::newRow("yawCenterOnly") << QByteArray("yawCenterOnly") << QVariantList{} << QByteArray::fromHex("FF011304000018") << QString();
    QTest::newRow("pitchDownOnly") << QByteArray("pitchDownOnly") << QVariantList{} << QByteArray::fromHex("FF011305000019") << QString();
    QTest::newRow("modeFPV") << QByteArray("modeFPV") << QVariantList{} << QByteArray::fromHex("FF01130600001A") << QString();
    QTest::newRow("modeUpward") << QByteArray("modeUpward") << QVariantList{} << QByteArray::fromHex("FF01130700001B") << QString();
    QTest::newRow("modeDownward") << QByteArray("modeDownward") << QVariantList{} << QByteArray::fromHex("FF01130800001C") << QString();
    // Single settings from here on put their value in the first data byte, unlike moveUp, which
    // uses the second.
    QTest::newRow("setHZH(3)") << QByteArray("setHZH") << QVariantList{3} << QByteArray::fromHex("FF011400030018") << QString();
    QTest::newRow("setWC(2)") << QByteArray("setWC") << QVariantList{2} << QByteArray::fromHex("FF011500020018") << QString();
    QTest::newRow("continuousDistanceOpen") << QByteArray("continuousDistanceOpen") << QVariantList{} << QByteArray::fromHex("FF011601000018") << QString();
    QTest::newRow("continuousDistanceClose") << QByteArray("continuousDistanceClose") << QVariantList{} << QByteArray::fromHex("FF011602000019") << QString();
    QTest::newRow("setRcxZoomTo(5)") << QByteArray("setRcxZoomTo") << QVariantList{5} << QByteArray::fromHex("FF01170005001D") << QString();
    QTest::newRow("osdOpen") << QByteArray("osdOpen") << QVariantList{} << QByteArray::fromHex("FF01190000001A") << QString();
    QTest::newRow("osdClose") << QByteArray("osdClose") << QVariantList{} << QByteArray::fromHex("FF01190100001B") << QString();
    QTest::newRow("trackAutoZoomOpen") << QByteArray("trackAutoZoomOpen") << QVariantList{} << QByteArray::fromHex("FF011A0000001B") << QString();
    QTest::newRow("trackAutoZoomClose") << QByteArray("trackAutoZoomClose") << QVariantList{} << QByteArray::fromHex("FF011A0100001C") << QString();
    QTest::newRow("laserLightOpen") << QByteArray("laserLightOpen") << QVariantList{} << QByteArray::fromHex("FF011B0000001C") << QString();
    QTest::newRow("laserLightClose") << QByteArray("laserLightClose") << QVariantList{} << QByteArray::fromHex("FF011B0100001D") << QString();
    QTest::newRow("electronicZoomOpen") << QByteArray("electronicZoomOpen") << QVariantList{} << QByteArray::fromHex("FF011C0000001D") << QString();
    QTest::newRow("electronicZoomClose") << QByteArray("electronicZoomClose") << QVariantList{} << QByteArray::fromHex("FF011C0100001E") << QString();
    // This command takes no argument, yet its first data byte is a fixed 03, which counts in the
    // checksum: 01 + 1C + 05 + 03 = 25 hex. It shares the command byte 1C with electronic zoom.
    QTest::newRow("clearFrogOpen") << QByteArray("clearFrogOpen") << QVariantList{} << QByteArray::fromHex("FF011C05030025") << QString();
    QTest::newRow("clearFrogClose") << QByteArray("clearFrogClose") << QVariantList{} << QByteArray::fromHex("FF011C06000023") << QString();
    QTest::newRow("manualFocusOpen") << QByteArray("manualFocusOpen") << QVariantList{} << QByteArray::fromHex("FF011D0000001E") << QString();
    QTest::newRow("manualFocusClose") << QByteArray("manualFocusClose") << QVariantList{} << QByteArray::fromHex("FF011D0100001F") << QString();
    QTest::newRow("manualFocusNear") << QByteArray("manualFocusNear") << QVariantList{} << QByteArray::fromHex("FF011D02000020") << QString();
    QTest::newRow("manualFocusFar") << QByteArray("manualFocusFar") << QVariantList{} << QByteArray::fromHex("FF011D03000021") << QString();
    QTest::newRow("manualFocusStop") << QByteArray("manualFocusStop") << QVariantList{} << QByteArray::fromHex("FF011D04000022") << QString();
    QTest::newRow("querySbusData") << QByteArray("querySbusData") << QVariantList{} << QByteArray::fromHex("FF011E0000001F") << QString();
    QTest::newRow("queryVersion") << QByteArray("queryVersion") << QVariantList{} << QByteArray::fromHex("FF011E02000021") << QString();
    QTest::newRow("setKjgZoomTo(10)") << QByteArray("setKjgZoomTo") << QVariantList{10} << QByteArray::fromHex("FF011F000A002A") << QString();
    QTest::newRow("setFrequency(10)") << QByteArray("setFrequency") << QVariantList{10} << QByteArray::fromHex("FF0120000A002B") << QString();
    QTest::newRow("setProtocl(1)") << QByteArray("setProtocl") << QVariantList{1} << QByteArray::fromHex("FF012001010023") << QString();
    QTest::newRow("rtspRecovery") << QByteArray("rtspRecovery") << QVariantList{} << QByteArray::fromHex("FF012100000022") << QString();
    QTest::newRow("queryKVN") << QByteArray("queryKVN") << QVariantList{} << QByteArray::fromHex("FF012101000023") << QString();
    QTest::newRow("gimbalSetOn") << QByteArray("gimbalSetOn") << QVariantList{} << QByteArray::fromHex("FF012200000023") << QString();
    QTest::newRow("gimbalSetOff") << QByteArray("gimbalSetOff") << QVariantList{} << QByteArray::fromHex("FF012201000024") << QString();
    QTest::newRow("gimbalSetReboot") << QByteArray("gimbalSetReboot") << QVariantList{} << QByteArray::fromHex("FF012202000025") << QString();
    QTest::newRow("setFrameSize(5)") << QByteArray("setFrameSize") << QVariantList{5} << QByteArray::fromHex("FF01240005002A") << QString();
    // The four adjust commands share one command, 27 00. The first data byte tells the direction,
    // 00 left, 01 right, 02 up and 03 down, and the second carries the argument.
    QTest::newRow("adjust_left(0)") << QByteArray("adjust_left") << QVariantList{0} << QByteArray::fromHex("FF012700000028") << QString();
    QTest::newRow("adjust_right(1)") << QByteArray("adjust_right") << QVariantList{1} << QByteArray::fromHex("FF01270001012A") << QString();
    QTest::newRow("adjust_up(0)") << QByteArray("adjust_up") << QVariantList{0} << QByteArray::fromHex("FF01270002002A") << QString();
    QTest::newRow("adjust_down(1)") << QByteArray("adjust_down") << QVariantList{1} << QByteArray::fromHex("FF01270003012C") << QString();
    // Other sizes go out as their low 8 bits, like every one-byte argument.
    QTest::newRow("adjust_left(2)") << QByteArray("adjust_left") << QVariantList{2} << QByteArray::fromHex("FF01270000022A") << QString();
    // 257 is 101 hex, so its low byte is 01 and the frame equals that of adjust_right(1).
    QTest::newRow("adjust_right(257)") << QByteArray("adjust_right") << QVariantList{257} << QByteArray::fromHex("FF01270001012A") << QString();
    // -1 goes out as FF, and the sum 01 + 27 + 02 + FF = 129 hex leaves 29 as checksum.
    QTest::newRow("adjust_up(-1)") << QByteArray("adjust_up") << QVariantList{-1} << QByteArray::fromHex("FF01270002FF29") << QString();
    QTest::newRow("adjust_down(-1)") << QByteArray("adjust_down") << QVariantList{-1} << QByteArray::fromHex("FF01270003FF2A") << QString();
    QTest::newRow("moveUp(-1)") << QByteArray("moveUp") << QVariantList{-1} << QByteArray::fromHex("FF01000800FF08") << QString();

    // The values 1 to 24 all differ, so a swapped or skipped byte would show in the frame.
    QVariantList sbus;
    for (int i = 1; i <= 24; ++i)
        sbus << i;
    // Long frames start with EE, a type byte and the length of the whole frame: 3 + 24 + 1 = 28,
    // or 1C hex. Their checksum includes the leading EE, unlike that of the short frames; here the
    // sum is 696, 2B8 hex, leaving B8. The inner QVariant keeps the list one argument instead of
    // 24.
    QTest::newRow("setSbus 24") << QByteArray("setSbus") << QVariantList{QVariant(sbus)}
        << QByteArray::fromHex("EE821C0102030405060708090A0B0C0D0E0F101112131415161718B8") << QString();
    QVariantList sbusLong = sbus;
    // 300 is sent as 2C, which is 43 more than the 1 it replaces, and the checksum moves with it
    // from B8 to E3. The two extra values change neither the length byte nor the sum.
    sbusLong[0] = 300;
    sbusLong << 99 << 98;
    QTest::newRow("setSbus 26, low bytes, first 24") << QByteArray("setSbus") << QVariantList{QVariant(sbusLong)}
        << QByteArray::fromHex("EE821C2C02030405060708090A0B0C0D0E0F101112131415161718E3") << QString();
    // One value short of the minimum, the nearest case that must be refused; the command is
    // neither padded nor sent in part.
    QVariantList sbusShort = sbus.mid(0, 23);
    QTest::newRow("setSbus 23 refused") << QByteArray("setSbus") << QVariantList{QVariant(sbusShort)}
        << QByteArray() << QStringLiteral("SBUS数据不足24个，未发送");
    QTest::newRow("setSbus empty refused") << QByteArray("setSbus") << QVariantList{QVariant(QVariantList())}
        << QByteArray() << QStringLiteral("SBUS数据不足24个，未发送");

    const QVariantList kvn{192, 168, 1, 5, 3, 2, 1, 192, 168, 1, 1};
    // 3 + 11 + 1 = 15 gives the length byte 0F, and the values follow in the order of the list.
    QTest::newRow("setKVN 11") << QByteArray("setKVN") << QVariantList{QVariant(kvn)}
        << QByteArray::fromHex("EE870FC0A80105030201C0A8010162") << QString();
    QVariantList kvnLong = kvn;
    kvnLong << 7;
    QTest::newRow("setKVN 12, first 11") << QByteArray("setKVN") << QVariantList{QVariant(kvnLong)}
        << QByteArray::fromHex("EE870FC0A80105030201C0A8010162") << QString();
    QTest::newRow("setKVN 10 refused") << QByteArray("setKVN") << QVariantList{QVariant(kvn.mid(0, 10))}
        << QByteArray() << QStringLiteral("KVN数据不足11个，未发送");

    // Each angle goes out as ten times its value, in signed 16 bits with the low byte first: -90
    // becomes -900, FC7C hex, sent as 7C FC, and 45 becomes 450, 01C2 hex, sent as C2 01.
    QTest::newRow("gimbalSetToPitchYaw(-90, 45)") << QByteArray("gimbalSetToPitchYaw") << QVariantList{-90, 45}
        << QByteArray::fromHex("EE84087CFCC201B5") << QString();
    QTest::newRow("gimbalSetToPitchYaw(0, 0)") << QByteArray("gimbalSetToPitchYaw") << QVariantList{0, 0}
        << QByteArray::fromHex("EE8408000000007A") << QString();
}

// Runs once for each row of frames_data(). An empty error column means the frame must arrive and
// no error may be raised; otherwise exactly one error with that text is expected and no bytes.
void TestCMainFrames::frames()
{
    QFETCH(QByteArray, method);
    QFETCH(QVariantList, args);
    QFETCH(QByteArray, expected);
    QFETCH(QString, error);

    // Checked apart from the call, so that a misspelt or missing method is reported by name.
    QVERIFY2(isInvokable(m_main, method), method.constData());
    // Created anew for each row before the call, so the counts below belong to this command alone.
    QSignalSpy errors(m_main, &CMain::sbusDataError);
    QVERIFY(invokeByName(m_main, method, args));

    if (error.isEmpty()) {
        QCOMPARE(errors.count(), 0);
        // Hex text makes a mismatch readable in the test log.
        QCOMPARE(takeReceived(int(expected.size())).toHex(' '), expected.toHex(' '));
        return;
    }
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), error);
    // Nothing of the refused command may precede the next frame.
    m_main->stopMove();
    // TCP keeps the order of bytes, so anything the refused command had sent would stand before
    // this stop frame. That proves silence without waiting for a time-out.
    QCOMPARE(takeReceived(7).toHex(' '), QByteArray::fromHex("FF010000000001").toHex(' '));
}

void TestCMainFrames::timeFrame_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("expected");
    // After EE 83 and the length 0A come year less 2000, month, day, hour, minute and second, each
    // in plain binary: 24 is 18 hex and 45 is 2D. The sum 513, 201 hex, leaves the checksum 01.
    QTest::newRow("2024-05-17 13:45:30") << QDateTime(QDate(2024, 5, 17), QTime(13, 45, 30))
                                         << QByteArray::fromHex("EE830A1805110D2D1E01");
    // The lowest year the byte can hold, sent as 00, while month and day still count from 1.
    QTest::newRow("2000-01-01 00:00:00") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))
                                         << QByteArray::fromHex("EE830A0001010000007D");
}

void TestCMainFrames::timeFrame()
{
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, expected);
    QCOMPARE(PodFrames::timeFrame(when).toHex(' '), expected.toHex(' '));
}

// Compares with a tolerance because the clock moves on between the two readings; exact bytes for
// fixed times are covered by timeFrame().
void TestCMainFrames::setTimeUsesTheClock()
{
    const QDateTime before = QDateTime::currentDateTime();
    m_main->setTime();
    const QByteArray frame = takeReceived(10);
    // Must hold before the bytes are indexed below.
    QCOMPARE(frame.size(), 10);
    QCOMPARE(frame.left(3), QByteArray::fromHex("EE830A"));
    QVERIFY(PodFrames::longChecksumValid(frame));
    // The year byte is cast because char may be signed, which would turn values from 128 up
    // negative. The other fields stay below 128.
    const QDateTime sent(QDate(2000 + quint8(frame[3]), frame[4], frame[5]),
                         QTime(frame[6], frame[7], frame[8]));
    QVERIFY2(sent.isValid(), frame.toHex(' ').constData());
    // The frame carries whole seconds, so the time sent may lie up to a second before the reading
    // taken first; the rest allows for a slow run.
    QVERIFY(qAbs(before.secsTo(sent)) <= 2);
}

// Every row of the command table is a method of the controller, once (a
// method whose row is missing sends nothing, which frames() shows).
void TestCMainFrames::everyCommandIsOneOfTheController()
{
    QSet<QByteArray> names;
    for (const PodCommands::Short &row : PodCommands::table()) {
        QVERIFY2(isInvokable(m_main, row.name), row.name);
        QVERIFY2(!names.contains(row.name), row.name);
        names.insert(row.name);
    }
    // Equals the number of different methods that have a seven-byte row in frames_data(). A new
    // short command needs its row there, and this number raised with it.
    QCOMPARE(names.size(), 64);
}

// Runs on QCoreApplication: the sockets need an event loop but no display.
QTEST_GUILESS_MAIN(TestCMainFrames)
#include "tst_cmainframes.moc"
