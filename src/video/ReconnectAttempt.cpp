#include "ReconnectAttempt.h"

#include "FFmpegPlayer.h"
#include "FfmpegLog.h"
#include "VideoLog.h"

namespace {
constexpr int kSettleMs = 300;
} // namespace

ReconnectAttempt::ReconnectAttempt(FFmpegPlayer *player, const QString &source, int attempt,
                                   QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_source(source)
    , m_attempt(attempt)
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &ReconnectAttempt::onSettled);
    connect(m_player, &FFmpegPlayer::openFinished, this, &ReconnectAttempt::onOpenFinished,
            Qt::QueuedConnection);
}

void ReconnectAttempt::start()
{
    VIDEO_LOG() << "[ReconnectWorker] 开始重连，尝试次数:" << m_attempt;
    m_running = true;
    m_player->stop();
    m_settle.start(kSettleMs);
}

void ReconnectAttempt::cancel()
{
    if (!m_running)
        return;
    VIDEO_LOG() << "[ReconnectWorker] 重连被取消";
    m_running = false;
    m_settle.stop();
    // An open already asked for goes on on the decode thread; its outcome is
    // ignored here, and the canceller's own stop() or open aborts it.
    emit finished();
}

void ReconnectAttempt::onSettled()
{
    if (!m_running)
        return;
    if (m_source.isEmpty()) {
        finish(false);
        return;
    }
    VIDEO_LOG() << "[ReconnectWorker] 尝试打开:" << FfmpegLog::redact(m_source);
    m_request = m_player->openAsync(m_source, kAttemptTimeoutUs);
}

void ReconnectAttempt::onOpenFinished(quint64 request, bool ok)
{
    if (!m_running || request != m_request)
        return;
    finish(ok);
}

void ReconnectAttempt::finish(bool ok)
{
    VIDEO_LOG() << "[ReconnectWorker] 打开结果:" << ok;
    m_running = false;
    if (ok)
        emit succeeded();
    else
        emit failed();
    emit finished();
}
