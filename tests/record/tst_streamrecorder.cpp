// Local recording against real peers: the ffmpeg UDP MPEG-TS sender and
// GStreamer's RTSP server feed the video item, the recorder writes, and
// ffprobe/ffmpeg, independent readers, check what is on disk. The small
// disk is a tmpfs mounted in a mount namespace of the test's own (set up in
// main() while the process has one thread, so every thread sees it); where
// that is not permitted the full disk is a file size limit (RLIMIT_FSIZE).
#include "CMain.h"
#include "FileProbe.h"
#include "PacketTimeline.h"
#include "PodsimProcess.h"
#include "RtspServer.h"
#include "StreamHealth.h"
#include "StreamRecorder.h"
#include "TelemetryLog.h"
#include "UdpTsSender.h"
#include "VideoRenderer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavutil/avutil.h>
}

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <memory>

namespace {

// Set by main(): a 2 MB tmpfs of the test's own, empty if none could be mounted.
QString g_smallDisk;
// The same 2097152 bytes serve as the size of the tmpfs and as the file size limit. On the tmpfs
// every file written there shares them; under the limit each file may grow to them on its own.
constexpr qint64 kSmallDiskBytes = 2 * 1024 * 1024;

// Each step needs the one before it, and the first that fails ends the function with g_smallDisk
// still empty. That is no error here: the tests that need a mount read the empty string and skip
// their row.
void mountSmallDisk()
{
    // The process id keeps two runs at once from sharing a mount point. Both calls are static, so
    // they work although no application object exists yet.
    const QByteArray dir = QDir::temp().filePath(QStringLiteral("podscope-smalldisk-%1")
                                                      .arg(QCoreApplication::applicationPid()))
                               .toLocal8Bit();
    // A new mount namespace still shares mount events with its parent where "/" is a shared mount.
    // Marking the whole tree private first keeps the tmpfs below from showing up in the rest of
    // the system.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    const QByteArray options = "size=" + QByteArray::number(kSmallDiskBytes);
    // The name is set only after the mount succeeded, so a non-empty g_smallDisk also tells
    // unwritableFolder() that this process may mount.
    if (mount("tmpfs", dir.constData(), "tmpfs", 0, options.constData()) == 0)
        g_smallDisk = QString::fromLocal8Bit(dir);
}

// One live sender and what a test must know of it. After start() just one of udp and rtsp is set,
// and tests look at udp to tell which. The source owns its sender, so it has to outlive the
// playing it feeds.
struct Source
{
    std::unique_ptr<UdpTsSender> udp;
    std::unique_ptr<RtspServer> rtsp;
    QString url;
    QString codec;

    // Port 0 picks a free UDP port. A given port lets a test bring the sender back at the address
    // the player already has open. The RTSP branch ignores the argument, so a restart there goes
    // through RtspServer::Options instead.
    bool start(const QString &kind, quint16 port = 0)
    {
        if (kind == QLatin1String("rtsp")) {
            rtsp = std::make_unique<RtspServer>();
            codec = QStringLiteral("h264");
            const bool ok = rtsp->start();
            url = rtsp->url();
            return ok;
        }
        UdpTsSender::Options o;
        o.codec = kind == QLatin1String("udp-h265") ? UdpTsSender::Codec::H265 : UdpTsSender::Codec::H264;
        // These are ffprobe's names, since the tests compare them with what the probe reports:
        // H.265 is "hevc" there.
        codec = o.codec == UdpTsSender::Codec::H265 ? QStringLiteral("hevc") : QStringLiteral("h264");
        if (!port)
            port = UdpTsSender::freeUdpPort();
        // The new sender is built before the old one is destroyed, so a restart on the same port
        // has to stop the old one first, as streamLossMidRecording() does.
        udp = std::make_unique<UdpTsSender>(port, o);
        url = UdpTsSender::receiverUrl(port);
        return udp->start();
    }
};

// Absolute paths in name order. Recordings are named by their start time, so files from different
// seconds come out in the order they were begun. A folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder, const QString &pattern)
{
    QStringList out;
    for (const QFileInfo &fi : QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Name))
        out << fi.absoluteFilePath();
    return out;
}

// A folder that can never be made, even by root: its parent is a file.
QString folderThroughAFile(const QTemporaryDir &dir)
{
    // Opening for writing creates the file, and it is closed when this object goes out of scope.
    // The file itself stays until the temporary folder is removed, so the path returned keeps
    // leading through it.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    if (!blocker.open(QIODevice::WriteOnly))
        return QString();
    return blocker.fileName() + QStringLiteral("/recordings");
}

// The mean difference of the colour channels of two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Format_RGB32 holds four bytes a pixel, which is what lets the rows below be read as QRgb
    // whatever format the pictures came in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    // Every fourth row and column is enough: a 640x360 picture gives 90 x 160 = 14400 samples. The
    // bounds come from the first picture alone, so the second must be at least as large.
    for (int row = 0; row < x.height(); row += 4) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); col += 4)
            sum += qAbs(qRed(p[col]) - qRed(q[col])) + qAbs(qGreen(p[col]) - qGreen(q[col]))
                   + qAbs(qBlue(p[col]) - qBlue(q[col]));
    }
    // Three channels for each sample, so 640x360 divides by 3 x 90 x 160 = 43200. The result runs
    // from 0 for equal pictures to 255. The divisor matches the samples taken when both sides are
    // multiples of four.
    return double(sum) / (3.0 * (x.height() / 4) * (x.width() / 4));
}

// The pictures per second the senders produce.
constexpr int kFps = 25;

} // namespace

// Qt Test runs the slots in the order declared and calls each one once for every row its "_data"
// slot adds. The slots share no members; each builds its own source, player and recorder, so what
// carries over is process-wide: the small disk, signal handling and resource limits.
class tst_StreamRecorder : public QObject
{
    Q_OBJECT

private slots:
    void timeline_data();
    void timeline();
    void names_data();
    void names();
    void failureOf_data();
    void failureOf();
    void srtTime_data();
    void srtTime();
    void recordsWhatArrives_data();
    void recordsWhatArrives();
    void playsAfterSigkill();
    void streamLossMidRecording_data();
    void streamLossMidRecording();
    void fullDiskStopsCleanly_data();
    void fullDiskStopsCleanly();
    void unwritableFolder_data();
    void unwritableFolder();
    void telemetrySidecars();
    void snapshot_data();
    void snapshot();

private:
    // A playing item with a recorder on it; false if the stream did not start.
    bool startRecording(VideoRenderer &video, StreamRecorder &recorder, const QString &url,
                        const QString &folder);
};

// Each row is one stream of three packets, written flat: three numbers a packet going in, two
// coming out. At 90 kHz one millisecond is 90 ticks, so a 40 ms picture step is 3600.
void tst_StreamRecorder::timeline_data()
{
    QTest::addColumn<QList<qint64>>("in");  // pts, dts, arrival ms; 90 kHz
    QTest::addColumn<QList<qint64>>("out"); // pts, dts ms
    const qint64 N = AV_NOPTS_VALUE;
    // The first time becomes zero: 93600 - 90000 = 3600 ticks, which is 40 ms.
    QTest::newRow("steady from zero")
        << QList<qint64>{90000, 90000, 0, 93600, 93600, 40, 97200, 97200, 80}
        << QList<qint64>{0, 0, 40, 40, 80, 80};
    // The first packet's dts is the zero, not its pts, so the pts of 3600 stays 40 ms ahead. The
    // second packet gives 14400 / 90 = 160 over 3600 / 90 = 40.
    QTest::newRow("reordered pictures keep pts >= dts")
        << QList<qint64>{3600, 0, 0, 14400, 3600, 40, 7200, 7200, 80}
        << QList<qint64>{40, 0, 160, 40, 80, 80};
    // The second packet has no times and arrives 140 - 100 = 40 ms after the first, so it gets 40.
    // The third has its own again, and 7200 / 90 = 80 fits on without a jump.
    QTest::newRow("missing times continue by arrival")
        << QList<qint64>{0, 0, 100, N, N, 140, 7200, 7200, 180}
        << QList<qint64>{0, 0, 40, 40, 80, 80};
    // From 10 s the clock falls to 40 ms. The packet arrived 40 ms later, so it gets 40, and the
    // new clock counts on from there: 7200 - 3600 ticks add another 40.
    QTest::newRow("clock jumps back: continues by arrival")
        << QList<qint64>{900000, 900000, 0, 3600, 3600, 40, 7200, 7200, 80}
        << QList<qint64>{0, 0, 40, 40, 80, 80};
    // The clock leaps by 100 s while only 40 ms pass between arrivals, so the leap is left out of
    // the file.
    QTest::newRow("clock jumps ahead: continues by arrival")
        << QList<qint64>{0, 0, 0, 9000000, 9000000, 40, 9003600, 9003600, 80}
        << QList<qint64>{0, 0, 40, 40, 80, 80};
    // The second packet repeats the first in time and arrival and is moved up by 1 ms, because dts
    // must rise strictly. The third still lands on 40, so the nudge does not shift what follows.
    QTest::newRow("repeated time still increases")
        << QList<qint64>{0, 0, 0, 0, 0, 0, 3600, 3600, 40}
        << QList<qint64>{0, 0, 1, 1, 40, 40};
}

// One timeline takes the whole row, as each result depends on the packets before it. For the
// packet at in[3] the expected pair is at out[2] and out[3], which is what i / 3 * 2 works out.
void tst_StreamRecorder::timeline()
{
    QFETCH(QList<qint64>, in);
    QFETCH(QList<qint64>, out);
    PacketTimeline t(1, 90000);
    for (int i = 0; i < in.size(); i += 3) {
        const PacketTimeline::Times got = t.next(in[i], in[i + 1], in[i + 2]);
        QCOMPARE(got.pts, out[i / 3 * 2]);
        QCOMPARE(got.dts, out[i / 3 * 2 + 1]);
    }
    // Telemetry 25 ms after the last packet falls 25 ms after its time.
    QCOMPARE(t.videoTimeAt(in[in.size() - 1] + 25), out.last() + 25);
}

void tst_StreamRecorder::names_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList() << QStringLiteral("20270102-031405");
    QTest::newRow("taken once") << QStringList{QStringLiteral("20270102-031405")}
                                << QStringLiteral("20270102-031405-2");
    QTest::newRow("taken twice")
        << QStringList{QStringLiteral("20270102-031405"), QStringLiteral("20270102-031405-2")}
        << QStringLiteral("20270102-031405-3");
}

void tst_StreamRecorder::names()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    // The 999 ms show that the name cuts the time to whole seconds: 3:14:05.999 gives 031405, not
    // 031406.
    const QDateTime start(QDate(2027, 1, 2), QTime(3, 14, 5, 999));
    // The callback tells whether a name is in use, so the search for a free one runs here without
    // a disk. The first suffix tried is "-2".
    QCOMPARE(StreamRecorder::baseName(start, [&](const QString &n) { return taken.contains(n); }),
             expected);
}

void tst_StreamRecorder::failureOf_data()
{
    QTest::addColumn<int>("averror");
    QTest::addColumn<int>("expected");
    QTest::newRow("no space") << AVERROR(ENOSPC) << int(StreamRecorder::DiskFull);
    QTest::newRow("quota") << AVERROR(EDQUOT) << int(StreamRecorder::DiskFull);
    QTest::newRow("size limit") << AVERROR(EFBIG) << int(StreamRecorder::FileTooLarge);
    QTest::newRow("permission") << AVERROR(EACCES) << int(StreamRecorder::FolderNotWritable);
    QTest::newRow("read-only") << AVERROR(EROFS) << int(StreamRecorder::FolderNotWritable);
    // This is the error that a path through a plain file gives; unwritableFolder() goes the same
    // way with a real recorder.
    QTest::newRow("not a folder") << AVERROR(ENOTDIR) << int(StreamRecorder::FolderNotWritable);
    QTest::newRow("i/o") << AVERROR(EIO) << int(StreamRecorder::WriteFailed);
    // FFmpeg's own codes are tags and not negated errno values, so they match none of the cases
    // above and land in the general failure.
    QTest::newRow("ffmpeg's own") << AVERROR_INVALIDDATA << int(StreamRecorder::WriteFailed);
}

void tst_StreamRecorder::failureOf()
{
    QFETCH(int, averror);
    QFETCH(int, expected);
    QCOMPARE(int(StreamRecorder::failureOf(averror)), expected);
}

void tst_StreamRecorder::srtTime_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00,000");
    // 3723004 = 1 x 3600000 + 2 x 60000 + 3 x 1000 + 4.
    QTest::newRow("mixed") << qint64(3723004) << QStringLiteral("01:02:03,004");
    // Hours do not wrap at 24 or at 100; the field grows to three digits instead.
    QTest::newRow("over a day of hours") << qint64(100 * 3600000LL) << QStringLiteral("100:00:00,000");
    QTest::newRow("negative clamps") << qint64(-5) << QStringLiteral("00:00:00,000");
}

void tst_StreamRecorder::srtTime()
{
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QCOMPARE(TelemetryLog::srtTime(ms), expected);
}

bool tst_StreamRecorder::startRecording(VideoRenderer &video, StreamRecorder &recorder,
                                        const QString &url, const QString &folder)
{
    video.setSource(url);
    recorder.setFolder(folder);
    recorder.setVideo(&video);
    video.play();
    recorder.start();
    // The recorder gets a file name only once a file is begun, which needs the stream to arrive
    // first. So true means that writing has started, and false covers both a stream that never
    // came and a recorder that failed. The wait runs the event loop, which delivers the signals.
    return QTest::qWaitFor([&] { return !recorder.fileName().isEmpty(); }, 20000);
}

void tst_StreamRecorder::recordsWhatArrives_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("udp h264") << QStringLiteral("udp-h264");
    QTest::newRow("udp h265") << QStringLiteral("udp-h265");
    QTest::newRow("rtsp h264") << QStringLiteral("rtsp");
}

void tst_StreamRecorder::recordsWhatArrives()
{
    QFETCH(QString, kind);
    Source source;
    QVERIFY(source.start(kind));
    QTemporaryDir dir;
    VideoRenderer video;
    StreamRecorder recorder;
    QSignalSpy closed(&recorder, &StreamRecorder::fileClosed);
    QVERIFY(startRecording(video, recorder, source.url, dir.path()));
    QCOMPARE(recorder.progressInterval(), StreamRecorder::kProgressIntervalMs);
    // The clock starts after the file is begun, so the time the stream took to connect does not
    // count as recorded time.
    QElapsedTimer recorded;
    recorded.start();
    QTest::qWait(4000);
    QVERIFY(recorder.bytes() > 0);
    recorder.stop();
    // Read before the wait for the close, or the time spent finishing the file would widen the
    // span expected below.
    const qint64 wallMs = recorded.elapsed();
    // stop() only asks for the end. The file has its trailer and its final size once fileClosed
    // has come, so nothing on disk is looked at before this.
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
    QCOMPARE(recorder.progressInterval(), 0);

    const QString file = recorder.fileName();
    QCOMPARE(closed.first().first().toString(), file);
    QVERIFY(file.endsWith(QLatin1String(".mkv")));
    const FileProbe::Result r = FileProbe::probe(file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.codec, source.codec);
    QCOMPARE(r.width, 640);
    QCOMPARE(r.height, 360);
    QVERIFY(r.dtsIncreasing());
    QVERIFY(r.keyPackets >= 1);
    // Closed with its trailer: the file states its duration.
    QVERIFY(r.formatDurationS > 0);
    // Every picture sent while recording is in the file: as many packets as
    // the span holds pictures, and the span as long as the recording ran,
    // less the wait for the first key picture (at most one second).
    const double expected = r.spanMs() * kFps / 1000.0 + 1;
    // n pictures span n - 1 gaps, hence the + 1: a span of 4000 ms at 25 a second expects 101
    // packets, and 98 to 104 pass.
    QVERIFY2(qAbs(r.ptsMs.size() - expected) <= 3,
             qPrintable(QStringLiteral("%1 packets over %2 ms").arg(r.ptsMs.size()).arg(r.spanMs())));
    // With 4000 ms on the clock, 2400 to 4200 pass. The lower side holds the one second for the
    // key picture and 600 ms of slack.
    QVERIFY2(r.spanMs() >= wallMs - 1600 && r.spanMs() <= wallMs + 200,
             qPrintable(QStringLiteral("span %1 ms, recorded %2 ms").arg(r.spanMs()).arg(wallMs)));
    QCOMPARE(recorder.droppedPackets(), 0);
    // The byte count has to include what closing adds, as it is compared with the finished file.
    QCOMPARE(recorder.bytes(), QFileInfo(file).size());
    bool ok = false;
    const QString errors = FileProbe::decodeErrors(file, &ok);
    QVERIFY(ok);
    // A datagram lost on a busy machine shows as one damaged picture; a
    // file cut wrongly would show many.
    QVERIFY2(errors.count(QLatin1Char('\n')) < 2, qPrintable(errors));
    // Dropping the four characters of ".mkv" gives the name all three files share. No controller
    // is set in this test, so the telemetry files are made even when no telemetry comes.
    QVERIFY(QFileInfo::exists(file.chopped(4) + QStringLiteral(".srt")));
    QVERIFY(QFileInfo::exists(file.chopped(4) + QStringLiteral(".csv")));
}

// The recorder runs in a process of its own because SIGKILL cannot be caught: no destructor runs
// and no trailer is written, and what is on disk has to be readable as it stands.
void tst_StreamRecorder::playsAfterSigkill()
{
    Source source;
    QVERIFY(source.start(QStringLiteral("udp-h264")));
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // Only the child's errors are passed through; its standard output stays on the pipe, where the
    // wait below reads it.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(RECORD_CHILD_PATH), {source.url, dir.path()});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    // The condition is evaluated again and again, so the output is gathered in one buffer; the
    // word may arrive in pieces.
    QTRY_VERIFY_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains("RECORDING"), 20000);
    QTest::qWait(5000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(5000));

    const QStringList files = filesIn(dir.path(), QStringLiteral("*.mkv"));
    QCOMPARE(files.size(), 1);
    const FileProbe::Result r = FileProbe::probe(files.first());
    // Packets are asked for here and not r.ok or a duration, as the file was never closed.
    QVERIFY2(!r.ptsMs.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.codec, QStringLiteral("h264"));
    QVERIFY(r.dtsIncreasing());
    // Five seconds recorded; at most the last cluster (one second) is lost.
    QVERIFY2(r.spanMs() >= 3000, qPrintable(QString::number(r.spanMs())));
    bool ok = false;
    // The error lines are left unread, since the cut-off end may well cause some. The file only
    // has to be readable.
    FileProbe::decodeErrors(files.first(), &ok);
    QVERIFY(ok);
    // The telemetry files were begun and flushed as they went.
    QVERIFY(QFile(files.first().chopped(4) + QStringLiteral(".csv")).size() > 0);
}

void tst_StreamRecorder::streamLossMidRecording_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("files");
    // The UDP socket stays open: the sender's next packets resume the same
    // stream, and so the same file. An RTSP session ends with its server:
    // the reopened stream goes into a next file.
    QTest::newRow("udp sender restarted") << QStringLiteral("udp-h264") << 1;
    QTest::newRow("rtsp server restarted") << QStringLiteral("rtsp") << 2;
}

void tst_StreamRecorder::streamLossMidRecording()
{
    QFETCH(QString, kind);
    QFETCH(int, files);
    Source source;
    QVERIFY(source.start(kind));
    QTemporaryDir dir;
    VideoRenderer video;
    video.setReconnectInterval(1000);
    video.setMaxReconnectAttempts(30);
    StreamRecorder recorder;
    QSignalSpy closed(&recorder, &StreamRecorder::fileClosed);
    QVERIFY(startRecording(video, recorder, source.url, dir.path()));
    QTest::qWait(2000);
    // These spies start after the recording has begun, so they count the outage made below and
    // nothing from the first connection.
    QSignalSpy lost(&video, &VideoRenderer::connectionLost);
    QSignalSpy restored(&video, &VideoRenderer::connectionRestored);
    if (source.udp) {
        const quint16 port = source.udp->port();
        source.udp->stop();
        // The loss must be noticed before the sender returns. If it came back sooner, the player
        // might see only a short gap and there would be no reconnect to test.
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
        QVERIFY(source.start(kind, port));
    } else {
        RtspServer::Options o;
        o.port = source.rtsp->port();
        source.rtsp->stop();
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
        // The new server takes the old one's port because the player keeps trying the same URL.
        source.rtsp = std::make_unique<RtspServer>(o);
        QVERIFY(source.rtsp->start());
    }
    QTRY_VERIFY_WITH_TIMEOUT(restored.size() > 0, 30000);
    QTest::qWait(3000);
    // Nobody called start() again: the recording has to last through the outage by itself.
    QVERIFY(recorder.isRecording());
    recorder.stop();
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), files, 10000);

    const QStringList written = filesIn(dir.path(), QStringLiteral("*.mkv"));
    QCOMPARE(written.size(), files);
    // Spans are added up file by file, so in the RTSP row the time between the two files does not
    // count.
    qint64 span = 0;
    for (const QString &f : written) {
        const FileProbe::Result r = FileProbe::probe(f);
        QVERIFY2(r.ok, qPrintable(f + QLatin1Char(' ') + r.error));
        QVERIFY(r.dtsIncreasing());
        span += r.spanMs();
        bool ok = false;
        const QString errors = FileProbe::decodeErrors(f, &ok);
        QVERIFY(ok);
        QVERIFY2(errors.count(QLatin1Char('\n')) < 2, qPrintable(errors));
    }
    // Both sides of the outage are kept.
    QVERIFY2(span >= 3500, qPrintable(QString::number(span)));
}

void tst_StreamRecorder::fullDiskStopsCleanly_data()
{
    QTest::addColumn<bool>("tmpfs");
    QTest::newRow("2 MB tmpfs") << true;
    QTest::newRow("file size limit") << false;
}

void tst_StreamRecorder::fullDiskStopsCleanly()
{
    QFETCH(bool, tmpfs);
    if (tmpfs && g_smallDisk.isEmpty())
        QSKIP("no mount namespace here: the file size limit row stands for the full disk");
    QTemporaryDir scratch;
    // The folder on the tmpfs does not exist yet, so the recorder has to make it. It can also be
    // removed as a whole afterwards, which the mount point cannot.
    const QString folder = tmpfs ? g_smallDisk + QStringLiteral("/rec") : scratch.path();
    Source source;
    QVERIFY(source.start(QStringLiteral("udp-h264")));
    VideoRenderer video;
    StreamRecorder recorder;
    QSignalSpy failure(&recorder, &StreamRecorder::failureChanged);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with EFBIG instead, and that is the error failureOf() maps to FileTooLarge.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    if (!tmpfs) {
        rlimit small = old;
        // Only the soft limit is lowered. The hard one stays, so an ordinary user can raise the
        // soft limit back.
        small.rlim_cur = kSmallDiskBytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // The outcomes are kept in variables because QVERIFY returns from the function when it fails.
    // Checked here, a failure would leave the limit in force for every later test.
    const bool started = startRecording(video, recorder, source.url, folder);
    const bool failed = started && QTest::qWaitFor([&] { return failure.size() > 0; }, 60000);
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(started);
    QVERIFY(failed);
    QCOMPARE(int(recorder.failure()),
             int(tmpfs ? StreamRecorder::DiskFull : StreamRecorder::FileTooLarge));
    QVERIFY(!recorder.failureDetail().isEmpty());
    QVERIFY(!recorder.isRecording());
    // Nothing else is disturbed: the picture keeps coming.
    QVERIFY(video.isPlaying());
    const qint64 before = video.health()->picturesShown();
    QTRY_VERIFY(video.health()->picturesShown() > before + 5);
    // What was written plays.
    const FileProbe::Result r = FileProbe::probe(recorder.fileName());
    // More than 25 packets means over a second of video was kept before the disk filled.
    QVERIFY2(r.ptsMs.size() > kFps, qPrintable(r.error));
    QVERIFY(r.dtsIncreasing());
    bool ok = false;
    FileProbe::decodeErrors(recorder.fileName(), &ok);
    QVERIFY(ok);
    // The tmpfs lasts as long as the process, so its 2 MB are given back for whatever runs next.
    if (tmpfs) {
        QDir(folder).removeRecursively();
    }
}

void tst_StreamRecorder::unwritableFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("path through a file") << QStringLiteral("file");
    QTest::newRow("read-only file system") << QStringLiteral("readonly");
}

void tst_StreamRecorder::unwritableFolder()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString folder;
    if (kind == QLatin1String("file")) {
        folder = folderThroughAFile(dir);
        QVERIFY(!folder.isEmpty());
    } else {
        if (g_smallDisk.isEmpty())
            QSKIP("no mount namespace here to mount a read-only file system");
        folder = dir.filePath(QStringLiteral("ro"));
        QDir().mkpath(folder);
        // A read-only mount turns away root as well, which permission bits would not. The folder
        // was made first, as a mount needs an existing directory.
        QVERIFY(mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", MS_RDONLY, "size=64k") == 0);
    }
    Source source;
    QVERIFY(source.start(QStringLiteral("udp-h264")));
    VideoRenderer video;
    StreamRecorder recorder;
    QSignalSpy failure(&recorder, &StreamRecorder::failureChanged);
    // These are the steps of startRecording() without its wait, since no file name will ever come
    // here.
    video.setSource(source.url);
    recorder.setFolder(folder);
    recorder.setVideo(&video);
    video.play();
    recorder.start();
    QTRY_COMPARE_WITH_TIMEOUT(failure.size(), 1, 20000);
    QCOMPARE(int(recorder.failure()), int(StreamRecorder::FolderNotWritable));
    QVERIFY(recorder.failureDetail().contains(folder));
    QVERIFY(!recorder.isRecording());
    // The failure may be reported before the first picture is shown, so the player gets its own
    // time to prove it is unaffected.
    QTRY_VERIFY_WITH_TIMEOUT(video.isPlaying() && video.health()->picturesShown() > 0, 20000);
    // Unmounted before the temporary folder's destructor runs, which could not remove a directory
    // that is still a mount point.
    if (kind != QLatin1String("file"))
        umount(folder.toLocal8Bit().constData());
}

void tst_StreamRecorder::telemetrySidecars()
{
    PodsimProcess pod;
    // Port 0 leaves the choice to the system, and pod.port() tells it. The test counts the "-> "
    // marks in the pod's output as frames sent, so that output is part of the check.
    QVERIFY2(pod.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--rate"),
                        QStringLiteral("10"), QStringLiteral("-v")}),
             qPrintable(pod.output()));
    Source source;
    QVERIFY(source.start(QStringLiteral("udp-h264")));
    QTemporaryDir dir;
    VideoRenderer video;
    StreamRecorder recorder;
    CMain main;
    recorder.setController(&main);
    recorder.setLanguage(1);
    // The recording runs before the link is opened, so that no frame can come ahead of the file.
    QVERIFY(startRecording(video, recorder, source.url, dir.path()));
    QSignalSpy replies(&main, &CMain::telemetryReceived);
    // Every telemetry frame the pod sends to this connection falls into the file.
    QVERIFY(main.connectTCP(QStringLiteral("127.0.0.1"), pod.port()));
    QTest::qWait(1000);
    // Pitch comes first here, while the rows hold yaw before pitch: f[3] is checked for 30 and
    // f[4] for -45.
    main.gimbalSetToPitchYaw(-45, 30);
    QTest::qWait(2500);
    main.disconnect();
    // Gives frames already received time to go through the event loop and into the file before it
    // is closed.
    QTest::qWait(300);
    recorder.stop();
    // Attached after stop(), this spy counts on fileClosed coming later from the event loop and
    // not from within stop().
    QSignalSpy closed(&recorder, &StreamRecorder::fileClosed);
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
    const QString base = recorder.fileName().chopped(4);

    const int sent = pod.output().count(QStringLiteral("-> "));
    QFile csv(base + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QList<QByteArray> rows = csv.readAll().split('\n');
    // The newline at the end of the last row leaves an empty piece after the split, which would
    // count as a row.
    rows.removeAll(QByteArray());
    QCOMPARE(rows.takeFirst(), TelemetryLog::csvHeader().trimmed());
    // Ten frames a second over the 3.5 s connected make about 35. The lower limit also keeps the
    // row checks below from passing on an almost empty file.
    QVERIFY(sent >= 30);
    // One row for every reply the controller took; of what the pod sent,
    // only a frame still on its way when the link closed may be missing.
    QCOMPARE(rows.size(), int(replies.size()));
    QVERIFY2(rows.size() == sent || rows.size() == sent - 1,
             qPrintable(QStringLiteral("%1 rows, %2 sent").arg(rows.size()).arg(sent)));
    qint64 lastReceive = -1;
    bool reachedTarget = false;
    for (const QByteArray &row : rows) {
        const QList<QByteArray> f = row.split(',');
        QCOMPARE(f.size(), 13);
        // Receive times must rise strictly, so two rows with the same time fail as well.
        QVERIFY(f[1].toLongLong() > lastReceive);
        lastReceive = f[1].toLongLong();
        QVERIFY(f[0].toLongLong() >= 0);
        reachedTarget = reachedTarget || (f[3].toDouble() == 30.0 && f[4].toDouble() == -45.0);
    }
    QVERIFY(reachedTarget);

    // The subtitles read back: numbered cues in time order, at least one a
    // second, the commanded attitude shown once reached.
    QFile srt(base + QStringLiteral(".srt"));
    QVERIFY(srt.open(QIODevice::ReadOnly));
    const QStringList cues = QString::fromUtf8(srt.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    QVERIFY(cues.size() >= 4);
    QString previousEnd = QStringLiteral("00:00:00,000");
    for (int i = 0; i < cues.size(); ++i) {
        const QStringList lines = cues[i].split(QLatin1Char('\n'));
        // A cue is its number, its time line and four lines of text. The blank line between cues
        // went with the split.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], QString::number(i + 1));
        const QStringList times = lines[1].split(QStringLiteral(" --> "));
        QCOMPARE(times.size(), 2);
        // Comparing as text gives time order, because every field is zero-padded to a fixed width.
        // Cues may touch but not overlap, and none may be empty.
        QVERIFY(times[0] >= previousEnd && times[1] > times[0]);
        previousEnd = times[1];
    }
    QVERIFY(cues.last().contains(QStringLiteral("Yaw 30.00°  Pitch -45.00°")));
    // Players read it too.
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), srt.fileName()});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("subrip"));
}

void tst_StreamRecorder::snapshot_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("written") << true;
    QTest::newRow("folder through a file") << false;
}

void tst_StreamRecorder::snapshot()
{
    QFETCH(bool, writable);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("shots"));
    if (!writable) {
        folder = folderThroughAFile(dir);
        QVERIFY(!folder.isEmpty());
    }
    Source source;
    QVERIFY(source.start(QStringLiteral("udp-h264")));
    VideoRenderer video;
    video.setSize(QSizeF(160, 90)); // the item's size is not the picture's
    StreamRecorder recorder;
    recorder.setVideo(&video);
    recorder.setFolder(folder);
    QVERIFY(!recorder.snapshot()); // nothing on screen yet
    video.setSource(source.url);
    video.play();
    QTRY_VERIFY_WITH_TIMEOUT(video.health()->picturesShown() > 0, 20000);
    PodReplies::Telemetry t;
    t.yaw = 12.5;
    t.pitch = -30.25;
    t.laserDistance = 812.5;
    // Seven decimals have to come back from the JSON unchanged; a value cut to fewer digits would
    // fail the comparison at the end.
    t.targetLatitude = 30.1234567;
    recorder.addTelemetry(t);
    QSignalSpy saved(&recorder, &StreamRecorder::snapshotSaved);
    QSignalSpy failed(&recorder, &StreamRecorder::snapshotFailed);
    // Taken right before the snapshot with no event loop run in between, so the two are at most
    // about a picture apart.
    const QImage shown = FFmpegPlayer::fullSizeImage(video.shownPicture().get());
    QVERIFY(recorder.snapshot());
    // Waiting for either signal ends the test at once when the wrong one comes, rather than after
    // a timeout.
    QTRY_COMPARE(saved.size() + failed.size(), 1);
    if (!writable) {
        QCOMPARE(failed.first().first().toInt(), int(StreamRecorder::FolderNotWritable));
        return;
    }
    const QString path = saved.first().first().toString();
    const QImage png(path);
    QCOMPARE(png.size(), QSize(640, 360));
    // The picture on screen then, or the one after it: the test picture
    // moves little in 40 ms.
    QCOMPARE(shown.size(), png.size());
    // Out of 255. It leaves room for the small movement of one picture step, while a different or
    // blank picture should differ by far more.
    QVERIFY(meanDifference(png, shown) < 8);
    QFile json(path.chopped(4) + QStringLiteral(".json"));
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
    QCOMPARE(o.value(QStringLiteral("width")).toInt(), 640);
    QCOMPARE(o.value(QStringLiteral("yaw")).toDouble(), 12.5);
    QCOMPARE(o.value(QStringLiteral("pitch")).toDouble(), -30.25);
    QCOMPARE(o.value(QStringLiteral("laserDistance")).toDouble(), 812.5);
    QCOMPARE(o.value(QStringLiteral("targetLatitude")).toDouble(), 30.1234567);
}

int main(int argc, char *argv[])
{
    // unshare() moves only the calling thread into the new namespace, and threads made later
    // inherit it. QGuiApplication may start threads of its own, and those would still see the old
    // mounts if this came second.
    mountSmallDisk(); // before any thread exists
    QGuiApplication app(argc, argv);
    tst_StreamRecorder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_streamrecorder.moc"
