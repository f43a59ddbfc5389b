#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real serial line for tests: two connected pseudo-terminals made by
// socat. Whatever is written to one end can be read at the other, in raw
// mode. stop() kills socat, which hangs up both ends as an unplugged
// adapter would.
// Threading: test thread only.
class SocatPair
{
public:
    SocatPair();
    ~SocatPair();

    // Starts socat and waits until both ends exist; false (with errorString()) on failure.
    bool start(int timeoutMs = 5000);
    void stop();
    bool isRunning() const;
    qint64 processId() const { return m_process.processId(); }

    QString endA() const { return m_dir.path() + QStringLiteral("/ttyA"); }
    QString endB() const { return m_dir.path() + QStringLiteral("/ttyB"); }
    QString errorString() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
};
