#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop on SIGTERM, SIGINT or SIGHUP as a normal close would,
// so that every destructor runs: serial ports close and release their lock
// files (LCK..), an update in progress is cancelled the way it is on any
// abort. The handler only writes one byte to a socket pair; the quit itself
// runs on the thread of the QSocketNotifier.
// Threading: create once, on the thread of the application's event loop.
class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

    // The signal that asked for the quit, 0 before one came.
    static int received();

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
};
