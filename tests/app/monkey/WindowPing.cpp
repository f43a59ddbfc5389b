/*
 * Measures response times by sending pings to another process's window and timing the echoed
 * serial. start() opens the connection, looks up the atoms and launches a thread that finds the
 * window, pings it and waits, over and over. The calling thread uses the same connection for
 * requestClose() and windowGeometry(), while results come back through atomics and a list under a
 * mutex. stop() ends the thread before it closes the connection.
 */
#include "WindowPing.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace {

uint32_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

// Reads one 32-bit value; a missing property, another type or a failed request all give 0.
uint32_t cardinalProperty(xcb_connection_t *c, uint32_t window, uint32_t property)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t value = 0;
    if (r && xcb_get_property_value_length(r) >= 4)
        value = *static_cast<uint32_t *>(xcb_get_property_value(r));
    std::free(r);
    return value;
}

bool viewable(xcb_connection_t *c, uint32_t window)
{
    xcb_get_window_attributes_reply_t *r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
}

// A window manager's message to one of the window's protocols.
void sendProtocolMessage(xcb_connection_t *c, uint32_t window, uint32_t protocols, uint32_t protocol,
                         uint32_t time, uint32_t extra)
{
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = protocols;
    ev.data.data32[0] = protocol;
    ev.data.data32[1] = time;
    ev.data.data32[2] = extra;
    // With an empty event mask the X server delivers the event to the client that created the
    // window.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
}

} // namespace

bool WindowPing::start(qint64 pid)
{
    m_pid = pid;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and it must still be disconnected. The null
    // pointer then makes stop() do nothing.
    if (xcb_connection_has_error(m_connection)) {
        m_error = QStringLiteral("cannot open the display");
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_protocols = atom(m_connection, "WM_PROTOCOLS");
    m_ping = atom(m_connection, "_NET_WM_PING");
    m_pidAtom = atom(m_connection, "_NET_WM_PID");
    m_delete = atom(m_connection, "WM_DELETE_WINDOW");
    // Answers are sent to the root window for the window manager to see.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    // Started last, because the thread reads the connection and the atoms without a lock.
    m_thread = std::thread([this] { run(); });
    return true;
}

void WindowPing::stop()
{
    if (!m_connection)
        return;
    m_stop = true;
    // The thread may still be using the connection, so it has to finish before the disconnect.
    m_thread.join();
    xcb_disconnect(m_connection);
    m_connection = nullptr;
}

// Looks only at direct children of the root, from the top of the stacking order down, and returns
// 0 when no viewable one carries the process id.
uint32_t WindowPing::findWindow()
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    uint32_t found = 0;
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !found; --i) {
            if (cardinalProperty(m_connection, children[i], m_pidAtom) == uint32_t(m_pid.load())
                && viewable(m_connection, children[i]))
                found = children[i];
        }
    }
    std::free(tree);
    return found;
}

// The answered count is kept, so a caller comparing it with an earlier value still sees it only
// grow.
void WindowPing::resetFigures()
{
    m_stalls = 0;
    m_worstMs = 0;
    std::lock_guard<std::mutex> lock(m_stallMutex);
    m_stallList.clear();
}

QRect WindowPing::windowGeometry()
{
    const uint32_t window = findWindow();
    xcb_get_geometry_reply_t *g =
        window ? xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr) : nullptr;
    const QRect r = g ? QRect(g->x, g->y, g->width, g->height) : QRect();
    std::free(g);
    return r;
}

QList<WindowPing::Stall> WindowPing::stallList() const
{
    std::lock_guard<std::mutex> lock(m_stallMutex);
    return m_stallList;
}

// True means that the message was sent, not that the window has closed.
bool WindowPing::requestClose()
{
    const uint32_t window = findWindow();
    if (!window)
        return false;
    sendProtocolMessage(m_connection, window, m_protocols, m_delete, XCB_CURRENT_TIME, 0);
    return true;
}

// Sends one ping and waits for its answer; false when the window is gone.
bool WindowPing::pingOnce(uint32_t window, uint32_t serial)
{
    // The serial goes in the time field, which the answer echoes.
    sendProtocolMessage(m_connection, window, m_protocols, m_ping, serial, window);
    // The wall clock places the ping in time, while the elapsed timer measures the wait unaffected
    // by clock changes.
    const qint64 sentAt = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer waited;
    waited.start();
    bool counted = false;
    while (!m_stop) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_connection)) {
            // The mask strips the bit that marks events made by SendEvent: 161 becomes 33, a
            // client message. Late answers to earlier pings carry another serial and are dropped.
            const bool answer = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE
                                && reinterpret_cast<xcb_client_message_event_t *>(e)->data.data32[1] == serial;
            std::free(e);
            if (answer) {
                ++m_answered;
                m_worstMs = std::max<int>(m_worstMs, int(waited.elapsed()));
                if (counted) {
                    std::lock_guard<std::mutex> lock(m_stallMutex);
                    m_stallList.append({sentAt, int(waited.elapsed())});
                }
                return true;
            }
        }
        // Counted while still waiting, listed only once answered: with a bound of 500 and an
        // answer after 1500 ms, the count rises just past 500 and the list entry holds about 1500.
        if (!counted && waited.elapsed() > m_stallBoundMs) {
            counted = true;
            ++m_stalls;
        }
        // A window that went away (the application quit) answers no more.
        if (waited.elapsed() > 1000 && findWindow() != window) {
            // The wait ended because the window vanished, so the stall counted for it is taken
            // back.
            if (counted)
                --m_stalls;
            return false;
        }
        // The short timeout lets the loop notice m_stop and the time limits, and picks up events
        // that findWindow() already read into xcb's queue, which poll() cannot see.
        pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&p, 1, 5);
    }
    return false;
}

// A new ping goes out only after the last one ended, so one long freeze is one stall. The window
// is looked up each round, which picks up a changed process id. A freeze that begins during the
// pause is measured from the next ping, so 1500 ms may show as about 1400.
void WindowPing::run()
{
    uint32_t serial = 0;
    while (!m_stop) {
        const uint32_t window = findWindow();
        if (window)
            pingOnce(window, ++serial);
        std::this_thread::sleep_for(std::chrono::milliseconds(PingIntervalMs));
    }
}
