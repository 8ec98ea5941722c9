// What the sample world's picture tests share: where the frame's camera puts a world point, and a pixel
// written out for a failure's message.
#pragma once

#include <cmath>
#include <string>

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
