#include "SilentServer.h"

#include <QTcpSocket>

SilentServer::SilentServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++m_accepted;
            m_sockets.append(socket); // kept open, never read or written
        }
    });
}

SilentServer::~SilentServer()
{
    stop();
}

bool SilentServer::start()
{
    stop();
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void SilentServer::stop()
{
    m_server.close();
    qDeleteAll(m_sockets);
    m_sockets.clear();
}

QString SilentServer::rtspUrl(const QString &path) const
{
    return QStringLiteral("rtsp://127.0.0.1:%1%2").arg(port()).arg(path);
}
