/*
 * Feeds a ReplyAssembler with reads built from good, damaged and cut-off replies, and checks both
 * the pieces that come out and the bytes it holds back. The pieces are turned into strings by
 * pieces(), and R() and G() write the expected ones in the same form, so a failure prints readable
 * hex. A further group of tests gives up the held-back header with dropStaleHeader, as when the
 * rest of a reply never comes. The last test checks that the buffer stays bounded under long
 * noise.
 */
#include "ReplyAssembler.h"
#include "ReplyBytes.h"

#include <QtTest>

// Cutting the byte stream into replies: what comes out for a sequence of
// reads, and what is held back for the next one. A piece is written "R "
// (reply) or "G " (skipped bytes) followed by its bytes in hex.
class TestReplyAssembler : public QObject
{
    Q_OBJECT

private slots:
    void cutting_data();
    void cutting();
    void everyKindHasItsLength_data();
    void everyKindHasItsLength();
    void droppingAStaleHeader_data();
    void droppingAStaleHeader();
    void bigNoiseKeepsTheBufferSmall();
};

namespace {

// The ten bytes given and the checksum added by withSum make 11, which is also the third byte, 0B.
// That byte counts the whole reply, header and checksum included.
const QByteArray V = withSum("EE060B002E0102030405");              // version, 11
const QByteArray K = withSum("EE080864000010");                     // KVN address, 8
QByteArray t01(int yaw) { Tele t; t.yaw = yaw; return telemetry(0x01, t); }

QStringList pieces(const QList<ReplyAssembler::Piece> &list)
{
    QStringList out;
    for (const auto &p : list)
        out << QString::fromLatin1((p.isReply ? "R " : "G ") + p.bytes.toHex());
    return out;
}

// Must stay in step with the format in pieces(), or every comparison fails.
QString R(const QByteArray &b) { return QString::fromLatin1("R " + b.toHex()); }
QString G(const QByteArray &b) { return QString::fromLatin1("G " + b.toHex()); }

QList<QByteArray> bytewise(const QByteArray &b)
{
    QList<QByteArray> out;
    for (char c : b)
        out << QByteArray(1, c);
    return out;
}

} // namespace

void TestReplyAssembler::cutting_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QByteArray>("pending");

    QByteArray badV = V;
    // Index 10 is the last of the 11 bytes, the checksum. Adding 1 makes it wrong while header,
    // kind and length stay right, so only the checksum test can reject the reply.
    badV[10] = char(badV[10] + 1);
    const QByteArray t = t01(900);
    QByteArray withInnerHeader = t01(0xEE); // yaw low byte is the header value
    // Guards the row's premise: if the yaw byte were encoded otherwise, the row would pass without
    // testing an inner header.
    QVERIFY(withInnerHeader.count(char(0xEE)) >= 2);

    QTest::newRow("one reply") << QList<QByteArray>{V} << QStringList{R(V)} << QByteArray();
    QTest::newRow("two replies in one read") << QList<QByteArray>{V + t} << QStringList{R(V), R(t)} << QByteArray();
    QTest::newRow("split byte by byte") << bytewise(t) << QStringList{R(t)} << QByteArray();
    QTest::newRow("EE 01 alone, then the rest")
        << QList<QByteArray>{t.left(2), t.mid(2)} << QStringList{R(t)} << QByteArray();
    QTest::newRow("header alone waits") << QList<QByteArray>{t.left(1)} << QStringList{} << t.left(1);
    QTest::newRow("EE 01 alone waits") << QList<QByteArray>{t.left(2)} << QStringList{} << t.left(2);
    QTest::newRow("known kind, incomplete, waits") << QList<QByteArray>{t.left(28)} << QStringList{} << t.left(28);
    // The reads are 20, 9 + 5 and 6 bytes: the middle one ends the 29-byte telemetry and begins
    // the 11-byte version reply.
    QTest::newRow("reply split across a second reply's read")
        << QList<QByteArray>{t.left(20), t.mid(20) + V.left(5), V.mid(5)}
        << QStringList{R(t), R(V)} << QByteArray();
    QTest::newRow("garbage between replies")
        << QList<QByteArray>{V + QByteArray::fromHex("0011FF") + V}
        << QStringList{R(V), G(QByteArray::fromHex("0011FF")), R(V)} << QByteArray();
    QTest::newRow("corrupted checksum between replies")
        << QList<QByteArray>{V + badV + K} << QStringList{R(V), G(badV), R(K)} << QByteArray();
    QTest::newRow("unknown kind skipped to next header")
        << QList<QByteArray>{QByteArray::fromHex("EE050901") + V}
        << QStringList{G(QByteArray::fromHex("EE050901")), R(V)} << QByteArray();
    // Kind 06 has length 0B. With 0C the three bytes fit no kind, so they are given up at once
    // instead of waiting for 12 bytes.
    QTest::newRow("length byte that disagrees with the kind")
        << QList<QByteArray>{QByteArray::fromHex("EE060C00") + K}
        << QStringList{G(QByteArray::fromHex("EE060C00")), R(K)} << QByteArray();
    // Two bytes are enough to decide, since no kind begins with EE 05; EE 01 in the row further up
    // has to wait.
    QTest::newRow("two-byte prefix of no kind is skipped at once")
        << QList<QByteArray>{QByteArray::fromHex("EE05")} << QStringList{G(QByteArray::fromHex("EE05"))} << QByteArray();
    QTest::newRow("double header") << QList<QByteArray>{QByteArray::fromHex("EE") + V}
                                   << QStringList{G(QByteArray::fromHex("EE")), R(V)} << QByteArray();
    QTest::newRow("header inside a payload stays in its reply")
        << QList<QByteArray>{withInnerHeader} << QStringList{R(withInnerHeader)} << QByteArray();
    // The cut-off header claims 29 bytes. With 10 held, it is judged only after two more replies
    // have come (10 + 11 + 11 = 32). Its checksum then fails, and the search must resume right
    // behind the header, as the first two replies lie wholly or partly within the claimed 29
    // bytes.
    QTest::newRow("cut-off reply, then whole ones")
        << QList<QByteArray>{t.left(10), V + V + V}
        << QStringList{G(t.left(10)), R(V), R(V), R(V)} << QByteArray();
    QTest::newRow("short command frames are not replies")
        << QList<QByteArray>{QByteArray::fromHex("FF011200000013")}
        << QStringList{G(QByteArray::fromHex("FF011200000013"))} << QByteArray();
    // EE 05 begins no kind and joins the noise around it in one piece. EE 06 could still become a
    // version reply, so it stays.
    QTest::newRow("noise run reported once, tail waits")
        << QList<QByteArray>{QByteArray::fromHex("0102EE0503EE06")}
        << QStringList{G(QByteArray::fromHex("0102EE0503"))} << QByteArray::fromHex("EE06");
    QTest::newRow("empty read") << QList<QByteArray>{QByteArray()} << QStringList{} << QByteArray();
    // A line sending nothing but one reply header: every candidate fails
    // its checksum, the run comes out as one piece per read, and a reply
    // inside or after the run is still found once the candidates in front
    // of it are complete.
    const QByteArray headers = QByteArray::fromHex("EE011D").repeated(40); // 120 bytes
    // Each EE 01 1D claims 29 bytes, so a header is judged only if 29 bytes follow from its start.
    // In 120 bytes the last such header is at 90; those from 93 on wait, which is 27 bytes.
    const QByteArray headersOut = headers.left(headers.size() - 27);      // the last 9 wait
    // Enough to complete the last header of the run: it starts at 117 and claims bytes up to 146,
    // while run and reply end at 131.
    const QByteArray zeros(30, '\0');
    QTest::newRow("header-only stream, one read")
        << QList<QByteArray>{headers} << QStringList{G(headersOut)} << headers.right(27);
    QTest::newRow("header-only stream, then a reply")
        << QList<QByteArray>{headers + V + zeros} << QStringList{G(headers), R(V), G(zeros)} << QByteArray();
    QTest::newRow("reply inside a header-only stream")
        << QList<QByteArray>{headers + V + headers}
        << QStringList{G(headers), R(V), G(headersOut)} << headers.right(27);
    // In the first 50 bytes the headers up to offset 21 are complete and rejected, so 24 bytes
    // come out and 26 wait. The same run is thus reported as two pieces, one per read.
    QTest::newRow("header-only stream over two reads, reply between")
        << QList<QByteArray>{headers.left(50), headers.mid(50) + V + zeros}
        << QStringList{G(headers.left(24)), G(headers.mid(24)), R(V), G(zeros)} << QByteArray();
}

void TestReplyAssembler::cutting()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, pending);

    ReplyAssembler assembler;
    QStringList got;
    for (const QByteArray &read : reads)
        got << pieces(assembler.feed(read));
    // Compared over all reads together: the rows fix the order of the pieces, not which read
    // produced them.
    QCOMPARE(got, expected);
    QCOMPARE(assembler.pending().toHex(), pending.toHex());
}

void TestReplyAssembler::everyKindHasItsLength_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("length");
    QTest::newRow("telemetry 01") << QByteArray::fromHex("EE011D") << 29;
    QTest::newRow("telemetry 03") << QByteArray::fromHex("EE0325") << 37;
    QTest::newRow("telemetry 0A") << QByteArray::fromHex("EE0A31") << 49;
    QTest::newRow("sbus") << QByteArray::fromHex("EE041C") << 28;
    QTest::newRow("version") << QByteArray::fromHex("EE060B") << 11;
    QTest::newRow("kvn") << QByteArray::fromHex("EE090F") << 15;
    QTest::newRow("kvn address") << QByteArray::fromHex("EE0808") << 8;
    // These last three rows expect 0, meaning no kind: each differs from a known tag in one byte,
    // be it length, type or header.
    QTest::newRow("wrong length") << QByteArray::fromHex("EE011C") << 0;
    QTest::newRow("command type") << QByteArray::fromHex("EE821C") << 0;
    QTest::newRow("no header") << QByteArray::fromHex("FF011D") << 0;
}

void TestReplyAssembler::everyKindHasItsLength()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, length);
    QCOMPARE(ReplyAssembler::replyLength(kind.constData()), length);
    if (length == 0)
        return;
    // A whole reply of that kind comes out as one piece, and one byte short it waits.
    QByteArray body = kind + QByteArray(length - 4, '\x01');
    // Tag, filler and checksum add up to the length: for the KVN address 3 + 4 + 1 = 8. The filler
    // is never a header byte, so the reply's own start is the only candidate.
    const QByteArray reply = withSum(body);
    ReplyAssembler assembler;
    QCOMPARE(pieces(assembler.feed(reply.left(length - 1))), QStringList{});
    QCOMPARE(pieces(assembler.feed(reply.right(1))), QStringList{R(reply)});
}

void TestReplyAssembler::droppingAStaleHeader_data()
{
    // What is held back after `fed`, and what dropping its header gives.
    QTest::addColumn<QByteArray>("fed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QByteArray>("pending");
    const QByteArray tag = QByteArray::fromHex("EE011D");
    const QByteArray t = t01(900);
    QTest::newRow("nothing held") << QByteArray() << QStringList{} << QByteArray();
    // The tag claims 29 bytes but only 3 + 11 have come, so the good reply behind it is held up
    // too. Dropping the header frees both.
    QTest::newRow("tag, then a whole reply") << tag + V << QStringList{G(tag), R(V)} << QByteArray();
    QTest::newRow("tag, reply, noise") << tag + V + QByteArray::fromHex("0102")
                                       << QStringList{G(tag), R(V), G(QByteArray::fromHex("0102"))}
                                       << QByteArray();
    // One drop gives up one candidate only: the second tag becomes the new held-back start and
    // would need a drop of its own.
    QTest::newRow("tag before a second tag") << tag + tag << QStringList{G(tag)} << tag;
    QTest::newRow("tag, then the start of a reply") << tag + t.left(10) << QStringList{G(tag)} << t.left(10);
    QTest::newRow("header alone") << QByteArray::fromHex("EE") << QStringList{G(QByteArray::fromHex("EE"))}
                                  << QByteArray();
    QTest::newRow("kind prefix alone") << QByteArray::fromHex("EE01")
                                       << QStringList{G(QByteArray::fromHex("EE01"))} << QByteArray();
    // One byte short of 29. With no further header inside, nothing in it can start a reply, so all
    // 28 bytes go at once.
    QTest::newRow("cut-off reply") << t.left(28) << QStringList{G(t.left(28))} << QByteArray();
}

void TestReplyAssembler::droppingAStaleHeader()
{
    QFETCH(QByteArray, fed);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, pending);
    ReplyAssembler assembler;
    // Every row has to be held back completely by feed; otherwise the drop would be tested on
    // something else.
    QCOMPARE(pieces(assembler.feed(fed)), QStringList{});
    QCOMPARE(pieces(assembler.dropStaleHeader()), expected);
    QCOMPARE(assembler.pending().toHex(), pending.toHex());
}

void TestReplyAssembler::bigNoiseKeepsTheBufferSmall()
{
    ReplyAssembler assembler;
    // Headers of known kinds that never complete, fed for a long time.
    QByteArray noise;
    for (int i = 0; i < 4000; ++i)
        noise += QByteArray::fromHex("EE0A31") + QByteArray(i % 60, char(i));
    // Reads of 97 bytes cut the headers at ever different places. The pieces are ignored here,
    // since only the bound on the held-back bytes matters.
    for (int at = 0; at < noise.size(); at += 97) {
        assembler.feed(noise.mid(at, 97));
        QVERIFY(assembler.pendingSize() <= ReplyAssembler::MaxPending);
    }
    // A good reply after all that is still found.
    bool found = false;
    // The 60 zeros are longer than the longest kind tested above, 49 bytes. A candidate still held
    // from the noise is therefore completed and judged before V begins.
    for (const auto &p : assembler.feed(QByteArray(60, '\0') + V))
        found = found || (p.isReply && p.bytes == V);
    QVERIFY(found);
    // V ends the input, so nothing may be left waiting behind it.
    QCOMPARE(assembler.pendingSize(), 0);
}

QTEST_APPLESS_MAIN(TestReplyAssembler)
#include "tst_replyassembler.moc"
