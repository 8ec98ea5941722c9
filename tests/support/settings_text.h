// Settings texts in each encoding the text parser reads: 8-bit, and 16-bit little- or big-endian with
// their byte-order marks.
#pragma once

#include <string>

enum TextEncoding {
    TEXT_8BIT,
    TEXT_16BIT_LITTLE,
    TEXT_16BIT_BIG,
};

// text is 8-bit; each byte becomes one 16-bit character for the wide encodings.
std::string EncodeText(const std::string& text, TextEncoding encoding);
