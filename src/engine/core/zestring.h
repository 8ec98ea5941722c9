// The engine's string routines. Text is 8-bit characters ending in a zero byte. The case-insensitive
// routines fold a to z and the Latin-1 letters 0xE0 to 0xFF to upper case by subtracting 32.
// Null pointers are accepted only where a routine says so.
#pragma once

// Appends src to dst. Returns the position one past the terminator written; a null src leaves dst and
// returns the position of its terminator.
char* ZeStrCat(char* dst, const char* src);
// Copies src with its terminator and returns the bytes copied including the terminator (the length
// plus one, not the length). A null src makes dst empty and returns 0.
int ZeStrCpy(char* dst, const char* src);
// Copies at most n characters of src and fills the rest of the n with zeros; dst is always terminated
// within n + 1 bytes (a text of n or more characters gets a terminator at dst[n]). A null src counts as
// an empty text. Returns dst.
char* ZeStrNCpy(char* dst, const char* src, int n);
// The length without the terminator.
int ZeStrLen(const char* s);

// -1, 0 or 1 comparing byte values (unsigned). A null a sorts first (-1), then a null b (1).
int ZeStrCmp(const char* a, const char* b);
// ZeStrCmp over at most the first n characters; n <= 0 gives 0.
int ZeStrNCmp(const char* a, const char* b, int n);
// -1, 0 or 1 comparing case-insensitively; the folded characters are compared as signed bytes, so
// 0x80 to 0xFF sort before the plain letters. A null a gives -1, else a null b gives 1.
int ZeStrICmp(const char* a, const char* b);
// The first position in s where find occurs, compared case-insensitively; null when s is empty or find
// does not occur. An empty find matches at the start of a non-empty s.
const char* ZeStrIStr(const char* s, const char* find);
inline char* ZeStrIStr(char* s, const char* find) {
    return const_cast<char*>(ZeStrIStr(static_cast<const char*>(s), find));
}

// The value of the hexadecimal digits of s (either case); 0 for an empty s. Any other character is
// traced as "ZeHexStringToI: Invalid character" and gives 0.
int ZeHexStringToI(const char* s);
// The integer a decimal text holds: leading blanks, an optional sign and digits, up to the first other
// character; 0 for a text that starts with no number or a null text. Out-of-range values are clamped.
int ZeStrNumber(const char* s);
// The number the text starts with (after leading blanks), read the same way whatever the process
// locale: "1.5", "-2e3", ".25". 0 for a text that starts with no number or a null text.
float ZeStrToFloat(const char* s);
