/*
 * Pins down the string helpers with tables of input and expected result, for comparing, searching,
 * copying and reading numbers. Many rows cover the edges: null pointers, bytes from 0x80 up, a
 * count of 0, and return values that count the terminator. The float reader is held to the
 * library's own "C" reading bit for bit. The locale is shared by the whole process, so the test
 * that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>

#include "support/capture.h"
#include "engine/core/zestring.h"

namespace {

// Letters fold to the capital, 0x20 lower, so 0xFF meets 0xDF. The direction shows in "_" (0x5F)
// against "a", which would come out smaller if letters folded to lower case. A null first argument
// gives -1 even against another null, so two nulls do not compare equal.
TEST(StringCompare, CaseInsensitiveTable) {
    struct Case { const char* a; const char* b; int expected; };
    const Case cases[] = {
        {"abc", "ABD", -1},        {"ABD", "abc", 1},        {"", "", 0},
        {nullptr, "", -1},         {"", nullptr, 1},         {nullptr, nullptr, -1},
        {"Hello", "hELLO", 0},     {"abc", "ab", 1},         {"ab", "abc", -1},
        {"\xE9t\xE9", "\xC9T\xC9", 0},   // Latin-1 letters fold: 0xE9 == 0xC9
        {"\xFF", "\xDF", 0},       // the whole 0xE0 to 0xFF range folds
        {"\x80", "A", -1},         // signed bytes: 0x80 sorts before "A"
        {"A", "\xC9", 1},          // 0xC9 is negative as a signed byte
        {"[", "a", 1},             // 'a' folds to 'A' (0x41), below '[' (0x5B)
        {"_", "a", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeStrICmp(c.a, c.b), c.expected)
            << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
}

// With n 0 nothing is compared, so "x" and "y" are equal. 0x80 counts as 128 here and lands above
// "A" (65), the reverse of the signed order in the case-insensitive compare.
TEST(StringCompare, CaseSensitiveAndBounded) {
    struct Case { const char* a; const char* b; int n; int expected, expectedN; };
    const Case cases[] = {
        {"abc", "abc", 3, 0, 0},      {"abc", "abd", 2, -1, 0},   {"abd", "abc", 3, 1, 1},
        {"abc", "ABC", 3, 1, 1},      {"ab", "abc", 3, -1, -1},   {"ab", "abc", 2, -1, 0},
        {"\x80", "A", 1, 1, 1},       // byte values compare unsigned here
        {nullptr, "a", 1, -1, -1},    {"a", nullptr, 1, 1, 1},    {"x", "y", 0, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeStrCmp(c.a, c.b), c.expected) << (c.a ? c.a : "(null)") << " " << (c.b ? c.b : "(null)");
        EXPECT_EQ(ZeStrNCmp(c.a, c.b, c.n), c.expectedN) << (c.a ? c.a : "(null)") << " " << c.n;
    }
}

// An empty needle is found at the start of a text that has characters, but not in an empty text.
// Finding "aab" in "aaab" needs the search to restart one character on after a partial match at 0.
TEST(StringSearch, CaseInsensitiveSubstring) {
    struct Case { const char* s; const char* find; int at; };  // -1: not found
    const Case cases[] = {
        {"level_START here", "_start", 5}, {"abcabc", "CA", 2},   {"abc", "abcd", -1},
        {"abc", "", 0},                    {"", "", -1},          {"", "a", -1},
        {"caf\xE9", "\xC9", 3},            {"aaab", "aab", 1},    {"abc", "x", -1},
    };
    for (const Case& c : cases) {
        const char* found = ZeStrIStr(c.s, c.find);
        EXPECT_EQ(found ? int(found - c.s) : -1, c.at) << c.s << " / " << c.find;
    }
    char text[] = "key = 5";
    char* value = ZeStrIStr(text, "KEY");
    ASSERT_EQ(value, text);
}

TEST(StringCopy, CopyCatAndLength) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ZeStrCpy(buffer, "abc"), 4);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(ZeStrLen(buffer), 3);
    // A null source still writes the terminator but returns 0, while an empty string returns 1, so
    // the count tells the two apart.
    EXPECT_EQ(ZeStrCpy(buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ZeStrCpy(buffer, ""), 1);

    ZeStrCpy(buffer, "ab");
    char* end = ZeStrCat(buffer, "cde");
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(end, buffer + 6);  // one past the terminator written
    end = ZeStrCat(buffer, nullptr);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(end, buffer + 5);  // the terminator itself
    EXPECT_EQ(ZeStrLen(""), 0);
}

// The destination needs room for n + 1 bytes, unlike strncpy: cutting "abcdef" at n 3 puts the
// terminator in dst[3].
TEST(StringCopy, BoundedCopyAlwaysTerminatesWithinNPlusOne) {
    struct Case { const char* src; int n; std::string expected; };  // dst[0] to dst[n] afterwards
    const Case cases[] = {
        {"abcdef", 3, std::string("abc\0", 4)},  // cut: the terminator goes at dst[n]
        {"abc", 3, std::string("abc\0", 4)},     // exactly n characters: likewise
        {"a", 3, std::string("a\0\0*", 4)},      // short: the rest of n is zero-filled, dst[n] untouched
        {"abc", 0, std::string("\0", 1)},
        {nullptr, 2, std::string("\0\0*", 3)},
    };
    for (const Case& c : cases) {
        char buffer[8];
        std::memset(buffer, '*', sizeof buffer);
        EXPECT_EQ(ZeStrNCpy(buffer, c.src, c.n), buffer);
        EXPECT_EQ(std::string(buffer, c.n + 1), c.expected) << (c.src ? c.src : "(null)");
        EXPECT_EQ(buffer[c.n + 1], '*');  // nothing past n + 1 bytes
    }
}

// One bad character voids the whole number: "12G" gives 0 and a report, not 0x12. "1aF" is 256 +
// 160 + 15 = 431, and eight digits fill all 32 bits, so 0xDEADBEEF comes out negative.
TEST(StringNumbers, HexDigits) {
    struct Case { const char* s; int expected; bool traced; };
    const Case cases[] = {
        {"1aF", 431, false},  {"", 0, false},           {"FF", 255, false},  {"deadBEEF", int(0xDEADBEEFu), false},
        {"12G", 0, true},     {"0x10", 0, true},        {" 1", 0, true},     {"\xE1", 0, true},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(ZeHexStringToI(c.s), c.expected) << c.s;
        EXPECT_EQ(capture.Has("ZEDEBUG: ZeHexStringToI: Invalid character - File: src/engine/core/zestring.cpp"),
                  c.traced)
            << c.s;
    }
}

// Reading stops at the first character that is no digit, and values outside int are held at its
// limits. The lower limit is written as -2147483647 - 1 because 2147483648 does not fit an int
// literal.
TEST(StringNumbers, DecimalIntegers) {
    struct Case { const char* s; int expected; };
    const Case cases[] = {
        {"42", 42},        {"  -17", -17},    {"+8", 8},     {"12abc", 12},  {"abc", 0},
        {"", 0},           {nullptr, 0},      {"-", 0},      {"\t7", 7},     {"99999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},     {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ZeStrNumber(c.s), c.expected) << (c.s ? c.s : "(null)");
}

TEST(StringNumbers, FloatsWhateverTheLocale) {
    struct Case { const char* s; float expected; };
    const Case cases[] = {
        {"1.5", 1.5f},     {"  -2.25xyz", -2.25f}, {".5", 0.5f}, {"3", 3.0f},  {"1e2", 100.0f},
        {"+0.75,", 0.75f}, {"abc", 0.0f},          {"", 0.0f},   {nullptr, 0.0f},
    };
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text the pointer refers to.
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, when the machine has one, must not change the reading.
    const bool commaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    for (const Case& c : cases) EXPECT_EQ(ZeStrToFloat(c.s), c.expected) << (c.s ? c.s : "(null)") << commaLocale;
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Short decimals are read without the library; every text must still read to the very bits the library's
// "C" reading gives: the sign of zero, the last rounding bit, where the number ends.
TEST(StringNumbers, FloatsReadAsTheLibraryReadsThem) {
    const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(c, static_cast<locale_t>(0));
    // Compared as bits because == calls 0 and -0 equal and a NaN unequal to itself.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    auto same = [&](const char* text) {
        EXPECT_EQ(bits(ZeStrToFloat(text)), bits(strtof_l(text, nullptr, c))) << '"' << text << '"';
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and the 39-digit entry is
    // the halfway point where rounding goes from the largest float to infinity.
    const char* const edges[] = {
        "0", "-0", "+0", "-0.000", "0.", "-.5", ".", "-", "+", "", "=", "x", "min=1", "character=type003",
        "16777216", "16777217", "-16777217", "0.1", "0.3", "2.675", "0.0000000001", "0.00000000001",
        "1.2345678901", "3.4028235e38", "1e", "1e5", "1E-3", "2.5e", "0x10", "-0X1p4", "00x", "0x", "inf",
        "-Infinity", "nan", "NAN(1)", " 7", "\t-2.5", "1.5.5", "12abc", "7,5", "99999999999999999999",
        "340282356779733661637539395458142568448", "0.000000000000000000000000000000000000000000001",
    };
    for (const char* text : edges) same(text);
    // Every length of integer and fraction part up to past the exact range, with both signs.
    std::mt19937 random(7);
    char text[64];
    for (int whole = 0; whole <= 9; ++whole)
        for (int fraction = 0; fraction <= 12; ++fraction)
            for (int n = 0; n < 200; ++n) {
                int at = 0;
                if (n % 3 == 1) text[at++] = '-';
                if (n % 3 == 2) text[at++] = '+';
                for (int d = 0; d < whole; ++d) text[at++] = char('0' + random() % 10);
                // With no fraction digits an odd n still gets a point, so texts such as "12." and
                // a bare sign or point come up.
                if (fraction || n % 2) text[at++] = '.';
                for (int d = 0; d < fraction; ++d) text[at++] = char('0' + random() % 10);
                text[at] = 0;
                same(text);
            }
    freelocale(c);
}

}  // namespace
