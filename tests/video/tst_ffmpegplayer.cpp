// FFmpegPlayer against real peers: the ffmpeg CLI sending UDP MPEG-TS,
// GStreamer's RTSP server, a silent TCP listener and hand-made bad input.
#include "BareDecode.h"
#include "FfmpegLog.h"
#include "FFmpegPlayer.h"
#include "LogCapture.h"
#include "RefusingPort.h"
#include "RtspServer.h"
#include "SilentServer.h"
#include "UdpTsSender.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/version.h>
#include <libavutil/md5.h>
#include <libswscale/swscale.h>

int __real_sws_scale(struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[],
                     int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]);
}

// The test is linked with --wrap=sws_scale: a test can make every conversion
// slow, so that pictures are still on their way when a stream ends.
Q_DECLARE_METATYPE(FFmpegPlayer::Scaling)

namespace {
std::atomic<int> g_convertDelayMs{0};
}

extern "C" int __wrap_sws_scale(struct SwsContext *c, const uint8_t *const srcSlice[],
                                const int srcStride[], int srcSliceY, int srcSliceH,
                                uint8_t *const dst[], const int dstStride[])
{
    if (const int ms = g_convertDelayMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return __real_sws_scale(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}

namespace {

QString optionsText(const QList<FFmpegPlayer::Option> &options)
{
    QStringList parts;
    for (const auto &o : options)
        parts << QString::fromUtf8(o.first + '=' + o.second);
    return parts.join(QLatin1Char(';'));
}


// A child process of this test whose command line contains the fragment.
qint64 childPid(const char *fragment)
{
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &e : entries) {
        bool isPid = false;
        e.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(e));
        if (!stat.open(QIODevice::ReadOnly) || !cmd.open(QIODevice::ReadOnly))
            continue;
        const QByteArray st = stat.readAll();
        const QList<QByteArray> fields = st.mid(st.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self.toLatin1() && cmd.readAll().contains(fragment))
            return e.toLongLong();
    }
    return 0;
}

// True when the picture has more than one colour: a decoded test picture,
// not an empty buffer.
bool hasContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Sends datagrams to 127.0.0.1:port at a steady pace from a thread of its
// own, so they keep arriving while open() blocks the test's thread. Given a
// second list and a condition, it switches to that list for good once the
// condition holds (checked before every datagram).
class DatagramFeeder
{
public:
    DatagramFeeder(quint16 port, QList<QByteArray> datagrams, int perTick,
                   QList<QByteArray> next = {}, std::function<bool()> switchWhen = {})
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        m_thread = std::thread([this, port, perTick, switchWhen = std::move(switchWhen),
                                datagrams = std::move(datagrams), next = std::move(next)] {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const QList<QByteArray> *current = &datagrams;
            int i = 0;
            while (!m_stop && m_fd >= 0 && !current->isEmpty()) {
                for (int k = 0; k < perTick; ++k, ++i) {
                    if (switchWhen && current != &next && switchWhen()) {
                        current = &next;
                        i = 0;
                    }
                    if (current->isEmpty())
                        break;
                    const QByteArray &d = current->at(i % current->size());
                    ::sendto(m_fd, d.constData(), size_t(d.size()), 0,
                             reinterpret_cast<const sockaddr *>(&to), sizeof(to));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~DatagramFeeder()
    {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A file cut into 1316-byte datagrams (7 TS packets each).
QList<QByteArray> datagramsOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray ts = f.readAll();
    QList<QByteArray> out;
    for (int i = 0; i + 1316 <= ts.size(); i += 1316)
        out.append(ts.mid(i, 1316));
    return out;
}

bool makeClip(const QStringList &input, const QString &path)
{
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             QStringList{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i"} + input
                 + QStringList{"-f", "mpegts", path});
    return ff.waitForFinished(30000) && ff.exitStatus() == QProcess::NormalExit
           && ff.exitCode() == 0;
}

// Every picture of a file decoded with plain libav, as MD5s of its planes;
// with `wholePictures` the parser is told that each packet holds a whole
// picture, as the player does for MPEG-TS.
QStringList decodedPictures(const QString &path, bool wholePictures)
{
    QStringList out;
    BareDecode::Options options;
    options.wholePictures = wholePictures;
    const BareDecode::Result result =
        BareDecode::run(path.toUtf8(), options, [&out](const AVFrame *frame) {
            AVMD5 *md5 = av_md5_alloc();
            av_md5_init(md5);
            for (int p = 0; p < 3 && frame->data[p]; ++p) {
                const int h = p == 0 ? frame->height : (frame->height + 1) / 2;
                const int w = p == 0 ? frame->width : (frame->width + 1) / 2;
                for (int y = 0; y < h; ++y)
                    av_md5_update(md5, frame->data[p] + y * frame->linesize[p], w);
            }
            uint8_t digest[16];
            av_md5_final(md5, digest);
            av_free(md5);
            out << QStringLiteral("%1x%2 %3").arg(frame->width).arg(frame->height)
                       .arg(QString::fromLatin1(QByteArray(reinterpret_cast<char *>(digest), 16).toHex()));
        });
    if (result == BareDecode::Result::OpenFailed)
        return {QStringLiteral("open failed")};
    if (result == BareDecode::Result::NoVideo)
        return {QStringLiteral("no video")};
    return out;
}

// The checksum of a picture as the player converts it: BGRA bytes of every
// row. Cheap, so that taking it leaves the receiving thread free.
QByteArray rowsChecksum(const uchar *bits, qsizetype stride, int width, int height)
{
    size_t h = 0;
    for (int y = 0; y < height; ++y)
        h = qHashBits(bits + y * stride, size_t(width) * 4, h);
    return QByteArray::number(quint64(h), 16);
}

// Every picture of a file decoded with plain libav and normal parsing,
// converted as the player converts it, as checksums.
QList<QByteArray> convertedPictures(const QString &path)
{
    QList<QByteArray> out;
    SwsContext *sws = nullptr;
    QImage rgb;
    BareDecode::run(path.toUtf8(), {}, [&](const AVFrame *f) {
        sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), f->width,
                                   f->height, AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr,
                                   nullptr, nullptr);
        if (rgb.size() != QSize(f->width, f->height))
            rgb = QImage(f->width, f->height, QImage::Format_RGB32);
        uint8_t *dst[4] = {rgb.bits(), nullptr, nullptr, nullptr};
        const int stride[4] = {int(rgb.bytesPerLine()), 0, 0, 0};
        __real_sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
        out << rowsChecksum(rgb.constBits(), rgb.bytesPerLine(), rgb.width(), rgb.height());
    });
    sws_freeContext(sws);
    return out;
}

} // namespace

class tst_FFmpegPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { LogCapture::clear(); }

    void optionTable_data();
    void optionTable();
    void setters_data();
    void setters();

    void udpStream_data();
    void udpStream();
    void rtspStream_data();
    void rtspStream();
    void rtspSocketTimeoutApplies_data();
    void rtspSocketTimeoutApplies();

    void decodeOutlivesTheOpenBudget();
    void pictureSizeChangeRebuildsTheConverter();
    void convertedSize_data();
    void convertedSize();
    void targetAreaScalesTheConversion();
    void noPictureOfAnEndedStream_data();
    void noPictureOfAnEndedStream();
    void secondUdpProbeFindsTheVideo();

    void heartbeatReportsOncePerOutage();
    void killedSenderIsReportedOnce();
    void frozenRtspServerIsReportedByTheHeartbeat();
    void signOfLife_data();
    void signOfLife();
    void schemeIsLowerCasedOnlyWhenItIsOne_data();
    void schemeIsLowerCasedOnlyWhenItIsOne();
    void wholePicturesComeOutUnchanged_data();
    void wholePicturesComeOutUnchanged();
    void largePicturesArriveWhole_data();
    void largePicturesArriveWhole();
    void logLinesCarryNoQuotes();
    void stopWhileReadBlocked_data();
    void stopWhileReadBlocked();
    void pauseResumesTheSameTask();
    void openOnPausedPlayerEndsTheTask();
    void aReadFailingWhilePausedKeepsTheDecodeThread();

    void openErrors_data();
    void openErrors();
    void playWithoutOpen();
    void badInput_data();
    void badInput();

private:
    std::unique_ptr<LogCapture> m_log;
    QTemporaryDir m_dir;
    QString m_tsFile; // a few seconds of H.264 MPEG-TS, made once
};

void tst_FFmpegPlayer::initTestCase()
{
    m_log = std::make_unique<LogCapture>(); // after QtTest installed its own handler
    QVERIFY(m_dir.isValid());
    m_tsFile = m_dir.filePath(QStringLiteral("clip.ts"));
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"),
             {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
              "testsrc2=size=320x240:rate=25", "-t", "3", "-c:v", "libx264", "-preset",
              "ultrafast", "-g", "25", "-f", "mpegts", m_tsFile});
    QVERIFY(ff.waitForFinished(30000));
    QCOMPARE(ff.exitCode(), 0);
}

// ------------------------------------------------------------- option table

void tst_FFmpegPlayer::optionTable_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("maxDelay");
    QTest::addColumn<QString>("expected");

    const QString t = QString::fromUtf8(FFmpegPlayer::rtspTimeoutOptionName());
    QCOMPARE(t, QString::fromLatin1(LIBAVFORMAT_VERSION_MAJOR < 59 ? "stimeout" : "timeout"));
    const QString rtspDefaults =
        QStringLiteral("rtsp_transport=udp;%1=3000000;buffer_size=1572864;max_delay=10000;"
                       "fflags=nobuffer;flags=low_delay;avioflags=direct;probesize=5000000;"
                       "analyzeduration=500000;framedrop=1;protocol_whitelist=rtsp,rtp,udp,tcp")
            .arg(t);
    const QString udpFixed =
        QStringLiteral("buffer_size=8192000;rcvbuf=16777216;timeout=10000000;reuse=1;"
                       "probesize=10000000;analyzeduration=5000000;protocol_whitelist=udp");

    QTest::newRow("rtsp defaults") << "rtsp://127.0.0.1:8554/live0" << 1572864 << "udp"
                                   << 3000000 << 10000 << rtspDefaults;
    QTest::newRow("rtsp mixed case") << "Rtsp://127.0.0.1/x" << 1572864 << "udp" << 3000000
                                     << 10000 << rtspDefaults;
    QTest::newRow("rtsp capitals") << "RTSP://127.0.0.1/x" << 1572864 << "udp" << 3000000
                                   << 10000 << rtspDefaults;
    QTest::newRow("rtsp tuned")
        << "rtsp://127.0.0.1/x" << 65536 << "tcp" << 500000 << 0
        << QStringLiteral("rtsp_transport=tcp;%1=500000;buffer_size=65536;max_delay=0;"
                          "fflags=nobuffer;flags=low_delay;avioflags=direct;probesize=5000000;"
                          "analyzeduration=500000;framedrop=1;protocol_whitelist=rtsp,rtp,udp,tcp")
               .arg(t);
    QTest::newRow("udp ignores tunables") << "udp://127.0.0.1:5000" << 1 << "tcp" << 1 << 1
                                          << udpFixed;
    QTest::newRow("udp capitals") << "UDP://127.0.0.1:5000" << 1572864 << "udp" << 3000000
                                  << 10000 << udpFixed;
    QTest::newRow("udp mixed case") << "uDp://127.0.0.1:5000" << 1572864 << "udp" << 3000000
                                    << 10000 << udpFixed;
    QTest::newRow("other") << "http://127.0.0.1/a.ts" << 1572864 << "udp" << 3000000 << 10000
                           << "buffer_size=1572864;timeout=3000000;protocol_whitelist=http";
    QTest::newRow("file path") << "/tmp/clip.ts" << 4096 << "udp" << 250 << 10000
                               << "buffer_size=4096;timeout=250;protocol_whitelist=file";
    QTest::newRow("prefix only inside") << "x-rtsp://host" << 7 << "udp" << 8 << 10000
                                        << "buffer_size=7;timeout=8;protocol_whitelist=x-rtsp";
    QTest::newRow("empty") << "" << 1572864 << "udp" << 3000000 << 10000
                           << "buffer_size=1572864;timeout=3000000;protocol_whitelist=file";
}

void tst_FFmpegPlayer::optionTable()
{
    QFETCH(QString, url);
    QFETCH(int, bufferSize);
    QFETCH(QString, transport);
    QFETCH(int, timeout);
    QFETCH(int, maxDelay);
    QFETCH(QString, expected);
    QCOMPARE(optionsText(FFmpegPlayer::optionsFor(url, bufferSize, transport, timeout, maxDelay)),
             expected);
}

void tst_FFmpegPlayer::setters_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("maxDelay -5") << "maxDelay" << -5 << 0;
    QTest::newRow("maxDelay 0") << "maxDelay" << 0 << 0;
    QTest::newRow("maxDelay 250000") << "maxDelay" << 250000 << 250000;
    QTest::newRow("timeout unchecked") << "timeout" << -1 << -1;
    QTest::newRow("timeout 500000") << "timeout" << 500000 << 500000;
    QTest::newRow("bufferSize unchecked") << "bufferSize" << -3 << -3;
}

void tst_FFmpegPlayer::setters()
{
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(int, expected);
    FFmpegPlayer p;
    QCOMPARE(p.maxDelay(), 10000);
    QCOMPARE(p.timeout(), 3000000);
    QCOMPARE(p.bufferSize(), 1572864);
    QCOMPARE(p.rtspTransport(), QStringLiteral("udp"));
    if (setter == QLatin1String("maxDelay")) {
        p.setMaxDelay(value);
        QCOMPARE(p.maxDelay(), expected);
    } else if (setter == QLatin1String("timeout")) {
        p.setTimeout(value);
        QCOMPARE(p.timeout(), expected);
    } else {
        p.setBufferSize(value);
        QCOMPARE(p.bufferSize(), expected);
    }
}

// ------------------------------------------------------------------ streams

void tst_FFmpegPlayer::udpStream_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("decoder");
    QTest::newRow("h264") << int(UdpTsSender::Codec::H264) << "udp" << "h264";
    QTest::newRow("h264 UDP://") << int(UdpTsSender::Codec::H264) << "UDP" << "h264";
    QTest::newRow("h265 Udp://") << int(UdpTsSender::Codec::H265) << "Udp" << "hevc";
}

void tst_FFmpegPlayer::udpStream()
{
    QFETCH(int, codec);
    QFETCH(QString, scheme);
    QFETCH(QString, decoder);
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender::Options o;
    o.codec = UdpTsSender::Codec(codec);
    UdpTsSender sender(port, o);
    QVERIFY2(sender.start(), qPrintable(sender.errorString()));

    FFmpegPlayer player;
    QSignalSpy errors(&player, &FFmpegPlayer::errorOccurred);
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QSignalSpy state(&player, &FFmpegPlayer::playingStateChanged);
    QVERIFY(player.open(UdpTsSender::receiverUrl(port, scheme)));
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] UDP单播流参数已设置")), 1);
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 尝试以 MPEG-TS 格式打开 UDP 流")), 1);
    QVERIFY(LogCapture::lines().contains(QStringLiteral("[FFmpegPlayer] 使用解码器: ") + decoder));
    player.play();
    QVERIFY(player.isPlaying());
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5, 10000);
    const QImage image = frames.last().at(0).value<QImage>();
    QCOMPARE(image.size(), QSize(640, 360));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(hasContent(image));
    QVERIFY(errors.isEmpty());

    player.stop();
    QVERIFY(!player.isPlaying());
    QCOMPARE(state.last().at(0).toBool(), false);
    QTRY_COMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已结束")), 1);
}

void tst_FFmpegPlayer::rtspStream_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("udp (default)") << QString();
    QTest::newRow("tcp") << "tcp";
}

void tst_FFmpegPlayer::rtspStream()
{
    QFETCH(QString, transport);
    RtspServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    FFmpegPlayer player;
    if (!transport.isEmpty())
        player.setRtspTransport(transport);
    QSignalSpy errors(&player, &FFmpegPlayer::errorOccurred);
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QVERIFY(player.open(server.url()));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5, 10000);
    const QImage image = frames.last().at(0).value<QImage>();
    QCOMPARE(image.size(), QSize(640, 360));
    QVERIFY(hasContent(image));
    QVERIFY(errors.isEmpty());
    player.stop();
}

void tst_FFmpegPlayer::rtspSocketTimeoutApplies_data()
{
    QTest::addColumn<int>("timeoutUs");
    QTest::newRow("1 s") << 1000000;
    QTest::newRow("2.5 s") << 2500000;
}

// A server that accepts the connection and then says nothing: the open must
// end after the socket time-out we set, proving the option name is right.
// (With an unknown name FFmpeg would wait without limit.)
void tst_FFmpegPlayer::rtspSocketTimeoutApplies()
{
    QFETCH(int, timeoutUs);
    SilentServer silent;
    QVERIFY(silent.start());
    FFmpegPlayer player;
    player.setRtspTransport(QStringLiteral("tcp"));
    player.setTimeout(timeoutUs);
    QSignalSpy errors(&player, &FFmpegPlayer::errorOccurred);

    QElapsedTimer t;
    t.start();
    QVERIFY(!player.open(silent.rtspUrl()));
    const qint64 ms = t.elapsed();
    qInfo() << "open against a silent server ended after" << ms << "ms, time-out"
            << timeoutUs / 1000 << "ms";
    QVERIFY2(ms >= timeoutUs / 1000 - 100, qPrintable(QString::number(ms)));
    QVERIFY2(ms < timeoutUs / 1000 + 1500, qPrintable(QString::number(ms)));
    QCOMPARE(errors.count(), 1);
    QVERIFY(errors.at(0).at(0).toString().startsWith(QStringLiteral("无法打开视频流: ")));
}

// The open's time budget ends with open(): a healthy stream keeps being read
// by the decode task well past it, without an interrupted read.
void tst_FFmpegPlayer::decodeOutlivesTheOpenBudget()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender::Options o;
    o.width = 320;
    o.height = 180;
    UdpTsSender sender(port, o);
    QVERIFY(sender.start());
    FFmpegPlayer player;
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QSignalSpy lost(&player, &FFmpegPlayer::connectionLost);
    QElapsedTimer sinceOpen;
    sinceOpen.start();
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    QTest::qWait(int(qMax<qint64>(0, 11000 - sinceOpen.elapsed())));
    const QImage before = frames.last().at(0).value<QImage>();
    frames.clear();
    // New pictures, not the last one repeated by the render timer.
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty() && frames.last().at(0).value<QImage>() != before,
                             3000);
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 读取被中断")), 0);
    QCOMPARE(lost.count(), 0);
    player.stop();
}

// The sender is replaced on the same port by one with a smaller picture. The
// stream stays open: the decoder follows the new parameters and the
// converter is rebuilt for them, so the pictures take the new size.
void tst_FFmpegPlayer::pictureSizeChangeRebuildsTheConverter()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender big(port); // 640x360
    QVERIFY(big.start());
    FFmpegPlayer player;
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    QCOMPARE(frames.last().at(0).value<QImage>().size(), QSize(640, 360));

    big.stop();
    UdpTsSender::Options o;
    o.width = 320;
    o.height = 240;
    UdpTsSender small(port, o);
    QVERIFY(small.start());
    QTRY_VERIFY_WITH_TIMEOUT(frames.last().at(0).value<QImage>().size() == QSize(320, 240),
                             10000);
    const QImage image = frames.last().at(0).value<QImage>();
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(hasContent(image));
    QVERIFY(player.isPlaying());
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已启动")), 1);
    player.stop();
}

// Pictures are converted on a thread of their own, behind the decoder: one
// still on its way when the stream ends must not reach the owner, neither
// after stop() nor as the first picture of the next source.
void tst_FFmpegPlayer::convertedSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("converted");
    QTest::addColumn<FFmpegPlayer::Scaling>("scaling");
    using S = FFmpegPlayer::Scaling;
    QTest::newRow("no area") << QSize(1920, 1080) << QSize() << QSize(1920, 1080) << S::None;
    QTest::newRow("larger area") << QSize(1280, 720) << QSize(1920, 1080) << QSize(1280, 720) << S::None;
    QTest::newRow("same size") << QSize(1920, 1080) << QSize(1920, 1080) << QSize(1920, 1080) << S::None;
    // Up to four times the converted pixels, in stripes; beyond, libswscale.
    QTest::newRow("1080p in 1280x720") << QSize(1920, 1080) << QSize(1280, 720) << QSize(1280, 720) << S::Stripes;
    QTest::newRow("window a third") << QSize(1920, 1080) << QSize(1080, 720) << QSize(1080, 608) << S::Stripes;
    QTest::newRow("exactly four times") << QSize(1920, 1080) << QSize(960, 540) << QSize(960, 540) << S::Stripes;
    QTest::newRow("2160p in 1280x720") << QSize(3840, 2160) << QSize(1280, 720) << QSize(1280, 720) << S::Swscale;
    QTest::newRow("tall area") << QSize(1920, 1080) << QSize(400, 1000) << QSize(400, 225) << S::Swscale;
    QTest::newRow("only wider") << QSize(1280, 720) << QSize(2000, 600) << QSize(1067, 600) << S::Stripes;
    QTest::newRow("rounded") << QSize(1920, 1080) << QSize(500, 500) << QSize(500, 281) << S::Swscale;
    QTest::newRow("tiny") << QSize(3840, 2160) << QSize(1, 1) << QSize(1, 1) << S::Swscale;
}

void tst_FFmpegPlayer::convertedSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(QSize, converted);
    QFETCH(FFmpegPlayer::Scaling, scaling);
    QCOMPARE(FFmpegPlayer::convertedSize(picture, area), converted);
    QCOMPARE(FFmpegPlayer::scalingFor(picture, converted), scaling);
}

// Pictures larger than the area they are painted in are converted straight
// to the size that fits; an empty area converts them whole again.
void tst_FFmpegPlayer::targetAreaScalesTheConversion()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY2(sender.start(), qPrintable(sender.errorString()));
    FFmpegPlayer player;
    QImage last;
    connect(&player, &FFmpegPlayer::frameReady, this, [&last](const QImage &i) { last = i; });
    player.setTargetArea(QSize(200, 200));
    QCOMPARE(player.targetArea(), QSize(200, 200));
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(last.size(), QSize(200, 113), 10000);
    QVERIFY(hasContent(last));
    // Under four times the pixels: converted whole in stripes, then picked.
    player.setTargetArea(QSize(480, 480));
    QTRY_COMPARE_WITH_TIMEOUT(last.size(), QSize(480, 270), 5000);
    QVERIFY(hasContent(last));
    player.setTargetArea(QSize());
    QTRY_COMPARE_WITH_TIMEOUT(last.size(), QSize(640, 360), 5000);
    player.stop();
}

void tst_FFmpegPlayer::noPictureOfAnEndedStream_data()
{
    QTest::addColumn<bool>("switchSource");
    QTest::newRow("stop") << false;
    QTest::newRow("another source") << true;
}

void tst_FFmpegPlayer::noPictureOfAnEndedStream()
{
    QFETCH(bool, switchSource);
    const quint16 portA = UdpTsSender::freeUdpPort();
    UdpTsSender a(portA); // 640x360
    QVERIFY(a.start());
    const quint16 portB = UdpTsSender::freeUdpPort();
    UdpTsSender::Options o;
    o.width = 320;
    o.height = 240;
    UdpTsSender b(portB, o);
    if (switchSource)
        QVERIFY(b.start());

    FFmpegPlayer player;
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QVERIFY(player.open(UdpTsSender::receiverUrl(portA)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, 10000);
    // From here each conversion takes 300 ms: when the stream ends, one
    // picture is being converted and more wait for it.
    g_convertDelayMs = 300;
    QTest::qWait(700);
    struct DelayReset
    {
        ~DelayReset() { g_convertDelayMs = 0; }
    } reset;

    if (!switchSource) {
        player.stop();
        frames.clear();
        QTest::qWait(1000);
        QCOMPARE(frames.count(), 0);
        return;
    }
    QVERIFY(player.open(UdpTsSender::receiverUrl(portB)));
    frames.clear();
    g_convertDelayMs = 0;
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5, 10000);
    for (const QList<QVariant> &f : frames)
        QCOMPARE(f.at(0).value<QImage>().size(), QSize(320, 240));
    player.stop();
}

// The source carries only audio while the first probe runs and video from
// the moment that probe has failed: the second probe, a second later on a
// fresh input, finds the video and the open succeeds.
void tst_FFmpegPlayer::secondUdpProbeFindsTheVideo()
{
    const QString audioClip = m_dir.filePath(QStringLiteral("audio.ts"));
    QVERIFY(makeClip({"sine=frequency=1000:sample_rate=48000", "-t", "3", "-c:a", "mp2"},
                     audioClip));
    const QList<QByteArray> audio = datagramsOf(audioClip);
    const QList<QByteArray> video = datagramsOf(m_tsFile);
    QVERIFY(!audio.isEmpty() && !video.isEmpty());
    const QString waiting = QStringLiteral("[FFmpegPlayer] UDP流未立即检测到视频流，等待...");

    const quint16 port = UdpTsSender::freeUdpPort();
    DatagramFeeder feeder(port, audio, 2, video,
                          [waiting] { return LogCapture::count(waiting) > 0; });
    FFmpegPlayer player;
    QSignalSpy errors(&player, &FFmpegPlayer::errorOccurred);
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QVERIFY2(player.open(UdpTsSender::receiverUrl(port)),
             qPrintable(errors.value(0).value(0).toString()));
    QCOMPARE(LogCapture::count(waiting), 1);
    QVERIFY(LogCapture::lines().contains(QStringLiteral("[FFmpegPlayer] 使用解码器: h264")));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    QCOMPARE(frames.last().at(0).value<QImage>().size(), QSize(320, 240));
    QVERIFY(errors.isEmpty());
    player.stop();
}

// ----------------------------------------------------------- loss and stop

void tst_FFmpegPlayer::heartbeatReportsOncePerOutage()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    FFmpegPlayer player;
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QSignalSpy lost(&player, &FFmpegPlayer::connectionLost);
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);

    // Frozen sender: no packets. Not reported within 3 s, reported once after.
    QVERIFY(sender.suspend());
    QElapsedTimer t;
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 6000);
    QVERIFY2(t.elapsed() >= 2900, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 判定为连接丢失")), 1);
    QTest::qWait(2500);
    QCOMPARE(lost.count(), 1);
    QVERIFY(player.isPlaying()); // a loss leaves the state alone

    // Packets again re-arm the report; the next outage is reported again.
    QVERIFY(sender.resume());
    frames.clear();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 10, 10000);
    QVERIFY(sender.suspend());
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 2, 6000);
    QVERIFY(sender.resume());
    player.stop();
}

// A killed sender is one outage: the heartbeat reports it after 3 s, and the
// read that fails when the UDP socket times out (10 s) reports nothing more,
// although libavformat hands back one last buffered packet before it fails.
void tst_FFmpegPlayer::killedSenderIsReportedOnce()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    FFmpegPlayer player;
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QSignalSpy lost(&player, &FFmpegPlayer::connectionLost);
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    sender.stop();
    QElapsedTimer t;
    t.start();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 6000);
    qInfo() << "loss reported" << t.elapsed() << "ms after the sender died";
    QTest::qWait(9000); // past the socket time-out's failed read
    QVERIFY(LogCapture::count(QStringLiteral("[FFmpegPlayer] av_read_frame 错误:")) >= 1);
    QCOMPARE(lost.count(), 1);
    player.stop();
}

// A frozen RTSP server over TCP: each read blocks until the 3 s socket
// time-out and libavformat then hands back what it still held. That packet
// is no sign of life, so the heartbeat reports the loss after its 3 s, not
// after two socket time-outs.
void tst_FFmpegPlayer::frozenRtspServerIsReportedByTheHeartbeat()
{
    RtspServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    FFmpegPlayer player;
    player.setRtspTransport(QStringLiteral("tcp"));
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QSignalSpy lost(&player, &FFmpegPlayer::connectionLost);
    QVERIFY(player.open(server.url()));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    const qint64 peer = childPid("rtsp_server.py");
    QVERIFY(peer > 0);
    QCOMPARE(::kill(pid_t(peer), SIGSTOP), 0);
    QElapsedTimer t;
    t.start();
    // The heartbeat's 3 s and its 1 s tick, with room for a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 5500);
    qInfo() << "frozen RTSP/TCP server reported after" << t.elapsed() << "ms";
    QTest::qWait(4000);
    ::kill(pid_t(peer), SIGCONT);
    QCOMPARE(lost.count(), 1);
    player.stop();
}

void tst_FFmpegPlayer::signOfLife_data()
{
    QTest::addColumn<qint64>("readMs");
    QTest::addColumn<bool>("previousFailed");
    QTest::addColumn<bool>("alive");
    QTest::newRow("steady stream") << qint64(30) << false << true;
    QTest::newRow("slow source, 1.9 s") << qint64(1900) << false << true;
    QTest::newRow("after a blocked read (socket time-out)") << qint64(3000) << false << false;
    QTest::newRow("after the UDP time-out") << qint64(10000) << false << false;
    QTest::newRow("right after a failed read") << qint64(0) << true << false;
}

void tst_FFmpegPlayer::signOfLife()
{
    QFETCH(qint64, readMs);
    QFETCH(bool, previousFailed);
    QFETCH(bool, alive);
    QCOMPARE(FFmpegPlayer::isSignOfLife(readMs, previousFailed), alive);
}

void tst_FFmpegPlayer::schemeIsLowerCasedOnlyWhenItIsOne_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("address");
    QTest::newRow("UDP") << "UDP://127.0.0.1:5000?X=Y" << "udp://127.0.0.1:5000?X=Y";
    QTest::newRow("Rtsp") << "Rtsp://Cam/Live" << "rtsp://Cam/Live";
    QTest::newRow("scheme with + - .") << "Srt+X.Y-z://H" << "srt+x.y-z://H";
    QTest::newRow("file path") << "/Data/Rec://A.ts" << "/Data/Rec://A.ts";
    QTest::newRow("relative path") << "Videos/A://B.TS" << "Videos/A://B.TS";
    QTest::newRow("leading digit") << "1UDP://x" << "1UDP://x";
    QTest::newRow("space") << "My Cam://x" << "My Cam://x";
    QTest::newRow("no scheme") << "/tmp/A.ts" << "/tmp/A.ts";
    QTest::newRow("only separator") << "://X" << "://X";
}

void tst_FFmpegPlayer::schemeIsLowerCasedOnlyWhenItIsOne()
{
    QFETCH(QString, url);
    QFETCH(QString, address);
    QCOMPARE(QString::fromUtf8(FFmpegPlayer::ffmpegAddress(url)), address);
}

// Passing each MPEG-TS packet on as a whole picture changes no picture:
// clean, resized mid-stream, truncated and corrupted streams decode to the
// same pictures as with the parser's own splitting.
void tst_FFmpegPlayer::wholePicturesComeOutUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("clean") << "clean";
    QTest::newRow("size change") << "resize";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("corrupted") << "corrupted";
}

void tst_FFmpegPlayer::wholePicturesComeOutUnchanged()
{
    QFETCH(QString, kind);
    QFile f(m_tsFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray ts = f.readAll();
    if (kind == QLatin1String("resize")) {
        const QString other = m_dir.filePath(QStringLiteral("small.ts"));
        QVERIFY(makeClip({"testsrc2=size=176x144:rate=25", "-t", "2", "-c:v", "libx264",
                          "-preset", "ultrafast", "-g", "25"}, other));
        QFile o(other);
        QVERIFY(o.open(QIODevice::ReadOnly));
        ts += o.readAll() + ts;
    }
    QRandomGenerator gen(7);
    if (kind == QLatin1String("truncated")) {
        QByteArray cut;
        for (int i = 0; i + 188 <= ts.size(); i += 188)
            cut += ts.mid(i, gen.bounded(10) == 0 ? int(gen.bounded(4, 188)) : 188);
        ts = cut;
    } else if (kind == QLatin1String("corrupted")) {
        for (int k = 0; k < 400; ++k)
            ts[int(gen.bounded(ts.size()))] = char(gen.bounded(256));
    }
    const QString path = m_dir.filePath(kind + QStringLiteral(".ts"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(ts);
    out.close();

    const QStringList split = decodedPictures(path, false);
    const QStringList whole = decodedPictures(path, true);
    qInfo().noquote() << kind << ":" << split.size() << "pictures parser-split," << whole.size() << "whole";
    QVERIFY(split.size() > 10);
    QCOMPARE(whole, split);
    if (kind == QLatin1String("resize")) {
        QVERIFY(split.first().startsWith(QLatin1String("320x240")));
        QVERIFY(split.filter(QStringLiteral("176x144")).size() > 10);
    }
}

// Pictures larger than the demuxer's 200 KiB PES pieces, and keyframes too
// large for a PES length beside pictures that carry one, all reach the
// screen whole: the same pictures, in order, as a normal decode of the file
// the sender streams, and no decoder complaint while playing.
void tst_FFmpegPlayer::largePicturesArriveWhole_data()
{
    QTest::addColumn<QStringList>("encode");
    QTest::addColumn<QStringList>("muxer");
    // Longer than the open's probe reads, so that the stream is seen live.
    const QStringList h264{"-t", "8", "-c:v", "libx264", "-preset", "ultrafast", "-tune",
                           "zerolatency"};
    QTest::newRow("1080p H.264, keyframes just over 200 KiB")
        << (QStringList{"testsrc2=size=1920x1080:rate=10"} + h264
            + QStringList{"-qp", "2", "-g", "3"})
        << QStringList();
    QTest::newRow("2160p H.264, every picture cut")
        << (QStringList{"testsrc2=size=3840x2160:rate=5"} + h264
            + QStringList{"-qp", "8", "-g", "3"})
        << QStringList();
    QTest::newRow("2160p H.265 with reordering")
        << QStringList{"testsrc2=size=3840x2160:rate=5", "-t", "8", "-c:v", "libx265",
                       "-preset", "ultrafast", "-x265-params", "qp=6:keyint=3:log-level=error"}
        << QStringList();
    QTest::newRow("720p with PES lengths, keyframes over 64 KiB")
        << (QStringList{"testsrc2=size=1280x720:rate=25"} + h264
            + QStringList{"-qp", "12", "-g", "10"})
        << QStringList{"-omit_video_pes_length", "0"};
}

void tst_FFmpegPlayer::largePicturesArriveWhole()
{
    QFETCH(QStringList, encode);
    QFETCH(QStringList, muxer);
    const QString clip = m_dir.filePath(QStringLiteral("large.ts"));
    QVERIFY(makeClip(encode + QStringList{"-pix_fmt", "yuv420p"}, clip));
    const QList<QByteArray> expected = convertedPictures(clip);
    QVERIFY(expected.size() >= 40);

    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender::Options o;
    o.inputFile = clip;
    o.muxerArgs = muxer;
    UdpTsSender sender(port, o);
    FFmpegPlayer player;
    QList<int> shown; // each picture as its place in the file
    connect(&player, &FFmpegPlayer::frameReady, this, [&](const QImage &image) {
        shown << int(expected.indexOf(rowsChecksum(image.constBits(), image.bytesPerLine(),
                                                   image.width(), image.height())));
    });
    QSignalSpy opened(&player, &FFmpegPlayer::openFinished);
    player.openAsync(UdpTsSender::receiverUrl(port));
    QTest::qWait(300); // the socket is bound before the first datagram
    QVERIFY2(sender.start(), qPrintable(sender.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 15000);
    QVERIFY(opened.at(0).at(1).toBool());
    // The probe of the open decodes the first cut pieces on its own; what
    // counts is what the player decodes.
    FfmpegLog::flushRepeats();
    LogCapture::clear();
    player.play();
    // A real event loop, which (unlike QTest::qWait's naps) takes each
    // hand-over the moment it is posted, as the interface's does.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!sender.isRunning())
            loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    QTest::qWait(500);
    const QStringList complaints = LogCapture::lines().filter(QStringLiteral("[FFmpeg]"));
    qInfo().noquote() << shown.size() << "of" << expected.size() << "pictures shown,"
                      << player.picturesConverted() << "converted," << complaints.size()
                      << "decoder complaints";
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(QLatin1Char('\n'))));
    // Nothing damaged, nothing twice, nothing out of order, and with the
    // receiving thread free nothing skipped: every picture converted is
    // shown, up to the last the demuxer released (it keeps the final one
    // until a next one begins; a decoder that reorders keeps a few more).
    // What the open's probe had buffered comes as a burst, of which the
    // newest is shown; the second half of the stream is seen live. There, on
    // a busy machine, a keyframe the demuxer releases only when the next
    // picture begins may be overtaken by it once in a while: at most 2 %.
    QVERIFY(!shown.isEmpty());
    QVERIFY(!shown.contains(-1)); // a damaged picture matches none of the file's
    QCOMPARE(player.picturesDelivered(), quint64(shown.size()));
    QVERIFY(player.picturesConverted() >= quint64(shown.size()));
    int gaps = 0;
    for (int i = 1; i < shown.size(); ++i) {
        QVERIFY2(shown.at(i) > shown.at(i - 1), qPrintable(QDebug::toString(shown)));
        if (shown.at(i - 1) >= expected.size() / 2)
            gaps += shown.at(i) - shown.at(i - 1) - 1;
    }
    qInfo() << player.picturesConverted() - quint64(shown.size()) << "overtaken in all," << gaps
            << "missing in the second half";
    QVERIFY2(gaps <= int(expected.size()) / 100 + 1, qPrintable(QDebug::toString(shown)));
    QVERIFY(shown.last() >= expected.size() - 4);
}

// Log lines are the literal and the values, separated by single spaces:
// no quotes, no escapes.
void tst_FFmpegPlayer::logLinesCarryNoQuotes()
{
    FFmpegPlayer player;
    QVERIFY(!player.open(RefusingPort::rtspUrl()));
    QVERIFY(!player.open(QStringLiteral("/nonexistent/clip.ts")));
    QVERIFY(player.open(m_tsFile));
    const QStringList lines = LogCapture::lines();
    QVERIFY(lines.contains(QStringLiteral("[FFmpegPlayer] 使用解码器: h264")));
    for (const QString &l : lines) {
        if (l.startsWith(QLatin1String("[FFmpegPlayer]")))
            QVERIFY2(!l.contains(QLatin1Char('"')), qPrintable(l));
    }
}

void tst_FFmpegPlayer::stopWhileReadBlocked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("rtsp over tcp") << "rtsp-tcp";
    QTest::newRow("rtsp over udp") << "rtsp-udp";
    QTest::newRow("udp mpeg-ts") << "udp";
}

// A frozen peer (SIGSTOP) leaves the decode task waiting inside
// av_read_frame; stop() must get it out through the interrupt callback.
void tst_FFmpegPlayer::stopWhileReadBlocked()
{
    QFETCH(QString, kind);
    std::unique_ptr<UdpTsSender> sender;
    std::unique_ptr<RtspServer> server;
    FFmpegPlayer player;
    QString url;
    if (kind == QLatin1String("udp")) {
        const quint16 port = UdpTsSender::freeUdpPort();
        sender = std::make_unique<UdpTsSender>(port);
        QVERIFY(sender->start());
        url = UdpTsSender::receiverUrl(port);
    } else {
        server = std::make_unique<RtspServer>();
        QVERIFY2(server->start(), qPrintable(server->errorString()));
        url = server->url();
        player.setRtspTransport(kind == QLatin1String("rtsp-tcp") ? QStringLiteral("tcp")
                                                                   : QStringLiteral("udp"));
    }
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QVERIFY(player.open(url));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    const qint64 peer = sender ? sender->processId() : childPid("rtsp_server.py");
    QVERIFY(peer > 0);
    QCOMPARE(::kill(pid_t(peer), SIGSTOP), 0);
    QTest::qWait(500);

    QElapsedTimer t;
    t.start();
    player.stop();
    const qint64 ms = t.elapsed();
    ::kill(pid_t(peer), SIGCONT);
    qInfo() << kind << "stop() with a blocked read took" << ms << "ms";
    QVERIFY2(ms < 500, qPrintable(QString::number(ms)));
    // libavformat often answers the abort with a flush of the packet its
    // parser still held; either way the decode thread reports the
    // interrupted read, at once.
    QTRY_COMPARE_WITH_TIMEOUT(LogCapture::count(QStringLiteral("[FFmpegPlayer] 读取被中断")), 1, 500);
    QTRY_COMPARE_WITH_TIMEOUT(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已结束")), 1, 500);
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 检测到停止标志，退出循环")), 0);
}

void tst_FFmpegPlayer::pauseResumesTheSameTask()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    FFmpegPlayer player;
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QSignalSpy state(&player, &FFmpegPlayer::playingStateChanged);
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);

    player.pause();
    QVERIFY(!player.isPlaying());
    QCOMPARE(state.last().at(0).toBool(), false);
    QTest::qWait(100);
    frames.clear();
    QTest::qWait(400);
    QCOMPARE(frames.count(), 0); // render timer stopped

    player.play();
    QVERIFY(player.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 3, 10000);
    // The idling task resumed; no second one was started on the contexts.
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已启动")), 1);
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已结束")), 0);
    player.play(); // already playing: nothing
    QCOMPARE(state.count(), 3);
    player.stop();
    QTRY_COMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已结束")), 1);
}

void tst_FFmpegPlayer::openOnPausedPlayerEndsTheTask()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    FFmpegPlayer player;
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    player.pause();
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    // The idling task was ended before the contexts were replaced.
    QTRY_COMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已结束")), 1);
    // Opening an opened (not playing) player replaces its contexts too.
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    frames.clear();
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已启动")), 2);
    // Destroying a paused player ends its task and frees its contexts.
    player.pause();
}

// A read that fails while the player is paused no longer ends the decode
// work: it used to leave its loop, and a play() in the instant before the
// task had finished started none, leaving "playing" with nothing decoding.
void tst_FFmpegPlayer::aReadFailingWhilePausedKeepsTheDecodeThread()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY(sender.start());
    FFmpegPlayer player;
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QVERIFY(player.open(UdpTsSender::receiverUrl(port)));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 10000);
    QVERIFY(sender.suspend());
    QTest::qWait(300);
    // The read waiting for the frozen sender comes back without a packet
    // while the player is paused.
    player.pause();
    QTest::qWait(1000);
    QVERIFY(sender.resume());
    player.play();
    frames.clear();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 5, 10000);
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 检测到停止标志，退出循环")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已结束")), 0);
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已启动")), 1);
    player.stop();
}

// ------------------------------------------------------------------- errors

void tst_FFmpegPlayer::openErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedPrefix");
    QTest::newRow("rtsp, nothing listens") << "rtsp-closed" << "无法打开视频流: ";
    // The forced MPEG-TS open needs no data; the probe would then run into
    // the fixed 10 s socket time-out several times, but the whole open gives
    // up once that time-out has passed in total.
    QTest::newRow("udp, nothing sent") << "udp-silent" << "无法获取流信息";
    QTest::newRow("udp, audio only") << "udp-audio" << "未找到视频流";
    QTest::newRow("file of garbage") << "garbage-file" << "无法打开视频流: ";
    QTest::newRow("missing file") << "missing-file" << "无法打开视频流: ";
}

void tst_FFmpegPlayer::openErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedPrefix);
    std::unique_ptr<UdpTsSender> sender;
    QString url;
    if (kind == QLatin1String("rtsp-closed")) {
        url = RefusingPort::rtspUrl();
    } else if (kind == QLatin1String("udp-silent")) {
        url = UdpTsSender::receiverUrl(UdpTsSender::freeUdpPort());
    } else if (kind == QLatin1String("udp-audio")) {
        const quint16 port = UdpTsSender::freeUdpPort();
        UdpTsSender::Options o;
        o.content = UdpTsSender::Content::AudioOnly;
        sender = std::make_unique<UdpTsSender>(port, o);
        QVERIFY(sender->start());
        url = UdpTsSender::receiverUrl(port);
    } else if (kind == QLatin1String("garbage-file")) {
        url = m_dir.filePath(QStringLiteral("garbage.bin"));
        QFile f(url);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray junk(64 * 1024, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (char &c : junk)
            c = char(gen.bounded(256));
        f.write(junk);
    } else {
        url = m_dir.filePath(QStringLiteral("nothing-here.ts"));
    }

    FFmpegPlayer player;
    QSignalSpy errors(&player, &FFmpegPlayer::errorOccurred);
    QElapsedTimer t;
    t.start();
    QVERIFY(!player.open(url));
    const qint64 ms = t.elapsed();
    qInfo() << kind << "failed after" << ms << "ms:" << errors.value(0).value(0);
    // open() runs on the GUI thread: a silent UDP source may hold it for the
    // 10 s budget (plus the one-second second probe), not for 40 s.
    if (kind.startsWith(QLatin1String("udp")))
        QVERIFY2(ms < 13000, qPrintable(QString::number(ms)));
    QCOMPARE(errors.count(), 1);
    const QString text = errors.at(0).at(0).toString();
    if (expectedPrefix.endsWith(QLatin1Char(' '))) {
        QVERIFY2(text.startsWith(expectedPrefix), qPrintable(text));
        QVERIFY(text.size() > expectedPrefix.size()); // FFmpeg's own reason follows
    } else {
        QCOMPARE(text, expectedPrefix);
    }
    if (kind == QLatin1String("udp-audio"))
        QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] UDP流未立即检测到视频流，等待...")), 1);

    // A failed open leaves nothing to play.
    errors.clear();
    player.play();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("播放器未初始化"));
    QVERIFY(!player.isPlaying());
}

void tst_FFmpegPlayer::playWithoutOpen()
{
    FFmpegPlayer player;
    QSignalSpy errors(&player, &FFmpegPlayer::errorOccurred);
    QSignalSpy state(&player, &FFmpegPlayer::playingStateChanged);
    player.play();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("播放器未初始化"));
    QCOMPARE(state.count(), 0);
    QVERIFY(!player.isPlaying());
    // stop() on a closed player still reports "not playing".
    player.stop();
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), false);
}

void tst_FFmpegPlayer::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage datagrams") << "garbage";
    QTest::newRow("truncated TS packets") << "truncated";
    QTest::newRow("TS with corrupted payload") << "corrupted";
}

// Broken streams are reported or decoded around, never a crash; the decode
// task stays alive until stop().
void tst_FFmpegPlayer::badInput()
{
    QFETCH(QString, kind);
    QFile f(m_tsFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray ts = f.readAll();
    QList<QByteArray> datagrams;
    QRandomGenerator gen(42);
    for (int i = 0; i + 1316 <= ts.size(); i += 1316) {
        QByteArray d = ts.mid(i, 1316);
        if (kind == QLatin1String("garbage")) {
            for (char &c : d)
                c = char(gen.bounded(256));
        } else if (kind == QLatin1String("truncated")) {
            d.truncate(int(gen.bounded(1, 1316))); // cut mid-packet
        } else {
            for (int k = 0; k < 40; ++k)
                d[int(gen.bounded(1316))] = char(gen.bounded(256));
        }
        datagrams.append(d);
    }
    const quint16 port = UdpTsSender::freeUdpPort();
    DatagramFeeder feeder(port, datagrams, 4);

    FFmpegPlayer player;
    QSignalSpy errors(&player, &FFmpegPlayer::errorOccurred);
    QSignalSpy frames(&player, &FFmpegPlayer::frameReady);
    QElapsedTimer t;
    t.start();
    const bool opened = player.open(UdpTsSender::receiverUrl(port));
    qInfo() << kind << "open:" << opened << "after" << t.elapsed() << "ms, errors:" << errors;
    if (!opened) {
        // Data that never makes a stream is given the same 10 s as silence.
        QVERIFY2(t.elapsed() < 13000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(errors.count(), 1);
        QVERIFY(!errors.at(0).at(0).toString().isEmpty());
        return;
    }
    player.play();
    QTest::qWait(2500);
    qInfo() << kind << "frames:" << frames.count();
    QVERIFY(player.isPlaying());
    QCOMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已结束")), 0);
    if (kind == QLatin1String("corrupted"))
        QVERIFY(frames.count() > 0);
    player.stop();
    QTRY_COMPARE(LogCapture::count(QStringLiteral("[FFmpegPlayer] 解码线程已结束")), 1);
}

QTEST_GUILESS_MAIN(tst_FFmpegPlayer)
#include "tst_ffmpegplayer.moc"
