/*
 * Runs a blocking name lookup on a detached thread and hands the result back through the object's
 * event loop. Each start() has its own Shared record and generation number. Both are needed: the
 * flag stops an answer not yet posted, the generation one already queued.
 */
#include "HostLookup.h"

#include <QHostInfo>
#include <QMetaObject>

#include <mutex>
#include <thread>

struct HostLookup::Shared
{
    std::mutex mutex;
    bool cancelled = false; // guarded by mutex
};

HostLookup::HostLookup(QObject *parent) : QObject(parent) {}

HostLookup::~HostLookup()
{
    cancel();
}

void HostLookup::cancel()
{
    m_running = false;
    ++m_generation;
    if (!m_shared)
        return;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->cancelled = true;
    m_shared.reset();
}

void HostLookup::start(const QString &host)
{
    cancel();
    m_shared = std::make_shared<Shared>();
    m_running = true;
    const quint64 generation = m_generation;
    std::thread([shared = m_shared, host, generation, self = this]() {
        const QHostInfo info = QHostInfo::fromName(host);
        const QList<QHostAddress> addresses = info.addresses();
        const QString error = addresses.isEmpty() ? info.errorString() : QString();
        // Taken only after the resolver has returned, so cancel() does not wait out a slow lookup.
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->cancelled)
            return;
        QMetaObject::invokeMethod(
            self, [self, generation, addresses, error]() { self->deliver(generation, addresses, error); },
            Qt::QueuedConnection);
    }).detach();
}

void HostLookup::deliver(quint64 generation, const QList<QHostAddress> &addresses, const QString &error)
{
    // After a second start() the generation is 2, so a queued answer carrying 1 is dropped.
    if (generation != m_generation || !m_running)
        return;
    // Cleared before the signal, so a directly connected slot may call start() without its new
    // m_running being overwritten.
    m_running = false;
    emit finished(addresses, error);
}
