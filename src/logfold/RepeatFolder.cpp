/*
 * Counts log lines per key and decides under one lock which of them are written. admit() opens an
 * entry at a key's first line, then lets a line through, adds it to the key's count or, when only
 * the cap across keys stops it, to m_overflow. takeClosed() has to be called regularly: it alone
 * removes entries, and until then a key that has used up its first lines stays folded even after
 * its window has passed.
 */
#include "RepeatFolder.h"

#include <QElapsedTimer>
#include <QMutexLocker>

namespace {

qint64 monotonicMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

} // namespace

QString RepeatFolder::Folded::text() const
{
    if (overCap)
        return QStringLiteral("%1 more log lines not written").arg(count);
    QString out = QStringLiteral("%1 (last message repeated %2 times").arg(key).arg(count);
    if (amount > 0)
        out += QStringLiteral(", %1 bytes").arg(amount);
    return out + QLatin1Char(')');
}

// Small arguments are raised: firstFew 0 becomes 1, and a cap below firstFew becomes firstFew, so
// 3 and 1 give 3 and 3.
RepeatFolder::RepeatFolder(int firstFew, int linesPerWindow, qint64 windowMs, Clock clock)
    : m_firstFew(qMax(1, firstFew)),
      m_linesPerWindow(qMax(m_firstFew, linesPerWindow)),
      m_windowMs(qMax<qint64>(1, windowMs)),
      m_clock(clock ? std::move(clock) : Clock(monotonicMs))
{
}

bool RepeatFolder::admit(const QString &key, int level, qint64 amount)
{
    QMutexLocker locker(&m_mutex);
    const qint64 now = m_clock();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        it = m_entries.insert(key, Entry());
        it->since = now;
        it->level = level;
    }
    if (m_windowStart < 0 || now - m_windowStart >= m_windowMs) {
        m_windowStart = now;
        m_linesInWindow = 0;
    }
    if (it->written < m_firstFew && m_linesInWindow < m_linesPerWindow) {
        ++it->written;
        ++m_linesInWindow;
        return true;
    }
    if (it->written < m_firstFew) {
        // Held back by the cap across keys alone.
        if (m_overflow.count == 0) {
            m_overflow.since = now;
            m_overflow.level = level;
        }
        ++m_overflow.count;
        m_overflow.amount += amount;
    } else {
        // With firstFew 1, five lines of a key that the cap does not stop leave one written and a
        // count of 4.
        ++it->count;
        it->amount += amount;
    }
    return false;
}

QList<RepeatFolder::Folded> RepeatFolder::takeClosed()
{
    QMutexLocker locker(&m_mutex);
    return takeClosedLocked(m_clock());
}

bool RepeatFolder::hasPending() const
{
    QMutexLocker locker(&m_mutex);
    if (m_overflow.count > 0)
        return true;
    for (const Entry &e : m_entries) {
        if (e.count > 0)
            return true;
    }
    return false;
}

QList<RepeatFolder::Folded> RepeatFolder::takeClosedLocked(qint64 now)
{
    QList<Folded> out;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now - it->since < m_windowMs) {
            ++it;
            continue;
        }
        // An entry with nothing folded goes without a report; erasing it gives the key its first
        // lines anew.
        if (it->count > 0)
            out.append({it.key(), it->level, it->count, it->amount});
        it = m_entries.erase(it);
    }
    if (m_overflow.count > 0 && now - m_overflow.since >= m_windowMs) {
        out.append({QString(), m_overflow.level, m_overflow.count, m_overflow.amount, true});
        m_overflow = Entry();
    }
    return out;
}
