#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class PodSimulator;
class QSerialPort;
class QTcpServer;
class QTcpSocket;

// Puts a PodSimulator on the wire: a TCP server with any number of clients
// and/or one serial device. Every client and the serial line get the
// telemetry at the simulator's rate; replies go to the sender of the query;
// each sender has its own buffer for frames split over reads.
// Threading: lives on the thread that runs its event loop (main); no locks.
class PodServer : public QObject
{
    Q_OBJECT

signals:
    // Clients connecting and leaving.
    void logLine(const QString &line);
    // I/O errors and a lost serial line.
    void problem(const QString &line);
    // Every frame written, with where it went (for verbose output).
    void frameSent(const QString &where, const QByteArray &frame);

public:
    explicit PodServer(PodSimulator *simulator, QObject *parent = nullptr);
    ~PodServer() override;

    bool listenTcp(const QHostAddress &address, quint16 port);
    quint16 tcpPort() const;
    bool openSerial(const QString &path, int baudRate);
    QString errorString() const { return m_error; }
    int clientCount() const { return int(m_clients.size()); }

private:
    struct Channel
    {
        QByteArray pending;
        qint64 lastReceived = 0;
    };

    void handleNewConnection();
    void handleClientReadyRead(QTcpSocket *socket);
    void handleClientDisconnected(QTcpSocket *socket);
    void handleSerialReadyRead();
    void handleSerialError();
    void handleTelemetryTick();
    void handleStaleCheck();
    void restartTelemetry();
    void advanceClock();
    void receive(Channel &channel, const QByteArray &data, const std::function<void(const QByteArray &)> &reply);
    void writeSerial(const QByteArray &frame);

    PodSimulator *m_simulator;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Channel> m_clients;
    QSerialPort *m_serial = nullptr;
    Channel m_serialChannel;
    QTimer m_telemetryTimer;
    QTimer m_staleTimer;
    QElapsedTimer m_clock;
    qint64 m_lastAdvance = 0;
    QString m_error;
};
