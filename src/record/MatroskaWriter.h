#pragma once

#include <QString>

#include <memory>

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;

// Writes one video stream, as received, into a Matroska file without
// decoding it. The file stays playable when the program or the machine dies
// while it is written: the header goes out first, then one cluster at least
// every second, each pushed to the file system as it is closed; the index
// and duration the trailer adds are only a help for seeking.
// Threading: a plain object of the recorder's writer thread.
class MatroskaWriter
{
public:
    // A cluster is closed, and so lands on disk, at least this often.
    static constexpr int kClusterMs = 1000;

    MatroskaWriter();
    ~MatroskaWriter();
    MatroskaWriter(const MatroskaWriter &) = delete;
    MatroskaWriter &operator=(const MatroskaWriter &) = delete;

    // Creates `path` for a stream of `parameters`; 0 or a negative AVERROR.
    int open(const QString &path, const AVCodecParameters *parameters);
    // One packet, its times in milliseconds of the recording; 0 or a
    // negative AVERROR. The packet's data is not taken over.
    int write(const AVPacket *packet, qint64 ptsMs, qint64 dtsMs);
    // Writes the trailer and closes the file; 0 or a negative AVERROR.
    // Nothing happens without an open file.
    int close();
    bool isOpen() const { return m_ctx != nullptr; }
    qint64 bytesWritten() const;
    qint64 packetsWritten() const { return m_packets; }

private:
    struct Closer
    {
        void operator()(AVFormatContext *ctx) const;
    };
    std::unique_ptr<AVFormatContext, Closer> m_ctx;
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> m_packet;
    qint64 m_packets = 0;
};
