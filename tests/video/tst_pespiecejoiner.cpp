// PesPieceJoiner: which demuxer packets leave as whole pictures, and which
// access units count as key pictures.
#include "PesPieceJoiner.h"

#include <QtTest>

extern "C" {
#include <libavcodec/packet.h>
}

namespace {

constexpr int kCut = PesPieceJoiner::kCutFloor; // the smallest size a cut piece has

// "size@pos" items; a size of "cut" is a piece the demuxer cut, "cut+N" one N bytes longer.
QList<QPair<int, qint64>> parseFeed(const QString &feed)
{
    QList<QPair<int, qint64>> out;
    for (const QString &item : feed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('@'));
        const QString size = parts.at(0);
        int n = 0;
        if (size.startsWith(QLatin1String("cut")))
            n = kCut + (size.size() > 3 ? size.mid(4).toInt() : 0);
        else
            n = size.toInt();
        out.append({n, parts.at(1).toLongLong()});
    }
    return out;
}

} // namespace

class tst_PesPieceJoiner : public QObject
{
    Q_OBJECT

private slots:
    void joins_data();
    void joins();
    void keyPictures_data();
    void keyPictures();
};

void tst_PesPieceJoiner::joins_data()
{
    QTest::addColumn<QString>("feed");
    // After each packet, the sizes taken, ";"-separated per packet.
    QTest::addColumn<QString>("out");
    QTest::newRow("small pictures pass at once") << "100@0 200@188 300@376" << "100;200;300";
    QTest::newRow("a cut picture leaves with its last piece")
        << "cut@0 cut+100@0 5000@0 100@900000" << ";;" + QString::number(2 * kCut + 100 + 5000) + ";100";
    QTest::newRow("a picture exactly a piece long leaves with the next")
        << "cut+10@0 100@300000" << ";" + QString::number(kCut + 10) + ",100";
    QTest::newRow("two cut pictures in a row")
        << "cut@0 cut@400000 7@400000" << ";" + QString::number(kCut) + ";" + QString::number(kCut + 7);
    QTest::newRow("no position: nothing held") << "cut@-1 100@-1" << QString::number(kCut) + ";100";
    QTest::newRow("above a piece: a whole picture from a parser")
        << "300000@0 100@300000" << "300000;100";
}

void tst_PesPieceJoiner::joins()
{
    QFETCH(QString, feed);
    QFETCH(QString, out);
    PesPieceJoiner joiner;
    QStringList steps;
    AVPacket *in = av_packet_alloc();
    AVPacket *taken = av_packet_alloc();
    for (const auto &[size, pos] : parseFeed(feed)) {
        QVERIFY(av_new_packet(in, size) == 0);
        in->pos = pos;
        joiner.push(in);
        QCOMPARE(in->size, 0);
        QStringList sizes;
        while (joiner.take(taken)) {
            sizes << QString::number(taken->size);
            av_packet_unref(taken);
        }
        steps << sizes.join(QLatin1Char(','));
    }
    av_packet_free(&in);
    av_packet_free(&taken);
    QCOMPARE(steps.join(QLatin1Char(';')), out);
}

void tst_PesPieceJoiner::keyPictures_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<QByteArray>("accessUnit");
    QTest::addColumn<bool>("key");
    const int h264 = int(PesPieceJoiner::Codec::H264);
    const int h265 = int(PesPieceJoiner::Codec::H265);
    QTest::newRow("H.264 AUD, SPS, PPS, IDR") << h264
        << QByteArray::fromHex("0000000109f0000000016742c01e0000000168ce3c8000000001658884")
        << true;
    QTest::newRow("H.264 AUD and a P slice") << h264 << QByteArray::fromHex("0000000109f000000141e0") << false;
    QTest::newRow("H.264 IDR after a 3-byte start code") << h264 << QByteArray::fromHex("00000165b8") << true;
    QTest::newRow("H.264 start code at the very end") << h264 << QByteArray::fromHex("4100000001") << false;
    QTest::newRow("H.265 VPS, SPS, PPS, IDR_W_RADL") << h265
        << QByteArray::fromHex("00000001400c01000000014201010000000144010000000126018af0")
        << true;
    QTest::newRow("H.265 CRA") << h265 << QByteArray::fromHex("000000012a01af") << true;
    QTest::newRow("H.265 trailing picture") << h265 << QByteArray::fromHex("000000010201d0") << false;
    QTest::newRow("no start code") << h264 << QByteArray::fromHex("658884") << false;
    QTest::newRow("empty") << h265 << QByteArray() << false;
    QTest::newRow("other codec") << int(PesPieceJoiner::Codec::Other)
        << QByteArray::fromHex("0000000165b8") << false;
}

void tst_PesPieceJoiner::keyPictures()
{
    QFETCH(int, codec);
    QFETCH(QByteArray, accessUnit);
    QFETCH(bool, key);
    QCOMPARE(PesPieceJoiner::isKeyPicture(PesPieceJoiner::Codec(codec), accessUnit), key);
}

QTEST_GUILESS_MAIN(tst_PesPieceJoiner)
#include "tst_pespiecejoiner.moc"
