// The built podsim program against real peers: TCP clients on loopback and
// a serial line made of a socat pty pair.

#include "PodFrames.h"
#include "PodsimProcess.h"
#include "SocatPair.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// A TCP client of the simulator that cuts what it receives into frames.
struct PodClient
{
    QTcpSocket socket;
    ReplyStream stream;

    // Connects readyRead before connecting, so telemetry sent right after the accept is not
    // missed. Reads may end in the middle of a frame; the pieces go to stream in arrival order and
    // are joined there. The lambda holds this, so the client must stay where it was created.
    bool connectTo(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { stream.feed(socket.readAll()); });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(5000);
    }
    // Flushes so that the bytes leave at once instead of waiting for the next turn of the event
    // loop. Two sends in a row still form one byte stream, and the simulator may read them
    // together.
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
};

// Telemetry keeps arriving between replies, so the tests pick out replies by their first three
// bytes. The order of arrival is kept, and no match gives an empty list.
QList<QByteArray> ofKind(const QList<QByteArray> &frames, const QByteArray &tag)
{
    QList<QByteArray> matching;
    for (const QByteArray &frame : frames) {
        if (frame.startsWith(tag))
            matching.append(frame);
    }
    return matching;
}

// Yaw is a signed 16-bit number of tenths of a degree, low byte first, at offsets 9 and 10. The
// shift binds tighter than the or, and the cast to qint16 brings back the sign: bytes 9C FF give
// FF9C, which is -100, so -10.0. The frame must have at least 11 bytes.
double yawOf(const QByteArray &telemetry)
{
    return qint16(quint16(quint8(telemetry.at(9))) | quint16(quint8(telemetry.at(10))) << 8) / 10.0;
}

// The third byte of each tag is the length of the whole frame: 1D is 29, 25 is 37 and 31 is 49,
// the lengths the layout test expects. The version reply has 0B, 11 bytes, and the SBUS reply 1C,
// 28 bytes: three of tag, 24 channels and one more.
const QByteArray Telemetry01 = QByteArray::fromHex("EE011D");
const QByteArray Telemetry03 = QByteArray::fromHex("EE0325");
const QByteArray Telemetry0A = QByteArray::fromHex("EE0A31");
const QByteArray VersionTag = QByteArray::fromHex("EE060B");
const QByteArray SbusTag = QByteArray::fromHex("EE041C");

} // namespace

class TestPodsimProgram : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts its own podsim process, so rate, layout and yaw set in one test do not
    // carry over to the next.
    void telemetryFollowsTheSetRate();
    void moveTurnsUntilStopped();
    void versionReplyCarriesTheModel_data();
    void versionReplyCarriesTheModel();
    void sbusMapIsKeptAndQueried();
    void protocolSelectsTheLayout_data();
    void protocolSelectsTheLayout();
    void clientsShareOnePod();
    void noiseIsSkippedAndLogged();
    void servesASerialLine();
    void refusesBadOptions_data();
    void refusesBadOptions();
};

// Counts frames in two-second windows at three rates. The limits are wide because timers and
// process scheduling vary: 5 per second should give about 10 frames, 10 per second about 20, and 1
// per second about 2.
void TestPodsimProgram::telemetryFollowsTheSetRate()
{
    PodsimProcess pod;
    // Port 0 lets the system choose a free port, so tests running side by side do not collide. The
    // real number is then read back with port().
    QVERIFY2(pod.start({QStringLiteral("--port"), QStringLiteral("0")}), qPrintable(pod.output()));
    QVERIFY(pod.port() != 0);
    PodClient client;
    QVERIFY(client.connectTo(pod.port()));

    // Default: 5 per second in the 29-byte layout.
    QTest::qWait(2000);
    QList<QByteArray> frames = client.stream.takeFrames();
    QVERIFY2(frames.size() >= 5 && frames.size() <= 15, qPrintable(QString::number(frames.size())));
    QCOMPARE(ofKind(frames, Telemetry01).size(), frames.size());
    for (const QByteArray &frame : frames)
        QCOMPARE(frame.size(), 29);

    client.send(PodFrames::shortFrame(0x20, 0x00, 10)); // setFrequency 10
    // The log line shows that the command has been carried out. Frames sent at the old rate are
    // then taken out and dropped, so the window that follows counts the new rate alone.
    QVERIFY(pod.waitForOutput(QStringLiteral("setFrequency value=10")));
    client.stream.takeFrames();
    QTest::qWait(2000);
    frames = client.stream.takeFrames();
    QVERIFY2(frames.size() >= 12 && frames.size() <= 28, qPrintable(QString::number(frames.size())));

    client.send(PodFrames::shortFrame(0x20, 0x00, 1)); // setFrequency 1
    // The line end is part of the text looked for: without it the earlier "value=10" would match
    // as well, and the wait would end before the new command was handled.
    QVERIFY(pod.waitForOutput(QStringLiteral("setFrequency value=1\n")));
    QTest::qWait(200);
    client.stream.takeFrames();
    QTest::qWait(2000);
    frames = client.stream.takeFrames();
    QVERIFY2(frames.size() >= 1 && frames.size() <= 4, qPrintable(QString::number(frames.size())));
    // Checked at the end, so it covers the whole run: changing the rate must not leave a torn or
    // damaged frame in the stream.
    QCOMPARE(client.stream.badBytes(), 0);
    QCOMPARE(client.stream.badFrames(), 0);
}

// Follows the yaw through rest, turning and rest again. The frames are not taken out here, so
// last() is the newest telemetry and the list cannot become empty once the first frame is in.
void TestPodsimProgram::moveTurnsUntilStopped()
{
    PodsimProcess pod;
    QVERIFY2(pod.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--rate"), QStringLiteral("10")}),
             qPrintable(pod.output()));
    PodClient client;
    QVERIFY(client.connectTo(pod.port()));
    QTRY_VERIFY(!client.stream.frames().isEmpty());
    QCOMPARE(yawOf(client.stream.frames().last()), 0.0);

    client.send(PodFrames::shortFrame(0x00, 0x04, 64)); // moveLeft 64
    QVERIFY(pod.waitForOutput(QStringLiteral("moveLeft speed=64")));
    QTest::qWait(700);
    const double moving = yawOf(client.stream.frames().last());
    // Turning left makes the yaw fall below zero. The limit is loose, as the exact angle depends
    // on how long the wait really took.
    QVERIFY2(moving < -5.0, qPrintable(QString::number(moving)));

    client.send(PodFrames::shortFrame(0x00, 0x00)); // stopMove
    QVERIFY(pod.waitForOutput(QStringLiteral("stopMove")));
    // At 10 frames per second, 300 ms brings about three frames, so the last one was sent after
    // the stop. It must lie beyond the earlier angle because the pod went on turning until the
    // command arrived.
    QTest::qWait(300);
    const double stopped = yawOf(client.stream.frames().last());
    QVERIFY(stopped < moving);
    QTest::qWait(700);
    // Equality is exact: any drift of a tenth of a degree or more during these 700 ms fails the
    // test.
    QCOMPARE(yawOf(client.stream.frames().last()), stopped);
}

void TestPodsimProgram::versionReplyCarriesTheModel_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("reply");

    // The last byte is the sum of all bytes before it, modulo 256. Here EE+06+0B is FF and the
    // other bytes add 3D, giving 13C, so 3C. Bytes 01 to 05 are the default firmware numbers.
    QTest::newRow("defaults: T, KV32") << QStringList() << QByteArray::fromHex("EE060B002E01020304053C");
    // Letter and model change the two bytes after the tag from 00 2E to 01 2D, and firmware 16
    // appears as hex 10. The sum is FF+3F = 13E, so the frame ends in 3E.
    QTest::newRow("F, KVN, 16.0.0.0.1")
        << QStringList{QStringLiteral("--model"), QStringLiteral("KVN"), QStringLiteral("--letter"), QStringLiteral("F"),
                       QStringLiteral("--firmware"), QStringLiteral("16.0.0.0.1")}
        << QByteArray::fromHex("EE060B012D10000000013E");
}

void TestPodsimProgram::versionReplyCarriesTheModel()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, reply);

    PodsimProcess pod;
    QVERIFY2(pod.start(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + options), qPrintable(pod.output()));
    PodClient client;
    QVERIFY(client.connectTo(pod.port()));
    client.send(QByteArray::fromHex("FF011E02000021")); // queryVersion
    QTRY_COMPARE(ofKind(client.stream.frames(), VersionTag).size(), 1);
    // Compared as hex text, so that a failure prints readable bytes.
    QCOMPARE(ofKind(client.stream.frames(), VersionTag).at(0).toHex().toUpper(), reply.toHex().toUpper());
    QVERIFY(pod.output().contains(QLatin1String("queryVersion")));
}

void TestPodsimProgram::sbusMapIsKeptAndQueried()
{
    PodsimProcess pod;
    QVERIFY2(pod.start({QStringLiteral("--port"), QStringLiteral("0")}), qPrintable(pod.output()));
    PodClient client;
    QVERIFY(client.connectTo(pod.port()));

    QByteArray channels;
    // Channels 0 to 12 get 16 down to 4 and the other eleven get 0. The descending values differ
    // from each other, so a swapped or shifted channel shows up.
    for (int i = 0; i < 24; ++i)
        channels.append(char(i < 13 ? 16 - i : 0));
    client.send(PodFrames::longFrame(0x82, channels)); // setSbus
    // The query can follow at once because TCP keeps the order: the map has been stored by the
    // time the query is read, and the reply also proves that the setSbus line is due in the log.
    client.send(PodFrames::shortFrame(0x1E, 0x00)); // querySbusData
    QTRY_COMPARE(ofKind(client.stream.frames(), SbusTag).size(), 1);
    // Skips the three tag bytes and leaves out the byte after the 24 channels.
    QCOMPARE(ofKind(client.stream.frames(), SbusTag).at(0).mid(3, 24).toHex(), channels.toHex());
    QVERIFY(pod.output().contains(QLatin1String("setSbus 16,15,14,13,12,11,10,9,8,7,6,5,4,0,")));
}

void TestPodsimProgram::protocolSelectsTheLayout_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("length");

    // The rows cover a change away from the default layout, a change back to it from a start
    // option, and an option alone. An empty command means that nothing is sent and the layout must
    // be right from the start.
    QTest::newRow("setProtocl 1") << QStringList() << PodFrames::shortFrame(0x20, 0x01, 1) << Telemetry03 << 37;
    QTest::newRow("--protocol 1, setProtocl 0")
        << QStringList{QStringLiteral("--protocol"), QStringLiteral("1")} << PodFrames::shortFrame(0x20, 0x01, 0)
        << Telemetry01 << 29;
    QTest::newRow("--protocol 2") << QStringList{QStringLiteral("--protocol"), QStringLiteral("2")} << QByteArray()
                                  << Telemetry0A << 49;
}

void TestPodsimProgram::protocolSelectsTheLayout()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, tag);
    QFETCH(int, length);

    PodsimProcess pod;
    QVERIFY2(pod.start(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--rate"),
                                   QStringLiteral("10")} + options),
             qPrintable(pod.output()));
    PodClient client;
    QVERIFY(client.connectTo(pod.port()));
    QTRY_VERIFY(!client.stream.frames().isEmpty());
    if (!command.isEmpty()) {
        // Makes sure the layout is still a different one before the command, otherwise the check
        // below would pass even if the command did nothing.
        QVERIFY(!client.stream.frames().last().startsWith(tag));
        client.send(command);
        QVERIFY(pod.waitForOutput(QStringLiteral("setProtocl")));
        // Longer than one period at 10 frames per second, so a frame of the old layout still on
        // its way arrives now and is dropped by takeFrames below.
        QTest::qWait(150);
    }
    client.stream.takeFrames();
    QTest::qWait(500);
    const QList<QByteArray> frames = client.stream.takeFrames();
    // About five frames are expected in 500 ms. Asking for two leaves room for a slow machine and
    // keeps the loop below from passing on an empty list.
    QVERIFY(frames.size() >= 2);
    for (const QByteArray &frame : frames) {
        QCOMPARE(frame.left(3).toHex(), tag.toHex());
        QCOMPARE(int(frame.size()), length);
    }
    QCOMPARE(client.stream.badFrames(), 0);
}

void TestPodsimProgram::clientsShareOnePod()
{
    PodsimProcess pod;
    QVERIFY2(pod.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--rate"), QStringLiteral("10")}),
             qPrintable(pod.output()));
    PodClient first;
    PodClient second;
    QVERIFY(first.connectTo(pod.port()));
    QVERIFY(second.connectTo(pod.port()));
    QTRY_VERIFY(!first.stream.frames().isEmpty() && !second.stream.frames().isEmpty());
    // Byte 25 of this layout shows recording: 0 before startRecord and 1 after it. It is read from
    // the second client, which sends nothing itself.
    QCOMPARE(int(quint8(second.stream.frames().last().at(25))), 0);

    // A command from one client changes what both see; a query is answered
    // to the one who asked.
    first.send(PodFrames::shortFrame(0x12, 0x01)); // startRecord
    first.send(PodFrames::shortFrame(0x1E, 0x02)); // queryVersion
    QTRY_COMPARE(int(quint8(second.stream.frames().last().at(25))), 1);
    QTRY_COMPARE(ofKind(first.stream.frames(), VersionTag).size(), 1);
    // Gives a reply sent to the wrong client time to arrive. Without the wait, the zero count
    // below could pass too early.
    QTest::qWait(200);
    QCOMPARE(ofKind(second.stream.frames(), VersionTag).size(), 0);

    // One client leaving does not disturb the other.
    first.socket.disconnectFromHost();
    // Waits until the simulator has noticed the departure, so the frames counted below were sent
    // to the client that remains. About four are due in 400 ms.
    QVERIFY(pod.waitForOutput(QStringLiteral("client disconnected")));
    second.stream.takeFrames();
    QTest::qWait(400);
    QVERIFY(second.stream.takeFrames().size() >= 2);
}

// Bad input must be dropped and logged without losing the valid command after it. The second frame
// has 99 as its last byte where the sum 01+04+20 would be 25; the absence of moveLeft in the log
// shows that it was not carried out.
void TestPodsimProgram::noiseIsSkippedAndLogged()
{
    PodsimProcess pod;
    QVERIFY2(pod.start({QStringLiteral("--port"), QStringLiteral("0")}), qPrintable(pod.output()));
    PodClient client;
    QVERIFY(client.connectTo(pod.port()));

    // Noise, a frame with a bad checksum, then queryVersion split over two writes.
    client.send(QByteArray::fromHex("0102AB") + QByteArray::fromHex("FF010004200099") + QByteArray::fromHex("FF011E"));
    // The pause makes it likely that the two halves of queryVersion reach the simulator in
    // separate reads, so it has to keep the first half.
    QTest::qWait(100);
    client.send(QByteArray::fromHex("02000021"));
    QTRY_COMPARE(ofKind(client.stream.frames(), VersionTag).size(), 1);
    QVERIFY(pod.waitForOutput(QStringLiteral("queryVersion")));
    const QString log = pod.output();
    QVERIFY2(log.contains(QLatin1String("garbage, dropped 3 bytes: 01 02 AB")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("bad checksum, dropped: FF 01 00 04 20 00 99")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("moveLeft")), qPrintable(log));

    // A stray header byte does not hold back the next command for long.
    client.send(QByteArray::fromHex("EE82"));
    client.send(PodFrames::shortFrame(0x1E, 0x02));
    // The first version reply is still in the list, so the second one brings the count to 2. The
    // timeout sets the longest delay the stray bytes may cause.
    QTRY_COMPARE_WITH_TIMEOUT(ofKind(client.stream.frames(), VersionTag).size(), 2, 3000);
}

void TestPodsimProgram::servesASerialLine()
{
    SocatPair pair;
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    PodsimProcess pod;
    // The ready text is given here because a simulator without a TCP server prints no listening
    // line to wait for.
    QVERIFY2(pod.start({QStringLiteral("--serial"), pair.endA(), QStringLiteral("--baud"), QStringLiteral("115200")},
                       QStringLiteral("podsim serial on ")),
             qPrintable(pod.output() + pod.errorOutput()));
    // With --serial alone there is no TCP server.
    QVERIFY(!pod.output().contains(QLatin1String("listening")));

    QSerialPort port;
    port.setPortName(pair.endB());
    port.setBaudRate(115200);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    ReplyStream stream;
    QObject::connect(&port, &QSerialPort::readyRead, &port, [&] { stream.feed(port.readAll()); });

    // Telemetry coming through first shows that the line is up before the query is written to it.
    QTRY_VERIFY_WITH_TIMEOUT(!ofKind(stream.frames(), Telemetry01).isEmpty(), 3000);
    port.write(QByteArray::fromHex("FF011E02000021")); // queryVersion
    QTRY_COMPARE(ofKind(stream.frames(), VersionTag).size(), 1);
    QCOMPARE(ofKind(stream.frames(), VersionTag).at(0).toHex().toUpper(), QByteArray("EE060B002E01020304053C"));
    QVERIFY(pod.output().contains(QLatin1String("queryVersion")));

    // The line going away is logged once, and the simulator stays up.
    port.close();
    // Ending socat takes the pty away from under the simulator, which is how the test makes the
    // device disappear.
    pair.stop();
    QVERIFY2(pod.waitForOutput(QStringLiteral(" lost (")), qPrintable(pod.output()));
    // Leaves time for repeated loss messages or a late exit to show before the two checks below.
    QTest::qWait(300);
    QVERIFY(pod.isRunning());
    QCOMPARE(pod.output().count(QLatin1String("serial")), 2); // the ready line and one loss line
}

void TestPodsimProgram::refusesBadOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    // Each row gives one bad option and a part of the expected error text. Rates 0 and 11 lie just
    // outside 1 to 10, protocol 3 just above the highest layout used here, and a firmware version
    // needs five numbers. The last row has valid options but a device that does not exist.
    QTest::newRow("unknown model") << QStringList{QStringLiteral("--model"), QStringLiteral("KV99")} << "unknown model";
    QTest::newRow("rate 0") << QStringList{QStringLiteral("--rate"), QStringLiteral("0")} << "--rate";
    QTest::newRow("rate 11") << QStringList{QStringLiteral("--rate"), QStringLiteral("11")} << "--rate";
    QTest::newRow("protocol 3") << QStringList{QStringLiteral("--protocol"), QStringLiteral("3")} << "--protocol";
    QTest::newRow("letter X") << QStringList{QStringLiteral("--letter"), QStringLiteral("X")} << "letter";
    QTest::newRow("four version numbers") << QStringList{QStringLiteral("--firmware"), QStringLiteral("1.2.3.4")} << "--firmware";
    QTest::newRow("missing serial device") << QStringList{QStringLiteral("--serial"), QStringLiteral("/nonexistent/tty")}
                                           << "cannot open";
}

void TestPodsimProgram::refusesBadOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    PodsimProcess pod;
    // The program has to end by itself with exit code 2, so a refused option must not leave a
    // simulator running.
    QCOMPARE(pod.runToEnd(options), 2);
    QVERIFY2(pod.errorOutput().contains(message), qPrintable(pod.errorOutput()));
}

// Gives the tests a QCoreApplication, whose event loop the sockets and waits need, without a
// display. The moc include below is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestPodsimProgram)
#include "tst_podsimprogram.moc"
