#pragma once

#include "OnlineUpdateControl.h"
#include "SerialFirmwareUpdate.h"
#include "UpdateSettings.h"

#include <QObject>

// The program's two firmware updates behind one owner: the serial YMODEM
// update and the online relay. At most one runs; which one, its texts, its
// progress (101 stays the online update's "last chunk queued" value) and
// its end come out of here, the end as a signal of its own.
// Threading: GUI thread only; the updates it owns live there too.
class FirmwareUpdates : public QObject
{
    Q_OBJECT

public:
    enum Kind { None, Serial, Online };
    Q_ENUM(Kind)

    explicit FirmwareUpdates(QObject *parent = nullptr);
    ~FirmwareUpdates() override;

    // The update running now, None when idle.
    Kind running() const { return m_running; }
    // The update started last (running or not), and its last text since it
    // was started: what a page built later shows.
    Kind lastKind() const { return m_lastKind; }
    const UpdateText &lastMessage() const { return m_lastMessage; }

    // The serial update of `filePath` over `portName`; refused (message,
    // nothing started) while an online update runs.
    void startSerial(const QString &portName, int baud, const QString &filePath, const UpdateSettings &settings);
    // The online update on the bootloader's port; replaces a running online
    // update, refused while the serial one runs.
    void beginOnline(const UpdateSettings &settings);
    // Stops and discards the online update, if any.
    void completeOnline();
    // Ends whichever runs, as an abort (the serial receiver hears CAN CAN).
    void cancel();

    SerialFirmwareUpdate &serial() { return m_serial; }

signals:
    // The updates' texts, kept so that they can be shown in another language.
    void message(const UpdateText &text);
    void progress(int percent);
    void runningChanged(FirmwareUpdates::Kind running);
    void reportChanged();
    // The update that ran has ended, well or not.
    void finished(FirmwareUpdates::Kind kind, bool success);

private:
    void setRunning(Kind kind);
    void report(Kind kind, const UpdateText &text);
    void end(Kind kind, bool success);

    OnlineUpdateControl m_online;
    SerialFirmwareUpdate m_serial;
    Kind m_running = None;
    Kind m_lastKind = None;
    UpdateText m_lastMessage;
};
