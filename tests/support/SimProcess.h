#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One of the built simulators (podsim, bootsim, upgradesim, serialbootsim)
// as a test peer: started with the given options, ready once its ready line
// has been printed; its output is kept for the test to search. It dies with
// the test process. With QProcess::SeparateChannels, what the program writes
// on stderr is kept apart in errorOutput(); merged, it is part of output().
// Threading: test thread only.
class SimProcess
{
public:
    explicit SimProcess(const QString &program,
                        QProcess::ProcessChannelMode channels = QProcess::MergedChannels);
    ~SimProcess();

    // Starts the program and waits for `readyText` on its output.
    bool start(const QStringList &arguments, const QString &readyText, int timeoutMs = 10000);
    // Runs the program to its end and returns its exit code (for option errors).
    int runToEnd(const QStringList &arguments, int timeoutMs = 10000);
    // The port of a "... listening on address:port" line, 0 without one.
    quint16 port();
    // Everything printed so far.
    QString output();
    // Everything printed on stderr so far (empty with merged channels).
    QString errorOutput();
    // Waits until `text` appears in the output.
    bool waitForOutput(const QString &text, int timeoutMs = 10000);
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // For signals a test sends it (stop, continue).
    qint64 processId() const { return m_process.processId(); }
    void kill();

private:
    void readAvailable();

    QProcess m_process;
    QString m_output;
    QString m_errors;
};
