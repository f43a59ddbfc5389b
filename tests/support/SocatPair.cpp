/*
 * Runs socat to link two pseudo-terminals and reports them ready once both paths exist. The paths
 * lie in the object's own temporary directory, so several pairs can coexist.
 */
#include "SocatPair.h"

#include "PeerProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

SocatPair::SocatPair()
{
    PeerProcess::killWithParent(m_process);
}

SocatPair::~SocatPair()
{
    stop();
}

bool SocatPair::start(int timeoutMs)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("socat"),
                    {QStringLiteral("pty,raw,echo=0,link=") + endA(),
                     QStringLiteral("pty,raw,echo=0,link=") + endB()});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("socat did not start: ") + m_process.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // exists() follows symbolic links, so this holds only when the terminals behind both links
        // are there.
        if (QFileInfo::exists(endA()) && QFileInfo::exists(endB()))
            return true;
        if (m_process.state() != QProcess::Running)
            break;
        QThread::msleep(10);
    }
    m_error = QStringLiteral("socat made no pty pair");
    // Without this a socat that is still running would outlive the failed start.
    stop();
    return false;
}

void SocatPair::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits up to 3 seconds for the exit, so the process is normally gone on return.
    m_process.waitForFinished(3000);
}

bool SocatPair::isRunning() const
{
    return m_process.state() == QProcess::Running;
}
