#include "engine/core/zestring.h"

#include <climits>
#include <cstdint>
#include <clocale>
#include <cstdlib>

#include "engine/core/zeerror.h"

// a to z and the Latin-1 letters 0xE0 to 0xFF lose 32; every other byte is kept.
static inline unsigned char Fold(unsigned char c) {
    return (c >= 'a' && c <= 'z') || c >= 0xE0 ? static_cast<unsigned char>(c - 32) : c;
}

static inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char* ZeStrCat(char* dst, const char* src) {
    while (*dst) ++dst;
    if (!src) return dst;
    while ((*dst++ = *src++) != 0) {
    }
    return dst;
}

int ZeStrCpy(char* dst, const char* src) {
    if (!src) {
        dst[0] = 0;
        return 0;
    }
    int count = 0;
    while ((dst[count] = src[count]) != 0) ++count;
    return count + 1;
}

char* ZeStrNCpy(char* dst, const char* src, int n) {
    if (!src) src = "";
    if (n < 0) n = 0;
    int i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    if (i == n) {
        dst[n] = 0;
        return dst;
    }
    for (; i < n; ++i) dst[i] = 0;
    return dst;
}

int ZeStrLen(const char* s) {
    int length = 0;
    while (s[length]) ++length;
    return length;
}

int ZeStrCmp(const char* a, const char* b) {
    return ZeStrNCmp(a, b, INT_MAX);
}

int ZeStrNCmp(const char* a, const char* b, int n) {
    if (n <= 0) return 0;
    if (!a) return -1;
    if (!b) return 1;
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca > cb ? 1 : -1;
        if (ca == 0) break;
    }
    return 0;
}

int ZeStrICmp(const char* a, const char* b) {
    if (!a) return -1;
    if (!b) return 1;
    for (;; ++a, ++b) {
        const signed char ca = static_cast<signed char>(Fold(static_cast<unsigned char>(*a)));
        const signed char cb = static_cast<signed char>(Fold(static_cast<unsigned char>(*b)));
        if (ca > cb) return 1;
        if (ca < cb) return -1;
        if (ca == 0) return 0;
    }
}

const char* ZeStrIStr(const char* s, const char* find) {
    for (; *s; ++s) {
        int i = 0;
        while (find[i] && Fold(static_cast<unsigned char>(s[i])) == Fold(static_cast<unsigned char>(find[i])))
            ++i;
        if (!find[i]) return s;
    }
    return nullptr;
}

int ZeHexStringToI(const char* s) {
    uint32_t value = 0;  // unsigned: more than eight digits shift the high ones out
    for (; *s; ++s) {
        const unsigned char c = Fold(static_cast<unsigned char>(*s));
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            ZE_TRACE("ZeHexStringToI: Invalid character");
            return 0;
        }
        value = (value << 4) + digit;
    }
    return static_cast<int>(value);
}

int ZeStrNumber(const char* s) {
    if (!s) return 0;
    while (IsBlank(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        value = value * 10 + (*s - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

// A mantissa up to 2^24 and a power of ten up to 10^10 are both exact floats, so their quotient, rounded
// once by the division, is the correctly rounded reading the library gives.
static constexpr uint32_t kExactMantissa = 1u << 24;
static constexpr int kExactPowers = 10;
static constexpr float kPowersOfTen[kExactPowers + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                         1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// Reads the short plain decimals that scripts and text files hold ("2", "-0.75", "12.5") without the
// library's general conversion, which costs some hundreds of instructions a call; a text that starts with
// no number at all reads 0. Returns false for what it leaves to the library: leading blanks, exponents,
// hexadecimal, infinities and NaNs, more digits than an exact mantissa holds.
static bool PlainDecimal(const char* s, float* out) {
    const char first = *s;
    const bool digitOrPoint = (first >= '0' && first <= '9') || first == '.';
    if (!digitOrPoint && first != '+' && first != '-' && !IsBlank(first) && first != 'i' && first != 'I' &&
        first != 'n' && first != 'N') {
        *out = 0.0f;  // no number can start here
        return true;
    }
    const bool negative = first == '-';
    if (first == '+' || first == '-') ++s;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return false;
    uint32_t mantissa = 0;
    int digits = 0, fraction = 0;
    for (; *s >= '0' && *s <= '9'; ++s, ++digits) {
        mantissa = mantissa * 10 + uint32_t(*s - '0');
        if (mantissa > kExactMantissa) return false;
    }
    if (*s == '.') {
        for (++s; *s >= '0' && *s <= '9'; ++s, ++digits) {
            mantissa = mantissa * 10 + uint32_t(*s - '0');
            if (mantissa > kExactMantissa || ++fraction > kExactPowers) return false;
        }
    }
    if (!digits || *s == 'e' || *s == 'E') return false;
    const float value = float(mantissa) / kPowersOfTen[fraction];
    *out = negative ? -value : value;
    return true;
}

float ZeStrToFloat(const char* s) {
    if (!s) return 0.0f;
    float plain;
    if (PlainDecimal(s, &plain)) return plain;
    // The "C" numeric rules, whatever locale the process has set: the decimal point is always '.'.
    static const locale_t numeric = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return numeric ? strtof_l(s, nullptr, numeric) : strtof(s, nullptr);
}
