// What the sample world's picture tests share: where the frame's camera puts a world point, and a pixel
// written out for a failure's message.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/zecamera.h"
#include "support/gl_window.h"

inline std::string Describe(GlWindowPixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

// Where the frame's camera puts a world point, and whether that is well inside the window.
inline bool OnScreen(const ZeVec3& world, int* x, int* y) {
    ZeVec4 screen;
    ZeCameraToScreen4(&screen, &world, 1, nullptr);
    if (screen.w <= 0.0f) return false;
    *x = static_cast<int>(std::floor(screen.x / screen.w));
    *y = static_cast<int>(std::floor(screen.y / screen.w));
    return *x >= 4 && *y >= 4 && *x < kGlWindowWidth - 4 && *y < kGlWindowHeight - 4;
}

// The window's whole picture as the device's back buffer holds it (after GlWindowReadBackBuffer), at the
// back buffer's size: 0xRRGGBB per pixel, rows from the top, as tests/support/ocr.h reads it.
inline std::vector<uint32_t> WindowPicture(int* width, int* height) {
    *width = ZeScreenWidth;
    *height = ZeScreenHeight;
    std::vector<uint8_t> rgba(size_t(*width) * *height * 4);
    glReadPixels(0, 0, *width, *height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> picture(size_t(*width) * *height);
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x) {
            const uint8_t* p = &rgba[4 * (size_t(*height - 1 - y) * *width + x)];
            picture[size_t(y) * *width + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    return picture;
}
