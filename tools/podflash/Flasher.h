#pragma once

#include "FirmwareUpdates.h"

#include <QObject>
#include <QString>

#include <cstdio>

// Runs one firmware update from the command line and ends the event loop
// with the process's exit code: 0 done, 1 failed (the reason on stderr).
// Progress goes to stdout as a bar redrawn in place on a terminal, else
// one line per change; the update's texts as lines.
// Threading: the program's main thread only.
class Flasher : public QObject
{
    Q_OBJECT

public:
    struct Job
    {
        bool online = false;
        QString port;      // the serial update's port; the online one's bootloader port ("" = find it)
        QString file;      // serial
        int baud = 115200; // serial
        UpdateSettings settings;
    };

    enum ExitCode { Done = 0, Failed = 1, Usage = 2 };

    explicit Flasher(bool terminal, QObject *parent = nullptr);

    void start(const Job &job);
    // Ends a running update as an abort; the exit code says why.
    void interrupt(int signal);
    int exitCode() const { return m_exitCode; }
    // A port is still open (an ended update writing out its last bytes).
    bool isPortOpen() { return m_updates.serial().isPortOpen(); }

    // The bar for `percent` (0..100; 101 shows as 100): "[#####     ]  50%".
    static QString bar(int percent, int width = 40);

private:
    void onProgress(int percent);
    void onMessage(const QString &text);
    void onFinished(FirmwareUpdates::Kind kind, bool success);
    void end(int code, const QString &reason = QString());
    void printLine(FILE *stream, const QString &text);

    FirmwareUpdates m_updates;
    bool m_terminal;
    bool m_barShown = false;
    int m_percent = -1;
    QString m_lastMessage;
    int m_exitCode = Failed;
    bool m_ended = false;
};
