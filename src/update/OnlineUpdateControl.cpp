#include "OnlineUpdateControl.h"

#include "BootloaderPortFinder.h"
#include "UpdateLog.h"
#include "OnlineRelay.h"
#include "SerialPortCommunicator.h"

using UpdateLog::stamp;

OnlineUpdateControl::OnlineUpdateControl(QObject *parent) : QObject(parent)
{
}

OnlineUpdateControl::~OnlineUpdateControl()
{
    discard();
}

QString OnlineUpdateControl::findUpdatePort(const UpdateSettings &settings)
{
    if (!settings.bootloaderPort.isEmpty()) {
        qCDebug(lcUpdate).noquote() << stamp() << "找到目标设备:" << settings.bootloaderPort << "(bootloaderPort)";
        return settings.bootloaderPort;
    }
    return BootloaderPortFinder::choose(BootloaderPortFinder::available());
}

void OnlineUpdateControl::begin(const UpdateSettings &settings)
{
    const QString port = findUpdatePort(settings);
    if (port.isEmpty()) {
        emit message(UpdateText::translated("OnlineUpdateControl",
                                            QT_TRANSLATE_NOOP("OnlineUpdateControl", "错误：未找到目标设备，请检查设备是否连接")));
        emit ended(false);
        return;
    }
    emit message(
        UpdateText::translated("OnlineUpdateControl", QT_TRANSLATE_NOOP("OnlineUpdateControl", "使用端口:%1"), {port}));
    discard();
    m_updateCommunicator = new SerialPortCommunicator(port);
    m_updateRelay = new OnlineRelay(m_updateCommunicator);
    m_updateRelay->setServer(settings.serverAddress, settings.serverPort);
    connect(m_updateRelay, &OnlineRelay::serialError, this, &OnlineUpdateControl::message);
    connect(m_updateRelay, &OnlineRelay::serialStatus, this, &OnlineUpdateControl::message);
    connect(m_updateRelay, &OnlineRelay::progressStatus, this, &OnlineUpdateControl::progress);
    // A failed update is torn down once the relay has finished reporting it.
    const quint64 generation = ++m_generation;
    connect(m_updateRelay, &OnlineRelay::relayAborted, this, [this, generation] {
        if (generation != m_generation)
            return;
        discard();
        emit ended(false);
    }, Qt::QueuedConnection);
    connect(m_updateRelay, &OnlineRelay::relayCompleted, this, [this] { emit ended(true); });
    if (!m_updateRelay->startRelay()) {
        discard();
        emit ended(false);
    }
}

void OnlineUpdateControl::complete()
{
    discard();
}

void OnlineUpdateControl::discard()
{
    // The relay goes first because it still uses the communicator, which it does not own, to close
    // the port while stopping.
    if (m_updateRelay) {
        m_updateRelay->stopRelay();
        delete m_updateRelay;
        m_updateRelay = nullptr;
    }
    delete m_updateCommunicator;
    m_updateCommunicator = nullptr;
}
