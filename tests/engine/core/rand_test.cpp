#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/zerand.h"

namespace {

// The generator's step: state = state x 1664525 + 1013904223 (mod 2^32); the float is the state's low
// 23 bits over 2^23.
constexpr uint32_t kStates[] = {1013904223u, 1196435762u, 3519870697u, 2868466484u};  // from state 0

float LowBitsOver2To23(uint32_t state) { return float(state & 0x7FFFFF) / 8388608.0f; }

class RandTest : public ::testing::Test {
protected:
    void SetUp() override { saved = ZeRandStateGet(); }
    void TearDown() override { ZeRandStateSet(saved); }
    uint32_t saved = 0;
};

TEST_F(RandTest, FloatSequenceFromStateZero) {
    ZeRandStateSet(0);
    for (uint32_t expected : kStates) {
        EXPECT_EQ(ZeRandFloat(), LowBitsOver2To23(expected));
        EXPECT_EQ(ZeRandStateGet(), expected);
    }
    ZeRandStateSet(0);
    EXPECT_NEAR(ZeRandFloat(), 0.8668f, 1e-4f);
    EXPECT_EQ(ZeRandStateGet(), 1013904223u);
}

TEST_F(RandTest, SeededFormStepsTheCallersWordOnly) {
    ZeRandStateSet(77);
    uint32_t word = 0;
    for (uint32_t expected : kStates) {
        EXPECT_EQ(ZeRandFloatSeeded(&word), LowBitsOver2To23(expected));
        EXPECT_EQ(word, expected);
    }
    EXPECT_EQ(ZeRandStateGet(), 77u);
}

TEST_F(RandTest, FloatRangeEnds) {
    // States whose next step has low 23 bits all clear and all set.
    struct Case { uint32_t state; float expected; };
    const Case cases[] = {{1649807333u, 0.0f}, {2306193184u, 1.0f - 1.0f / 8388608.0f}};
    for (const Case& c : cases) {
        uint32_t word = c.state;
        const float value = ZeRandFloatSeeded(&word);
        EXPECT_EQ(value, c.expected);
        EXPECT_LT(value, 1.0f);
    }
}

// The next state with its halves exchanged and the top bit cleared.
static int Swapped(uint32_t state) { return int(((state >> 16) | (state << 16)) & 0x7FFFFFFFu); }

TEST_F(RandTest, IntIsTheNextStateWithHalvesExchangedAndNeverNegative) {
    ZeRandStateSet(0);
    for (uint32_t expected : kStates) EXPECT_EQ(ZeRandInt(), Swapped(expected));
    ZeRandStateSet(0);
    EXPECT_EQ(ZeRandomNumber(0), Swapped(kStates[0]));
    EXPECT_EQ(ZeRandomNumber(123), Swapped(kStates[1]));
}

TEST_F(RandTest, IntLowBitIsNotPeriodic) {
    // Bit 1 of the raw state repeats every 4 steps (bit 0 every 2); the result's bit 0 must not.
    ZeRandStateSet(0);
    int pattern[32];
    for (int& bit : pattern) bit = ZeRandInt() & 1;
    bool repeatsEvery4 = true;
    for (int i = 4; i < 32; ++i) repeatsEvery4 = repeatsEvery4 && pattern[i] == pattern[i - 4];
    EXPECT_FALSE(repeatsEvery4);
    int ones = 0;
    for (int i = 0; i < 4096; ++i) ones += ZeRandInt() & 1;
    EXPECT_GT(ones, 1800);
    EXPECT_LT(ones, 2300);
}

TEST_F(RandTest, ClassicGeneratorSequence) {
    // Seed 1: 1 x 214013 + 2531011 = 2745024, bits 16 to 30 give 41; and so on.
    ZeCRandSeed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(ZeCRand(), value);
    ZeCRandSeed(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int value = ZeCRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
    ZeCRandSeed(1);
}

}  // namespace
