#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>
#include <QVariant>

// One serial port with settings, open/close with status reporting, every
// received byte handed out as dataReceived, traffic statistics and an
// optional automatic reopen. A lost device (unplugged, hung up: a read
// error with nothing readable) closes the port and is reported once.
// Threading: lives on the thread that created it (the GUI thread); the port
// is used only there. m_mutex guards m_settings, m_status, m_stats,
// m_autoReopen and m_lostText, so status(), settings() and statistics() may
// be read from any thread. No signal is emitted while m_mutex is held.
class SerialPortCommunicator : public QObject
{
    Q_OBJECT

public:
    enum SerialStatus {
        Disconnected = 0,
        Connecting = 1,
        Connected = 2,
        Error = 3,
    };
    Q_ENUM(SerialStatus)

    struct Statistics {
        qint64 bytesWritten = 0;
        qint64 bytesReceived = 0;
        qint64 writeCount = 0;
        qint64 receiveCount = 0;
        qint64 errorCount = 0;
        QDateTime openTime;
        QDateTime lastWriteTime;
        QDateTime lastReceiveTime;
    };

    struct PortSettings {
        int baudRate = 115200;
        int dataBits = QSerialPort::Data8;
        int parity = QSerialPort::NoParity;
        int stopBits = QSerialPort::OneStop;
        int flowControl = QSerialPort::NoFlowControl;
        bool autoReopen = false;
        int reopenInterval = 3000; // ms; below 1 disables the reopen
        int readBufferSize = 4096;
    };

    explicit SerialPortCommunicator(const QString &portName, QObject *parent = nullptr);
    ~SerialPortCommunicator() override;

    bool open();
    bool open(const PortSettings &settings);
    void close();
    bool isOpen() const;
    // Bytes handed to the port, 0 or -1 as the port returned them; -1 when not connected.
    qint64 write(const QByteArray &data);
    PortSettings settings() const;
    void applySettings(const PortSettings &settings);
    QString errorString() const;
    QString portName() const { return m_portName; }
    SerialStatus status() const;
    Statistics statistics() const;

signals:
    void opened(QString portName);
    void closed(QString portName);
    void connectionError(QString portName, QString error);
    void statusChanged(SerialPortCommunicator::SerialStatus status);
    void errorOccurred(QSerialPort::SerialPortError error);
    void dataReceived(QByteArray data);
    void dataWritten(qlonglong bytes);
    void readyRead();
    void statisticsUpdated(SerialPortCommunicator::Statistics stats);
    void customSignal(QString signalName, QVariant data);

public slots:
    void clearBuffers();
    void flush();
    // Closes, and reopens 100 ms later.
    void restart();
    void sendBreak(int durationMs);
    void sendBreak();
    void handleError(QSerialPort::SerialPortError error);

private slots:
    void onReadyRead();
    void onBytesWritten(qlonglong bytes);
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void onReconnectTimeout();

private:
    void setStatus(SerialStatus status);
    void scheduleReopen();
    void applyToPort(const PortSettings &settings);
    void handlePortLost(const QString &text);

    QSerialPort *m_serialPort = nullptr;
    PortSettings m_settings;                // guarded by m_mutex
    SerialStatus m_status = Disconnected;   // guarded by m_mutex
    Statistics m_stats;                     // guarded by m_mutex
    QTimer *m_reconnectTimer = nullptr;
    bool m_autoReopen = false;              // guarded by m_mutex
    mutable QMutex m_mutex;
    QString m_portName;
    QSerialPortInfo m_portInfo;
    QString m_lostText;                     // guarded by m_mutex; why the port was lost
};

Q_DECLARE_METATYPE(SerialPortCommunicator::Statistics)
