#pragma once

#include <QByteArray>
#include <QList>

// The bootloader's wire text: the lead byte ("~" or "#") unchanged, every
// byte up to the final one as two upper-case hexadecimal characters, the
// final carriage return unchanged. Plus the cutter that finds frames in the
// serial byte stream.
// Threading: free functions without state; a BootloaderWire::Assembler is a
// plain value used on one thread.
namespace BootloaderWire {

// Binary frame to wire text; false unless at least 2 bytes, a known lead
// and a last byte that is not "#".
bool frameToWire(const QByteArray &frame, QByteArray &wire);
// Wire text to binary frame; false unless at least 2 characters, an even
// length, a known lead, a last character that is not "#" and upper-case
// hexadecimal pairs in between.
bool wireToFrame(const QByteArray &wire, QByteArray &frame);

// Cuts the serial stream into wire frames: bytes before a lead are dropped;
// a frame ends at a carriage return and is kept only if its length is even;
// a frame that reaches MaxFrame bytes without one is dropped.
class Assembler
{
public:
    static constexpr int MaxFrame = 256;

    // The complete frames found in `data`, in order.
    QList<QByteArray> feed(const QByteArray &data);
    void reset();

private:
    bool m_inFrame = false;
    QByteArray m_frame;
};

} // namespace BootloaderWire

// The free functions under the names the relay uses.
using BootloaderWire::frameToWire;
using BootloaderWire::wireToFrame;
