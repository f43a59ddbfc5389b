#include "BootloaderSimulator.h"

#include "SimYmodem.h"

#include <QFile>

namespace {

// The pod's own bytes, as the update sends and expects them.
const QByteArray Command = SimYmodem::restartCommand();
const QByteArray Ack(1, SimYmodem::ACK);
const QByteArray Nak(1, SimYmodem::NAK);
const QByteArray Crc(1, SimYmodem::C);
const QByteArray Success = SimYmodem::successLine();
constexpr int PurgeMs = 300;

} // namespace

BootloaderSimulator::BootloaderSimulator(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    // Started in desktop mode by the first EOT. If no second one stops it within a second, the
    // file counts as complete.
    m_eotSilence.setSingleShot(true);
    m_eotSilence.setInterval(1000);
    connect(&m_eotSilence, &QTimer::timeout, this, [this] {
        report(QStringLiteral("first EOT taken as the end"));
        acceptEnd();
    });
}

// Reads may split or join messages anywhere. A "put" and the header block behind it in one read
// are both handled in this call, because the loop goes on until a step returns false or the buffer
// is empty.
void BootloaderSimulator::feed(const QByteArray &bytes)
{
    if (m_stage == Stage::Purging)
        return;
    m_buffer.append(bytes);
    bool more = true;
    while (more && !m_buffer.isEmpty()) {
        more = (m_stage == Stage::WaitCommand || m_stage == Stage::WaitAnswer || m_stage == Stage::WaitPut)
                   ? stepText() : stepBlocks();
    }
}

// Returns true when it has consumed something and the rest may be usable, false when it must wait
// for more bytes.
bool BootloaderSimulator::stepText()
{
    if (m_stage == Stage::WaitCommand) {
        const qsizetype at = m_buffer.indexOf(Command);
        if (at < 0) {
            // Keeps the longest tail that could be the start of a command cut in two by the reads;
            // anything longer would already have matched.
            m_buffer = m_buffer.right(Command.size() - 1);
            return false;
        }
        // Bytes behind the command go too, so the sender has to wait before it answers.
        m_buffer.clear();
        report(QStringLiteral("bootloader command"));
        m_stage = Stage::WaitAnswer;
        if (!silent(QStringLiteral("boot")))
            answerThen(QByteArrayLiteral("Korvel boot 2.1\r\n"), QByteArrayLiteral("NEWBOOT\r\n"), 30);
        return false;
    }
    if (m_stage == Stage::WaitAnswer) {
        // The answer has no terminator and is cut by length: if "abc" is expected, "abcx" takes
        // three bytes and leaves "x". A shorter wrong answer stays undecided until enough bytes
        // follow.
        if (m_buffer.size() < m_options.answer.size())
            return false;
        const bool good = m_buffer.left(m_options.answer.size()) == m_options.answer;
        m_buffer.remove(0, m_options.answer.size());
        report(good ? QStringLiteral("handshake accepted") : QStringLiteral("handshake rejected"));
        if (!silent(QStringLiteral("answer")))
            answer(good ? QByteArrayLiteral("ok\r\n") : QByteArrayLiteral("denied\r\n"));
        m_stage = good ? Stage::WaitPut : Stage::WaitCommand;
        return true;
    }
    const qsizetype at = m_buffer.indexOf("put\n");
    if (at < 0)
        return false;
    // Drops whatever precedes the word as well: in "\r\nput\n" it is found at 2, so 6 bytes go.
    m_buffer.remove(0, at + 4);
    report(QStringLiteral("put"));
    m_stage = Stage::WaitHeader;
    // Each "put" starts a new transfer, which may refuse its chosen block once more.
    m_nakDone = false;
    if (!silent(QStringLiteral("put")))
        answer(Crc);
    return true;
}

// Cuts whole blocks and EOTs off the buffer; other bytes are line noise.
bool BootloaderSimulator::stepBlocks()
{
    const char kind = m_buffer.at(0);
    if (kind == SimYmodem::EOT) {
        m_buffer.remove(0, 1);
        handleEot();
        return true;
    }
    const int size = SimYmodem::blockSize(kind);
    if (size == 0) {
        m_buffer.remove(0, 1);
        return true;
    }
    if (m_buffer.size() < size)
        return false;
    const QByteArray wire = m_buffer.left(size);
    m_buffer.remove(0, size);
    handleBlock(wire);
    return true;
}

void BootloaderSimulator::handleBlock(const QByteArray &wire)
{
    const SimYmodem::Block b = SimYmodem::readBlock(wire);
    if (!b.valid) {
        report(QStringLiteral("bad block: ") + b.error);
        answer(Nak);
        return;
    }
    if (m_stage == Stage::WaitHeader)
        handleHeader(b.payload, b.number);
    else if (m_stage == Stage::WaitNullHeader)
        handleNullHeader();
    else if (m_stage == Stage::WaitBlock)
        handleData(b.payload, b.number);
    else
        report(QStringLiteral("block %1 out of place").arg(b.number));
}

void BootloaderSimulator::handleHeader(const QByteArray &payload, int number)
{
    const SimYmodem::Header h = SimYmodem::readHeader(payload);
    if (number != 0 || !h.ok || h.isNull) {
        report(QStringLiteral("bad header"));
        answer(Nak);
        return;
    }
    if (m_options.nakBlock == 0 && !m_nakDone) {
        m_nakDone = true;
        report(QStringLiteral("NAK for block 0"));
        answer(Nak);
        return;
    }
    if (m_options.garbageBlock == 0) {
        answer(QByteArrayLiteral("?\xAA"));
        return;
    }
    m_fileName = h.fileName;
    m_fileSize = h.size;
    m_file.clear();
    m_expected = 1;
    m_stage = Stage::WaitBlock;
    report(QStringLiteral("header %1 %2").arg(h.fileName).arg(h.size));
    if (silent(QStringLiteral("header")))
        return;
    if (silent(QStringLiteral("data-start")))
        answer(Ack);
    else if (m_options.desktop || m_options.joined)
        answer(Ack + Crc);
    else
        answerThen(Ack, Crc, m_options.gapMs);
}

void BootloaderSimulator::handleData(const QByteArray &payload, int number)
{
    // Block numbers are one byte on the wire while m_expected counts on: block 256 arrives as 0
    // and block 257 as 1. A repeat means the ACK was lost, so it is acknowledged but not appended
    // twice.
    if (number == ((m_expected - 1) & 0xFF)) {
        report(QStringLiteral("block %1 again").arg(m_expected - 1));
        answer(Ack);
        return;
    }
    if (number != (m_expected & 0xFF)) {
        report(QStringLiteral("block %1 out of order, wanted %2").arg(number).arg(m_expected));
        answer(Nak);
        return;
    }
    if (m_options.nakBlock == m_expected && !m_nakDone) {
        m_nakDone = true;
        report(QStringLiteral("NAK for block %1").arg(m_expected));
        answer(Nak);
        return;
    }
    if (m_options.garbageBlock == m_expected) {
        answer(QByteArrayLiteral("?\xAA"));
        return;
    }
    // Leaves before storing, so m_expected stays put and a resend meets the same silence.
    if (silent(QStringLiteral("block:%1").arg(m_expected)))
        return;
    m_file.append(payload);
    ++m_expected;
    answer(Ack);
}

void BootloaderSimulator::handleEot()
{
    if (m_stage == Stage::WaitBlock) {
        report(QStringLiteral("EOT"));
        // Returns before the stage changes, so each further EOT is treated as the first.
        if (silent(QStringLiteral("eot")))
            return;
        if (m_options.desktop) {
            m_stage = Stage::WaitSecondEot;
            m_eotSilence.start();
            return;
        }
        m_stage = Stage::WaitSecondEot;
        answer(Nak);
    } else if (m_stage == Stage::WaitSecondEot) {
        // Without this the timer could accept the same file a second time.
        m_eotSilence.stop();
        report(QStringLiteral("second EOT"));
        if (!silent(QStringLiteral("eot2")))
            acceptEnd();
    }
}

// The file is complete: ACK, then ask for the next header ("C"). A desktop
// receiver drops whatever arrives before it asks.
void BootloaderSimulator::acceptEnd()
{
    m_stage = Stage::WaitNullHeader;
    const bool askNext = !silent(QStringLiteral("null-request"));
    if (m_options.desktop) {
        answer(Ack);
        m_stage = Stage::Purging;
        QTimer::singleShot(PurgeMs, this, [this, askNext] {
            // feed() drops what arrives during the purge; this removes what was buffered before
            // it, such as part of a block behind the EOT.
            m_buffer.clear();
            m_stage = Stage::WaitNullHeader;
            if (askNext)
                answer(Crc);
        });
    } else if (!askNext) {
        answer(Ack);
    } else if (m_options.joined) {
        answer(Ack + Crc);
    } else {
        answerThen(Ack, Crc, m_options.gapMs);
    }
}

void BootloaderSimulator::handleNullHeader()
{
    report(QStringLiteral("null header"));
    // Runs ahead of the replies, so the silent modes below still deliver the file.
    finishFile();
    m_stage = Stage::WaitCommand;
    if (silent(QStringLiteral("null")))
        return;
    // When joined, the ACK waits out the flash delay together with the success line; the empty
    // first part sends nothing.
    if (silent(QStringLiteral("success")))
        answer(Ack);
    else if (m_options.joined)
        answerThen(QByteArray(), Ack + Success, m_options.successDelayMs);
    else
        answerThen(Ack, Success, m_options.successDelayMs);
}

void BootloaderSimulator::finishFile()
{
    // Cuts the padding of the last block: a 130-byte file in two 128-byte blocks arrives as 256
    // bytes and is cut to 130.
    const QByteArray file = m_file.left(m_fileSize);
    if (!m_options.outputPath.isEmpty()) {
        QFile out(m_options.outputPath);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(file);
    }
    report(QStringLiteral("file %1 %2 bytes").arg(m_fileName).arg(file.size()));
}

void BootloaderSimulator::answer(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        emit send(bytes);
}

void BootloaderSimulator::answerThen(const QByteArray &first, const QByteArray &second, int delayMs)
{
    answer(first);
    // Doesn't block: bytes can be fed and handled before the second part goes out. It is captured
    // by value because the caller's array may be gone by then, and the timer is dropped if this
    // object is destroyed.
    QTimer::singleShot(delayMs, this, [this, second] { answer(second); });
}
