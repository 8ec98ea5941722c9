// Argument words of script lines: the one rule by which the engine's actions, the references of a script
// and the game's vocabularies read keywords, and the locator names the actions build.
//
// A keyword matches only at the start of a word, case ignored; when several of a row's keywords start the
// word the longest wins. Its value starts after the keyword and one "=" when one follows, and ends with
// the word ("random=3" gives "3", a bare "random" the empty text, which reads as the default).
#pragma once

#include <cstdint>

// The value of the keyword of the list (ended by a null entry) that starts the word; null when none does.
// which (when given) receives the keyword's index in the list, -1 when none.
const char* AIScriptArgValue(const char* word, const char* const* keywords, int* which = nullptr);
// 1 when the word is the keyword, whole (case ignored).
int AIScriptArgIs(const char* word, const char* keyword);

// How a locator's name is built from its base name, first match wins.
enum : uint32_t {
    AILOCNAME_INDEXED = 1u << 0,   // "<base>_<index>" when the index is not -1
    AILOCNAME_PERSONAL = 1u << 1,  // "<base>_<type name>" when a type name is given
    AILOCNAME_RANDOM = 1u << 2,    // "<base>_<draw modulo random>" when random is 1 or more
};
enum { AI_LOCATOR_NAME_SIZE = 64 };

// Builds a locator's name into out (size bytes, never overrun) from the base name and the options; the
// caller gives the index, the type name and the random draw. -> 1 when the name fits, 0 when it was cut
// (reported).
int AIScriptLocatorName(char* out, int size, const char* base, uint32_t options, int index, const char* typeName,
                        int random, uint32_t draw);
