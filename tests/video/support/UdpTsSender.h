#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A real UDP MPEG-TS source for tests and benchmarks: the ffmpeg command-line
// tool encoding its testsrc2 picture (or, for "no video stream" cases, only a
// sine tone) in real time (-re) and sending it to 127.0.0.1:port.
// stop() kills the sender, which looks to a receiver like a cable pulled;
// suspend()/resume() freeze it (SIGSTOP/SIGCONT) for "no packets" cases.
// Threading: one thread (the test's); not thread-safe.
class UdpTsSender
{
public:
    enum class Codec { H264, H265 };
    enum class Content { Video, AudioOnly };

    struct Options
    {
        Codec codec = Codec::H264;
        Content content = Content::Video;
        int width = 640;
        int height = 360;
        int fps = 25;
        int gop = 25;              // pictures between keyframes
        QString preset = QStringLiteral("ultrafast");
        int seconds = 0;           // 0: send until stopped
        // A ready-made MPEG-TS file sent as it is (in real time) instead of
        // the picture above; its muxing is redone with muxerArgs.
        QString inputFile;
        QStringList muxerArgs;     // e.g. "-omit_video_pes_length", "0"
        // Another lavfi picture than testsrc2 (its size and rate included),
        // e.g. "smptehdbars=size=320x180:rate=25".
        QString lavfiSource;
    };

    explicit UdpTsSender(quint16 port, const Options &options);
    explicit UdpTsSender(quint16 port);
    ~UdpTsSender();

    UdpTsSender(const UdpTsSender &) = delete;
    UdpTsSender &operator=(const UdpTsSender &) = delete;

    // Starts ffmpeg; false (with errorString()) if it cannot start or exits at once.
    bool start(int timeoutMs = 5000);
    void stop();
    bool isRunning() const;
    bool suspend();
    bool resume();

    quint16 port() const { return m_port; }
    QString url() const;               // "udp://127.0.0.1:<port>"
    // The address a receiver of `port` opens, its socket bound to loopback
    // only; the scheme as given (tests of its case pass "UDP").
    static QString receiverUrl(quint16 port, const QString &scheme = QStringLiteral("udp"));
    qint64 processId() const;
    QStringList arguments() const;     // the ffmpeg command line, for logs
    QString errorString() const { return m_error; }

    // A UDP port on 127.0.0.1 that was free a moment ago (bound, then released).
    static quint16 freeUdpPort();

private:
    quint16 m_port;
    Options m_options;
    QProcess m_process;
    QString m_error;
};
