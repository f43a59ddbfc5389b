/*
 * Runs a Python RTSP server as a child process for the tests. start() launches it and reads its
 * standard output until a READY line names the port, which the URL methods then use; until that,
 * and after stop(), the port is 0. Each start() first stops the previous process, so one object
 * can be started again.
 */
#include "RtspServer.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>

RtspServer::RtspServer(const Options &options)
    : m_options(options)
{
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    // Errors of the script go straight to the test's own stderr; only standard output is kept for
    // start() to read.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A crashed test must not leave a peer running: the kernel kills it with
    // us (with the thread that started it, strictly; tests start peers from
    // their main thread).
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

RtspServer::RtspServer()
    : RtspServer(Options())
{
}

RtspServer::~RtspServer()
{
    stop();
}

// The timeout applies to the launch and then again to the READY line, so a call can take up to
// twice as long.
bool RtspServer::start(int timeoutMs)
{
    stop();
    m_error.clear();
    QStringList args{QStringLiteral(PODSCOPE_RTSP_SERVER_SCRIPT),
                     QStringLiteral("--path"), m_options.path,
                     QStringLiteral("--width"), QString::number(m_options.width),
                     QStringLiteral("--height"), QString::number(m_options.height),
                     QStringLiteral("--fps"), QString::number(m_options.fps),
                     QStringLiteral("--port"), QString::number(m_options.port)};
    if (m_options.auth != Auth::None) {
        args << QStringLiteral("--user") << m_options.user
             << QStringLiteral("--password") << m_options.password;
        if (m_options.auth == Auth::Digest)
            args << QStringLiteral("--digest");
    }
    m_process.setArguments(args);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("rtsp_server.py did not start: ") + m_process.errorString();
        return false;
    }
    // stdin stays open: the server ends when it closes, so it cannot outlive us.
    QDeadlineTimer deadline(timeoutMs);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        // Lines already buffered are taken first, as waitForReadyRead() waits for new data. At
        // least 1 ms is passed because a negative time would mean no limit.
        if (m_process.canReadLine() || m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                // Kept for the error text, so a failed start shows what the script printed.
                seen += line + '\n';
                if (line.startsWith("READY ")) {
                    // "READY 40001" gives 40001. Text that is not a number gives 0, and reading
                    // goes on.
                    m_port = quint16(line.mid(6).toUInt());
                    if (m_port != 0)
                        return true;
                }
            }
        }
        // A script that has exited ends the wait here and not at the deadline.
        if (m_process.state() != QProcess::Running)
            break;
    }
    m_error = QStringLiteral("rtsp_server.py gave no READY line: ") + QString::fromUtf8(seen);
    stop();
    return false;
}

void RtspServer::stop()
{
    // Cleared before the early return, so the port is reset even when the process has ended by
    // itself.
    m_port = 0;
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool RtspServer::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString RtspServer::url() const
{
    // The path goes in last, so a '%' in it is not taken for a place holder.
    return QStringLiteral("rtsp://127.0.0.1:%1%2").arg(m_port).arg(m_options.path);
}

QString RtspServer::urlWithCredentials() const
{
    // Encoding keeps characters such as ':' and '@' in a name or password from splitting the URL:
    // "a:b" becomes "a%3Ab".
    const QString user = QString::fromLatin1(QUrl::toPercentEncoding(m_options.user));
    const QString password = QString::fromLatin1(QUrl::toPercentEncoding(m_options.password));
    // Concatenated, not arg()'d: the encoded texts contain '%' sequences.
    return QStringLiteral("rtsp://") + user + QLatin1Char(':') + password
        + QStringLiteral("@127.0.0.1:") + QString::number(m_port) + m_options.path;
}
