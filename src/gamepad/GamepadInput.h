#pragma once

#include "GamepadFrame.h"

#include <QObject>
#include <QThread>

class GamepadPoller;

// The gamepad thread: starts a GamepadPoller on a thread of its own, so
// SDL's polling never runs on (or waits for) the GUI thread, and passes
// its frames on. Destroying it stops the poller and joins the thread.
// Threading: lives on the GUI thread; frameChanged and failed arrive here
// queued from the gamepad thread.
class GamepadInput : public QObject
{
    Q_OBJECT

signals:
    void frameChanged(const GamepadFrame &frame);
    void failed(const QString &error);

public:
    explicit GamepadInput(QObject *parent = nullptr);
    ~GamepadInput() override;

    void start();
    // The interval at which the thread reads an open device.
    int pollIntervalMs() const;
    const QThread *readerThread() const { return &m_thread; }

private:
    QThread m_thread;
    GamepadPoller *m_poller;
};
