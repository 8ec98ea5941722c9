// Image loading (".dds" and ".bmp"), surface copy and mip filtering of the extension library. Every
// size and offset of an image is checked against its bytes before use.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/byteorder.h"
#include "platform/d3d/d3d_objects.h"
#include "platform/d3dx/d3dx_pixels.h"
#include "platform/d3dx9.h"
#include "platform/report.h"

using platd3d::MemCubeTexture;
using platd3d::MemSurface;
using platd3d::MemTexture;
using platd3dx::Image;

namespace {

// Turns the bytes of a DDS or bitmap file into texture levels, and copies, rescales and converts
// pixels between surfaces. Parse fills a Parsed with pointers to each face's levels; FillChain
// then gives each texture level its pixels through FillSurface, or through MakeLevel where the
// file holds no level of that size. D3DXFilterTexture runs the same MakeLevel over an existing
// texture. Parsed points into the caller's bytes, so these must stay in place until the chain is
// filled. Results are HRESULTs, and a texture whose filling fails is released before the call
// returns.
enum { kMaxSide = 16384, kMaxLevels = MemTexture::kMaxLevels };

// Counts the levels down to 1 x 1, halving each side with rounding down until it is 1. An 8 x 2
// image goes 8x2, 4x1, 2x1, 1x1 and so gives 4.
UINT FullChain(UINT w, UINT h) {
    UINT n = 1;
    while (w > 1 || h > 1) w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1, ++n;
    return n;
}

// The length of a side at a level, never below 1: a side of 5 is 2 at level 1 and 1 at level 2,
// and at level 3 the shift gives 0, which becomes 1. The level must stay below 32 for the shift to
// be defined.
UINT Side(UINT size, UINT level) {
    UINT s = size >> level;
    return s ? s : 1;
}

// An image file's levels, pointing into the file's bytes (or into `converted` for bitmaps).
struct Parsed {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0, levels = 1, faces = 1;
    DWORD fileFormat = D3DXIFF_DDS;
    // Indexed by face, then level. Entries beyond `faces` and `levels` stay null, so both counts
    // must be respected when reading.
    const uint8_t* data[6][kMaxLevels] = {};
    UINT pitch[6][kMaxLevels] = {};
    // Owns the pixels that data[0][0] points to for a bitmap and stays empty for a DDS image. A
    // copied Parsed would still point into the buffer of the one it was copied from.
    std::vector<uint8_t> converted;
};

// DDS header fields, as offsets from the start of the file (after the 4-byte magic).
enum {
    kDdsFlags = 8,
    kDdsHeight = 12,
    kDdsWidth = 16,
    kDdsMipCount = 28,
    kDdsPixelFormat = 76,
    kDdsCaps2 = 112,
    kDdsHeaderEnd = 128,
};
enum : uint32_t {
    kDdsdMipCount = 0x20000,
    kDdpfAlphaPixels = 0x1,
    kDdpfAlpha = 0x2,
    kDdpfFourCC = 0x4,
    kDdpfRgb = 0x40,
    kDdpfLuminance = 0x20000,
    kCaps2Cubemap = 0x200,
    kCaps2AllFaces = 0xFC00,
    kCaps2Volume = 0x200000,
};

// Maps the 32-byte pixel format block to a format by exact match of bit count and channel masks; a
// layout that is not listed gives D3DFMT_UNKNOWN, which ParseDds reports. An alpha variant needs
// both the alpha flag and the expected alpha mask, otherwise the X variant with ignored alpha is
// chosen.
D3DFORMAT DdsFormat(const uint8_t* pf) {
    uint32_t flags = PlatReadLe32(pf + 4), fourCC = PlatReadLe32(pf + 8), bits = PlatReadLe32(pf + 12);
    uint32_t r = PlatReadLe32(pf + 16), g = PlatReadLe32(pf + 20), b = PlatReadLe32(pf + 24), a = PlatReadLe32(pf + 28);
    int alpha = (flags & kDdpfAlphaPixels) != 0;
    if (flags & kDdpfFourCC) {
        // The four-character code is looked up directly as a format number. Depth and index
        // formats are known to the table too but hold no image, so they are turned away here.
        const PlatD3DFormatInfo* info = PlatD3DFormatFind(fourCC);
        return info && !info->isDepth && fourCC != D3DFMT_INDEX16 && fourCC != D3DFMT_INDEX32 ? fourCC : D3DFMT_UNKNOWN;
    }
    if (flags & kDdpfRgb) {
        if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)
            return alpha && a == 0xFF000000u ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        if (bits == 32 && r == 0xFF && g == 0xFF00 && b == 0xFF0000)
            return alpha && a == 0xFF000000u ? D3DFMT_A8B8G8R8 : D3DFMT_X8B8G8R8;
        if (bits == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return D3DFMT_R8G8B8;
        if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) return D3DFMT_R5G6B5;
        if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F)
            return alpha && a == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
        if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF) return alpha && a == 0xF000 ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
        return D3DFMT_UNKNOWN;
    }
    if ((flags & kDdpfLuminance) && bits == 8) return D3DFMT_L8;
    if ((flags & kDdpfLuminance) && bits == 16 && alpha) return D3DFMT_A8L8;
    if ((flags & kDdpfAlpha) && bits == 8) return D3DFMT_A8;
    return D3DFMT_UNKNOWN;
}

HRESULT ParseDds(const uint8_t* d, UINT size, Parsed* out) {
    // The size test comes first because the other two read the header. 124 is the header's own
    // size without the 4-byte magic, which together make the 128 bytes where the pixels start.
    if (size < kDdsHeaderEnd || PlatReadLe32(d + 4) != 124 || PlatReadLe32(d + kDdsPixelFormat) != 32) {
        PLAT_ERROR("D3DX - the DDS image of %u bytes has no valid header", size);
        return D3DXERR_INVALIDDATA;
    }
    UINT width = PlatReadLe32(d + kDdsWidth), height = PlatReadLe32(d + kDdsHeight);
    // The level count only means something when its flag is set; without the flag, or with a count
    // of 0, the image has one level.
    UINT levels = (PlatReadLe32(d + kDdsFlags) & kDdsdMipCount) ? PlatReadLe32(d + kDdsMipCount) : 1;
    uint32_t caps2 = PlatReadLe32(d + kDdsCaps2);
    if (levels == 0) levels = 1;
    // These limits keep the level index within the Parsed arrays and the sides small enough for
    // the size sums further down. A 4 x 4 image may have at most 3 levels.
    if (!width || !height || width > kMaxSide || height > kMaxSide || levels > FullChain(width, height) ||
        levels > kMaxLevels) {
        PLAT_ERROR("D3DX - the DDS image says %ux%u with %u levels", width, height, levels);
        return D3DXERR_INVALIDDATA;
    }
    if (caps2 & kCaps2Volume) {
        PLAT_ERROR("D3DX - volume DDS images are not supported");
        return D3DXERR_INVALIDDATA;
    }
    UINT faces = 1;
    if (caps2 & kCaps2Cubemap) {
        // A partial cube is refused because the pixel data is walked as six complete faces, and
        // the sides must be equal because a cube texture is created from a single edge length.
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height) {
            PLAT_ERROR("D3DX - the DDS cube map lacks faces or is not square");
            return D3DXERR_INVALIDDATA;
        }
        faces = 6;
    }
    D3DFORMAT format = DdsFormat(d + kDdsPixelFormat);
    if (format == D3DFMT_UNKNOWN) {
        PLAT_ERROR("D3DX - the pixel format of the DDS image is not supported");
        return D3DXERR_INVALIDDATA;
    }
    // Levels lie without gaps, face by face, each face with its whole chain before the next
    // begins. With levels of 64, 16 and 4 bytes, face 0 starts at 128 and face 1 at 212.
    uint64_t offset = kDdsHeaderEnd;
    for (UINT face = 0; face < faces; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            UINT w = Side(width, level), h = Side(height, level);
            // The sizes come from the format and the level's sides; the pitch field of the header
            // is not consulted. Block formats have fewer rows than pixels in height, hence the
            // separate row count.
            uint64_t rowBytes = PlatD3DRowBytes(format, w);
            uint64_t bytes = rowBytes * PlatD3DRowCount(format, h);
            // The sum is made in 64 bits, so a large level cannot wrap around and pass the test.
            // Only after it are the pointers stored.
            if (offset + bytes > size) {
                PLAT_ERROR("D3DX - the DDS image is truncated: level %u of face %u needs %u bytes at offset %u, the "
                           "image has %u",
                           level, face, (UINT)bytes, (UINT)offset, size);
                return D3DXERR_INVALIDDATA;
            }
            out->data[face][level] = d + offset;
            out->pitch[face][level] = (UINT)rowBytes;
            offset += bytes;
        }
    }
    out->format = format;
    out->width = width;
    out->height = height;
    out->levels = levels;
    out->faces = faces;
    out->fileFormat = D3DXIFF_DDS;
    return D3D_OK;
}

// Bitmaps become tightly packed X8R8G8B8 rows, top row first; A8R8G8B8 when the header gives an alpha mask.
HRESULT ParseBmp(const uint8_t* d, UINT size, Parsed* out) {
    enum { kFileHeader = 14, kInfoHeader = 40 };
    // The info header states its own length, which may exceed 40 bytes; the whole of it must lie
    // in the file, since the palette is located from its end.
    if (size < kFileHeader + kInfoHeader || PlatReadLe32(d + 14) < kInfoHeader || kFileHeader + (uint64_t)PlatReadLe32(d + 14) > size) {
        PLAT_ERROR("D3DX - the bitmap of %u bytes has no valid header", size);
        return D3DXERR_INVALIDDATA;
    }
    uint32_t pixelOffset = PlatReadLe32(d + 10), headerSize = PlatReadLe32(d + 14);
    int32_t width = (int32_t)PlatReadLe32(d + 18), height = (int32_t)PlatReadLe32(d + 22);
    uint32_t bits = PlatReadLe16(d + 28), compression = PlatReadLe32(d + 30), coloursUsed = PlatReadLe32(d + 46);
    int topDown = height < 0;
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart in 32 bits. A
    // negative height means that the top row is stored first.
    uint32_t rows = topDown ? (uint32_t)(-(int64_t)height) : (uint32_t)height;
    // Accepts one plane, the listed depths, and either plain pixels (0) or pixels with explicit
    // channel masks (3), the latter only for 16 and 32 bits. Run-length compressed bitmaps end
    // here.
    if (width <= 0 || rows == 0 || width > kMaxSide || rows > kMaxSide || PlatReadLe16(d + 26) != 1 ||
        !(bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) ||
        !(compression == 0 || (compression == 3 && (bits == 16 || bits == 32)))) {
        PLAT_ERROR("D3DX - the bitmap (%dx%d, %u bits, compression %u) is not supported", (int)width, (int)height, bits,
                   compression);
        return D3DXERR_INVALIDDATA;
    }
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes for 9 bytes of colour.
    uint64_t stride = (((uint64_t)width * bits + 31) / 32) * 4;
    if ((uint64_t)pixelOffset + stride * rows > size) {
        PLAT_ERROR("D3DX - the bitmap is truncated: %u rows of %u bytes at offset %u, the file has %u", rows,
                   (UINT)stride, pixelOffset, size);
        return D3DXERR_INVALIDDATA;
    }
    const uint8_t* palette = nullptr;
    uint32_t paletteCount = 0;
    if (bits <= 8) {
        // A count of 0 stands for the full palette, 16 entries at 4 bits and 256 at 8. The count
        // is therefore at least 1, which the fallback to entry 0 further down relies on.
        paletteCount = coloursUsed ? coloursUsed : (1u << bits);
        uint64_t paletteStart = (uint64_t)kFileHeader + headerSize;
        if (paletteCount > (1u << bits) || paletteStart + 4ull * paletteCount > size) {
            PLAT_ERROR("D3DX - the bitmap's palette of %u colours lies outside the file", paletteCount);
            return D3DXERR_INVALIDDATA;
        }
        palette = d + paletteStart;
    }
    // These 5-5-5 masks apply to 16-bit bitmaps without masks of their own; compression 3 replaces
    // them.
    uint32_t redMask = 0x7C00, greenMask = 0x3E0, blueMask = 0x1F, alphaMask = 0;
    if (compression == 3) {
        // With a 40-byte header the three masks follow it, and in longer headers they are fields
        // at the same offsets, so one position, 54, serves both. The earlier header test alone
        // covers only the first 54 bytes.
        if ((uint64_t)kFileHeader + kInfoHeader + 12 > size) {
            PLAT_ERROR("D3DX - the bitmap's colour masks lie outside the file");
            return D3DXERR_INVALIDDATA;
        }
        redMask = PlatReadLe32(d + 54), greenMask = PlatReadLe32(d + 58), blueMask = PlatReadLe32(d + 62);
        // Headers of 56 bytes and more (versions 4 and 5 among them) also give an alpha mask.
        if (headerSize >= 56) alphaMask = PlatReadLe32(d + 66);
    }
    out->converted.assign((size_t)width * rows * 4, 0);
    for (uint32_t y = 0; y < rows; ++y) {
        // Output rows run from the top. For a bottom-up file of 3 rows, y = 0 reads stored row 2
        // and y = 2 reads stored row 0.
        const uint8_t* row = d + pixelOffset + stride * (topDown ? y : rows - 1 - y);
        uint8_t* o = &out->converted[(size_t)y * width * 4];
        for (int32_t x = 0; x < width; ++x, o += 4) {
            uint32_t r = 0, g = 0, b = 0, a = 0xFF;
            if (bits <= 8) {
                // At 4 bits the left pixel of each pair is in the high half of the byte: x = 0
                // shifts by 4, x = 1 by 0.
                uint32_t index = bits == 8 ? row[x] : ((row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF);
                // A palette may be shorter than the index range, so an index past its end takes
                // the first colour instead of reading beyond it.
                if (index >= paletteCount) index = 0;
                b = palette[4 * index], g = palette[4 * index + 1], r = palette[4 * index + 2];
            } else if (bits == 24) {
                b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            } else if (bits == 32 && compression == 0) {
                // The fourth byte is ignored and alpha stays 255, in keeping with the X8R8G8B8
                // format that is reported.
                b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
            } else {
                uint32_t v = bits == 16 ? PlatReadLe16(row + 2 * x) : PlatReadLe32(row + 4 * x);
                // Stretches a masked field to 0..255 by its own maximum. For mask 0x7E0 the shift
                // is 5 and the maximum 63, so a field of 32 gives 32 * 255 / 63 = 129. The product
                // needs 64 bits for wide masks, and a zero mask returns early because
                // __builtin_ctz is undefined for 0.
                auto channel = [v](uint32_t mask) -> uint32_t {
                    if (!mask) return 0;
                    int shift = __builtin_ctz(mask);
                    uint64_t max = mask >> shift;
                    return (uint32_t)(((uint64_t)(v & mask) >> shift) * 255 / max);
                };
                r = channel(redMask), g = channel(greenMask), b = channel(blueMask);
                if (alphaMask) a = channel(alphaMask);
            }
            // Blue comes first in memory, which read as a little-endian word is the A8R8G8B8
            // order.
            o[0] = (uint8_t)b, o[1] = (uint8_t)g, o[2] = (uint8_t)r, o[3] = (uint8_t)a;
        }
    }
    out->format = alphaMask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    out->width = (UINT)width;
    out->height = rows;
    out->levels = 1;
    out->faces = 1;
    out->fileFormat = D3DXIFF_BMP;
    out->data[0][0] = out->converted.data();
    out->pitch[0][0] = (UINT)width * 4;
    return D3D_OK;
}

// Chooses the parser by the leading magic bytes and not by a file name; the 4-byte minimum covers
// that comparison, and each parser checks its own header length.
HRESULT Parse(const void* data, UINT size, Parsed* out) {
    const uint8_t* d = (const uint8_t*)data;
    if (!d || size < 4) {
        PLAT_ERROR("D3DX - an image of %u bytes is too short", size);
        return D3DXERR_INVALIDDATA;
    }
    if (memcmp(d, "DDS ", 4) == 0) return ParseDds(d, size, out);
    if (d[0] == 'B' && d[1] == 'M') return ParseBmp(d, size, out);
    PLAT_ERROR("D3DX - the image is neither a DDS image nor a bitmap");
    return D3DXERR_INVALIDDATA;
}

// The A8R8G8B8 words of an A8R8G8B8 level and their rows' stride in words; null for any other format.
uint32_t* ArgbWords(const MemSurface* s, uint8_t* pixels, size_t* stride) {
    // A pitch that is no multiple of 4 cannot be expressed in words, so it also gives null.
    // `stride` is left unset then, and callers fall back to a separate buffer with DecodeArgb or
    // EncodeArgb.
    if (s->desc.Format != D3DFMT_A8R8G8B8 || s->pitch % 4 != 0) return nullptr;
    *stride = s->pitch / 4;
    return reinterpret_cast<uint32_t*>(pixels);
}

// Fills a surface from an image level: a straight row copy when size and format match, through 8-bit
// pixels between two formats that have them, else through the floating-point image.
HRESULT FillSurface(MemSurface* s, const uint8_t* data, UINT pitch, D3DFORMAT format, UINT width, UINT height,
                    int average) {
    // A target's memory that cannot be had, here or in the level the data comes from, is reported there.
    uint8_t* pixels = data ? s->Pixels() : nullptr;
    // Null data ends here as well, which is how a failed Pixels() of the level above, passed on by
    // MakeLevel, becomes an error.
    if (!pixels) return E_OUTOFMEMORY;
    if (format == s->desc.Format && width == s->desc.Width && height == s->desc.Height) {
        UINT rowBytes = PlatD3DRowBytes(format, width);
        // Copied row by row because file and surface may pad their rows differently; only rowBytes
        // of each row are pixels.
        for (UINT r = 0; r < s->rows; ++r) memcpy(pixels + (size_t)r * s->pitch, data + (size_t)r * pitch, rowBytes);
        return D3D_OK;
    }
    if (width == s->desc.Width && height == s->desc.Height && platd3dx::HasArgb(format) &&
        platd3dx::HasArgb(s->desc.Format)) {
        size_t stride = 0;
        // An A8R8G8B8 target is decoded straight into its own memory; other targets need the
        // intermediate words below.
        if (uint32_t* words = ArgbWords(s, pixels, &stride)) {
            platd3dx::DecodeArgb(data, pitch, format, width, height, words, stride);
            return D3D_OK;
        }
        std::vector<uint32_t> argb((size_t)width * height);
        platd3dx::DecodeArgb(data, pitch, format, width, height, argb.data(), width);
        platd3dx::EncodeArgb(argb.data(), width, width, height, s->desc.Format, pixels, s->pitch);
        return D3D_OK;
    }
    Image decoded, scaled;
    // Both directions are tested before anything is written, so an unsupported pair leaves the
    // surface's pixels as they were.
    if (!platd3dx::Decode(data, pitch, format, width, height, &decoded) || !platd3dx::CanConvert(s->desc.Format)) {
        PLAT_ERROR("D3DX - format %u cannot be converted to format %u", format, s->desc.Format);
        return D3DERR_NOTAVAILABLE;
    }
    const Image* source = &decoded;
    if (width != s->desc.Width || height != s->desc.Height) {
        platd3dx::Resample(decoded, RECT{0, 0, (LONG)width, (LONG)height}, s->desc.Width, s->desc.Height, average,
                           &scaled);
        source = &scaled;
    }
    platd3dx::Encode(*source, s->desc.Format, pixels, s->pitch);
    return D3D_OK;
}

// The 8-bit pixels of the level made last, which the next level is made from: the level's own words
// where it is an A8R8G8B8 level, else a copy.
struct MadeLevel {
    // Tells whose pixels are held; MakeLevel compares it with the level above and reads that level
    // afresh when they differ.
    const MemSurface* surface = nullptr;
    // Points into the surface's own memory or into `copy`, so it holds only while neither is moved
    // or freed. `stride` counts words, not bytes.
    const uint32_t* pixels = nullptr;
    size_t stride = 0;
    std::vector<uint32_t> copy;
};

// One side of a level the half of the level above's (a side of 1 stays 1).
bool Halves(UINT above, UINT side) { return above == 1 ? side == 1 : above % 2 == 0 && side == above / 2; }

// Makes a mip level from the level above it, averaging each 2 x 2 of its pixels. Between formats with 8-bit
// pixels the level above is read once and each level is made from the pixels of the level made before it
// (not from that level as encoded again); other formats and sizes go through the floating-point image of
// the level above.
HRESULT MakeLevel(MemSurface* above, MemSurface* s, MadeLevel* made) {
    uint8_t* abovePixels = above->Pixels();
    const UINT aw = above->desc.Width, ah = above->desc.Height, w = s->desc.Width, h = s->desc.Height;
    // The fast path needs both sides to halve exactly. A side of 5 going to 2 is odd and takes the
    // slower path, which resamples.
    if (platd3dx::HasArgb(above->desc.Format) && platd3dx::HasArgb(s->desc.Format) && Halves(aw, w) &&
        Halves(ah, h)) {
        uint8_t* pixels = abovePixels ? s->PixelsToOverwrite() : nullptr;
        if (!pixels) return E_OUTOFMEMORY;
        // True for the first level made in a chain, and after a level that went through
        // FillSurface.
        if (made->surface != above) {
            made->pixels = ArgbWords(above, abovePixels, &made->stride);
            if (!made->pixels) {
                std::vector<uint32_t> read((size_t)aw * ah);
                platd3dx::DecodeArgb(abovePixels, above->pitch, above->desc.Format, aw, ah, read.data(), aw);
                // The swap hands the buffer over without copying. The pointer is taken afterwards,
                // from the vector that now owns the pixels.
                made->copy.swap(read);
                made->pixels = made->copy.data();
                made->stride = aw;
            }
        }
        size_t stride = 0;
        if (uint32_t* words = ArgbWords(s, pixels, &stride)) {
            platd3dx::HalveArgb(made->pixels, made->stride, aw, ah, words, stride);
            made->pixels = words;
            made->stride = stride;
        } else {
            // The source may be made->copy itself, so the half goes into a new buffer and is
            // swapped in only after it has been read and encoded.
            std::vector<uint32_t> half((size_t)w * h);
            platd3dx::HalveArgb(made->pixels, made->stride, aw, ah, half.data(), w);
            platd3dx::EncodeArgb(half.data(), w, w, h, s->desc.Format, pixels, s->pitch);
            made->copy.swap(half);
            made->pixels = made->copy.data();
            made->stride = w;
        }
        made->surface = s;
        return D3D_OK;
    }
    // Nothing made here is held as 8-bit pixels, so the next call has to read its level above from
    // the surface.
    made->surface = nullptr;
    return FillSurface(s, abovePixels, above->pitch, above->desc.Format, aw, ah, 1);
}

// Fills a chain of level surfaces from the parsed levels of one face; levels the file lacks are
// made from the level above.
HRESULT FillChain(MemSurface* const* levels, UINT count, const Parsed& p, UINT face, DWORD filter) {
    // Only the low byte selects the filter; higher bits are ignored. D3DX_DEFAULT has a low byte
    // of 0xFF, neither POINT nor NONE, and so averages.
    int average = (filter & 0xFF) != D3DX_FILTER_POINT && (filter & 0xFF) != D3DX_FILTER_NONE;
    MadeLevel made;
    for (UINT i = 0; i < count; ++i) {
        MemSurface* s = levels[i];
        HRESULT hr;
        // A file level is used only if its size is exactly that of the target level. For a 256 x
        // 256 file in a 128 x 128 texture, level 0 is scaled from the file's level 0, and level 1
        // (64) does not match the file's 128, so it is made from level 0.
        if (i < p.levels && Side(p.width, i) == s->desc.Width && Side(p.height, i) == s->desc.Height)
            hr = FillSurface(s, p.data[face][i], p.pitch[face][i], p.format, s->desc.Width, s->desc.Height, average);
        else if (i == 0)
            hr = FillSurface(s, p.data[face][0], p.pitch[face][0], p.format, p.width, p.height, average);
        else
            hr = MakeLevel(levels[i - 1], s, &made);
        if (FAILED(hr)) return hr;
    }
    return D3D_OK;
}

// Describes the image and not the texture made from it, so requested sizes do not show here. A
// palette bitmap is reported in the format it was converted to. A null `info` is allowed.
void FillInfo(const Parsed& p, D3DXIMAGE_INFO* info) {
    if (!info) return;
    info->Width = p.width;
    info->Height = p.height;
    info->Depth = 1;
    info->MipLevels = p.levels;
    info->Format = p.format;
    info->ResourceType = p.faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    info->ImageFileFormat = p.fileFormat;
}

// Zero and each of the special values give the file's own side; nothing is rounded to a power of
// two, so 100 stays 100.
UINT Requested(UINT value, UINT fromFile) {
    return value == 0 || value == D3DX_DEFAULT || value == D3DX_DEFAULT_NONPOW2 || value == D3DX_FROM_FILE ? fromFile
                                                                                                         : value;
}

// Zero asks CreateTexture for the full chain down to 1 x 1, so D3DX_DEFAULT is translated to it,
// while D3DX_FROM_FILE keeps the file's count.
UINT RequestedLevels(UINT levels, UINT fromFile) {
    if (levels == D3DX_FROM_FILE) return fromFile;
    if (levels == D3DX_DEFAULT) return 0;
    return levels;
}

// The surfaces of a base texture's level chains (one chain, or six for a cube).
int Chains(IDirect3DBaseTexture9* texture, MemSurface* const** chains, UINT* levelCount) {
    if (!texture) return 0;
    // The type decides the downcast, which goes through the matching interface. The returned
    // arrays belong to the texture and stay valid only as long as it does.
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
        MemCubeTexture* cube = static_cast<MemCubeTexture*>(static_cast<IDirect3DCubeTexture9*>(texture));
        for (int f = 0; f < 6; ++f) chains[f] = cube->faces[f];
        *levelCount = cube->levelCount;
        return 6;
    }
    MemTexture* plain = static_cast<MemTexture*>(static_cast<IDirect3DTexture9*>(texture));
    chains[0] = plain->levels;
    *levelCount = plain->levelCount;
    return 1;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    Parsed p;
    HRESULT hr = Parse(data, size, &p);
    if (SUCCEEDED(hr)) FillInfo(p, info);
    return hr;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR, D3DXIMAGE_INFO* info, void*,
                                            IDirect3DTexture9** texture) {
    // The result is nulled before any parsing, so after a later failure the caller holds no stale
    // pointer.
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    Parsed p;
    HRESULT hr = Parse(data, size, &p);
    if (FAILED(hr)) return hr;
    UINT w = Requested(width, p.width), h = Requested(height, p.height);
    D3DFORMAT f = format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE ? p.format : format;
    IDirect3DTexture9* made = nullptr;
    hr = device->CreateTexture(w, h, RequestedLevels(levels, p.levels), usage, f, pool, &made, nullptr);
    if (FAILED(hr)) return hr;
    MemTexture* t = static_cast<MemTexture*>(made);
    (void)mipFilter;
    // Uses the texture's real level count, since a request of 0 leaves the number to the device.
    // Face 0 is taken, so a cube map loaded here gives its first face.
    hr = FillChain(t->levels, t->levelCount, p, 0, filter);
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    // Raised once the levels are complete, and before the texture is handed out.
    t->version.fetch_add(1);
    FillInfo(p, info);
    *texture = made;
    return D3D_OK;
}

// Takes size and format from the file, asks for a full mip chain and places the texture in the
// managed pool.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                               nullptr, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                              IDirect3DCubeTexture9** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    Parsed p;
    HRESULT hr = Parse(data, size, &p);
    if (FAILED(hr)) return hr;
    if (p.faces != 6) {
        PLAT_ERROR("D3DXCreateCubeTextureFromFileInMemory - the image is not a cube map");
        return D3DXERR_INVALIDDATA;
    }
    IDirect3DCubeTexture9* made = nullptr;
    // Edge, level count and format are the file's own, so the levels are plain row copies with no
    // scaling or conversion.
    hr = device->CreateCubeTexture(p.width, p.levels, 0, p.format, D3DPOOL_MANAGED, &made, nullptr);
    if (FAILED(hr)) return hr;
    MemCubeTexture* cube = static_cast<MemCubeTexture*>(made);
    for (UINT face = 0; face < 6 && SUCCEEDED(hr); ++face)
        hr = FillChain(cube->faces[face], cube->levelCount, p, face, D3DX_DEFAULT);
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    cube->version.fetch_add(1);
    *texture = made;
    return D3D_OK;
}

// Copies one rectangle to another, scaling and converting as needed, by way of floating-point
// images of both surfaces. A null rectangle means the whole surface.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const void*, const RECT* destRect,
                                   IDirect3DSurface9* source, const void*, const RECT* sourceRect, DWORD filter,
                                   D3DCOLOR) {
    MemSurface* to = platd3d::AsSurface(dest);
    MemSurface* from = platd3d::AsSurface(source);
    if (!to || !from) return D3DERR_INVALIDCALL;
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, (LONG)from->desc.Width, (LONG)from->desc.Height};
    RECT d = destRect ? *destRect : RECT{0, 0, (LONG)to->desc.Width, (LONG)to->desc.Height};
    // Demands a non-empty rectangle. The signed tests come first, so right and bottom are known to
    // be positive when they are cast to unsigned.
    auto inside = [](const RECT& r, const D3DSURFACE_DESC& desc) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && (UINT)r.right <= desc.Width &&
               (UINT)r.bottom <= desc.Height;
    };
    if (!inside(s, from->desc) || !inside(d, to->desc)) {
        PLAT_WARNING("D3DXLoadSurfaceFromSurface - a rectangle lies outside its surface");
        return D3DERR_INVALIDCALL;
    }
    const uint8_t* fromPixels = from->Pixels();
    uint8_t* toPixels = to->Pixels();
    if (!fromPixels || !toPixels) return E_OUTOFMEMORY;
    // The target is decoded too because Encode writes the whole surface: pixels outside the
    // rectangle must come back from it. As the source is decoded to a separate image, source and
    // destination may be the same surface.
    Image source_image, scaled, target;
    if (!platd3dx::Decode(fromPixels, from->pitch, from->desc.Format, from->desc.Width, from->desc.Height,
                          &source_image) ||
        !platd3dx::Decode(toPixels, to->pitch, to->desc.Format, to->desc.Width, to->desc.Height, &target)) {
        PLAT_WARNING("D3DXLoadSurfaceFromSurface - format %u to format %u cannot be converted", from->desc.Format,
                     to->desc.Format);
        return D3DERR_NOTAVAILABLE;
    }
    int average = (filter & 0xFF) != D3DX_FILTER_POINT && (filter & 0xFF) != D3DX_FILTER_NONE;
    UINT dw = (UINT)(d.right - d.left), dh = (UINT)(d.bottom - d.top);
    platd3dx::Resample(source_image, s, dw, dh, average, &scaled);
    // Each pixel is four floats. The rows are copied singly because a target row is longer than
    // the rectangle when that covers only part of the width.
    for (UINT y = 0; y < dh; ++y) memcpy(target.At(d.left, d.top + y), scaled.At(0, y), sizeof(float) * 4 * dw);
    platd3dx::Encode(target, to->desc.Format, toPixels, to->pitch);
    to->Owner()->version.fetch_add(1);
    return D3D_OK;
}

// Rebuilds the levels below `sourceLevel`, each from the one above it, for one chain or all six
// faces; the source level itself is unchanged. Naming the last level is valid and makes nothing.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const void*, UINT sourceLevel, DWORD) {
    MemSurface* const* chains[6];
    UINT levels = 0;
    int count = Chains(texture, chains, &levels);
    if (!count) return D3DERR_INVALIDCALL;
    if (sourceLevel == D3DX_DEFAULT) sourceLevel = 0;
    if (sourceLevel >= levels) return D3DERR_INVALIDCALL;
    for (int c = 0; c < count; ++c) {
        // Starts fresh for each chain, so the pixels held from one face are not carried into the
        // next.
        MadeLevel made;
        for (UINT i = sourceLevel + 1; i < levels; ++i) {
            HRESULT hr = MakeLevel(chains[c][i - 1], chains[c][i], &made);
            if (FAILED(hr)) return hr;
        }
        chains[c][0]->Owner()->version.fetch_add(1);
    }
    return D3D_OK;
}
