#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// The pod's end of the wire for the benchmark: a TCP listener on 127.0.0.1
// whose thread receives the controller's bytes and stamps each 7-byte
// command frame (FF 01 ... sum, cut by its own code) with the time it came
// off the socket, independent of the GUI thread's load.
// Threading: start() and the readers on the benchmark's thread; the
// listening thread fills m_frames under m_lock.
class WireListener
{
public:
    using Clock = std::chrono::steady_clock;
    struct Frame
    {
        Clock::time_point at;
        QByteArray bytes;
    };

    WireListener() = default;
    ~WireListener();

    // Listens on a free loopback port; 0 when that fails.
    quint16 start();
    QList<Frame> frames() const;

private:
    void run();
    void cut(const char *data, int size, Clock::time_point at);

    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    QByteArray m_pending;          // listening thread only
    mutable std::mutex m_lock;
    QList<Frame> m_frames;         // guarded by m_lock
};
