#pragma once

#include <QtGlobal>

// Colour-index picking: an index is drawn as a flat colour, three bytes of
// it, and read back from one pixel. Reading the pixel as one 32-bit value
// (GL_RGBA, GL_UNSIGNED_INT_8_8_8_8: red in the high byte) and drawing with
// dithering, multisampling and blending off makes every index up to 2^24 - 2
// come back exactly.
namespace PickColor {

struct Rgba
{
    quint8 r, g, b, a;
};

// The background after a white clear: no index.
constexpr int None = 0xffffff;

// (index >> 16, index >> 8, index) with the low 8 bits of each, alpha 255.
Rgba encode(int index);
// The index a read pixel shows; None for white.
int decode(quint32 pixel);
// The 32-bit value an encoded colour reads back as.
quint32 pack(Rgba colour);

} // namespace PickColor
