#include "engine/core/zerand.h"

namespace {
constexpr uint32_t kFirstState = 0;
constexpr uint32_t kFirstCRandState = 1;
uint32_t s_state = kFirstState;
uint32_t s_crandState = kFirstCRandState;
}  // namespace

float ZeRandFloat() {
    return ZeRandFloatSeeded(&s_state);
}

void ZeRandStateSet(uint32_t state) {
    s_state = state;
}

uint32_t ZeRandStateGet() {
    return s_state;
}

int ZeRandInt() {
    s_state = ZeRandStep(s_state);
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

void ZeRandReset() {
    s_state = kFirstState;
    s_crandState = kFirstCRandState;
}
