/*
 * Samples a small square of the X11 root window about once a millisecond and logs when it turns
 * bright or dark. start() launches run() on a thread and waits for its verdict: m_ok once
 * connected, or -1 in m_reads if there is no connection. stop() ends the loop and joins.
 */
#include "ScreenProbe.h"

#include "BenchProbes.h"

#include <QMutexLocker>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <ctime>

ScreenProbe::ScreenProbe(QPoint screenPoint)
    : m_point(screenPoint)
{
}

ScreenProbe::~ScreenProbe()
{
    stop();
}

bool ScreenProbe::start()
{
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    // Waits one second at most; a failed connection ends the wait at once through m_reads.
    for (int i = 0; i < 100 && !m_ok && m_reads == 0; ++i)
        QThread::msleep(10);
    return m_ok;
}

void ScreenProbe::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QList<ScreenProbe::Change> ScreenProbe::changes() const
{
    QMutexLocker lock(&m_mutex);
    return m_changes;
}

void ScreenProbe::run()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        m_reads = -1;
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    m_ok = true;
    int state = -1;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!m_stop) {
        xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                                      int16_t(m_point.x() - 2), int16_t(m_point.y() - 2),
                                                      4, 4, ~0u);
        xcb_get_image_reply_t *reply = xcb_get_image_reply(c, cookie, nullptr);
        // Taken after the reply, so the time includes the round trip to the X server.
        const qint64 now = BenchProbes::nowNs();
        if (reply) {
            const uint8_t *data = xcb_get_image_data(reply);
            const int len = xcb_get_image_data_length(reply);
            int sum = 0, n = 0;
            // Averages green over the square, so one odd pixel does not flip the state.
            for (int i = 0; i + 3 < len; i += 4, ++n)
                sum += data[i + 1]; // green of BGRX
            free(reply);
            const int bright = n && sum / n > 128 ? 1 : 0;
            if (bright != state) {
                if (state >= 0) {
                    QMutexLocker lock(&m_mutex);
                    m_changes.append({now, bright == 1});
                }
                state = bright;
            }
            ++m_reads;
        }
        // The deadline advances by 1 ms from the previous deadline, which avoids drift; tv_nsec
        // must stay below one second, hence the carry.
        next.tv_nsec += 1000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    xcb_disconnect(c);
}
