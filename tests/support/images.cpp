#include "support/images.h"

#include <cstring>

namespace {

void Put32(std::string* s, size_t at, uint32_t v) { memcpy(&(*s)[at], &v, 4); }
void Put16(std::string* s, size_t at, uint16_t v) { memcpy(&(*s)[at], &v, 2); }

}  // namespace

std::string BuildDds(uint32_t width, uint32_t height, uint32_t levels, const std::string& format, bool cube,
                     const std::string& levelBytes) {
    std::string s(128, '\0');
    memcpy(&s[0], "DDS ", 4);
    Put32(&s, 4, 124);
    Put32(&s, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (levels > 1 ? 0x20000 : 0));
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
        bool alpha = format == "A8R8G8B8";
        Put32(&s, 80, 0x40 | (alpha ? 0x1 : 0));
        Put32(&s, 88, 32);
        Put32(&s, 92, 0xFF0000);
        Put32(&s, 96, 0xFF00);
        Put32(&s, 100, 0xFF);
        Put32(&s, 104, alpha ? 0xFF000000u : 0);
    }
    Put32(&s, 108, 0x1000 | (levels > 1 ? 0x400008 : 0) | (cube ? 0x8 : 0));
    if (cube) Put32(&s, 112, 0x200 | 0xFC00);
    return s + levelBytes;
}

std::string BuildBmp(int width, int height, int bits, const uint32_t* pixels) {
    int bytesPerPixel = bits / 8;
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
    for (int y = 0; y < spec.height && !spec.pixels.empty(); ++y) {
        const size_t row = pixelOffset + static_cast<size_t>(spec.topDown ? y : spec.height - 1 - y) * stride;
        for (int x = 0; x < spec.width; ++x) {
            const uint32_t p = spec.pixels[static_cast<size_t>(y) * spec.width + x];
            if (spec.bits == 4) {
                s[row + x / 2] = static_cast<char>(s[row + x / 2] | ((p & 0xF) << ((x & 1) ? 0 : 4)));
            } else if (spec.bits == 8) {
                s[row + x] = static_cast<char>(p);
            } else {
                const int bytes = spec.bits / 8;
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
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(indices[i] & 3) << (2 * i);
    Put32(&s, 4, bits);
    return s;
}
