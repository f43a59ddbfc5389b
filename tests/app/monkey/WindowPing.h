#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <atomic>
#include <mutex>
#include <cstdint>
#include <thread>

struct xcb_connection_t;

// Measures how long an application's GUI thread takes to answer, from
// outside: the window manager's ping (_NET_WM_PING), which Qt answers on the
// GUI thread, sent to the application's top-level windows over a connection
// of its own, every PingIntervalMs. A ping that has waited longer than the
// stall bound counts as a stall once, with the time it finally took.
// Threading: start()/stop() and the figures from the test thread; the pings
// run on a thread of its own; the figures are atomics, the list of stalls is
// guarded by m_stallMutex.
class WindowPing
{
public:
    static constexpr int PingIntervalMs = 100;

    explicit WindowPing(int stallBoundMs) : m_stallBoundMs(stallBoundMs) {}
    ~WindowPing() { stop(); }

    // Connects to $DISPLAY and pings the windows of process `pid` once they
    // are mapped; false with errorString() when the display cannot be opened.
    bool start(qint64 pid);
    void stop();
    // Pings another process from now on (the application was restarted).
    void follow(qint64 pid) { m_pid = pid; }
    // Asks the process's window to close, as a window manager's close
    // button does (WM_DELETE_WINDOW); false when it has no window.
    bool requestClose();
    // Where the process's window is on the screen; empty without one.
    QRect windowGeometry();
    // Forgets the figures so far (the start-up before the first answer).
    void resetFigures();

    int answered() const { return m_answered; }
    int stalls() const { return m_stalls; }
    int worstMs() const { return m_worstMs; }
    struct Stall
    {
        qint64 sentAtMs = 0; // wall clock, ms since the epoch
        int waitedMs = 0;
    };
    // Every ping that waited longer than the bound and was answered.
    QList<Stall> stallList() const;
    QString errorString() const { return m_error; }

private:
    void run();
    uint32_t findWindow();
    bool pingOnce(uint32_t window, uint32_t serial);

    const int m_stallBoundMs;
    std::atomic<qint64> m_pid{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_answered{0};
    std::atomic<int> m_stalls{0};
    std::atomic<int> m_worstMs{0};
    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_protocols = 0;
    uint32_t m_ping = 0;
    uint32_t m_pidAtom = 0;
    uint32_t m_delete = 0;
    std::thread m_thread;
    mutable std::mutex m_stallMutex; // guards m_stallList
    QList<Stall> m_stallList;
    QString m_error;
};
