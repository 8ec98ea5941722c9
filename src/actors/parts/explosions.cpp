// The world's explosion list: 32 explosion kinds, each a debris type of the level's particle list found
// by the kind's name. The names are content: a data set names its explosion debris types after them.
#include <cstdio>

#include "actors/parts/effects.h"
#include "engine/core/zestring.h"

namespace {

// The crate's burst keeps its own name, which the crate landing looks up.
constexpr int CRATE_POP_KIND = 30;

}  // namespace

int ExplosionListBuild(EffectList* list) {
    char names[EXPLOSION_KINDS][EFFECT_NAME_SIZE];
    const char* table[EXPLOSION_KINDS + 1];
    for (int kind = 0; kind < EXPLOSION_KINDS; ++kind) {
        if (kind == CRATE_POP_KIND)
            snprintf(names[kind], sizeof names[kind], "CRATE_POP");
        else
            snprintf(names[kind], sizeof names[kind], "explosion_%02d", kind);
        table[kind] = names[kind];
    }
    table[EXPLOSION_KINDS] = nullptr;
    return EffectListBuild(list, table);
}

int ExplosionKindFind(const EffectList* list, const char* name) {
    if (!list || !name) return -1;
    for (int kind = 0; kind < list->count && kind < EFFECT_LIST_SIZE; ++kind)
        if (ZeStrICmp(list->entries[kind].name, name) == 0) return kind;
    return -1;
}
