// Font inputs from the fuzzer's bytes. The first byte picks the reader: 0 a ".fnt" image (checked, then
// measured with escapes and fixed digits), 1 a font description text read into a 255-glyph record whose
// glyph count is the second byte, 2 a ".col" palette text, 3 an 8-bit page cut into glyphs by ZeFontBuild
// (width, height, cell height and character count from the next four bytes, then the pixels) on the
// null device.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zefont.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "platform/backend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    PlatBackEndSelect(PLAT_D3D, "null");
    ZeD3DCoreInit();
    ZeMtlInit();
    ZeTexInit();
    return 0;
}

namespace {

void BuildFromPage(const uint8_t* body, int size) {
    if (size < 4) return;
    const int width = 1 + body[0] % 64, height = 1 + body[1] % 64, cell = 1 + body[2] % 16, count = 1 + body[3] % 40;
    uint8_t* pixels = static_cast<uint8_t*>(ZE_ALLOC(width * height));
    uint8_t* palette = static_cast<uint8_t*>(ZE_ALLOC(256 * 4));
    ZeTexDesc* page = static_cast<ZeTexDesc*>(ZE_ALLOC(sizeof(ZeTexDesc)));
    memset(pixels, 0, size_t(width * height));
    memcpy(pixels, body + 4, size_t(size - 4 < width * height ? size - 4 : width * height));
    for (int i = 0; i < 256 * 4; ++i) palette[i] = uint8_t(i * 7);
    *page = ZeTexDesc{};
    page->type = 5;
    page->width = width;
    page->height = height;
    page->pixels = pixels;
    page->palette = palette;
    char characters[41];
    for (int i = 0; i < count; ++i) characters[i] = char('!' + i);
    characters[count] = 0;
    ZeFont* font = ZeFontBuild(page, characters, cell);
    if (font) {
        if (font->glyphCount != count) __builtin_trap();
        ZeFontFree(font);
    }
    ZE_FREE(page);
    ZE_FREE(palette);
    ZE_FREE(pixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const uint8_t mode = data[0] % 4;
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
    } else if (mode == 3) {
        BuildFromPage(body, bodySize);
    } else {
        std::vector<uint8_t> text(body, body + bodySize);
        ZeFontLoadPaletteText(text.data(), bodySize);
        if (ZeFontPaletteCount() < 0 || ZeFontPaletteCount() > ZE_FONT_PALETTE_SIZE) __builtin_trap();
    }
    ZeFontResetPrintState();
    return 0;
}
