#pragma once

#include "FrameType.h"

#include <QByteArray>

// A binary bootloader frame, lead byte to carriage return; the base of the
// command and the response frame. Frame objects are plain values built for
// one encode or decode.
// Threading: a plain value, used on one thread at a time.
class SerialFrame
{
public:
    virtual ~SerialFrame();

    // The binary frame.
    virtual QByteArray encode() const = 0;
    // Fills the object from a binary frame; false when it is not one.
    virtual bool decode(const QByteArray &frame) = 0;
    virtual FrameType frameType() const = 0;
};
