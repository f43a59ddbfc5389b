// Quitting never waits on a name lookup: a program opening a stream whose
// host name never resolves (a resolver on loopback that takes the question
// and never answers, in a network and mount namespace of the test's own)
// ends within a second of being asked to.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_VideoQuit : public QObject
{
    Q_OBJECT

private slots:
    void quitDuringANameLookup_data();
    void quitDuringANameLookup();
};

void tst_VideoQuit::quitDuringANameLookup_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("rtsp") << "rtsp://pod-camera.lan:554/live0";
    QTest::newRow("udp") << "udp://pod-camera.lan:5600";
}

void tst_VideoQuit::quitDuringANameLookup()
{
    QFETCH(QString, url);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile resolv(dir.filePath(QStringLiteral("resolv.conf")));
    QVERIFY(resolv.open(QIODevice::WriteOnly));
    resolv.write("nameserver 127.0.0.1\noptions timeout:30 attempts:5\n");
    resolv.close();
    const QString script = QStringLiteral(
        "mount --bind '%1' /etc/resolv.conf && ip link set lo up || exit 77\n"
        "python3 -c 'import socket,time\n"
        "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM); s.bind((\"127.0.0.1\",53))\n"
        "time.sleep(120)' &\n"
        "sleep 0.3\n"
        "'%2' '%3'\n"
        "echo exited $?\n"
        "kill $!\n")
        .arg(resolv.fileName(), QStringLiteral(PODSCOPE_QUIT_PROBE), url);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("unshare"), {"-r", "-n", "-m", "sh", "-c", script});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    QElapsedTimer sinceQuit;
    while (!out.contains("quitting") && p.state() == QProcess::Running) {
        p.waitForReadyRead(5000);
        out += p.readAllStandardOutput();
    }
    sinceQuit.start();
    if (!out.contains("quitting") && p.exitCode() == 77)
        QSKIP("no user, network and mount namespace here");
    QVERIFY2(out.contains("quitting"), out.constData());
    while (!out.contains("exited") && sinceQuit.elapsed() < 1000) {
        p.waitForReadyRead(int(qMax<qint64>(1, 1000 - sinceQuit.elapsed())));
        out += p.readAllStandardOutput();
    }
    qInfo() << url << "ended" << sinceQuit.elapsed() << "ms after it was asked to quit";
    QVERIFY2(out.contains("exited 0"), out.constData());
    // An open that finished before the quit had its answer: nothing was tested.
    const qsizetype opened = out.indexOf("opened");
    QVERIFY2(opened < 0 || opened > out.indexOf("quitting"), out.constData());
    p.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(tst_VideoQuit)
#include "tst_videoquit.moc"
