/*
 * Turns lists of entries into the bytes of language and credits files. Both writers pass finished
 * lines to PutLine, which adds the line end and records where each line starts. TextDamages
 * derives broken copies of such a file.
 */
#include "support/language_text.h"

#include <cstring>

namespace {

std::string Quoted(const std::string& text, bool quote) {
    if (!quote) return text;
    if (text.empty() || text.find_first_of(" ,\t;") != std::string::npos) return "\"" + text + "\"";
    return text;
}

// Appends a line, as 8-bit text or as 16-bit little-endian characters.
void PutLine(TextFile& file, const std::string& line, bool wide) {
    // Taken before the append and counted in bytes, so the first line of a wide file starts at 2,
    // after the byte-order mark.
    file.lineOffsets.push_back(file.bytes.size());
    const std::string text = line + "\r\n";
    if (!wide) {
        file.bytes += text;
        return;
    }
    // Each byte becomes one character with a zero high byte, so multi-byte UTF-8 would come out as
    // separate characters.
    for (unsigned char c : text) {
        file.bytes.push_back(static_cast<char>(c));
        file.bytes.push_back(0);
    }
}

}  // namespace

TextFile LanguageTextWrite(const std::vector<LanguageLine>& lines, bool wide) {
    TextFile file;
    if (wide) file.bytes = "\xFF\xFE";
    for (const LanguageLine& line : lines) PutLine(file, line.id + " " + Quoted(line.text, line.quote), wide);
    return file;
}

TextFile LanguageTextWrite(const std::vector<std::pair<int, std::string>>& texts, bool wide) {
    std::vector<LanguageLine> lines;
    for (const auto& [id, text] : texts) lines.push_back({std::to_string(id), text});
    return LanguageTextWrite(lines, wide);
}

TextFile CreditsTextWrite(const std::vector<CreditsLine>& lines) {
    TextFile file;
    for (const CreditsLine& line : lines)
        PutLine(file, line.text.empty() ? line.type : line.type + " " + Quoted(line.text, true), false);
    return file;
}

// The emptied pointer is stored as it is, so its text must outlive the result.
std::vector<TextDamage> TextDamages(const std::string& whole, const char* emptied) {
    return {{"whole", whole, nullptr},
            {"emptied", "", emptied},
            {"cut in half", whole.substr(0, whole.size() / 2), "looks cut short"}};
}
