#pragma once

#include "FfmpegHandles.h"

#include <QByteArray>

#include <deque>

// Puts whole pictures back together from what libavformat's MPEG-TS demuxer
// hands out when it runs without a parser. A PES without a length is cut
// into pieces of at most 200 KiB, each carrying the stream position of the
// PES it came from: a piece near that limit is held, the pieces that follow
// it from the same position are joined to it, and the whole picture leaves
// with the first shorter piece (or, for a picture that was exactly as long
// as a piece, with the next picture). Any other packet passes at once, so a
// sender that writes PES lengths loses no time here. A joined picture is
// marked as a key picture when it carries an IDR (H.264) or IRAP (H.265)
// slice, since the demuxer sets no key flag without a parser.
// Threading: used by one thread at a time (the player's decode thread); no lock.
class PesPieceJoiner
{
public:
    // libavformat's largest MPEG-TS PES piece, and one TS payload less: a
    // piece the demuxer cut ends somewhere in between.
    static constexpr int kPieceLimit = 200 * 1024;
    static constexpr int kCutFloor = kPieceLimit - 184;
    // A picture that grows past this is dropped: no camera sends one.
    static constexpr int kPictureLimit = 64 * 1024 * 1024;

    enum class Codec { H264, H265, Other };

    explicit PesPieceJoiner(Codec codec = Codec::Other);

    // Takes the packet's data (the packet is left empty).
    void push(AVPacket *packet);
    // The next whole picture into `out` (moved); false when none is ready.
    bool take(AVPacket *out);
    // Forgets a held piece and every picture not taken (a new stream).
    void reset();
    bool isHolding() const { return m_held != nullptr; }

    static bool mayBeCut(int size) { return size >= kCutFloor && size <= kPieceLimit; }
    // Whether an Annex B access unit carries a picture a decoder can start at.
    static bool isKeyPicture(Codec codec, const QByteArray &accessUnit);

private:
    void ready(PacketPtr packet);

    Codec m_codec;
    PacketPtr m_held;
    std::deque<PacketPtr> m_ready;
};
