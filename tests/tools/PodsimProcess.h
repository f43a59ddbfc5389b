#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// The built podsim program as a test peer: started with the given options,
// ready once it has printed its "podsim listening on ..." or "podsim serial
// on ..." line; its output is kept for the test to search.
// Threading: test thread only.
class PodsimProcess
{
public:
    PodsimProcess();
    ~PodsimProcess();

    // Starts podsim and waits for `readyText` on its output; with TCP,
    // `--port 0` lets it choose a port, read back by port().
    bool start(const QStringList &arguments, const QString &readyText = QStringLiteral("podsim listening on "),
               int timeoutMs = 10000);
    quint16 port() const { return m_port; }
    // Everything printed so far.
    QString output();
    // Waits until `text` appears in the output.
    bool waitForOutput(const QString &text, int timeoutMs = 5000);
    // Runs podsim to its end and returns its exit code (for option errors).
    int runToEnd(const QStringList &arguments, int timeoutMs = 10000);
    QString errorOutput() const { return m_errors; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
    QString m_output;
    QString m_errors;
    quint16 m_port = 0;
};

// Cuts the pod's reply stream (EE type N ... sum) into frames by their
// length byte; bytes that do not start a frame, and frames whose checksum
// fails, are counted as bad.
// Threading: test thread only.
class ReplyStream
{
public:
    void feed(const QByteArray &data);
    QList<QByteArray> takeFrames();
    QList<QByteArray> frames() const { return m_frames; }
    int badBytes() const { return m_badBytes; }
    int badFrames() const { return m_badFrames; }

private:
    QByteArray m_buffer;
    QList<QByteArray> m_frames;
    int m_badBytes = 0;
    int m_badFrames = 0;
};
