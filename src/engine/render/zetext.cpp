// On-screen text and the text font.
#include "engine/render/zetext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "platform/glyphs.h"

namespace {

constexpr int kCacheEntries = 1024;
constexpr int kHashSlots = 2048;
constexpr int kMaxGlyphPixels = 128;  // glyphs are rasterised at most this high
// Text up to this high is rasterised at its own height, so that every texel lands on one pixel. Higher
// text is rasterised at the next size of a ladder an eighth apart and drawn scaled: text that grows or
// pulses rasterises a few sizes once rather than a new size every frame.
constexpr int kExactPixels = 24;
constexpr int kRasterLadder[] = {27, 31, 35, 40, 45, 51, 58, 66, 75, 85, 96, 108, 122, kMaxGlyphPixels};
// The most vertices a segment can need: four per character and two joining each pair.
constexpr int kSegmentVertices = ZE_TEXT_SEGMENT_CHARS * 6;

struct CachedGlyph {
    uint32_t code;
    int pixelHeight;
    int x, y;  // in the atlas
    PlatGlyphMetrics metrics;
};

struct Segment {
    char text[ZE_TEXT_SEGMENT_CHARS + 1];
    int length;
    uint32_t colour;  // 0xAABBGGRR, 0 to 128 scale
};

int gSwitch = 1;
int gSuppressed = 0;
ZeTextListener gListener = nullptr;
void* gListenerUser = nullptr;
float gScale = 1.0f;

PlatGlyphFace* gFace = nullptr;
IDirect3DTexture9* gAtlas = nullptr;  // our reference is the table entry's
int gAtlasTid = 0;
uint32_t gAtlasEpoch = 0;  // the texture table's epoch when the atlas was made
ZeMtl gMaterial{};
CachedGlyph gCache[kCacheEntries];
int16_t gHash[kHashSlots];
int gCacheCount = 0;
int gShelfX = 0, gShelfY = 0, gShelfHeight = 0;
bool gFull = false;
uint32_t gFullFrame = 0;
uint8_t gCoverage[kMaxGlyphPixels * kMaxGlyphPixels];
ZeVtx2D gVertices[kSegmentVertices];

// The escape colours as the first, second and third components (0 to 128).
const uint8_t kEscapeColours[10][3] = {{128, 128, 128}, {128, 0, 0},   {0, 128, 0},  {0, 0, 128}, {0, 128, 128},
                                       {128, 0, 128},   {128, 128, 0}, {128, 96, 0}, {0, 0, 0},   {0, 0, 0}};

void ClearCache() {
    gCacheCount = 0;
    memset(gHash, 0xFF, sizeof gHash);
    gShelfX = gShelfY = gShelfHeight = 0;
    gFull = false;
}

// Whether the table still holds the atlas. The id and the texture alone do not tell: once the table was
// emptied a new texture may take both the id and, its memory reused, the address.
bool AtlasHeld() {
    return gAtlas && gAtlasTid > 0 && gAtlasEpoch == ZeTexTableEpoch() && ZeTexGetD3DTexture(gAtlasTid) == gAtlas;
}

// The atlas and its material, made on first use and again when the texture table was emptied.
bool AtlasReady() {
    if (AtlasHeld()) return true;
    gAtlas = nullptr;
    gAtlasTid = 0;
    if (!ZeD3DDevice) return false;
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(d3dCreateTexture(ZE_TEXT_ATLAS_SIZE, ZE_TEXT_ATLAS_SIZE, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                &texture, nullptr)) ||
        !texture)
        return false;
    ZeTexDesc desc{};
    desc.type = 3;
    desc.width = desc.height = ZE_TEXT_ATLAS_SIZE;
    desc.mipLevels = 1;
    int tid = ZeTexAddD3D(&desc, texture);
    if (tid <= 0) return false;
    gAtlas = texture;
    gAtlasTid = tid;
    gAtlasEpoch = ZeTexTableEpoch();
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(ZedxFw_LockTexture(gAtlas, 0, &locked, nullptr, 0))) {
        for (int y = 0; y < ZE_TEXT_ATLAS_SIZE; ++y)
            memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0, ZE_TEXT_ATLAS_SIZE * 4);
        ZedxFw_UnlockTexture(gAtlas, 0);
    }
    gMaterial = ZeMtl{};
    gMaterial.attrib.setAlpha(1);
    gMaterial.attrib.setCull(2);
    gMaterial.attrib.setZmode(3);
    gMaterial.attrib.setAtst(1);
    gMaterial.diffuse[0] = gMaterial.diffuse[1] = gMaterial.diffuse[2] = 1.0f;
    gMaterial.alpha = 1.0f;
    gMaterial.tid = int16_t(gAtlasTid);
    ClearCache();
    return true;
}

// The family the text font draws with.
constexpr const char* kFamily = "Arial";

PlatGlyphFace* Face() {
    if (!gFace) gFace = PlatGlyphFaceOpen(kFamily);
    return gFace;
}

// The size a print draws at: its height in pixels, the height its glyphs are rasterised at, and the
// factors that take the rasterised glyphs to the drawn size across (the print's stretch as well) and down.
struct TextSize {
    int pixels;
    int raster;
    float across, down;
};

TextSize SizeOf(float scaleX, float scaleY) {
    float pixels =
        float(ZE_TEXT_LINE_PIXELS) * scaleY * gScale * float(ZeScreenHeight > 0 ? ZeScreenHeight : 480) / 480.0f;
    int height = int(std::lround(pixels));
    height = height < 1 ? 1 : (height > kMaxGlyphPixels ? kMaxGlyphPixels : height);
    int raster = height;
    if (height > kExactPixels)
        for (int rung : kRasterLadder)
            if ((raster = rung) >= height) break;
    const float down = float(height) / float(raster);
    return {height, raster, (scaleY > 0.0f ? scaleX / scaleY : 1.0f) * down, down};
}

// The cached glyph of the code at the height, rasterised into the atlas on first use. Null when the atlas
// has no room (the frame's remaining glyphs go undrawn; the cache is emptied at the next frame).
const CachedGlyph* Glyph(uint32_t code, int pixelHeight) {
    if (gFull && gFullFrame != ZeRndrFrameNumber()) ClearCache();
    uint32_t slot = (code * 2654435761u ^ uint32_t(pixelHeight) * 40503u) % kHashSlots;
    for (int probe = 0; probe < kHashSlots; ++probe, slot = (slot + 1) % kHashSlots) {
        int index = gHash[slot];
        if (index < 0) break;
        if (gCache[index].code == code && gCache[index].pixelHeight == pixelHeight) return &gCache[index];
    }
    if (gFull || gCacheCount >= kCacheEntries) {
        if (!gFull) gFullFrame = ZeRndrFrameNumber();
        gFull = true;
        return nullptr;
    }
    CachedGlyph entry{};
    entry.code = code;
    entry.pixelHeight = pixelHeight;
    PlatGlyphRender(Face(), code, pixelHeight, &entry.metrics, gCoverage, sizeof gCoverage);
    const int w = entry.metrics.width, h = entry.metrics.height;
    if (w > kMaxGlyphPixels || h > kMaxGlyphPixels) entry.metrics.width = entry.metrics.height = 0;
    if (entry.metrics.width > 0 && entry.metrics.height > 0) {
        // Shelf packing with a one-texel border.
        if (gShelfX + w + 1 > ZE_TEXT_ATLAS_SIZE) {
            gShelfX = 0;
            gShelfY += gShelfHeight + 1;
            gShelfHeight = 0;
        }
        if (gShelfY + h + 1 > ZE_TEXT_ATLAS_SIZE) {
            gFull = true;
            gFullFrame = ZeRndrFrameNumber();
            return nullptr;
        }
        entry.x = gShelfX + 1;
        entry.y = gShelfY + 1;
        gShelfX += w + 1;
        if (h > gShelfHeight) gShelfHeight = h;
        D3DLOCKED_RECT locked;
        RECT rect = {entry.x, entry.y, entry.x + w, entry.y + h};
        if (SUCCEEDED(ZedxFw_LockTexture(gAtlas, 0, &locked, &rect, 0))) {
            for (int y = 0; y < h; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                for (int x = 0; x < w; ++x) row[x] = uint32_t(gCoverage[y * w + x]) << 24 | 0x00FFFFFFu;
            }
            ZedxFw_UnlockTexture(gAtlas, 0);
        }
    }
    int index = gCacheCount++;
    gCache[index] = entry;
    gHash[slot] = int16_t(index);
    return &gCache[index];
}

float PixelsToUnitsX(float pixels) { return pixels * 2.0f / float(ZeScreenWidth > 0 ? ZeScreenWidth : 1); }

// Width in pixels of length characters.
float MeasurePixels(const char* text, int length, const TextSize& size) {
    if (!AtlasReady()) return 0.0f;
    float width = 0.0f;
    for (int i = 0; i < length; ++i) {
        const CachedGlyph* glyph = Glyph(static_cast<unsigned char>(text[i]), size.raster);
        if (glyph) width += glyph->metrics.advance * size.across;
    }
    return width;
}

// One 2D batch for the segment: glyph quads in one strip joined by degenerate triangles.
void DrawSegment(const Segment& segment, float x, float top, float h, float depth, const TextSize& size) {
    const float screenW = float(ZeScreenWidth), screenH = float(ZeScreenHeight);
    float penX = (x + 1.0f) * 0.5f * screenW;
    // Each glyph starts on a whole pixel, its quad's edges half a pixel before the pixel centres, so every
    // atlas texel lands on one pixel: the glyph shows the face's own coverage rather than a 2 x 2 blur.
    const float lineTop = std::floor((1.0f - (top + h)) * 0.5f * screenH + 0.5f) - 0.5f;
    // The colour stays on the 0 to 128 scale: the atlas material's stage doubles colour and alpha.
    const uint32_t argb = Ze2DSwapRedBlue(segment.colour);
    const float scale = 1.0f / float(ZE_TEXT_ATLAS_SIZE);
    int count = 0;
    for (int i = 0; i < segment.length; ++i) {
        const CachedGlyph* glyph = Glyph(static_cast<unsigned char>(segment.text[i]), size.raster);
        if (!glyph) continue;
        const PlatGlyphMetrics& m = glyph->metrics;
        if (m.width > 0 && m.height > 0) {
            const float x0 = std::floor(penX + 0.5f) - 0.5f + m.left * size.across, y0 = lineTop + m.top * size.down;
            const float x1 = x0 + m.width * size.across, y1 = y0 + m.height * size.down;
            const float u0 = glyph->x * scale, v0 = glyph->y * scale;
            const float u1 = (glyph->x + m.width) * scale, v1 = (glyph->y + m.height) * scale;
            const ZeVtx2D quad[4] = {{x0, y0, depth, 1.0f, argb, u0, v0},
                                     {x1, y0, depth, 1.0f, argb, u1, v0},
                                     {x0, y1, depth, 1.0f, argb, u0, v1},
                                     {x1, y1, depth, 1.0f, argb, u1, v1}};
            if (count > 0) {
                gVertices[count] = gVertices[count - 1];
                gVertices[count + 1] = quad[0];
                count += 2;
            }
            memcpy(gVertices + count, quad, sizeof quad);
            count += 4;
        }
        penX += m.advance * size.across;
    }
    if (count >= 4) ZeRndr2DAddBatch(&gMaterial, count - 2, ZE_2D_TRI_STRIP, gVertices, count);
}

// Cuts the text at its escapes into at most 8 segments of at most 127 characters.
int CutSegments(const char* text, uint32_t callColour, int alpha, Segment* segments) {
    int count = 0;
    Segment* current = nullptr;
    uint32_t colour = callColour;
    auto start = [&](uint32_t c) {
        colour = c;
        current = nullptr;
    };
    for (const char* p = text; *p; ++p) {
        if (p[0] == '~' && p[1] == '~') {
            start(callColour);
            ++p;
            continue;
        }
        if (p[0] == '~' && p[1] >= '0' && p[1] <= '9') {
            const uint8_t* c = kEscapeColours[p[1] - '0'];
            start(uint32_t(alpha & 0xFF) << 24 | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]);
            ++p;
            continue;
        }
        if (!current) {
            if (count >= ZE_TEXT_SEGMENTS) break;  // further segments are dropped
            current = &segments[count++];
            current->length = 0;
            current->colour = colour;
        }
        if (current->length < ZE_TEXT_SEGMENT_CHARS) current->text[current->length++] = *p;
    }
    for (int i = 0; i < count; ++i) segments[i].text[segments[i].length] = 0;
    return count;
}

// A line's height in normalised units at the size.
float LineHeight(const TextSize& size) { return size.pixels * 2.0f / float(ZeScreenHeight > 0 ? ZeScreenHeight : 1); }

ZeTextBox Print(const char* text, float x, float y, float depth, float scaleX, float scaleY, int flags, int red,
                int green, int blue, int alpha) {
    if (!gSwitch || !text || !text[0]) return {};
    if (gListener) gListener(text, x, y, scaleY, flags, red, green, blue, alpha, gListenerUser);
    if (!ZeD3DDevice || !AtlasReady()) return {};
    const TextSize size = SizeOf(scaleX, scaleY);
    const float h = LineHeight(size);
    const uint32_t callColour = uint32_t(alpha & 0xFF) << 24 | uint32_t((blue / 2) & 0xFF) << 16 |
                                uint32_t((green / 2) & 0xFF) << 8 | uint32_t((red / 2) & 0xFF);
    Segment segments[ZE_TEXT_SEGMENTS];
    const int count = CutSegments(text, callColour, alpha, segments);
    float w = 0.0f;
    for (int i = 0; i < count; ++i)
        w += PixelsToUnitsX(MeasurePixels(segments[i].text, segments[i].length, size));
    // top is the line's lower edge: the drawing counts its rows down from top + h.
    float top = y - h / 2.0f;
    if ((flags & 5) == 4)
        top = y - h;
    else if ((flags & 5) == 1)
        top = y;
    if ((flags & 10) == 8)
        x -= w;
    else if ((flags & 10) != 2)
        x -= w / 2.0f;
    const ZeTextBox covered = {x, top + h, x + w, top, 1};
    for (int i = 0; i < count; ++i) {
        const float segmentWidth =
            PixelsToUnitsX(MeasurePixels(segments[i].text, segments[i].length, size));
        if (x <= 1.0f && x + segmentWidth >= -1.0f && top >= -1.0f && top <= 1.0f - h)
            DrawSegment(segments[i], x, top, h, depth, size);
        x += segmentWidth;
    }
    return covered;
}

}  // namespace

ZeTextBox ZeTextPrint(const char* text, float x, float y, float depth, float scaleX, float scaleY, float, int flags,
                      int red, int green, int blue, int alpha) {
    if (gSuppressed) return {};
    return Print(text, x, y, depth, scaleX, scaleY, flags, red, green, blue, alpha);
}

ZeTextBox ZeTextPrintPlain(const char* text, float x, float y, float depth, float scaleX, float scaleY, float,
                           int flags, int red, int green, int blue, int alpha) {
    return Print(text, x, y, depth, scaleX, scaleY, flags, red, green, blue, alpha);
}

ZeTextBox ZeTextPrintBoxed(const char* text, float x, float y, float depth, float scaleX, float scaleY, float unused,
                           int flags, int red, int green, int blue, float boxWidth, int, int, int, int alpha) {
    ZeTextBox covered{};
    if (gSuppressed || !gSwitch || !text || !ZeD3DDevice || !AtlasReady()) return covered;
    const TextSize size = SizeOf(scaleX, scaleY);
    const float h = LineHeight(size);
    char line[ZE_TEXT_SEGMENTS * ZE_TEXT_SEGMENT_CHARS + 1];
    const char* p = text;
    while (*p) {
        // The longest run of whole words that fits the box (a longer word stands alone).
        int length = 0, fit = 0;
        while (p[length] && p[length] != '\n' && length < int(sizeof line) - 1) {
            ++length;
            if (p[length] == ' ' || p[length] == 0 || p[length] == '\n') {
                if (PixelsToUnitsX(MeasurePixels(p, length, size)) <= boxWidth || fit == 0)
                    fit = length;
                else
                    break;
            }
        }
        if (fit == 0) fit = length;
        memcpy(line, p, size_t(fit));
        line[fit] = 0;
        const ZeTextBox printed =
            ZeTextPrint(line, x, y, depth, scaleX, scaleY, unused, flags, red, green, blue, alpha);
        if (printed.lines > 0) {
            if (covered.lines == 0) {
                covered = printed;
            } else {
                covered.left = std::min(covered.left, printed.left);
                covered.right = std::max(covered.right, printed.right);
                covered.bottom = printed.bottom;
                covered.lines += printed.lines;
            }
        }
        p += fit;
        while (*p == ' ') ++p;
        if (*p == '\n') ++p;
        y -= h;
    }
    return covered;
}

void ZeTextSetSwitch(int on) { gSwitch = on ? 1 : 0; }
void ZeTextSetListener(ZeTextListener listener, void* user) {
    gListener = listener;
    gListenerUser = user;
}
int ZeTextGetSwitch() { return gSwitch; }
void ZeTextSetSuppressed(int on) { gSuppressed = on ? 1 : 0; }
int ZeTextSuppressed() { return gSuppressed; }
void ZeTextSetScale(float scale) { gScale = scale; }

float ZeTextMeasure(const char* text, int length, float scaleX, float scaleY) {
    if (!text) return 0.0f;
    if (length < 0) length = int(strlen(text));
    return PixelsToUnitsX(MeasurePixels(text, length, SizeOf(scaleX, scaleY)));
}

float ZeTextLineHeight(float scaleY) { return LineHeight(SizeOf(scaleY, scaleY)); }

int ZeTextFontTid() { return gAtlasTid; }

void ZeTextFaceSearchStart() {
    if (!gFace) PlatGlyphSearchStart(kFamily);
}

void ZeTextFaceReady() {
    Face();
    PlatGlyphSearchWait();
}

void ZeTextFontRelease() {
    if (AtlasHeld()) ZeTexDelete(gAtlasTid);
    gAtlas = nullptr;
    gAtlasTid = 0;
    ClearCache();
    PlatGlyphFaceClose(gFace);
    gFace = nullptr;
    PlatGlyphSearchWait();
}
