// The shared video peers really produce what the video tests rely on:
// ffprobe, an independent FFmpeg client, must see the stream each one offers.
#include "RtspServer.h"
#include "SilentServer.h"
#include "UdpTsSender.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

namespace {

struct Probe
{
    int exitCode = -1;
    QString streams; // distinct "codec_name,codec_type" lines
    QString errors;
};

Probe probe(const QString &url, const QStringList &extra = {}, int timeoutMs = 20000)
{
    QProcess p;
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    args << extra
         << QStringLiteral("-show_entries") << QStringLiteral("stream=codec_type,codec_name")
         << QStringLiteral("-of") << QStringLiteral("csv=p=0") << url;
    p.start(QStringLiteral("ffprobe"), args);
    Probe r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.errors = QStringLiteral("ffprobe did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // MPEG-TS lists each stream twice (under its program and on its own).
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeDuplicates();
    r.streams = lines.join(QLatin1Char('\n'));
    r.errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// ffprobe's UDP socket gives up after 5 s without data instead of hanging.
QString udpProbeUrl(quint16 port)
{
    return QStringLiteral("udp://127.0.0.1:%1?timeout=5000000").arg(port);
}

} // namespace

class tst_VideoPeers : public QObject
{
    Q_OBJECT

private slots:
    void udpSender_data();
    void udpSender();
    void udpSenderStopAndSuspend();
    void rtspServer_data();
    void rtspServer();
    void silentServerNeverAnswers();
};

void tst_VideoPeers::udpSender_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("content");
    QTest::addColumn<QString>("expected");

    QTest::newRow("h264") << int(UdpTsSender::Codec::H264) << int(UdpTsSender::Content::Video)
                          << QStringLiteral("h264,video");
    QTest::newRow("h265") << int(UdpTsSender::Codec::H265) << int(UdpTsSender::Content::Video)
                          << QStringLiteral("hevc,video");
    QTest::newRow("audio only") << int(UdpTsSender::Codec::H264)
                                << int(UdpTsSender::Content::AudioOnly)
                                << QStringLiteral("mp2,audio");
}

void tst_VideoPeers::udpSender()
{
    QFETCH(int, codec);
    QFETCH(int, content);
    QFETCH(QString, expected);

    const quint16 port = UdpTsSender::freeUdpPort();
    QVERIFY(port != 0);
    UdpTsSender::Options options;
    options.codec = UdpTsSender::Codec(codec);
    options.content = UdpTsSender::Content(content);
    UdpTsSender sender(port, options);
    QVERIFY2(sender.start(), qPrintable(sender.errorString()));
    QVERIFY(sender.isRunning());
    QCOMPARE(sender.url(), QStringLiteral("udp://127.0.0.1:%1").arg(port));

    const Probe r = probe(udpProbeUrl(port));
    QVERIFY2(r.exitCode == 0, qPrintable(r.errors));
    // Exactly the one stream: the audio-only sender must carry no video.
    QCOMPARE(r.streams, expected);
}

void tst_VideoPeers::udpSenderStopAndSuspend()
{
    const quint16 port = UdpTsSender::freeUdpPort();
    UdpTsSender sender(port);
    QVERIFY2(sender.start(), qPrintable(sender.errorString()));

    // A frozen sender sends nothing: the receiver's socket time-out fires.
    QVERIFY(sender.suspend());
    const Probe frozen = probe(QStringLiteral("udp://127.0.0.1:%1?timeout=1000000").arg(port));
    QVERIFY(frozen.exitCode != 0);
    QVERIFY(sender.isRunning());

    QVERIFY(sender.resume());
    const Probe resumed = probe(udpProbeUrl(port));
    QVERIFY2(resumed.exitCode == 0, qPrintable(resumed.errors));
    QCOMPARE(resumed.streams, QStringLiteral("h264,video"));

    sender.stop();
    QVERIFY(!sender.isRunning());
    const Probe stopped = probe(QStringLiteral("udp://127.0.0.1:%1?timeout=1000000").arg(port));
    QVERIFY(stopped.exitCode != 0);
}

void tst_VideoPeers::rtspServer_data()
{
    QTest::addColumn<int>("auth");
    QTest::addColumn<QString>("transport");

    QTest::newRow("udp") << int(RtspServer::Auth::None) << QStringLiteral("udp");
    QTest::newRow("tcp") << int(RtspServer::Auth::None) << QStringLiteral("tcp");
    QTest::newRow("basic auth, tcp") << int(RtspServer::Auth::Basic) << QStringLiteral("tcp");
    QTest::newRow("digest auth, udp") << int(RtspServer::Auth::Digest) << QStringLiteral("udp");
}

void tst_VideoPeers::rtspServer()
{
    QFETCH(int, auth);
    QFETCH(QString, transport);

    RtspServer::Options options;
    options.auth = RtspServer::Auth(auth);
    options.path = QStringLiteral("/cam/live0");
    options.user = QStringLiteral("op");
    // ':' and '@' must survive percent-encoding in the address.
    options.password = QStringLiteral("pa:ss@word");
    RtspServer server(options);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.port() != 0);
    QCOMPARE(server.url(), QStringLiteral("rtsp://127.0.0.1:%1/cam/live0").arg(server.port()));

    const QStringList transportArgs{QStringLiteral("-rtsp_transport"), transport};
    const Probe plain = probe(server.url(), transportArgs);
    if (options.auth == RtspServer::Auth::None) {
        QVERIFY2(plain.exitCode == 0, qPrintable(plain.errors));
        QCOMPARE(plain.streams, QStringLiteral("h264,video"));
        return;
    }
    QVERIFY(plain.exitCode != 0);
    QVERIFY2(plain.errors.contains(QLatin1String("401")), qPrintable(plain.errors));

    QCOMPARE(server.urlWithCredentials(),
             QStringLiteral("rtsp://op:pa%3Ass%40word@127.0.0.1:") + QString::number(server.port())
                 + QStringLiteral("/cam/live0"));
    const Probe withCredentials = probe(server.urlWithCredentials(), transportArgs);
    QVERIFY2(withCredentials.exitCode == 0, qPrintable(withCredentials.errors));
    QCOMPARE(withCredentials.streams, QStringLiteral("h264,video"));

    server.stop();
    QVERIFY(!server.isRunning());
}

void tst_VideoPeers::silentServerNeverAnswers()
{
    SilentServer server;
    QVERIFY(server.start());
    QVERIFY(server.port() != 0);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(client.waitForConnected(2000));
    client.write("OPTIONS rtsp://127.0.0.1/live0 RTSP/1.0\r\nCSeq: 1\r\n\r\n");
    QVERIFY(client.waitForBytesWritten(2000));
    QTRY_COMPARE(server.acceptedCount(), 1);
    QVERIFY(!client.waitForReadyRead(500));
    QCOMPARE(client.state(), QAbstractSocket::ConnectedState);

    // An RTSP client gets no answer and ends by its own socket time-out
    // (1 s here), not by a refused or reset connection.
    const Probe r = probe(server.rtspUrl(), {QStringLiteral("-timeout"), QStringLiteral("1000000")});
    QVERIFY(r.exitCode != 0);
    QVERIFY2(!r.errors.contains(QLatin1String("refused"), Qt::CaseInsensitive), qPrintable(r.errors));

    server.stop();
    QVERIFY(!server.isListening());
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
}

QTEST_GUILESS_MAIN(tst_VideoPeers)
#include "tst_videopeers.moc"
