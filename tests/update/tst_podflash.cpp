// podflash, the command-line flasher, as a technician's script runs it:
// the built binary against lrzsz's rb behind a handshake stand-in, the
// serial bootloader simulator and the two online simulators, all on
// loopback and ptys. Exit codes, what it prints on a pipe and on a
// terminal, and an interrupted update.

#include "OnlinePeers.h"
#include "PeerProcess.h"
#include "RbPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// Goes both into the config file that podflash reads and to the serial peers, so the two ends
// agree on the handshake.
const QByteArray Answer = QByteArrayLiteral("0123abcd-0000-1111-2222-333344445555");

// 31 is odd, so each run of 256 bytes holds every byte value once: 7, 38, 69 and so on. The line
// therefore carries control bytes too, which a port set up for text would alter.
QByteArray imageOf(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31 + 7);
    return data;
}

// Opening for writing empties an older file of the same name. The file is closed on return, so a
// process started next can read it whole.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

struct Result
{
    // Stays -1 when podflash did not start, crashed or ran past its time; the first and last of
    // these leave both texts empty.
    int code = -1;
    QString out;
    QString err;
};

// Runs podflash to its end with `args` in `dir`.
Result flash(const QString &dir, const QStringList &args, int timeoutMs = 60000)
{
    QProcess process;
    PeerProcess::killWithParent(process);
    // Relative names resolve here, as missing.bin in failures_data does.
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral(PODFLASH_PATH), args);
    Result r;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    // exitCode() means something after a normal exit alone.
    r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

} // namespace

class TestPodflash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serialAgainstRb();
    void serialOnATerminalDrawsABar();
    void online();
    void failures_data();
    void failures();
    void interruptedSerialUpdateCancelsAndLetsThePortGo();

private:
    // One directory for the whole class, so files written by one test are still there for the
    // next.
    QTemporaryDir m_dir;
    QString m_config;
};

void TestPodflash::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_config = m_dir.filePath(QStringLiteral("device_config.ini"));
    // The config holds the handshake answer and no server address, which the row without an
    // upgrade server depends on.
    QVERIFY(writeFile(m_config, "[Update]\nhandshakeAnswer=" + Answer + "\n"));
}

void TestPodflash::serialAgainstRb()
{
    SocatPair pair;
    QVERIFY(pair.start());
    RbPeer rb;
    QVERIFY(rb.start(pair.endB(), Answer));
    const QByteArray image = imageOf(20000);
    // The blank in the name has to survive the command line, the YModem header and rb's own file
    // creation.
    const QString file = m_dir.filePath(QStringLiteral("pod fw.bin"));
    QVERIFY(writeFile(file, image));
    const Result r = flash(m_dir.path(), {"--serial", pair.endA(), "--file", file, "--config", m_config});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err + rb.output()));
    // On a pipe: one line per progress value, the texts as lines, then "done".
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("progress 0%"));
    QVERIFY(lines.contains(QStringLiteral("progress 100%")));
    QVERIFY(lines.contains(QStringLiteral("Transfer complete successfully!")));
    QCOMPARE(lines.last(), QStringLiteral("done"));
    // A carriage return would mean the terminal's bar was drawn on a pipe.
    QVERIFY(!r.out.contains(QLatin1Char('\r')));
    QCOMPARE(r.err, QString());
    QFile received(QDir(rb.dir.path()).filePath(QStringLiteral("pod fw.bin")));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), image);
}

// Under a terminal (script(1) gives it one) the progress is a bar redrawn in place.
void TestPodflash::serialOnATerminalDrawsABar()
{
    SocatPair pair;
    QVERIFY(pair.start());
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(sim.start({"--serial", pair.endB(), "--answer", QString::fromLatin1(Answer)}, QStringLiteral("ready on")));
    const QString file = m_dir.filePath(QStringLiteral("fw.bin"));
    QVERIFY(writeFile(file, imageOf(5000)));
    // script hands the command to a shell, so the paths stand in single quotes.
    const QString command = QStringLiteral("'%1' --serial '%2' --file '%3' --config '%4'")
                                .arg(QStringLiteral(PODFLASH_PATH), pair.endA(), file, m_config);
    QProcess script;
    PeerProcess::killWithParent(script);
    // -e makes script return the exit code of the command, without which the check of exitCode()
    // would say nothing about podflash; -f flushes the output and /dev/null takes the typescript.
    script.start(QStringLiteral("script"), {"-qefc", command, "/dev/null"});
    QVERIFY(script.waitForFinished(60000));
    const QString out = QString::fromUtf8(script.readAllStandardOutput());
    QCOMPARE(script.exitCode(), 0);
    // A full bar is 40 marks, and the carriage return before it shows that it overwrites the line.
    QVERIFY2(out.contains(QStringLiteral("\r[") + QString(40, QLatin1Char('#')) + QStringLiteral("] 100%")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("progress ")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("done")));
}

void TestPodflash::online()
{
    OnlinePeers peers;
    QVERIFY(peers.start(imageOf(3000)));
    const Result r = flash(m_dir.path(), {"--online", "--port", peers.pair.endA(), "--server",
                                          QStringLiteral("127.0.0.1:%1").arg(peers.server.port()), "--config", m_config});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The online update starts at 1, where the serial one starts at 0. Other texts may come first,
    // hence the filter.
    QCOMPARE(lines.filter(QStringLiteral("progress ")).first(), QStringLiteral("progress 1%"));
    QVERIFY(lines.contains(QStringLiteral("progress 100%")));
    QCOMPARE(lines.last(), QStringLiteral("done"));
    QVERIFY(peers.bootloader.waitForOutput(QStringLiteral("image complete 3000 bytes")));
}

void TestPodflash::failures_data()
{
    // {pty}, {fifo} and {fw} stand for paths that failures() fills in once it has made them. Code
    // 2 goes with arguments that make no sense, code 1 with an update that was tried and failed.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err"); // the start of stderr
    QTest::newRow("neither update") << QStringList{} << 2 << "podflash: give either";
    QTest::newRow("both updates") << QStringList{"--online", "--serial", "x"} << 2 << "podflash: give either";
    QTest::newRow("serial without a file") << QStringList{"--serial", "{pty}"} << 2 << "podflash: --serial wants --file";
    QTest::newRow("a server without a port") << QStringList{"--online", "--server", "127.0.0.1"} << 2 << "podflash: --server wants";
    QTest::newRow("a missing file") << QStringList{"--serial", "{pty}", "--file", "missing.bin"} << 1
                                    << "podflash: failed: Transfer Abort: Cannot open firmware file missing.bin";
    QTest::newRow("a FIFO as the file") << QStringList{"--serial", "{pty}", "--file", "{fifo}"} << 1
                                        << "podflash: failed: Transfer Abort: Not a regular file (a FIFO)";
    // Nothing answers on the far end of the pair, so the wait for NEWBOOT runs out; flash() gets
    // 30 s for it.
    QTest::newRow("no bootloader on the port") << QStringList{"--serial", "{pty}", "--file", "{fw}"} << 1
                                               << "podflash: failed: Transfer Abort: Timeout: waiting for 'NEWBOOT'";
    QTest::newRow("no upgrade server set") << QStringList{"--online", "--port", "{pty}"} << 1
                                           << "podflash: failed: 错误：未设置升级服务器地址";
}

void TestPodflash::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    SocatPair pair;
    QVERIFY(pair.start());
    const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
    // The directory outlives the row, and mkfifo fails on a name that exists.
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("fw.bin")), imageOf(100)));
    args.replaceInStrings(QStringLiteral("{pty}"), pair.endA());
    args.replaceInStrings(QStringLiteral("{fifo}"), fifo);
    args.replaceInStrings(QStringLiteral("{fw}"), m_dir.filePath(QStringLiteral("fw.bin")));
    const Result r = flash(m_dir.path(), args + QStringList{"--config", m_config}, 30000);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
}

// SIGTERM mid-batch: the receiver is sent CAN CAN and gives up at once, the
// port closes and its lock file goes, the exit code is 128 + 15.
void TestPodflash::interruptedSerialUpdateCancelsAndLetsThePortGo()
{
    SocatPair pair;
    QVERIFY(pair.start());
    RbPeer rb;
    QVERIFY(rb.start(pair.endB(), Answer));
    const QString file = m_dir.filePath(QStringLiteral("big.bin"));
    QVERIFY(writeFile(file, imageOf(4 * 1024 * 1024))); // long enough to be cut mid-batch
    QProcess process;
    PeerProcess::killWithParent(process);
    process.start(QStringLiteral(PODFLASH_PATH), {"--serial", pair.endA(), "--file", file, "--config", m_config});
    QVERIFY(process.waitForStarted());
    QString lines;
    // The macro evaluates this again and again, and each read returns the new output alone, so it
    // is gathered in lines; that way a value cut in two by a read is still found. The percent sign
    // keeps 100% from matching.
    QTRY_VERIFY_WITH_TIMEOUT((lines += QString::fromUtf8(process.readAllStandardOutput())).contains("progress 10%"), 30000);
    // Slashes become underscores: a port /dev/pts/5 gives /var/lock/LCK.._dev_pts_5.
    const QString lock = QStringLiteral("/var/lock/LCK..") + QString(pair.endA()).replace(QLatin1Char('/'), QLatin1Char('_'));
    // Where the directory is not writable no lock file can be expected, and both checks are left
    // out.
    const bool locks = QFileInfo(QStringLiteral("/var/lock")).isWritable();
    if (locks)
        QVERIFY(QFile::exists(lock));
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(10000));
    // A normal exit shows that podflash handled SIGTERM itself; a process killed by the signal
    // would be reported as CrashExit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + SIGTERM);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).startsWith(QStringLiteral("podflash: failed: interrupted")));
    // rb's own wait for a missing block is 10 s, and it retries.
    QVERIFY2(rb.waitForOutput(QStringLiteral("rb exit "), 5000), qPrintable(rb.output().right(300).replace('\r', '\n') + lines.right(200)));
    // Exit code 0 would mean rb had received the whole file before the signal.
    QVERIFY(!rb.output().contains(QStringLiteral("rb exit 0")));
    if (locks)
        QVERIFY(!QFile::exists(lock));
}

QTEST_GUILESS_MAIN(TestPodflash)
#include "tst_podflash.moc"
