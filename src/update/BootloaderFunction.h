#pragma once

#include <QtGlobal>

// The function codes of the online bootloader's command frames, both ways:
// what the relay sends (boot start, request delay, UUID, signature, chunk)
// and what the bootloader asks (its UID, then UUID, signature, firmware).
// Threading: constants only.
enum BootloaderFunction : quint8 {
    FuncBootStart = 0x00,
    FuncRequestDelay = 0x01,
    FuncUid = 0x10,
    FuncUuidRequest = 0x11,
    FuncSignatureRequest = 0x12,
    FuncFirmwareRequest = 0x13,
    FuncUuid = 0x21,
    FuncSignature = 0x22,
    FuncChunk = 0x23,
};
