#include "LinkSession.h"

#include "ControlLog.h"
#include "SerialCommunication.h"
#include "TCPCommunication.h"

LinkSession::LinkSession(QObject *parent) : QObject(parent)
{
    m_staleReplyTimer.setSingleShot(true);
    m_staleReplyTimer.setInterval(StaleReplyMs);
    connect(&m_staleReplyTimer, &QTimer::timeout, this, [this]() { handlePieces(m_replies.dropStaleHeader()); });
    m_silenceTimer.setSingleShot(true);
    m_silenceTimer.setInterval(SilenceMs);
    connect(&m_silenceTimer, &QTimer::timeout, this, &LinkSession::handleSilence);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this]() {
        m_retryAttempt = true;
        emit retryChanged(); // an attempt is under way, none is due
        startAttempt();
    });
    replaceLink(Serial, false);
}

LinkSession::~LinkSession()
{
    // Nothing of the link's end reaches the owner any more.
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    endLink(Ending::Operator);
    delete m_link;
}

QString LinkSession::typeName(Type type)
{
    return type == TCP ? QStringLiteral("TCP") : QStringLiteral("Serial");
}

QString LinkSession::stateText(State state, bool english)
{
    switch (state) {
    case Connecting: return english ? QStringLiteral("Connecting…") : QStringLiteral("连接中…");
    case Waiting: return english ? QStringLiteral("Waiting for pod") : QStringLiteral("等待吊舱应答");
    case Answering: return english ? QStringLiteral("Connected") : QStringLiteral("已连接");
    case Silent: return english ? QStringLiteral("Pod not responding") : QStringLiteral("吊舱无响应");
    case Lost: return english ? QStringLiteral("Link lost") : QStringLiteral("连接已断开");
    case Disconnected: break;
    }
    return english ? QStringLiteral("Disconnected") : QStringLiteral("未连接");
}

bool LinkSession::isConnected() const
{
    return m_connected && m_link && m_link->isConnected();
}

// ------------------------------------------------------------ the link

void LinkSession::replaceLink(Type type, bool deleteLater)
{
    if (m_link) {
        endLink(Ending::Operator);
        QObject::disconnect(m_link, nullptr, this, nullptr);
        // A reset may come from inside one of the old link's own handlers;
        // it is let finish first.
        if (deleteLater)
            m_link->deleteLater();
        else
            delete m_link;
    }
    m_type = type;
    if (type == TCP)
        m_link = new TCPCommunication(this);
    else
        m_link = new SerialCommunication(this);
    connect(m_link, &ICommunication::dataReceived, this, &LinkSession::feed);
    connect(m_link, &ICommunication::connectionChanged, this, &LinkSession::handleLinkChanged);
    connect(m_link, &ICommunication::connectFailed, this, &LinkSession::handleConnectFailed);
    connect(m_link, &ICommunication::errorOccurred, this, &LinkSession::handleLinkError);
}

void LinkSession::setType(Type type)
{
    stopRetrying();
    if (type == m_type)
        return;
    replaceLink(type, false);
    emit typeChanged(typeName(type));
    qCDebug(lcControl).noquote() << QStringLiteral("切换到") + typeName(type) + QStringLiteral("模式");
}

void LinkSession::reset()
{
    stopRetrying();
    replaceLink(m_type, true);
}

bool LinkSession::open(Type type, const QString &address, int setting)
{
    setType(type);
    endLink(Ending::Operator);
    m_address = address;
    m_setting = setting;
    m_retryAttempt = false;
    m_retries = 0;
    startAttempt();
    return true;
}

void LinkSession::startAttempt()
{
    // A half reply of the last connection must never meet the new bytes.
    clearReplies();
    m_answered = false;
    setState(m_retryAttempt ? Lost : Connecting);
    m_link->connectDevice(m_address, m_setting);
}

void LinkSession::close()
{
    endLink(Ending::Operator);
}

// The one way a link ends. An operator's end also ends the retries; a loss
// schedules the next one.
void LinkSession::endLink(Ending why)
{
    const bool wasConnected = m_connected;
    m_connected = false;
    m_answered = false;
    m_silenceTimer.stop();
    clearReplies();
    if (why == Ending::Operator)
        stopRetrying();
    if (m_link && (m_link->isConnected() || m_link->isConnecting())) {
        m_ending = true;
        m_link->disconnectDevice();
        m_ending = false;
    }
    if (wasConnected)
        emit connectionChanged(false);
    if (why == Ending::Loss) {
        setState(Lost);
        scheduleRetry();
    } else {
        setState(Disconnected);
    }
}

void LinkSession::stopRetrying()
{
    const bool wasRetrying = m_retryTimer.isActive() || m_retries > 0;
    m_retryTimer.stop();
    m_retryAttempt = false;
    m_retries = 0;
    if (wasRetrying)
        emit retryChanged();
}

int LinkSession::retryDelayFor(int retries)
{
    const int shift = qBound(0, retries, 5);
    return qMin(FirstRetryMs << shift, LongestRetryMs);
}

void LinkSession::scheduleRetry()
{
    const int delay = retryDelayFor(m_retries);
    ++m_retries;
    m_retryAttempt = false;
    m_nextRetryAt = QDateTime::currentDateTime().addMSecs(delay);
    m_retryTimer.start(delay);
    qCDebug(lcControl).noquote() << "link lost; next attempt in" << delay << "ms";
    emit retryChanged();
}

void LinkSession::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// ------------------------------------------------------- link signals

void LinkSession::handleLinkChanged(bool connected)
{
    if (m_ending)
        return;
    if (connected) {
        if (m_connected)
            return;
        m_connected = true;
        const bool automatic = m_retryAttempt;
        m_retryAttempt = false;
        emit connectionChanged(true);
        setState(Waiting);
        emit connectFinished(true, QString(), automatic);
        return;
    }
    if (m_connected)
        endLink(Ending::Loss);
}

void LinkSession::handleConnectFailed(const QString &reason)
{
    if (m_retryAttempt) {
        qCDebug(lcControl).noquote() << "reconnect failed:" << reason;
        scheduleRetry();
        emit connectFinished(false, reason, true);
        return;
    }
    setState(Disconnected);
    emit connectFinished(false, reason, false);
    emit errorOccurred(reason);
}

void LinkSession::handleLinkError(const QString &text)
{
    qCDebug(lcControl).noquote() << QStringLiteral("通信错误:") << text;
    emit errorOccurred(text);
}

void LinkSession::handleSilence()
{
    if (isConnected() && m_answered)
        setState(Silent);
}

// -------------------------------------------------------------- replies

void LinkSession::send(const QByteArray &frame)
{
    m_link->sendData(frame);
}

void LinkSession::noteReply()
{
    if (!m_connected)
        return;
    m_answered = true;
    m_silenceTimer.start();
    if (m_retries > 0)
        stopRetrying();
    setState(Answering);
}

void LinkSession::clearReplies()
{
    m_replies.clear();
    m_staleReplyTimer.stop();
}

void LinkSession::feed(const QByteArray &bytes)
{
    handlePieces(m_replies.feed(bytes));
}

// A stray tag that looks like a reply start would hold everything behind it
// until enough bytes arrive; once the line is quiet it is given up.
void LinkSession::handlePieces(const QList<ReplyAssembler::Piece> &pieces)
{
    for (const ReplyAssembler::Piece &piece : pieces) {
        if (piece.isReply) {
            noteReply();
            emit replyReceived(piece.bytes);
        } else {
            ControlLog::unparsed(piece.bytes);
        }
    }
    if (m_replies.pendingSize() > 0)
        m_staleReplyTimer.start();
    else
        m_staleReplyTimer.stop();
}
