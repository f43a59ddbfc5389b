/*
 * Passes items from several threads to one waiting reader. The byte count grows in push() and
 * shrinks in pop() by the packet's size, so that size must not change while queued.
 */
#include "RecordQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

void RecordQueue::ParametersDeleter::operator()(AVCodecParameters *p) const
{
    avcodec_parameters_free(&p);
}

bool RecordQueue::push(Item item)
{
    const qint64 size = item.packet ? item.packet->size : 0;
    {
        QMutexLocker locker(&m_mutex);
        // Only items with packet data can be refused, so control items pass even a full queue; a
        // limit of 0 turns the check off.
        if (size > 0 && limitBytes > 0 && m_queuedBytes + size > limitBytes)
            return false;
        m_queuedBytes += size;
        m_items.push_back(std::move(item));
    }
    m_wake.wakeOne();
    return true;
}

bool RecordQueue::pop(Item *item)
{
    QMutexLocker locker(&m_mutex);
    while (m_items.empty() && !m_quit)
        m_wake.wait(&m_mutex);
    if (m_items.empty())
        return false;
    *item = std::move(m_items.front());
    m_items.pop_front();
    if (item->packet)
        m_queuedBytes -= item->packet->size;
    return true;
}

void RecordQueue::quit()
{
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
    }
    m_wake.wakeAll();
}
