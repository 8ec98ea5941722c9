// The argument words of the race's set-up rows (SetLapTime, MushroomCollapse, CreatePod), read by the
// scripts' one keyword rule.
#include <cmath>
#include <cstring>

#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "game/levels/racelevels.h"

// Sorts a script row's words into keyed values and flag bits. A keyed word gives its text and,
// when finite, its number with a bit in given; other words are compared with flagWords. The result
// is cleared first, so callers test given before using a number.
void RaceArgsRead(AIScriptInstance* instance, char* const* args, int count, const char* const* keys,
                  const char* const* flagWords, RaceArgs* out) {
    if (!out) return;
    *out = RaceArgs{};
    for (int i = 0; args && i < count; ++i) {
        const char* word = args[i];
        if (!word) continue;
        int which = -1;
        const char* value = keys ? AIScriptArgValue(word, keys, &which) : nullptr;
        if (value && which >= 0 && which < RACE_ARG_KEYS) {
            const float number = AIScriptParamValue(instance, value);
            out->texts[which] = value;
            // The text is kept even when no finite number results, so CreatePod can read type= as
            // a name.
            if (std::isfinite(number)) {
                out->values[which] = number;
                out->given |= 1u << which;
            }
            continue;
        }
        for (int f = 0; flagWords && flagWords[f] && f < 32; ++f)
            if (AIScriptArgIs(word, flagWords[f])) out->flags |= 1u << f;
    }
}
