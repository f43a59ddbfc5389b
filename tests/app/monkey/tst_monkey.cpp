#include "NetNamespace.h"
#include "PeerProcess.h"
#include "PodsimProcess.h"
#include "UdpTsSender.h"
#include "WindowPing.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <csignal>

// The real program under random input while its peers die and come back:
// keys, clicks, drags and the wheel all over the window (the drawer's pages
// and fields included), the demo pod and the video sender killed and
// restarted now and then. It fails on a sanitizer report, a crash, an exit
// code other than 0, or the window not answering for longer than
// StallBoundMs. PODSCOPE_MONKEY_SECONDS sets the length (60 by default),
// PODSCOPE_MONKEY_SEED the input. The whole test runs in a network namespace
// with only loopback, since random input may type any address into a field.
class TestMonkey : public QObject
{
    Q_OBJECT

private slots:
    void aFrozenWindowIsOneStall();
    void randomInputWhilePeersDie();
};

namespace {

constexpr int StallBoundMs = 500;
// Why the test could not get a network namespace; empty when it has one.
QString g_noNamespace;
constexpr int FaultEveryMs = 10000;

struct ProcessFigures
{
    qint64 rssKb = 0;
    int threads = 0;
    int fds = 0;
    QString text() const { return QStringLiteral("RSS %1 MB, %2 threads, %3 fds").arg(rssKb / 1024).arg(threads).arg(fds); }
};

ProcessFigures figuresOf(qint64 pid)
{
    ProcessFigures f;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                f.rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            else if (line.startsWith("Threads:"))
                f.threads = line.mid(8).trimmed().toInt();
        }
    }
    f.fds = int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    return f;
}

// The sanitizers' reports in the program's output, on stdout for the CI log
// (the program's directory goes away with the test).
void printReports(const QString &log)
{
    const QStringList lines = log.split(QLatin1Char('\n'));
    bool inReport = false;
    int printed = 0;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("ERROR: ")) && line.contains(QLatin1String("Sanitizer")))
            inReport = true;
        if ((inReport || line.contains(QLatin1String("runtime error:"))) && printed++ < 2000)
            std::printf("%s\n", qPrintable(line));
        if (line.contains(QLatin1String("SUMMARY: ")))
            inReport = false;
    }
}

// What a sanitizer or a crash leaves in the program's output.
QStringList faultLines(const QString &log)
{
    QStringList out;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("ERROR: AddressSanitizer")) || line.contains(QLatin1String("ERROR: LeakSanitizer"))
            || line.contains(QLatin1String("runtime error:")) || line.contains(QLatin1String("SUMMARY: ")))
            out << line;
    }
    return out;
}

} // namespace

// Random operator input through xdotool, inside the window's rectangle but
// never on the title bar's close button (quitting is tried at the end).
// Threading: test thread only.
class RandomInput
{
public:
    explicit RandomInput(quint32 seed) : m_rng(seed) {}

    // One input; false when xdotool could not deliver it.
    bool step(const QRect &window)
    {
        m_window = window;
        const int pick = int(m_rng.bounded(100));
        QStringList args;
        if (pick < 35)
            args = clickArgs();
        else if (pick < 50)
            args = dragArgs();
        else if (pick < 60)
            args = wheelArgs();
        else if (pick < 85)
            args = keyArgs();
        else
            args = typeArgs();
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        ++m_inputs;
        m_recent.append({QDateTime::currentMSecsSinceEpoch(), args.join(QLatin1Char(' '))});
        if (m_recent.size() > 50)
            m_recent.removeFirst();
        return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
    }
    int inputs() const { return m_inputs; }
    // The last inputs: when (ms since the epoch) and the xdotool command.
    QList<QPair<qint64, QString>> recent() const { return m_recent; }
    int nextPauseMs() { return 30 + int(m_rng.bounded(150)); }

private:
    QStringList moveTo(const QPoint &p) const
    {
        return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
    }
    QPoint point()
    {
        for (;;) {
            const QPoint p(m_window.x() + int(m_rng.bounded(m_window.width())),
                           m_window.y() + int(m_rng.bounded(m_window.height())));
            const QRect closeButton(m_window.right() - 60, m_window.top(), 61, 24);
            if (!closeButton.contains(p))
                return p;
        }
    }
    QStringList clickArgs()
    {
        const QString count = m_rng.bounded(8) == 0 ? QStringLiteral("2") : QStringLiteral("1");
        return moveTo(point()) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), count,
                                             m_rng.bounded(10) == 0 ? QStringLiteral("3") : QStringLiteral("1")};
    }
    QStringList dragArgs()
    {
        QStringList args = moveTo(point()) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int i = 0, n = 2 + int(m_rng.bounded(6)); i < n; ++i)
            args += moveTo(point()) + QStringList{QStringLiteral("sleep"), QStringLiteral("0.02")};
        return args + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")};
    }
    QStringList wheelArgs()
    {
        return moveTo(point()) + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"),
                                             QString::number(1 + m_rng.bounded(6)),
                                             m_rng.bounded(2) ? QStringLiteral("4") : QStringLiteral("5")};
    }
    QStringList keyArgs()
    {
        static const QStringList keys{
            "Escape", "Tab", "shift+Tab", "Return", "space", "BackSpace", "Delete", "Up", "Down", "Left",
            "Right", "Home", "End", "Page_Up", "Page_Down", "ctrl+a", "ctrl+c", "ctrl+v", "ctrl+z", "F1",
            "0", "1", "9", "period", "minus", "a", "w", "s", "d", "plus", "KP_Add", "KP_Subtract"};
        return {QStringLiteral("key"), keys.at(int(m_rng.bounded(keys.size())))};
    }
    QStringList typeArgs()
    {
        static const QString alphabet = QStringLiteral("0123456789abcxyz.:/-_ ");
        QString text;
        for (int i = 0, n = 1 + int(m_rng.bounded(16)); i < n; ++i)
            text += alphabet.at(int(m_rng.bounded(alphabet.size())));
        return {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text};
    }

    QRandomGenerator m_rng;
    QRect m_window;
    int m_inputs = 0;
    QList<QPair<qint64, QString>> m_recent;
};

// The program under test in its own directory (its settings file there),
// its output appended to one log file over every start.
// Threading: test thread only.
class AppUnderTest
{
public:
    explicit AppUnderTest(const QString &dir) : m_dir(dir) {}
    ~AppUnderTest()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start()
    {
        PeerProcess::killWithParent(m_process);
        m_process.setWorkingDirectory(m_dir);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(logPath(), QIODevice::Append);
        m_process.setProcessEnvironment(environment());
        m_process.start(QStringLiteral(APP_BINARY), {});
        ++m_starts;
        return m_process.waitForStarted(10000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    int starts() const { return m_starts; }
    // Waits for the end; empty when it ended by itself with code 0.
    QString finish(int timeoutMs)
    {
        if (!m_process.waitForFinished(timeoutMs))
            return QStringLiteral("did not end within %1 ms").arg(timeoutMs);
        if (m_process.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("crashed");
        return m_process.exitCode() == 0 ? QString() : QStringLiteral("exit code %1").arg(m_process.exitCode());
    }
    QString log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QString logPath() const { return m_dir + QStringLiteral("/app.log"); }
    // Whole allocation stacks, so that a suppression names the exact Qt
    // frame, and Qt's own event dispatcher: under glib's every stack from the
    // event loop holds a libglib frame, which the system libraries'
    // suppression would swallow.
    static QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                       + QStringLiteral("fast_unwind_on_malloc=0:malloc_context_size=40"));
        env.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
        // Times on every line, to tell what the program did during a stall.
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                   QStringLiteral("[%{time yyyy-MM-ddThh:mm:ss.zzz}] %{if-category}%{category}: %{endif}%{message}"));
        return env;
    }

    QString m_dir;
    QProcess m_process;
    int m_starts = 0;
};

// The program's peers on loopback: the demo pod on a fixed TCP port and the
// video sender on a fixed UDP port, each killed and started again in turn.
// Threading: test thread only.
class Peers
{
public:
    Peers() : m_videoPort(UdpTsSender::freeUdpPort()) {}

    bool start()
    {
        if (!m_pod.start({QStringLiteral("--port"), QString::number(m_podPort), QStringLiteral("-q")}))
            return false;
        m_podPort = m_pod.port();
        return startVideo();
    }
    quint16 podPort() const { return m_podPort; }
    QString videoUrl() const { return UdpTsSender::receiverUrl(m_videoPort); }
    // Kills one peer (the pod and the video by turns); restore() brings it back.
    void kill()
    {
        if (m_faults++ % 2 == 0)
            m_pod.kill();
        else
            m_video->stop();
    }
    bool restore()
    {
        if ((m_faults - 1) % 2 == 0)
            return m_pod.start({QStringLiteral("--port"), QString::number(m_podPort), QStringLiteral("-q")});
        return startVideo();
    }
    int faults() const { return m_faults; }
    // Whether the peer killed last was the video sender.
    bool lastWasVideo() const { return (m_faults - 1) % 2 == 1; }

private:
    bool startVideo()
    {
        m_video = std::make_unique<UdpTsSender>(m_videoPort);
        return m_video->start();
    }

    PodsimProcess m_pod;
    quint16 m_podPort = 0;
    const quint16 m_videoPort;
    std::unique_ptr<UdpTsSender> m_video;
    int m_faults = 0;
};

namespace {

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

bool writeSettings(const QString &dir, const Peers &peers)
{
    QFile config(dir + QStringLiteral("/device_config.ini"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("[RTSP]\nrtspIp=" + peers.videoUrl().toUtf8() + "\n\n[TCP]\ndeviceIp=127.0.0.1\ndevicePort="
                 + QByteArray::number(peers.podPort()) + "\n");
    return true;
}

// Waits until the program's window answers, then lets the start settle.
bool waitForWindow(WindowPing &ping, int before)
{
    QElapsedTimer t;
    t.start();
    while (ping.answered() <= before && t.elapsed() < 90000)
        QTest::qWait(50);
    return ping.answered() > before;
}

struct Tally
{
    int restarts = 0;
    int recoveries = 0;
    int undelivered = 0;
};

QString clockText(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
}

// What happened around a stall: the inputs of the 3 s before it and the
// program's log lines while it lasted.
void printStall(const WindowPing::Stall &stall, const RandomInput &input, const QString &log)
{
    const qint64 end = stall.sentAtMs + stall.waitedMs;
    std::printf("monkey: stall of %d ms from %s\n", stall.waitedMs, qPrintable(clockText(stall.sentAtMs)));
    for (const auto &[at, command] : input.recent()) {
        if (at >= stall.sentAtMs - 3000 && at <= end)
            std::printf("  input %s: %s\n", qPrintable(clockText(at)), qPrintable(command));
    }
    const QString from = clockText(stall.sentAtMs - 1000);
    const QString to = clockText(end + 200);
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        const QString at = line.mid(1, 23); // "[yyyy-MM-ddThh:mm:ss.zzz]"
        if (line.startsWith(QLatin1Char('[')) && at >= from && at <= to)
            std::printf("  log %s\n", qPrintable(line));
    }
    std::fflush(stdout);
}

// A program that ended by itself (random input found a way to quit) must
// have ended cleanly; it is started again.
void restartIfEnded(AppUnderTest &app, WindowPing &ping, Tally &tally)
{
    if (app.running())
        return;
    const QString why = app.finish(0);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(app.start());
    ping.follow(app.pid());
    QVERIFY2(waitForWindow(ping, ping.answered()), "the restarted window never answered");
    ++tally.restarts;
}

// Random input until the time is up. A peer is killed every FaultEveryMs
// and brought back: the pod after 2 s, the video after 6 s, long enough for
// the player to have declared the stream lost.
void runInput(int seconds, AppUnderTest &app, WindowPing &ping, Peers &peers, RandomInput &input, Tally &tally)
{
    QElapsedTimer clock;
    clock.start();
    qint64 nextFault = FaultEveryMs;
    qint64 downAt = -1;
    int answeredAtRestore = -1;
    qsizetype stallsShown = 0;
    while (clock.elapsed() < seconds * 1000LL && !QTest::currentTestFailed()) {
        restartIfEnded(app, ping, tally);
        const QRect window = ping.windowGeometry();
        if (!window.isEmpty() && !input.step(window))
            ++tally.undelivered;
        const QList<WindowPing::Stall> stalls = ping.stallList();
        for (; stallsShown < stalls.size(); ++stallsShown)
            printStall(stalls.at(stallsShown), input, app.log());
        QTest::qWait(input.nextPauseMs());
        const qint64 now = clock.elapsed();
        if (downAt < 0 && now >= nextFault) {
            peers.kill();
            downAt = now;
        } else if (downAt >= 0 && now - downAt >= (peers.lastWasVideo() ? 6000 : 2000)) {
            QVERIFY2(peers.restore(), "a peer did not come back");
            downAt = -1;
            nextFault = now + FaultEveryMs;
            answeredAtRestore = ping.answered();
        }
        // Recovered: the window answers again with the peer back (the
        // player's own return to the stream leaves no mark outside).
        if (answeredAtRestore >= 0 && app.running() && ping.answered() > answeredAtRestore + 2) {
            ++tally.recoveries;
            answeredAtRestore = -1;
        }
    }
}

// One run of the program against its peers, in a directory of its own.
struct Run
{
    QTemporaryDir dir;
    Peers peers;
    AppUnderTest app{dir.path()};
    WindowPing ping{StallBoundMs};
};

// Starts the peers, then the program against them, and waits until its
// window answers and the start has settled; a failed check otherwise.
void startSettled(Run &run)
{
    QVERIFY2(run.peers.start(), "the pod simulator or the video sender did not start");
    QVERIFY(writeSettings(run.dir.path(), run.peers));
    QVERIFY(run.app.start());
    QVERIFY2(run.ping.start(run.app.pid()), qPrintable(run.ping.errorString()));
    QVERIFY2(waitForWindow(run.ping, 0), "the window never answered");
    QTest::qWait(2000);
    run.ping.resetFigures();
}

// No sanitizer report, and a clean end: the program's own, with code 0.
void checkEnding(const QString &ending, const QString &log)
{
    const QStringList faults = faultLines(log);
    if (!faults.isEmpty())
        printReports(log);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY2(ending.isEmpty(), qPrintable(ending));
}

} // namespace

// The probe itself: a program stopped for longer than the bound is one
// stall, of about the time it was stopped; a running one is none.
void TestMonkey::aFrozenWindowIsOneStall()
{
    if (!g_noNamespace.isEmpty())
        QSKIP(qPrintable(g_noNamespace));
    Run run;
    startSettled(run);
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(1000);
    QCOMPARE(run.ping.stalls(), 0);
    constexpr int FrozenMs = 1500;
    ::kill(pid_t(run.app.pid()), SIGSTOP);
    QTest::qWait(FrozenMs);
    ::kill(pid_t(run.app.pid()), SIGCONT);
    const int answered = run.ping.answered();
    QTRY_VERIFY_WITH_TIMEOUT(run.ping.answered() > answered + 2, 10000);
    QCOMPARE(run.ping.stalls(), 1);
    QVERIFY2(run.ping.worstMs() >= FrozenMs - WindowPing::PingIntervalMs, qPrintable(QString::number(run.ping.worstMs())));
    QVERIFY(run.ping.requestClose());
    checkEnding(run.app.finish(60000), run.app.log());
}

void TestMonkey::randomInputWhilePeersDie()
{
    if (!g_noNamespace.isEmpty())
        QSKIP(qPrintable(g_noNamespace));
    const int seconds = envInt("PODSCOPE_MONKEY_SECONDS", 60);
    const quint32 seed = quint32(envInt("PODSCOPE_MONKEY_SEED", int(QRandomGenerator::system()->bounded(1 << 30))));
    std::printf("monkey: %d s, seed %u (PODSCOPE_MONKEY_SEED repeats it)\n", seconds, seed);
    Run run;
    startSettled(run);
    if (QTest::currentTestFailed())
        return;
    AppUnderTest &app = run.app;
    WindowPing &ping = run.ping;
    const ProcessFigures atStart = figuresOf(app.pid());

    RandomInput input(seed);
    Tally tally;
    runInput(seconds, app, ping, run.peers, input, tally);
    if (QTest::currentTestFailed())
        return;
    const ProcessFigures atEnd = figuresOf(app.pid());
    QVERIFY2(ping.requestClose(), "no window to close at the end");
    const QString ending = app.finish(60000);

    std::printf("monkey: %d inputs (%d undelivered), %d faults, %d recoveries, %d program restarts\n",
                input.inputs(), tally.undelivered, run.peers.faults(), tally.recoveries, tally.restarts);
    std::printf("monkey: %d pings answered, %d stalls over %d ms, worst answer %d ms\n", ping.answered(),
                ping.stalls(), StallBoundMs, ping.worstMs());
    std::printf("monkey: start %s; end %s\n", qPrintable(atStart.text()), qPrintable(atEnd.text()));
    std::fflush(stdout);
    checkEnding(ending, app.log());
    QCOMPARE(ping.stalls(), 0);
}

// The namespace comes first: no thread may exist yet.
int main(int argc, char **argv)
{
    QString error;
    if (!NetNamespace::enterLoopbackOnly(error))
        g_noNamespace = QStringLiteral("no network namespace of its own (%1): random input could send "
                                       "packets off the machine, so the program is not started").arg(error);
    // QtTest ends a test function after five minutes unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT",
                QByteArray::number((qint64(envInt("PODSCOPE_MONKEY_SECONDS", 60)) + 300) * 1000));
    QCoreApplication app(argc, argv);
    TestMonkey test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monkey.moc"
