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
