/*
 * Turns effect numbers into emitter types of the part system and spawns them. World lists are
 * filled once from numbered names, each name resolved to its type while the list is built, so a
 * later spawn is only a bounds-checked index. Loose particle kinds are instead resolved on first
 * use and remembered in a small table shared by all callers. Both ways depend on
 * PartCalls.typeFind knowing the emitter types at the moment of the lookup, since the answer is
 * kept.
 */
#include "actors/parts/effects.h"

#include <cstdio>
#include <cstring>

#include "actors/parts/parts.h"
#include "actors/parts/partservices.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "game/world/worldinfo.h"

namespace {

// The effect particle kinds looked up so far and their debris types (-1 none), until the next reset.
constexpr int PARTICLE_KINDS = 16;
struct ParticleKind {
    int kind;
    int type;
};
ParticleKind s_particleKinds[PARTICLE_KINDS];
int s_particleKindCount;
bool s_particleKindsFullReported;

// Kind 7 is looked up as "particle_7". A miss is remembered too, so a kind that gave -1 keeps
// giving it until EffectParticleKindsForget.
int ParticleType(int kind) {
    for (int i = 0; i < s_particleKindCount; ++i)
        if (s_particleKinds[i].kind == kind) return s_particleKinds[i].type;
    char name[32];
    snprintf(name, sizeof name, "particle_%d", kind);
    const int type = PartCalls.typeFind(name);
    if (s_particleKindCount < PARTICLE_KINDS) {
        s_particleKinds[s_particleKindCount++] = {kind, type};
    } else if (!s_particleKindsFullReported) {
        // A kind past the list is looked up again on every spawn.
        ZE_WARNING("EffectParticleSpawn: the kinds list holds %d; kind %d and later ones are not kept", PARTICLE_KINDS,
                   kind);
        s_particleKindsFullReported = true;
    }
    return type;
}

// The names a world's lists are built from: a data set renames its effects here. Each pattern takes the
// entry's index.
struct WorldListNames {
    EffectList* WorldInfo::*list;
    const char* pattern;
};
constexpr WorldListNames kWorldLists[] = {
    {&WorldInfo::effects, "effect_%02d"},
    {&WorldInfo::effects2, "effect2_%02d"},
    {&WorldInfo::explosionDebris, "explosion_debris_%02d"},
    {&WorldInfo::levelDebris, "level_debris_%02d"},
};

// A list's room in the world's memory; null when there is none (reported by the carve).
EffectList* CarveList(struct WorldInfo* world) {
    return static_cast<EffectList*>(ZeCarve(&world->memCursor, world->memEnd, int(sizeof(EffectList)), 16));
}

// Null covers both a list that could not be carved and an index outside 0 to count - 1, so callers
// need only one test.
const EffectEntry* EntryAt(const EffectList* list, int index) {
    if (!list || index < 0 || index >= list->count || index >= EFFECT_LIST_SIZE) return nullptr;
    return &list->entries[index];
}

}  // namespace

int EffectListBuild(EffectList* list, const char* const* names) {
    if (!list) return 0;
    memset(static_cast<void*>(list), 0, sizeof *list);
    if (!names) return 0;
    int count = 0;
    for (; names[count]; ++count) {
        // Reached only when a name follows a full list; exactly EFFECT_LIST_SIZE names end at the
        // null without an error.
        if (count == EFFECT_LIST_SIZE) {
            ZE_ERROR("EffectListBuild: more than %d effect names; \"%s\" and those after it are left out",
                     EFFECT_LIST_SIZE, names[count]);
            break;
        }
        EffectEntry& entry = list->entries[count];
        // The name is copied, cut to the entry's size if longer, so the caller's strings may go
        // away afterwards.
        snprintf(entry.name, sizeof entry.name, "%s", names[count]);
        entry.debrisType = PartCalls.typeFind(entry.name);
    }
    list->count = count;
    return count;
}

void WorldEffectListsBuild(struct WorldInfo* world) {
    if (!world) return;
    char names[EFFECT_LIST_SIZE][EFFECT_NAME_SIZE];
    const char* table[EFFECT_LIST_SIZE + 1];
    for (const WorldListNames& row : kWorldLists) {
        for (int i = 0; i < EFFECT_LIST_SIZE; ++i) {
            snprintf(names[i], sizeof names[i], row.pattern, i);
            table[i] = names[i];
        }
        // EffectListBuild stops at a null name, hence the extra slot in the table.
        table[EFFECT_LIST_SIZE] = nullptr;
        EffectList* list = CarveList(world);
        if (list) EffectListBuild(list, table);
        // Stored even when null, which makes spawns from that list do nothing.
        world->*row.list = list;
    }
    world->explosions = CarveList(world);
    if (world->explosions) ExplosionListBuild(world->explosions);
}

void EffectSpawn(EffectList* list, int index, const ZeVec3* point) {
    const EffectEntry* entry = EntryAt(list, index);
    if (entry && point) PartDebrisSpawn(entry->debrisType, point, 1);
}

void LevelDebrisEmit(EffectList* list, int kind, const ZeVec3* point) { EffectSpawn(list, kind, point); }

// The two floats are ignored.
void EffectParticleSpawn(int kind, const ZeVec3* position, const ZeMtx* rotation, float, float) {
    if (!position) return;
    const int type = ParticleType(kind);
    if (type != -1) PartCalls.emitCount(type, position, 1, rotation, nullptr);
}

void EffectParticleKindsForget() {
    // Old entries stay in the array but are out of the search's reach.
    s_particleKindCount = 0;
    s_particleKindsFullReported = false;
}
