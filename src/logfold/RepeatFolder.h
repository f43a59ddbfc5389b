#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

// Folds repeats of a log line so that no source of lines writes faster than
// a slow terminal reads. Within one window (a second unless told otherwise)
// the first `firstFew` lines of a key are written and the rest are only
// counted, together with an amount the caller adds up (bytes, say); once the
// window has closed, its count is handed out once by takeClosed(), to be
// written as one line. Across all keys at most `linesPerWindow` lines are
// let through per window, so a stream of ever different lines is bounded too.
// Threading: callable from any thread; m_mutex guards the table and the
// counters and is never held while the caller writes.
class RepeatFolder
{
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    struct Folded
    {
        QString key;
        int level = 0;      // of the key's first line in the window
        int count = 0;      // lines not written
        qint64 amount = 0;  // what those lines carried
        bool overCap = false; // lines of any key held back by the cap across keys
        // "<key> (last message repeated N times[, A bytes])", or for the
        // cap "N more log lines not written".
        QString text() const;
    };

    explicit RepeatFolder(int firstFew = 1, int linesPerWindow = 100, qint64 windowMs = 1000,
                          Clock clock = Clock());

    // Whether a line of `key` is to be written now; counted either way.
    bool admit(const QString &key, int level = 0, qint64 amount = 0);
    // The counts of windows that have closed, taken out of the table.
    QList<Folded> takeClosed();
    // Whether some line is counted but not yet handed out.
    bool hasPending() const;

    qint64 windowMs() const { return m_windowMs; }
    int firstFew() const { return m_firstFew; }

private:
    struct Entry
    {
        qint64 since = 0;
        int level = 0;
        int written = 0;
        int count = 0;
        qint64 amount = 0;
    };

    QList<Folded> takeClosedLocked(qint64 now);

    const int m_firstFew;
    const int m_linesPerWindow;
    const qint64 m_windowMs;
    const Clock m_clock;
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_windowStart = -1; // of the cap across keys
    int m_linesInWindow = 0;
    Entry m_overflow;           // lines held back by the cap alone
};
