#pragma once

#include <QMetaType>

// The two kinds of bootloader frame: commands (lead "~") and responses
// (lead "#"). Carried by the relay's frameReceived signal.
// Threading: a plain value.
enum FrameType {
    CommandFrame = 0,
    ResponseFrame = 1,
};

Q_DECLARE_METATYPE(FrameType)
