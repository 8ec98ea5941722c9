// Keyword arguments of script words (see aiscriptargs.h) and the locator names the actions build.
#include "actors/ai/aiscriptargs.h"

#include <cstdio>

#include "engine/core/zeerror.h"
#include "engine/core/zestring.h"

namespace {

// The length of the keyword when the word starts with it (case ignored), else 0. Equal bytes match
// without folding (the keyword's byte is never the end here), so only differing ones are folded.
int StartsWith(const char* word, const char* keyword) {
    int n = 0;
    for (; keyword[n]; ++n) {
        char a = word[n], b = keyword[n];
        if (a == b) continue;
        if (a >= 'a' && a <= 'z') a = char(a - 32);
        if (b >= 'a' && b <= 'z') b = char(b - 32);
        if (!a || a != b) return 0;
    }
    return n;
}

}  // namespace

const char* AIScriptArgValue(const char* word, const char* const* keywords, int* which) {
    if (which) *which = -1;
    if (!word || !keywords) return nullptr;
    int best = 0;
    for (int i = 0; keywords[i]; ++i) {
        const int length = StartsWith(word, keywords[i]);
        if (length > best) {
            best = length;
            if (which) *which = i;
        }
    }
    if (!best) return nullptr;
    const char* value = word + best;
    return *value == '=' ? value + 1 : value;
}

int AIScriptArgIs(const char* word, const char* keyword) {
    return word && keyword && ZeStrICmp(word, keyword) == 0;
}

int AIScriptLocatorName(char* out, int size, const char* base, uint32_t options, int index, const char* typeName,
                        int random, uint32_t draw) {
    if (!out || size <= 0) return 0;
    if (!base) base = "";
    int written;
    if ((options & AILOCNAME_INDEXED) && index != -1)
        written = snprintf(out, size_t(size), "%s_%d", base, index);
    else if ((options & AILOCNAME_PERSONAL) && typeName)
        written = snprintf(out, size_t(size), "%s_%s", base, typeName);
    else if ((options & AILOCNAME_RANDOM) && random >= 1)
        written = snprintf(out, size_t(size), "%s_%u", base, draw % uint32_t(random));
    else
        written = snprintf(out, size_t(size), "%s", base);
    if (written < 0 || written >= size) {
        ZE_WARNING("AIScriptLocatorName: the name built from \"%s\" is longer than %d characters", base, size - 1);
        return 0;
    }
    return 1;
}
