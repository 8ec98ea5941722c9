// Settings texts for tests: in each encoding the text parser reads (8-bit, and 16-bit little- or
// big-endian with their byte-order marks), and as the settings readers get them.
#pragma once

#include <string>

enum TextEncoding {
    TEXT_8BIT,
    TEXT_16BIT_LITTLE,
    TEXT_16BIT_BIG,
};

// text is 8-bit; each byte becomes one 16-bit character for the wide encodings.
std::string EncodeText(const std::string& text, TextEncoding encoding);

// A text in an allocation of exactly its length, with no terminator behind it, so that AddressSanitizer
// catches a reader that touches a byte past its end. Unchanged() tells whether a reader wrote into it.
class TextAtEnd {
public:
    explicit TextAtEnd(const std::string& text);
    ~TextAtEnd();
    TextAtEnd(const TextAtEnd&) = delete;
    TextAtEnd& operator=(const TextAtEnd&) = delete;

    const char* Data() const { return data_; }
    int Length() const { return static_cast<int>(original_.size()); }
    bool Unchanged() const { return original_.compare(0, original_.size(), data_, original_.size()) == 0; }

private:
    std::string original_;
    char* data_;
};
