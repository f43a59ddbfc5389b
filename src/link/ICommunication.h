#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The one link to the pod: opens and closes a connection, writes bytes as
// they are and hands every chunk it reads to its owner unchanged. Opening
// never waits: connectDevice() starts an attempt whose outcome is
// connectionChanged(true) or connectFailed(reason), never both, and
// disconnectDevice() also cancels an attempt still running. A link reports
// its state by signals only and never retries by itself.
// Threading: lives on its owner's (the GUI) thread; no locks.
class ICommunication : public QObject
{
    Q_OBJECT

public:
    explicit ICommunication(QObject *parent = nullptr) : QObject(parent) {}

    // Starts an attempt; true when one was started (the outcome follows as
    // a signal, also for an attempt that fails at once).
    virtual bool connectDevice(const QString &address, int setting) = 0;
    virtual void disconnectDevice() = 0;
    virtual bool isConnected() const = 0;
    virtual bool isConnecting() const = 0;
    virtual void sendData(const QByteArray &data) = 0;
    virtual QString communicationType() const = 0;

signals:
    void dataReceived(const QByteArray &data);
    void errorOccurred(const QString &error);
    void connectionChanged(bool connected);
    // An attempt of connectDevice() ended without a connection.
    void connectFailed(const QString &reason);
};
