// StreamAddress: which video source addresses are taken, and what FFmpeg
// may open for them.
#include "StreamAddress.h"

#include <QtTest>

class tst_StreamAddress : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void refusalsInBothLanguages();
    void whitelist_data();
    void whitelist();
    void withHost_data();
    void withHost();
};

void tst_StreamAddress::parse_data()
{
    using R = StreamAddress::Refusal;
    QTest::addColumn<QString>("text");
    QTest::addColumn<R>("refusal");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("rtsp default") << "rtsp://192.168.1.10:554/live0" << R::None << "192.168.1.10" << 554;
    QTest::newRow("rtsp without port") << "rtsp://cam.local/stream" << R::None << "cam.local" << -1;
    QTest::newRow("rtsp with account") << "rtsp://user:pa%40ss@10.0.0.2:8554/x" << R::None << "10.0.0.2" << 8554;
    QTest::newRow("scheme in capitals") << "RTSP://10.0.0.2/x" << R::None << "10.0.0.2" << -1;
    QTest::newRow("udp with query") << "udp://127.0.0.1:5600?localaddr=127.0.0.1" << R::None << "127.0.0.1" << 5600;
    QTest::newRow("udp IPv6") << "udp://[::1]:5600" << R::None << "::1" << 5600;
    QTest::newRow("udp without port") << "udp://127.0.0.1" << R::Port << "127.0.0.1" << -1;
    QTest::newRow("port 0") << "rtsp://10.0.0.2:0/x" << R::Port << "10.0.0.2" << 0;
    QTest::newRow("port 65536") << "rtsp://10.0.0.2:65536/x" << R::NotAUrl << "" << -1;
    QTest::newRow("port not a number") << "udp://10.0.0.2:abc" << R::NotAUrl << "" << -1;
    QTest::newRow("empty") << "" << R::Empty << "" << -1;
    QTest::newRow("local file") << "/etc/passwd" << R::NotAUrl << "" << -1;
    QTest::newRow("file URL") << "file:///etc/passwd" << R::Scheme << "" << -1;
    QTest::newRow("http") << "http://10.0.0.2/a.ts" << R::Scheme << "" << -1;
    QTest::newRow("nested protocol") << "concat:rtsp://a|/etc/passwd" << R::NotAUrl << "" << -1;
    QTest::newRow("no host") << "rtsp:///live0" << R::NoHost << "" << -1;
    QTest::newRow("blank inside") << "rtsp://10.0.0.2/a b" << R::Blank << "" << -1;
    QTest::newRow("line break") << "rtsp://10.0.0.2/a\nb" << R::Blank << "" << -1;
    QTest::newRow("2048 characters") << "rtsp://h/" + QString(2048 - 9, QLatin1Char('a')) << R::None << "h" << -1;
    QTest::newRow("2049 characters") << "rtsp://h/" + QString(2049 - 9, QLatin1Char('a')) << R::TooLong << "" << -1;
    QTest::newRow("26000 characters") << "udp://h:1/" + QString(26000, QLatin1Char('a')) << R::TooLong << "" << -1;
}

void tst_StreamAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(StreamAddress::Refusal, refusal);
    QFETCH(QString, host);
    QFETCH(int, port);
    const StreamAddress::Parsed p = StreamAddress::parse(text);
    QCOMPARE(p.refusal, refusal);
    QCOMPARE(p.ok(), refusal == StreamAddress::Refusal::None);
    if (!host.isEmpty()) {
        QCOMPARE(p.host, host);
        QCOMPARE(p.port, port);
    }
    StreamAddress invokable;
    QCOMPARE(invokable.isValid(text), p.ok());
}

void tst_StreamAddress::refusalsInBothLanguages()
{
    const QMetaEnum e = QMetaEnum::fromType<StreamAddress::Refusal>();
    QSet<QString> seen;
    for (int i = 0; i < e.keyCount(); ++i) {
        const auto r = StreamAddress::Refusal(e.value(i));
        const QString zh = StreamAddress::refusalText(r, false);
        const QString en = StreamAddress::refusalText(r, true);
        if (r == StreamAddress::Refusal::None) {
            QVERIFY(zh.isEmpty() && en.isEmpty());
            continue;
        }
        QVERIFY2(!zh.isEmpty() && !en.isEmpty() && zh != en, e.key(i));
        QVERIFY(!seen.contains(en));
        seen.insert(en);
    }
    StreamAddress invokable;
    QCOMPARE(invokable.refusal(QStringLiteral("file:///etc/passwd"), true),
             QStringLiteral("Video address must start with rtsp:// or udp://"));
    QCOMPARE(invokable.refusal(QStringLiteral("udp://127.0.0.1:5600")), QString());
}

void tst_StreamAddress::whitelist_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("whitelist");
    QTest::newRow("rtsp") << "rtsp://10.0.0.2/x" << QByteArray("rtsp,rtp,udp,tcp");
    QTest::newRow("RTSP") << "RTSP://10.0.0.2/x" << QByteArray("rtsp,rtp,udp,tcp");
    QTest::newRow("udp") << "udp://10.0.0.2:5600" << QByteArray("udp");
    QTest::newRow("path") << "/tmp/clip.ts" << QByteArray("file");
}

void tst_StreamAddress::whitelist()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, whitelist);
    QCOMPARE(StreamAddress::protocolWhitelist(url), whitelist);
}

void tst_StreamAddress::withHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rtsp with account") << "rtsp://user:pw@cam.local:8554/live?x=1" << "10.0.0.7"
                                       << "rtsp://user:pw@10.0.0.7:8554/live?x=1";
    QTest::newRow("IPv6") << "udp://cam.local:5600" << "::1" << "udp://[::1]:5600";
}

void tst_StreamAddress::withHost()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(QString, expected);
    QCOMPARE(StreamAddress::withHost(url, host), expected);
}

QTEST_GUILESS_MAIN(tst_StreamAddress)
#include "tst_streamaddress.moc"
