#pragma once

#include "ScreenProbe.h"

#include <QList>
#include <QMutex>
#include <QPoint>
#include <QString>

#include <atomic>
#include <thread>

// The floor of the glass-to-glass row: a bare libav decode (BareDecode) of
// the same UDP stream, mpegts forced, that looks at one pixel of each
// decoded picture and logs when the marked box changed. With
// `wholePictures` the parser is told that each packet holds a whole
// picture, as the player does for MPEG-TS.
// Threading: start()/stop()/changes() on the caller's thread; the decode
// runs on a thread of its own; m_mutex guards m_changes.
class BareDecoder
{
public:
    BareDecoder(const QString &url, QPoint picturePoint, bool wholePictures);
    ~BareDecoder();

    bool start();
    void stop();
    QList<ScreenProbe::Change> changes() const;
    int pictures() const { return m_pictures.load(); }

private:
    void run();

    QString m_url;
    QPoint m_point;
    bool m_wholePictures;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_pictures{0};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<ScreenProbe::Change> m_changes;
};
