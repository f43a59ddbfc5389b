#pragma once

#include "UpdateSettings.h"
#include "UpdateText.h"

#include <QObject>
#include <QString>

class OnlineRelay;
class SerialPortCommunicator;

// The controller's half of the online update: finds the bootloader's port,
// builds the serial port communicator and the relay for it, starts the
// relay and discards both when the update is completed or has failed. The
// relay's texts come out as message, its progress as progress, its end as
// ended.
// Threading: GUI thread only; the relay's own thread is started and ended here.
class OnlineUpdateControl : public QObject
{
    Q_OBJECT

public:
    explicit OnlineUpdateControl(QObject *parent = nullptr);
    ~OnlineUpdateControl() override;

    // Replaces a running update by a new one on the bootloader's port.
    void begin(const UpdateSettings &settings);
    // Stops and discards the running update, if any.
    void complete();
    bool isRunning() const { return m_updateRelay != nullptr; }

    // The configured bootloader port, else the port found by its USB
    // identifiers, else empty.
    static QString findUpdatePort(const UpdateSettings &settings);

signals:
    void message(const UpdateText &text);
    void progress(int percent);
    // The update begun last has ended: the bootloader acknowledged the last
    // chunk (true), or it failed or could not start (false).
    void ended(bool success);

private:
    void discard();

    SerialPortCommunicator *m_updateCommunicator = nullptr;
    OnlineRelay *m_updateRelay = nullptr;
    quint64 m_generation = 0; // counts updates begun; a late failure report of an old one is ignored
};
