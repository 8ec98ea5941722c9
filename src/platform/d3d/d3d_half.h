// 16-bit floats as the half-float formats store them (R16F, G16R16F, A16B16G16R16F).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platd3d {

// Rounds toward zero; values too small for a half become signed zero, too large become infinity.
inline uint16_t HalfFromFloat(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    uint32_t sign = (bits >> 16) & 0x8000;
    int exponent = (int)((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent <= 0) return (uint16_t)sign;
    if (exponent >= 31) return (uint16_t)(sign | 0x7C00);
    return (uint16_t)(sign | (exponent << 10) | (mantissa >> 13));
}

inline float FloatFromHalf(uint16_t h) {
    uint32_t sign = (uint32_t)(h & 0x8000) << 16, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF, bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            float v = std::ldexp((float)mantissa, -24);
            return sign ? -v : v;
        }
    } else if (exponent == 31) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

}  // namespace platd3d
