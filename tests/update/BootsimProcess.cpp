/*
 * Runs the bootloader simulator as a child process and gathers what it prints, with standard error
 * merged in. start() returns once the ready line has appeared, and the destructor kills a process
 * that is still running.
 */
#include "BootsimProcess.h"

#include "PeerProcess.h"

#include <QElapsedTimer>
#include <QTest>

BootsimProcess::BootsimProcess()
{
    m_process.setProgram(QStringLiteral(BOOTSIM_PATH));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    PeerProcess::killWithParent(m_process);
}

BootsimProcess::~BootsimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool BootsimProcess::start(const QString &device, const QStringList &arguments, int timeoutMs)
{
    m_process.setArguments(QStringList{QStringLiteral("--serial"), device} + arguments);
    m_process.start();
    return m_process.waitForStarted(timeoutMs) && waitForOutput(QStringLiteral("ready on"), timeoutMs);
}

QString BootsimProcess::output()
{
    // Reading empties the process's buffer, so the text is added to m_output; a phrase split over
    // two reads is still found.
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}

bool BootsimProcess::waitForOutput(const QString &text, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!output().contains(text)) {
        if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
            return output().contains(text);
        QTest::qWait(20);
    }
    return true;
}
