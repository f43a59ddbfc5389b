/*
 * Runs a simulator program as a child process and keeps its merged output as one growing text,
 * which port() and waitForOutput() search. start() succeeds once the ready text has been printed,
 * so the port is to be asked for after it.
 */
#include "SimProcess.h"

#include "PeerProcess.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

SimProcess::SimProcess(const QString &program)
{
    m_process.setProgram(program);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    PeerProcess::killWithParent(m_process);
}

SimProcess::~SimProcess()
{
    kill();
}

bool SimProcess::start(const QStringList &arguments, const QString &readyText, int timeoutMs)
{
    m_process.setArguments(arguments);
    m_process.start();
    return m_process.waitForStarted(timeoutMs) && waitForOutput(readyText, timeoutMs);
}

quint16 SimProcess::port()
{
    static const QRegularExpression listening(QStringLiteral("listening on [^\\s]+:(\\d+)"));
    const QRegularExpressionMatch match = listening.match(output());
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

QString SimProcess::output()
{
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}

bool SimProcess::waitForOutput(const QString &text, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!output().contains(text)) {
        // Reads once more when the process has ended, so text printed just before the exit still
        // counts.
        if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
            return output().contains(text);
        QTest::qWait(20);
    }
    return true;
}

void SimProcess::kill()
{
    // Makes a second call harmless, such as the destructor's after a test has killed the process
    // itself.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(3000);
}
