#pragma once

#include "SerialFrame.h"

#include <QObject>

// A bootloader response frame: "#", the answered block index (big-endian),
// a status byte, carriage return; five bytes, no checksum.
// Threading: a plain value.
class ResponseFrameObject : public SerialFrame
{
    Q_GADGET

public:
    enum ResponseStatus {
        Success = 0,
        Failure = 1,
        Retransmit = 2,
        Invalid = 255,
    };
    Q_ENUM(ResponseStatus)

    static constexpr char Lead = '#';

    ResponseFrameObject() = default;
    ResponseFrameObject(quint16 idx, ResponseStatus status);

    QByteArray encode() const override;
    // A status byte other than 0, 1 or 2 decodes as Invalid.
    bool decode(const QByteArray &frame) override;
    FrameType frameType() const override { return ResponseFrame; }

    quint16 m_idx = 0;
    ResponseStatus m_status = Invalid;
};

Q_DECLARE_METATYPE(ResponseFrameObject::ResponseStatus)
