/*
 * Drives a simulator process and searches what it prints. Output is pulled in only when asked for:
 * output(), errorOutput() and runToEnd() go through readAvailable(), which appends to the kept
 * text, and waitForOutput() and port() build on output().
 */
#include "SimProcess.h"

#include "PeerProcess.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

SimProcess::SimProcess(const QString &program, QProcess::ProcessChannelMode channels)
{
    m_process.setProgram(program);
    m_process.setProcessChannelMode(channels);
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
    // The timeout applies to each wait separately, so a start can take up to twice timeoutMs.
    return m_process.waitForStarted(timeoutMs) && waitForOutput(readyText, timeoutMs);
}

int SimProcess::runToEnd(const QStringList &arguments, int timeoutMs)
{
    m_process.setArguments(arguments);
    m_process.start();
    // -1 stands for a timeout, a failed start or a crash alike.
    if (!m_process.waitForFinished(timeoutMs))
        return -1;
    readAvailable();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

quint16 SimProcess::port()
{
    static const QRegularExpression listening(QStringLiteral("listening on [^\\s]+:(\\d+)"));
    const QRegularExpressionMatch match = listening.match(output());
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

QString SimProcess::output()
{
    readAvailable();
    return m_output;
}

QString SimProcess::errorOutput()
{
    readAvailable();
    return m_errors;
}

bool SimProcess::waitForOutput(const QString &text, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The whole kept output is searched, so text printed before the call matches at once.
    while (!output().contains(text)) {
        // One last read catches text printed just before the program exited.
        if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
            return output().contains(text);
        QTest::qWait(20);
    }
    return true;
}

void SimProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(3000);
}

void SimProcess::readAvailable()
{
    m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    // Merged, there is no stderr to read (and Qt warns when asked for it).
    if (m_process.processChannelMode() != QProcess::MergedChannels)
        m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
}
