#include "support/font_file.h"

#include <cstring>

std::string BuildFnt(int height, int baseline, int gap, const std::vector<FntGlyph>& glyphs,
                     const std::vector<std::pair<int, int>>& map) {
    std::string out(288 + 20 * glyphs.size(), '\0');
    auto put = [&](size_t offset, const void* value, size_t size) { memcpy(&out[offset], value, size); };
    const float normHeight = height / 480.0f, normBaseline = baseline / 480.0f;
    const int16_t h = int16_t(height), b = int16_t(baseline), g = int16_t(gap);
    const int32_t count = int32_t(glyphs.size());
    put(8, &normHeight, 4);
    put(12, &h, 2);
    out[14] = 1;
    put(16, &normBaseline, 4);
    put(20, &b, 2);
    put(22, &g, 2);
    put(28, &count, 4);
    memset(&out[32], 255, 256);
    for (const auto& entry : map) out[32 + entry.first] = char(entry.second);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const float rect[4] = {glyphs[i].x0 / 256.0f, glyphs[i].y0 / 256.0f, glyphs[i].x1 / 256.0f,
                               glyphs[i].y1 / 256.0f};
        put(288 + 20 * i, rect, 16);
        out[288 + 20 * i + 16] = char(glyphs[i].width);
        out[288 + 20 * i + 17] = char(glyphs[i].height);
    }
    return out;
}
