#include "SocatPair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

// A test that crashes leaves no peer behind: this program starts itself as a
// "crashing test" that starts socat through SocatPair, prints socat's
// process id and aborts; the kernel must then end socat.
class TestPeersDie : public QObject
{
    Q_OBJECT

private slots:
    void socatEndsWithACrashedTest();
};

namespace {

bool isAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The crashing test: never returns.
[[noreturn]] void crashWithAPeer()
{
    SocatPair pair;
    if (!pair.start())
        std::_Exit(2);
    std::printf("%lld\n", static_cast<long long>(pair.processId()));
    std::fflush(stdout);
    std::abort();
}

} // namespace

void TestPeersDie::socatEndsWithACrashedTest()
{
    QProcess crashing;
    crashing.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-with-a-peer")});
    QVERIFY(crashing.waitForFinished(10000));
    if (crashing.exitStatus() == QProcess::NormalExit && crashing.exitCode() == 2)
        QSKIP("socat could not start");
    QCOMPARE(crashing.exitStatus(), QProcess::CrashExit);
    const qint64 socat = crashing.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(socat > 0);
    QElapsedTimer clock;
    clock.start();
    while (isAlive(socat) && clock.elapsed() < 5000)
        QTest::qWait(20);
    QVERIFY2(!isAlive(socat), "socat outlived the test that started it");
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--crash-with-a-peer") == 0)
        crashWithAPeer();
    QCoreApplication app(argc, argv);
    TestPeersDie test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_peersdie.moc"
