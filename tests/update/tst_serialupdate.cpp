/*
 * Runs SerialFirmwareUpdate over a pty pair and judges it by its signals, its log, the state of
 * its port and the bytes that reach the other end. init() gives each row a new pair: the update
 * opens endA, and endB goes to the bootloader simulator, to rb or to a QSerialPort held by the
 * test. The usual order is to write a firmware file, have the far end ready, connect the spies,
 * then call start() and wait. captureLog collects the update's log lines, and init() empties that
 * list before each row.
 */
#include "RbPeer.h"
#include "SerialFirmwareUpdate.h"
#include "SimProcess.h"
#include "SocatPair.h"
#include "Spies.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The serial update over a real pty pair against the bootloader simulator
// (and, for bad input, against the test holding the other end itself).
class TestSerialUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void transfer_data();
    void transfer();
    void againstRb_data();
    void againstRb();
    void cancelEndsRbAtOnce();
    void failures_data();
    void failures();
    void silenceWithTheRealWait();
    void secondUpdateRightAfter();
    void alreadyRunning();
    void refusals_data();
    void refusals();
    void nonsenseWritesNothingAfterTheEnd();
    void portLostIsReportedOnce();
    void logLines();

private:
    // Returns the path, or an empty string when the file cannot be written in full.
    QString writeFirmware(const QString &name, const QByteArray &data);
    bool portIsFree(const QString &device);

    // Owned by the fixture: made in init(), deleted in cleanup(). A fresh pair keeps bytes left
    // unread by one row out of the next.
    SocatPair *m_pair = nullptr;
    // Shared by all tests, so a name may already exist from an earlier row.
    QTemporaryDir m_dir;
};

namespace {

// The English of a text the update reported: the log's and podflash's.
QString english(const QList<QVariant> &signal)
{
    return signal.at(0).value<UpdateText>().english();
}

// The serial bootloader simulator's arguments for `device`.
QStringList simArgsFor(const QString &device, const QStringList &args)
{
    return QStringList{QStringLiteral("--serial"), device} + args;
}

const QString Answer = QStringLiteral("0123abcd-0000-1111-2222-333344445555");
// A pty does not pace data by the baud rate, so the value has no effect on how long a transfer
// takes.
constexpr int Baud = 115200;

// Reproducible noise: the same size and seed give the same bytes. The products and the sum wrap at
// 32 bits, which is defined for unsigned values, and the top byte is taken because the low bits of
// such a generator repeat after few steps. transfer() and againstRb() pass the size as the seed,
// so their rows differ in content and not just in length.
QByteArray firmware(int size, int seed = 1)
{
    QByteArray data(size, '\0');
    quint32 x = quint32(seed) * 2654435761u;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = char(x >> 24);
    }
    return data;
}

// Short waits for the failure rows, long enough for the simulator's own
// one-second habits.
SerialUpdateMachine::Timeouts shortTimeouts()
{
    // Fields not set here keep their defaults. The tests that use these waits hand them over
    // before start().
    SerialUpdateMachine::Timeouts t;
    t.newBoot = 1500;
    t.bootAnswer = 1500;
    t.crcRequest = 1500;
    t.dataStart = 1500;
    t.answer = 1500;
    t.success = 2000;
    return t;
}

// Lines of the podscope.update categories, each as category, blank and text.
QStringList capturedLog;
QtMessageHandler previousHandler = nullptr;

// The prefix also takes in podscope.update.frames. Each message goes on to the previous handler,
// so the test's normal output is kept.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArray(context.category).startsWith("podscope.update"))
        capturedLog.append(QString::fromLatin1(context.category) + QLatin1Char(' ') + text);
    previousHandler(type, context, text);
}

} // namespace

void TestSerialUpdate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Without this rule debug lines could be filtered out before they reach the handler; the star
    // covers the frames category as well.
    QLoggingCategory::setFilterRules(QStringLiteral("podscope.update*.debug=true"));
    previousHandler = qInstallMessageHandler(captureLog);
}

void TestSerialUpdate::init()
{
    m_pair = new SocatPair;
    QVERIFY2(m_pair->start(), qPrintable(m_pair->errorString()));
    // cancelEndsRbAtOnce counts lines and logLines checks their order, so lines of an earlier row
    // must be gone.
    capturedLog.clear();
}

void TestSerialUpdate::cleanup()
{
    delete m_pair;
    m_pair = nullptr;
}

QString TestSerialUpdate::writeFirmware(const QString &name, const QByteArray &data)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    // Truncate lets tests reuse names such as fw.bin with shorter contents. A failure gives an
    // empty path, which start() answers with the request to select a file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        return QString();
    return path;
}

// The update holds its port exclusively while open: a second open succeeds
// only once it has closed it.
bool TestSerialUpdate::portIsFree(const QString &device)
{
    QSerialPort probe(device);
    const bool free = probe.open(QIODevice::ReadWrite);
    probe.close();
    return free;
}

void TestSerialUpdate::transfer_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<int>("size");
    // The sizes sit around the 1024-byte packet: 1025 is one byte into a second packet. 300 * 1024
    // + 7 = 307207 bytes need 301 packets, more than the one-byte YModem packet number can count
    // before it starts again at 0.
    QTest::newRow("pod, 1 byte") << QStringList() << 1;
    QTest::newRow("pod, 1024 bytes") << QStringList() << 1024;
    QTest::newRow("pod, 1025 bytes") << QStringList() << 1025;
    QTest::newRow("pod, 2500 bytes") << QStringList() << 2500;
    QTest::newRow("pod, 300 KiB") << QStringList() << 300 * 1024 + 7;
    QTest::newRow("answers joined") << QStringList{QStringLiteral("--joined")} << 5000;
    QTest::newRow("desktop receiver") << QStringList{QStringLiteral("--desktop")} << 5000;
}

void TestSerialUpdate::transfer()
{
    QFETCH(QStringList, simArgs);
    QFETCH(int, size);
    const QByteArray data = firmware(size, size);
    const QString path = writeFirmware(QStringLiteral("fw.bin"), data);
    const QString received = m_dir.filePath(QStringLiteral("received.bin"));
    // A file left by the previous row could otherwise be taken for this row's result.
    QFile::remove(received);
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    // The simulator must hold its end and be waiting before the update writes the restart command,
    // hence the wait for its ready line.
    QVERIFY(sim.start(simArgsFor(m_pair->endB(), QStringList{QStringLiteral("--answer"), Answer, QStringLiteral("--out"), received} + simArgs), QStringLiteral("ready on")));

    SerialFirmwareUpdate update;
    QSignalSpy progress(&update, &SerialFirmwareUpdate::progressChanged);
    QSignalSpy messages(&update, &SerialFirmwareUpdate::message);
    QSignalSpy finished(&update, &SerialFirmwareUpdate::finished);
    update.start(m_pair->endA(), Baud, path, Answer);
    QVERIFY(update.isRunning());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(sim.output() + capturedLog.join(QLatin1Char('\n'))));
    QCOMPARE(english(messages.last()), QStringLiteral("Transfer complete successfully!"));
    QVERIFY(!update.isRunning());
    // Checked without a wait: after a success the port is already closed when finished arrives,
    // unlike after a cancel.
    QVERIFY(portIsFree(m_pair->endA()));

    QFile file(received);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
    QVERIFY(sim.output().contains(QStringLiteral("header fw.bin %1").arg(size)));
    const QList<int> values = Spies::ints(progress);
    QCOMPARE(values.first(), 0);
    QCOMPARE(values.last(), 100);
    // The last two values are 90 and 100 with nothing between; is_sorted lets a value repeat but
    // not fall back.
    QCOMPARE(values.at(values.size() - 2), 90);
    QVERIFY(std::is_sorted(values.begin(), values.end()));
}

// lrzsz's rb behind a stand-in for the bootloader's text handshake: a
// receiver nobody on the project wrote.
void TestSerialUpdate::againstRb_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("1 byte") << QStringLiteral("fw.bin") << 1;
    QTest::newRow("1024 bytes") << QStringLiteral("fw.bin") << 1024;
    // The name travels in the header, so this row tests its encoding; # and % are characters that
    // are easily mangled on the way. 70 * 1024 + 3 bytes make 71 packets.
    QTest::newRow("a name with spaces, ü and CJK, 70 KiB") << QStringLiteral("fw ü 固件 #%.bin") << 70 * 1024 + 3;
}

void TestSerialUpdate::againstRb()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QByteArray data = firmware(size, size);
    const QString path = writeFirmware(name, data);
    RbPeer rb;
    QVERIFY(rb.start(m_pair->endB(), Answer.toUtf8()));
    SerialFirmwareUpdate update;
    QSignalSpy finished(&update, &SerialFirmwareUpdate::finished);
    update.start(m_pair->endA(), Baud, path, Answer);
    QVERIFY(finished.wait(60000));
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(rb.output() + capturedLog.join(QLatin1Char('\n'))));
    QVERIFY(rb.waitForOutput(QStringLiteral("rb exit 0")));
    // rb creates the file under the name it received, so opening it by the original name also
    // checks the name.
    QFile file(QDir(rb.dir.path()).filePath(name));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(QDir(rb.dir.path()).entryList().join(',')));
    QCOMPARE(file.readAll(), data);
}

// An update ended mid-batch sends CAN CAN: rb gives up at once instead of
// waiting for its own time-out and retries.
void TestSerialUpdate::cancelEndsRbAtOnce()
{
    // Large enough for the cancel at 10 % to fall well inside the transfer.
    const QString path = writeFirmware(QStringLiteral("fw.bin"), firmware(4 * 1024 * 1024));
    RbPeer rb;
    QVERIFY(rb.start(m_pair->endB(), Answer.toUtf8()));
    SerialFirmwareUpdate update;
    QSignalSpy progress(&update, &SerialFirmwareUpdate::progressChanged);
    QSignalSpy messages(&update, &SerialFirmwareUpdate::message);
    update.start(m_pair->endA(), Baud, path, Answer);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toInt() >= 10, 30000);
    update.cancel();
    // No event loop runs in between, so cancel() has reported before it returns.
    QCOMPARE(english(messages.last()), QStringLiteral("Transfer Abort: Cancelled"));
    QVERIFY(capturedLog.filter(QStringLiteral("Transfer Abort: Cancelled")).size() == 1);
    // rb's own wait for a missing block is 10 s, and it retries; cancelled, it ends well within that.
    QVERIFY2(rb.waitForOutput(QStringLiteral("rb exit "), 5000), qPrintable(rb.output()));
    QVERIFY2(!rb.output().contains(QStringLiteral("rb exit 0")), qPrintable(rb.output()));
    // The line stays open a moment after the cancel, for the receiver to read it.
    QTRY_VERIFY(!update.isPortOpen());
    QVERIFY(portIsFree(m_pair->endA()));
}

void TestSerialUpdate::failures_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    const QString abort = QStringLiteral("Transfer Abort: ");
    QTest::newRow("NAK for a block") << QStringList{QStringLiteral("--nak"), QStringLiteral("2")} << Answer
                                     << abort + QStringLiteral("Unexpected response: 0x15");
    // Block 0 is the header; 0x3f is the byte that comes back in place of an ACK.
    QTest::newRow("garbage for the header") << QStringList{QStringLiteral("--garbage"), QStringLiteral("0")} << Answer
                                            << abort + QStringLiteral("Unexpected response: 0x3f");
    // From here on the silences follow the order of the protocol, and the message names the wait
    // that ran out, except for the data block, which is retried.
    QTest::newRow("no NEWBOOT") << QStringList{QStringLiteral("--silent"), QStringLiteral("boot")} << Answer
                                << abort + QStringLiteral("Timeout: waiting for 'NEWBOOT'");
    QTest::newRow("no handshake reply") << QStringList{QStringLiteral("--silent"), QStringLiteral("answer")} << Answer
                                        << abort + QStringLiteral("Timeout: waiting for the handshake reply");
    // The simulator expects Answer and is given another one. The update does not report the
    // rejection as such; it fails later, when no C follows put.
    QTest::newRow("handshake rejected") << QStringList() << QStringLiteral("ffffffff-0000-1111-2222-333344445555")
                                        << abort + QStringLiteral("Timeout: waiting for 'C' after 'put'");
    QTest::newRow("no C after the header") << QStringList{QStringLiteral("--silent"), QStringLiteral("data-start")} << Answer
                                           << abort + QStringLiteral("Timeout: waiting for 'C' after the header");
    // A data packet left unanswered is sent again, so the message speaks of the retry limit and
    // not of a time-out.
    QTest::newRow("silent on block 2") << QStringList{QStringLiteral("--silent"), QStringLiteral("block:2")} << Answer
                                       << abort + QStringLiteral("Retry limit reached");
    QTest::newRow("no answer to the EOT") << QStringList{QStringLiteral("--silent"), QStringLiteral("eot")} << Answer
                                          << abort + QStringLiteral("Timeout: waiting for 'NAK'");
    QTest::newRow("no C for the null header") << QStringList{QStringLiteral("--silent"), QStringLiteral("null-request")} << Answer
                                              << abort + QStringLiteral("Timeout: waiting for 'C'");
    QTest::newRow("no success line") << QStringList{QStringLiteral("--silent"), QStringLiteral("success")} << Answer
                                     << abort + QStringLiteral("Timeout: waiting for 'success'");
}

void TestSerialUpdate::failures()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    const QString path = writeFirmware(QStringLiteral("fw.bin"), firmware(4000));
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(sim.start(simArgsFor(m_pair->endB(), QStringList{QStringLiteral("--answer"), Answer} + simArgs), QStringLiteral("ready on")));

    SerialFirmwareUpdate update;
    update.setTimeouts(shortTimeouts());
    QSignalSpy messages(&update, &SerialFirmwareUpdate::message);
    QSignalSpy finished(&update, &SerialFirmwareUpdate::finished);
    update.start(m_pair->endA(), Baud, path, answer);
    // Leaves room for the row that goes through its retries before it gives up.
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(english(messages.at(0)), message);
    QVERIFY(!update.isRunning());
    QCOMPARE(update.state(), SerialUpdateMachine::State::Idle);
    QTRY_VERIFY(!update.isPortOpen()); // after a cancel the line stays open a moment
    QVERIFY(portIsFree(m_pair->endA()));
}

void TestSerialUpdate::silenceWithTheRealWait()
{
    // No setTimeouts in this test, so the default waits are what is measured.
    const QString path = writeFirmware(QStringLiteral("fw.bin"), firmware(10));
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(sim.start(simArgsFor(m_pair->endB(), QStringList{QStringLiteral("--answer"), Answer, QStringLiteral("--silent"), QStringLiteral("boot")}), QStringLiteral("ready on")));
    SerialFirmwareUpdate update;
    QSignalSpy messages(&update, &SerialFirmwareUpdate::message);
    update.start(m_pair->endA(), Baud, path, Answer);
    // The wait for "NEWBOOT" is 6 s, armed once the restart command is written.
    QTRY_COMPARE(update.waitMs(), 6000);
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 10000);
    QCOMPARE(english(messages.at(0)), QStringLiteral("Transfer Abort: Timeout: waiting for 'NEWBOOT'"));
}

void TestSerialUpdate::secondUpdateRightAfter()
{
    const QString received = m_dir.filePath(QStringLiteral("again.bin"));
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(sim.start(simArgsFor(m_pair->endB(), QStringList{QStringLiteral("--answer"), Answer, QStringLiteral("--out"), received}), QStringLiteral("ready on")));
    SerialFirmwareUpdate update;
    QSignalSpy finished(&update, &SerialFirmwareUpdate::finished);
    // The same object and the same simulator serve both rounds with no pause, so state left behind
    // by the first update would disturb the second. Sizes 3000 and 6000 and seeds 101 and 102 keep
    // the two files distinct.
    for (int round = 1; round <= 2; ++round) {
        const QByteArray data = firmware(3000 * round, round + 100);
        const QString path = writeFirmware(QStringLiteral("fw%1.bin").arg(round), data);
        update.start(m_pair->endA(), Baud, path, Answer);
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.count(), round);
        QVERIFY(finished.last().at(0).toBool());
        QFile file(received);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), data);
    }
}

void TestSerialUpdate::alreadyRunning()
{
    const QString path = writeFirmware(QStringLiteral("fw.bin"), firmware(20000));
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(sim.start(simArgsFor(m_pair->endB(), QStringList{QStringLiteral("--answer"), Answer}), QStringLiteral("ready on")));
    SerialFirmwareUpdate update;
    QSignalSpy messages(&update, &SerialFirmwareUpdate::message);
    QSignalSpy finished(&update, &SerialFirmwareUpdate::finished);
    update.start(m_pair->endA(), Baud, path, Answer);
    // Once the header has arrived the first update is surely under way, so the second start meets
    // a running transfer.
    QVERIFY(sim.waitForOutput(QStringLiteral("header fw.bin"), 5000));
    update.start(m_pair->endA(), Baud, path, Answer);
    // The refusal comes within start() and is the sole message so far; the first transfer goes on
    // and still succeeds.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(english(messages.at(0)), QStringLiteral("Transfer already in progress"));
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.at(0).at(0).toBool());
}

void TestSerialUpdate::refusals_data()
{
    QTest::addColumn<QString>("file");   // name in the temporary directory, "" for an empty path
    // A null QByteArray means that no data file is written, while QByteArray("") is empty but not
    // null and yields a file of 0 bytes.
    QTest::addColumn<QByteArray>("data"); // written unless the file is to be missing
    QTest::addColumn<bool>("badPort");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message"); // a regular expression
    QTest::newRow("empty path") << QString() << QByteArray() << false << Answer
                                << QStringLiteral("^Please select firmware file first!$");
    QTest::newRow("missing file") << QStringLiteral("missing.bin") << QByteArray() << false << Answer
                                  << QStringLiteral("^Transfer Abort: Cannot open firmware file .*missing.bin: .+");
    QTest::newRow("a directory") << QStringLiteral("adir") << QByteArray() << false << Answer
                                 << QStringLiteral("^Transfer Abort: Not a regular file \\(a directory\\): .*adir$");
    // Only regular files: /dev/zero would be read without end, a FIFO's open
    // would wait for a writer.
    QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << QByteArray() << false << Answer
                               << QStringLiteral("^Transfer Abort: Not a regular file \\(a device\\): /dev/zero$");
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << QByteArray() << false << Answer
                            << QStringLiteral("^Transfer Abort: Not a regular file \\(a FIFO\\): .*fifo$");
    // 64 MiB is 67108864 bytes and the file has 67108865. It is made by resizing, so it need not
    // be written out byte by byte.
    QTest::newRow("one byte over 64 MiB, counted while read") << QStringLiteral("big.bin") << QByteArray() << false << Answer
                            << QStringLiteral("^Transfer Abort: File is too large \\(more than 67108864 bytes\\)$");
    QTest::newRow("empty file") << QStringLiteral("empty.bin") << QByteArray("") << false << Answer
                                << QStringLiteral("^Transfer Abort: File is empty$");
    // A YModem header of 128 bytes is already filled by 126 characters, the NUL after them and the
    // one digit of the size.
    QTest::newRow("name too long") << QString(126, QLatin1Char('n')) << QByteArray("1234") << false << Answer
                                   << QStringLiteral("^Transfer Abort: File name and size do not fit the YModem header: n+$");
    QTest::newRow("no handshake answer") << QStringLiteral("fw.bin") << QByteArray("1234") << false << QString()
                                         << QStringLiteral("handshakeAnswer.*\\[Update\\].*device_config.ini");
    QTest::newRow("port that does not exist") << QStringLiteral("fw.bin") << QByteArray("1234") << true << Answer
                                              << QStringLiteral("^Failed to open serial port! .*nosuchtty: .+");
}

// Nothing is opened or sent for a start that cannot succeed.
void TestSerialUpdate::refusals()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, data);
    QFETCH(bool, badPort);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QString path;
    if (!file.isEmpty()) {
        path = m_dir.filePath(file);
        // Clears a file that an earlier test or row left under this name, so that missing.bin is
        // really missing.
        QFile::remove(path);
        // An absolute name is taken as it stands. The special names come before the test for data
        // because their data column is null; missing.bin matches no branch, so nothing is created
        // for it.
        if (file.startsWith(QLatin1Char('/')))
            path = file;
        else if (file == QStringLiteral("adir"))
            QVERIFY(QDir(m_dir.path()).mkpath(file));
        else if (file == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (file == QStringLiteral("big.bin"))
            QVERIFY(QFile(path).open(QIODevice::WriteOnly) && QFile::resize(path, SerialUpdateMachine::MaxFirmwareSize + 1));
        else if (!data.isNull())
            QVERIFY(!writeFirmware(file, data).isEmpty());
    }
    // The test holds the far end itself: a byte written by a refused start would be waiting to be
    // read here.
    QSerialPort pod(m_pair->endB());
    QVERIFY(pod.open(QIODevice::ReadWrite));
    SerialFirmwareUpdate update;
    QSignalSpy messages(&update, &SerialFirmwareUpdate::message);
    QSignalSpy finished(&update, &SerialFirmwareUpdate::finished);
    update.start(badPort ? m_dir.filePath(QStringLiteral("nosuchtty")) : m_pair->endA(), Baud, path, answer);
    QTRY_COMPARE(messages.count(), 1);
    const QString text = english(messages.at(0));
    QVERIFY2(QRegularExpression(message).match(text).hasMatch(), qPrintable(text));
    QVERIFY(!update.isRunning());
    // finished belongs to updates that got going; a refused start gives a message alone.
    QCOMPARE(finished.count(), 0);
    QVERIFY(portIsFree(m_pair->endA()));
    // Gives stray bytes time to cross the pair before the far end is read.
    QTest::qWait(200);
    QCOMPARE(pod.readAll(), QByteArray());
}

// A bootloader that babbles: the update ends on its wait, and once it has
// ended nothing more reaches the pod.
void TestSerialUpdate::nonsenseWritesNothingAfterTheEnd()
{
    const QString path = writeFirmware(QStringLiteral("fw.bin"), firmware(100));
    QSerialPort pod(m_pair->endB());
    QVERIFY(pod.open(QIODevice::ReadWrite));
    SerialFirmwareUpdate update;
    update.setTimeouts(shortTimeouts());
    QSignalSpy messages(&update, &SerialFirmwareUpdate::message);
    QTimer babble;
    // Each burst ends in NEWBOO and the next begins with z, so NEWBOOT never forms, not even
    // across two bursts. &pod as context ends the connection when that port object goes.
    QObject::connect(&babble, &QTimer::timeout, &pod, [&] { pod.write(QByteArray(512, 'z') + "\x01\x02\xff NEWBOO"); });
    babble.start(5);
    update.start(m_pair->endA(), Baud, path, Answer);
    // The wait for NEWBOOT is 1500 ms here; the message within 5 s shows that the steady input
    // does not keep extending it.
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 5000);
    QCOMPARE(english(messages.at(0)), QStringLiteral("Transfer Abort: Timeout: waiting for 'NEWBOOT'"));
    QTest::qWait(100);
    // Exactly the restart command and nothing else, not even a cancel: the same seven bytes that
    // logLines expects in the log. Reading them empties the buffer for the next check.
    QCOMPARE(pod.readAll(), QByteArray::fromHex("ff012800000029"));
    QTest::qWait(300);
    QCOMPARE(pod.readAll(), QByteArray());
    QCOMPARE(messages.count(), 1);
    QVERIFY(portIsFree(m_pair->endA()));
}

void TestSerialUpdate::portLostIsReportedOnce()
{
    const QString path = writeFirmware(QStringLiteral("fw.bin"), firmware(20000));
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    // With no answer to block 3 the update is caught waiting: 20000 bytes make 20 packets, so it
    // cannot have finished when the pair is stopped.
    QVERIFY(sim.start(simArgsFor(m_pair->endB(), QStringList{QStringLiteral("--answer"), Answer, QStringLiteral("--silent"), QStringLiteral("block:3")}), QStringLiteral("ready on")));
    SerialFirmwareUpdate update;
    QSignalSpy messages(&update, &SerialFirmwareUpdate::message);
    QSignalSpy finished(&update, &SerialFirmwareUpdate::finished);
    update.start(m_pair->endA(), Baud, path, Answer);
    QVERIFY(sim.waitForOutput(QStringLiteral("header fw.bin"), 5000));
    QTest::qWait(100);
    m_pair->stop();
    QVERIFY(finished.wait(2500));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // Time for a second report to appear, from the lost port or from a timer left running.
    QTest::qWait(1000);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(english(messages.at(0)).startsWith(QStringLiteral("Transfer Abort: Serial port disconnected: ")),
             qPrintable(english(messages.at(0))));
    QVERIFY(!update.isRunning());
}

// Each step's line with the time in brackets, in order; the handshake
// answer in none of them.
void TestSerialUpdate::logLines()
{
    // 2500 = 2 * 1024 + 452 bytes, hence the 3 packets in the expected lines.
    const QString path = writeFirmware(QStringLiteral("fw.bin"), firmware(2500));
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(sim.start(simArgsFor(m_pair->endB(), QStringList{QStringLiteral("--answer"), Answer}), QStringLiteral("ready on")));
    SerialFirmwareUpdate update;
    QSignalSpy finished(&update, &SerialFirmwareUpdate::finished);
    update.start(m_pair->endA(), Baud, path, Answer);
    QVERIFY(finished.wait(20000));
    // A selection in order, not the full log: other lines may stand between these, and packet 2,
    // for instance, is not listed.
    const QStringList expected{
        QStringLiteral("Serial port opened"),
        QStringLiteral("Sent command: ff012800000029"),
        QStringLiteral("Waiting for NEWBOOT..."),
        QStringLiteral("Received 'NEWBOOT', sending the handshake answer"),
        QStringLiteral("Sending 'put'..."),
        QStringLiteral("Send: put"),
        QStringLiteral("Received 'C', Starting YModem transfer..."),
        QStringLiteral("Starting YModem transfer (3 packets)..."),
        QStringLiteral("Sent YModem packet 0 (HEADER)"),
        QStringLiteral("Received response: 0x06"),
        QStringLiteral("Header accepted, waiting for 'C'"),
        QStringLiteral("Received 'C', starting data transfer..."),
        QStringLiteral("Sent YModem packet 1 (DATA)"),
        QStringLiteral("Sent YModem packet 3 (DATA)"),
        QStringLiteral("Sending EOT..."),
        QStringLiteral("Waiting for NAK"),
        QStringLiteral("Sending second EOT..."),
        QStringLiteral("Waiting for ACK"),
        QStringLiteral("Waiting for C"),
        QStringLiteral("Sent null header,Waiting for ACK"),
        QStringLiteral("Transfer complete,Waiting for SUCCESS"),
        QStringLiteral("Transfer complete successfully!"),
        QStringLiteral("Serial port closed"),
    };
    // The blank after update keeps out the podscope.update.frames lines; the group takes the text
    // behind the time.
    static const QRegularExpression timed(QStringLiteral("^podscope\\.update \\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] (.*)$"));
    QStringList texts;
    for (const QString &line : std::as_const(capturedLog)) {
        // Applied to each captured line, with the frames lines and those the pattern rejects among
        // them.
        QVERIFY2(!line.contains(Answer), qPrintable(line));
        const QRegularExpressionMatch m = timed.match(line);
        if (m.hasMatch())
            texts.append(m.captured(1));
    }
    qsizetype at = 0;
    for (const QString &want : expected) {
        // The search begins at the last hit, not behind it, which is enough because no two
        // expected texts are alike.
        at = texts.indexOf(want, at);
        QVERIFY2(at >= 0, qPrintable(want + QStringLiteral(" missing or out of order in:\n") + texts.join(QLatin1Char('\n'))));
    }
    QVERIFY(capturedLog.filter(QStringLiteral("podscope.update.frames")).size() > 0);
}

QTEST_GUILESS_MAIN(TestSerialUpdate)
#include "tst_serialupdate.moc"
