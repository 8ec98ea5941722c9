// Format decoding and encoding for the extension library.
#include "platform/d3dx/d3dx_pixels.h"

#include "platform/byteorder.h"
#include "platform/d3d/d3d_half.h"

#include <cmath>
#include <cstring>

namespace platd3dx {

namespace {

// Divides by the largest value the field holds, so all bits set gives exactly 1 and zero gives 0:
// 16 in a 5-bit field is 16 / 31, about 0.516. The caller must have masked value down to bits
// already; higher bits would push the result past 1.
float Unorm(uint32_t value, int bits) { return (float)value / (float)((1u << bits) - 1); }

// The clamp comes before the scaling because the encoders shift these results side by side into
// one word, where a value above 1 would spill into the neighbouring channel. lrintf rounds to
// nearest in the default rounding mode, ties to even: 0.5 at 5 bits is 15.5 and becomes 16.
uint32_t ToUnorm(float value, int bits) {
    float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return (uint32_t)lrintf(v * (float)((1u << bits) - 1));
}

// A little-endian pixel word of 2 or 4 bytes.
uint32_t Read(const uint8_t* p, int bytes) { return bytes == 4 ? PlatReadLe32(p) : PlatReadLe16(p); }

// For 2 bytes the upper half of v is dropped, so the caller has to pack all its fields into the
// low 16 bits.
void Write(uint8_t* p, uint32_t v, int bytes) {
    if (bytes == 4) PlatWriteLe32(p, v);
    else PlatWriteLe16(p, (uint16_t)v);
}

int IsBlock(D3DFORMAT f) {
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// One pixel of an uncompressed format.
int DecodePixel(const uint8_t* p, D3DFORMAT f, float* o) {
    // Each case fills all four of o as red, green, blue, alpha. Channels the format lacks get a
    // fixed value: colour 0 and alpha 1, except that L8 and A8L8 copy their one value into all
    // three colours. An unlisted format returns 0 with o untouched, which is what CanConvert
    // relies on.
    uint32_t v;
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        v = Read(p, 4);
        o[0] = Unorm((v >> 16) & 0xFF, 8), o[1] = Unorm((v >> 8) & 0xFF, 8), o[2] = Unorm(v & 0xFF, 8);
        o[3] = f == D3DFMT_A8R8G8B8 ? Unorm(v >> 24, 8) : 1.0f;
        return 1;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
        v = Read(p, 4);
        o[0] = Unorm(v & 0xFF, 8), o[1] = Unorm((v >> 8) & 0xFF, 8), o[2] = Unorm((v >> 16) & 0xFF, 8);
        o[3] = f == D3DFMT_A8B8G8R8 ? Unorm(v >> 24, 8) : 1.0f;
        return 1;
    // Three bytes fit neither width of Read, so the channels are taken byte by byte, blue stored
    // first.
    case D3DFMT_R8G8B8:
        o[0] = Unorm(p[2], 8), o[1] = Unorm(p[1], 8), o[2] = Unorm(p[0], 8), o[3] = 1.0f;
        return 1;
    case D3DFMT_R5G6B5:
        v = Read(p, 2);
        o[0] = Unorm(v >> 11, 5), o[1] = Unorm((v >> 5) & 0x3F, 6), o[2] = Unorm(v & 0x1F, 5), o[3] = 1.0f;
        return 1;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        v = Read(p, 2);
        o[0] = Unorm((v >> 10) & 0x1F, 5), o[1] = Unorm((v >> 5) & 0x1F, 5), o[2] = Unorm(v & 0x1F, 5);
        o[3] = f == D3DFMT_A1R5G5B5 ? (float)(v >> 15) : 1.0f;
        return 1;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        v = Read(p, 2);
        o[0] = Unorm((v >> 8) & 0xF, 4), o[1] = Unorm((v >> 4) & 0xF, 4), o[2] = Unorm(v & 0xF, 4);
        o[3] = f == D3DFMT_A4R4G4B4 ? Unorm(v >> 12, 4) : 1.0f;
        return 1;
    case D3DFMT_A8: o[0] = o[1] = o[2] = 0.0f, o[3] = Unorm(p[0], 8); return 1;
    case D3DFMT_L8: o[0] = o[1] = o[2] = Unorm(p[0], 8), o[3] = 1.0f; return 1;
    case D3DFMT_A8L8: o[0] = o[1] = o[2] = Unorm(p[0], 8), o[3] = Unorm(p[1], 8); return 1;
    case D3DFMT_A16B16G16R16:
        for (int i = 0; i < 4; ++i) o[i] = Unorm(Read(p + 2 * i, 2), 16);
        return 1;
    // The float formats are passed on unscaled, so an image decoded from them may hold values
    // below 0 or above 1.
    case D3DFMT_R16F: o[0] = platd3d::FloatFromHalf((uint16_t)Read(p, 2)), o[1] = o[2] = 0.0f, o[3] = 1.0f; return 1;
    case D3DFMT_G16R16F:
        o[0] = platd3d::FloatFromHalf((uint16_t)Read(p, 2)), o[1] = platd3d::FloatFromHalf((uint16_t)Read(p + 2, 2)), o[2] = 0.0f;
        o[3] = 1.0f;
        return 1;
    case D3DFMT_A16B16G16R16F:
        for (int i = 0; i < 4; ++i) o[i] = platd3d::FloatFromHalf((uint16_t)Read(p + 2 * i, 2));
        return 1;
    case D3DFMT_R32F: memcpy(o, p, 4), o[1] = o[2] = 0.0f, o[3] = 1.0f; return 1;
    case D3DFMT_G32R32F: memcpy(o, p, 8), o[2] = 0.0f, o[3] = 1.0f; return 1;
    case D3DFMT_A32B32G32R32F: memcpy(o, p, 16); return 1;
    default: return 0;
    }
}

// The inverse of DecodePixel, taking c as red, green, blue, alpha. It must list the same formats:
// CanConvert only tries the decoder, and Encode ignores the result returned here, so a format
// known to one side alone would pass the test and write nothing.
int EncodePixel(const float* c, D3DFORMAT f, uint8_t* p) {
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: {
        // Unused alpha bits are written as ones, here and in the other X formats, so the same
        // bytes read as the matching A format come out opaque.
        uint32_t a = f == D3DFMT_A8R8G8B8 ? ToUnorm(c[3], 8) : 0xFF;
        Write(p, (a << 24) | (ToUnorm(c[0], 8) << 16) | (ToUnorm(c[1], 8) << 8) | ToUnorm(c[2], 8), 4);
        return 1;
    }
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: {
        uint32_t a = f == D3DFMT_A8B8G8R8 ? ToUnorm(c[3], 8) : 0xFF;
        Write(p, (a << 24) | (ToUnorm(c[2], 8) << 16) | (ToUnorm(c[1], 8) << 8) | ToUnorm(c[0], 8), 4);
        return 1;
    }
    case D3DFMT_R8G8B8:
        p[0] = (uint8_t)ToUnorm(c[2], 8), p[1] = (uint8_t)ToUnorm(c[1], 8), p[2] = (uint8_t)ToUnorm(c[0], 8);
        return 1;
    case D3DFMT_R5G6B5: Write(p, (ToUnorm(c[0], 5) << 11) | (ToUnorm(c[1], 6) << 5) | ToUnorm(c[2], 5), 2); return 1;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        // The single alpha bit is set from one half upwards, the same limit EncodeBlock uses to
        // tell opaque DXT1 pixels from transparent ones.
        uint32_t a = f == D3DFMT_A1R5G5B5 ? (c[3] >= 0.5f ? 1u : 0u) : 1u;
        Write(p, (a << 15) | (ToUnorm(c[0], 5) << 10) | (ToUnorm(c[1], 5) << 5) | ToUnorm(c[2], 5), 2);
        return 1;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        uint32_t a = f == D3DFMT_A4R4G4B4 ? ToUnorm(c[3], 4) : 0xF;
        Write(p, (a << 12) | (ToUnorm(c[0], 4) << 8) | (ToUnorm(c[1], 4) << 4) | ToUnorm(c[2], 4), 2);
        return 1;
    }
    case D3DFMT_A8: p[0] = (uint8_t)ToUnorm(c[3], 8); return 1;
    // Luminance is the plain mean of the three channels without weights: pure red (1, 0, 0) gives
    // 1 / 3 and is stored as 85. The mean is taken before the clamp in ToUnorm, so one channel
    // above 1 can still lift the result.
    case D3DFMT_L8: p[0] = (uint8_t)ToUnorm((c[0] + c[1] + c[2]) / 3.0f, 8); return 1;
    case D3DFMT_A8L8:
        p[0] = (uint8_t)ToUnorm((c[0] + c[1] + c[2]) / 3.0f, 8), p[1] = (uint8_t)ToUnorm(c[3], 8);
        return 1;
    case D3DFMT_A16B16G16R16:
        for (int i = 0; i < 4; ++i) Write(p + 2 * i, ToUnorm(c[i], 16), 2);
        return 1;
    case D3DFMT_R16F: Write(p, platd3d::HalfFromFloat(c[0]), 2); return 1;
    case D3DFMT_G16R16F: Write(p, platd3d::HalfFromFloat(c[0]), 2), Write(p + 2, platd3d::HalfFromFloat(c[1]), 2); return 1;
    case D3DFMT_A16B16G16R16F:
        for (int i = 0; i < 4; ++i) Write(p + 2 * i, platd3d::HalfFromFloat(c[i]), 2);
        return 1;
    case D3DFMT_R32F: memcpy(p, c, 4); return 1;
    case D3DFMT_G32R32F: memcpy(p, c, 8); return 1;
    case D3DFMT_A32B32G32R32F: memcpy(p, c, 16); return 1;
    default: return 0;
    }
}

void Colour565(uint32_t v, float* o) {
    o[0] = Unorm(v >> 11, 5), o[1] = Unorm((v >> 5) & 0x3F, 6), o[2] = Unorm(v & 0x1F, 5);
}

// The four colours of a colour block; three colours and transparent black when c0 <= c1 and allowed.
void ColourPalette(uint32_t c0, uint32_t c1, int threeAllowed, float palette[4][4]) {
    // The order of the end colours selects the mode, so they are compared as raw 565 words, not as
    // decoded colours. With c0 = 0xF800 (red) and c1 = 0 (black), entries 2 and 3 get red 2/3 and
    // 1/3; swapped, in a DXT1 block, entry 2 is red 1/2 and entry 3 is transparent black.
    Colour565(c0, palette[0]);
    Colour565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 1.0f;
    if (c0 > c1 || !threeAllowed) {
        for (int i = 0; i < 3; ++i) {
            palette[2][i] = (2 * palette[0][i] + palette[1][i]) / 3.0f;
            palette[3][i] = (palette[0][i] + 2 * palette[1][i]) / 3.0f;
        }
        palette[2][3] = palette[3][3] = 1.0f;
    } else {
        for (int i = 0; i < 3; ++i) palette[2][i] = (palette[0][i] + palette[1][i]) / 2.0f;
        palette[2][3] = 1.0f;
        palette[3][0] = palette[3][1] = palette[3][2] = palette[3][3] = 0.0f;
    }
}

// As with colours, the order of the ends selects the mode. With a0 > a1 the other six entries
// divide the range into sevenths: 255 and 0 give 6/7 for entry 2 down to 1/7 for entry 7.
// Otherwise four entries divide it into fifths, and entries 6 and 7 are fixed at 0 and 1.
void AlphaPalette(uint32_t a0, uint32_t a1, float palette[8]) {
    palette[0] = a0 / 255.0f;
    palette[1] = a1 / 255.0f;
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7.0f / 255.0f;
    } else {
        for (int i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5.0f / 255.0f;
        palette[6] = 0.0f;
        palette[7] = 1.0f;
    }
}

void DecodeBlock(const uint8_t* block, D3DFORMAT f, float out[16][4]) {
    // A DXT1 block is 8 bytes of colour alone; the others put 8 bytes of alpha before it. Within
    // the colour part come two 565 ends, then 16 two-bit indices, texel 0 in the lowest bits, rows
    // top first.
    const uint8_t* colour = f == D3DFMT_DXT1 ? block : block + 8;
    float palette[4][4];
    ColourPalette(Read(colour, 2), Read(colour + 2, 2), f == D3DFMT_DXT1, palette);
    uint32_t indices = Read(colour + 4, 4);
    // This copies the palette's alpha too, which is final for DXT1. For the other formats it is a
    // placeholder of 1 that the branches below replace, so they have to run after this loop.
    for (int i = 0; i < 16; ++i) memcpy(out[i], palette[(indices >> (2 * i)) & 3], sizeof out[i]);
    // DXT2 is read like DXT3 and DXT4 like DXT5: the colours come out as stored, with no division
    // by alpha. Here alpha is one nibble per texel, the even texel in the low half of its byte.
    if (f == D3DFMT_DXT2 || f == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) out[i][3] = Unorm((block[i / 2] >> (4 * (i & 1))) & 0xF, 4);
    } else if (f == D3DFMT_DXT4 || f == D3DFMT_DXT5) {
        float alpha[8];
        AlphaPalette(block[0], block[1], alpha);
        // The sixteen 3-bit indices take 48 bits and cross byte borders, so they are gathered into
        // one 64-bit value in which texel i starts at bit 3 * i.
        uint64_t bits = 0;
        memcpy(&bits, block + 2, 6);
        for (int i = 0; i < 16; ++i) out[i][3] = alpha[(bits >> (3 * i)) & 7];
    }
}

// Squared and over colour only; alpha is left out because the callers settle it separately. The
// square root is not needed to compare distances.
float Distance(const float* a, const float* b) {
    float d = 0;
    for (int i = 0; i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

// A simple encoder: the block's colour bounding box gives the two end colours.
void EncodeBlock(const float in[16][4], D3DFORMAT f, uint8_t* block) {
    // The box starts inside out so that the first pixel counted sets both corners. Transparent
    // DXT1 pixels are skipped, as their colour is never shown. If all 16 are transparent the
    // corners stay at white and black, which still gives c0 < c1 and so the mode that has a
    // transparent entry.
    float lo[3] = {1, 1, 1}, hi[3] = {0, 0, 0};
    int transparent = 0;
    for (int i = 0; i < 16; ++i) {
        if (f == D3DFMT_DXT1 && in[i][3] < 0.5f) {
            transparent = 1;
            continue;
        }
        for (int c = 0; c < 3; ++c) lo[c] = in[i][c] < lo[c] ? in[i][c] : lo[c], hi[c] = in[i][c] > hi[c] ? in[i][c] : hi[c];
    }
    uint32_t c0 = (ToUnorm(hi[0], 5) << 11) | (ToUnorm(hi[1], 6) << 5) | ToUnorm(hi[2], 5);
    uint32_t c1 = (ToUnorm(lo[0], 5) << 11) | (ToUnorm(lo[1], 6) << 5) | ToUnorm(lo[2], 5);
    // The order of the ends is what tells a DXT1 decoder the mode: c0 <= c1 is needed for index 3
    // to mean transparent. Swapping has to happen before the palette is built, because the indices
    // chosen below refer to the final order.
    if (transparent ? c0 > c1 : c0 < c1) {
        uint32_t t = c0;
        c0 = c1;
        c1 = t;
    }
    float palette[4][4];
    ColourPalette(c0, c1, f == D3DFMT_DXT1, palette);
    // An opaque DXT1 block of one colour has c0 == c1 and falls into three-colour mode, where
    // entry 3 is transparent black. Leaving that entry out of the search keeps dark opaque pixels
    // from turning transparent.
    int usable = (f == D3DFMT_DXT1 && c0 <= c1) ? 3 : 4;
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        if (transparent && in[i][3] < 0.5f) best = 3;
        else {
            float bestDistance = 1e30f;
            for (int k = 0; k < usable; ++k) {
                float d = Distance(in[i], palette[k]);
                if (d < bestDistance) bestDistance = d, best = k;
            }
        }
        indices |= (uint32_t)best << (2 * i);
    }
    uint8_t* colour = f == D3DFMT_DXT1 ? block : block + 8;
    Write(colour, c0, 2);
    Write(colour + 2, c1, 2);
    Write(colour + 4, indices, 4);
    if (f == D3DFMT_DXT2 || f == D3DFMT_DXT3) {
        // Cleared first, because the nibbles are joined in with an or and the destination may hold
        // old data.
        memset(block, 0, 8);
        for (int i = 0; i < 16; ++i) block[i / 2] |= (uint8_t)(ToUnorm(in[i][3], 4) << (4 * (i & 1)));
    } else if (f == D3DFMT_DXT4 || f == D3DFMT_DXT5) {
        // a0 collects the largest alpha and a1 the smallest, so after rounding q0 is never below
        // q1 and only equality needs care.
        float a0 = 0.0f, a1 = 1.0f;
        for (int i = 0; i < 16; ++i) a0 = in[i][3] > a0 ? in[i][3] : a0, a1 = in[i][3] < a1 ? in[i][3] : a1;
        uint32_t q0 = ToUnorm(a0, 8), q1 = ToUnorm(a1, 8);
        if (q0 == q1) {  // keep the eight-value mode, which needs a0 > a1
            // Moving just one end leaves the other exactly on the block's alpha. All 0 becomes the
            // pair 1, 0 and the pixels take index 1; all 255 becomes 255, 254 and they take index
            // 0.
            if (q0 < 255) ++q0;
            else --q1;
        }
        float alpha[8];
        AlphaPalette(q0, q1, alpha);
        uint64_t bits = 0;
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            float bestDistance = 2.0f;
            for (int k = 0; k < 8; ++k) {
                float d = fabsf(in[i][3] - alpha[k]);
                if (d < bestDistance) bestDistance = d, best = k;
            }
            bits |= (uint64_t)best << (3 * i);
        }
        block[0] = (uint8_t)q0;
        block[1] = (uint8_t)q1;
        memcpy(block + 2, &bits, 6);
    }
}

}  // namespace

int Image::Allocate(UINT w, UINT h) {
    // Earlier contents are lost: every value is set to 0, and pointers obtained from At before
    // this call must not be used afterwards. The size is widened to size_t before multiplying, so
    // large images do not overflow 32 bits where size_t is wider.
    width = w;
    height = h;
    rgba.assign((size_t)w * h * 4, 0.0f);
    return 1;
}

// Finds out by decoding one pixel of zeros, so the list of formats lives in DecodePixel alone. The
// scratch buffer has to hold the widest pixel, the 16 bytes of A32B32G32R32F.
int CanConvert(D3DFORMAT format) {
    if (IsBlock(format)) return 1;
    float c[4];
    uint8_t scratch[16] = {};
    return DecodePixel(scratch, format, c);
}

int Decode(const uint8_t* bits, UINT pitch, D3DFORMAT format, UINT width, UINT height, Image* out) {
    // Tested before Allocate, so a refused format leaves out as it was.
    if (!CanConvert(format)) return 0;
    out->Allocate(width, height);
    if (IsBlock(format)) {
        int blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        // Sizes are rounded up to whole blocks: a width of 5 reads two blocks per row, and the
        // texels at x = 5 to 7 are decoded but dropped by the bounds test below.
        for (UINT by = 0; by < (height + 3) / 4; ++by)
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
                float texels[16][4];
                DecodeBlock(bits + (size_t)by * pitch + (size_t)bx * blockBytes, format, texels);
                for (int i = 0; i < 16; ++i) {
                    UINT x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                    if (x < width && y < height) memcpy(out->At(x, y), texels[i], sizeof texels[i]);
                }
            }
        return 1;
    }
    // The result is used directly, so the format table has to hold an entry for each uncompressed
    // format that DecodePixel accepts, with a size that agrees with what it reads.
    int bpp = PlatD3DFormatFind(format)->bytesPerPixel;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) DecodePixel(bits + (size_t)y * pitch + (size_t)x * bpp, format, out->At(x, y));
    return 1;
}

int Encode(const Image& image, D3DFORMAT format, uint8_t* bits, UINT pitch) {
    if (!CanConvert(format)) return 0;
    if (IsBlock(format)) {
        int blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        for (UINT by = 0; by < (image.height + 3) / 4; ++by)
            for (UINT bx = 0; bx < (image.width + 3) / 4; ++bx) {
                float texels[16][4];
                for (int i = 0; i < 16; ++i) {
                    UINT x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                    // Blocks over the edge are filled by repeating the last column and row. With a
                    // width of 5 the second block's columns all come from x = 4, so the padding
                    // adds no foreign colours to the block's colour box.
                    x = x < image.width ? x : image.width - 1;
                    y = y < image.height ? y : image.height - 1;
                    memcpy(texels[i], image.At(x, y), sizeof texels[i]);
                }
                EncodeBlock(texels, format, bits + (size_t)by * pitch + (size_t)bx * blockBytes);
            }
        return 1;
    }
    int bpp = PlatD3DFormatFind(format)->bytesPerPixel;
    for (UINT y = 0; y < image.height; ++y)
        for (UINT x = 0; x < image.width; ++x) EncodePixel(image.At(x, y), format, bits + (size_t)y * pitch + (size_t)x * bpp);
    return 1;
}

// The list has to match what DecodeArgb and EncodeArgb handle: they do not check the format, and
// treat anything but DXT1 as 4-byte pixels.
int HasArgb(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

namespace {

#define PLAT_PIXELS_INLINE inline __attribute__((always_inline))

// A 5- or 6-bit channel of a 565 colour as 8 bits, rounded as the floating-point decode rounds it.
struct Expansions {
    // Filled at compile time, so expanding a channel is one table lookup. Adding half the divisor
    // rounds to nearest: five[16] is (16 * 255 + 15) / 31 = 132, where the exact quotient is about
    // 131.6.
    uint8_t five[32], six[64];
    constexpr Expansions() : five(), six() {
        for (uint32_t v = 0; v < 32; ++v) five[v] = uint8_t((v * 255 + 15) / 31);
        for (uint32_t v = 0; v < 64; ++v) six[v] = uint8_t((v * 255 + 31) / 63);
    }
};
constexpr Expansions kExpand;

// c must not exceed 16 bits, as c >> 11 indexes a table of 32 entries.
PLAT_PIXELS_INLINE uint32_t Argb565(uint32_t c) {
    return 0xFF000000u | uint32_t(kExpand.five[c >> 11]) << 16 | uint32_t(kExpand.six[(c >> 5) & 0x3F]) << 8 |
           kExpand.five[c & 0x1F];
}
PLAT_PIXELS_INLINE uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }
// The channels' weighted sum (wa * a + wb * b) / divisor, rounded, of two opaque colours.
PLAT_PIXELS_INLINE uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t divisor) {
    return 0xFF000000u | ((wa * Channel(a, 16) + wb * Channel(b, 16) + divisor / 2) / divisor) << 16 |
           ((wa * Channel(a, 8) + wb * Channel(b, 8) + divisor / 2) / divisor) << 8 |
           ((wa * Channel(a, 0) + wb * Channel(b, 0) + divisor / 2) / divisor);
}

// The four colours of a DXT1 block's two end colours (three and transparent black when c0 <= c1). The
// blocks of a picture repeat their end colours often (a ground of one colour): the last ones are kept.
struct Dxt1Palette {
    uint32_t c0 = 1, c1 = 0;  // a pair no block has with these colours: c0 > c1 and colour 0 black, 1 not
    uint32_t colours[4] = {};
    // The returned pointer refers to the object's own table, which a later call with another pair
    // overwrites, so the caller has to finish a block before asking for the next.
    PLAT_PIXELS_INLINE const uint32_t* Of(uint32_t e0, uint32_t e1) {
        if (e0 == c0 && e1 == c1) return colours;
        c0 = e0, c1 = e1;
        colours[0] = Argb565(e0);
        colours[1] = Argb565(e1);
        if (e0 > e1) {
            colours[2] = Mix(colours[0], colours[1], 2, 1, 3);
            colours[3] = Mix(colours[0], colours[1], 1, 2, 3);
        } else {
            colours[2] = Mix(colours[0], colours[1], 1, 1, 2);
            colours[3] = 0;
        }
        return colours;
    }
};

// A channel of 8 bits quantised to 5 or 6, rounded to nearest.
PLAT_PIXELS_INLINE uint32_t Quantise(uint32_t v, uint32_t top) { return (v * top + 127) / 255; }

// The integer counterpart of EncodeBlock for DXT1: the end colours the corners of the opaque pixels'
// colour box, each pixel the nearest of the block's colours. The colours lie on the line between the ends,
// so the nearest is the one nearest the pixel's projection onto that line: its position along it, in
// twelfths of the line's length, against the halfway marks between the colours.
void EncodeDxt1Block(const uint32_t in[16], uint8_t* block) {
    uint32_t rLo = 255, gLo = 255, bLo = 255, rHi = 0, gHi = 0, bHi = 0;
    bool transparent = false;
    for (int i = 0; i < 16; ++i) {
        const uint32_t pixel = in[i];
        if ((pixel >> 24) < 128) {
            transparent = true;
            continue;
        }
        const uint32_t r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
        rLo = r < rLo ? r : rLo, gLo = g < gLo ? g : gLo, bLo = b < bLo ? b : bLo;
        rHi = r > rHi ? r : rHi, gHi = g > gHi ? g : gHi, bHi = b > bHi ? b : bHi;
    }
    uint32_t c0 = Quantise(rHi, 31) << 11 | Quantise(gHi, 63) << 5 | Quantise(bHi, 31);
    uint32_t c1 = Quantise(rLo, 31) << 11 | Quantise(gLo, 63) << 5 | Quantise(bLo, 31);
    // Same rule as in EncodeBlock: a block with transparent pixels needs c0 <= c1 so that index 3
    // is transparent. After a swap c0 is the low corner, and the line below runs the other way.
    if (transparent ? c0 > c1 : c0 < c1) {
        const uint32_t t = c0;
        c0 = c1;
        c1 = t;
    }
    // Four colours (c0 > c1): c0, c1, then a third and two thirds of the way from c0; their places along
    // the line from c1 are 3, 0, 2 and 1 thirds. Three (c0 <= c1): c0, c1 and the middle, at 2, 0 and 1
    // halves, and 3 for transparent.
    const uint32_t p0 = Argb565(c0), p1 = Argb565(c1);
    // The ends are taken back from their 565 form, so pixels are measured against the colours a
    // decoder will produce and not against the unrounded corners of the box.
    const int r1 = int(Channel(p1, 16)), g1 = int(Channel(p1, 8)), b1 = int(Channel(p1, 0));
    const int dr = int(Channel(p0, 16)) - r1, dg = int(Channel(p0, 8)) - g1, db = int(Channel(p0, 0)) - b1;
    const int length = dr * dr + dg * dg + db * db;
    // The marks between the colours, in twelfths of the length: a pixel at or past a mark takes the colour
    // beyond it.
    const bool four = c0 > c1;
    // In twelfths all marks are whole numbers. Four colours lie at 0, 4, 8 and 12, with halfway
    // marks at 2, 6 and 10; three lie at 0, 6 and 12, with marks at 3 and 9. The third mark is
    // then set beyond any position: the largest is 12 * 3 * 255 * 255, about 2.3 million, which
    // also shows that int is wide enough.
    const int mark1 = four ? 2 * length : 3 * length, mark2 = four ? 6 * length : 9 * length,
              mark3 = four ? 10 * length : 0x7FFFFFFF;
    // Turns the number of marks passed, counted from c1 towards c0, into the block's index.
    static const uint32_t kFourIndex[4] = {1, 3, 2, 0}, kThreeIndex[4] = {1, 2, 0, 0};
    const uint32_t* order = four ? kFourIndex : kThreeIndex;
    uint32_t indices = 0;
    // When both ends are the same colour there is no line to project on, and the opaque pixels
    // keep index 0.
    if (length != 0) {
        for (int i = 0; i < 16; ++i) {
            const uint32_t pixel = in[i];
            const int along = 12 * ((int(Channel(pixel, 16)) - r1) * dr + (int(Channel(pixel, 8)) - g1) * dg +
                                    (int(Channel(pixel, 0)) - b1) * db);
            // For example, with c0 white and c1 black, length is 195075 and a grey of 100 lies at
            // 12 * 3 * 100 * 255 = 918000. That is past mark1 (390150) but not mark2 (1170450), so
            // the count is 1 and the index 3, the colour at 85.
            const uint32_t index = order[(along >= mark1) + (along >= mark2) + (along >= mark3)];
            indices |= index << (2 * i);
        }
    }
    // The loop above also gave transparent pixels an index; or-ing in 3 sets both bits and so
    // overrides whatever was there.
    if (transparent)
        for (int i = 0; i < 16; ++i)
            if ((in[i] >> 24) < 128) indices |= 3u << (2 * i);
    PlatWriteLe16(block, uint16_t(c0));
    PlatWriteLe16(block + 2, uint16_t(c1));
    PlatWriteLe32(block + 4, indices);
}

}  // namespace

void DecodeArgb(const uint8_t* bits, UINT pitch, D3DFORMAT format, UINT width, UINT height, uint32_t* out,
                size_t outStride) {
    if (format == D3DFMT_DXT1) {
        Dxt1Palette palette;
        for (UINT by = 0; by < (height + 3) / 4; ++by) {
            const uint8_t* block = bits + (size_t)by * pitch;
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx, block += 8) {
                const uint32_t* colours = palette.Of(PlatReadLe16(block), PlatReadLe16(block + 2));
                uint32_t indices = PlatReadLe32(block + 4);
                // Only texels inside the level are written, so out needs no room for whole blocks.
                // With a height of 6 the second block row writes 2 rows.
                const UINT rows = height - by * 4 < 4 ? height - by * 4 : 4, columns = width - bx * 4 < 4 ? width - bx * 4 : 4;
                uint32_t* to = out + (size_t)by * 4 * outStride + bx * 4;
                if (columns == 4) {
                    // Each row uses one byte of the indices, so shifting by 8 brings the next
                    // row's four indices to the bottom.
                    for (UINT y = 0; y < rows; ++y, to += outStride, indices >>= 8) {
                        to[0] = colours[indices & 3];
                        to[1] = colours[(indices >> 2) & 3];
                        to[2] = colours[(indices >> 4) & 3];
                        to[3] = colours[(indices >> 6) & 3];
                    }
                } else {
                    for (UINT y = 0; y < rows; ++y, to += outStride)
                        for (UINT x = 0; x < columns; ++x) to[x] = colours[(indices >> (8 * y + 2 * x)) & 3];
                }
            }
        }
        return;
    }
    // The unused byte of X8R8G8B8 may hold anything; or-ing in full alpha makes the pixels opaque,
    // while A8R8G8B8 keeps its own alpha.
    const uint32_t alpha = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    for (UINT y = 0; y < height; ++y) {
        const uint8_t* row = bits + (size_t)y * pitch;
        uint32_t* to = out + y * outStride;
        for (UINT x = 0; x < width; ++x) to[x] = PlatReadLe32(row + 4 * (size_t)x) | alpha;
    }
}

void EncodeArgb(const uint32_t* pixels, size_t stride, UINT width, UINT height, D3DFORMAT format, uint8_t* bits,
                UINT pitch) {
    if (format == D3DFMT_DXT1) {
        for (UINT by = 0; by < (height + 3) / 4; ++by)
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
                uint32_t texels[16];
                // Blocks wholly inside the level are copied row by row without clamping each
                // coordinate.
                if (bx * 4 + 4 <= width && by * 4 + 4 <= height) {
                    const uint32_t* from = pixels + (size_t)by * 4 * stride + bx * 4;
                    for (int y = 0; y < 4; ++y, from += stride) memcpy(texels + 4 * y, from, 4 * sizeof(uint32_t));
                } else {
                    // A block past the level's edge repeats its last row and column, as Encode does.
                    for (int i = 0; i < 16; ++i) {
                        UINT x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                        x = x < width ? x : width - 1;
                        y = y < height ? y : height - 1;
                        texels[i] = pixels[y * stride + x];
                    }
                }
                EncodeDxt1Block(texels, bits + (size_t)by * pitch + (size_t)bx * 8);
            }
        return;
    }
    const uint32_t alpha = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    for (UINT y = 0; y < height; ++y) {
        uint8_t* row = bits + (size_t)y * pitch;
        const uint32_t* from = pixels + y * stride;
        for (UINT x = 0; x < width; ++x) PlatWriteLe32(row + 4 * (size_t)x, from[x] | alpha);
    }
}

namespace {

// Two channels at a time, each in 16 bits: four 8-bit values and the rounding fit.
constexpr uint32_t kLanes = 0x00FF00FFu, kHalf = 0x00020002u;

// A lane's sum is at most 4 * 255 + 2 = 1022, so nothing carries into its neighbour. The shift by
// 2 does move the upper lane's low bits down into the lower one, and the mask removes them. Halves
// round up: 255, 255, 0, 0 gives 512 >> 2 = 128.
PLAT_PIXELS_INLINE uint32_t Average4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t even = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + kHalf;
    const uint32_t odd = (a >> 8 & kLanes) + (b >> 8 & kLanes) + (c >> 8 & kLanes) + (d >> 8 & kLanes) + kHalf;
    return (even >> 2 & kLanes) | (odd >> 2 & kLanes) << 8;
}

#undef PLAT_PIXELS_INLINE

}  // namespace

void HalveArgb(const uint32_t* in, size_t inStride, UINT width, UINT height, uint32_t* out, size_t outStride) {
    // An odd side is rounded down and its last row or column is not read: a width of 5 gives 2
    // pixels from columns 0 to 3. Both sides must be at least 1, since even a zero side would
    // still ask for one pixel of output.
    const UINT w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
    for (UINT y = 0; y < h; ++y) {
        const uint32_t* top = in + (2 * y < height ? 2 * y : height - 1) * inStride;
        // With a height of 1 this is the top row again. Counting the same pixels twice leaves the
        // average unchanged, so one formula serves for 2 x 1 as well; the single-column case below
        // repeats its pixel for the same reason.
        const uint32_t* bottom = in + (2 * y + 1 < height ? 2 * y + 1 : height - 1) * inStride;
        uint32_t* to = out + y * outStride;
        if (width > 1) {
            for (UINT x = 0; x < w; ++x) to[x] = Average4(top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]);
        } else {
            to[0] = Average4(top[0], top[0], bottom[0], bottom[0]);
        }
    }
}

void Resample(const Image& source, const RECT& rect, UINT width, UINT height, int average, Image* out) {
    // out is resized and cleared before source is read, so the two must be different images. The
    // rectangle is not clipped and has to lie inside source.
    out->Allocate(width, height);
    UINT sw = (UINT)(rect.right - rect.left), sh = (UINT)(rect.bottom - rect.top);
    for (UINT y = 0; y < height; ++y) {
        // The start is rounded down and the end up, so partly covered source rows count in full.
        // Shrinking 5 rows to 2 averages rows 0 to 2 and 2 to 4, row 2 entering both. The products
        // are 64-bit so that large sizes do not overflow.
        UINT y0 = (UINT)(((uint64_t)y * sh) / height), y1 = (UINT)(((uint64_t)(y + 1) * sh + height - 1) / height);
        // Without averaging the span is cut to its first row, and the same is done for columns, so
        // point sampling takes the top left pixel of the covered area.
        if (!average || y1 <= y0) y1 = y0 + 1;
        for (UINT x = 0; x < width; ++x) {
            UINT x0 = (UINT)(((uint64_t)x * sw) / width), x1 = (UINT)(((uint64_t)(x + 1) * sw + width - 1) / width);
            if (!average || x1 <= x0) x1 = x0 + 1;
            float sum[4] = {0, 0, 0, 0};
            for (UINT sy = y0; sy < y1; ++sy)
                for (UINT sx = x0; sx < x1; ++sx) {
                    const float* p = source.At(rect.left + sx, rect.top + sy);
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            float n = (float)((y1 - y0) * (x1 - x0));
            float* o = out->At(x, y);
            for (int c = 0; c < 4; ++c) o[c] = sum[c] / n;
        }
    }
}

}  // namespace platd3dx
