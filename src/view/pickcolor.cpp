/*
 * Converts a picking index to an opaque colour and back by shifts: 0x010203 packs to 0x010203ff
 * and decodes to 0x010203.
 */
#include "pickcolor.h"

namespace PickColor {

Rgba encode(int index)
{
    return { quint8((index >> 16) & 0xff), quint8((index >> 8) & 0xff), quint8(index & 0xff), 255 };
}

int decode(quint32 pixel)
{
    return int((pixel >> 8) & 0xffffffu);
}

quint32 pack(Rgba colour)
{
    return (quint32(colour.r) << 24) | (quint32(colour.g) << 16) | (quint32(colour.b) << 8)
        | quint32(colour.a);
}

} // namespace PickColor
