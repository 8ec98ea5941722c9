// What the sample world's picture tests share: where the frame's camera puts a world point, and a pixel
// written out for a failure's message.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/zecamera.h"
#include "sampleworld/layout.h"
#include "support/gl_window_2d.h"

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

// The window's whole picture as the device's back buffer holds it (after GlWindowReadBackBuffer), at the
// back buffer's size: 0xRRGGBB per pixel, rows from the top, as tests/support/ocr.h reads it.
inline std::vector<uint32_t> WindowPicture(int* width, int* height) {
    *width = ZeScreenWidth;
    *height = ZeScreenHeight;
    return GlWindowPixels(*width, *height);
}
