// What the story levels' rows share (see storyhelpers.h).
#include "game/levels/storyhelpers.h"

#include <cmath>

#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "frontend/audio/audio.h"
#include "game/cutscene/cut.h"
#include "game/objects/force.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"

namespace {

constexpr uint16_t kForceHitFlags = FOF_COMPLETED | FOF_USED_UP;

}  // namespace

// --- Look-ups ---

ForceObject* ForceFindNamed(const char* name) {
    return WorldInfo && name ? ForceObjectFind(WorldInfo, name, nullptr) : nullptr;
}

LevelObject* ObjectFindNamed(const char* name) {
    return WorldInfo && name ? FindLevelObject(WorldInfo, name) : nullptr;
}

// Names that would land past LEVEL_FORCE_SLOTS are dropped without a sign: with first two below
// the limit and count 5, two are stored. A name that isn't found overwrites its slot with null, so
// callers must test a slot before using it.
void ForceSlotsFind(const char* const* names, int count, int first) {
    for (int i = 0; i < count && first + i < LEVEL_FORCE_SLOTS; ++i)
        LevelForceSlots[first + i] = ForceFindNamed(names[i]);
}

void ObjectSlotsFind(const char* const* names, int count, int first) {
    // The limit is taken from the array itself, so it follows any change to the array's size.
    constexpr int kSlots = static_cast<int>(sizeof LevelObjectSlots / sizeof LevelObjectSlots[0]);
    for (int i = 0; i < count && first + i < kSlots; ++i) LevelObjectSlots[first + i] = ObjectFindNamed(names[i]);
}

// The handle is emptied before the tests, so a failed search can't leave the special of an earlier
// level in it. The handle itself must not be null.
int SpecialFind(const char* name, ZeSpecial* handle) {
    *handle = ZeSpecial{};
    return WorldInfo && WorldInfo->scene && name ? ZeSpecialFind(WorldInfo->scene, handle, name, 0) : 0;
}

AITriggerArea* AreaFindNamed(const char* name) { return WorldInfo ? AITriggerAreaFind(WorldInfo->ai, name) : nullptr; }

AILocator* LocatorFindNamed(const char* name) { return WorldInfo ? AILocatorFind(WorldInfo->ai, name) : nullptr; }

// --- Sounds ---

int SoundRoleId(GameSound role) { return role < GAME_SOUND_COUNT ? SfxFindByName(GameSoundNames[role]) : -1; }

// Pairs with SoundRoleId, whose -1 for a missing sample ends here in silence.
void SoundPlayAt(int sound, const ZeVec3& position) {
    if (sound >= 0) PlaySfxAt(sound, &position.x);
}

void SoundLoopAt(GameSound role, const ZeVec3* position) {
    if (role < GAME_SOUND_COUNT) PlaySfxLoop(GameSoundNames[role], position ? &position->x : nullptr, 1.0f);
}

// The position is read anew at each call, so the loop follows a special that moves.
void SoundLoopAtSpecial(GameSound role, const ZeSpecial* special) {
    if (!special || !ZeSpecialValid(special)) return;
    ZeVec3 position;
    ZeSpecialGetPosition(special, &position);
    SoundLoopAt(role, &position);
}

// --- Tests ---

int ForceHit(const ForceObject* object) { return object && (object->flags & kForceHitFlags) ? 1 : 0; }

int SpecialPlaying(const ZeSpecial* special) {
    LevelSpecialAnim anim;
    return LevelSpecialAnimGet(special, &anim) && anim.playing;
}

int SpecialStoppedBeyondStart(const ZeSpecial* special) {
    LevelSpecialAnim anim;
    return LevelSpecialAnimGet(special, &anim) && !anim.playing && anim.frame > 1.0f;
}

float SpecialFrame(const ZeSpecial* special) {
    LevelSpecialAnim anim;
    return LevelSpecialAnimGet(special, &anim) ? anim.frame : 0.0f;
}

// Index 3 tests bit 0x8 of the mask. The limit of 64 comes before the shift, which would be
// undefined beyond the mask's width, and the 64-bit one is needed for indices from 32 up.
int InArea(const AITriggerArea* area, const GameObject* object) {
    return area && object && object->index < 64 && (area->occupancy & (uint64_t(1) << object->index)) ? 1 : 0;
}

GameObject* PlayerCharacter(int player) { return player == 0 || player == 1 ? PlayerSlots[player] : nullptr; }

// --- Exits by the exit record ---

void ExitChooseByRecord(int level, const LevelExitRecord& record, const ZeVec3& position) {
    const int section = record.section;
    const float value = record.value;
    switch (level) {
        case 2:
            // Returning here keeps whatever ExitLevelChoice already holds.
            if (section == 255) return;
            if (section == 3 || section == 7 || section == 8)
                ExitChooseByArea(&position, 4, 3);
            else
                ExitLevelChoice = 3;
            return;
        // A value of 8.0 in section 2 gives 94, while 8.125 gives 90. Section 255 has no test of
        // its own in this row or the next two, so it takes the last choice.
        case 89: ExitLevelChoice = (section >= 5 && section <= 8) || (section == 2 && value < 8.125f) ? 94 : 90; return;
        case 90: ExitLevelChoice = section == 5 || (section == 6 && value > 2.5f) ? 89 : 91; return;
        case 92: ExitLevelChoice = section == 2 && value < 5.25f ? 91 : 93; return;
        case 109:
            if (section == 255) return;
            if (section >= 10 && section <= 13)
                ExitLevelChoice = 110;
            else
                ExitChooseByArea(nullptr, 108, 110);
            // Sections outside 10 to 13 choose by area with a null position, unlike level 2, which
            // passes the queried one.
            return;
        case 120:
            if (section == 255) return;
            // The flags are compared as a whole, not as a bit: 3 gives 121.
            ExitLevelChoice = section == 3 && record.flags == 1 ? 122 : 121;
            return;
        default: return;
    }
}

void LevelExitRecordLateUpdate() {
    ZeVec3 position;
    LevelExitRecord record;
    // Position and record are not initialised, so they are read only after the query succeeds;
    // otherwise the choice stays.
    if (WorldInfo && LevelExitQuery(&position, &record)) ExitChooseByRecord(WorldInfo->levelNumber, record, position);
}

// --- Endings ---

void StoryLevelEnd(int next) {
    if (FreePlay)
        LevelEndPickNext();
    else
        LevelEndDirect(next);
}

void StoryLevelEndByCutScene(int id) {
    if (FreePlay)
        LevelEndPickNext();
    else
        CutSceneStart(id);
}

// A missing variable reads the same as one holding 0.0, and VarSet drops writes to it.
float VarValue(const ScriptMessage* variable) { return variable ? variable->value : 0.0f; }

void VarSet(ScriptMessage* variable, float value) {
    if (variable) variable->value = value;
}

// 0.01 still shows 1, and 0 appears only once no time is left.
int CountdownSecondsShown(float seconds) { return static_cast<int>(std::ceil(seconds)); }
