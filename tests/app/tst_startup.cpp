#include "PeerProcess.h"
#include "SocatPair.h"

#include <csignal>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A loopback port that keeps what each peer sends first: an RTSP client's
// request line, or just the fact that the pod link was opened.
class Listener
{
public:
    Listener()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { m_received += socket->readAll(); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    QByteArray received() const { return m_received; }

private:
    QTcpServer m_server;
    int m_connections = 0;
    QByteArray m_received;
};

QByteArray configFor(const QString &streamUrl)
{
    return "[RTSP]\nrtspIp=" + streamUrl.toUtf8() + "\n\n[TCP]\ndeviceIp=127.0.0.1\ndevicePort=9\n";
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// Starts the real executable: the start-up sequence, the module load and
// the exit code when the main document cannot be created.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void brokenDocumentExitsWithMinusOne();
    void startsAndPublishesController();
    void settingsPlaceAndCommandLine_data();
    void settingsPlaceAndCommandLine();
    void endedBySignalReleasesThePortLock_data();
    void endedBySignalReleasesThePortLock();
};

void TestStartup::brokenDocumentExitsWithMinusOne()
{
    QTemporaryDir dir;
    QProcess app;
    PeerProcess::killWithParent(app);
    app.setWorkingDirectory(dir.path());
    app.start(QStringLiteral(BROKEN_APP_BINARY), {});
    QVERIFY(app.waitForStarted());
    QVERIFY2(app.waitForFinished(20000), "a broken document must end the process");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    // -1 as an exit status reads back as 255.
    QCOMPARE(app.exitCode(), 255);
    const QString err = QString::fromUtf8(app.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("NoSuchItem")), qPrintable(err));
}

void TestStartup::startsAndPublishesController()
{
    QTemporaryDir dir;
    // Keep the program's defaults (a pod's address) out of the test: point
    // the stream and the pod at loopback ports where nothing answers.
    QFile config(dir.filePath(QStringLiteral("device_config.ini")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[RTSP]\nrtspIp=rtsp://127.0.0.1:9/live0\n\n"
                 "[TCP]\ndeviceIp=127.0.0.1\ndevicePort=9\n");
    config.close();
    QProcess app;
    PeerProcess::killWithParent(app);
    app.setWorkingDirectory(dir.path());
    app.setProcessChannelMode(QProcess::MergedChannels);
    // The scene graph reports itself once a window of the document exists.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QSG_INFO"), QStringLiteral("1"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(APP_BINARY), {});
    QVERIFY(app.waitForStarted());
    // Still running after the document is loaded: it did not fail to start.
    QVERIFY(!app.waitForFinished(3000));
    app.terminate();
    app.waitForFinished(5000);
    const QString out = QString::fromUtf8(app.readAll());
    // A document was loaded and made its window: a process that loaded
    // nothing would pass every check below.
    QVERIFY2(out.contains(QStringLiteral("qt.scenegraph.general")), qPrintable(out));
    // The controller is published before the load: no binding sees it missing.
    QVERIFY2(!out.contains(QStringLiteral("cMain is not defined")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("ReferenceError")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("qrc:/qt/qml/podscope/")), qPrintable(out));
}

// Which settings file the started program reads, seen from outside: each
// candidate file names a stream on a listener of its own, and the one the
// program asks for tells which file it took. --stream and --connect reach
// listeners of their own as well.
void TestStartup::settingsPlaceAndCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // {named}, {stream}, {pod}: the listeners' places
    QTest::addColumn<bool>("workFile");         // a device_config.ini in the working directory
    QTest::addColumn<bool>("userFile");         // one in the user's configuration directory
    QTest::addColumn<QString>("played");        // named, work, user or override
    QTest::addColumn<bool>("podLink");

    QTest::newRow("--config beats both") << QStringList{"--config", "{named}"} << true << true << "named" << false;
    QTest::newRow("the working directory's file beats the user's") << QStringList{} << true << true << "work" << false;
    QTest::newRow("the user's file without one in the working directory") << QStringList{} << false << true << "user" << false;
    QTest::newRow("--stream for this run") << QStringList{"--config", "{named}", "--stream", "{stream}"} << false << false << "override" << false;
    QTest::newRow("--connect tcp") << QStringList{"--config", "{named}", "--connect", "{pod}"} << false << false << "named" << true;
}

void TestStartup::settingsPlaceAndCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, workFile);
    QFETCH(bool, userFile);
    QFETCH(QString, played);
    QFETCH(bool, podLink);

    QTemporaryDir work, home;
    QMap<QString, Listener *> streams;
    Listener named, inWork, inUser, override, pod;
    streams.insert(QStringLiteral("named"), &named);
    streams.insert(QStringLiteral("work"), &inWork);
    streams.insert(QStringLiteral("user"), &inUser);
    streams.insert(QStringLiteral("override"), &override);
    auto urlOf = [](const QString &name, Listener &l) { return QStringLiteral("rtsp://127.0.0.1:%1/%2").arg(l.port()).arg(name); };
    const QString namedFile = home.filePath(QStringLiteral("kiosk.ini"));
    QVERIFY(writeFile(namedFile, configFor(urlOf(QStringLiteral("named"), named))));
    if (workFile)
        QVERIFY(writeFile(work.filePath(QStringLiteral("device_config.ini")), configFor(urlOf(QStringLiteral("work"), inWork))));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("config/podscope")));
    if (userFile)
        QVERIFY(writeFile(home.filePath(QStringLiteral("config/podscope/device_config.ini")),
                          configFor(urlOf(QStringLiteral("user"), inUser))));
    const QByteArray namedBefore = configFor(urlOf(QStringLiteral("named"), named));
    arguments.replaceInStrings(QStringLiteral("{named}"), namedFile);
    arguments.replaceInStrings(QStringLiteral("{stream}"), urlOf(QStringLiteral("override"), override));
    arguments.replaceInStrings(QStringLiteral("{pod}"), QStringLiteral("tcp:127.0.0.1:%1").arg(pod.port()));

    QProcess app;
    PeerProcess::killWithParent(app);
    app.setWorkingDirectory(work.path());
    app.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(APP_BINARY), arguments);
    QVERIFY(app.waitForStarted());

    const QByteArray request = "OPTIONS " + urlOf(played, *streams.value(played)).toUtf8() + " RTSP/1.0";
    QTRY_VERIFY_WITH_TIMEOUT(streams.value(played)->received().contains(request), 15000);
    if (podLink)
        QTRY_VERIFY_WITH_TIMEOUT(pod.connections() > 0, 10000);
    QTest::qWait(300);
    app.terminate();
    QVERIFY(app.waitForFinished(5000));
    const QString out = QString::fromUtf8(app.readAll());
    for (auto it = streams.cbegin(); it != streams.cend(); ++it)
        QVERIFY2(it.key() == played || it.value()->connections() == 0, qPrintable(it.key() + QStringLiteral(" was asked for\n") + out));
    QCOMPARE(pod.connections() > 0, podLink);
    // --stream played for this run only.
    QFile file(namedFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), namedBefore);
}


void TestStartup::endedBySignalReleasesThePortLock_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// A serial port holds a lock file (LCK..) while open; ended by a signal,
// the program closes its ports as on a normal close and the lock goes.
void TestStartup::endedBySignalReleasesThePortLock()
{
    QFETCH(int, signal);
    SocatPair pair;
    QVERIFY2(pair.start(), qPrintable(pair.errorString()));
    QString lockPath;
    for (const QString &dir : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock")}) {
        if (lockPath.isEmpty() && QFileInfo(dir).isWritable())
            lockPath = dir + QStringLiteral("/LCK..") + QString(pair.endA()).replace(QLatin1Char('/'), QLatin1Char('_'));
    }
    if (lockPath.isEmpty())
        QSKIP("no writable lock directory: the port takes no lock file");
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("device_config.ini")), configFor(QStringLiteral("rtsp://127.0.0.1:9/live0"))));
    QProcess app;
    PeerProcess::killWithParent(app);
    app.setWorkingDirectory(dir.path());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(APP_BINARY), {"--connect", "serial:" + pair.endA() + ":115200"});
    QVERIFY(app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 15000);
    ::kill(pid_t(app.processId()), signal);
    QVERIFY(app.waitForFinished(10000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    QVERIFY2(!QFile::exists(lockPath), qPrintable(QString::fromUtf8(app.readAll())));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
