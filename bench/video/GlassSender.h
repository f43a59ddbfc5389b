#pragma once

#include <QList>
#include <QMutex>
#include <QRect>
#include <QString>

#include <atomic>
#include <thread>

// The glass-to-glass sender: encodes a moving picture with a marked box
// that turns white or black every `flipEvery` pictures (libx264
// zerolatency, one keyframe a second), muxes it to MPEG-TS and sends it to
// udp://127.0.0.1:port. For each flip it logs the monotonic time at which
// the picture's last byte was handed to the socket.
// Threading: start()/stop()/flips() on the caller's thread; the encoder
// runs on a thread of its own; m_mutex guards m_flips and m_error.
class GlassSender
{
public:
    struct Flip
    {
        qint64 sentNs = 0;
        bool white = false;
    };

    GlassSender(quint16 port, int width, int height, int fps, int flipEvery);
    ~GlassSender();

    bool start();
    void stop();
    QList<Flip> flips() const;
    QString errorString() const;
    // The marked box, in picture coordinates.
    static QRect markRect(int width, int height);

private:
    void run();
    bool sendAll();

    quint16 m_port;
    int m_width;
    int m_height;
    int m_fps;
    int m_flipEvery;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<Flip> m_flips;
    QString m_error;
};
