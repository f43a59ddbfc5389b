/*
 * Checks the bootloader frames in three forms: binary bytes, wire text with hex digits between a
 * lead character and a CR, and the decoded fields. One table drives frames(), which converts each
 * row both ways, decodes it and encodes it again where that applies. The assembler tests then cut
 * streams holding several frames, noise and broken pieces, first in one read and then in many
 * random ones.
 */
#include "BootloaderWire.h"
#include "CommandFrameObject.h"
#include "ResponseFrameObject.h"

#include <QRandomGenerator>
#include <QTest>

// The bootloader's frames: binary layout, checksum, wire text both ways,
// decoding, and cutting the serial stream into frames.
class TestBootloaderFrames : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void assembler_data();
    void assembler();
    void assemblerIgnoresSplitting();
};

namespace {

// The values wrap at 256: index 86 gives 258, stored as 2. No value occurs twice in the 116 bytes,
// so data that is shifted or out of order is noticed.
QByteArray chunkData()
{
    QByteArray data;
    for (int i = 0; i < 116; ++i)
        data.append(char(i * 3));
    return data;
}

// Returns an empty text when the conversion is refused, the same sign the table uses for a
// refusal.
QByteArray wireOf(const QByteArray &frame)
{
    QByteArray wire;
    return frameToWire(frame, wire) ? wire : QByteArray();
}

} // namespace

// binary: the binary frame (empty: the wire text must be refused);
// wire: its wire text (empty: frameToWire must refuse the binary);
// encoded: the binary is what CommandFrameObject(func, tot, idx, data) encodes;
// decodes: the class chosen by the lead byte accepts the binary.
void TestBootloaderFrames::frames_data()
{
    QTest::addColumn<QByteArray>("binary");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("encoded");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("func");
    QTest::addColumn<int>("tot");
    QTest::addColumn<int>("idx");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("status");

    // Fills the number columns that frames() does not compare for a row. A decoded index cannot be
    // negative, so it cannot be mistaken for one.
    const int none = -1;
    // A command without data still carries one zero byte, and byte 6 holds the data size less one,
    // here 00. That is why the data column has a single zero byte.
    QTest::newRow("boot start, no data") << QByteArray::fromHex("7E00000100010000FD5E0D")
        << QByteArray("~00000100010000FD5E\r") << true << true << 0 << 1 << 1 << QByteArray(1, '\0') << none;
    // Two data bytes give 01 in byte 6, and 3A98 is 15000 with the high byte first.
    QTest::newRow("request delay 15000") << QByteArray::fromHex("7E0100010001013A98FCD70D")
        << QByteArray("~0100010001013A98FCD7\r") << true << true << 1 << 1 << 1 << QByteArray::fromHex("3A98") << none;
    // The expected bytes come from the encoder itself, so this row shows that encoding, both
    // conversions and decoding agree. The fixed layouts are pinned by the literal rows.
    const QByteArray chunk = CommandFrameObject(0x23, 9, 2, chunkData()).encode();
    QTest::newRow("116-byte chunk") << chunk << wireOf(chunk) << true << true << 0x23 << 9 << 2 << chunkData() << none;
    // Index bytes are high byte first, and 80 must not be taken as negative. The row is not marked
    // encoded because FD5E is not the checksum of these bytes, which would be FD53.
    QTest::newRow("index 00 80 is 128") << QByteArray::fromHex("7E13000100800000FD5E0D")
        << QByteArray("~13000100800000FD5E\r") << false << true << 0x13 << 1 << 128 << QByteArray(1, '\0') << none;
    QTest::newRow("index 01 FF is 511") << QByteArray::fromHex("7E1301FF01FF0000FD5E0D")
        << QByteArray("~1301FF01FF0000FD5E\r") << false << true << 0x13 << 511 << 511 << QByteArray(1, '\0') << none;
    QTest::newRow("wrong checksum decodes") << QByteArray::fromHex("7E00000100010000FFFF0D")
        << QByteArray("~00000100010000FFFF\r") << false << true << 0 << 1 << 1 << QByteArray(1, '\0') << none;
    // FF in byte 6 would stand for 256 data bytes.
    QTest::newRow("byte 6 FF refused") << QByteArray::fromHex("7E0000010001FF00FD5E0D")
        << QByteArray("~0000010001FF00FD5E\r") << false << false << none << none << none << QByteArray() << none;
    // Byte 6 says two data bytes, but there is one.
    QTest::newRow("length disagrees") << QByteArray::fromHex("7E00000100010100FD5E0D")
        << QByteArray("~00000100010100FD5E\r") << false << false << none << none << none << QByteArray() << none;
    // Nine bytes are fewer than the eleven of a command with a single data byte.
    QTest::newRow("too short") << QByteArray::fromHex("7E000001000100FD0D")
        << QByteArray("~000001000100FD\r") << false << false << none << none << none << QByteArray() << none;
    // A response has five bytes: lead, index with the high byte first, status and CR. It has no
    // checksum.
    QTest::newRow("response 5, success") << QByteArray::fromHex("230005000D") << QByteArray("#000500\r")
        << false << true << none << none << 5 << QByteArray() << int(ResponseFrameObject::Success);
    QTest::newRow("response retransmit") << QByteArray::fromHex("230001020D") << QByteArray("#000102\r")
        << false << true << none << none << 1 << QByteArray() << int(ResponseFrameObject::Retransmit);
    QTest::newRow("response status 7 invalid") << QByteArray::fromHex("2301FF070D") << QByteArray("#01FF07\r")
        << false << true << none << none << 511 << QByteArray() << int(ResponseFrameObject::Invalid);
    QTest::newRow("response too long") << QByteArray::fromHex("23000500000D") << QByteArray("#00050000\r")
        << false << false << none << none << none << QByteArray() << none;
    // The last byte passes through the conversion as it is, so the wire text is valid and it is
    // decode that insists on the CR. The size 8 is given because the text ends in a zero byte,
    // where the constructor would otherwise stop.
    QTest::newRow("response without CR") << QByteArray::fromHex("2300050000") << QByteArray("#000500\x00", 8)
        << false << false << none << none << none << QByteArray() << none;
    // Wire texts that must be refused (binary empty).
    QTest::newRow("lower-case hex") << QByteArray() << QByteArray("~00000100010000fd5e\r")
        << false << false << none << none << none << QByteArray() << none;
    QTest::newRow("odd length") << QByteArray() << QByteArray("~0000010001000FD5E\r")
        << false << false << none << none << none << QByteArray() << none;
    QTest::newRow("not hex") << QByteArray() << QByteArray("#00G500\r")
        << false << false << none << none << none << QByteArray() << none;
    QTest::newRow("unknown lead") << QByteArray() << QByteArray("!000500\r")
        << false << false << none << none << none << QByteArray() << none;
    // A final lead character would look like the start of another frame, so it is refused as an
    // end here and in the binary row further down.
    QTest::newRow("ends with lead") << QByteArray() << QByteArray("~0005#")
        << false << false << none << none << none << QByteArray() << none;
    QTest::newRow("one character") << QByteArray() << QByteArray("~")
        << false << false << none << none << none << QByteArray() << none;
    // Binary frames frameToWire refuses (wire empty).
    QTest::newRow("binary unknown lead") << QByteArray::fromHex("240005000D") << QByteArray()
        << false << false << none << none << none << QByteArray() << none;
    QTest::newRow("binary ends with #") << QByteArray::fromHex("7E000523") << QByteArray()
        << false << false << none << none << none << QByteArray() << none;
}

void TestBootloaderFrames::frames()
{
    QFETCH(QByteArray, binary);
    QFETCH(QByteArray, wire);
    QFETCH(bool, encoded);
    QFETCH(bool, decodes);

    if (!binary.isEmpty()) {
        QByteArray out;
        // Both outcomes are checked: the conversion must succeed exactly when the row has a wire
        // text.
        QCOMPARE(frameToWire(binary, out), !wire.isEmpty());
        if (!wire.isEmpty())
            QCOMPARE(out, wire);
    }
    if (!wire.isEmpty()) {
        QByteArray out;
        const bool convertible = !binary.isEmpty();
        QCOMPARE(wireToFrame(wire, out), convertible);
        if (convertible)
            QCOMPARE(out, binary);
    }
    // Rows that test a refused wire text have no bytes to decode.
    if (binary.isEmpty())
        return;
    // The first byte chooses the class. Anything but the response lead goes to the command
    // decoder, which must then refuse an unknown lead.
    if (binary.at(0) == ResponseFrameObject::Lead) {
        ResponseFrameObject response;
        QCOMPARE(response.decode(binary), decodes);
        if (decodes) {
            QTEST(int(response.m_idx), "idx");
            QTEST(int(response.m_status), "status");
            // An unknown status is not kept: 07 decodes as Invalid, and Invalid is encoded as FF,
            // so that row does not give its own bytes back.
            QCOMPARE(ResponseFrameObject(response.m_idx, response.m_status).encode(),
                     response.m_status == ResponseFrameObject::Invalid ? QByteArray::fromHex("2301FFFF0D") : binary);
        }
        return;
    }
    CommandFrameObject command;
    QCOMPARE(command.decode(binary), decodes);
    if (!decodes)
        return;
    QTEST(int(command.m_func), "func");
    QTEST(int(command.m_tot), "tot");
    QTEST(int(command.m_idx), "idx");
    QTEST(command.m_data, "data");
    if (encoded) {
        // Turns the single zero byte back into no data, to show that the encoder puts that byte in
        // by itself.
        const QByteArray data = command.m_data == QByteArray(1, '\0') ? QByteArray() : command.m_data;
        QCOMPARE(CommandFrameObject(command.m_func, command.m_tot, command.m_idx, data).encode(), binary);
        // The characters carrying the summed bytes plus the checksum are 0 mod 65536.
        quint32 sum = 0;
        // Leaves out the lead, the four checksum digits and the CR. The characters are summed, not
        // the bytes: "00000100010000" is twelve times 48 plus twice 49, 674, and 65536 - 674 is
        // 64862, which is FD5E.
        for (const char c : wire.mid(1, wire.size() - 6))
            sum += quint8(c);
        QCOMPARE((sum + CommandFrameObject::checksum(binary)) % 65536, 0u);
    }
}

void TestBootloaderFrames::assembler_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("frames");

    QTest::newRow("one response") << QByteArray("#000500\r") << QList<QByteArray>{"#000500\r"};
    QTest::newRow("noise before the lead") << QByteArray("xx\n\r#000500\r")
                                           << QList<QByteArray>{"#000500\r"};
    QTest::newRow("response and command together")
        << QByteArray("#000100\r~0100010001013A98FCD7\r")
        << QList<QByteArray>{"#000100\r", "~0100010001013A98FCD7\r"};
    // "#00050\r" has seven characters, so a digit is missing. It is dropped whole, and the frame
    // after it comes out intact.
    QTest::newRow("odd length dropped") << QByteArray("#00050\r#000600\r") << QList<QByteArray>{"#000600\r"};
    // Inside a frame the cutter waits for the CR and does not start again at a second lead. Such
    // text is cut here and refused later by wireToFrame.
    QTest::newRow("lead inside a frame is data") << QByteArray("#00~500\r") << QList<QByteArray>{"#00~500\r"};
    // The lead and 255 letters reach 256 characters and are given up. The two B's are then noise
    // before the next lead, so a lost CR costs one frame and not the rest of the stream.
    QTest::newRow("256 bytes without CR dropped")
        << (QByteArray("~") + QByteArray(255, 'A') + QByteArray("BB#000700\r"))
        << QList<QByteArray>{"#000700\r"};
    QTest::newRow("nothing but noise") << QByteArray("hello\r\n\x00\xFF", 9) << QList<QByteArray>{};
}

void TestBootloaderFrames::assembler()
{
    QFETCH(QByteArray, stream);
    BootloaderWire::Assembler whole;
    QTEST(whole.feed(stream), "frames");
}

// However the stream is cut into reads, the same frames come out.
void TestBootloaderFrames::assemblerIgnoresSplitting()
{
    QByteArray stream;
    QList<QByteArray> expected;
    for (int k = 1; k <= 20; ++k) {
        // The data grows from 5 to 100 bytes, so frame ends fall at varying places. The longest
        // wire text has 218 characters, below the 256 at which a frame is given up, and "noise"
        // contains no lead character.
        const QByteArray wire = wireOf(CommandFrameObject(0x23, 20, quint16(k), chunkData().left(k * 5)).encode());
        stream += "noise" + wire + wireOf(ResponseFrameObject(quint16(k), ResponseFrameObject::Success).encode());
        expected << wire << wireOf(ResponseFrameObject(quint16(k), ResponseFrameObject::Success).encode());
    }
    // A fixed seed makes a failure repeatable.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        BootloaderWire::Assembler assembler;
        QList<QByteArray> got;
        for (qsizetype at = 0; at < stream.size();) {
            // Round 0 feeds single bytes and so splits at every position. Later rounds use 1 to 63
            // bytes, since the upper limit is excluded, and mid() shortens the last piece.
            const qsizetype piece = round == 0 ? 1 : random.bounded(1, 64);
            got += assembler.feed(stream.mid(at, piece));
            at += piece;
        }
        QCOMPARE(got, expected);
    }
}

// The moc output is included below because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestBootloaderFrames)
#include "tst_bootloaderframes.moc"
