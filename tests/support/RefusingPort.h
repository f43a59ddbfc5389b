#pragma once

#include <QString>
#include <QtGlobal>

// A loopback TCP port that refuses every connection and stays reserved for
// the test: the socket is bound but never listens, so no parallel test can
// take the port between choosing it and using it.
// Threading: test thread only.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();

    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    // 0 when no port could be bound.
    quint16 port() const { return m_port; }
    // One such port kept for the whole test process.
    static quint16 reserved();
    // An RTSP address on the reserved port: every connection is refused.
    static QString rtspUrl();

private:
    int m_fd = -1;
    quint16 m_port = 0;
};
