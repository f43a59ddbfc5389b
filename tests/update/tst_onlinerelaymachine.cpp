// The online relay's machine alone: scripted bootloader frames and server
// records in, writes, progress, texts and the end out; the deadlines it
// arms compared as values; and the same byte streams split any way give
// the same outputs. The frames and records are built here, by this test's
// own framing, so a wrong byte in the program's cannot pass.

#include "OnlineRelayMachine.h"
#include "PeerWire.h"

#include <QRandomGenerator>
#include <QtTest>

using Machine = OnlineRelayMachine;
using Output = OnlineRelayMachine::Output;

namespace {

// A record as the upgrade server's client hands it on.
NetPacket packetOf(const QByteArray &record)
{
    // The first 8 bytes, which end in the length, are cut off, so the packet begins with the
    // 4-byte code; the length counts that code too.
    return NetPacket::wrap(record.mid(8));
}

using PeerWire::commandWire;
using PeerWire::record;
using PeerWire::responseWire;

// Neighbouring chunks differ: a step of 116 bytes shifts the pattern by 812, which is 44 modulo
// 256, so a chunk sent out of turn changes the outputs.
QByteArray imageOf(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7 + 3);
    return image;
}

// The UID is these 16 characters as they stand; error texts show it in hex, beginning 30313233.
const QByteArray Uid("0123456789ABCDEF");

// Runs a script of steps against one machine and keeps what came out.
struct Drive
{
    Machine machine{QStringLiteral("ttyTEST")};
    // The clock in milliseconds is the test's own and is passed into the calls. Nothing really
    // waits; a script moves it by hand.
    qint64 now = 0;
    Machine::Outputs all;
    // Absolute time of the deadline last armed, or -1 when none is; a later Arm replaces the
    // earlier one.
    qint64 armedAt = -1;
    bool lean = false; // a long image: keep only the ends, not every chunk's traffic
    QByteArray lastWire;

    // Arms and written commands are noted before the lean filter drops anything, so
    // acknowledgements and ticks still work in a lean run.
    void take(const Machine::Outputs &out)
    {
        for (const Output &o : out) {
            // An Arm carries an interval, not a time: 500 at now = 2000 gives 2500. A negative
            // value disarms.
            if (o.kind == Output::Arm)
                armedAt = o.value < 0 ? -1 : now + o.value;
            // Responses begin with # and are passed over, so an ack scripted after one still
            // carries the index of the last command.
            if (o.kind == Output::WriteSerial && o.bytes.startsWith('~'))
                lastWire = o.bytes;
            if (!lean || o.kind == Output::Error || o.kind == Output::Aborted || o.kind == Output::Completed)
                all.append(o);
        }
    }
    quint16 lastIndex() const { return PeerWire::indexOf(lastWire); }
    void serial(const QByteArray &bytes) { take(machine.serialData(now, bytes)); }
    // The 80 bytes before the image and the 4-byte code make 84, the shortest answer that passes
    // the length check.
    void answer(int imageSize)
    {
        const QByteArray head = QByteArray(16, 'U') + QByteArray(64, 'S');
        take(machine.serverPacket(now, packetOf(record(0x4001, head + imageOf(imageSize)))));
    }
    bool step(const QString &line);
    void ackAll();
};

// Answers whatever command was written last, so each success draws out the next chunk until the
// machine completes or aborts.
void Drive::ackAll()
{
    // The guard lies above the 65,535 chunks of the longest accepted image; it ends the loop if
    // the machine stops moving forward.
    for (int guard = 0; guard < 70000 && !machine.isCompleted() && !machine.isAborted(); ++guard)
        serial(responseWire(lastIndex(), 0));
}

// Returns false for an unknown word or a tick with nothing armed, so the caller's check fails and
// names the step.
bool Drive::step(const QString &line)
{
    const QStringList words = line.split(' ');
    const QString &op = words.first();
    // Read as decimal, for sizes and times. Steps with hex arguments parse the word again: "req
    // 11" sends function code 0x11, not 11.
    const int arg = words.size() > 1 ? words.at(1).toInt() : 0;
    if (op == "start") take(machine.start(now));
    else if (op == "conn") take(machine.serverConnected(now));
    else if (op == "fail") take(machine.serverConnectFailed(now));
    else if (op == "drop") take(machine.serverDisconnected(now));
    else if (op == "ack") serial(responseWire(lastIndex(), 0));
    else if (op == "refuse") serial(responseWire(lastIndex(), 1));
    else if (op == "retx") serial(responseWire(lastIndex(), 2));
    else if (op == "ackall") ackAll();
    else if (op == "uid") serial(commandWire(0x10, 1, 1, words.size() > 1 ? words.at(1).toLatin1() : Uid));
    else if (op == "req") serial(commandWire(quint8(words.at(1).toInt(nullptr, 16)), 1, 1, {}));
    else if (op == "raw") serial(QByteArray::fromHex(words.at(1).toLatin1()));
    else if (op == "answer") { lean = arg > 1000000; answer(arg); }
    else if (op == "code") take(machine.serverPacket(now, packetOf(record(quint32(words.at(1).toUInt(nullptr, 16)), {}))));
    else if (op == "short") take(machine.serverPacket(now, packetOf(record(0x4001, QByteArray(arg - 4, 'x')))));
    else if (op == "lost") take(machine.portError(now, UpdateText::verbatim(QStringLiteral("串口已断开: gone")), true));
    else if (op == "tick") { // to the armed deadline
        if (armedAt < 0)
            return false;
        // The clock lands exactly on the deadline, so a timer must count as expired when now
        // equals its time, not just past it.
        now = armedAt;
        take(machine.timeout(now));
    } else if (op == "wait") {
        now += arg;
    } else {
        return false;
    }
    return true;
}

// What a run shows, one projection per column.
QList<int> progressOf(const Machine::Outputs &all)
{
    // Order and repeats are kept: a chunk sent twice shows its percentage twice.
    QList<int> out;
    for (const Output &o : all) {
        if (o.kind == Output::Progress)
            out << o.value;
    }
    return out;
}

// Written frames: a command as its function code in hex, a response as "#" and its status.
QString writesOf(const Machine::Outputs &all)
{
    // The UID going to the server is put in among the serial writes, so a row also fixes its place
    // between them.
    QStringList out;
    for (const Output &o : all) {
        if (o.kind == Output::WriteSerial)
            out << (o.bytes.startsWith('#') ? "#" + QString::fromLatin1(o.bytes.mid(6, 1)) : QString::fromLatin1(o.bytes.mid(1, 2)));
        if (o.kind == Output::SendUid)
            out << QStringLiteral("uid>");
    }
    return out.join(' ');
}

QStringList textsOf(const Machine::Outputs &all, Output::Kind kind)
{
    QStringList out;
    for (const Output &o : all) {
        if (o.kind == kind)
            out << o.text;
    }
    return out;
}

// Expected percentages for chunks 1 to count, taken from the machine's own formula. Rows with
// literal numbers, such as 33, 66, 100 for three chunks, hold that formula to fixed values.
QList<int> upTo(int count)
{
    QList<int> values;
    for (int k = 1; k <= count; ++k)
        values << Machine::chunkProgress(k, count);
    return values;
}

} // namespace

class TestOnlineRelayMachine : public QObject
{
    Q_OBJECT

private slots:
    void runs_data();
    void runs();
    void deadlines_data();
    void deadlines();
    void anySplitGivesTheSameOutputs();
};

// An empty "end" means the run is still open after the script. In a row that ends "completed",
// empty progress or writes are not compared; in other rows empty means there must be none.
void TestOnlineRelayMachine::runs_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QString>("writes");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("end"); // "completed", the abort reason, or ""

    // The way to a UID sent to the server: the first ack settles command 00, the uid step brings
    // out "#0 01 uid>" and progress 1, and the last ack settles 01.
    const QStringList head{"start", "conn", "ack", "uid", "ack"};
    const QString headWrites = "00 #0 01 uid>";
    // 1000 bytes are eight chunks of 116 and one of 72. Requests 11 and 12 give progress 2 and 3,
    // the chunks 11 to 100, and the last acknowledgement 101.
    QTest::newRow("1000 bytes, 9 chunks")
        << head + QStringList{"answer 1000", "req 11", "ack", "req 12", "ack", "req 13", "ackall"}
        << QList<int>{1, 2, 3} + upTo(9) + QList<int>{101}
        << headWrites + " #0 21 #0 22 #0" + QString(" 23").repeated(9) << QStringList() << "completed";
    // Exactly one full chunk. 100 is told when it is written and 101 when it is acknowledged, so a
    // written chunk is not yet a finished update.
    QTest::newRow("one chunk of 116: 100 then 101")
        << head + QStringList{"answer 116", "req 11", "ack", "req 12", "ack", "req 13", "ack"}
        << QList<int>{1, 2, 3, 100, 101} << headWrites + " #0 21 #0 22 #0 23" << QStringList() << "completed";
    // Requested before the answer: served in order, each after the one before is acknowledged.
    QTest::newRow("requests before the answer")
        << head + QStringList{"req 11", "req 12", "req 13", "answer 300", "ackall"}
        << QList<int>{1, 2, 3} + upTo(3) + QList<int>{101}
        << headWrites + " #0 #0 #0 21 22 23 23 23" << QStringList() << "completed";
    // 300 bytes make chunks of 116, 116 and 68. The ack brings chunk 2, retx sends chunk 2 again,
    // hence 66 twice and four 23 frames for three chunks.
    QTest::newRow("retransmit of a chunk sends it again")
        << head + QStringList{"answer 300", "req 13", "ack", "retx", "ackall"}
        << QList<int>{1, 33, 66, 66, 100, 101} << headWrites + " #0 23 23 23 23" << QStringList() << "completed";
    // The start command can be repeated too; no progress is told before the UID has gone to the
    // server.
    QTest::newRow("retransmit of the boot start")
        << QStringList{"start", "conn", "retx", "ack"} << QList<int>() << "00 00" << QStringList() << "";
    // A refusal tells an error but does not abort, and the chunk is not repeated by itself: the
    // second "req 13" brings it, hence 33 twice.
    QTest::newRow("failure: refused, waits for the next command")
        << head + QStringList{"answer 300", "req 13", "refuse", "req 13", "ackall"}
        << QList<int>{1, 33, 33, 66, 100, 101} << headWrites + " #0 23 #0 23 23 23"
        << QStringList{"串口 ttyTEST 下位机拒绝报文"} << "completed";
    // 65,535 times 116 is 7,602,060 bytes. The drive turns lean above 1,000,000, so progress and
    // writes are left empty here and just the end and the errors are checked.
    QTest::newRow("65,535 chunks: the last one completes, no wrap to chunk 0")
        << head + QStringList{"answer 7602060", "req 13", "ackall"} << QList<int>() << QString()
        << QStringList() << "completed";
    // One byte more needs a 65,536th chunk, more than a 16-bit count can hold. Progress 1 is still
    // seen because the drive turns lean at the answer step, after the head.
    QTest::newRow("65,536 chunks are refused")
        << head + QStringList{"answer 7602061"} << QList<int>{1} << headWrites << QStringList()
        << QStringLiteral("固件过大: 7602061 字节, 超过 65535 块");
    // The step adds 79 bytes to the 4-byte code, which makes the 83 in the message.
    QTest::newRow("84-byte minimum: 83 is refused")
        << head + QStringList{"short 83"} << QList<int>{1} << headWrites << QStringList()
        << QStringLiteral("报文错误: 收到错误数据长度: 83");
    // The length check passes at 84, but no image byte is left, so a separate check ends the run
    // with its own text.
    QTest::newRow("84 bytes: an empty image")
        << head + QStringList{"answer 0"} << QList<int>{1} << headWrites << QStringList()
        << QStringLiteral("报文错误: 固件为空");
    // The request after the abort draws no response: the writes stop where the head ended.
    QTest::newRow("the server's error answer")
        << head + QStringList{"code 80000001", "req 11"} << QList<int>{1} << headWrites << QStringList()
        << QStringLiteral("报文错误: 收到错误应答");
    // Requests 11 and 12 are left out, so progress goes from 1 straight to 100: the image can be
    // asked for without them.
    QTest::newRow("an unknown code is told, the update goes on")
        << head + QStringList{"code 7", "answer 116", "req 13", "ack"} << QList<int>{1, 100, 101}
        << headWrites + " #0 23" << QStringList{"报文错误: 收到错误应答码: 7"} << "completed";
    QTest::newRow("server drops before its answer")
        << head + QStringList{"drop", "req 11"} << QList<int>{1} << headWrites << QStringList()
        << QStringLiteral("服务器连接中断，未收到完整应答");
    // A failed connection does not stop the boot: 00 is written when the boot wait runs out. The
    // UID is then refused with status 1, and the run stays open.
    QTest::newRow("UID while the server is down, the attempt fails")
        << QStringList{"start", "fail", "tick", "ack", "uid", "fail"} << QList<int>() << "00 #1"
        << QStringList{"串口 ttyTEST 收到下位机UID 30313233343536373839414243444546, 客户端未连接"} << "";
    // The UID is held until the connection comes. No ack follows for 01, which shows that sending
    // the UID does not wait for it.
    QTest::newRow("UID while connecting, the server comes")
        << QStringList{"start", "tick", "ack", "uid", "conn"} << QList<int>{1} << "00 #0 01 uid>"
        << QStringList() << "";
    // The argument is taken as characters, not hex: "0102" is four bytes, shown as 30313032.
    QTest::newRow("UID of wrong length")
        << QStringList{"start", "conn", "ack", "uid 0102"} << QList<int>() << "00 #1"
        << QStringList{"串口 ttyTEST 收到下位机UID 30313032, UID长度错误"} << "";
    // The bytes are ~ZZ and a carriage return: framed like a command, but ZZ is no hex number,
    // which gives status 1.
    QTest::newRow("command not hex: failure at index 0")
        << QStringList{"start", "conn", "ack", "raw 7e5a5a0d"} << QList<int>() << "00 #1" << QStringList() << "";
    // Here the digits 00 are readable hex but the rest of the frame is absent, which asks for a
    // repeat, status 2, instead of a failure.
    QTest::newRow("command malformed: retransmit at index 0")
        << QStringList{"start", "conn", "ack", "raw 7e30300d"} << QList<int>() << "00 #2" << QStringList() << "";
    // The ack would otherwise bring chunk 2 and the request a response; after the loss neither
    // appears.
    QTest::newRow("port lost mid-transfer: nothing more written")
        << head + QStringList{"answer 300", "req 13", "lost", "ack", "req 13"} << QList<int>{1, 33}
        << headWrites + " #0 23" << QStringList() << QStringLiteral("串口已断开: gone");
}

void TestOnlineRelayMachine::runs()
{
    QFETCH(QStringList, script);
    Drive drive;
    for (const QString &line : script)
        QVERIFY2(drive.step(line), qPrintable(line));
    QFETCH(QString, end);
    const QStringList aborted = textsOf(drive.all, Output::Aborted);
    // Without an abort, value(0) is an empty string, so one comparison covers both an aborted run
    // and one still open.
    if (drive.machine.isCompleted())
        QCOMPARE(QStringLiteral("completed"), end);
    else
        QCOMPARE(aborted.value(0), end);
    QVERIFY(aborted.size() <= 1);
    QFETCH(QList<int>, progress);
    // Skips a completed row with no expected progress, where the lean drive kept none; an aborted
    // or open row is compared even when empty.
    if (!progress.isEmpty() || end != "completed")
        QCOMPARE(progressOf(drive.all), progress);
    QFETCH(QString, writes);
    if (!writes.isEmpty() || end != "completed")
        QCOMPARE(writesOf(drive.all), writes);
    QFETCH(QStringList, errors);
    QStringList errorTexts = textsOf(drive.all, Output::Error);
    // The abort's text must be the last error. It is taken off here so that the "errors" column
    // lists just those the update survived.
    if (!end.isEmpty() && end != "completed")
        QCOMPARE(errorTexts.takeLast(), end); // an abort is also told as an error
    QCOMPARE(errorTexts, errors);
}

// Which deadline is armed, with which interval, after a script.
void TestOnlineRelayMachine::deadlines_data()
{
    // A timer of -1 means nothing may be armed after the script; the interval of such a row is not
    // read.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("timer");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("end");

    QTest::newRow("boot start waits for the server 2000 ms") << QStringList{"start"} << int(Machine::BootWait) << 2000 << "";
    QTest::newRow("a command waits 500 ms for its answer") << QStringList{"start", "conn"} << int(Machine::AnswerWait) << 500 << "";
    // The row still names the expired timer: the abort sends no further Arm, so the last one seen
    // is the 500 ms wait that ran out.
    QTest::newRow("no answer within 500 ms ends it") << QStringList{"start", "conn", "tick"} << int(Machine::AnswerWait) << 500 << "应答超时";
    QTest::newRow("answered: nothing armed") << QStringList{"start", "conn", "ack"} << -1 << 500 << "";
    // The tick uses up the boot wait with no server there, so the UID arrives while the connection
    // is still pending.
    QTest::newRow("UID waits 15 s for the server") << QStringList{"start", "tick", "ack", "uid"} << int(Machine::UidWait) << 15000 << "";
    // The last ack settles command 01, so its answer wait is over and the server's silence is the
    // deadline that remains.
    QTest::newRow("the server may be silent 30 s") << QStringList{"start", "conn", "ack", "uid", "ack"} << int(Machine::ServerSilence) << 30000 << "";
    QTest::newRow("silent server ends it") << QStringList{"start", "conn", "ack", "uid", "ack", "tick"} << int(Machine::ServerSilence) << 30000 << "服务器应答超时";
}

void TestOnlineRelayMachine::deadlines()
{
    QFETCH(QStringList, script);
    QFETCH(int, timer);
    QFETCH(int, interval);
    QFETCH(QString, end);
    Drive drive;
    for (const QString &line : script)
        QVERIFY2(drive.step(line), qPrintable(line));
    // -2 is neither an interval of the table nor the -1 of a disarm, so a script that arms nothing
    // fails in both branches below.
    Output lastArm{Output::Arm, {}, {}, -2};
    for (const Output &o : drive.all) {
        if (o.kind == Output::Arm)
            lastArm = o;
    }
    if (timer < 0) {
        QCOMPARE(lastArm.value, -1);
    } else {
        QCOMPARE(lastArm.func, timer);
        QCOMPARE(lastArm.value, interval);
        // The machine's own record of the interval must agree with the one it told its caller.
        QCOMPARE(drive.machine.armedInterval(Machine::Timer(timer)), interval);
    }
    QCOMPARE(textsOf(drive.all, Output::Aborted).value(0), end);
    if (!end.isEmpty()) { // ended by that deadline: nothing is left armed
        // Checks all timers, not just the expired one: a leftover deadline could fire after the
        // end.
        for (int t = 0; t < Machine::TimerCount; ++t)
            QVERIFY(!drive.machine.isArmed(Machine::Timer(t)));
    }
}

// One update's bootloader and server streams, with garbage between frames,
// fed whole per phase and then cut into random pieces: the outputs (the
// arming of the caller's timer aside, which follows the reads) are equal.
void TestOnlineRelayMachine::anySplitGivesTheSameOutputs()
{
    const QByteArray head = QByteArray(16, 'U') + QByteArray(64, 'S');
    const QByteArray answer = record(0x4001, head + imageOf(300));
    // 's' goes to the serial side, 'n' to the server side. Cuts stay within a phase, because the
    // order between the two streams matters: the chunk acknowledgements make sense only after the
    // answer.
    const QList<QPair<char, QByteArray>> phases{
        {'s', responseWire(1, 0) + "zz" + commandWire(0x10, 1, 7, Uid) + responseWire(1, 0)},
        {'s', "\r\r~0\r" + commandWire(0x11, 1, 1, {}) + commandWire(0x12, 1, 1, {}) + commandWire(0x13, 1, 1, {})},
        {'n', record(0x7, {}) + answer},
        {'s', responseWire(1, 0) + responseWire(1, 0) + "#00\r" + responseWire(1, 2) + responseWire(1, 0)},
        {'s', "~ZZ\r" + responseWire(2, 0) + QByteArray(300, '5') + responseWire(3, 0)},
    };
    // With a null generator a phase goes in as one piece; otherwise the same bytes go into a new
    // machine in random cuts.
    const auto run = [&](QRandomGenerator *random) {
        Machine machine(QStringLiteral("ttyTEST"));
        Machine::Outputs out = machine.start(0);
        out += machine.serverConnected(0);
        for (const auto &phase : phases) {
            QByteArray left = phase.second;
            QByteArray server;
            while (!left.isEmpty()) {
                // The upper bound is exclusive, so pieces are 1 to 8 bytes long; a size beyond
                // what is left just takes the rest.
                const int size = random ? int(random->bounded(1, 9)) : int(left.size());
                const QByteArray piece = left.left(size);
                left.remove(0, size);
                if (phase.first == 's') {
                    out += machine.serialData(0, piece);
                    continue;
                }
                out += machine.serverBytesArrived(0);
                server += piece; // records are cut by the client; the bytes re-arm the silence
                // Waits for the 8 leading bytes before reading the length at offset 4, then for
                // the whole record. The record with code 7 has length 4, so 12 bytes in all. A
                // loop is needed because one piece can hold both records.
                while (server.size() >= 8 && server.size() >= 8 + qFromLittleEndian<qint32>(server.constData() + 4)) {
                    const int length = 8 + qFromLittleEndian<qint32>(server.constData() + 4);
                    out += machine.serverPacket(0, packetOf(server.left(length)));
                    server.remove(0, length);
                }
            }
        }
        // Smaller pieces mean more calls to serverBytesArrived and so more re-arming, a difference
        // that is expected.
        out.removeIf([](const Output &o) { return o.kind == Output::Arm; });
        return out;
    };
    const Machine::Outputs whole = run(nullptr);
    // Makes sure that the stream really reaches an error, here from code 7, so that the comparison
    // covers error texts too.
    QVERIFY(!textsOf(whole, Output::Error).isEmpty());
    // The second 33 is chunk 1 sent again after the status 2 response in the fourth phase.
    QCOMPARE(progressOf(whole), QList<int>({1, 2, 3, 33, 33, 66, 100, 101}));
    // The fixed seed gives the same cuts in each run, so a failing round number can be repeated.
    QRandomGenerator random(18);
    for (int round = 0; round < 200; ++round)
        QVERIFY2(run(&random) == whole, qPrintable(QString::number(round)));
}

// No window or display is needed: the machine gets its time and bytes as arguments.
QTEST_GUILESS_MAIN(TestOnlineRelayMachine)
#include "tst_onlinerelaymachine.moc"
