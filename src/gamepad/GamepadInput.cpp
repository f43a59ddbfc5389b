/*
 * Owns the gamepad thread and its poller, relays the poller's signals, and shuts both down in an
 * order that lets the poller clean up on its own thread.
 */
#include "GamepadInput.h"

#include "GamepadPoller.h"

#include <QMetaObject>

// The poller gets no parent, because moveToThread() refuses an object that has one.
GamepadInput::GamepadInput(QObject *parent) : QObject(parent), m_poller(new GamepadPoller)
{
    qRegisterMetaType<GamepadFrame>();
    m_thread.setObjectName(QStringLiteral("gamepad"));
    m_poller->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_poller, &QObject::deleteLater);
    connect(m_poller, &GamepadPoller::frameChanged, this, &GamepadInput::frameChanged, Qt::QueuedConnection);
    connect(m_poller, &GamepadPoller::failed, this, &GamepadInput::failed, Qt::QueuedConnection);
}

GamepadInput::~GamepadInput()
{
    if (m_thread.isRunning()) {
        // Blocks until stop() has run there, which needs the event loop, so quit() must come
        // after.
        QMetaObject::invokeMethod(m_poller, &GamepadPoller::stop, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    } else {
        // A thread never started emits no finished(), so deleteLater would not run.
        delete m_poller;
    }
}

void GamepadInput::start()
{
    if (m_thread.isRunning())
        return;
    m_thread.start();
    QMetaObject::invokeMethod(m_poller, &GamepadPoller::start, Qt::QueuedConnection);
}

int GamepadInput::pollIntervalMs() const
{
    return GamepadPoller::pollIntervalMs;
}
