/*
 * Feeds a SerialUpdateMachine hand-written bootloader replies through start(), received() and
 * timeout(), and checks the list of Outputs that each call returns. Since time passes only when a
 * test calls timeout(), no port, clock or waiting is involved. The helpers pick one kind of Output
 * out of such a list, and toHeader() plays the opening exchange for tests that begin at the YModem
 * part. Apart from refusal(), the tests build their own machine, and the order of calls on it is
 * the scenario: start() first, then the replies in the order a bootloader would send them.
 */
#include "SerialUpdateMachine.h"
#include "YModem.h"

#include <QRandomGenerator>
#include <QTest>

using Machine = SerialUpdateMachine;
using Output = SerialUpdateMachine::Output;
using State = SerialUpdateMachine::State;

// The update's steps without a port: what is written, when it waits, what
// ends it; and that the bootloader's bytes give the same steps however
// they are split into reads.
class TestSerialUpdateMachine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of declaration, and a slot with a twin ending in _data
    // runs once for each row the twin adds.
    void wholeUpdate();
    void answerBehindTheCInTheSameRead();
    void timeouts_data();
    void timeouts();
    void retries();
    void crcRequestResendsWithoutRetry();
    void desktopReceiverEnd();
    void refusal_data();
    void refusal();
    void splitsGiveSameSteps_data();
    void splitsGiveSameSteps();
    void chattyBootloaderStaysBounded();
    void newUpdateStartsEmpty();
};

namespace {

// Handed to start() and expected back unchanged as the write that follows "NEWBOOT".
const QByteArray Answer = QByteArrayLiteral("0123abcd-0000-1111-2222-333344445555");
// One-byte arrays rather than chars, so that + joins them into a longer read: Ack + C is two bytes
// arriving together.
const QByteArray Ack(1, YModem::ACK);
const QByteArray Nak(1, YModem::NAK);
const QByteArray C(1, 'C');
const QByteArray Success = QByteArrayLiteral("Korvel_thread->Update success!\r\n");

// A fixed pattern, so that expected blocks can be computed from the same data. The char cast
// wraps: byte 0 is 7, byte 1 is 38, and byte 9 is 286 - 256 = 30.
QByteArray firmware(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31 + 7);
    return data;
}

// Keeps the order and the boundaries of the writes: two bytes sent in one go are one element, not
// two. An empty list means that nothing was sent.
QList<QByteArray> writes(const Machine::Outputs &outs)
{
    QList<QByteArray> w;
    for (const Output &o : outs)
        if (o.kind == Output::Write)
            w.append(o.bytes);
    return w;
}

// What the number means depends on the kind; for Finished, 1 is success and 0 an abort. Comparing
// the whole list also checks the count, so a second Finished would fail against {1}.
QList<int> values(const Machine::Outputs &outs, Output::Kind kind)
{
    QList<int> v;
    for (const Output &o : outs)
        if (o.kind == kind)
            v.append(o.value);
    return v;
}

// Gives the text of the first Finished, or a null string if the update has not ended.
QString finishText(const Machine::Outputs &outs)
{
    for (const Output &o : outs)
        if (o.kind == Output::Finished)
            return o.text;
    return QString();
}

// Everything but the trace of the read buffer, which shows each read.
Machine::Outputs steps(const Machine::Outputs &outs)
{
    Machine::Outputs s;
    for (const Output &o : outs)
        if (o.kind != Output::Received)
            s.append(o);
    return s;
}

// A machine brought to the point where it sent the header block.
Machine::Outputs toHeader(Machine &m, const QByteArray &data)
{
    // Afterwards the machine waits for the header's ACK, so callers go on with Ack + C to get the
    // first data block.
    Machine::Outputs all = m.start(QStringLiteral("fw.bin"), data, Answer);
    all += m.received("NEWBOOT\r\n");
    all += m.received("ok\r\n");
    all += m.received(C);
    return all;
}

} // namespace

// The path without errors, checked write by write and state by state. 2500 bytes take three data
// blocks, so there is a first, a middle and a last one.
void TestSerialUpdateMachine::wholeUpdate()
{
    Machine m;
    const QByteArray data = firmware(2500);
    Machine::Outputs all = m.start(QStringLiteral("fw.bin"), data, Answer);
    QCOMPARE(writes(all), QList<QByteArray>{QByteArray::fromHex("ff012800000029")});
    QCOMPARE(m.state(), State::WaitNewBoot);
    QCOMPARE(values(all, Output::StartTimer), QList<int>{6000});

    // "NEWBOOT" is cut across two reads: the first half must send nothing, and the second
    // completes the match.
    all = m.received("NEW");
    QVERIFY(writes(all).isEmpty());
    all = m.received("BOOT\r\n");
    QCOMPARE(writes(all), QList<QByteArray>{Answer});
    // The answer may leave only as written bytes; no text reported in this step may show it.
    for (const Output &o : all)
        QVERIFY2(!o.text.contains(QString::fromLatin1(Answer)), qPrintable(o.text));

    all = m.received("ok\r\n");
    QCOMPARE(writes(all), QList<QByteArray>{"put\n"});
    QCOMPARE(m.state(), State::WaitCrcRequest);
    all = m.received(C);
    QCOMPARE(writes(all), QList<QByteArray>{YModem::headerBlock(QStringLiteral("fw.bin"), 2500)});
    Machine::Outputs progress = all;

    // The header's ACK alone sends no data; the first block waits for another "C".
    all = m.received(Ack);
    QVERIFY(writes(all).isEmpty());
    QCOMPARE(m.state(), State::WaitDataStart);
    QList<QByteArray> sent;
    // "C" draws block 1, the first two ACKs draw blocks 2 and 3, and the third ACK, with no data
    // left, draws the EOT.
    for (const QByteArray &answer : {C, Ack, Ack, Ack}) {
        all = m.received(answer);
        progress += all;
        sent += writes(all);
    }
    QCOMPARE(sent, (QList<QByteArray>{YModem::dataBlock(data, 1), YModem::dataBlock(data, 2),
                                      YModem::dataBlock(data, 3), QByteArray(1, YModem::EOT)}));
    QCOMPARE(m.state(), State::WaitEotNak);
    // A NAK to the first EOT makes the machine send it again, and only the ACK after that moves on
    // to the null header.
    QCOMPARE(writes(m.received(Nak)), QList<QByteArray>{QByteArray(1, YModem::EOT)});
    QVERIFY(writes(m.received(Ack)).isEmpty());
    QCOMPARE(m.state(), State::WaitNullHeaderRequest);
    QCOMPARE(writes(m.received(C)), QList<QByteArray>{YModem::nullHeader()});
    all = m.received(Ack);
    QCOMPARE(m.state(), State::WaitSuccess);
    // The wait for the success line gets a longer timer than the 6000 set at the start.
    QCOMPARE(values(all, Output::StartTimer), QList<int>{20000});
    all = m.received(Success);
    progress += all;
    QCOMPARE(m.state(), State::Idle);
    QCOMPARE(finishText(all), QStringLiteral("Transfer complete successfully!"));
    QCOMPARE(values(all, Output::Finished), QList<int>{1});
    // Collected from the header, the four answers of the data phase and the success line: 0 at
    // first, 30 more for each of the three blocks, and 100 only at the end.
    QCOMPARE(values(progress, Output::Progress), (QList<int>{0, 30, 60, 90, 100}));
    // Once idle, a late byte produces no output at all, not even a trace.
    QVERIFY(m.received(Ack).isEmpty());
}

// Each element of "answers" is one read, and most rows stop just short of the answer named in the
// reason. The 100 bytes sent fit one block, so the ACK after Ack + C already leads to the EOT.
void TestSerialUpdateMachine::timeouts_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("cancel"); // the header went: CAN CAN before the end
    QTest::newRow("no NEWBOOT") << QList<QByteArray>{"noise"} << QStringLiteral("Timeout: waiting for 'NEWBOOT'") << false;
    QTest::newRow("no handshake reply") << QList<QByteArray>{"NEWBOOT"} << QStringLiteral("Timeout: waiting for the handshake reply") << false;
    QTest::newRow("no C after put") << QList<QByteArray>{"NEWBOOT", "ok"} << QStringLiteral("Timeout: waiting for 'C' after 'put'") << false;
    QTest::newRow("no C after header") << QList<QByteArray>{"NEWBOOT", "ok", C, Ack}
                                       << QStringLiteral("Timeout: waiting for 'C' after the header") << true;
    QTest::newRow("no NAK") << QList<QByteArray>{"NEWBOOT", "ok", C, Ack + C, Ack} << QStringLiteral("Timeout: waiting for 'NAK'") << true;
    QTest::newRow("no ACK") << QList<QByteArray>{"NEWBOOT", "ok", C, Ack + C, Ack, Nak} << QStringLiteral("Timeout: waiting for 'ACK'") << true;
    QTest::newRow("no C for null header") << QList<QByteArray>{"NEWBOOT", "ok", C, Ack + C, Ack, Nak, Ack}
                                          << QStringLiteral("Timeout: waiting for 'C'") << true;
    QTest::newRow("no null header ACK") << QList<QByteArray>{"NEWBOOT", "ok", C, Ack + C, Ack, Nak, Ack, C}
                                        << QStringLiteral("Timeout: waiting for second 'ACK'") << true;
    // Part of the success line is not enough to finish. With the null header acknowledged, the
    // abort no longer sends CAN.
    QTest::newRow("no success") << QList<QByteArray>{"NEWBOOT", "ok", C, Ack + C, Ack, Nak, Ack, C, Ack, "Korvel"}
                                << QStringLiteral("Timeout: waiting for 'success'") << false;
    // This row and the next end inside received(), without a timeout: a NAK for a block aborts at
    // once instead of resending it.
    QTest::newRow("NAK for a block") << QList<QByteArray>{"NEWBOOT", "ok", C, Ack + C, Nak} << QStringLiteral("Unexpected response: 0x15") << true;
    QTest::newRow("garbage for the header") << QList<QByteArray>{"NEWBOOT", "ok", C, "Z"} << QStringLiteral("Unexpected response: 0x5a") << true;
}

void TestSerialUpdateMachine::timeouts()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QString, reason);
    QFETCH(bool, cancel);
    Machine m;
    m.start(QStringLiteral("fw.bin"), firmware(100), Answer);
    Machine::Outputs last;
    for (const QByteArray &a : answers)
        last = m.received(a);
    // Rows with an unexpected byte are idle already, and "last" holds their final outputs; calling
    // timeout() there would replace them with an empty list.
    if (m.state() != State::Idle)
        last = m.timeout();
    QCOMPARE(m.state(), State::Idle);
    QCOMPARE(finishText(last), QStringLiteral("Transfer Abort: ") + reason);
    QCOMPARE(values(last, Output::Finished), QList<int>{0});
    // Both CAN bytes are expected in a single write.
    QCOMPARE(writes(last), cancel ? QList<QByteArray>{QByteArray(2, YModem::CAN)} : QList<QByteArray>());
    // After the abort, neither late bytes nor a late timer may start anything again.
    QVERIFY(m.received(Ack + C + Nak).isEmpty());
    QVERIFY(m.timeout().isEmpty());
}

// An unanswered data block is sent again on each of three timeouts; the fourth gives up and
// cancels.
void TestSerialUpdateMachine::retries()
{
    Machine m;
    const QByteArray data = firmware(3000);
    toHeader(m, data);
    m.received(Ack + C);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(writes(m.timeout()), QList<QByteArray>{YModem::dataBlock(data, 1)});
    const Machine::Outputs last = m.timeout();
    QCOMPARE(writes(last), QList<QByteArray>{QByteArray(2, YModem::CAN)});
    QCOMPARE(finishText(last), QStringLiteral("Transfer Abort: Retry limit reached"));
}

// The three timeouts use up the retries for block 1. If the "C" counted as one more, it would
// abort here as the fourth timeout does in retries().
void TestSerialUpdateMachine::crcRequestResendsWithoutRetry()
{
    Machine m;
    const QByteArray data = firmware(3000);
    toHeader(m, data);
    m.received(Ack + C);
    m.timeout();
    m.timeout();
    m.timeout();
    QCOMPARE(writes(m.received(C)), QList<QByteArray>{YModem::dataBlock(data, 1)});
    // An ACK resets the count: block 2 gets its own three retries.
    QCOMPARE(writes(m.received(Ack)), QList<QByteArray>{YModem::dataBlock(data, 2)});
    for (int i = 0; i < 3; ++i)
        QCOMPARE(writes(m.timeout()).size(), 1);
    QVERIFY(m.state() == State::Transferring);
}

// Ten bytes make one block, so its ACK brings the EOT straight away.
void TestSerialUpdateMachine::desktopReceiverEnd()
{
    Machine m;
    toHeader(m, firmware(10));
    m.received(Ack + C);
    QCOMPARE(writes(m.received(Ack)), QList<QByteArray>{QByteArray(1, YModem::EOT)});
    // The first EOT accepted with ACK: no second EOT, and no null header
    // before the receiver asks for it.
    QVERIFY(writes(m.received(Ack)).isEmpty());
    QCOMPARE(m.state(), State::WaitNullHeaderRequest);
    QCOMPARE(writes(m.received(C)), QList<QByteArray>{YModem::nullHeader()});
    // The null header's ACK and the success line in one read must both be handled for the update
    // to finish.
    const Machine::Outputs last = m.received(Ack + Success);
    QCOMPARE(values(last, Output::Finished), QList<int>{1});
}

// An empty reason stands for a file that is accepted.
void TestSerialUpdateMachine::refusal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fine") << QStringLiteral("fw.bin") << 10 << QString();
    QTest::newRow("empty") << QStringLiteral("fw.bin") << 0 << QStringLiteral("File is empty");
    QTest::newRow("name too long") << QString(125, QLatin1Char('x')) << 10
                                   << QStringLiteral("File name and size do not fit the YModem header: ") + QString(125, QLatin1Char('x'));
}

void TestSerialUpdateMachine::refusal()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    // QTEST compares with the "reason" column of the current row. refusal() is static, so no
    // machine has to be started.
    QTEST(Machine::refusal(name, firmware(size)).english(), "reason");
}

void TestSerialUpdateMachine::splitsGiveSameSteps_data()
{
    QTest::addColumn<QList<QByteArray>>("phases");
    // Each phase is what the bootloader sends before it waits for the
    // sender again (the "C" that asks for the header ends its phase);
    // within a phase the split is free.
    const QByteArray ymodemPod = Ack + C + Ack + Ack + Ack + Nak + Ack + C + Ack + Success;
    // The fourth ACK in a row accepts the first EOT, so there is no NAK and no second EOT.
    const QByteArray ymodemDesktop = Ack + C + Ack + Ack + Ack + Ack + C + Ack + Success;
    QTest::newRow("pod bootloader")
        << QList<QByteArray>{"boot 1.0\r\nNEWBOOT\r\n", "ok\r\nC", ymodemPod};
    QTest::newRow("desktop receiver")
        << QList<QByteArray>{"NEWBOOT", "welcome\r\n" + C, ymodemDesktop};
    QTest::newRow("success line with noise before the ACK")
        << QList<QByteArray>{"NEWBOOT\r\n", "ok\r\nC", Ack + C + Ack + Ack + Ack + Nak + Ack + C + "\r\nflash ok\r\n" + Ack + "...\r\n" + Success};
    // (found by the fuzzer: fed whole, the ACK behind the line was taken
    // first and a wait for the line it had already seen was logged)
    QTest::newRow("success line ahead of the null header's ACK")
        << QList<QByteArray>{"NEWBOOT\r\n", "ok\r\nC", Ack + C + Ack + Ack + Ack + Nak + Ack + C + Success + Ack};
    // What matters is the bytes behind the one that ends the update: they must lead to the same
    // steps in every split.
    QTest::newRow("garbage mid-transfer")
        << QList<QByteArray>{"NEWBOOT", "ok\r\nC", Ack + C + Ack + "?x" + Ack};
    QTest::newRow("NAK for a block") << QList<QByteArray>{"NEWBOOT", "okC", Ack + C + Ack + Nak + Ack};
}

// The same bytes, fed whole, byte by byte and in random cuts, give the same
// steps and the same end.
void TestSerialUpdateMachine::splitsGiveSameSteps()
{
    QFETCH(QList<QByteArray>, phases);
    const QByteArray data = firmware(2500);
    // Plays all phases on a fresh machine. "cut" turns one phase into reads, so no read ever spans
    // two phases.
    auto run = [&](auto cut) {
        Machine m;
        Machine::Outputs all = m.start(QStringLiteral("fw.bin"), data, Answer);
        for (const QByteArray &phase : phases) {
            for (const QByteArray &piece : cut(phase))
                all += m.received(piece);
        }
        // Ends a run that is still waiting; for one that has finished it adds nothing.
        all += m.timeout();
        return steps(all);
    };
    const Machine::Outputs whole = run([](const QByteArray &p) { return QList<QByteArray>{p}; });
    const Machine::Outputs single = run([](const QByteArray &p) {
        QList<QByteArray> pieces;
        for (char c : p)
            pieces.append(QByteArray(1, c));
        return pieces;
    });
    QCOMPARE(single, whole);
    // The fixed seed makes a failing round repeat with the same cuts.
    QRandomGenerator rng(20261218);
    for (int round = 0; round < 300; ++round) {
        const Machine::Outputs random = run([&](const QByteArray &p) {
            QList<QByteArray> pieces;
            for (qsizetype at = 0; at < p.size();) {
                // bounded(n) gives 0 to n - 1, so the length runs from 1 to what is left: with 3
                // bytes left, 1 to 3. The loop therefore always advances and stops exactly at the
                // end.
                const qsizetype len = 1 + rng.bounded(int(p.size() - at));
                pieces.append(p.mid(at, len));
                at += len;
            }
            return pieces;
        });
        QVERIFY2(random == whole, qPrintable(QStringLiteral("round %1").arg(round)));
    }
    // Equal runs prove little if none of them ended, so the reference must contain a finish.
    QVERIFY(!finishText(whole).isEmpty());
}

// Two million bytes without a match must not pile up: the text traced for the last read stays
// below 6000 characters.
void TestSerialUpdateMachine::chattyBootloaderStaysBounded()
{
    Machine m;
    m.start(QStringLiteral("fw.bin"), firmware(10), Answer);
    const QByteArray noise(1000, 'x');
    Machine::Outputs last;
    for (int i = 0; i < 2000; ++i)
        last = m.received(noise);
    for (const Output &o : last)
        if (o.kind == Output::Received)
            QVERIFY(o.text.size() < 6000);
    // A needle cut at the bound is still found.
    m.received("NEWB");
    // This matches only if "NEWB", arriving after all that noise, was kept for the next read.
    QCOMPARE(writes(m.received("OOT")), QList<QByteArray>{Answer});
}

void TestSerialUpdateMachine::newUpdateStartsEmpty()
{
    Machine m;
    m.start(QStringLiteral("fw.bin"), firmware(10), Answer);
    m.received("NEW");
    // Aborts the first update with "NEW" still unmatched; the same machine is then started again.
    m.timeout();
    m.start(QStringLiteral("fw.bin"), firmware(10), Answer);
    // "NEW" left over from the aborted update does not complete a "NEWBOOT".
    QVERIFY(writes(m.received("BOOT")).isEmpty());
    QCOMPARE(m.state(), State::WaitNewBoot);
}

// The receiver's "C", its ACK for the header and its "C" for the data in
// one read do what they do in three reads (found by the fuzzer: the bytes
// behind the first "C" were dropped).
void TestSerialUpdateMachine::answerBehindTheCInTheSameRead()
{
    const QByteArray data = firmware(100);
    // Indexed by "joined": 0 holds the writes from three reads, 1 those from the single read.
    QList<QByteArray> sent[2];
    for (int joined = 0; joined < 2; ++joined) {
        Machine m;
        m.start(QStringLiteral("fw.bin"), data, Answer);
        m.received("NEWBOOT");
        m.received("ok");
        const QList<QByteArray> reads = joined ? QList<QByteArray>{C + Ack + C} : QList<QByteArray>{C, Ack, C};
        for (const QByteArray &read : reads)
            sent[joined] += writes(m.received(read));
        QCOMPARE(m.state(), Machine::State::Transferring);
    }
    QCOMPARE(sent[1], sent[0]);
    // Checked against the real blocks too, since the two runs could agree and both be wrong.
    QCOMPARE(sent[0], (QList<QByteArray>{YModem::headerBlock(QStringLiteral("fw.bin"), data.size()), YModem::dataBlock(data, 1)}));
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because a
// class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestSerialUpdateMachine)
#include "tst_serialupdatemachine.moc"
