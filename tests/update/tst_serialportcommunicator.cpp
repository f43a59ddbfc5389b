/*
 * Checks SerialPortCommunicator against one end of a socat pair, while the test or nobody holds
 * the other end. Signal spies record what it emits, and statuses() turns the recorded status
 * changes into a list that can be compared in order. Opening, closing and refusing are checked
 * directly after the call, whereas data, reopening and hang-ups are waited for on the event loop.
 * Several tests then wait a little longer, to show that no further signal follows.
 */
#include "SerialPortCommunicator.h"
#include "SocatPair.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

using Status = SerialPortCommunicator::SerialStatus;
// Lets the enum travel in a QVariant, which QSignalSpy needs to record the argument of
// errorOccurred; initTestCase() registers it at run time as well.
Q_DECLARE_METATYPE(QSerialPort::SerialPortError)

// The communicator's states and signals over a real pty pair.
class TestSerialPortCommunicator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void freshAndClosed();
    void openTwiceAndClose();
    void readsAndWritesWithStatistics();
    void openFailureWithoutReopen_data();
    void openFailureWithoutReopen();
    void reopensUntilThePortAppears();
    void hangUpReportedOnce();
    void restart();
};

namespace {

// Takes the first argument of each recorded statusChanged, oldest first, so a missing, extra or
// swapped change shows up in one comparison.
QList<Status> statuses(const QSignalSpy &spy)
{
    QList<Status> values;
    for (const QList<QVariant> &args : spy)
        values << args.at(0).value<Status>();
    return values;
}

} // namespace

void TestSerialPortCommunicator::initTestCase()
{
    qRegisterMetaType<QSerialPort::SerialPortError>();
}

void TestSerialPortCommunicator::freshAndClosed()
{
    SerialPortCommunicator serial(QStringLiteral("/dev/podscope-nothing"));
    QSignalSpy changes(&serial, &SerialPortCommunicator::statusChanged);
    QSignalSpy closed(&serial, &SerialPortCommunicator::closed);
    QCOMPARE(serial.status(), SerialPortCommunicator::Disconnected);
    QVERIFY(!serial.isOpen());
    // Closing a port that was never opened stays silent: no status change and no closed signal.
    serial.close();
    QCOMPARE(changes.size(), 0);
    QCOMPARE(closed.size(), 0);
    QCOMPARE(serial.write("x"), -1);
}

void TestSerialPortCommunicator::openTwiceAndClose()
{
    SocatPair pair;
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    SerialPortCommunicator serial(pair.endA());
    QSignalSpy changes(&serial, &SerialPortCommunicator::statusChanged);
    QSignalSpy opened(&serial, &SerialPortCommunicator::opened);
    QSignalSpy closed(&serial, &SerialPortCommunicator::closed);
    QVERIFY(serial.open());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(0).toString(), pair.endA());
    // A second open() on an open port returns false but leaves the connection alone, without
    // another opened signal or an Error status.
    QVERIFY(!serial.open());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(statuses(changes), QList<Status>{SerialPortCommunicator::Connected});
    serial.close();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(statuses(changes), (QList<Status>{SerialPortCommunicator::Connected, SerialPortCommunicator::Disconnected}));
    QVERIFY(!serial.isOpen());
}

void TestSerialPortCommunicator::readsAndWritesWithStatistics()
{
    SocatPair pair;
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    SerialPortCommunicator serial(pair.endA());
    QVERIFY(serial.open());
    QSerialPort peer(pair.endB());
    QVERIFY(peer.open(QIODevice::ReadWrite));

    QStringList order;
    connect(&serial, &SerialPortCommunicator::readyRead, this, [&order] { order << "readyRead"; });
    connect(&serial, &SerialPortCommunicator::statisticsUpdated, this, [&order] { order << "statistics"; });
    QByteArray received;
    connect(&serial, &SerialPortCommunicator::dataReceived, this, [&](const QByteArray &data) {
        order << "data";
        received += data;
    });
    peer.write("#000500\r");
    peer.flush();
    QTRY_COMPARE(received, QByteArray("#000500\r"));
    // Only the first three entries are compared, because the bytes may arrive in several pieces
    // and each piece adds its own signals.
    QCOMPARE(order.mid(0, 3), (QStringList{"readyRead", "statistics", "data"}));
    // The 8 bytes are '#', six digits and the carriage return. The counter needs no wait, since
    // statistics are updated before dataReceived is emitted.
    QCOMPARE(serial.statistics().bytesReceived, 8);

    QSignalSpy written(&serial, &SerialPortCommunicator::dataWritten);
    QCOMPARE(serial.write("~00000100010000FD5E\r"), 20);
    serial.flush();
    QByteArray atPeer;
    // The condition is evaluated again on each try, so it also collects the bytes: 20 may come as,
    // say, 12 and then 8.
    QTRY_VERIFY((atPeer += peer.readAll()).size() >= 20);
    QCOMPARE(atPeer, QByteArray("~00000100010000FD5E\r"));
    QTRY_COMPARE(serial.statistics().bytesWritten, 20);
    QVERIFY(serial.statistics().writeCount >= 1);
}

void TestSerialPortCommunicator::openFailureWithoutReopen_data()
{
    QTest::addColumn<bool>("autoReopen");
    QTest::addColumn<int>("interval");
    QTest::newRow("defaults") << false << 3000;
    // An interval of 0 has to count as no reopening, even with autoReopen set.
    QTest::newRow("auto reopen with interval 0") << true << 0;
}

void TestSerialPortCommunicator::openFailureWithoutReopen()
{
    QFETCH(bool, autoReopen);
    QFETCH(int, interval);
    SerialPortCommunicator serial(QStringLiteral("/dev/podscope-nothing"));
    QSignalSpy errors(&serial, &SerialPortCommunicator::connectionError);
    QSignalSpy changes(&serial, &SerialPortCommunicator::statusChanged);
    SerialPortCommunicator::PortSettings settings;
    settings.autoReopen = autoReopen;
    settings.reopenInterval = interval;
    QVERIFY(!serial.open(settings));
    QCOMPARE(serial.status(), SerialPortCommunicator::Error);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("/dev/podscope-nothing"));
    QVERIFY(!errors.first().at(1).toString().isEmpty());
    // Gives a retry at interval 0 time to show itself; the status must still have changed just
    // once.
    QTest::qWait(400);
    QCOMPARE(changes.size(), 1);
}

// With automatic reopen the port is tried again until it exists.
void TestSerialPortCommunicator::reopensUntilThePortAppears()
{
    SocatPair pair;
    // The name of the end is asked for before the pair is started, so it has to stay the same once
    // start() creates the port.
    SerialPortCommunicator serial(pair.endA());
    SerialPortCommunicator::PortSettings settings;
    settings.autoReopen = true;
    settings.reopenInterval = 100;
    QSignalSpy errors(&serial, &SerialPortCommunicator::connectionError);
    QSignalSpy opened(&serial, &SerialPortCommunicator::opened);
    QVERIFY(!serial.open(settings));
    // One error comes from open() itself, so three prove that at least two retries ran.
    QTRY_VERIFY(errors.size() >= 3);
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(serial.status(), SerialPortCommunicator::Connected);
    const qsizetype failures = errors.size();
    // Three reopen intervals pass without a new failure, which shows that retrying stops after a
    // successful open.
    QTest::qWait(300);
    QCOMPARE(errors.size(), failures);
}

// The other end hangs up: the port is closed and the loss reported once,
// however often the port would report its read error.
void TestSerialPortCommunicator::hangUpReportedOnce()
{
    SocatPair pair;
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    SerialPortCommunicator serial(pair.endA());
    QVERIFY(serial.open());
    QSignalSpy errors(&serial, &SerialPortCommunicator::connectionError);
    QSignalSpy portErrors(&serial, &SerialPortCommunicator::errorOccurred);
    pair.stop();
    QTRY_COMPARE(errors.size(), 1);
    // Leaves time for a repeated read error to come through before both counts are checked again.
    QTest::qWait(500);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(portErrors.size(), 1);
    QCOMPARE(serial.status(), SerialPortCommunicator::Error);
    QVERIFY(!serial.isOpen());
    QVERIFY(!serial.errorString().isEmpty());
}

void TestSerialPortCommunicator::restart()
{
    SocatPair pair;
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    SerialPortCommunicator serial(pair.endA());
    QVERIFY(serial.open());
    QSignalSpy changes(&serial, &SerialPortCommunicator::statusChanged);
    serial.restart();
    // restart() closes at once but must not reopen before it returns; the reopening comes later
    // from the event loop.
    QCOMPARE(serial.status(), SerialPortCommunicator::Disconnected);
    QTRY_COMPARE(serial.status(), SerialPortCommunicator::Connected);
    QCOMPARE(statuses(changes), (QList<Status>{SerialPortCommunicator::Disconnected, SerialPortCommunicator::Connected}));
}

QTEST_GUILESS_MAIN(TestSerialPortCommunicator)
#include "tst_serialportcommunicator.moc"
