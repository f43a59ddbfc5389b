/*
 * Checks building and parsing of YMODEM blocks byte by byte, with no serial port involved. The CRC
 * is pinned first to fixed values, since the block tests use crc16() to work out what they expect.
 * Data and header blocks are then compared with hand-made layouts, and the parsers are fed both
 * good blocks and blocks spoilt in one way at a time. Refusals are part of the contract: builders
 * return an empty array, parsers a cleared flag.
 */
#include "YModem.h"

#include <QTest>

// The YMODEM wire format: CRC-16, data and header blocks, the null header,
// and the checks a receiver makes on what it reads.
class TestYModem : public QObject
{
    Q_OBJECT

private slots:
    void crc16_data();
    void crc16();
    void dataBlocks_data();
    void dataBlocks();
    void header_data();
    void header();
    void nullHeader();
    void parseBlock_data();
    void parseBlock();
    void parseHeader_data();
    void parseHeader();
    void renderBytes();
};

void TestYModem::crc16_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    QTest::newRow("empty") << QByteArray() << 0x0000;
    // The usual check input for CRC-16; 0x31C3 belongs to the XMODEM variant, with polynomial
    // 0x1021 and initial value 0.
    QTest::newRow("check string") << QByteArray("123456789") << 0x31C3;
    QTest::newRow("A") << QByteArray("A") << 0x58E5;
    // Zeros leave a CRC that starts at 0 unchanged. nullHeader() relies on this: its CRC bytes are
    // zero as well.
    QTest::newRow("128 zeros") << QByteArray(128, '\0') << 0x0000;
    QTest::newRow("ff") << QByteArray::fromHex("ff") << 0x1EF0;
    QTest::newRow("1a x4") << QByteArray::fromHex("1a1a1a1a") << 0xA86D;
}

void TestYModem::crc16()
{
    QFETCH(QByteArray, data);
    // QTEST needs the same type as the column, hence the cast from the 16-bit result to int.
    QTEST(int(YModem::crc16(data)), "crc");
}

// Test data in which neighbouring bytes differ, so a payload shifted by a byte shows up. The bytes
// run 3, 10, 17 and so on, wrap at 256 (i = 37 gives 6) and repeat after 256 bytes.
static QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + 3) & 0xFF);
    return data;
}

void TestYModem::dataBlocks_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("lastFileBytes");
    QTest::newRow("1 byte") << 1 << 1 << 1;
    // An exact multiple must not add a block that holds only padding; one byte more needs a second
    // block.
    QTest::newRow("1024 bytes") << 1024 << 1 << 1024;
    QTest::newRow("1025 bytes") << 1025 << 2 << 1;
    // 2 * 1024 = 2048 bytes fill two blocks, which leaves 452 for the third.
    QTest::newRow("2500 bytes") << 2500 << 3 << 452;
}

void TestYModem::dataBlocks()
{
    QFETCH(int, fileSize);
    QFETCH(int, blocks);
    QFETCH(int, lastFileBytes);
    const QByteArray file = pattern(fileSize);
    QCOMPARE(YModem::blockCount(file.size()), blocks);
    QByteArray reassembled;
    for (int n = 1; n <= blocks; ++n) {
        const QByteArray wire = YModem::dataBlock(file, n);
        // 1029 is 3 bytes of kind, number and complement, 1024 of payload and 2 of CRC.
        QCOMPARE(wire.size(), 1029);
        QCOMPARE(wire.at(0), YModem::STX);
        QCOMPARE(quint8(wire.at(1)), quint8(n));
        // Number and complement add up to 255: block 1 carries 01 FE, block 3 carries 03 FC.
        QCOMPARE(quint8(wire.at(2)), quint8(255 - n));
        const QByteArray payload = wire.mid(3, 1024);
        // The CRC covers the whole payload with its padding, but not the three leading bytes, and
        // goes out high byte first.
        const quint16 crc = YModem::crc16(payload);
        QCOMPARE(quint8(wire.at(1027)), quint8(crc >> 8));
        QCOMPARE(quint8(wire.at(1028)), quint8(crc & 0xFF));
        reassembled += payload;
    }
    // For 2500 bytes this is 1024 - 452 = 572, the same as 3 * 1024 - 2500. A full last block
    // gives 0.
    const int padding = 1024 - lastFileBytes;
    QCOMPARE(reassembled.left(fileSize), file);
    QCOMPARE(reassembled.mid(fileSize), QByteArray(padding, YModem::CPMEOF));
    // Data blocks count from 1, as number 0 belongs to the header. Numbers outside the file give
    // an empty array and not a block of padding.
    QVERIFY(YModem::dataBlock(file, 0).isEmpty());
    QVERIFY(YModem::dataBlock(file, blocks + 1).isEmpty());
}

void TestYModem::header_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("payload"); // empty: refused

    // Name, zero, size in decimal digits, zero, then zeros up to 128 bytes: 7 + 5 + 116.
    QTest::newRow("fw.bin 2500")
        << QStringLiteral("fw.bin") << qint64(2500)
        << QByteArray::fromHex("66772e62696e00" "3235303000") + QByteArray(116, '\0');
    QTest::newRow("one byte") << QStringLiteral("a") << qint64(1)
                              << QByteArray::fromHex("61003100") + QByteArray(124, '\0');
    // The limit counts bytes and not characters: the two Chinese characters take 3 bytes each, so
    // name, size and both zeros make 14.
    QTest::newRow("utf-8 name") << QStringLiteral("固件.bin") << qint64(10)
                                << QByteArray::fromHex("e59bbae4bbb62e62696e00313000") + QByteArray(114, '\0');
    // 122 + 1 + 4 + 1 = 128, with no byte to spare. One more character in the name has to be
    // refused and not cut off.
    QTest::newRow("fits exactly") << QString(122, QLatin1Char('n')) << qint64(2500)
                                  << QByteArray(122, 'n') + QByteArray::fromHex("003235303000");
    QTest::newRow("one byte too long") << QString(123, QLatin1Char('n')) << qint64(2500) << QByteArray();
    QTest::newRow("empty name") << QString() << qint64(10) << QByteArray();
    // The literal keeps the inner zero. On the wire it would end the name after "a" and make "b"
    // the start of the size.
    QTest::newRow("a zero in the name") << QStringLiteral("a\0b") << qint64(10) << QByteArray();
    QTest::newRow("a zero first: would read as the batch's end") << QString(QChar(0)) + "x" << qint64(10) << QByteArray();
    QTest::newRow("negative size") << QStringLiteral("fw.bin") << qint64(-1) << QByteArray();
}

void TestYModem::header()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QByteArray, payload);
    QCOMPARE(YModem::headerPayload(name, size), payload);
    const QByteArray wire = YModem::headerBlock(name, size);
    // An empty payload column stands for a refusal, and headerBlock() must refuse the same input
    // as headerPayload().
    if (payload.isEmpty()) {
        QVERIFY(wire.isEmpty());
        return;
    }
    // 3 + 128 + 2 bytes: headers use the short block, marked by 01, with number 00 and complement
    // ff.
    QCOMPARE(wire.size(), 133);
    QCOMPARE(wire.left(3), QByteArray::fromHex("0100ff"));
    const quint16 crc = YModem::crc16(payload);
    // The hex text is padded to four digits because a CRC below 0x1000 would print shorter: 0xab
    // must become the bytes 00 ab and not the single byte ab.
    QCOMPARE(wire.right(2), QByteArray::fromHex(QByteArray::number(crc, 16).rightJustified(4, '0')));
    const YModem::HeaderInfo back = YModem::parseHeader(payload);
    QVERIFY(back.ok);
    QCOMPARE(back.fileName, name);
    QCOMPARE(back.size, size);
}

void TestYModem::nullHeader()
{
    // 130 zeros are the 128 of the payload and the 2 of the CRC, which is 0 for such a payload.
    QCOMPARE(YModem::nullHeader(), QByteArray::fromHex("0100ff") + QByteArray(130, '\0'));
    const YModem::HeaderInfo h = YModem::parseHeader(YModem::parseBlock(YModem::nullHeader()).payload);
    QVERIFY(h.ok);
    QVERIFY(h.isNull);
}

void TestYModem::parseBlock_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("number");

    // Block 2 of 1500 bytes holds 476 bytes of the file and 548 of padding. The damaged copies
    // below each change one byte of it.
    const QByteArray good = YModem::dataBlock(pattern(1500), 2);
    QByteArray badCrc = good;
    // The last byte on the wire, the low half of the CRC. XOR makes sure that the value really
    // changes.
    badCrc[1028] = char(badCrc.at(1028) ^ 0x01);
    QByteArray badData = good;
    badData[500] = char(badData.at(500) ^ 0x80);
    QByteArray badComplement = good;
    // The right complement of 2 is 0xFD.
    badComplement[2] = char(0xFE);

    QTest::newRow("data block 2") << good << true << 2;
    QTest::newRow("null header") << YModem::nullHeader() << true << 0;
    // The wire has one byte for the number, so the parser can only report the low 8 bits; whoever
    // calls it has to keep the full count.
    QTest::newRow("block 256 wraps to 0") << YModem::block(256, QByteArray(128, 'x')) << true << 0;
    QTest::newRow("CRC flipped") << badCrc << false << -1;
    QTest::newRow("data flipped") << badData << false << -1;
    QTest::newRow("complement wrong") << badComplement << false << -1;
    QTest::newRow("short") << good.left(1028) << false << -1;
    QTest::newRow("trailing byte") << good + char(0x04) << false << -1;
    QTest::newRow("empty") << QByteArray() << false << -1;
    QTest::newRow("EOT") << QByteArray::fromHex("04") << false << -1;
    // Number, complement, length and the all-zero CRC are all right for a short block, so only the
    // first byte can cause the refusal.
    QTest::newRow("garbage kind") << QByteArray::fromHex("5a00ff") + QByteArray(130, '\0') << false << -1;
    // 3 + 1026 = 1029 bytes is the length of a long block, but 01 announces a short one. The CRC
    // would match, so the length check has to catch it.
    QTest::newRow("SOH with STX length") << QByteArray::fromHex("0100ff") + QByteArray(1026, '\0') << false << -1;
}

void TestYModem::parseBlock()
{
    QFETCH(QByteArray, wire);
    const YModem::ParsedBlock b = YModem::parseBlock(wire);
    QTEST(b.valid, "valid");
    QTEST(b.number, "number");
    if (b.valid)
        QCOMPARE(b.payload, wire.mid(3, wire.size() - 5));
    else
        QVERIFY(!b.error.isEmpty());
}

void TestYModem::parseHeader_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    const QByteArray pad(100, '\0');
    // The length is given because QByteArray would otherwise stop at the first zero: 6 + 1 + 4 + 1
    // = 12. The literal is split because "\02500" would be read as the octal escape \025 followed
    // by "00".
    QTest::newRow("plain") << QByteArray("fw.bin\0" "2500\0", 12) + pad << true << QStringLiteral("fw.bin") << qint64(2500);
    // The size ends at the first space; the fields after it are ignored.
    QTest::newRow("size then fields") << QByteArray("a.bin\0" "77 1234 0644\0", 19) + pad << true
                                      << QStringLiteral("a.bin") << qint64(77);
    QTest::newRow("no zero after name") << QByteArray(128, 'n') << false << QString() << qint64(0);
    QTest::newRow("size not digits") << QByteArray("a\0" "12x4\0", 7) + pad << false << QString() << qint64(0);
    // A name with no size is an error and not a file of 0 bytes.
    QTest::newRow("size missing") << QByteArray("a\0\0", 3) + pad << false << QString() << qint64(0);
    QTest::newRow("negative size") << QByteArray("a\0" "-5\0", 5) + pad << false << QString() << qint64(0);
}

void TestYModem::parseHeader()
{
    QFETCH(QByteArray, payload);
    const YModem::HeaderInfo h = YModem::parseHeader(payload);
    QTEST(h.ok, "ok");
    // Rows that are refused compare only the flag; their name and size columns are fillers.
    if (h.ok) {
        QTEST(h.fileName, "name");
        QTEST(h.size, "size");
    }
}

void TestYModem::renderBytes()
{
    QCOMPARE(YModem::renderBytes(QByteArray("NEWBOOT\r\n")), QStringLiteral("NEWBOOT[0x0d][0x0a]"));
    // 0x7e is the last printable character and stays as it is; 0x7f and the control bytes go into
    // brackets.
    QCOMPARE(YModem::renderBytes(QByteArray::fromHex("06437e7f00")), QStringLiteral("[0x06]C~[0x7f][0x00]"));
    QCOMPARE(YModem::hexByte(char(0x15)), QStringLiteral("0x15"));
    // A byte above 0x7f is negative where char is signed; without a cast to unsigned it would
    // print as more than two digits.
    QCOMPARE(YModem::hexByte(char(0xAB)), QStringLiteral("0xab"));
}

QTEST_GUILESS_MAIN(TestYModem)
#include "tst_ymodem.moc"
