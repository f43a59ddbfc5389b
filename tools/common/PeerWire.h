#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

// The online update's wire formats as its peers speak them: the USB
// bootloader's frames and the upgrade server's records. Written apart from
// the program's framing code and used by the simulators, the tests and the
// fuzzer, so a wrong byte in the program's cannot pass against them.
// Threading: free functions and plain values, one thread each.
namespace PeerWire {

constexpr quint32 RecordMagic = 0xFC55AA33u;
constexpr quint32 UidCode = 1;
constexpr quint32 AnswerCode = 0x4001;
constexpr quint32 ErrorCode = 0x80000001u;

inline QByteArray hexUpper(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

// "~", then in hex: function, count, index, n - 1, data, checksum; CR. The
// checksum is 65536 minus the sum of the hex characters it follows.
inline QByteArray commandWire(quint8 func, quint16 tot, quint16 idx, QByteArray data)
{
    if (data.isEmpty())
        data = QByteArray(1, '\0');
    QByteArray body;
    body.append(char(func)).append(char(tot >> 8)).append(char(tot)).append(char(idx >> 8)).append(char(idx));
    body.append(char(data.size() - 1)).append(data);
    quint32 sum = 0;
    for (const char c : hexUpper(body))
        sum += uchar(c);
    const quint16 check = quint16(65536 - (sum % 65536));
    body.append(char(check >> 8)).append(char(check));
    return '~' + hexUpper(body) + '\r';
}

// "#", then in hex: index and status; CR.
inline QByteArray responseWire(quint16 idx, quint8 status)
{
    const char body[3] = {char(idx >> 8), char(idx), char(status)};
    return '#' + hexUpper(QByteArray(body, 3)) + '\r';
}

// The index of a command's wire text.
inline quint16 indexOf(const QByteArray &commandWire)
{
    return quint16(commandWire.mid(7, 4).toUShort(nullptr, 16));
}

// 0xFC55AA33 and the length, little-endian, then the payload: the code and `body`.
inline QByteArray record(quint32 code, const QByteArray &body)
{
    QByteArray payload(4, '\0');
    qToLittleEndian<quint32>(code, payload.data());
    payload += body;
    QByteArray out(8, '\0');
    qToLittleEndian<quint32>(RecordMagic, out.data());
    qToLittleEndian<qint32>(qint32(payload.size()), out.data() + 4);
    return out + payload;
}

// One frame read back from its wire text.
struct Frame
{
    bool response = false;
    quint8 func = 0;     // command
    quint16 tot = 0;     // command
    quint16 idx = 0;
    quint8 status = 0;   // response
    QByteArray data;     // command
    bool checksumOk = false;
};

// Parses a whole wire frame (lead to CR); false if it is not one.
inline bool parse(const QByteArray &wire, Frame &out)
{
    if (wire.size() < 4 || !wire.endsWith('\r') || (wire.at(0) != '~' && wire.at(0) != '#'))
        return false;
    const QByteArray hex = wire.mid(1, wire.size() - 2);
    for (const char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    const QByteArray body = QByteArray::fromHex(hex);
    if (body.size() * 2 != hex.size())
        return false;
    out = Frame();
    out.response = wire.at(0) == '#';
    const auto u8 = [&](int i) { return quint8(body.at(i)); };
    if (out.response) {
        if (body.size() != 3)
            return false;
        out.idx = quint16(u8(0) << 8 | u8(1));
        out.status = u8(2);
        return true;
    }
    if (body.size() < 9 || body.size() != 6 + u8(5) + 1 + 2)
        return false;
    out.func = u8(0);
    out.tot = quint16(u8(1) << 8 | u8(2));
    out.idx = quint16(u8(3) << 8 | u8(4));
    out.data = body.mid(6, u8(5) + 1);
    quint32 sum = 0;
    for (const char c : hex.left(hex.size() - 4))
        sum += uchar(c);
    out.checksumOk = quint16(65536 - (sum % 65536)) == quint16(u8(body.size() - 2) << 8 | u8(body.size() - 1));
    return true;
}

// Cuts the serial stream into wire frames: a frame starts at "~" or "#"
// and ends at CR; bytes outside frames are dropped, a frame longer than
// 256 bytes is dropped.
class FrameCutter
{
public:
    QList<QByteArray> feed(const QByteArray &bytes)
    {
        QList<QByteArray> frames;
        for (const char c : bytes) {
            if (m_frame.isEmpty()) {
                if (c == '~' || c == '#')
                    m_frame.append(c);
                continue;
            }
            m_frame.append(c);
            if (c == '\r') {
                if (m_frame.size() % 2 == 0)
                    frames.append(m_frame);
                m_frame.clear();
            } else if (m_frame.size() >= 256) {
                m_frame.clear();
            }
        }
        return frames;
    }

private:
    QByteArray m_frame;
};

// Cuts a TCP stream into record payloads; a wrong magic or a length over
// `maxPayload` is a framing error that drops what is buffered.
class RecordCutter
{
public:
    struct Cut
    {
        QList<QByteArray> payloads;
        bool error = false;
    };

    Cut feed(const QByteArray &bytes, qint64 maxPayload = 64 * 1024 * 1024)
    {
        Cut cut;
        m_buffer += bytes;
        while (m_buffer.size() >= 8) {
            const quint32 magic = qFromLittleEndian<quint32>(m_buffer.constData());
            const qint32 length = qFromLittleEndian<qint32>(m_buffer.constData() + 4);
            if (magic != RecordMagic || length < 0 || length > maxPayload) {
                cut.error = true;
                m_buffer.clear();
                break;
            }
            if (m_buffer.size() < 8 + length)
                break;
            cut.payloads.append(m_buffer.mid(8, length));
            m_buffer.remove(0, 8 + length);
        }
        return cut;
    }

private:
    QByteArray m_buffer;
};

// A payload's code, its first four bytes little-endian; 0 when shorter.
inline quint32 codeOf(const QByteArray &payload)
{
    return payload.size() < 4 ? 0 : qFromLittleEndian<quint32>(payload.constData());
}

} // namespace PeerWire
