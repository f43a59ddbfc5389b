#pragma once

#include "SimProcess.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The built podsim program as a test peer: ready once it has printed its
// "podsim listening on ..." line (or the ready text given, e.g. "podsim
// serial on "); with TCP, `--port 0` lets it choose a port, read back by
// port(). Its option errors on stderr are kept apart in errorOutput().
// Threading: test thread only.
class PodsimProcess : public SimProcess
{
public:
    PodsimProcess() : SimProcess(QStringLiteral(PODSIM_PATH), QProcess::SeparateChannels) {}

    using SimProcess::start;
    bool start(const QStringList &arguments) { return SimProcess::start(arguments, QStringLiteral("podsim listening on ")); }
};

// Cuts the pod's reply stream (EE type N ... sum) into frames by their
// length byte; bytes that do not start a frame, and frames whose checksum
// fails, are counted as bad.
// Threading: test thread only.
class ReplyStream
{
public:
    void feed(const QByteArray &data);
    QList<QByteArray> takeFrames();
    QList<QByteArray> frames() const { return m_frames; }
    int badBytes() const { return m_badBytes; }
    int badFrames() const { return m_badFrames; }

private:
    QByteArray m_buffer;
    QList<QByteArray> m_frames;
    int m_badBytes = 0;
    int m_badFrames = 0;
};
