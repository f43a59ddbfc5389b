// FFmpeg's log reaches Qt's log, and no line shows a stream password.
#include "FfmpegLog.h"

#include <QMutex>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

struct Captured
{
    QtMsgType type;
    QString text;
};

QMutex g_mutex;
QList<Captured> g_messages;

void captureHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_mutex);
    g_messages.append({type, text});
}

QList<Captured> ffmpegLines()
{
    QMutexLocker lock(&g_mutex);
    QList<Captured> out;
    for (const Captured &c : std::as_const(g_messages)) {
        if (c.text.startsWith(QLatin1String("[FFmpeg] ")))
            out.append(c);
    }
    return out;
}

QString joined(const QList<Captured> &lines)
{
    QStringList texts;
    for (const Captured &c : lines)
        texts << c.text;
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class tst_FfmpegLog : public QObject
{
    Q_OBJECT

private slots:
    void redact_data();
    void redact();

    void init();
    void cleanup();
    void ffmpegOwnMessagesAreRedacted();
    void failedOpenShowsHostNotPassword();
    void levelsAndQtMessageTypes();
    void partialLinesAreJoinedBeforeRedaction();
    void longLine();
    void linesFromManyThreadsStayWhole();
    void knownPasswordsAreHiddenEverywhere_data();
    void knownPasswordsAreHiddenEverywhere();
    void repeatedMessagesAreFolded();

private:
    QtMessageHandler m_previous = nullptr;
};

void tst_FfmpegLog::redact_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const char *in, const char *out) {
        QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(out);
    };
    row("user and password", "rtsp://admin:secret@127.0.0.1:554/live0",
        "rtsp://admin:***@127.0.0.1:554/live0");
    row("upper-case scheme", "RTSP://ADMIN:SECRET@127.0.0.1/x", "RTSP://ADMIN:***@127.0.0.1/x");
    row("percent-encoded password", "rtsp://admin:p%40ss%3Aw%2Fd@127.0.0.1:554/x",
        "rtsp://admin:***@127.0.0.1:554/x");
    row("raw '@' in password", "rtsp://admin:p@ss@w@127.0.0.1/x", "rtsp://admin:***@127.0.0.1/x");
    row("raw ':' in password", "rtsp://admin:pa:ss:1@127.0.0.1:554/x",
        "rtsp://admin:***@127.0.0.1:554/x");
    row("raw '/' in password", "rtsp://admin:pa/ss@127.0.0.1/x", "rtsp://admin:***@127.0.0.1/x");
    row("empty user", "rtsp://:secret@127.0.0.1/x", "rtsp://:***@127.0.0.1/x");
    row("no path", "udp://u:secret@127.0.0.1:5600", "udp://u:***@127.0.0.1:5600");
    row("query right after host", "http://u:secret@127.0.0.1?x=1", "http://u:***@127.0.0.1?x=1");
    row("IPv6 host", "rtsp://u:secret@[::1]:554/x", "rtsp://u:***@[::1]:554/x");
    row("two addresses in one line",
        "打开 rtsp://a:one@127.0.0.1/x 失败, 改用 udp://b:two@127.0.0.1:5600 ...",
        "打开 rtsp://a:***@127.0.0.1/x 失败, 改用 udp://b:***@127.0.0.1:5600 ...");
    row("quoted, as FFmpeg writes it",
        "Unable to find a suitable output format for 'http://u:secret@127.0.0.1:9/x.zzz'",
        "Unable to find a suitable output format for 'http://u:***@127.0.0.1:9/x.zzz'");
    row("address nested in a query", "http://127.0.0.1/r?to=rtsp://u:secret@127.0.0.1/x",
        "http://127.0.0.1/r?to=rtsp://u:***@127.0.0.1/x");
    row("several lines", "a rtsp://u:one@127.0.0.1/x\nb rtsp://v:two@127.0.0.1/y\n",
        "a rtsp://u:***@127.0.0.1/x\nb rtsp://v:***@127.0.0.1/y\n");
    row("authorization header", "Authorization: Basic dXNlcjpzZWNyZXQ=\r\nCSeq: 3\r\n",
        "Authorization: Basic ***\r\nCSeq: 3\r\n");
    // Nothing to hide.
    row("no userinfo", "rtsp://127.0.0.1:554/live0", "rtsp://127.0.0.1:554/live0");
    row("user without password", "rtsp://admin@127.0.0.1/x", "rtsp://admin@127.0.0.1/x");
    row("empty password", "rtsp://admin:@127.0.0.1/x", "rtsp://admin:@127.0.0.1/x");
    row("'@' in the path after a port", "http://127.0.0.1:8080/a@b", "http://127.0.0.1:8080/a@b");
    row("'@' in the path, IPv6 host", "rtsp://[::1]:554/x@y", "rtsp://[::1]:554/x@y");
    row("already redacted", "rtsp://u:***@127.0.0.1/x", "rtsp://u:***@127.0.0.1/x");
    row("plain text", "[FFmpegPlayer] 成功打开视频流，使用软件解码",
        "[FFmpegPlayer] 成功打开视频流，使用软件解码");
    row("text with ':' and '@'", "user:pass@host at 12:30 @ home", "user:pass@host at 12:30 @ home");
    row("empty", "", "");
    // Malformed addresses.
    row("scheme only", "rtsp://", "rtsp://");
    row("separator only", "://", "://");
    row("no scheme", "://u:secret@127.0.0.1", "://u:***@127.0.0.1");
    row("no host", "rtsp://u:secret@", "rtsp://u:***@");
    row("ends in the userinfo", "rtsp://u:secret", "rtsp://u:secret");
    row("single slash is no address", "rtsp:/u:p@127.0.0.1", "rtsp:/u:p@127.0.0.1");
}

void tst_FfmpegLog::redact()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString once = FfmpegLog::redact(input);
    QCOMPARE(once, expected);
    QCOMPARE(FfmpegLog::redact(once), once);
}

void tst_FfmpegLog::init()
{
    {
        QMutexLocker lock(&g_mutex);
        g_messages.clear();
    }
    // Twice on purpose: a second install must not double the lines.
    FfmpegLog::install();
    FfmpegLog::install();
    QCOMPARE(av_log_get_level(), AV_LOG_ERROR);
    m_previous = qInstallMessageHandler(captureHandler);
}

void tst_FfmpegLog::cleanup()
{
    qInstallMessageHandler(m_previous);
    av_log_set_level(AV_LOG_ERROR);
}

void tst_FfmpegLog::ffmpegOwnMessagesAreRedacted()
{
    // libavformat itself prints the address in this error.
    AVFormatContext *ctx = nullptr;
    const int rc = avformat_alloc_output_context2(&ctx, nullptr, nullptr,
                                                  "http://user:secret@127.0.0.1:9/x.zzz");
    QVERIFY(rc < 0);
    QVERIFY(!ctx);

    const QList<Captured> lines = ffmpegLines();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtWarningMsg);
    QVERIFY2(lines.first().text.contains(QLatin1String("'http://user:***@127.0.0.1:9/x.zzz'")),
             qPrintable(lines.first().text));
    QVERIFY(!lines.first().text.contains(QLatin1String("secret")));
    QVERIFY(!lines.first().text.endsWith(QLatin1Char('\n')));
}

void tst_FfmpegLog::failedOpenShowsHostNotPassword()
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QByteArray url = "rtsp://user:secret@127.0.0.1:" + QByteArray::number(closedPort) + "/x";
    AVDictionary *options = nullptr;
    av_dict_set(&options, "timeout", "500000", 0);
    AVFormatContext *ctx = nullptr;
    const int rc = avformat_open_input(&ctx, url.constData(), nullptr, &options);
    av_dict_free(&options);
    QVERIFY(rc < 0);

    const QString all = joined(ffmpegLines());
    QVERIFY2(all.contains(QStringLiteral("127.0.0.1:%1").arg(closedPort)), qPrintable(all));
    QVERIFY2(!all.contains(QLatin1String("secret")), qPrintable(all));
}

void tst_FfmpegLog::levelsAndQtMessageTypes()
{
    av_log(nullptr, AV_LOG_WARNING, "dropped warning\n");
    av_log(nullptr, AV_LOG_INFO, "dropped info\n");
    av_log(nullptr, AV_LOG_FATAL, "fatal rtsp://u:secret@127.0.0.1/x\n");
    av_log_set_level(AV_LOG_INFO);
    av_log(nullptr, AV_LOG_WARNING, "kept warning\n");
    av_log(nullptr, AV_LOG_INFO, "kept info\n");
    av_log(nullptr, AV_LOG_VERBOSE, "dropped verbose\n");

    const QList<Captured> lines = ffmpegLines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].text, QStringLiteral("[FFmpeg] fatal rtsp://u:***@127.0.0.1/x"));
    QCOMPARE(lines[0].type, QtWarningMsg);
    QCOMPARE(lines[1].text, QStringLiteral("[FFmpeg] kept warning"));
    QCOMPARE(lines[1].type, QtWarningMsg);
    QCOMPARE(lines[2].text, QStringLiteral("[FFmpeg] kept info"));
    QCOMPARE(lines[2].type, QtDebugMsg);

    // install() goes back to errors only.
    FfmpegLog::install();
    QCOMPARE(av_log_get_level(), AV_LOG_ERROR);
}

void tst_FfmpegLog::partialLinesAreJoinedBeforeRedaction()
{
    // The password is split across two calls: only the whole line shows it.
    av_log(nullptr, AV_LOG_ERROR, "open rtsp://u:sec");
    QVERIFY(ffmpegLines().isEmpty());
    av_log(nullptr, AV_LOG_ERROR, "ret@127.0.0.1/x failed\nsecond ");
    av_log(nullptr, AV_LOG_ERROR, "line\n");

    const QList<Captured> lines = ffmpegLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, QStringLiteral("[FFmpeg] open rtsp://u:***@127.0.0.1/x failed"));
    QCOMPARE(lines[1].text, QStringLiteral("[FFmpeg] second line"));
}

void tst_FfmpegLog::longLine()
{
    const QByteArray filler(5000, 'x');
    av_log(nullptr, AV_LOG_ERROR, "%s rtsp://u:secret@127.0.0.1/x\n", filler.constData());
    const QList<Captured> lines = ffmpegLines();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].text, QStringLiteral("[FFmpeg] ") + QString::fromLatin1(filler)
                                + QStringLiteral(" rtsp://u:***@127.0.0.1/x"));
}

void tst_FfmpegLog::linesFromManyThreadsStayWhole()
{
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i) {
                av_log(nullptr, AV_LOG_ERROR, "t%d rtsp://u:se", t);
                QThread::yieldCurrentThread();
                av_log(nullptr, AV_LOG_ERROR, "cret@127.0.0.1/%d", i);
                av_log(nullptr, AV_LOG_ERROR, " end\n");
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(30000));

    const QList<Captured> lines = ffmpegLines();
    QCOMPARE(lines.size(), kThreads * kLines);
    const QRegularExpression whole(QStringLiteral("^\\[FFmpeg\\] t(\\d) rtsp://u:\\*\\*\\*@127\\.0\\.0\\.1/(\\d+) end$"));
    QList<int> next(kThreads, 0);
    for (const Captured &c : lines) {
        const QRegularExpressionMatch m = whole.match(c.text);
        QVERIFY2(m.hasMatch(), qPrintable(c.text));
        // Each thread's lines arrive whole and in its own order.
        const int t = m.captured(1).toInt();
        QCOMPARE(m.captured(2).toInt(), next[t]);
        ++next[t];
    }
}

// The program knows its own source: its password is taken from the address
// (the host follows the last '@' before the query; password-like query
// values count too) and hidden in every line, whatever it contains.
void tst_FfmpegLog::knownPasswordsAreHiddenEverywhere_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("secrets"); // forms that must never appear
    const QString host = QStringLiteral("127.0.0.1:8554/live0");
    QTest::newRow("quote") << "rtsp://admin:Pa'ss1@" + host << QStringList{"Pa'ss1"};
    QTest::newRow("double quote") << "rtsp://admin:Pa\"ss1@" + host << QStringList{"Pa\"ss1"};
    QTest::newRow("space") << "rtsp://admin:Pa ss1@" + host << QStringList{"Pa ss1", "Pa%20ss1"};
    QTest::newRow("less-than") << "rtsp://admin:Pa<ss1@" + host << QStringList{"Pa<ss1", "Pa%3Css1"};
    QTest::newRow("slash and digits, not host:port") << "rtsp://user:1234/5@" + host
                                                     << QStringList{"1234/5"};
    QTest::newRow("percent-encoded") << "rtsp://admin:Pa%40ss%3A1@" + host
                                     << QStringList{"Pa%40ss%3A1", "Pa@ss:1"};
    QTest::newRow("query password") << "rtsp://" + host + "?user=admin&password=Qu3ry!x"
                                    << QStringList{"Qu3ry!x"};
    QTest::newRow("query pwd, mixed case") << "rtsp://" + host + "?PWD=Zz9yy&x=1#f"
                                           << QStringList{"Zz9yy"};
}

void tst_FfmpegLog::knownPasswordsAreHiddenEverywhere()
{
    QFETCH(QString, url);
    QFETCH(QStringList, secrets);
    const QStringList found = FfmpegLog::secretsOf(url);
    for (const QString &s : secrets)
        QVERIFY2(found.contains(s), qPrintable(found.join(QLatin1Char('|'))));
    FfmpegLog::rememberSecretsOf(url);
    // The item's own lines, and FFmpeg's (which may quote the password in
    // any form, split from its address).
    const QStringList lines{
        QStringLiteral("[VideoRenderer] 视频源已设置: ") + url,
        QStringLiteral("[VideoRenderer] 开始播放视频源: ") + url,
        QStringLiteral("[rtsp @ 0x1] method DESCRIBE failed: 401 for '") + url + QStringLiteral("'"),
        QStringLiteral("auth=\"") + secrets.first() + QStringLiteral("\" rejected"),
    };
    for (const QString &line : lines) {
        const QString shown = FfmpegLog::redact(line);
        for (const QString &s : secrets)
            QVERIFY2(!shown.contains(s), qPrintable(shown));
        if (line.contains(QLatin1String("127.0.0.1")))
            QVERIFY2(shown.contains(QLatin1String("127.0.0.1")), qPrintable(shown));
    }
    // FFmpeg's own log path as well.
    av_log(nullptr, AV_LOG_ERROR, "Server said (%s): %s\n", QTest::currentDataTag(),
           secrets.first().toUtf8().constData());
    const QList<Captured> logged = ffmpegLines();
    QVERIFY(!logged.isEmpty());
    for (const QString &s : secrets)
        QVERIFY2(!logged.last().text.contains(s), qPrintable(logged.last().text));
}

// A decoder that joins a stream mid-way complains about every slice until
// the next keyframe: within a second each text is written once, and its
// count follows when the second is over.
void tst_FfmpegLog::repeatedMessagesAreFolded()
{
    // Counts of earlier tests' repeats are written first.
    QTest::qWait(1100);
    FfmpegLog::flushRepeats();
    {
        QMutexLocker lock(&g_mutex);
        g_messages.clear();
    }
    for (int i = 0; i < 300; ++i) {
        av_log(nullptr, AV_LOG_ERROR, "non-existing PPS 0 referenced\n");
        av_log(nullptr, AV_LOG_ERROR, "decode_slice_header error\n");
    }
    QList<Captured> lines = ffmpegLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, QStringLiteral("[FFmpeg] non-existing PPS 0 referenced"));
    QCOMPARE(lines[1].text, QStringLiteral("[FFmpeg] decode_slice_header error"));
    QTest::qWait(1100);
    FfmpegLog::flushRepeats();
    lines = ffmpegLines();
    QCOMPARE(lines.size(), 4);
    QStringList counts{lines[2].text, lines[3].text};
    counts.sort();
    QCOMPARE(counts, QStringList({"[FFmpeg] decode_slice_header error (last message repeated 299 times)",
                                  "[FFmpeg] non-existing PPS 0 referenced (last message repeated 299 times)"}));
    // After the second the text is written again.
    av_log(nullptr, AV_LOG_ERROR, "decode_slice_header error\n");
    QCOMPARE(ffmpegLines().size(), 5);
}

QTEST_GUILESS_MAIN(tst_FfmpegLog)
#include "tst_ffmpeglog.moc"
