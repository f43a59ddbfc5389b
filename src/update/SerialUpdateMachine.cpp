#include "SerialUpdateMachine.h"

#include "PodFrames.h"
#include "YModem.h"

namespace {

// Text the states that search the buffer look for, and how much of a
// chatty bootloader's output they keep while they look.
const QByteArray NewBoot = QByteArrayLiteral("NEWBOOT");
constexpr int TextBufferLimit = 4096;

} // namespace

QByteArray SerialUpdateMachine::bootloaderCommand()
{
    return PodFrames::shortFrame(PodProtocol::BootloaderCommand, 0);
}

UpdateText SerialUpdateMachine::refusal(const QString &fileName, const QByteArray &data)
{
    if (data.isEmpty())
        return UpdateText(UpdateText::FileEmpty);
    if (data.size() > MaxFirmwareSize)
        return UpdateText(UpdateText::FileTooLarge, {QString::number(data.size()), QString::number(MaxFirmwareSize)});
    if (YModem::headerPayload(fileName, data.size()).isEmpty())
        return UpdateText(UpdateText::NameDoesNotFit, {fileName});
    return UpdateText();
}

// Does not look at the current state, so the caller must not start while an update runs. The
// header block is built once here and reused for each resend of packet 0.
SerialUpdateMachine::Outputs SerialUpdateMachine::start(const QString &fileName, const QByteArray &data,
                                                        const QByteArray &handshakeAnswer)
{
    // A new update never sees what an earlier one left unread.
    m_buffer.clear();
    m_firmware = data;
    m_header = YModem::headerBlock(fileName, data.size());
    m_handshakeAnswer = handshakeAnswer;
    m_totalPackets = YModem::blockCount(data.size());
    m_currentPacket = 0;
    m_retryCount = 0;
    // Not a real percentage, so the first setProgress(0) is reported.
    m_progress = -1;

    const QByteArray command = bootloaderCommand();
    write(command);
    log(QStringLiteral("Sent command: ") + QString::fromLatin1(command.toHex()));
    log(QStringLiteral("Waiting for NEWBOOT..."));
    m_state = State::WaitNewBoot;
    startTimer(m_timeouts.newBoot);
    return takeOutputs();
}

SerialUpdateMachine::Outputs SerialUpdateMachine::received(const QByteArray &bytes)
{
    if (m_state == State::Idle || bytes.isEmpty())
        return takeOutputs();
    m_buffer.append(bytes);
    m_out.append({Output::Received, QByteArray(), YModem::renderBytes(m_buffer), 0, UpdateText()});
    while (m_state != State::Idle && step()) {
    }
    return takeOutputs();
}

// One step on the buffer in the current state; false when it must wait
// for more bytes.
bool SerialUpdateMachine::step()
{
    switch (m_state) {
    case State::WaitNewBoot:
        return stepNewBoot();
    case State::WaitBootAnswer:
        return stepBootAnswer();
    case State::WaitCrcRequest:
        return stepCrcRequest();
    case State::Transferring:
    case State::WaitDataStart:
    case State::WaitEotNak:
    case State::WaitEotAck:
    case State::WaitNullHeaderRequest:
        return stepControlByte();
    case State::WaitNullHeaderAck:
        return stepNullHeaderAck();
    case State::WaitSuccess:
        checkSuccess();
        return false;
    case State::Idle:
        break;
    }
    return false;
}

bool SerialUpdateMachine::stepNewBoot()
{
    if (!m_buffer.contains(NewBoot)) {
        // Keeps six bytes, so a NEWBOOT split into "NEWBOO" and "T" over two reads is still found
        // after a trim.
        boundBuffer(NewBoot.size() - 1);
        return false;
    }
    stopTimer();
    m_buffer.remove(0, m_buffer.indexOf(NewBoot) + NewBoot.size());
    log(QStringLiteral("Received 'NEWBOOT', sending the handshake answer"));
    m_state = State::WaitBootAnswer;
    write(m_handshakeAnswer);
    startTimer(m_timeouts.bootAnswer);
    return true;
}

// The text of the answer is not checked: the first byte other than CR or LF counts. With "\r\nok"
// two bytes are removed and "ok" moves the update on; with "\r\n" alone the wait goes on under the
// same time-out.
bool SerialUpdateMachine::stepBootAnswer()
{
    // The end of the "NEWBOOT" line is not the answer, whichever read it
    // comes in.
    qsizetype lineEnd = 0;
    while (lineEnd < m_buffer.size() && (m_buffer.at(lineEnd) == '\r' || m_buffer.at(lineEnd) == '\n'))
        ++lineEnd;
    m_buffer.remove(0, lineEnd);
    if (m_buffer.isEmpty())
        return false;
    stopTimer();
    log(QStringLiteral("Sending 'put'..."));
    m_state = State::WaitCrcRequest;
    write(QByteArrayLiteral("put\n"));
    log(QStringLiteral("Send: put"));
    startTimer(m_timeouts.crcRequest);
    // The answer stays: a "C" in it or right behind it starts the transfer.
    return true;
}

bool SerialUpdateMachine::stepCrcRequest()
{
    if (!m_buffer.contains(YModem::CrcRequest)) {
        boundBuffer(0);
        return false;
    }
    stopTimer();
    // What follows the "C" is the receiver's answer to the header, whichever
    // read it comes in.
    m_buffer.remove(0, m_buffer.indexOf(YModem::CrcRequest) + 1);
    log(QStringLiteral("Received 'C', Starting YModem transfer..."));
    m_state = State::Transferring;
    startTransfer();
    return true;
}

// Takes the first byte of the buffer in a state that waits for a control
// byte. Bytes that mean nothing in a waiting state are dropped; the wait's
// time-out ends a bootloader that only sends such bytes.
bool SerialUpdateMachine::stepControlByte()
{
    if (m_buffer.isEmpty())
        return false;
    const char byte = m_buffer.at(0);
    m_buffer.remove(0, 1);
    switch (m_state) {
    case State::Transferring:
        handleTransferResponse(byte);
        break;
    case State::WaitDataStart:
        if (byte == YModem::CrcRequest) {
            log(QStringLiteral("Received 'C', starting data transfer..."));
            m_state = State::Transferring;
            m_currentPacket = 1;
            sendPacket(1);
        }
        break;
    case State::WaitEotNak:
    case State::WaitEotAck:
        handleEotAnswer(byte);
        break;
    case State::WaitNullHeaderRequest:
        if (byte == YModem::CrcRequest) {
            write(YModem::nullHeader());
            m_state = State::WaitNullHeaderAck;
            log(QStringLiteral("Sent null header,Waiting for ACK"));
            startTimer(m_timeouts.answer);
        }
        break;
    default:
        break;
    }
    return true;
}

// In WaitEotNak a NAK calls for the second EOT and an ACK skips it. In WaitEotAck only an ACK
// counts; another byte is dropped without restarting the time-out.
void SerialUpdateMachine::handleEotAnswer(char byte)
{
    if (m_state == State::WaitEotNak && byte == YModem::NAK) {
        log(QStringLiteral("Sending second EOT..."));
        write(QByteArray(1, YModem::EOT));
        m_state = State::WaitEotAck;
        log(QStringLiteral("Waiting for ACK"));
        startTimer(m_timeouts.answer);
    } else if (byte == YModem::ACK) {
        // Common receivers take a single EOT, after a second of silence, as
        // the end of the file: an ACK for the first EOT ends it as well.
        if (m_state == State::WaitEotNak)
            log(QStringLiteral("End of file accepted"));
        m_state = State::WaitNullHeaderRequest;
        log(QStringLiteral("Waiting for C"));
        startTimer(m_timeouts.answer);
    }
}

// After the null header: its ACK, with or without the success line behind
// it. A success line ahead of the ACK (or without one) ends the update at
// once, so the steps are the same whether the ACK came in the same read.
bool SerialUpdateMachine::stepNullHeaderAck()
{
    const qsizetype ack = m_buffer.indexOf(YModem::ACK);
    const qsizetype line = m_buffer.indexOf(QByteArray(SuccessLine));
    if (ack < 0 || (line >= 0 && line < ack)) {
        checkSuccess();
        return false;
    }
    m_buffer.remove(ack, 1);
    m_state = State::WaitSuccess;
    log(QStringLiteral("Transfer complete,Waiting for SUCCESS"));
    startTimer(m_timeouts.success);
    checkSuccess();
    return false;
}

bool SerialUpdateMachine::checkSuccess()
{
    const QByteArray line(SuccessLine);
    if (!m_buffer.contains(line)) {
        boundBuffer(line.size() - 1);
        return false;
    }
    m_buffer.clear();
    stopTimer();
    finish(1, UpdateText(UpdateText::Success));
    setProgress(100);
    return true;
}

// Keeps a text-searching state's buffer bounded: past the limit only the
// last `keep` bytes (a split needle's start) stay.
void SerialUpdateMachine::boundBuffer(int keep)
{
    if (m_buffer.size() > TextBufferLimit)
        m_buffer = m_buffer.right(keep);
}

void SerialUpdateMachine::handleTransferResponse(char byte)
{
    stopTimer();
    log(QStringLiteral("Received response: ") + YModem::hexByte(byte));
    if (byte == YModem::ACK) {
        m_retryCount = 0;
        if (m_currentPacket == 0) {
            log(QStringLiteral("Header accepted, waiting for 'C'"));
            m_state = State::WaitDataStart;
            startTimer(m_timeouts.dataStart);
        } else if (m_currentPacket < m_totalPackets) {
            ++m_currentPacket;
            sendPacket(m_currentPacket);
        } else {
            log(QStringLiteral("Sending EOT..."));
            write(QByteArray(1, YModem::EOT));
            m_state = State::WaitEotNak;
            log(QStringLiteral("Waiting for NAK"));
            startTimer(m_timeouts.answer);
        }
    } else if (byte == YModem::CrcRequest) {
        log(QStringLiteral("Receiver requests CRC mode"));
        sendPacket(m_currentPacket);
    } else {
        abortTransfer(UpdateText(UpdateText::UnexpectedResponse, {YModem::hexByte(byte)}));
    }
}

void SerialUpdateMachine::startTransfer()
{
    m_currentPacket = 0;
    m_retryCount = 0;
    setProgress(0);
    log(QStringLiteral("Starting YModem transfer (%1 packets)...").arg(m_totalPackets));
    sendPacket(0);
}

void SerialUpdateMachine::sendPacket(int number)
{
    const bool header = number == 0;
    // Sent packets fill the range up to 90; 100 is kept for the success line. The division drops
    // the fraction: packet 1 of 7 gives 90 / 7 = 12, packet 7 gives 90.
    if (!header)
        setProgress(number * 90 / m_totalPackets);
    write(header ? m_header : YModem::dataBlock(m_firmware, number));
    startTimer(m_timeouts.answer);
    log(QStringLiteral("Sent YModem packet %1 (%2)").arg(number).arg(header ? "HEADER" : "DATA"));
}

SerialUpdateMachine::Outputs SerialUpdateMachine::timeout()
{
    switch (m_state) {
    case State::WaitNewBoot: abortTransfer(UpdateText(UpdateText::TimeoutNewBoot)); break;
    case State::WaitBootAnswer: abortTransfer(UpdateText(UpdateText::TimeoutBootAnswer)); break;
    case State::WaitCrcRequest: abortTransfer(UpdateText(UpdateText::TimeoutCrcRequest)); break;
    case State::WaitDataStart: abortTransfer(UpdateText(UpdateText::TimeoutDataStart)); break;
    case State::WaitEotNak: abortTransfer(UpdateText(UpdateText::TimeoutEotNak)); break;
    case State::WaitEotAck: abortTransfer(UpdateText(UpdateText::TimeoutEotAck)); break;
    case State::WaitNullHeaderRequest: abortTransfer(UpdateText(UpdateText::TimeoutNullHeaderRequest)); break;
    case State::WaitNullHeaderAck: abortTransfer(UpdateText(UpdateText::TimeoutNullHeaderAck)); break;
    case State::WaitSuccess: abortTransfer(UpdateText(UpdateText::TimeoutSuccess)); break;
    case State::Transferring:
        if (++m_retryCount <= MaxRetries) {
            log(QStringLiteral("retry package %1").arg(m_currentPacket));
            sendPacket(m_currentPacket);
        } else {
            abortTransfer(UpdateText(UpdateText::RetryLimit));
        }
        break;
    case State::Idle:
        break;
    }
    return takeOutputs();
}

SerialUpdateMachine::Outputs SerialUpdateMachine::abort(const UpdateText &reason)
{
    if (m_state != State::Idle)
        abortTransfer(reason);
    return takeOutputs();
}

void SerialUpdateMachine::abortTransfer(const UpdateText &reason)
{
    stopTimer();
    // A receiver that has seen the header would otherwise wait for its own
    // time-out: cancel the batch.
    if (transferBegan())
        write(QByteArray(2, YModem::CAN));
    finish(0, reason.asAbort());
}

// The end: its English line in the log, the reason for the operator.
void SerialUpdateMachine::finish(int value, const UpdateText &why)
{
    const QString text = why.english();
    log(text);
    m_state = State::Idle;
    m_out.append({Output::Finished, QByteArray(), text, value, why});
}

bool SerialUpdateMachine::transferBegan() const
{
    switch (m_state) {
    case State::WaitDataStart:
    case State::Transferring:
    case State::WaitEotNak:
    case State::WaitEotAck:
    case State::WaitNullHeaderRequest:
    case State::WaitNullHeaderAck:
        return true;
    default:
        return false;
    }
}

void SerialUpdateMachine::setProgress(int percent)
{
    if (percent == m_progress)
        return;
    m_progress = percent;
    m_out.append({Output::Progress, QByteArray(), QString(), percent, UpdateText()});
}

// The swap empties m_out, so a step is handed out only once.
SerialUpdateMachine::Outputs SerialUpdateMachine::takeOutputs()
{
    Outputs out;
    out.swap(m_out);
    return out;
}
