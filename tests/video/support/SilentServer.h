#pragma once

#include <QList>
#include <QTcpServer>

class QTcpSocket;

// A TCP peer that accepts connections on 127.0.0.1 and never answers: what a
// hung camera looks like to an RTSP client. Whatever the client sends is left
// unread. Even without a running event loop the kernel completes the
// handshake (the listen backlog), so a client blocked in the same thread
// still sees a connected, silent socket.
// Threading: one thread (the test's); not thread-safe.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();

    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    bool start();        // listens on a free port
    void stop();         // closes the listener and every accepted connection
    bool isListening() const { return m_server.isListening(); }

    quint16 port() const { return m_server.serverPort(); }
    QString rtspUrl(const QString &path = QStringLiteral("/live0")) const;
    // Connections accepted so far (counted only while an event loop runs).
    int acceptedCount() const { return m_accepted; }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
    int m_accepted = 0;
};
