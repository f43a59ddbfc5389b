#pragma once

#include "PeerProcess.h"
#include "UdpTsSender.h"

#include <QProcess>

// The shared ffmpeg UDP sender, started after a delay counted by a shell, so
// the stream comes back while this process is busy (for instance while its
// GUI thread is blocked in a reconnect attempt's open()).
// Threading: one thread (the test's); not thread-safe.
class DelayedUdpSender
{
public:
    DelayedUdpSender(quint16 port, const UdpTsSender::Options &options)
        : m_template(port, options)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardInputFile(QProcess::nullDevice());
        PeerProcess::killWithParent(m_process);
    }
    ~DelayedUdpSender() { stop(); }

    bool start(int delayMs)
    {
        stop();
        QStringList args{QStringLiteral("-c"),
                         QStringLiteral("sleep %1; exec ffmpeg \"$@\"").arg(delayMs / 1000.0),
                         QStringLiteral("sh")};
        args << m_template.arguments();
        m_process.start(QStringLiteral("/bin/sh"), args);
        return m_process.waitForStarted(5000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    UdpTsSender m_template; // never started; gives the ffmpeg command line
    QProcess m_process;
};
