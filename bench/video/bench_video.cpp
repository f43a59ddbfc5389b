// Video benchmark: a real ffmpeg sender on loopback, played by FFmpegPlayer
// inside a VideoRenderer in a real window, against the floor of a bare
// single-threaded ffmpeg decode of the same stream. Prints figures only.
#include "BareDecoder.h"
#include "BenchProbes.h"
#include "BenchRenderer.h"
#include "GlassSender.h"
#include "QuickBackend.h"
#include "ScreenProbe.h"
#include "StreamRecorder.h"
#include "UdpTsSender.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// ---- process figures -------------------------------------------------------

qint64 processCpuNs()
{
    // RUSAGE_SELF adds up the threads of this process and leaves out running children, so the
    // ffmpeg that runFloor() starts is not charged to the player. A time of 1 s and 250000 us
    // becomes 1250000000 ns.
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    auto ns = [](const timeval &tv) { return qint64(tv.tv_sec) * 1000000000 + qint64(tv.tv_usec) * 1000; };
    return ns(ru.ru_utime) + ns(ru.ru_stime);
}

// Returns one field of this process's status in KiB: "VmRSS" finds the line "VmRSS: 51200 kB" and
// gives 51200. An unreadable file or an absent field gives -1.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // With the colon a name has to match as a whole, not as the start of a longer field name.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// utime + stime of a /proc/<...>/stat line, in seconds; the command name may hold spaces.
double statCpuSeconds(const QByteArray &stat, QByteArray *comm = nullptr)
{
    // The name ends at the last closing bracket, since it may hold brackets itself: "7 (a) b) S"
    // yields the name "a) b".
    const int open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < 0)
        return -1;
    if (comm)
        *comm = stat.mid(open + 1, close - open - 1);
    // Skipping the bracket and the space after it makes the state letter element 0, which the
    // indexes below rely on.
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    // After the name: state(0) ... utime(11) stime(12).
    if (f.size() < 13)
        return -1;
    // The kernel counts in clock ticks: at 100 ticks a second, 250 user and 50 system ticks give
    // 3.0 s. Anything shorter than a tick is lost, so a short window gives coarse figures.
    return (f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The process must not have been reaped yet: once waitForFinished() has collected it, its /proc
// entry is gone and the result is -1.
double childCpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return statCpuSeconds(f.readAll());
}

// CPU seconds of each thread of this process, by thread id, with its name.
std::map<QString, std::pair<QByteArray, double>> threadCpu()
{
    std::map<QString, std::pair<QByteArray, double>> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A thread can end between the listing and this open; it is then left out of the map
        // instead of failing the whole snapshot.
        QFile f(tasks.filePath(tid) + QStringLiteral("/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray comm;
        const double s = statCpuSeconds(f.readAll(), &comm);
        out[tid] = {comm, s};
    }
    return out;
}

// ---- event-loop waits --------------------------------------------------------

void spin(int ms)
{
    // A nested event loop keeps timers, queued signals and window events running during the wait.
    // A plain sleep would freeze the GUI thread, and with it the item being measured and the
    // progress reader in runFloor().
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests done() about every 20 ms. The condition is tested before the clock, so one that comes true
// during the last step still counts as success, and the wait can overrun the limit by a step.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        spin(20);
    }
    return true;
}

// ---- FFmpeg messages ---------------------------------------------------------

int g_ffmpegLines = 0;
bool g_verbose = false;
// The handler that was in place before messageHandler(); main() stores it, and messages that pass
// the filter go on to it.
QtMessageHandler g_defaultHandler = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext &ctx, const QString &text)
{
    // Counting comes before the filter below, so lines that are not shown still appear in the
    // row's figures.
    const bool fromFfmpeg = text.startsWith(QLatin1String("[FFmpeg] "));
    if (fromFfmpeg)
        ++g_ffmpegLines; // decoder complaints: joining mid-stream, or lost datagrams
    // Without verbose, debug messages and FFmpeg lines of whatever type are dropped; other
    // warnings and errors still get through.
    if (g_verbose || (type != QtDebugMsg && !fromFfmpeg))
        g_defaultHandler(type, ctx, text);
}

// ---- one row -------------------------------------------------------------------

struct Row
{
    QString name;
    UdpTsSender::Options sender;
};

// What a row leaves for the ratios printed at the end.
struct RowResult
{
    bool ok = false;
    // Stays 0 when nothing was painted; runMaximised() tests for that before it divides.
    double cpuPerShown = 0;  // seconds of process CPU per painted picture
    double floorCpu = 0;     // seconds per picture of the bare decode; 0: none
};

// A mostly flat 1080p picture with one small moving box: where the fixed
// costs per picture weigh most.
const QString kFlatPicture = QStringLiteral(
    "color=c=0x305070:size=1920x1080:rate=30,"
    "drawbox=x='mod(t*300,1800)':y=500:w=120:h=80:color=white:t=fill");

struct Settings
{
    int seconds = 30;
    int floorSeconds = 30;
    // No option sets this, so each row warms up for 3 s. The wait keeps joining the stream and the
    // first paints out of the measured window.
    int warmupSeconds = 3;
    int rssEvery = 5;
    QSize window{1280, 720};
};

// With ok false the figures stay at 0 and runRow() prints no ratios. The CPU figure is in seconds,
// not milliseconds.
struct FloorResult
{
    bool ok = false;
    double picturesPerSecond = 0;
    double cpuPerPicture = 0;
};

// Decodes the stream in a child ffmpeg and compares two readings of its picture count and CPU
// time, so start-up and the wait for the first keyframe stay out. Stop the player before calling
// this: both would otherwise receive on the same UDP port.
FloorResult runFloor(const QString &udpUrl, const Settings &settings)
{
    FloorResult r;
    QProcess ffmpeg;
    ffmpeg.setProgram(QStringLiteral("ffmpeg"));
    // Same socket buffer as the player's UDP options; one decoder thread.
    ffmpeg.setArguments({QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                         QStringLiteral("-nostats"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-threads"), QStringLiteral("1"),
                         QStringLiteral("-i"), udpUrl + QStringLiteral("?buffer_size=8192000"),
                         QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-"),
                         QStringLiteral("-progress"), QStringLiteral("pipe:1"),
                         QStringLiteral("-stats_period"), QStringLiteral("0.25")});
    // Its decoder complains like the player's while it waits for a keyframe.
    ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    qint64 frames = 0;
    QByteArray pending;
    QObject::connect(&ffmpeg, &QProcess::readyReadStandardOutput, [&] {
        // Output arrives in chunks that can split a line. A piece such as "frame=12" waits in
        // pending until "3" and the newline follow, and is then read as 123, not 12.
        pending += ffmpeg.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (line.startsWith("frame="))
                frames = line.mid(6).toLongLong();
        }
    });
    ffmpeg.start();
    // Covers both a program that cannot be started and one that decodes nothing within 20 s. The
    // child is killed and collected before the return, as the lambda's captured locals must
    // outlive its last output.
    if (!ffmpeg.waitForStarted(5000) || !spinUntil([&] { return frames > 0; }, 20000)) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        return r;
    }
    spin(settings.warmupSeconds * 1000);
    // The count moves with the progress reports, four a second, so a reading may be about a
    // quarter of a second old. Over a 30 s window that is less than 1 percent.
    const qint64 f0 = frames;
    const double cpu0 = childCpuSeconds(ffmpeg.processId());
    QElapsedTimer wall;
    wall.start();
    spin(settings.floorSeconds * 1000);
    // Has to come before kill(), while the child's /proc entry still exists.
    const double cpu1 = childCpuSeconds(ffmpeg.processId());
    const qint64 f1 = frames;
    const double seconds = wall.elapsed() / 1000.0;
    ffmpeg.kill();
    ffmpeg.waitForFinished();
    // From 75 to 975 pictures in 30 s with 3.6 s of CPU gives 30 pictures a second at 0.004 s
    // each. A count that stood still or a failed CPU reading of -1 leaves ok false, which also
    // avoids dividing by zero.
    if (f1 > f0 && cpu0 >= 0 && cpu1 >= 0) {
        r.ok = true;
        r.picturesPerSecond = (f1 - f0) / seconds;
        r.cpuPerPicture = (cpu1 - cpu0) / double(f1 - f0);
    }
    return r;
}

// Starts a sender, plays its stream in a window, warms up, and reads the running counters before
// and after the measured time. The printed figures are mostly differences of those two readings. A
// return before the end leaves ok false, so the caller can tell a row without figures.
RowResult runRow(const Row &row, const Settings &settings, bool withFloor)
{
    RowResult result;
    const UdpTsSender::Options &o = row.sender;
    std::printf("\n== %s: %dx%d at %d fps, %s %s zerolatency, keyframe every %d pictures; "
                "%d s measured after %d s warm-up; window %dx%d\n",
                qPrintable(row.name), o.width, o.height, o.fps,
                o.codec == UdpTsSender::Codec::H265 ? "libx265" : "libx264", qPrintable(o.preset),
                o.gop, settings.seconds, settings.warmupSeconds,
                settings.window.width(), settings.window.height());
    // The next output is many seconds away; when stdout is a pipe or a file the heading would
    // otherwise sit in the buffer.
    std::fflush(stdout);

    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port, o);
    if (!sender.start()) {
        std::printf("   sender failed: %s\n", qPrintable(sender.errorString()));
        return result;
    }

    FloorResult floor;
    // Taken before the player exists, so complaints made while joining the stream can be printed
    // apart from those in the measured window.
    const int ffmpegLinesAtStart = g_ffmpegLines;
    {
        // The block ends the life of the view, and of the item in it, before sender.stop() below.
        QQuickView view;
        view.setTitle(QStringLiteral("podscope video benchmark"));
        view.resize(settings.window);
        // The content item as parent both puts the item in the scene and owns it, so there is no
        // delete here.
        auto *item = new BenchRenderer(view.contentItem());
        item->setSize(settings.window);
        view.show();

        item->setSource(sender.url());
        QElapsedTimer openTimer;
        openTimer.start();
        item->play();
        // How long play() itself held the GUI thread; the time until playback runs is taken
        // separately after the wait.
        const qint64 openMs = openTimer.elapsed();
        spinUntil([&] { return item->isPlaying(); }, 20000);
        const qint64 playingMs = openTimer.elapsed();
        if (!item->isPlaying()) {
            std::printf("   player did not start (status \"%s\")\n", qPrintable(item->status()));
            return result;
        }
        // Playing does not yet mean that a picture is on the screen. Waiting for a painted one
        // makes the warm-up start from a moving picture.
        if (!spinUntil([&] { return item->newPicturesPainted() > 0; }, 20000)) {
            std::printf("   no picture painted within 20 s (status \"%s\")\n", qPrintable(item->status()));
            return result;
        }
        std::printf("   play() returned after %lld ms (the GUI thread's wait); playing after %lld ms; "
                    "first picture painted %lld ms after play()\n",
                    openMs, playingMs, openTimer.elapsed());
        spin(settings.warmupSeconds * 1000);

        // First readings of counters that go on growing. They are taken one after another while
        // the player runs, so the edges of the window differ slightly between them, which matters
        // little over many seconds.
        const int ffmpegLines0 = g_ffmpegLines;
        const qint64 cpu0 = processCpuNs();
        const auto threads0 = threadCpu();
        const BenchProbes::Totals p0 = BenchProbes::totals();
        const quint64 paints0 = item->paints(), painted0 = item->newPicturesPainted();
        const quint64 delivered0 = item->picturesDelivered();
        const qint64 paintCpu0 = item->paintCpuNs();
        // Drops the latency samples gathered before, so they cover the same window as the counters
        // above.
        item->startRecording();
        QElapsedTimer wall;
        wall.start();

        QList<QPair<int, qint64>> rss; // (second, KiB)
        rss.append({0, statusKb("VmRSS")});
        for (int s = 1; s <= settings.seconds; ++s) {
            // Waits for the mark on the wall clock, not for a fixed second: with 9004 ms gone,
            // step 10 waits 996 ms, so delays do not add up. A step that is already late still
            // waits 1 ms.
            spin(int(qMax<qint64>(1, s * 1000 - wall.elapsed())));
            // The last second is sampled even when it is off the step: 32 s with a step of 5 ends
            // with samples at 30 and 32.
            if (s % settings.rssEvery == 0 || s == settings.seconds)
                rss.append({s, statusKb("VmRSS")});
        }

        // The clock, CPU, thread and picture counts are read before stop() and hide(), so taking
        // the player down is not charged to the window.
        const double seconds = wall.elapsed() / 1000.0;
        const BenchRenderer::LatencyStats lat = item->takeStats();
        const qint64 cpu1 = processCpuNs();
        const auto threads1 = threadCpu();
        const BenchProbes::Totals p1 = BenchProbes::totals();
        const quint64 decoded = p1.decodedPictures - p0.decodedPictures;
        const quint64 painted = item->newPicturesPainted() - painted0;
        const quint64 paints = item->paints() - paints0;
        const quint64 delivered = item->picturesDelivered() - delivered0;
        // The kernel keeps this peak for the life of the process, so a small row that runs after a
        // larger one can still show the larger one's peak.
        const qint64 hwm = statusKb("VmHWM");
        const bool playing = item->isPlaying();
        const QString status = item->status();
        item->stop();
        view.hide();

        // The same CPU time is spread over two counts: 18 s is 20 ms for each of 900 decoded
        // pictures but 30 ms for each of 600 painted ones. A count of zero gives 0 and no
        // division.
        const double cpuPerPicture = decoded ? (cpu1 - cpu0) / 1e9 / double(decoded) : 0;
        const double cpuPerShown = painted ? (cpu1 - cpu0) / 1e9 / double(painted) : 0;
        result.cpuPerShown = cpuPerShown;
        std::printf("   player (FFmpegPlayer + VideoRenderer)%s\n",
                    playing ? "" : qPrintable(QStringLiteral(" -- NOT PLAYING at the end, status \"%1\"").arg(status)));
        std::printf("     pictures decoded      %7.1f /s   (%llu video packets read)\n", decoded / seconds,
                    (unsigned long long)(p1.videoPackets - p0.videoPackets));
        std::printf("     pictures handed over  %7.1f /s   (new pictures reaching the item)\n", delivered / seconds);
        std::printf("     pictures painted      %7.1f /s   (paint calls %.1f /s)\n", painted / seconds, paints / seconds);
        std::printf("     latency read->paint   mean %.1f ms, p95 %.1f ms, max %.1f ms  (%llu pictures)\n",
                    lat.meanMs(lat.sumTotalNs), lat.percentileMs(0.95), lat.maxNs / 1e6,
                    (unsigned long long)lat.count);
        std::printf("       of which            read->decoded %.1f, decoded->converted %.1f, converted->item %.1f, item->painted %.1f ms\n",
                    lat.meanMs(lat.sumDecodeNs), lat.meanMs(lat.sumConvertNs),
                    lat.meanMs(lat.sumHandOverNs), lat.meanMs(lat.sumPaintNs));
        std::printf("     CPU                   %.2f ms per decoded picture (%.0f%% of one core)\n",
                    cpuPerPicture * 1e3, (cpu1 - cpu0) / 1e9 / seconds * 100);
        // Nanoseconds over a count, as milliseconds each: 3600000000 ns for 900 pictures is 4 ms.
        auto perPicture = [&](qint64 ns, quint64 n) { return n ? ns / 1e6 / double(n) : 0.0; };
        std::printf("       of which            decode %.2f ms, sws %.2f ms, demux %.2f ms per decoded picture; "
                    "paint %.2f ms per paint call\n",
                    perPicture(p1.decodeCpuNs - p0.decodeCpuNs, decoded),
                    perPicture(p1.convertCpuNs - p0.convertCpuNs, decoded),
                    perPicture(p1.readCpuNs - p0.readCpuNs, decoded),
                    perPicture(item->paintCpuNs() - paintCpu0, paints));
        QList<QPair<double, QString>> byThread;
        // llvmpipe-0..n count as one; "Thread (pooled)" is then the rest of
        // Qt's global pool, where Qt's own image conversions run.
        QMap<QString, double> byName;
        // Goes by the second snapshot. A thread born inside the window counts from 0; one that
        // ended before the snapshot is absent, so the shares can add up to less than the process
        // total.
        for (const auto &[tid, v] : threads1) {
            const auto before = threads0.find(tid);
            const double d = v.second - (before == threads0.end() ? 0.0 : before->second.second);
            // Numbered threads are merged by cutting the number off: "llvmpipe-0" and "llvmpipe-7"
            // both add to "llvmpipe", the key looked up for softGl below. The decode thread is
            // picked by its id instead, and goes under a name of its own.
            if (d > 0)
                byName[tid == QString::number(BenchProbes::decodeThreadId())
                           ? QStringLiteral("decode task")
                           : QString::fromUtf8(v.first).remove(QRegularExpression(QStringLiteral("[-_ ]?\\d+$")))] += d;
        }
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            byThread.append({it.value(), it.key()});
        // The map was in name order; sorting by CPU time puts the busiest first, and the line
        // below prints at most six.
        std::sort(byThread.begin(), byThread.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList top;
        // The percentage is of one core: 15 s of CPU in a 30 s window is 50%, and a name that
        // stands for several threads can exceed 100%.
        for (int i = 0; i < byThread.size() && i < 6; ++i)
            top << QStringLiteral("%1 %2%").arg(byThread[i].second).arg(byThread[i].first / seconds * 100, 0, 'f', 0);
        std::printf("       by thread           %s\n", qPrintable(top.join(QStringLiteral(", "))));
        // Under Xvfb the scene graph draws with Mesa's software rasterizer
        // (llvmpipe threads); with a GPU that share leaves the CPU.
        const double softGl = byName.value(QStringLiteral("llvmpipe"));
        const double decodeThread = byName.value(QStringLiteral("decode task"));
        // In seconds: 18 s in all less 9 s of llvmpipe over 900 pictures leaves 10 ms each.
        // Without such threads the lookup gives 0 and the result equals cpuPerPicture.
        const double withoutSoftGl = decoded ? ((cpu1 - cpu0) / 1e9 - softGl) / double(decoded) : 0;
        const double decodeOnly = decoded ? decodeThread / double(decoded) : 0;
        // Divided by painted pictures, not decoded ones, so that it can be set beside cpuPerShown.
        // Both terms are nanoseconds until the division by 1e9.
        const double withoutConversion =
            painted ? ((cpu1 - cpu0) - (p1.convertCpuNs - p0.convertCpuNs)) / 1e9 / double(painted) : 0;
        QStringList samples;
        for (const auto &[s, kb] : rss)
            samples << QStringLiteral("%1s:%2").arg(s).arg(kb / 1024.0, 0, 'f', 1);
        // Lowest sample of each half: a 1080p RGBA picture is 8 MiB, and
        // whether one more is alive at a sample instant is chance.
        const int half = int(rss.size() / 2);
        // Takes the samples from the first index up to, but not including, the second. With 11
        // samples half is 5, so the first half is 0 to 4 and the second 5 to 10.
        auto lowest = [&](int from, int to) {
            qint64 m = rss.value(from).second;
            for (int i = from; i < to; ++i)
                m = qMin(m, rss[i].second);
            return m;
        };
        // Two samples or fewer show no trend, so the drift is then given as 0. Lows of 180.0 and
        // 182.5 MiB print as +2.5.
        const double drift = rss.size() > 2 ? (lowest(half, int(rss.size())) - lowest(0, half)) / 1024.0 : 0;
        std::printf("     RSS MiB               peak %.1f; %s\n", hwm / 1024.0, qPrintable(samples.join(QLatin1Char(' '))));
        std::printf("                           lowest sample, second half minus first half: %+.1f MiB\n", drift);
        std::printf("     FFmpeg log lines      %d during the window (%d before it, while joining the stream)\n",
                    g_ffmpegLines - ffmpegLines0, ffmpegLines0 - ffmpegLinesAtStart);
        // This total runs from the creation of the item, warm-up included, unlike the rates above.
        if (item->unstampedPictures())
            std::printf("     (%llu painted pictures had no read stamp)\n", (unsigned long long)item->unstampedPictures());
        std::fflush(stdout);

        // Runs after item->stop(), so the bare decode does not compete with the player for the
        // stream or the CPU.
        if (withFloor) {
            floor = runFloor(sender.url(), settings);
            if (floor.ok) {
                result.floorCpu = floor.cpuPerPicture;
                std::printf("   bare ffmpeg -threads 1 -i udp://... -f null -  (%d s)\n", settings.floorSeconds);
                std::printf("     pictures decoded      %7.1f /s\n", floor.picturesPerSecond);
                std::printf("     CPU                   %.2f ms per decoded picture\n", floor.cpuPerPicture * 1e3);
                // A bare decode too short to reach one clock tick reads as 0; dividing by 1
                // instead keeps the ratios finite.
                const double f = floor.cpuPerPicture > 0 ? floor.cpuPerPicture : 1;
                std::printf("   CPU ratio player / bare decode: %.2fx per decoded picture\n", cpuPerPicture / f);
                std::printf("   CPU per shown picture: %.2f ms, %.2fx the bare decode (goal: <= 1.5x on the software adaptation)\n",
                            cpuPerShown * 1e3, cpuPerShown / f);
                // Both figures here are per decoded picture, like the floor itself, while the line
                // above and the one below count painted pictures.
                std::printf("     without the software GL rasterizer: %.2fx (%.2f ms); decode thread alone: %.2fx (%.2f ms, goal <= 1.1x)\n",
                            withoutSoftGl / f, withoutSoftGl * 1e3, decodeOnly / f, decodeOnly * 1e3);
                // What the CPU colour conversion leaves: the software
                // adaptation's floor, which no converter can go below.
                std::printf("     without the RGB conversion: %.2fx (%.2f ms per shown picture)\n",
                            withoutConversion / f, withoutConversion * 1e3);
            } else {
                std::printf("   bare ffmpeg decode gave no figures\n");
            }
        }
        std::printf("   mean latency read->paint %.1f ms; RSS drift %+.1f MiB (second half vs first)\n",
                    lat.meanMs(lat.sumTotalNs), drift);
        std::fflush(stdout);
    }
    sender.stop();
    // Means that the row ran to its end. A missed goal or a bare decode without figures does not
    // make it fail.
    result.ok = true;
    return result;
}

// The same 1080p stream in the 1080x720 window and maximised to 1920x1080:
// the larger window may cost at most 1.2 times as much per shown picture.
bool runMaximised(const Row &row, Settings settings)
{
    // settings is a copy, so the window size chosen on the command line still holds for later
    // rows. Each size gets a sender and a player of its own; the bare decode is skipped, as the
    // two runs are compared with each other.
    settings.window = QSize(1080, 720);
    const RowResult small = runRow(row, settings, false);
    settings.window = QSize(1920, 1080);
    const RowResult large = runRow(row, settings, false);
    // Zero CPU per shown picture means that nothing was painted in the smaller window, and the
    // ratio below would divide by it.
    if (!small.ok || !large.ok || small.cpuPerShown <= 0)
        return false;
    std::printf("   maximised 1920x1080 / 1080x720 window: %.2fx CPU per shown picture "
                "(%.2f vs %.2f ms; goal <= 1.2x)\n",
                large.cpuPerShown / small.cpuPerShown, large.cpuPerShown * 1e3,
                small.cpuPerShown * 1e3);
    std::fflush(stdout);
    return true;
}

// ---- recording on against off --------------------------------------------------

struct Window
{
    double seconds = 0;
    quint64 painted = 0;
    qint64 cpuNs = 0;
    double recorderCpuS = 0; // the recorder's writer thread
    BenchRenderer::LatencyStats latency;

    // 27000000000 ns over 900 painted pictures is 30 ms; with nothing painted the result is 0.
    double cpuPerShownMs() const { return painted ? cpuNs / 1e6 / double(painted) : 0; }
};

// Both halves of runRecordRow() are measured through here, which keeps them comparable.
// startRecording() below begins the latency samples and has nothing to do with the file on disk.
Window measureWindow(BenchRenderer *item, int seconds)
{
    auto writerCpu = [] {
        double sum = 0;
        // Linux keeps 15 characters of a thread name, just the length of this prefix, so a longer
        // name still matches. With no such thread the sum is 0, as in the run without a recorder.
        for (const auto &[tid, v] : threadCpu())
            if (v.first.startsWith("podscope-record"))
                sum += v.second;
        return sum;
    };
    Window w;
    const qint64 cpu0 = processCpuNs();
    const double writer0 = writerCpu();
    const quint64 painted0 = item->newPicturesPainted();
    item->startRecording();
    QElapsedTimer wall;
    wall.start();
    spin(seconds * 1000);
    w.latency = item->takeStats();
    w.seconds = wall.elapsed() / 1000.0;
    w.cpuNs = processCpuNs() - cpu0;
    w.recorderCpuS = writerCpu() - writer0;
    w.painted = item->newPicturesPainted() - painted0;
    return w;
}

void printWindow(const char *name, const Window &w)
{
    std::printf("   %-14s pictures painted %6.1f /s; CPU per shown picture %.2f ms (%.0f%% of one core); "
                "latency read->paint mean %.1f ms, p95 %.1f ms\n",
                name, w.painted / w.seconds, w.cpuPerShownMs(), w.cpuNs / 1e9 / w.seconds * 100,
                w.latency.meanMs(w.latency.sumTotalNs), w.latency.percentileMs(0.95));
}

// The same stream in the same window, first without and then with the local
// recorder writing it to disk: what recording costs the picture.
bool runRecordRow(const Row &row, const Settings &settings)
{
    const UdpTsSender::Options &o = row.sender;
    std::printf("\n== %s: %dx%d at %d fps %s, recording off then on, %d s each after %d s warm-up\n",
                qPrintable(row.name), o.width, o.height, o.fps, qPrintable(o.preset), settings.seconds,
                settings.warmupSeconds);
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port, o);
    if (!sender.start()) {
        std::printf("   sender failed: %s\n", qPrintable(sender.errorString()));
        return false;
    }
    QQuickView view;
    view.resize(settings.window);
    auto *item = new BenchRenderer(view.contentItem());
    item->setSize(settings.window);
    view.show();
    item->setSource(sender.url());
    item->play();
    if (!spinUntil([&] { return item->newPicturesPainted() > 0; }, 20000)) {
        std::printf("   no picture painted within 20 s (status \"%s\", %llu delivered, %llu paints)\n", qPrintable(item->status()),
                    (unsigned long long)item->picturesDelivered(), (unsigned long long)item->paints());
        return false;
    }
    spin(settings.warmupSeconds * 1000);
    // Measured before a recorder exists. The same player, window and sender carry on into the
    // second measurement, so the recorder is the intended difference between the two.
    const Window off = measureWindow(item, settings.seconds);

    // Locals go in reverse order: the recorder first, then the folder it writes to, then the view
    // with the item it was given. Keep this order of declaration.
    QTemporaryDir dir;
    StreamRecorder recorder;
    recorder.setFolder(dir.path());
    recorder.setVideo(item);
    recorder.start();
    // A file name is taken as the sign that writing has begun; measuring earlier would count time
    // in which nothing is recorded.
    if (!spinUntil([&] { return !recorder.fileName().isEmpty(); }, 10000)) {
        std::printf("   the recorder began no file\n");
        return false;
    }
    // A second warm-up keeps the opening of the file out of the window, and bytes0 does the same
    // for the amount written.
    spin(settings.warmupSeconds * 1000);
    const qint64 bytes0 = recorder.bytes();
    const Window on = measureWindow(item, settings.seconds);
    const qint64 bytes = recorder.bytes() - bytes0;
    recorder.stop();
    item->stop();

    printWindow("recording off", off);
    printWindow("recording on", on);
    // 31457280 bytes in 30 s is 1.0 MiB/s. The writer's CPU time is spread over painted pictures,
    // so it can be set beside the CPU per shown picture.
    std::printf("   recording: %.1f MiB/s written, %lld packets dropped, writer thread %.2f ms per shown picture\n",
                bytes / 1048576.0 / on.seconds, (long long)recorder.droppedPackets(),
                on.painted ? on.recorderCpuS * 1e3 / double(on.painted) : 0.0);
    std::printf("   on / off: CPU per shown picture %.2fx, mean latency %+.1f ms (goal: no slower picture)\n",
                off.cpuPerShownMs() > 0 ? on.cpuPerShownMs() / off.cpuPerShownMs() : 0.0,
                on.latency.meanMs(on.latency.sumTotalNs) - off.latency.meanMs(off.latency.sumTotalNs));
    std::fflush(stdout);
    return true;
}

// ---- glass to glass -------------------------------------------------------------

struct GlassStats
{
    QList<double> ms;
    int flips = 0;

    // Pairs each flip sent between the two times with the first later change to the same colour.
    // The change list has to be in time order, since the search stops at the first match. Calls
    // add up, so one object collects all rounds of a mode.
    void add(const QList<GlassSender::Flip> &flips, const QList<ScreenProbe::Change> &seen,
             qint64 fromNs, qint64 toNs)
    {
        for (const GlassSender::Flip &f : flips) {
            if (f.sentNs < fromNs || f.sentNs > toNs)
                continue;
            // Counted before the search, so a flip that was not seen still shows in the total; the
            // member needs this-> because the parameter hides it.
            ++this->flips;
            for (const ScreenProbe::Change &c : seen) {
                // A white flip sent at 10.000 s and a bright change at 10.042 s give 42 ms. The 1
                // s limit fits runGlass(): with a flip every 0.5 s the same colour comes back
                // after 1 s, so a lost flip is not paired with the next one of its colour.
                if (c.seenNs > f.sentNs && c.bright == f.white && c.seenNs - f.sentNs < 1000000000) {
                    ms.append((c.seenNs - f.sentNs) / 1e6);
                    break;
                }
            }
        }
    }
    // An empty list also gives 0; text() tells that case apart by saying that no change was seen.
    double mean() const
    {
        double sum = 0;
        for (double v : ms)
            sum += v;
        return ms.isEmpty() ? 0.0 : sum / ms.size();
    }
    QString text() const
    {
        if (ms.isEmpty())
            return QStringLiteral("no change seen (%1 flips)").arg(flips);
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : sorted)
            sum += v;
        // The rank is cut down to a whole index: with 28 values, 27 * 0.95 is 25.65, so element 25
        // is printed. These are exact times, not histogram bins as in LatencyStats.
        return QStringLiteral("mean %1 ms, p95 %2 ms, max %3 ms (%4 of %5 flips seen)")
            .arg(sum / sorted.size(), 0, 'f', 1)
            .arg(sorted.at(int((sorted.size() - 1) * 0.95)), 0, 'f', 1)
            .arg(sorted.last(), 0, 'f', 1)
            .arg(sorted.size())
            .arg(flips);
    }
};

// One round of the program: the item in a frameless window at the screen's
// top left, the probe on the middle of the marked box.
bool glassProgramRound(const QString &url, const QSize &window, int seconds, GlassSender &sender,
                       GlassStats *stats)
{
    // Without a frame and at the origin, the picture has a known place on the screen. The item
    // fills the window, so the middle of one is the middle of the other.
    QQuickView view;
    view.setFlags(Qt::FramelessWindowHint);
    view.setPosition(0, 0);
    view.resize(window);
    auto *item = new BenchRenderer(view.contentItem());
    item->setSize(window);
    view.show();
    item->setSource(url);
    item->play();
    // Waits for more than ten new pictures, not just the first, and the pause after it lets the
    // start settle before the probe runs.
    if (!spinUntil([&] { return item->newPicturesPainted() > 10; }, 20000)) {
        std::printf("   program: no picture within 20 s (status \"%s\")\n", qPrintable(item->status()));
        return false;
    }
    spin(1500);
    // The point is turned into screen coordinates because the probe reads the root window. It must
    // lie inside the sender's marked box, or no change is seen.
    ScreenProbe probe(view.mapToGlobal(QPoint(window.width() / 2, window.height() / 2)));
    if (!probe.start()) {
        std::printf("   program: the X screen cannot be read\n");
        return false;
    }
    // Flips, changes and these limits have to share one monotonic clock, since add() subtracts and
    // compares them directly.
    const qint64 t0 = BenchProbes::nowNs();
    spin(seconds * 1000);
    const qint64 t1 = BenchProbes::nowNs();
    probe.stop();
    item->stop();
    // The sender's list goes on growing over the rounds, so t0 and t1 pick out this one. Flips of
    // the last second are left out, as their change might come after the probe stopped: a 15 s
    // round uses 14 s.
    stats->add(sender.flips(), probe.changes(), t0, t1 - 1000000000);
    return true;
}

// The counterpart of glassProgramRound() without window or screen: the decoder watches one point
// of the decoded picture and reports its changes in the probe's format, so both go through the
// same pairing.
void glassFloorRound(const QString &url, const QSize &picture, int seconds, bool wholePictures,
                     GlassSender &sender, GlassStats *stats)
{
    // The point is in picture coordinates, 960,540 for 1920x1080, while the program's probe uses
    // the middle of the window.
    BareDecoder decoder(url, QPoint(picture.width() / 2, picture.height() / 2), wholePictures);
    decoder.start();
    // The result is not tested: when no picture comes the round still runs, and its flips are
    // counted as not seen.
    spinUntil([&] { return decoder.pictures() > 10; }, 20000);
    spin(1000);
    const qint64 t0 = BenchProbes::nowNs();
    spin(seconds * 1000);
    const qint64 t1 = BenchProbes::nowNs();
    decoder.stop();
    stats->add(sender.flips(), decoder.changes(), t0, t1 - 1000000000);
}

bool runGlass(const Settings &settings, int rounds, int seconds)
{
    const QSize picture(1920, 1080);
    const int fps = 30;
    std::printf("\n== glass to glass: %dx%d at %d fps, libx264 veryfast zerolatency, UDP MPEG-TS; "
                "the marked box flips every 0.5 s; %d alternating rounds of %d s; window %dx%d\n",
                picture.width(), picture.height(), fps, rounds, seconds,
                settings.window.width(), settings.window.height());
    std::fflush(stdout);
    const quint16 port = UdpTsSender::freeUdpPort();
    // 30 / 2 makes the box change every 15 pictures, which is every 0.5 s. The pairing limit in
    // GlassStats::add() depends on this interval.
    GlassSender sender(port, picture.width(), picture.height(), fps, fps / 2);
    if (!sender.start()) {
        std::printf("   sender failed: %s\n", qPrintable(sender.errorString()));
        return false;
    }
    const QString url = UdpTsSender::receiverUrl(port);
    GlassStats program, floor, floorWhole;
    // The three modes take turns within a round, so a slow change in the machine's load touches
    // them all instead of only the last. Each one stops its receiver before the next opens the
    // same port.
    for (int r = 0; r < rounds; ++r) {
        if (!glassProgramRound(url, settings.window, seconds, sender, &program))
            return false;
        glassFloorRound(url, picture, seconds, false, sender, &floor);
        glassFloorRound(url, picture, seconds, true, sender, &floorWhole);
    }
    sender.stop();
    std::printf("   sent -> on the glass (player in the window)    %s\n", qPrintable(program.text()));
    std::printf("   sent -> decoded (bare libav, parser splits)     %s\n", qPrintable(floor.text()));
    std::printf("   sent -> decoded (bare libav, whole pictures)    %s\n", qPrintable(floorWhole.text()));
    // A difference of two means, in which flips not seen take no part; read it together with the
    // seen counts printed above.
    std::printf("   program - whole-picture floor: %+.1f ms (goal <= +5 ms)\n",
                program.mean() - floorWhole.mean());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The start-up GL probe runs this program again (QuickBackend).
    if (QuickBackend::isProbeRun(argc, argv))
        return QuickBackend::runProbe(argc, argv);
    // Created after the probe check, so a probe run returns before this application object exists.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays a loopback UDP MPEG-TS stream through the video item and prints figures."));
    parser.addHelpOption();
    QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Measured seconds per row (default 30; 600 for the RSS run)."), QStringLiteral("N"), QStringLiteral("30"));
    QCommandLineOption floorOpt(QStringLiteral("floor-seconds"), QStringLiteral("Seconds of the bare ffmpeg decode (default: min(seconds, 30)); 0 skips it."), QStringLiteral("N"));
    QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("Comma-separated rows: h264-1080p, h264-1080p-flat (mostly flat picture), h265-720p, h264-720p25, h264-720p30, h264-720p60, maximised (1080x720 against 1920x1080), record (1080p, recording off then on), glass (default h264-1080p,h264-1080p-flat,h265-720p)."), QStringLiteral("list"), QStringLiteral("h264-1080p,h264-1080p-flat,h265-720p"));
    QCommandLineOption presetOpt(QStringLiteral("preset"), QStringLiteral("x264 preset of the 1080p sender (default veryfast)."), QStringLiteral("name"), QStringLiteral("veryfast"));
    QCommandLineOption windowOpt(QStringLiteral("window"), QStringLiteral("Window size WxH (default 1280x720)."), QStringLiteral("WxH"), QStringLiteral("1280x720"));
    QCommandLineOption rssOpt(QStringLiteral("rss-every"), QStringLiteral("Seconds between RSS samples (default: seconds/10)."), QStringLiteral("N"));
    QCommandLineOption verboseOpt(QStringLiteral("verbose"), QStringLiteral("Show the player's debug log."));
    QCommandLineOption backendOpt(QStringLiteral("backend"), QStringLiteral("Qt Quick backend: auto (as the program chooses), gl or software (default auto)."), QStringLiteral("name"), QStringLiteral("auto"));
    QCommandLineOption glassRoundsOpt(QStringLiteral("glass-rounds"), QStringLiteral("Alternating rounds of the glass row (default 3)."), QStringLiteral("N"), QStringLiteral("3"));
    QCommandLineOption glassSecondsOpt(QStringLiteral("glass-seconds"), QStringLiteral("Seconds per glass round and mode (default 15)."), QStringLiteral("N"), QStringLiteral("15"));
    parser.addOptions({secondsOpt, floorOpt, rowsOpt, presetOpt, windowOpt, rssOpt, verboseOpt,
                       backendOpt, glassRoundsOpt, glassSecondsOpt});
    parser.process(app);

    Settings settings;
    // Text that is not a number reads as 0 and becomes 1 here, so the rates are not taken over an
    // empty window.
    settings.seconds = qMax(1, parser.value(secondsOpt).toInt());
    // An explicit 0 turns the bare decode off; so does a value that is not a number, since it also
    // reads as 0.
    settings.floorSeconds = parser.isSet(floorOpt) ? parser.value(floorOpt).toInt() : qMin(settings.seconds, 30);
    // A tenth of the run gives about eleven samples: 30 s is sampled every 3 s, 600 s every 60 s.
    // The lower bound of 1 also protects the remainder taken in runRow().
    settings.rssEvery = parser.isSet(rssOpt) ? qMax(1, parser.value(rssOpt).toInt()) : qMax(1, settings.seconds / 10);
    const QStringList wh = parser.value(windowOpt).split(QLatin1Char('x'));
    // A size that does not parse as two positive numbers is passed over, and the 1280x720 default
    // stays.
    if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
        settings.window = QSize(wh[0].toInt(), wh[1].toInt());
    g_verbose = parser.isSet(verboseOpt);
    g_defaultHandler = qInstallMessageHandler(messageHandler);

    const QString backend = parser.value(backendOpt);
    // As the program starts, whichever adaptation is asked for.
    QuickBackend::askRepaintsWithoutIdleWait();
    // Qt wants the graphics API chosen before the first window is made, and the rows below make
    // windows. Any other name, "gl" among them, takes neither branch and leaves Qt's own choice.
    if (backend == QLatin1String("software"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    else if (backend == QLatin1String("auto"))
        QuickBackend::chooseBeforeFirstWindow();
    std::printf("podscope video benchmark (figures only; goals are printed beside them)\n");
    std::printf("Qt Quick backend: %s (asked: %s)\n",
                QQuickWindow::sceneGraphBackend() == QLatin1String("software") ? "software" : "OpenGL",
                qPrintable(backend));
    std::printf("platform: %s, render loop: %s\n", qPrintable(QGuiApplication::platformName()),
                qEnvironmentVariableIsSet("QSG_RENDER_LOOP") ? qPrintable(qEnvironmentVariable("QSG_RENDER_LOOP")) : "default");

    bool ok = true;
    for (const QString &name : parser.value(rowsOpt).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        Row row;
        row.name = name.trimmed();
        if (row.name == QLatin1String("record")) {
            // The 1080p row's stream, recorded.
            row.sender.width = 1920;
            row.sender.height = 1080;
            row.sender.fps = 30;
            row.sender.gop = 30;
            row.sender.preset = parser.value(presetOpt);
            // The row is called on the left of the &&, so it runs even after an earlier one
            // failed; the other rows follow the same pattern.
            ok = runRecordRow(row, settings) && ok;
            continue;
        }
        if (row.name == QLatin1String("glass")) {
            // At least 3 s, because glassProgramRound() and glassFloorRound() leave the last
            // second of each round out of the pairing.
            ok = runGlass(settings, qMax(1, parser.value(glassRoundsOpt).toInt()),
                          qMax(3, parser.value(glassSecondsOpt).toInt())) && ok;
            continue;
        }
        int fps = 30;
        if (row.name == QLatin1String("h264-1080p-flat") || row.name == QLatin1String("maximised")) {
            row.sender.codec = UdpTsSender::Codec::H264;
            row.sender.width = 1920;
            row.sender.height = 1080;
            row.sender.preset = parser.value(presetOpt);
            if (row.name == QLatin1String("h264-1080p-flat"))
                row.sender.lavfiSource = kFlatPicture;
        } else if (row.name.startsWith(QLatin1String("h264-720p"))) {
            // The rate rows: 25, 30 and 60 pictures a second.
            fps = row.name.mid(9).toInt();
            row.sender.codec = UdpTsSender::Codec::H264;
            row.sender.width = 1280;
            row.sender.height = 720;
            row.sender.preset = QStringLiteral("ultrafast");
        } else if (row.name == QLatin1String("h264-1080p")) {
            row.sender.codec = UdpTsSender::Codec::H264;
            row.sender.width = 1920;
            row.sender.height = 1080;
            row.sender.preset = parser.value(presetOpt);
        } else if (row.name == QLatin1String("h265-720p")) {
            row.sender.codec = UdpTsSender::Codec::H265;
            row.sender.width = 1280;
            row.sender.height = 720;
            row.sender.preset = QStringLiteral("ultrafast");
        } else {
            std::printf("unknown row %s\n", qPrintable(row.name));
            ok = false;
            continue;
        }
        // Rows that do not carry a rate in their name keep 30 and pass; this stops names such as
        // "h264-720p50".
        if (fps != 25 && fps != 30 && fps != 60) {
            std::printf("unknown row %s\n", qPrintable(row.name));
            ok = false;
            continue;
        }
        row.sender.fps = fps;
        row.sender.gop = fps; // one keyframe a second
        if (row.name == QLatin1String("maximised"))
            ok = runMaximised(row, settings) && ok;
        else
            ok = runRow(row, settings, settings.floorSeconds > 0).ok && ok;
    }
    // The exit code tells whether the requested rows ran, not whether their goals were met.
    return ok ? 0 : 1;
}
