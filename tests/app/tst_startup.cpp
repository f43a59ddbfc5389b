#include "PeerProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts the real executable: the start-up sequence, the module load and
// the exit code when the main document cannot be created.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void brokenDocumentExitsWithMinusOne();
    void startsAndPublishesController();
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

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
