#include "FirmwareUpdates.h"

FirmwareUpdates::FirmwareUpdates(QObject *parent) : QObject(parent)
{
    connect(&m_online, &OnlineUpdateControl::message, this, &FirmwareUpdates::message);
    connect(&m_online, &OnlineUpdateControl::progress, this, &FirmwareUpdates::progress);
    connect(&m_online, &OnlineUpdateControl::ended, this, [this](bool success) { end(Online, success); });
    connect(&m_serial, &SerialFirmwareUpdate::message, this, &FirmwareUpdates::message);
    connect(&m_serial, &SerialFirmwareUpdate::progressChanged, this, &FirmwareUpdates::progress);
    connect(&m_serial, &SerialFirmwareUpdate::finished, this, [this](bool success) { end(Serial, success); });
    connect(&m_serial, &SerialFirmwareUpdate::stopped, this, [this] {
        if (m_running == Serial)
            setRunning(None);
    });
}

FirmwareUpdates::~FirmwareUpdates()
{
    // Nothing reported while the updates are taken down reaches an owner going away.
    m_online.disconnect(this);
    m_serial.disconnect(this);
    m_online.complete();
}

void FirmwareUpdates::startSerial(const QString &portName, int baud, const QString &filePath,
                                  const UpdateSettings &settings)
{
    if (m_running == Online) {
        emit message(QStringLiteral("Transfer already in progress"));
        return;
    }
    const bool wasRunning = m_serial.isRunning();
    m_serial.start(portName, baud, filePath, settings.handshakeAnswer);
    if (!wasRunning && m_serial.isRunning())
        setRunning(Serial);
}

void FirmwareUpdates::beginOnline(const UpdateSettings &settings)
{
    if (m_running == Serial) {
        emit message(QStringLiteral("Transfer already in progress"));
        return;
    }
    setRunning(Online);
    m_online.begin(settings);
}

void FirmwareUpdates::completeOnline()
{
    m_online.complete();
    if (m_running == Online)
        setRunning(None);
}

void FirmwareUpdates::cancel()
{
    if (m_running == Serial)
        m_serial.cancel();
    else if (m_running == Online)
        completeOnline();
}

void FirmwareUpdates::end(Kind kind, bool success)
{
    if (m_running == kind)
        setRunning(None);
    emit finished(kind, success);
}

void FirmwareUpdates::setRunning(Kind kind)
{
    if (m_running == kind)
        return;
    m_running = kind;
    emit runningChanged(kind);
}
