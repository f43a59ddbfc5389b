// StripeScaler: a picture converted in stripes and picked nearest-pixel is
// the same, pixel for pixel, as the whole conversion picked the same way,
// for the layouts decoders hand out.
#include "StripeScaler.h"

#include <QtTest>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <memory>

Q_DECLARE_METATYPE(AVPixelFormat)

namespace {

struct FrameFree
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct SwsFree
{
    void operator()(SwsContext *c) const { sws_freeContext(c); }
};
using Sws = std::unique_ptr<SwsContext, SwsFree>;

// Every byte of every plane different from its neighbours, so a stripe cut
// at the wrong row or chroma row shows.
Frame patternFrame(AVPixelFormat format, int width, int height)
{
    Frame f(av_frame_alloc());
    f->format = format;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return {};
    quint32 seed = 12345;
    for (int p = 0; p < 4 && f->data[p]; ++p) {
        const int rows = (p == 1 || p == 2)
            ? -((-height) >> av_pix_fmt_desc_get(format)->log2_chroma_h) : height;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < f->linesize[p]; ++x) {
                seed = seed * 1103515245u + 12345u;
                f->data[p][y * f->linesize[p] + x] = uint8_t(seed >> 16);
            }
    }
    if (format == AV_PIX_FMT_YUV420P10LE) { // keep the samples within 10 bits
        for (int p = 0; p < 3; ++p)
            for (int y = 0; y < (p ? (height + 1) / 2 : height); ++y) {
                auto *row = reinterpret_cast<uint16_t *>(f->data[p] + y * f->linesize[p]);
                for (int x = 0; x < f->linesize[p] / 2; ++x)
                    row[x] &= 0x3ff;
            }
    }
    return f;
}

QImage wholeThenPicked(SwsContext *whole, const AVFrame *f, QSize out)
{
    // Aligned rows, as libswscale's vector converters want them.
    const int bytesPerLine = (f->width + 15) / 16 * 64;
    std::vector<uchar> pixels(size_t(bytesPerLine) * size_t(f->height) + 64);
    auto *aligned = reinterpret_cast<uchar *>((reinterpret_cast<quintptr>(pixels.data()) + 63) & ~quintptr(63));
    QImage full(aligned, f->width, f->height, bytesPerLine, QImage::Format_RGB32);
    uint8_t *dst[4] = {aligned, nullptr, nullptr, nullptr};
    const int stride[4] = {bytesPerLine, 0, 0, 0};
    if (sws_scale(whole, f->data, f->linesize, 0, f->height, dst, stride) <= 0)
        return {};
    const std::vector<int> cols = StripeScaler::nearestMap(f->width, out.width());
    const std::vector<int> rows = StripeScaler::nearestMap(f->height, out.height());
    QImage picked(out, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            picked.setPixel(x, y, full.pixel(cols[size_t(x)], rows[size_t(y)]));
    return picked;
}

} // namespace

class tst_StripeScaler : public QObject
{
    Q_OBJECT

private slots:
    void nearestMap_data();
    void nearestMap();
    void sameAsWholeConversion_data();
    void sameAsWholeConversion();
    void refusesWhatItCannotCut();
};

void tst_StripeScaler::nearestMap_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("map");
    QTest::newRow("same size") << 4 << 4 << QList<int>{0, 1, 2, 3};
    QTest::newRow("half") << 8 << 4 << QList<int>{1, 3, 5, 7};
    QTest::newRow("two thirds") << 6 << 4 << QList<int>{0, 2, 3, 5};
    QTest::newRow("odd into one") << 7 << 1 << QList<int>{3};
    QTest::newRow("none") << 5 << 0 << QList<int>{};
}

void tst_StripeScaler::nearestMap()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, map);
    const std::vector<int> got = StripeScaler::nearestMap(from, to);
    QCOMPARE(QList<int>(got.begin(), got.end()), map);
}

void tst_StripeScaler::sameAsWholeConversion_data()
{
    QTest::addColumn<AVPixelFormat>("format");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("out");
    // Two rows of NV12, 10-bit and 4:4:4 failed here before they were left
    // to libswscale (see refusesWhatItCannotCut).
    QTest::newRow("1080p into 720p") << AV_PIX_FMT_YUV420P << QSize(1920, 1080) << QSize(1280, 720);
    QTest::newRow("odd width") << AV_PIX_FMT_YUV420P << QSize(101, 78) << QSize(50, 39);
    QTest::newRow("last stripe short") << AV_PIX_FMT_YUVJ420P << QSize(64, 40) << QSize(63, 39);
    QTest::newRow("4:2:2") << AV_PIX_FMT_YUV422P << QSize(640, 480) << QSize(320, 240);
}

void tst_StripeScaler::sameAsWholeConversion()
{
    QFETCH(AVPixelFormat, format);
    QFETCH(QSize, picture);
    QFETCH(QSize, out);
    const Frame f = patternFrame(format, picture.width(), picture.height());
    QVERIFY(f);
    QVERIFY(StripeScaler::canCut(format, picture.height()));
    const Sws whole(sws_getContext(f->width, f->height, format, f->width, f->height,
                                   AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    QVERIFY(whole);
    const QImage expected = wholeThenPicked(whole.get(), f.get(), out);
    QVERIFY(!expected.isNull());
    StripeScaler scaler;
    QImage got(out, QImage::Format_RGB32);
    got.fill(Qt::magenta);
    // Twice: the second run reuses the maps and the stripe.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(scaler.convert(whole.get(), f.get(), &got));
        QCOMPARE(got, expected);
    }
}

void tst_StripeScaler::refusesWhatItCannotCut()
{
    // libswscale's general path gets stripes wrong (NV12 and 10 bit by
    // whole colours, 4:4:4 by rounding): those are scaled whole.
    for (const AVPixelFormat format : {AV_PIX_FMT_NV12, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV444P,
                                       AV_PIX_FMT_PAL8, AV_PIX_FMT_VAAPI, AV_PIX_FMT_NONE})
        QVERIFY2(!StripeScaler::canCut(format, 720), av_get_pix_fmt_name(format));
    // A last stripe of half a chroma row is refused by libswscale.
    QVERIFY(!StripeScaler::canCut(AV_PIX_FMT_YUV420P, 77));
    QVERIFY(StripeScaler::canCut(AV_PIX_FMT_YUV422P, 77));
    const Frame f = patternFrame(AV_PIX_FMT_YUV420P, 64, 64);
    const Sws whole(sws_getContext(64, 64, AV_PIX_FMT_YUV420P, 64, 64, AV_PIX_FMT_BGRA,
                                   SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    StripeScaler scaler;
    QImage larger(65, 64, QImage::Format_RGB32);
    QImage wrongFormat(32, 32, QImage::Format_ARGB32);
    QImage fits(32, 32, QImage::Format_RGB32);
    QVERIFY(!scaler.convert(whole.get(), f.get(), &larger));
    QVERIFY(!scaler.convert(whole.get(), f.get(), &wrongFormat));
    QVERIFY(!scaler.convert(whole.get(), nullptr, &fits));
    QVERIFY(!scaler.convert(nullptr, f.get(), &fits));
    QVERIFY(scaler.convert(whole.get(), f.get(), &fits));
}

QTEST_APPLESS_MAIN(tst_StripeScaler)
#include "tst_stripescaler.moc"
