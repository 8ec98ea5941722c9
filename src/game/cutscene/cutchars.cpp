// The cut scenes' characters and the game's hooks of the cut-scene files: binding the characters by
// name, moving live characters, the characters' draw, and the locator-type table.
#include <strings.h>
#include <cstring>

#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "frontend/music.h"
#include "game/config/chartype.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

namespace {

// The locator types the cut scenes' files may name: one row after the cut-scene table.
const ZeGCutLocTypeRow kLocatorTypes[] = {
    {"cutslot", CutSceneLocatorSlotDraw},
    {nullptr, nullptr},
};

// The music's preparation state for a slot: 2 or more while the game audio is opening a stream.
int MusicStatus(int) { return CutSceneMusicStatus(); }

}  // namespace

void CutSceneHooksInstall() {
    ZeGCutGameHooks = {};
    ZeGCutGameHooks.characterBind = CUT_FindCharacters;
    ZeGCutGameHooks.characterStateBind = CutSceneCharacterBind;
    ZeGCutGameHooks.characterReset = CutSceneCharacterReset;
    ZeGCutGameHooks.characterPose = CutSceneCharacterUpdate;
    ZeGCutGameHooks.characterDraw = CutSceneCharacterDraw;
    ZeGCutGameHooks.rigidHook = CutSceneRigidReflect;
    ZeGCutGameHooks.locatorTypes = kLocatorTypes;
    ZeGCutGameHooks.musicStatus = MusicStatus;
}

void CUT_FindCharacters(ZeGCutDef* def) {
    ZeGCutCharSys* sys = def ? def->characters.get() : nullptr;
    for (int i = 0; sys && i < sys->count; ++i) {
        ZeGCutCharEntry& entry = sys->entries.get()[i];
        entry.flags |= ZE_GCUTCHAR_GAME_BOUND;
        const char* name = entry.name ? entry.name.get() : "";
        entry.character = static_cast<uint8_t*>(CharacterFindByName(1, name));
        if (!entry.character) ZE_TRACE("CUT_FindCharacters: cannot fixup cutscene character <%s>", name);
    }
}

void* CharacterFindByName(int castFlag, const char* name) {
    if (!name) return nullptr;
    if (castFlag) {
        // pending: the level's cast list and its cast models (the level loader and the characters code);
        // no cast model exists yet.
        return nullptr;
    }
    for (GameObject* character : PlayerSlots) {
        if (!character || !character->type || !character->type->name) continue;
        if (strcasecmp(character->type->name.get(), name) == 0) return character;
    }
    return nullptr;
}

void CutSceneCharacterBind(ZeGCutCharEntry* entry, ZeGCutCharState* state) {
    if ((entry->flags & ZE_GCUTCHAR_GAME_BOUND) && entry->character) state->object = entry->character.get();
}

void CutSceneCharacterReset(ZeGCutInstance* instance) {
    ZeGCutCharSys* sys = instance && instance->def ? instance->def->characters.get() : nullptr;
    for (int i = 0; sys && instance->characters && i < sys->count; ++i) {
        ZeGCutCharState& state = instance->characters[i];
        state.blend = 0.0f;
        state.flags = 0;
        state.clip = ZE_GCUT_NONE;
    }
}

void CutSceneCharacterUpdate(ZeGCutInstance* instance, ZeGCutDef*, ZeGCutCharState* state, ZeGCutCharEntry* entry,
                             float time) {
    if (!state->object || (entry->flags & ZE_GCUTCHAR_GAME_BOUND)) return;
    // A live character is moved where the cut scene puts it.
    ZeMtx m;
    ZeGCutEntryMatrix(instance, entry->anim.get(), &entry->matrix, time, &m, nullptr, 0);
    GameObject* character = static_cast<GameObject*>(state->object);
    character->matrix = m;
    character->pos = {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// pending: the characters code poses and draws a cast model at the entry's clip, blends its clips, puts
// its blob shadows on the ground and its reflection on a reflective floor; until then a live character
// is moved as in the update and nothing is drawn.
void CutSceneCharacterDraw(ZeGCutInstance* instance, ZeGCutCharState* state, ZeGCutCharEntry* entry, float time) {
    CutSceneCharacterUpdate(instance, instance->def, state, entry, time);
}

// pending: the reflective-floor test of the terrain's surface kinds and the renderer's reflection
// bracket; no rigid reflection is drawn until then.
void CutSceneRigidReflect(ZeGCutRigidEntry*, ZeGCutRigidState*, const ZeMtx*) {}

void CutSceneLocatorSlotDraw(ZeGCutInstance* instance, ZeGCutLocSys*, ZeGCutLocState*, ZeGCutLocEntry* locator,
                             float time, const ZeMtx* matrix) {
    float values[ZE_GCUT_CHANNELS_LOCATOR];
    ZeMtx m;
    ZeGCutEntryMatrix(nullptr, locator->anim.get(), &locator->matrix, time, &m, values, ZE_GCUT_CHANNELS_LOCATOR);
    if (!locator->anim || values[ZE_GCUT_CHANNEL_ACTIVE] <= 0.5f) return;
    if (matrix) ZeMtxMul(&m, &m, matrix);
    GameSpecialSlotDraw(10, &m);
    GameSpecialSlotDraw(11, &m);
    (void)instance;
}
