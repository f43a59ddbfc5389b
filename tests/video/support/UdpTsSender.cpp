#include "UdpTsSender.h"

#include <QHostAddress>
#include <QUdpSocket>

#include "PeerProcess.h"

#include <csignal>
#include <sys/types.h>

UdpTsSender::UdpTsSender(quint16 port, const Options &options)
    : m_port(port)
    , m_options(options)
{
    m_process.setProgram(QStringLiteral("ffmpeg"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardInputFile(QProcess::nullDevice());
    PeerProcess::killWithParent(m_process);
}

UdpTsSender::UdpTsSender(quint16 port)
    : UdpTsSender(port, Options())
{
}

UdpTsSender::~UdpTsSender()
{
    stop();
}

QString UdpTsSender::url() const
{
    return QStringLiteral("udp://127.0.0.1:%1").arg(m_port);
}

QString UdpTsSender::receiverUrl(quint16 port, const QString &scheme)
{
    return QStringLiteral("%1://127.0.0.1:%2?localaddr=127.0.0.1").arg(scheme).arg(port);
}

QStringList UdpTsSender::arguments() const
{
    const Options &o = m_options;
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                     QStringLiteral("-nostats"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-re")};
    if (o.inputFile.isEmpty())
        args << QStringLiteral("-f") << QStringLiteral("lavfi");
    if (!o.inputFile.isEmpty()) {
        args << QStringLiteral("-i") << o.inputFile << QStringLiteral("-c") << QStringLiteral("copy");
    } else if (o.content == Content::AudioOnly) {
        args << QStringLiteral("-i") << QStringLiteral("sine=frequency=1000:sample_rate=48000")
             << QStringLiteral("-c:a") << QStringLiteral("mp2") << QStringLiteral("-b:a")
             << QStringLiteral("128k");
    } else {
        args << QStringLiteral("-i")
             << (o.lavfiSource.isEmpty()
                     ? QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(o.width).arg(o.height).arg(o.fps)
                     : o.lavfiSource)
             << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
        if (o.codec == Codec::H265) {
            args << QStringLiteral("-c:v") << QStringLiteral("libx265")
                 << QStringLiteral("-preset") << o.preset
                 << QStringLiteral("-tune") << QStringLiteral("zerolatency")
                 << QStringLiteral("-x265-params")
                 << QStringLiteral("keyint=%1:min-keyint=%1:log-level=error").arg(o.gop);
        } else {
            args << QStringLiteral("-c:v") << QStringLiteral("libx264")
                 << QStringLiteral("-preset") << o.preset
                 << QStringLiteral("-tune") << QStringLiteral("zerolatency")
                 << QStringLiteral("-g") << QString::number(o.gop)
                 << QStringLiteral("-keyint_min") << QString::number(o.gop);
        }
    }
    if (o.seconds > 0)
        args << QStringLiteral("-t") << QString::number(o.seconds);
    args << o.muxerArgs;
    // 1316 = 7 TS packets: one datagram under the loopback and Ethernet MTU.
    args << QStringLiteral("-f") << QStringLiteral("mpegts")
         << QStringLiteral("udp://127.0.0.1:%1?pkt_size=1316").arg(m_port);
    return args;
}

bool UdpTsSender::start(int timeoutMs)
{
    stop();
    m_error.clear();
    m_process.setArguments(arguments());
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("ffmpeg did not start: ") + m_process.errorString();
        return false;
    }
    // A bad option or a missing encoder makes ffmpeg exit almost at once.
    if (m_process.waitForFinished(300)) {
        m_error = QStringLiteral("ffmpeg exited at once with code %1").arg(m_process.exitCode());
        return false;
    }
    return true;
}

void UdpTsSender::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool UdpTsSender::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

bool UdpTsSender::suspend()
{
    return isRunning() && ::kill(pid_t(m_process.processId()), SIGSTOP) == 0;
}

bool UdpTsSender::resume()
{
    return isRunning() && ::kill(pid_t(m_process.processId()), SIGCONT) == 0;
}

qint64 UdpTsSender::processId() const
{
    return m_process.processId();
}

quint16 UdpTsSender::freeUdpPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0))
        return 0;
    return socket.localPort();
}
