#pragma once

#include <QList>
#include <QMutex>
#include <QPoint>

#include <atomic>
#include <thread>

// Reads a 4x4 pixel square of the X screen every millisecond (xcb_get_image
// on the root window, its own X connection) and logs the monotonic time of
// each change between dark and bright: when a picture appeared on the glass.
// Threading: start()/stop()/changes() on the caller's thread; the reads run
// on a thread of its own; m_mutex guards m_changes.
class ScreenProbe
{
public:
    struct Change
    {
        qint64 seenNs = 0;
        bool bright = false;
    };

    explicit ScreenProbe(QPoint screenPoint);
    ~ScreenProbe();

    bool start();
    void stop();
    QList<Change> changes() const;
    int reads() const { return m_reads.load(); }

private:
    void run();

    QPoint m_point;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ok{false};
    std::atomic<int> m_reads{0};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<Change> m_changes;
};
