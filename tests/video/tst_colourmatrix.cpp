// ColourMatrix: the stream flags read, and known colours through the matrix.
#include "ColourMatrix.h"

#include <QtTest>
#include <QVector4D>

extern "C" {
#include <libavutil/pixfmt.h>
}

class tst_ColourMatrix : public QObject
{
    Q_OBJECT

private slots:
    void flags_data();
    void flags();
    void colours_data();
    void colours();
};

void tst_ColourMatrix::flags_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("bt709");
    QTest::addColumn<bool>("full");
    QTest::newRow("unflagged") << int(AVCOL_SPC_UNSPECIFIED) << int(AVCOL_RANGE_UNSPECIFIED)
                               << int(AV_PIX_FMT_YUV420P) << false << false;
    QTest::newRow("BT.709") << int(AVCOL_SPC_BT709) << int(AVCOL_RANGE_MPEG)
                            << int(AV_PIX_FMT_YUV420P) << true << false;
    QTest::newRow("SMPTE 170M") << int(AVCOL_SPC_SMPTE170M) << int(AVCOL_RANGE_MPEG)
                                << int(AV_PIX_FMT_NV12) << false << false;
    QTest::newRow("full flag") << int(AVCOL_SPC_BT709) << int(AVCOL_RANGE_JPEG)
                               << int(AV_PIX_FMT_YUV420P) << true << true;
    QTest::newRow("JPEG format") << int(AVCOL_SPC_UNSPECIFIED) << int(AVCOL_RANGE_UNSPECIFIED)
                                 << int(AV_PIX_FMT_YUVJ420P) << false << true;
}

void tst_ColourMatrix::flags()
{
    QFETCH(int, space);
    QFETCH(int, range);
    QFETCH(int, format);
    QFETCH(bool, bt709);
    QFETCH(bool, full);
    QCOMPARE(ColourMatrix::standardOf(space) == ColourMatrix::Standard::Bt709, bt709);
    QCOMPARE(ColourMatrix::isFullRange(range, format), full);
}

void tst_ColourMatrix::colours_data()
{
    QTest::addColumn<bool>("bt709");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QList<float>>("yuv"); // 8-bit code values
    QTest::addColumn<QList<float>>("rgb"); // 0..1
    QTest::newRow("limited white") << false << false << QList<float>{235, 128, 128} << QList<float>{1, 1, 1};
    QTest::newRow("limited black") << true << false << QList<float>{16, 128, 128} << QList<float>{0, 0, 0};
    QTest::newRow("full white") << true << true << QList<float>{255, 128, 128} << QList<float>{1, 1, 1};
    QTest::newRow("BT.601 limited red") << false << false << QList<float>{81, 90, 240} << QList<float>{1, 0, 0};
    QTest::newRow("BT.709 limited red") << true << false << QList<float>{63, 102, 240} << QList<float>{1, 0, 0};
    QTest::newRow("BT.709 limited blue") << true << false << QList<float>{32, 240, 118} << QList<float>{0, 0, 1};
    QTest::newRow("BT.601 full green") << false << true << QList<float>{150, 44, 21} << QList<float>{0, 1, 0};
}

void tst_ColourMatrix::colours()
{
    QFETCH(bool, bt709);
    QFETCH(bool, full);
    QFETCH(QList<float>, yuv);
    QFETCH(QList<float>, rgb);
    const QMatrix4x4 m = ColourMatrix::yuvToRgb(
        bt709 ? ColourMatrix::Standard::Bt709 : ColourMatrix::Standard::Bt601, full);
    const QVector4D out = m * QVector4D(yuv[0] / 255.0f, yuv[1] / 255.0f, yuv[2] / 255.0f, 1.0f);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(out[i] - rgb[i]) < 0.02f, qPrintable(QStringLiteral("%1 %2 %3")
                                                               .arg(out.x()).arg(out.y()).arg(out.z())));
}

QTEST_GUILESS_MAIN(tst_ColourMatrix)
#include "tst_colourmatrix.moc"
