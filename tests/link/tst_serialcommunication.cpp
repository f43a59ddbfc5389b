#include "SerialCommunication.h"
#include "GuiHeartbeat.h"
#include "LinkLog.h"
#include "Spies.h"
#include "SocatPair.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <memory>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

// The serial link over a real pty pair made by socat: the link opens end A,
// the test plays the pod on end B.
using Spies::joined;
using Spies::states;

class TestSerialCommunication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensAndAnnounces();
    void sentBytesArriveUnchanged_data();
    void sentBytesArriveUnchanged();
    void receivedBytesArriveCompleteAndUnchanged_data();
    void receivedBytesArriveCompleteAndUnchanged();
    void openFailure_data();
    void openFailure();
    void secondOpenerIsRefused();
    void reconnectLeavesOnlySecondPortOpen();
    void supersededOpenLeavesNothingBehind();
    void sendWhileClosed_data();
    void sendWhileClosed();
    void disconnectDeviceAlwaysAnnounces();
    void otherPortErrorKeepsLinkOpen();
    void lateLossNotificationsAreNotReported();
    void hangUpIsOneLostConnection_data();
    void hangUpIsOneLostConnection();

private:
    static bool openPeer(SocatPair &pair, QSerialPort &peer);
    // Starts an attempt and waits for its outcome; `reason` gets a failure's.
    static bool open(SerialCommunication &link, const QString &name, int baud, QString *reason = nullptr);

    // Declared before the link, so the link is destroyed first even if cleanup has not run.
    std::unique_ptr<SocatPair> m_pair;
    std::unique_ptr<SerialCommunication> m_link;
};

void TestSerialCommunication::initTestCase()
{
    // Per-frame lines are off unless asked for; the tests read them.
    QVERIFY(!lcLinkFrames().isDebugEnabled());
    QVERIFY(lcLink().isDebugEnabled());
    // Stays in force for the rest of the program. Without it the expected write line would not be
    // logged, and the rows that name one would fail.
    QLoggingCategory::setFilterRules(QStringLiteral("podscope.link.frames.debug=true"));
}

// Runs before each test function and each data row. If socat does not start, the check fails here
// and the test body is not run.
void TestSerialCommunication::init()
{
    m_pair = std::make_unique<SocatPair>();
    QVERIFY2(m_pair->start(), qPrintable(m_pair->errorString()));
    m_link = std::make_unique<SerialCommunication>();
}

void TestSerialCommunication::cleanup()
{
    // The link goes first, so it closes its port while the pty still exists. Stopping socat first
    // would hang up the line under an open link.
    m_link.reset();
    m_pair.reset();
}

// Opens the pod's end. The speed is the same in each test, even where the link itself uses 9600:
// the two ends of a pty pair need not agree.
bool TestSerialCommunication::openPeer(SocatPair &pair, QSerialPort &peer)
{
    peer.setPortName(pair.endB());
    peer.setBaudRate(115200);
    return peer.open(QIODevice::ReadWrite);
}

bool TestSerialCommunication::open(SerialCommunication &link, const QString &name, int baud, QString *reason)
{
    QSignalSpy failed(&link, &ICommunication::connectFailed);
    if (!link.connectDevice(name, baud))
        return false;
    (void)QTest::qWaitFor([&] { return link.isConnected() || !failed.isEmpty(); }, 5000);
    if (reason && !failed.isEmpty())
        *reason = failed.first().at(0).toString();
    return link.isConnected();
}

void TestSerialCommunication::opensAndAnnounces()
{
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("串口连接成功: ") + m_pair->endA()));

    // The device is opened aside first: nothing yet, under the open time-out.
    QVERIFY(m_link->connectDevice(m_pair->endA(), 115200));
    QVERIFY(m_link->isConnecting());
    QCOMPARE(m_link->armedTimeoutMs(), SerialCommunication::OpenTimeoutMs);
    QCOMPARE(changed.count(), 0);
    QTRY_VERIFY(m_link->isConnected());
    QVERIFY(!m_link->isConnecting());
    QCOMPARE(m_link->armedTimeoutMs(), -1);
    QCOMPARE(states(changed), QList<bool>({true}));
    QCOMPARE(errors.count(), 0);
    QVERIFY(m_link->isConnected());
    QCOMPARE(m_link->communicationType(), QStringLiteral("Serial"));

    auto *port = m_link->findChild<QSerialPort *>();
    QVERIFY(port);
    QCOMPARE(port->baudRate(QSerialPort::Input), 115200);
    QCOMPARE(port->baudRate(QSerialPort::Output), 115200);
    QCOMPARE(port->dataBits(), QSerialPort::Data8);
    QCOMPARE(port->parity(), QSerialPort::NoParity);
    QCOMPARE(port->stopBits(), QSerialPort::OneStop);
    QCOMPARE(port->flowControl(), QSerialPort::NoFlowControl);
}

void TestSerialCommunication::sentBytesArriveUnchanged_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("logged");
    QTest::newRow("short frame") << QByteArray::fromHex("ff011200000013")
                                 << QStringLiteral("Serial write: ff011200000013");
    QTest::newRow("long frame") << QByteArray::fromHex("ee0304010203 0a")
                                << QStringLiteral("Serial write: ee03040102030a");
    // Includes zero, the line ends and the flow control characters 11 and 13, which a line not in
    // raw mode could swallow or change. The empty text means that no log line is asked for.
    QTest::newRow("all byte values") << [] {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        return all;
    }() << QString();
}

void TestSerialCommunication::sentBytesArriveUnchanged()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, logged);
    QSerialPort peer;
    QVERIFY(openPeer(*m_pair, peer));
    QVERIFY(open(*m_link, m_pair->endA(), 115200));
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    if (!logged.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(logged));
    m_link->sendData(data);
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += peer.readAll()).size() >= data.size(), 3000);
    QCOMPARE(got, data);
    QCOMPARE(errors.count(), 0);
}

void TestSerialCommunication::receivedBytesArriveCompleteAndUnchanged_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("short reply") << QByteArray::fromHex("ff0110008080 11");
    QTest::newRow("29-byte reply") << QByteArray::fromHex(
            "ee011a0102030405060708090a0b0c0d0e0f101112131415161718 ff");
    // The pattern runs from A0 to C4 and starts again after 37 bytes, so two swapped blocks of,
    // say, 32 bytes would not look alike.
    QTest::newRow("80-byte burst") << [] {
        QByteArray burst;
        for (int i = 0; i < 80; ++i)
            burst += char(0xa0 + i % 37);
        return burst;
    }();
    // All bytes are equal, so this row is about how many arrive, not about their order.
    QTest::newRow("4 KiB") << QByteArray(4096, '\x55');
    // The length is given explicitly; the zero must arrive as data and not count as the end of a
    // string.
    QTest::newRow("single zero byte") << QByteArray(1, '\0');
}

void TestSerialCommunication::receivedBytesArriveCompleteAndUnchanged()
{
    QFETCH(QByteArray, data);
    QSerialPort peer;
    QVERIFY(openPeer(*m_pair, peer));
    QVERIFY(open(*m_link, m_pair->endA(), 115200));
    QSignalSpy received(m_link.get(), &ICommunication::dataReceived);

    QVERIFY(peer.write(data) == data.size());
    QVERIFY(peer.waitForBytesWritten(3000));
    QTRY_VERIFY_WITH_TIMEOUT(joined(received).size() >= data.size(), 3000);
    QCOMPARE(joined(received), data);
    for (const QList<QVariant> &args : received)
        QVERIFY(!args.at(0).toByteArray().isEmpty());
}

void TestSerialCommunication::openFailure_data()
{
    // Names inside a private directory: Qt's lock files are named after the
    // path, so a fixed name would collide between parallel runs.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("createFile");
    QTest::addColumn<QSerialPort::SerialPortError>("portError");
    QTest::newRow("missing device") << QStringLiteral("ttyPOD0") << false
                                    << QSerialPort::DeviceNotFoundError;
    QTest::newRow("not a tty") << QStringLiteral("plain-file") << true
                               << QSerialPort::UnsupportedOperationError;
    // A FIFO's open would wait for a writer unless made without waiting.
    QTest::newRow("fifo") << QStringLiteral("fifo") << true << QSerialPort::UnsupportedOperationError;
}

void TestSerialCommunication::openFailure()
{
    QFETCH(QString, fileName);
    QFETCH(bool, createFile);
    QFETCH(QSerialPort::SerialPortError, portError);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString portName = dir.filePath(fileName);
    if (fileName == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(portName).constData(), 0600), 0);
    } else if (createFile) {
        QFile file(portName);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    GuiHeartbeat heartbeat;
    heartbeat.start();
    QString reason;
    QVERIFY(!open(*m_link, portName, 115200, &reason));
    qInfo("longest GUI gap while the open failed: %lld ms", heartbeat.longestGapMs());
    QVERIFY(heartbeat.longestGapMs() < 50);
    QVERIFY(!m_link->isConnected());
    auto *port = m_link->findChild<QSerialPort *>();
    QVERIFY(port);
    QCOMPARE(port->error(), portError);
    QVERIFY(!port->isOpen());
    // Reported once, as the attempt's failure with the port's text: the
    // port's own notifications during the open are not a lost connection.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(reason, port->errorString());
}

void TestSerialCommunication::secondOpenerIsRefused()
{
    QVERIFY(open(*m_link, m_pair->endA(), 9600));
    auto *port = m_link->findChild<QSerialPort *>();
    QVERIFY(port);
    const int fd = int(port->handle());
    // What a refused opener must leave alone: the line's exclusive flag and speed.
    auto exclusive = [fd] {
        int flag = -1;
        return ::ioctl(fd, TIOCGEXCL, &flag) == 0 ? flag : -1;
    };
    auto speed = [fd] {
        termios t{};
        return ::tcgetattr(fd, &t) == 0 ? cfgetospeed(&t) : speed_t(0);
    };
    QCOMPARE(exclusive(), 1);
    QCOMPARE(speed(), speed_t(B9600));

    // Through the same name, and through another name of the same device
    // (the pty behind the link), the second opener is refused, root or not.
    const QString target = QFileInfo(m_pair->endA()).symLinkTarget();
    QVERIFY(!target.isEmpty());
    for (const QString &name : {target, m_pair->endA()}) {
        SerialCommunication other;
        QSignalSpy errors(&other, &ICommunication::errorOccurred);
        QString reason;
        QVERIFY(!open(other, name, 115200, &reason));
        QVERIFY(!other.isConnected());
        // The first link is untouched by the attempt.
        QVERIFY(m_link->isConnected());
        QCOMPARE(exclusive(), 1);
        QCOMPARE(speed(), speed_t(B9600));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(reason, QStringLiteral("串口已被占用"));
    }
    SerialCommunication third;
    QSerialPort peer;
    QVERIFY(openPeer(*m_pair, peer));
    QSignalSpy received(m_link.get(), &ICommunication::dataReceived);
    peer.write("\x01\x02\x03", 3);
    QTRY_COMPARE_WITH_TIMEOUT(joined(received), QByteArray("\x01\x02\x03", 3), 3000);

    // Once the first link closes, the device is free again.
    m_link->disconnectDevice();
    QVERIFY(open(third, target, 115200));
}

void TestSerialCommunication::reconnectLeavesOnlySecondPortOpen()
{
    SocatPair other;
    QVERIFY2(other.start(), qPrintable(other.errorString()));
    QSerialPort peer1, peer2;
    QVERIFY(openPeer(*m_pair, peer1));
    QVERIFY(openPeer(other, peer2));

    QVERIFY(open(*m_link, m_pair->endA(), 115200));
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy received(m_link.get(), &ICommunication::dataReceived);
    QTest::ignoreMessage(QtDebugMsg, "串口还在打开状态，强制关闭");
    QVERIFY(open(*m_link, other.endA(), 9600));
    // The silent close of the first port is not announced.
    QCOMPARE(states(changed), QList<bool>({true}));

    // The first port is free: another opener gets it.
    QSerialPort reopen;
    reopen.setPortName(m_pair->endA());
    QVERIFY2(reopen.open(QIODevice::ReadWrite), qPrintable(reopen.errorString()));
    reopen.close();

    peer1.write("old", 3);
    peer2.write("new", 3);
    QVERIFY(peer1.waitForBytesWritten(1000));
    QVERIFY(peer2.waitForBytesWritten(1000));
    QTRY_COMPARE_WITH_TIMEOUT(joined(received), QByteArray("new"), 3000);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);
    m_link->sendData("out");
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += peer2.readAll()).size() >= 3, 3000);
    QCOMPARE(got, QByteArray("out"));
    QCOMPARE(peer1.readAll(), QByteArray());
    QCOMPARE(errors.count(), 0);
}

// A second open before the first one's device has come back: the link ends
// on the second port, and the first device is neither held nor locked.
void TestSerialCommunication::supersededOpenLeavesNothingBehind()
{
    SocatPair other;
    QVERIFY2(other.start(), qPrintable(other.errorString()));
    const auto openFds = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size(); };
    const qsizetype before = openFds();
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy failed(m_link.get(), &ICommunication::connectFailed);
    QVERIFY(m_link->connectDevice(m_pair->endA(), 115200));
    QVERIFY(m_link->connectDevice(other.endA(), 9600));
    QTRY_VERIFY(m_link->isConnected());
    QTest::qWait(50); // a late answer for the first device would land here
    QCOMPARE(m_link->findChild<QSerialPort *>()->portName(), other.endA());
    QCOMPARE(states(changed), QList<bool>({true}));
    QCOMPARE(failed.count(), 0);
    // The link holds the second port and its lock: two descriptors more.
    QCOMPARE(openFds(), before + 2);
    SerialCommunication second;
    QVERIFY(open(second, m_pair->endA(), 115200));
}

void TestSerialCommunication::sendWhileClosed_data()
{
    // The step taken before the send: none for an empty text, an orderly close, or the loss of the
    // far end.
    QTest::addColumn<QString>("before");
    QTest::newRow("never opened") << QString();
    QTest::newRow("after disconnectDevice") << QStringLiteral("disconnect");
    QTest::newRow("after hang-up") << QStringLiteral("hangup");
}

void TestSerialCommunication::sendWhileClosed()
{
    QFETCH(QString, before);
    if (!before.isEmpty()) {
        QVERIFY(open(*m_link, m_pair->endA(), 115200));
        if (before == QLatin1String("disconnect")) {
            m_link->disconnectDevice();
        } else {
            m_pair->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!m_link->isConnected(), 3000);
        }
    }
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);
    m_link->sendData(QByteArray::fromHex("ff011200000013"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("串口未连接，无法发送数据"));
    QCOMPARE(changed.count(), 0);
}

void TestSerialCommunication::disconnectDeviceAlwaysAnnounces()
{
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);
    m_link->disconnectDevice(); // closed: still announced
    QCOMPARE(states(changed), QList<bool>({false}));

    QVERIFY(open(*m_link, m_pair->endA(), 115200));
    QTest::ignoreMessage(QtDebugMsg, "串口已断开");
    m_link->disconnectDevice();
    QCOMPARE(states(changed), QList<bool>({false, true, false}));
    QVERIFY(!m_link->isConnected());
    QVERIFY(!m_link->findChild<QSerialPort *>()->isOpen());
    QCOMPARE(errors.count(), 0);
}

void TestSerialCommunication::otherPortErrorKeepsLinkOpen()
{
    // A pty has no modem lines: asking for DTR is a real port error that
    // leaves the line itself working.
    QSerialPort peer;
    QVERIFY(openPeer(*m_pair, peer));
    QVERIFY(open(*m_link, m_pair->endA(), 115200));
    auto *port = m_link->findChild<QSerialPort *>();
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    QTest::ignoreMessage(QtDebugMsg, "串口其他错误，连接可能仍在");
    QVERIFY(!port->setDataTerminalReady(true));
    // Qt may report the one failure more than once; each is the text alone.
    QVERIFY(!errors.isEmpty());
    for (const QList<QVariant> &args : errors)
        QCOMPARE(args.at(0).toString(), port->errorString());
    QCOMPARE(changed.count(), 0);
    QVERIFY(m_link->isConnected());

    m_link->sendData("still");
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += peer.readAll()).size() >= 5, 3000);
    QCOMPARE(got, QByteArray("still"));
}

void TestSerialCommunication::lateLossNotificationsAreNotReported()
{
    // The port repeats a resource error as the notifications it had queued
    // come in; only the first one is news.
    QVERIFY(open(*m_link, m_pair->endA(), 115200));
    auto *port = m_link->findChild<QSerialPort *>();
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    emit port->errorOccurred(QSerialPort::ResourceError);
    emit port->errorOccurred(QSerialPort::ResourceError);
    emit port->errorOccurred(QSerialPort::ReadError);

    QVERIFY(!port->isOpen());
    QCOMPARE(states(changed), QList<bool>({false}));
    QCOMPARE(errors.count(), 2);
    QVERIFY(errors.at(0).at(0).toString().startsWith(QStringLiteral("串口连接丢失: ")));
    // A read error on the closed port is not a loss; it is passed on as text.
    QVERIFY(!errors.at(1).at(0).toString().startsWith(QStringLiteral("串口连接丢失")));

    // A new open reports its own failures again.
    QTemporaryDir dir;
    QString reason;
    QVERIFY(!open(*m_link, dir.filePath(QStringLiteral("ttyPOD1")), 115200, &reason));
    QVERIFY(!reason.isEmpty());
}

void TestSerialCommunication::hangUpIsOneLostConnection_data()
{
    QTest::addColumn<bool>("writePending");
    QTest::newRow("idle line") << false;
    // The write then fails too (EIO, a resource error) besides the read.
    QTest::newRow("write pending") << true;
}

void TestSerialCommunication::hangUpIsOneLostConnection()
{
    QFETCH(bool, writePending);
    QVERIFY(open(*m_link, m_pair->endA(), 115200));
    auto *port = m_link->findChild<QSerialPort *>();
    QSignalSpy portErrors(port, &QSerialPort::errorOccurred);
    QSignalSpy changed(m_link.get(), &ICommunication::connectionChanged);
    QSignalSpy errors(m_link.get(), &ICommunication::errorOccurred);

    m_pair->stop(); // the other end goes away, as an unplugged adapter would
    if (writePending)
        m_link->sendData(QByteArray(64, '\x11'));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 3000);
    QCOMPARE(changed.at(0).at(0).toBool(), false);
    QVERIFY(!m_link->isConnected());
    QVERIFY(!port->isOpen());

    // The event loop is not flooded: a timer gets its turn at once, and
    // while it runs nothing more is reported.
    bool ticked = false;
    QTimer::singleShot(20, this, [&] { ticked = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ticked, 1000);
    QTest::qWait(100);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(errors.count(), 1);
    // Named as a hang-up, in both languages, with what the system says of
    // it; not the stale text of an earlier call.
    const QString text = errors.at(0).at(0).toString();
    QVERIFY2(text.startsWith(QStringLiteral("串口连接丢失: 串口已断开 / Serial port disconnected (")), qPrintable(text));
    // (a hung-up tty reads as end of file on Linux, EIO elsewhere).
    const QStringList systemTexts{QString::fromLocal8Bit(strsignal(SIGHUP)),
                                  QString::fromLocal8Bit(std::strerror(EIO))};
    QVERIFY2(systemTexts.contains(text.section(QLatin1Char('('), -1).chopped(1)), qPrintable(text));
    QVERIFY2(portErrors.count() <= 4, qPrintable(QString::number(portErrors.count())));
    QStringList kinds;
    for (const QList<QVariant> &args : portErrors)
        kinds << QLatin1String(QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(
                qvariant_cast<QSerialPort::SerialPortError>(args.at(0))));
    qInfo("port notifications on hang-up: %s", qPrintable(kinds.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TestSerialCommunication)
#include "tst_serialcommunication.moc"
