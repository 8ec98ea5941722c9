#include "engine/core/zerand.h"

#include <bit>

namespace {
uint32_t s_state = 0;
uint32_t s_crandState = 1;
}  // namespace

static inline uint32_t Step(uint32_t state) {
    return state * 1664525u + 1013904223u;
}

// The low 23 bits of the state become the mantissa of a float with exponent 0, a value in [1, 2).
static inline float MantissaToUnit(uint32_t state) {
    return std::bit_cast<float>(0x3F800000u | (state & 0x007FFFFFu)) - 1.0f;
}

float ZeRandFloat() {
    s_state = Step(s_state);
    return MantissaToUnit(s_state);
}

float ZeRandFloatSeeded(uint32_t* state) {
    *state = Step(*state);
    return MantissaToUnit(*state);
}

void ZeRandStateSet(uint32_t state) {
    s_state = state;
}

uint32_t ZeRandStateGet() {
    return s_state;
}

int ZeRandInt() {
    s_state = Step(s_state);
    // The two halves exchanged: the low bits, which callers test and take modulo small counts, come
    // from the state's high half, whose bits repeat only after 2^17 steps or more.
    return static_cast<int>(((s_state >> 16) | (s_state << 16)) & 0x7FFFFFFFu);
}

int ZeRandomNumber(int unused) {
    return ZeRandInt();
}

int ZeCRand() {
    s_crandState = s_crandState * 214013u + 2531011u;
    return static_cast<int>((s_crandState >> 16) & 0x7FFF);
}

void ZeCRandSeed(uint32_t seed) {
    s_crandState = seed;
}
