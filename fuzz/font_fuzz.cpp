// Font inputs from the fuzzer's bytes. The first byte picks the reader: 0 a ".fnt" image (checked, then
// measured with escapes and fixed digits), 1 a font description text read into a 255-glyph record whose
// glyph count is the second byte, 2 a ".col" palette text (then a decimal escape selects from it).
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/render/zefont.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const uint8_t mode = data[0] % 3;
    const uint8_t* body = data + 1;
    const int bodySize = int(size - 1);
    ZeFontResetPrintState();
    if (mode == 0) {
        // An exact-size copy, so reading past the image is an overflow the sanitizer sees.
        std::vector<uint8_t> image(body, body + bodySize);
        if (ZeFontCheckImage(image.data(), bodySize, "fuzz")) {
            ZeFont* font = reinterpret_cast<ZeFont*>(image.data());
            font->material = nullptr;
            ZeFontSet(font);
            ZeFontSetFixedDigits(1);
            float height = 0.0f;
            ZeFontTextWidth("Aq09#0x80ff00ff#\t\xff\x80~#h12#z\nline", &height);
            ZeFontSetUpperCase(1);
            ZeFontTextWidth("abc\rXYZ#-5#", nullptr);
        }
    } else if (mode == 1) {
        std::vector<uint8_t> record(ZE_FONT_HEADER_SIZE + ZE_FONT_MAX_GLYPHS * sizeof(ZeFontGlyph), 0);
        ZeFont* font = reinterpret_cast<ZeFont*>(record.data());
        font->glyphCount = body[0] % (ZE_FONT_MAX_GLYPHS + 1);
        std::vector<char> text(body + 1, body + bodySize);
        ZeFontReadDescText(font, text.data(), int(text.size()), "fuzz");
        if (font->glyphCount < 0 || font->glyphCount > ZE_FONT_MAX_GLYPHS) __builtin_trap();
    } else {
        std::vector<uint8_t> text(body, body + bodySize);
        ZeFontLoadPaletteText(text.data(), bodySize);
        if (ZeFontPaletteCount() < 0 || ZeFontPaletteCount() > ZE_FONT_PALETTE_SIZE) __builtin_trap();
    }
    ZeFontResetPrintState();
    return 0;
}
