// The engine's random numbers: one module-wide generator, the same step on caller-held state words,
// and a stand-in for the C library's classic 15-bit generator.
//
// The generators are not locked: they serve the main thread. A thread that needs its own sequence keeps
// its own state word and uses ZeRandFloatSeeded.
#pragma once

#include <bit>
#include <cstdint>

// Advances the module state and returns a float in [0, 1).
float ZeRandFloat();
// The generators' step: state x 1664525 + 1013904223.
inline uint32_t ZeRandStep(uint32_t state) {
    return state * 1664525u + 1013904223u;
}
// The same step on the caller's state word; the new state's low 23 bits become the mantissa of a float
// in [1, 2), less 1. Inline: the particle births draw several a particle.
inline float ZeRandFloatSeeded(uint32_t* state) {
    *state = ZeRandStep(*state);
    return std::bit_cast<float>(0x3F800000u | (*state & 0x007FFFFFu)) - 1.0f;
}
// The module state, for deterministic runs and tests. It starts at 0.
void ZeRandStateSet(uint32_t state);
uint32_t ZeRandStateGet();

// Advances the module state and returns it with its halves exchanged, top bit cleared: 0 to
// 0x7FFFFFFF, never negative. As with any power-of-two LCG the state's low bits repeat soonest (bit k
// every 2^(k+1) steps), so they are moved up and the result's low bits come from the high half.
int ZeRandInt();
// ZeRandInt; the argument is ignored.
int ZeRandomNumber(int unused);

// The classic C library generator, 0 to 32,767: state = state x 214013 + 2531011, result bits 16 to 30.
// Used where a caller expects the standard generator's range (the host's rand() has a wider one).
int ZeCRand();
// Seeds ZeCRand; it starts as if seeded with 1.
void ZeCRandSeed(uint32_t seed);

// Puts the module generator and ZeCRand back to the states they start from (0, and seeded with 1).
void ZeRandReset();
