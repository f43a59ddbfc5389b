/*
 * Checks both directions of the packet format: NetPacketCutter turning a byte stream into packets,
 * and NetPacket::wrap with toByteArray turning a payload into bytes. A packet is four magic bytes,
 * a four-byte little-endian length and the payload. The cutter keeps an unfinished packet between
 * calls to feed, so the tests vary how the stream is split, and look at the payloads, the framing
 * error and the count of bytes still buffered.
 */
#include "NetPacket.h"
#include "NetPacketCutter.h"

#include <QRandomGenerator>
#include <QTest>

// Cutting the upgrade server's stream into NetPackets, and building them.
class TestNetPacket : public QObject
{
    Q_OBJECT

private slots:
    void cut_data();
    void cut();
    void cutIgnoresSplitting();
    void serialise_data();
    void serialise();
};

namespace {

using Problem = NetPacketCutter::Problem;

// Builds the input for the cutter tests; serialise checks its output against fixed bytes, so a
// mistake shared by both directions does not go unseen.
QByteArray packetBytes(const QByteArray &payload)
{
    return NetPacket::wrap(payload).toByteArray();
}

} // namespace

// stream: fed in one piece, or byte by byte; payloads: what comes out;
// problem and value: the framing error at the end; left: bytes kept.
void TestNetPacket::cut_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("byteByByte");
    QTest::addColumn<QList<QByteArray>>("payloads");
    QTest::addColumn<int>("problem");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("left");

    // Magic 33AA55FC, then 03000000 for length 3, then the three payload bytes of ABC.
    const QByteArray abc = QByteArray::fromHex("33AA55FC03000000414243");
    QTest::newRow("one packet") << abc << false << QList<QByteArray>{"ABC"} << int(Problem::None) << 0u << 0;
    QTest::newRow("one packet byte by byte") << abc << true << QList<QByteArray>{"ABC"} << int(Problem::None) << 0u << 0;
    QTest::newRow("two in one read") << abc + QByteArray::fromHex("33AA55FC0100000044") << false
                                     << QList<QByteArray>{"ABC", "D"} << int(Problem::None) << 0u << 0;
    // Five bytes do not make a header, so all five stay buffered.
    QTest::newRow("packet and 5 bytes of the next") << abc + QByteArray::fromHex("33AA55FC01") << false
                                                    << QList<QByteArray>{"ABC"} << int(Problem::None) << 0u << 5;
    // A list holding one empty payload, not an empty list: length 0 still yields a packet.
    QTest::newRow("empty payload") << QByteArray::fromHex("33AA55FC00000000") << false
                                   << QList<QByteArray>{""} << int(Problem::None) << 0u << 0;
    QTest::newRow("header incomplete") << QByteArray::fromHex("33AA55FC030000") << false
                                       << QList<QByteArray>{} << int(Problem::None) << 0u << 7;
    // The header is read as little-endian, so the bytes FC 55 AA 33 give the value 0x33aa55fc,
    // which is then reported.
    QTest::newRow("big-endian magic") << QByteArray::fromHex("FC55AA3303000000414243") << false
                                      << QList<QByteArray>{} << int(Problem::WrongHeader) << 0x33aa55fcu << 0;
    // The good packet in the same read is still delivered. The ten bytes after it are dropped,
    // hence 0 left.
    QTest::newRow("wrong header after a packet") << abc + QByteArray::fromHex("0000000000000000FFFF") << false
                                                 << QList<QByteArray>{"ABC"} << int(Problem::WrongHeader) << 0u << 0;
    // FBFFFFFF read as little-endian is 0xFFFFFFFB, which is -5 as a signed length. The two bytes
    // behind the header are dropped as well.
    QTest::newRow("negative length") << QByteArray::fromHex("33AA55FCFBFFFFFF4142") << false
                                     << QList<QByteArray>{} << int(Problem::BadLength) << quint32(-5) << 0;
    // 64 MiB is 0x04000000; this length is one more.
    QTest::newRow("length over 64 MiB") << QByteArray::fromHex("33AA55FC01000004") << false
                                        << QList<QByteArray>{} << int(Problem::BadLength) << 0x04000001u << 0;
    // Exactly 64 MiB is accepted. Eleven bytes go in but 3 are left, because a complete, valid
    // header is taken out of the buffer while its payload is awaited.
    QTest::newRow("length 64 MiB waits") << QByteArray::fromHex("33AA55FC00000004414243") << false
                                         << QList<QByteArray>{} << int(Problem::None) << 0u << 3;
}

void TestNetPacket::cut()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, byteByByte);
    NetPacketCutter cutter;
    QList<QByteArray> payloads;
    NetPacketCutter::Result last;
    // The payloads add up over all feeds, while last keeps only the result of the final one, so
    // problem and value are those of the last read.
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype piece = byteByByte ? 1 : stream.size();
        last = cutter.feed(stream.mid(at, piece));
        for (const NetPacket &packet : last.packets) {
            QCOMPARE(packet.header, NetPacket::Magic);
            QCOMPARE(packet.length, qint32(packet.payload.size()));
            payloads.append(packet.payload);
        }
        at += piece;
    }
    QTEST(payloads, "payloads");
    QTEST(int(last.problem), "problem");
    QTEST(last.value, "value");
    QTEST(int(cutter.buffered()), "left");
    // After a framing error cutting goes on with a fresh packet.
    if (last.problem != Problem::None) {
        // The same cutter is used on purpose: bytes left over from the bad packet would spoil this
        // one.
        const NetPacketCutter::Result next = cutter.feed(packetBytes("again"));
        QCOMPARE(next.packets.size(), 1);
        QCOMPARE(next.packets.first().payload, QByteArray("again"));
    }
}

// However a valid stream is split into reads, the same packets come out.
void TestNetPacket::cutIgnoresSplitting()
{
    QByteArray stream;
    QList<QByteArray> expected;
    // A fixed seed makes every run use the same payloads and splits, so a failure can be repeated.
    QRandomGenerator random(11);
    for (int i = 0; i < 40; ++i) {
        // The upper bound is exclusive: lengths run from 0 to 299, so empty payloads can occur.
        QByteArray payload(random.bounded(0, 300), '\0');
        for (char &c : payload)
            c = char(random.bounded(256));
        expected << payload;
        stream += packetBytes(payload);
    }
    for (int round = 0; round < 200; ++round) {
        NetPacketCutter cutter;
        QList<QByteArray> got;
        for (qsizetype at = 0; at < stream.size();) {
            // Round 0 goes byte by byte. Later pieces have 1 to 699 bytes, while a packet has at
            // most 307, so a read may end inside a header or hold several packets. mid() shortens
            // the last piece at the end of the stream.
            const qsizetype piece = round == 0 ? 1 : random.bounded(1, 700);
            const NetPacketCutter::Result result = cutter.feed(stream.mid(at, piece));
            QCOMPARE(int(result.problem), int(Problem::None));
            for (const NetPacket &packet : result.packets)
                got << packet.payload;
            at += piece;
        }
        QCOMPARE(got, expected);
        QCOMPARE(cutter.buffered(), 0);
    }
}

void TestNetPacket::serialise_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("33AA55FC00000000");
    QTest::newRow("ABC") << QByteArray("ABC") << QByteArray::fromHex("33AA55FC03000000414243");
    // The payload is 4 + 12 = 16 bytes, hence 10000000 in the length field.
    QTest::newRow("uid message, 12-byte uid") << QByteArray::fromHex("01000000") + QByteArray(12, 'u')
                                              << QByteArray::fromHex("33AA55FC1000000001000000") + QByteArray(12, 'u');
}

void TestNetPacket::serialise()
{
    QFETCH(QByteArray, payload);
    QTEST(packetBytes(payload), "bytes");
}

QTEST_GUILESS_MAIN(TestNetPacket)
#include "tst_netpacket.moc"
