#include "PodsimProcess.h"

#include "PeerProcess.h"
#include "PodFrames.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

PodsimProcess::PodsimProcess()
{
    m_process.setProgram(QStringLiteral(PODSIM_PATH));
    PeerProcess::killWithParent(m_process);
}

PodsimProcess::~PodsimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool PodsimProcess::start(const QStringList &arguments, const QString &readyText, int timeoutMs)
{
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    if (!waitForOutput(readyText, timeoutMs))
        return false;
    static const QRegularExpression listening(QStringLiteral("podsim listening on [^\\s]+:(\\d+)"));
    const QRegularExpressionMatch match = listening.match(m_output);
    if (match.hasMatch())
        m_port = quint16(match.captured(1).toUInt());
    return true;
}

QString PodsimProcess::output()
{
    m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
    m_errors += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_output;
}

bool PodsimProcess::waitForOutput(const QString &text, int timeoutMs)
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

int PodsimProcess::runToEnd(const QStringList &arguments, int timeoutMs)
{
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForFinished(timeoutMs))
        return -1;
    output();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void ReplyStream::feed(const QByteArray &data)
{
    m_buffer.append(data);
    while (!m_buffer.isEmpty()) {
        if (quint8(m_buffer.at(0)) != 0xEE) {
            ++m_badBytes;
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < 3)
            return;
        const int length = quint8(m_buffer.at(2));
        if (length < 4) {
            ++m_badBytes;
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < length)
            return;
        const QByteArray frame = m_buffer.left(length);
        if (PodFrames::longChecksumValid(frame)) {
            m_frames.append(frame);
            m_buffer.remove(0, length);
        } else {
            ++m_badFrames;
            m_buffer.remove(0, 1);
        }
    }
}

QList<QByteArray> ReplyStream::takeFrames()
{
    QList<QByteArray> frames = m_frames;
    m_frames.clear();
    return frames;
}
