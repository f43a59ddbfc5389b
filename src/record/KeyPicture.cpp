#include "KeyPicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace KeyPicture {

namespace {

bool isKeyUnit(Codec codec, unsigned char header)
{
    if (codec == Codec::H264)
        return (header & 0x1f) == 5;
    const int type = (header >> 1) & 0x3f;
    return type >= 16 && type <= 21;
}

} // namespace

bool startsKeyPicture(Codec codec, const QByteArray &data)
{
    if (codec == Codec::Other)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const int n = data.size();
    // Every NAL unit follows a 00 00 01 start code (a four-byte one ends the same way).
    for (int i = 0; i + 3 < n; ++i) {
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            if (isKeyUnit(codec, p[i + 3]))
                return true;
            i += 2;
        }
    }
    return false;
}

bool isKeyPacket(const AVPacket &packet, int codecId)
{
    if (packet.flags & AV_PKT_FLAG_KEY)
        return true;
    const Codec codec = codecId == AV_CODEC_ID_H264   ? Codec::H264
                        : codecId == AV_CODEC_ID_HEVC ? Codec::H265
                                                      : Codec::Other;
    return startsKeyPicture(
        codec, QByteArray::fromRawData(reinterpret_cast<const char *>(packet.data), packet.size));
}

} // namespace KeyPicture
