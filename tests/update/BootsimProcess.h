#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The bootloader simulator program as a test's peer on one end of a pty
// pair; it dies with the test.
// Threading: test thread only.
class BootsimProcess
{
public:
    BootsimProcess();
    ~BootsimProcess();

    // Starts it on `device` with `arguments` and waits for its ready line.
    bool start(const QString &device, const QStringList &arguments, int timeoutMs = 5000);
    // Everything it printed so far.
    QString output();
    bool waitForOutput(const QString &text, int timeoutMs);

private:
    QProcess m_process;
    QString m_output;
};
