#pragma once

#include "NetPacket.h"
#include "UpdateText.h"

#include <QList>
#include <QString>

// Cuts a received byte stream into NetPackets. A wrong header, a negative
// length or one above MaxPayload is a framing error: everything buffered
// is dropped and cutting resumes with the next bytes fed, which must begin
// a new packet. Memory stays bounded by MaxPayload plus one read.
// Threading: a plain value used on one thread.
class NetPacketCutter
{
public:
    static constexpr qint32 MaxPayload = 64 * 1024 * 1024;

    enum class Problem { None, WrongHeader, BadLength };

    // What one feed() found: the packets in order, and the framing error
    // that ended it, if any (with the offending value).
    struct Result {
        QList<NetPacket> packets;
        Problem problem = Problem::None;
        quint32 value = 0;
    };

    Result feed(const QByteArray &data);
    void reset();
    qsizetype buffered() const { return m_buffer.size(); }

    // The log's text of a problem, and the same for the operator.
    static QString describe(Problem problem, quint32 value);
    static UpdateText operatorText(Problem problem, quint32 value);

private:
    QByteArray m_buffer;
    bool m_expectingHeader = true;
    qint32 m_expectedLength = 0;
};
