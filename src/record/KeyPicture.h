#pragma once

#include <QByteArray>

struct AVPacket;

// Whether a packet of an Annex B H.264 or H.265 stream begins a picture that
// decodes on its own (H.264: an IDR slice; H.265: an IRAP picture: BLA, IDR
// or CRA). The RTSP demuxer does not mark such packets as the MPEG-TS one
// does, so the recorder looks for itself where a file may begin.
// Threading: a pure function.
namespace KeyPicture {

enum class Codec { H264, H265, Other };

bool startsKeyPicture(Codec codec, const QByteArray &data);
// A packet marked as a key packet, or one that starts a key picture of the
// stream's codec (an AVCodecID).
bool isKeyPacket(const AVPacket &packet, int codecId);

} // namespace KeyPicture
