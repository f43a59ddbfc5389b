#include "FirmwareUpdates.h"

FirmwareUpdates::FirmwareUpdates(QObject *parent) : QObject(parent)
{
    connect(&m_online, &OnlineUpdateControl::message, this,
            [this](const UpdateText &text) { report(Online, text); });
    connect(&m_online, &OnlineUpdateControl::progress, this, &FirmwareUpdates::progress);
    connect(&m_online, &OnlineUpdateControl::ended, this, [this](bool success) { end(Online, success); });
    connect(&m_serial, &SerialFirmwareUpdate::message, this,
            [this](const UpdateText &text) { report(Serial, text); });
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
        emit message(UpdateText(UpdateText::Busy));
        return;
    }
    const bool wasRunning = m_serial.isRunning();
    if (!wasRunning)
        report(Serial, UpdateText());
    m_serial.start(portName, baud, filePath, settings.handshakeAnswer);
    if (!wasRunning && m_serial.isRunning())
        setRunning(Serial);
}

void FirmwareUpdates::beginOnline(const UpdateSettings &settings)
{
    if (m_running == Serial) {
        emit message(UpdateText(UpdateText::Busy));
        return;
    }
    report(Online, UpdateText());
    setRunning(Online);
    m_online.begin(settings);
}

void FirmwareUpdates::completeOnline()
{
    if (m_lastKind == Online)
        report(Online, UpdateText::verbatim(QStringLiteral(" "))); // the reset blanks the last text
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

// A text of `kind` (or its start, with an empty text): kept for the page,
// and passed on unless it is the start.
void FirmwareUpdates::report(Kind kind, const UpdateText &text)
{
    m_lastKind = kind;
    m_lastMessage = text;
    emit reportChanged();
    if (!text.isEmpty() && text != UpdateText::verbatim(QStringLiteral(" ")))
        emit message(text);
}
