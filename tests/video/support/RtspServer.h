#pragma once

#include <QProcess>
#include <QString>

// A real RTSP peer for tests: GStreamer's RTSP server (rtsp_server.py, run by
// the system python with gi) serving a live H.264 test picture on a free port
// of 127.0.0.1, optionally behind Basic or Digest authentication. It offers
// both UDP and interleaved TCP transport.
// Threading: one thread (the test's); not thread-safe.
class RtspServer
{
public:
    enum class Auth { None, Basic, Digest };

    struct Options
    {
        QString path = QStringLiteral("/live0");
        Auth auth = Auth::None;
        QString user;
        QString password;
        int width = 640;
        int height = 360;
        int fps = 25;
        quint16 port = 0;      // 0: a free port; else this one (a restart on the same address)
    };

    explicit RtspServer(const Options &options);
    RtspServer();
    ~RtspServer();

    RtspServer(const RtspServer &) = delete;
    RtspServer &operator=(const RtspServer &) = delete;

    // Starts the server and waits for its "READY <port>" line.
    bool start(int timeoutMs = 15000);
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString url() const;                    // without credentials
    QString urlWithCredentials() const;     // user and password percent-encoded
    QString errorString() const { return m_error; }

private:
    Options m_options;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
