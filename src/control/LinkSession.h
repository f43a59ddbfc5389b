#pragma once

#include "ReplyAssembler.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class ICommunication;

// One pod link and what is known of the pod behind it: creates the serial
// or TCP link, starts its attempts (which never wait), cuts its bytes into
// whole replies, and tells whether the pod answers. Every end of a link
// (the operator's disconnect, a switch of link type, a reset, a loss, the
// session's own end) goes through endLink(). A link that drops without the
// operator asking is "lost": the session tries again after 1, 2, 4 ... 30 s
// until a pod answers or the operator closes; it never opens a link by
// itself otherwise. While connected, a pod that has answered once and then
// says nothing for SilenceMs is "silent" until its next reply.
// Threading: lives on the GUI thread with its link; the timers fire there.
// No locks.
class LinkSession : public QObject
{
    Q_OBJECT

public:
    enum State {
        Disconnected, // no link, or the operator closed it
        Connecting,   // the operator's attempt is under way
        Waiting,      // connected, no valid reply yet
        Answering,    // connected, the pod replies
        Silent,       // connected, the pod answered and has gone quiet
        Lost,         // dropped by itself; tries again after retryDelayMs()
    };
    Q_ENUM(State)
    enum Type { Serial = 0, TCP = 1 };
    Q_ENUM(Type)

    static constexpr int SilenceMs = 3000;
    static constexpr int FirstRetryMs = 1000;
    static constexpr int LongestRetryMs = 30000;
    // A reply start that no byte has followed for this long is given up.
    static constexpr int StaleReplyMs = 100;

signals:
    void stateChanged(LinkSession::State state);
    // Whether the link is open; announced once per change.
    void connectionChanged(bool connected);
    void typeChanged(const QString &name);
    // The outcome of an attempt: the operator's (automatic false) or a
    // retry after a loss (automatic true).
    void connectFinished(bool ok, const QString &reason, bool automatic);
    // A whole reply that passed its checks.
    void replyReceived(const QByteArray &reply);
    // A link error worth telling the operator (not a retry's failure).
    void errorOccurred(const QString &text);
    // A retry was scheduled, started or given up (retryDelayMs(),
    // nextRetryAt(), isConnecting() changed).
    void retryChanged();

public:
    explicit LinkSession(QObject *parent = nullptr);
    ~LinkSession() override;

    static QString typeName(Type type);
    // The pause before the next retry when `retries` were scheduled since
    // the loss: 1, 2, 4 ... then 30 s.
    static int retryDelayFor(int retries);
    // The state's text as the connection box shows it.
    static QString stateText(State state, bool english);

    Type type() const { return m_type; }
    // Replaces the link by one of `type` (ending the current one) when the
    // type differs; stops retrying.
    void setType(Type type);
    // The operator's connect: ends any link, attempt or retry, then starts
    // an attempt on a link of `type`. True: the attempt started.
    bool open(Type type, const QString &address, int setting);
    // The operator's disconnect: ends the link, an attempt or the retries.
    void close();
    // A fresh link of the same type in place of the current one.
    void reset();

    ICommunication *link() const { return m_link; }
    // The operator's last target: the address or port, and the port or baud.
    QString address() const { return m_address; }
    int setting() const { return m_setting; }
    bool isConnected() const;
    bool isConnecting() const { return m_state == Connecting || m_retryAttempt; }
    State state() const { return m_state; }
    // A valid reply has come on this connection.
    bool podAnswering() const { return m_answered && isConnected(); }

    void send(const QByteArray &frame);
    // Bytes as the link read them.
    void feed(const QByteArray &bytes);

    // The intervals the timers were armed with, -1 while idle.
    int armedSilenceMs() const { return armed(m_silenceTimer); }
    int retryDelayMs() const { return armed(m_retryTimer); }
    QDateTime nextRetryAt() const { return m_retryTimer.isActive() ? m_nextRetryAt : QDateTime(); }
    // Retries scheduled since the loss.
    int retryCount() const { return m_retries; }

private:
    enum class Ending { Operator, Loss };

    static int armed(const QTimer &timer) { return timer.isActive() ? timer.interval() : -1; }
    void replaceLink(Type type, bool deleteLater);
    void startAttempt();
    void endLink(Ending why);
    void stopRetrying();
    void scheduleRetry();
    void setState(State state);
    void handleLinkChanged(bool connected);
    void handleConnectFailed(const QString &reason);
    void handleLinkError(const QString &text);
    void handleSilence();
    void noteReply();
    void clearReplies();
    void handlePieces(const QList<ReplyAssembler::Piece> &pieces);

    ICommunication *m_link = nullptr;
    Type m_type = Serial;
    State m_state = Disconnected;
    bool m_connected = false;
    bool m_answered = false;
    bool m_ending = false;      // inside endLink: the link's own close is not a loss
    bool m_retryAttempt = false; // the attempt under way is a retry
    int m_retries = 0;
    QDateTime m_nextRetryAt;

    // The operator's last target, which retries aim at.
    QString m_address;
    int m_setting = 0;

    ReplyAssembler m_replies;
    QTimer m_staleReplyTimer;
    QTimer m_silenceTimer;
    QTimer m_retryTimer;
};
