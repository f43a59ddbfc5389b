#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One of the update simulators (bootsim, upgradesim) as a test peer: started
// with the given options, ready once its ready line has been printed; its
// output is kept for the test to search. It dies with the test process.
// Threading: test thread only.
class SimProcess
{
public:
    explicit SimProcess(const QString &program);
    ~SimProcess();

    // Starts the program and waits for `readyText` on its output.
    bool start(const QStringList &arguments, const QString &readyText, int timeoutMs = 10000);
    // The port of a "... listening on address:port" line, 0 without one.
    quint16 port();
    QString output();
    bool waitForOutput(const QString &text, int timeoutMs = 10000);
    void kill();

private:
    QProcess m_process;
    QString m_output;
};
