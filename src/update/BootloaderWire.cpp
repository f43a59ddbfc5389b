/*
 * Translates frames between binary and hexadecimal text, and cuts such text out of a byte stream.
 * A frame of n bytes becomes 2n - 2 characters because its first and last bytes stay single, which
 * is why wire text has an even length. Assembler::feed() keeps an unfinished frame between calls
 * and leaves checking the hexadecimal digits to wireToFrame().
 */
#include "BootloaderWire.h"

namespace BootloaderWire {

namespace {

bool isLead(char c)
{
    return c == '~' || c == '#';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool frameToWire(const QByteArray &frame, QByteArray &wire)
{
    if (frame.size() < 2 || !isLead(frame.at(0)) || frame.at(frame.size() - 1) == '#')
        return false;
    wire.clear();
    wire.reserve(frame.size() * 2);
    wire.append(frame.at(0));
    wire.append(frame.mid(1, frame.size() - 2).toHex().toUpper());
    wire.append(frame.at(frame.size() - 1));
    return true;
}

bool wireToFrame(const QByteArray &wire, QByteArray &frame)
{
    if (wire.size() < 2 || wire.size() % 2 != 0 || !isLead(wire.at(0)) || wire.at(wire.size() - 1) == '#')
        return false;
    // Decoding into a local array leaves the caller's frame untouched when a bad digit turns up
    // midway.
    QByteArray out;
    out.reserve(wire.size() / 2 + 1);
    out.append(wire.at(0));
    for (int i = 1; i + 1 < wire.size() - 1; i += 2) {
        const int high = hexValue(wire.at(i));
        const int low = hexValue(wire.at(i + 1));
        if (high < 0 || low < 0)
            return false;
        out.append(char((high << 4) | low));
    }
    out.append(wire.at(wire.size() - 1));
    frame = out;
    return true;
}

QList<QByteArray> Assembler::feed(const QByteArray &data)
{
    QList<QByteArray> frames;
    for (const char byte : data) {
        if (!m_inFrame) {
            if (isLead(byte)) {
                m_frame = QByteArray(1, byte);
                m_inFrame = true;
            }
            continue;
        }
        m_frame.append(byte);
        const bool end = byte == '\r';
        if (end && m_frame.size() % 2 == 0)
            frames.append(m_frame);
        // The end is tested before the limit, so a carriage return arriving as byte 256 still
        // completes a frame.
        if (end || m_frame.size() >= MaxFrame)
            reset();
    }
    return frames;
}

void Assembler::reset()
{
    m_inFrame = false;
    m_frame.clear();
}

} // namespace BootloaderWire
