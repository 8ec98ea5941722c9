// What the sample world's picture tests share: where the frame's camera puts a world point, a pixel written
// out for a failure's message, and where a frame printed a text.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zetext.h"
#include "sampleworld/layout.h"
#include "support/gl_window_2d.h"
#include "support/ocr.h"

inline std::string Describe(GlWindowPixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// Whether a pixel (0xRRGGBB) shows a character type's icon: the sample world's colour of that type's icon,
// within a little of each channel.
inline bool ShowsIconOf(uint32_t p, int type) {
    const uint32_t icon = CharacterIconColour(type);
    int distance = 0;
    for (int shift : {16, 8, 0}) distance += std::abs(int(p >> shift & 0xFF) - int(icon >> shift & 0xFF));
    return distance < 60;
}

// The brightest channel of a pixel (0xRRGGBB).
inline int Brightest(uint32_t p) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return r > g ? (r > b ? r : b) : (g > b ? g : b);
}

// The brightest luminance (0 to 255) in a box of a picture (0xRRGGBB per pixel, rows from the top): for a
// line of text on a dark backdrop, how bright the text shows.
inline int BrightestLuma(const std::vector<uint32_t>& picture, int width, int height, const OcrBox& box) {
    int brightest = 0;
    for (int y = std::max(0, box.top); y <= std::min(height - 1, box.bottom); ++y)
        for (int x = std::max(0, box.left); x <= std::min(width - 1, box.right); ++x) {
            const uint32_t p = picture[size_t(y) * width + x];
            const int luma = (299 * int(p >> 16 & 0xFF) + 587 * int(p >> 8 & 0xFF) + 114 * int(p & 0xFF)) / 1000;
            brightest = std::max(brightest, luma);
        }
    return brightest;
}

// Where the frame's camera puts a world point, in the window's pixels; false behind the camera.
inline bool WindowPoint(const ZeVec3& world, int* x, int* y) {
    ZeVec4 screen;
    ZeCameraToScreen4(&screen, &world, 1, nullptr);
    if (screen.w <= 0.0f) return false;
    *x = static_cast<int>(std::floor(screen.x / screen.w));
    *y = static_cast<int>(std::floor(screen.y / screen.w));
    return true;
}

// Where the frame's camera puts a world point, and whether that is well inside the window.
inline bool OnScreen(const ZeVec3& world, int* x, int* y) {
    return WindowPoint(world, x, y) && *x >= 4 && *y >= 4 && *x < kGlWindowWidth - 4 && *y < kGlWindowHeight - 4;
}

// Where the frame's camera shows a model of the shape placed by a world matrix (a character's): the box round
// its eight corners in the window's pixels. Not seen when a corner lies behind the camera.
struct ShownBox {
    bool seen = false;
    int left = 0, top = 0, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    // Wholly inside a width x height window.
    bool Inside(int width, int height) const {
        return seen && left >= 0 && top >= 0 && right < width && bottom < height;
    }
    std::string Describe() const {
        if (!seen) return "not in front of the camera";
        return std::to_string(Width()) + " wide at " + std::to_string(left) + ".." + std::to_string(right) + " x " +
               std::to_string(top) + ".." + std::to_string(bottom);
    }
};
inline ShownBox ShownShape(const SampleModelShape& shape, const ZeMtx& matrix) {
    ShownBox box;
    box.left = box.top = 1 << 30;
    box.right = box.bottom = -(1 << 30);
    for (const ZeVec3* part : {shape.lower, shape.upper})
        for (int corner = 0; corner < 8; ++corner) {
            const ZeVec3 model = {part[corner & 1].x, part[corner >> 1 & 1].y, part[corner >> 2 & 1].z};
            ZeVec3 world;
            ZeVec3MtxTransform(&world, &model, &matrix);
            int x = 0, y = 0;
            if (!WindowPoint(world, &x, &y)) return ShownBox{};
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    box.seen = true;
    return box;
}

// What a look finds wrong with two players' craft that must stay on a course along z and in view: a craft
// off the course (its x beyond courseHalf either way), not wholly in the width x height picture, shown
// narrower than minWidth, or with fewer than minPixels of its colour showing (pixels[p]). Empty when
// nothing; else what was seen of each such craft, for the failure's message.
inline std::string TwoCraftViewFaults(int frame, const SampleModelShape& shape, const ZeVec3 places[2],
                                      const ZeMtx* const matrices[2], const int pixels[2], float courseHalf, int width,
                                      int height, float minWidth, int minPixels) {
    std::string faults;
    for (int p = 0; p < 2; ++p) {
        const ShownBox box = ShownShape(shape, *matrices[p]);
        if (std::fabs(places[p].x) < courseHalf && box.Inside(width, height) && box.Width() >= minWidth &&
            pixels[p] >= minPixels)
            continue;
        faults += " frame " + std::to_string(frame) + ": player " + std::to_string(p + 1) + " at x " +
                  std::to_string(places[p].x) + ", " + box.Describe() + ", " + std::to_string(pixels[p]) + " pixels;";
    }
    return faults;
}

// The window's whole picture as the device's back buffer holds it (after GlWindowReadBackBuffer), at the
// back buffer's size: 0xRRGGBB per pixel, rows from the top, as tests/support/ocr.h reads it.
inline std::vector<uint32_t> WindowPicture(int* width, int* height) {
    *width = ZeScreenWidth;
    *height = ZeScreenHeight;
    return GlWindowPixels(*width, *height);
}

// Where a frame printed a text, in as many lines as its box wrapped it into: the box round every centred
// line the text layer was given that is a part of the text. Listen with ZeTextSetListener(PrintedText::Listen,
// &printed) and Clear() once the frame's picture has been taken.
struct PrintedText {
    std::string text;
    float left = 1.0f, top = -1.0f, right = -1.0f, bottom = 1.0f;  // normalised, y up; empty while left > right

    static void Listen(const char* line, float x, float y, float scale, int flags, int, int, int, int alpha,
                       void* user) {
        PrintedText* printed = static_cast<PrintedText*>(user);
        if (alpha <= 0 || flags != 0 || !line[0] || printed->text.find(line) == std::string::npos) return;
        const float w = ZeTextMeasure(line, -1, scale, scale) * 0.5f;
        const float h = float(ZE_TEXT_LINE_PIXELS) * scale / 480.0f;  // half a line in normalised units
        printed->left = std::min(printed->left, x - w), printed->right = std::max(printed->right, x + w);
        printed->top = std::max(printed->top, y + h), printed->bottom = std::min(printed->bottom, y - h);
    }
    bool Empty() const { return left > right; }
    void Clear() { left = bottom = 1.0f, top = right = -1.0f; }
    // In pixels of a width x height window, grown by padLines of a line (a quarter by default).
    OcrBox Pixels(int width, int height, float padLines = 0.25f) const {
        const float pad = float(ZE_TEXT_LINE_PIXELS) * padLines * float(height) / 480.0f;
        return {int((left + 1.0f) * 0.5f * float(width) - pad), int((1.0f - top) * 0.5f * float(height) - pad),
                int((right + 1.0f) * 0.5f * float(width) + pad), int((1.0f - bottom) * 0.5f * float(height) + pad)};
    }
};
