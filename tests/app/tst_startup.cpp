#include "PeerProcess.h"
#include "SocatPair.h"

#include <csignal>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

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

// Starts the program in `work` with `home` as the user's home and its
// configuration and data directories.
void startInHome(QProcess &app, const QString &work, const QString &home, const QStringList &arguments,
                 const QString &program = QStringLiteral(APP_BINARY))
{
    PeerProcess::killWithParent(app);
    app.setWorkingDirectory(work);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    app.setProcessEnvironment(env);
    app.start(program, arguments);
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
    void connectsSerialAtStart();
    void endedBySignalReleasesThePortLock_data();
    void endedBySignalReleasesThePortLock();
};

void TestStartup::brokenDocumentExitsWithMinusOne()
{
    // A home of its own: without a file in the working directory the program
    // reads and makes the user's directory.
    QTemporaryDir dir, home;
    QProcess app;
    startInHome(app, dir.path(), home.path(), {}, QStringLiteral(BROKEN_APP_BINARY));
    QVERIFY(app.waitForStarted());
    QVERIFY2(app.waitForFinished(20000), "a broken document must end the process");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    // -1 as an exit status reads back as 255.
    QCOMPARE(app.exitCode(), 255);
    const QString err = QString::fromUtf8(app.readAll());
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
    std::map<QString, Listener> streams; // by the name its address ends in
    for (const char *name : {"named", "work", "user", "override"})
        streams[QLatin1String(name)];
    Listener pod;
    auto urlOf = [&](const QString &name) { return QStringLiteral("rtsp://127.0.0.1:%1/%2").arg(streams[name].port()).arg(name); };
    const QString namedFile = home.filePath(QStringLiteral("kiosk.ini"));
    const QByteArray namedConfig = configFor(urlOf(QStringLiteral("named")));
    QVERIFY(writeFile(namedFile, namedConfig));
    if (workFile)
        QVERIFY(writeFile(work.filePath(QStringLiteral("device_config.ini")), configFor(urlOf(QStringLiteral("work")))));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("config/podscope")));
    if (userFile)
        QVERIFY(writeFile(home.filePath(QStringLiteral("config/podscope/device_config.ini")), configFor(urlOf(QStringLiteral("user")))));
    arguments.replaceInStrings(QStringLiteral("{named}"), namedFile);
    arguments.replaceInStrings(QStringLiteral("{stream}"), urlOf(QStringLiteral("override")));
    arguments.replaceInStrings(QStringLiteral("{pod}"), QStringLiteral("tcp:127.0.0.1:%1").arg(pod.port()));

    QProcess app;
    startInHome(app, work.path(), home.path(), arguments);
    QVERIFY(app.waitForStarted());
    const QByteArray request = "OPTIONS " + urlOf(played).toUtf8() + " RTSP/1.0";
    QTRY_VERIFY_WITH_TIMEOUT(streams[played].received().contains(request), 15000);
    if (podLink)
        QTRY_VERIFY_WITH_TIMEOUT(pod.connections() > 0, 10000);
    QTest::qWait(300);
    app.terminate();
    QVERIFY(app.waitForFinished(5000));
    const QString out = QString::fromUtf8(app.readAll());
    for (const auto &[name, listener] : streams)
        QVERIFY2(name == played || listener.connections() == 0, qPrintable(name + QStringLiteral(" was asked for\n") + out));
    QCOMPARE(pod.connections() > 0, podLink);
    // --stream played for this run only.
    QFile file(namedFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), namedConfig);
}

// The files process `pid` holds open, as the paths they resolve to.
static QStringList openFiles(qint64 pid)
{
    QStringList files;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        files << fd.symLinkTarget();
    return files;
}

// --connect serial:PORT:BAUD opens that port at start: the program holds
// one end of a socat pair.
void TestStartup::connectsSerialAtStart()
{
    SocatPair line;
    QVERIFY2(line.start(), qPrintable(line.errorString()));
    const QString pts = QFileInfo(line.endA()).canonicalFilePath();
    QVERIFY(!pts.isEmpty());
    QTemporaryDir work, home;
    const QString config = home.filePath(QStringLiteral("kiosk.ini"));
    QVERIFY(writeFile(config, configFor(QStringLiteral("rtsp://127.0.0.1:9/live0"))));

    QProcess app;
    startInHome(app, work.path(), home.path(),
                {QStringLiteral("--config"), config, QStringLiteral("--connect"), QStringLiteral("serial:%1:115200").arg(line.endA())});
    QVERIFY(app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(openFiles(app.processId()).contains(pts), 10000);
    app.terminate();
    QVERIFY(app.waitForFinished(5000));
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
