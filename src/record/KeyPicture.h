#pragma once

struct AVPacket;

// Where a recording may begin: a packet marked as a key packet, or one whose
// access unit carries a picture a decoder can start at (the RTSP demuxer,
// and the MPEG-TS one without a parser, mark none). The bitstream check is
// the player's own (PesPieceJoiner::isKeyPicture).
// Threading: a pure function.
namespace KeyPicture {

// codecId: the stream's AVCodecID.
bool isKeyPacket(const AVPacket &packet, int codecId);

} // namespace KeyPicture
