#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// Resolves one host name without making anybody wait: the lookup runs on a
// detached thread of its own that neither the caller nor the program's exit
// ever joins (a resolver that never answers holds only that thread), and
// its answer comes back as a queued signal. cancel() or the object's end
// drops an answer still to come.
// Threading: the object lives on its creator's thread; the lookup thread
// touches only the shared record, whose mutex guards `cancelled`, and posts
// the answer while holding it, so the object is alive when it is posted.
class HostLookup : public QObject
{
    Q_OBJECT

signals:
    // `addresses` empty and `error` set when the name did not resolve.
    void finished(const QList<QHostAddress> &addresses, const QString &error);

public:
    explicit HostLookup(QObject *parent = nullptr);
    ~HostLookup() override;

    // Starts a lookup of `host`, dropping the answer of any earlier one.
    void start(const QString &host);
    void cancel();
    bool isRunning() const { return m_running; }

private:
    struct Shared;
    void deliver(quint64 generation, const QList<QHostAddress> &addresses, const QString &error);

    std::shared_ptr<Shared> m_shared;
    quint64 m_generation = 0;
    bool m_running = false;
};
