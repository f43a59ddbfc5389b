/*
 * Accepts a packet by its key flag first, and reads the bitstream only for unflagged H.264 and
 * H.265 packets; an unflagged packet of another codec is refused.
 */
#include "KeyPicture.h"

#include "PesPieceJoiner.h"

#include <QByteArray>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace KeyPicture {

bool isKeyPacket(const AVPacket &packet, int codecId)
{
    if (packet.flags & AV_PKT_FLAG_KEY)
        return true;
    using C = PesPieceJoiner::Codec;
    const C codec = codecId == AV_CODEC_ID_H264   ? C::H264
                    : codecId == AV_CODEC_ID_HEVC ? C::H265
                                                  : C::Other;
    if (codec == C::Other)
        return false;
    // fromRawData() wraps the packet's bytes without copying them, so this array must not outlive
    // the packet.
    return PesPieceJoiner::isKeyPicture(
        codec, QByteArray::fromRawData(reinterpret_cast<const char *>(packet.data), packet.size));
}

} // namespace KeyPicture
