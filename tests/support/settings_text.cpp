/*
 * Turns test texts into raw bytes: EncodeText widens each byte to two, TextAtEnd copies the text
 * without a terminator.
 */
#include "support/settings_text.h"

std::string EncodeText(const std::string& text, TextEncoding encoding) {
    if (encoding == TEXT_8BIT) return text;
    const bool big = encoding == TEXT_16BIT_BIG;
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        if (big) out += '\0';
        out += c;
        if (!big) out += '\0';
    }
    return out;
}

// An empty text still gets one byte, which Length() does not count.
TextAtEnd::TextAtEnd(const std::string& text) : original_(text), data_(new char[text.size() ? text.size() : 1]) {
    text.copy(data_, text.size());
}

TextAtEnd::~TextAtEnd() { delete[] data_; }
