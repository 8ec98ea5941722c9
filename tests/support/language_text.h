// Writes the game's language text files ("stuff\english.txt" and the translations) and credits files
// ("stuff\english_credits.txt" and the translations) for tests, benchmarks, fuzz seeds and the sample
// world: one line per entry, the text in double quotes when it needs them, as 8-bit text or as 16-bit
// little-endian text with its byte-order mark. Test code only: no test-framework calls.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct LanguageLine {
    std::string id;    // the id word as written ("12"; "x" or "-5" for a line that must load nothing)
    std::string text;  // quoted when it is empty or holds a blank, a comma, a tab or a ';'
    bool quote = true;  // false: written bare whatever it holds (a comma then cuts it)
};

struct TextFile {
    std::string bytes;
    std::vector<size_t> lineOffsets;  // the byte where each entry's line starts
};

// A language file of the lines; wide: 16-bit little-endian text.
TextFile LanguageTextWrite(const std::vector<LanguageLine>& lines, bool wide = false);
// The same for texts by number id, each quoted as needed.
TextFile LanguageTextWrite(const std::vector<std::pair<int, std::string>>& texts, bool wide = false);

struct CreditsLine {
    std::string type;  // the type word ("0" to "4"; others load nothing)
    std::string text;  // empty: no text word at all
};
// A credits file of the lines, each text quoted as needed.
TextFile CreditsTextWrite(const std::vector<CreditsLine>& lines);

// A text file whole, emptied and cut in half, with the words a reader's report of each must hold: none
// for the whole file, emptied for the emptied one, "looks cut short" for the cut one.
struct TextDamage {
    const char* what;
    std::string bytes;
    const char* report;  // null: none
};
std::vector<TextDamage> TextDamages(const std::string& whole, const char* emptied);
