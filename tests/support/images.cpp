/*
 * Builds DDS and BMP files and DXT1 blocks byte by byte in strings. Each file builder starts from
 * a zero-filled string and writes header fields at fixed offsets, so a field it leaves out reads
 * as zero. DXT1 data takes a longer path: BuildDxt1 picks two end colours and sixteen indices for
 * each 4 x 4 square, BuildDxt1Block packs them, and the joined blocks can serve as the level bytes
 * of BuildDds. HalveArgb makes the smaller pictures for further levels. Nothing is kept between
 * calls.
 */
#include "support/images.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Overwrites four bytes in place in the machine's own byte order, which has to be little-endian
// for these formats. The string must already reach at + 4, since nothing here grows it.
void Put32(std::string* s, size_t at, uint32_t v) { memcpy(&(*s)[at], &v, 4); }
void Put16(std::string* s, size_t at, uint16_t v) { memcpy(&(*s)[at], &v, 2); }

}  // namespace

std::string BuildDds(uint32_t width, uint32_t height, uint32_t levels, const std::string& format, bool cube,
                     const std::string& levelBytes) {
    std::string s(128, '\0');
    memcpy(&s[0], "DDS ", 4);
    Put32(&s, 4, 124);
    Put32(&s, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (levels > 1 ? 0x20000 : 0));
    // The DDS header holds height before width, the reverse of the parameters.
    Put32(&s, 12, height);
    Put32(&s, 16, width);
    Put32(&s, 28, levels);
    Put32(&s, 76, 32);
    if (format.rfind("DXT", 0) == 0) {
        Put32(&s, 80, 0x4);
        memcpy(&s[84], format.c_str(), 4);
    } else if (format == "R5G6B5") {
        Put32(&s, 80, 0x40);
        Put32(&s, 88, 16);
        Put32(&s, 92, 0xF800);
        Put32(&s, 96, 0x7E0);
        Put32(&s, 100, 0x1F);
    } else {
        // A format name not matched above also ends here, as 32-bit colour without alpha.
        bool alpha = format == "A8R8G8B8";
        Put32(&s, 80, 0x40 | (alpha ? 0x1 : 0));
        Put32(&s, 88, 32);
        Put32(&s, 92, 0xFF0000);
        Put32(&s, 96, 0xFF00);
        Put32(&s, 100, 0xFF);
        Put32(&s, 104, alpha ? 0xFF000000u : 0);
    }
    Put32(&s, 108, 0x1000 | (levels > 1 ? 0x400008 : 0) | (cube ? 0x8 : 0));
    // The cube flag together with all six face bits, so levelBytes has to hold six faces.
    if (cube) Put32(&s, 112, 0x200 | 0xFC00);
    return s + levelBytes;
}

std::string BuildBmp(int width, int height, int bits, const uint32_t* pixels) {
    int bytesPerPixel = bits / 8;
    // Rounds the row up to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, and (9 + 3) &
    // ~3 gives 12.
    int stride = (width * bytesPerPixel + 3) & ~3;
    std::string s(54 + (size_t)stride * height, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(&s, 2, (uint32_t)s.size());
    Put32(&s, 10, 54);
    Put32(&s, 14, 40);
    Put32(&s, 18, (uint32_t)width);
    Put32(&s, 22, (uint32_t)height);
    Put16(&s, 26, 1);
    Put16(&s, 28, (uint16_t)bits);
    for (int y = 0; y < height; ++y) {
        size_t row = 54 + (size_t)(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[y * width + x];
            // Blue comes first in the file; at 32 bits the fourth byte stays zero.
            s[row + x * bytesPerPixel] = (char)(p & 0xFF);
            s[row + x * bytesPerPixel + 1] = (char)((p >> 8) & 0xFF);
            s[row + x * bytesPerPixel + 2] = (char)((p >> 16) & 0xFF);
        }
    }
    return s;
}

std::string BuildBitmap(const BitmapSpec& spec) {
    const uint32_t headerSize = spec.version5Alpha ? 124 : 40;
    const uint32_t paletteBytes = 4 * static_cast<uint32_t>(spec.palette.size());
    const uint32_t pixelOffset = 14 + headerSize + paletteBytes;
    // Counted in bits, as a 4-bit row can end inside a byte: 9 pixels are 36 bits, (36 + 31) / 32
    // gives 2 words, so 8 bytes.
    const size_t stride = ((static_cast<size_t>(spec.width) * spec.bits + 31) / 32) * 4;
    std::string s(pixelOffset + stride * spec.height, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(&s, 2, static_cast<uint32_t>(s.size()));
    Put32(&s, 10, pixelOffset);
    Put32(&s, 14, headerSize);
    Put32(&s, 18, static_cast<uint32_t>(spec.width));
    Put32(&s, 22, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height));
    Put16(&s, 26, 1);
    Put16(&s, 28, static_cast<uint16_t>(spec.bits));
    Put32(&s, 46, static_cast<uint32_t>(spec.palette.size()));
    if (spec.version5Alpha) {
        Put32(&s, 30, 3);
        Put32(&s, 54, 0xFF0000);
        Put32(&s, 58, 0xFF00);
        Put32(&s, 62, 0xFF);
        Put32(&s, 66, 0xFF000000u);
        memcpy(&s[70], "BGRs", 4);
    }
    for (size_t i = 0; i < spec.palette.size(); ++i) Put32(&s, 14 + headerSize + 4 * i, spec.palette[i] & 0xFFFFFF);
    // Without pixels the picture stays zero-filled; otherwise width x height values are read.
    for (int y = 0; y < spec.height && !spec.pixels.empty(); ++y) {
        const size_t row = pixelOffset + static_cast<size_t>(spec.topDown ? y : spec.height - 1 - y) * stride;
        for (int x = 0; x < spec.width; ++x) {
            const uint32_t p = spec.pixels[static_cast<size_t>(y) * spec.width + x];
            if (spec.bits == 4) {
                // Two pixels share a byte, the even column in the high half. The OR keeps the
                // neighbour already written and relies on the zero fill.
                s[row + x / 2] = static_cast<char>(s[row + x / 2] | ((p & 0xF) << ((x & 1) ? 0 : 4)));
            } else if (spec.bits == 8) {
                s[row + x] = static_cast<char>(p);
            } else {
                const int bytes = spec.bits / 8;
                // Stops at four bytes because a pixel value holds no more, and a shift by 32 would
                // be undefined.
                for (int k = 0; k < bytes && k < 4; ++k) s[row + x * bytes + k] = static_cast<char>(p >> (8 * k));
            }
        }
    }
    return s;
}

std::string BuildDxt1Block(uint16_t colour0, uint16_t colour1, const int indices[16]) {
    std::string s(8, '\0');
    Put16(&s, 0, colour0);
    Put16(&s, 2, colour1);
    uint32_t bits = 0;
    // Texel i takes bits 2i and 2i + 1: index 3 at texel 5 sets bits 10 and 11.
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(indices[i] & 3) << (2 * i);
    Put32(&s, 4, bits);
    return s;
}

namespace {

uint16_t Colour565(uint32_t rgb) {
    return uint16_t((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F));
}

// A 5:6:5 colour as 8-bit red, green and blue, its bits repeated into the low ones as decoders do.
void Expand565(uint16_t c, int rgb[3]) {
    const int r = c >> 11 & 0x1F, g = c >> 5 & 0x3F, b = c & 0x1F;
    // Red 31 gives 248 | 7 = 255, so full strength survives the round trip.
    rgb[0] = r << 3 | r >> 2;
    rgb[1] = g << 2 | g >> 4;
    rgb[2] = b << 3 | b >> 2;
}

// The weights add up to 1000 and the sum stays undivided, as it is only compared with other sums.
int Brightness(uint32_t rgb) { return int((rgb >> 16 & 0xFF) * 299 + (rgb >> 8 & 0xFF) * 587 + (rgb & 0xFF) * 114); }

}  // namespace

std::string BuildDxt1(int width, int height, const std::vector<uint32_t>& pixels) {
    std::string blocks;
    for (int by = 0; by + 4 <= height; by += 4)
        for (int bx = 0; bx + 4 <= width; bx += 4) {
            uint32_t texels[16];
            for (int i = 0; i < 16; ++i) texels[i] = pixels[size_t(by + i / 4) * size_t(width) + size_t(bx + i % 4)];
            uint32_t bright = texels[0], dark = texels[0];
            for (uint32_t t : texels) {
                if (Brightness(t) > Brightness(bright)) bright = t;
                if (Brightness(t) < Brightness(dark)) dark = t;
            }
            uint16_t c0 = Colour565(bright), c1 = Colour565(dark);
            // The larger number must come first to select four-colour mode, and brightness does
            // not settle that: pure green (0x07E0) is brighter than pure red (0xF800) but smaller
            // as a number.
            if (c0 < c1) std::swap(c0, c1);
            int indices[16] = {};
            // Equal ends, from a flat block or from colours that round to the same 5:6:5 value,
            // keep index 0 throughout, which decodes to that colour.
            if (c0 != c1) {
                // Four-colour mode: the two ends and the blends a third and two thirds of the way.
                int ends[2][3], palette[4][3];
                Expand565(c0, ends[0]);
                Expand565(c1, ends[1]);
                for (int k = 0; k < 3; ++k) {
                    palette[0][k] = ends[0][k];
                    palette[1][k] = ends[1][k];
                    palette[2][k] = (2 * ends[0][k] + ends[1][k]) / 3;
                    palette[3][k] = (ends[0][k] + 2 * ends[1][k]) / 3;
                }
                for (int i = 0; i < 16; ++i) {
                    const int rgb[3] = {int(texels[i] >> 16 & 0xFF), int(texels[i] >> 8 & 0xFF), int(texels[i] & 0xFF)};
                    int best = 0, bestDistance = -1;
                    for (int p = 0; p < 4; ++p) {
                        int distance = 0;
                        for (int k = 0; k < 3; ++k) distance += (rgb[k] - palette[p][k]) * (rgb[k] - palette[p][k]);
                        // A negative bestDistance means nothing has been tried yet; on a tie the
                        // lower index stays.
                        if (bestDistance < 0 || distance < bestDistance) best = p, bestDistance = distance;
                    }
                    indices[i] = best;
                }
            }
            blocks += BuildDxt1Block(c0, c1, indices);
        }
    return blocks;
}

std::vector<uint32_t> HalveArgb(int width, int height, const std::vector<uint32_t>& pixels) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint32_t> half(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The clamp repeats the only column when the width is 1. With an odd width such as 5,
            // the result has 2 columns and the last source column is not read.
            const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
            const uint32_t four[4] = {pixels[size_t(y0) * width + x0], pixels[size_t(y0) * width + x1],
                                      pixels[size_t(y1) * width + x0], pixels[size_t(y1) * width + x1]};
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Starting at 2 rounds to nearest: 1, 1, 0, 0 gives 4 / 4 = 1. The largest sum,
                // 1022, still gives 255, so no channel spills into the next.
                uint32_t sum = 2;
                for (uint32_t p : four) sum += p >> shift & 0xFF;
                out |= (sum / 4) << shift;
            }
            half[size_t(y) * w + x] = out;
        }
    return half;
}
