/*
 * Runs serial firmware updates through CMain while a simulator process plays the bootloader on the
 * other end of a pair of linked ports. Every test starts with a new pair, the English translator
 * installed and no settings file; a test that needs a handshake answer writes the file before it
 * builds its CMain. The controller opens endA and the simulator endB. An update goes on in the
 * event loop after updateFirmwareByCom returns, so the tests wait on signals and properties for
 * its outcome. The temporary directory is the working directory of the whole process and is shared
 * by all tests.
 */
#include "CMain.h"
#include "SimProcess.h"
#include "SocatPair.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// The controller's serial update: the handshake answer from the settings,
// a serial pod link on the same port let go first, progress and outcome in
// upgradeProgress and message, in the interface's language (English unless
// a test takes the translation away).
class TestCMainSerialUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wholeUpdateThroughTheController();
    void tcpPodLinkIsLeftAlone();
    void noHandshakeAnswerConfigured();
    void sameFailureTwiceIsShownTwice();
    void messageFollowsTheLanguage_data();
    void messageFollowsTheLanguage();

private:
    QString writeFile(const QString &name, const QByteArray &data);
    bool startSim(SimProcess &sim, const QStringList &extra = {});

    QTemporaryDir m_dir;
    // Owned here: made in init, deleted in cleanup, null in between.
    SocatPair *m_pair = nullptr;
    // A member because Qt keeps only a pointer to an installed translator, so it must live as long
    // as it is installed.
    QTranslator m_english;
};

namespace {

// Goes into the settings file and to the simulator's --answer, so both sides of the handshake
// agree.
const QByteArray Answer = QByteArrayLiteral("0123abcd-0000-1111-2222-333344445555");

} // namespace

void TestCMainSerialUpdate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The settings are read from device_config.ini in the working directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QVERIFY(m_english.load(QStringLiteral(":/i18n/podscope_en.qm")));
}

void TestCMainSerialUpdate::init()
{
    QVERIFY(QCoreApplication::installTranslator(&m_english));
    m_pair = new SocatPair;
    QVERIFY2(m_pair->start(), qPrintable(m_pair->errorString()));
    // Earlier tests leave their settings in the shared directory, and noHandshakeAnswerConfigured
    // depends on there being none.
    QFile::remove(m_dir.filePath(QStringLiteral("device_config.ini")));
}

// Runs after a failed test too. Removing a translator that is not installed does nothing, so a
// test may stop in either language. The controller and the simulator are locals of the test and
// are gone before the pair is deleted.
void TestCMainSerialUpdate::cleanup()
{
    QCoreApplication::removeTranslator(&m_english);
    delete m_pair;
    m_pair = nullptr;
}

// Gives the full path, or an empty string if the file cannot be opened. The file is closed on
// return, so its content is there for whoever opens it next.
QString TestCMainSerialUpdate::writeFile(const QString &name, const QByteArray &data)
{
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(data);
    return f.fileName();
}

bool TestCMainSerialUpdate::startSim(SimProcess &sim, const QStringList &extra)
{
    return sim.start(QStringList{QStringLiteral("--serial"), m_pair->endB(), QStringLiteral("--answer"),
                                 QString::fromLatin1(Answer)} + extra,
                     QStringLiteral("ready on"));
}

void TestCMainSerialUpdate::wholeUpdateThroughTheController()
{
    writeFile(QStringLiteral("device_config.ini"), "[Update]\nhandshakeAnswer=" + Answer + "\n");
    // The size is no multiple of 128 or 1024, so the last block cannot be full, and the comparison
    // at the end also shows that its padding is not kept. As 13 is odd, every 256 bytes hold each
    // byte value once, the protocol's own control bytes among them.
    QByteArray image(5000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13);
    const QString path = writeFile(QStringLiteral("fw.bin"), image);
    const QString received = m_dir.filePath(QStringLiteral("received.bin"));
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(startSim(sim, {QStringLiteral("--out"), received}));

    CMain cMain;
    // A serial pod link on the update's port: it lets go before the update opens it.
    QVERIFY(cMain.connectSerial(m_pair->endA(), 115200));
    QTRY_VERIFY(cMain.isConnected());
    QVERIFY(cMain.isConnected());
    // The spies start once the pod link is up, so they record the update and not the connecting.
    QSignalSpy progress(&cMain, &CMain::upgradeProgressChanged);
    QSignalSpy messages(&cMain, &CMain::messageChanged);
    QSignalSpy finished(&cMain, &CMain::upgradeFinished);
    cMain.updateFirmwareByCom(m_pair->endA(), 115200, path);
    // Read without returning to the event loop: the update must count as running as soon as the
    // call is back.
    QCOMPARE(cMain.upgradeRunning(), QStringLiteral("serial"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(finished.first(), (QVariantList{QStringLiteral("serial"), true}));
    QCOMPARE(cMain.upgradeRunning(), QString());
    QCOMPARE(cMain.upgradeProgress(), 100);
    QVERIFY(!cMain.isConnected());
    QCOMPARE(cMain.message(), QStringLiteral("Transfer complete successfully!"));
    // The report before the final 100 is 90, so the bar does not look complete ahead of the
    // outcome.
    QCOMPARE(progress.at(progress.count() - 2).at(0).toInt(), 90);
    QFile file(received);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), image);
}

// The pod on TCP and the bootloader on a serial port: the update does not
// touch the TCP link, which stays open the whole time.
void TestCMainSerialUpdate::tcpPodLinkIsLeftAlone()
{
    writeFile(QStringLiteral("device_config.ini"), "[Update]\nhandshakeAnswer=" + Answer + "\n");
    const QString path = writeFile(QStringLiteral("fw.bin"), QByteArray(3000, 'f'));
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(startSim(sim));
    QTcpServer pod;
    QVERIFY(pod.listen(QHostAddress::LocalHost));
    CMain cMain;
    QVERIFY(cMain.connectTCP(QStringLiteral("127.0.0.1"), pod.serverPort()));
    // Blocks on the listener without running the event loop; the controller's own side learns of
    // the connection in the QTRY_VERIFY below.
    QVERIFY(pod.waitForNewConnection(5000));
    QTcpSocket *link = pod.nextPendingConnection();
    QTRY_VERIFY(cMain.isConnected());
    QSignalSpy connection(&cMain, &CMain::connectionChanged);
    cMain.updateFirmwareByCom(m_pair->endA(), 115200, path);
    QTRY_COMPARE_WITH_TIMEOUT(cMain.upgradeProgress(), 100, 20000);
    QCOMPARE(cMain.message(), QStringLiteral("Transfer complete successfully!"));
    QVERIFY(cMain.isConnected());
    // Rules out a short drop and reconnect, which isConnected alone would not show.
    QCOMPARE(connection.count(), 0);
    QCOMPARE(link->state(), QAbstractSocket::ConnectedState);
}

// No simulator runs and nothing is waited for: the refusal must come within the call, before any
// progress, and its text must name both the missing key and the file it belongs in.
void TestCMainSerialUpdate::noHandshakeAnswerConfigured()
{
    const QString path = writeFile(QStringLiteral("fw.bin"), "firmware");
    CMain cMain;
    QSignalSpy progress(&cMain, &CMain::upgradeProgressChanged);
    cMain.updateFirmwareByCom(m_pair->endA(), 115200, path);
    QVERIFY2(cMain.message().contains(QStringLiteral("handshakeAnswer")), qPrintable(cMain.message()));
    QVERIFY(cMain.message().contains(QStringLiteral("device_config.ini")));
    QCOMPARE(progress.count(), 0);
}

void TestCMainSerialUpdate::sameFailureTwiceIsShownTwice()
{
    writeFile(QStringLiteral("device_config.ini"), "[Update]\nhandshakeAnswer=" + Answer + "\n");
    CMain cMain;
    QSignalSpy messages(&cMain, &CMain::messageChanged);
    const QString missing = m_dir.filePath(QStringLiteral("missing.bin"));
    cMain.updateFirmwareByCom(m_pair->endA(), 115200, missing);
    // The second failure has the very same text, so messageChanged must be emitted even when the
    // message stays equal; otherwise the operator would see no reaction to the second try.
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(cMain.upgradeRunning(), QString()); // a refused file ends the update it began
    cMain.updateFirmwareByCom(m_pair->endA(), 115200, missing);
    QTRY_COMPARE(messages.count(), 2);
    QVERIFY(cMain.message().startsWith(QStringLiteral("Transfer Abort: Cannot open firmware file")));
}

void TestCMainSerialUpdate::messageFollowsTheLanguage_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    QTest::newRow("success") << QStringList() << "fw.bin" << QStringLiteral("传输成功完成！")
                             << "Transfer complete successfully!";
    // The code 0x3f is filled into the text, so a switch of language has to translate the sentence
    // and put the value in again.
    QTest::newRow("abort") << QStringList{"--garbage", "0"} << "fw.bin" << QStringLiteral("传输中止: 意外应答: 0x3f")
                           << "Transfer Abort: Unexpected response: 0x3f";
    QTest::newRow("refused file") << QStringList() << "empty.bin" << QStringLiteral("传输中止: 文件为空")
                                  << "Transfer Abort: File is empty";
}

// The operator reads the outcome in Chinese; switched to English the text
// on show turns English at once, and back.
void TestCMainSerialUpdate::messageFollowsTheLanguage()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QString, file);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    writeFile(QStringLiteral("device_config.ini"), "[Update]\nhandshakeAnswer=" + Answer + "\n");
    writeFile(QStringLiteral("fw.bin"), QByteArray(3000, 'f'));
    writeFile(QStringLiteral("empty.bin"), QByteArray());
    SimProcess sim(QStringLiteral(SERIALBOOTSIM_PATH));
    QVERIFY(startSim(sim, simArgs));
    // The source texts are Chinese, so without the translator the outcome appears in Chinese.
    QCoreApplication::removeTranslator(&m_english);
    CMain cMain;
    QSignalSpy finished(&cMain, &CMain::upgradeFinished);
    QSignalSpy stopped(&cMain, &CMain::upgradeRunningChanged);
    cMain.updateFirmwareByCom(m_pair->endA(), 115200, m_dir.filePath(file));
    // An end counts either by upgradeFinished or by upgradeRunning turning empty. The second way
    // needs at least one change seen, since the name is also empty before an update starts.
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1 || (stopped.size() > 0 && cMain.upgradeRunning().isEmpty()), 20000);
    QTRY_COMPARE(cMain.message(), chinese);
    QCOMPARE(cMain.upgradeMessage(), chinese);

    QSignalSpy messages(&cMain, &CMain::messageChanged);
    QSignalSpy reports(&cMain, &CMain::upgradeReportChanged);
    QVERIFY(QCoreApplication::installTranslator(&m_english));
    // No waiting here: Qt sends the language change to the application inside installTranslator,
    // and exactly one new message must have come by the time it returns. Removing the translator
    // below works the same way.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), english);
    QCOMPARE(cMain.message(), english);
    QCOMPARE(cMain.upgradeMessage(), english);
    QVERIFY(reports.size() > 0);
    QVERIFY(QCoreApplication::removeTranslator(&m_english));
    QCOMPARE(cMain.message(), chinese);

    // A text of the link's own is not the update's: it stays as it came.
    cMain.setMessage(QStringLiteral("link text"));
    QVERIFY(QCoreApplication::installTranslator(&m_english));
    QCOMPARE(cMain.message(), QStringLiteral("link text"));
}

QTEST_GUILESS_MAIN(TestCMainSerialUpdate)
#include "tst_cmainserialupdate.moc"
