#include "SerialFirmwareUpdate.h"

#include "UpdateLog.h"
#include "YModem.h"
#include "SerialHangUp.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// How long a write may take before the wait for its answer starts anyway.
constexpr int WriteAllowanceMs = 1000;
// How long an ending update may take to write out what it still holds.
constexpr int DrainMs = 1000;
// How long the line stays open after a cancel, for the receiver to read it.
constexpr int CancelGraceMs = 500;

} // namespace

SerialFirmwareUpdate::SerialFirmwareUpdate(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SerialFirmwareUpdate::onTimeout);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialFirmwareUpdate::onReadyRead);
    connect(&m_port, &QSerialPort::bytesWritten, this, &SerialFirmwareUpdate::onBytesWritten);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialFirmwareUpdate::onPortError);
    connect(&m_load, &QFutureWatcher<FirmwareFile::Loaded>::finished, this, &SerialFirmwareUpdate::onLoaded);
    m_drainTimer.setSingleShot(true);
    connect(&m_drainTimer, &QTimer::timeout, this, &SerialFirmwareUpdate::finishClose);
}

SerialFirmwareUpdate::~SerialFirmwareUpdate()
{
    // A receiver mid-batch hears the cancel; nothing the closing port
    // reports reaches an owner that is going away.
    disconnect(this, nullptr, nullptr, nullptr);
    m_load.disconnect(this); // a read still on its way is dropped, not waited for
    cancel();
    finishClose();
    m_port.disconnect(this);
    m_timer.stop();
    if (m_port.isOpen())
        m_port.close();
}

void SerialFirmwareUpdate::start(const QString &portName, int baud, const QString &filePath,
                                 const QString &handshakeAnswer)
{
    if (isRunning()) {
        refuse(UpdateText(UpdateText::Busy));
        return;
    }
    if (filePath.isEmpty()) {
        const UpdateText noFile(UpdateText::NoFile);
        qCDebug(lcUpdate).noquote() << noFile.english();
        emit message(noFile);
        return;
    }
    if (handshakeAnswer.isEmpty()) {
        refuse(UpdateText(UpdateText::NoHandshake));
        return;
    }
    // The file is read on a worker thread; nothing is opened or sent before
    // it has been read whole and found to fit.
    m_pending = Pending{portName, baud, filePath, handshakeAnswer.toUtf8()};
    m_loading = true;
    m_load.setFuture(QtConcurrent::run(&FirmwareFile::read, filePath, SerialUpdateMachine::MaxFirmwareSize));
}

void SerialFirmwareUpdate::onLoaded()
{
    m_loading = false;
    const FirmwareFile::Loaded loaded = m_load.result();
    const QString name = QFileInfo(m_pending.filePath).fileName();
    const UpdateText reason = loaded.error.isEmpty() ? SerialUpdateMachine::refusal(name, loaded.data) : loaded.error;
    if (!reason.isEmpty()) {
        refuse(reason.asAbort());
        emit stopped();
        return;
    }
    finishClose(); // an earlier update still writing out its end
    if (!openPort(m_pending.portName, m_pending.baud)) {
        emit stopped();
        return;
    }
    logUpdate(QStringLiteral("Serial port opened"));
    m_pendingWaitMs = -1;
    m_answerClock.invalidate();
    m_answerToWriteNs.clear();
    apply(m_machine.start(name, loaded.data, m_pending.handshakeAnswer));
}

bool SerialFirmwareUpdate::openPort(const QString &portName, int baud)
{
    m_port.setPortName(portName);
    m_port.setBaudRate(baud, QSerialPort::AllDirections);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        refuse(UpdateText(UpdateText::PortOpenFailed, {portName, m_port.errorString()}),
               QStringLiteral("Failed to open serial port!"));
        return false;
    }
    return true;
}

void SerialFirmwareUpdate::cancel()
{
    if (isRunning())
        apply(m_machine.abort(UpdateText(UpdateText::Cancelled)));
}

void SerialFirmwareUpdate::onReadyRead()
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray bytes = m_port.readAll();
    if (m_cancelGrace && !bytes.isEmpty()) {
        // The receiver answered the block that was on its way when the
        // cancel went, and may have dropped what came before its answer:
        // the cancel again, once, now that it waits for the next block.
        m_cancelGrace = false;
        m_port.write(QByteArray(2, YModem::CAN));
        while (m_port.bytesToWrite() > 0 && m_port.flush()) {
        }
        m_drainTimer.start(CancelGraceMs);
        return;
    }
    if (!isRunning())
        return;
    apply(m_machine.received(bytes));
    if (m_port.isOpen() && m_port.bytesToWrite() > 0)
        m_answerClock = clock;
}

void SerialFirmwareUpdate::onTimeout()
{
    // If the write never drained, this was the longer fallback wait; clearing the mark keeps a
    // late bytesWritten from starting that old wait again.
    m_pendingWaitMs = -1;
    apply(m_machine.timeout());
}

void SerialFirmwareUpdate::onBytesWritten()
{
    if (m_drainTimer.isActive()) {
        if (m_port.bytesToWrite() == 0 && m_drainTimer.interval() == DrainMs)
            finishClose();
        return;
    }
    if (m_answerClock.isValid() && m_port.bytesToWrite() == 0) {
        m_answerToWriteNs.append(m_answerClock.nsecsElapsed());
        m_answerClock.invalidate();
    }
    if (m_pendingWaitMs >= 0 && m_port.bytesToWrite() == 0) {
        m_timer.start(m_pendingWaitMs);
        m_pendingWaitMs = -1;
    }
}

// A vanished USB adapter may report read errors in a tight loop while the
// port stays open: a read error on a hung-up line is the port gone, and
// ends the update once.
void SerialFirmwareUpdate::onPortError(QSerialPort::SerialPortError error)
{
    if (!isRunning())
        return;
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::WriteError
                      || (error == QSerialPort::ReadError && SerialHangUp::isHungUp(m_port));
    if (!lost)
        return;
    apply(m_machine.abort(UpdateText(UpdateText::PortLost, {m_port.errorString()})));
}

void SerialFirmwareUpdate::apply(const SerialUpdateMachine::Outputs &outputs)
{
    using Output = SerialUpdateMachine::Output;
    int outcome = -1;
    UpdateText finalText;
    bool cancel = false;
    for (const Output &out : outputs) {
        switch (out.kind) {
        case Output::Write:
            cancel = out.bytes == QByteArray(2, YModem::CAN);
            if (m_port.isOpen())
                m_port.write(out.bytes);
            break;
        case Output::Log:
            logUpdate(out.text);
            break;
        case Output::Received:
            qCDebug(lcUpdateFrames).noquote() << UpdateLog::stamp() << "Received:" << out.text;
            break;
        case Output::StartTimer:
            startWait(out.value);
            break;
        case Output::StopTimer:
            m_timer.stop();
            m_pendingWaitMs = -1;
            break;
        case Output::Progress:
            emit progressChanged(out.value);
            break;
        case Output::Finished:
            closePort(cancel);
            outcome = out.value;
            finalText = out.why;
            break;
        }
    }
    if (outcome >= 0) {
        emit message(finalText);
        emit finished(outcome == 1);
        emit stopped();
    }
}

void SerialFirmwareUpdate::startWait(int ms)
{
    m_waitMs = ms;
    if (m_port.isOpen() && m_port.bytesToWrite() > 0) {
        m_pendingWaitMs = ms;
        m_timer.start(ms + WriteAllowanceMs);
    } else {
        m_pendingWaitMs = -1;
        m_timer.start(ms);
    }
}

// What is still to write (the end of a block, a cancel) goes out first:
// the port closes once the line has taken it, at the latest after
// DrainMs; only unread input is dropped.
void SerialFirmwareUpdate::closePort(bool cancelled)
{
    m_timer.stop();
    m_pendingWaitMs = -1;
    if (!m_port.isOpen())
        return;
    while (m_port.bytesToWrite() > 0 && m_port.flush()) {
    }
    if (m_port.bytesToWrite() > 0 || cancelled) {
        // A receiver reads the cancel from a line that is still there.
        m_cancelGrace = cancelled;
        m_drainTimer.start(cancelled ? CancelGraceMs : DrainMs);
        return;
    }
    finishClose();
}

void SerialFirmwareUpdate::finishClose()
{
    m_drainTimer.stop();
    m_cancelGrace = false;
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Input);
    m_port.close();
    logUpdate(QStringLiteral("Serial port closed"));
}

void SerialFirmwareUpdate::refuse(const UpdateText &reason, const QString &logText)
{
    logUpdate(logText.isEmpty() ? reason.english() : logText);
    emit message(reason);
}

void SerialFirmwareUpdate::logUpdate(const QString &text)
{
    qCDebug(lcUpdate).noquote() << UpdateLog::stamp() << text;
}
