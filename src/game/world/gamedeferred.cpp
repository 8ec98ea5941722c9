// The deferred level events handled at each mode start, the kill volumes, the mode end's effect
// release, and the main module's menu-back, backdrop and texture-animation routines.
#include <cstring>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/creature.h"
#include "actors/debris/debris.h"
#include "actors/debris/particlelist.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "editors/toolkit/editors.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/render/ze2d.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetexanim.h"
#include "frontend/audio/audio.h"
#include "frontend/menus/menu.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/cutscene/cut.h"
#include "game/levels/race.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/turret.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"

namespace {

enum { PARTY_SLOTS = 8 };
constexpr uint32_t kCharacterActive = GOS_ACTIVE;
constexpr uint32_t kNoKillVolumes = 0x8000000;
constexpr float kProtectionTime = 2.5f;

// The script of a party character: the first the level's AI system holds of the free-play script (in
// free play), the type's own, its category's and "party"; the category's name when none is held.
const char* ScriptNameFor(AISysLevel* ai, const GameObject& character) {
    const CharacterType* type = character.type;
    const uint32_t flags = type ? type->flags : 0;
    const char* category = (flags & CHARF_COGWEN) == CHARF_COGWEN   ? "Cogwen"
                           : (flags & CHARF_VANTOR) == CHARF_VANTOR ? "Vantor"
                                                                    : "NonVantor";
    const char* candidates[] = {FreePlay ? "Freeplay" : nullptr, type ? type->name.get() : nullptr, category, "party"};
    for (const char* name : candidates)
        if (name && AIScriptFind(ai, name)) return name;
    return category;
}

void PartyLevelStart(struct WorldInfo* world) {
    TurretsStart(world);
    AISysLevelStart(world->ai);
    AIScriptsResolveParams(world->ai);
    for (GameObject* character : PlayerSlots) {
        if (!character) continue;
        CreatureTypeFlagsApply(character);
        const char* name = ScriptNameFor(world->ai, *character);
        ZeFlowNote(name, character->partySlot);
        AIScriptAssign(world->ai, &character->ai, &character->ai.instance, nullptr, AIScriptFind(world->ai, name), nullptr);
        if (AIScriptStateIs(&character->ai.instance, "InActive")) character->stateFlags &= ~kCharacterActive;
    }
}

void SpecialsShow(int first, int count, int on) {
    for (int i = first; i < first + count; ++i)
        if (LevelSpecials[i].scene) ZeSpecialSetVisible(&LevelSpecials[i], on);
}

// The per-level one-shot events. The level logic keeps its marker in LevelStep[0] and its switches in
// LevelObjectSlots; the specials it hides or shows are its LevelSpecials.
constexpr int kMarkerSet = 2;

void RaceMushrooms(struct WorldInfo*) {
    if (RaceStage() < 3) LevelObjectResetState(nullptr, "collapsing_mush");
    GameDeferredFlags |= DEFER_FORCE_RESTART;
}

// The avalanche the race level keeps once it is looked up.
LevelObject* s_avalanche;

void RaceAvalanche(struct WorldInfo* world) {
    const int stage = RaceStage();
    LevelObject* avalanche = FindLevelObject(world, "avalanche");
    if (stage < 3)
        OpenLevelObject("avalanche", avalanche, 0, 0, 0);
    else
        CloseLevelObject("avalanche", avalanche);
    if (stage == 1 && !CutSceneStartedFlags[26]) CutScenePlay(26);
    if (stage < 2) s_avalanche = avalanche;
    GameDeferredFlags |= DEFER_FORCE_RESTART;
}

void RaceFinal(struct WorldInfo*) {
    if (RaceStage() == 3 && !CutSceneStartedFlags[27]) CutScenePlay(27);
    GameDeferredFlags |= DEFER_FORCE_RESTART;
}

void LiftUp(struct WorldInfo*) { LevelObjectResetState(nullptr, "lift_up"); }
void Intro51(struct WorldInfo*) { CutScenePlay(51); }

void Chain76(struct WorldInfo* world) {
    if (LevelStep[0] == 1) LevelStep[0] = kMarkerSet;
    if (LevelSwitchesAllSet(0, 1)) SetLevelObjectChainPhase(world, 0, 2, 1);
}

void Reset77(struct WorldInfo*) {
    if (LevelObjectSlots[0]) LevelObjectResetState(LevelObjectSlots[0], nullptr);
    SpecialsShow(0, 2, 0);
    GameDeferredFlags |= DEFER_FORCE_RESTART;
}

void Specials88(struct WorldInfo*) { SpecialsShow(0, 2, LevelStep[0] == kMarkerSet); }
void Specials103(struct WorldInfo*) { SpecialsShow(0, 4, 0); }

void HubReturn(struct WorldInfo*) {
    if (PartyMarker != kMarkerSet) return;
    CameraModuleMove(3.0f, 1.0f);
    PartyMarker = 0;
}

struct LevelEvent {
    int16_t level;
    void (*event)(struct WorldInfo* world);
};
// Levels 45, 86 and 108 run a step of their own logic, which has nothing to do here.
constexpr LevelEvent kLevelEvents[] = {
    {27, RaceMushrooms}, {28, RaceAvalanche}, {29, RaceFinal},  {58, LiftUp},       {66, Intro51},
    {76, Chain76},       {77, Reset77},       {88, Specials88}, {103, Specials103}, {123, HubReturn},
};

void LevelEventRun(struct WorldInfo* world) {
    for (const LevelEvent& row : kLevelEvents)
        if (row.level == world->levelNumber) {
            ZeFlowNote("LevelEvent", row.level);
            row.event(world);
        }
    if (world->levelNumber >= 27 && world->levelNumber <= 29) RaceModuleWordReset();
}

}  // namespace

void GameDeferredEventsProcess() {
    struct WorldInfo* world = WorldInfo;
    if (!world) return;
    if (GameDeferredFlags & DEFER_LEVEL_START) {
        ZeFlowNote("DeferredLevelStart");
        PartyLevelStart(world);
    }
    if (GameDeferredFlags & DEFER_PARTY_AI_RESET) {
        ZeFlowNote("DeferredPartyAIReset");
        for (GameObject* character : PlayerSlots)
            if (character) character->ai.stateByte = 4;
    }
    if (GameDeferredFlags & DEFER_PLAYER_REFILL) {
        ZeFlowNote("DeferredPlayerRefill");
        for (int i = 0; i < 2; ++i)
            if (PlayerSlots[i] && (PlayerSlots[i]->stateFlags & GOS_PLAYER))
                PlayerSlots[i]->respawnGlow = kProtectionTime;
    }
    LevelEventRun(world);
    if (GameDeferredFlags & DEFER_OBJECTS_RESTORE) {
        ZeFlowNote("DeferredObjectsRestore");
        // The level objects first: their reset restarts the force objects their parts are, which the
        // force objects' restart then brings back to their saved states (restoring the level objects
        // once more on its way).
        LevelObjectsReset(world);
        ForceObjectsRestart(world);
    }
    if (GameDeferredFlags & DEFER_PARTY_REPLACE) {
        ZeFlowNote("DeferredPartyReplace");
        for (GameObject* character : PlayerSlots)
            if (character) GameObjectPlace(character);
    }
    if (GameDeferredFlags & DEFER_FORCE_RESTART) {
        ZeFlowNote("DeferredForceRestart");
        ForceObjectsRestart(world);
        ForceObjectsLateRestart(world);
    }
    if (world->levelNumber == 76 && LevelSwitchesAllSet(0, 1)) {
        for (const char* name : {"power_a1", "power_b1"})
            ForceObjectFinish(ForceObjectFind(world, name, nullptr), 0, -1);
        SetLevelObjectChainPhase(world, 0, 2, 1);
    }
    LevelTuningSet();
    if (world->saveRecord && !LevelSaveVisited(world->saveRecord) && GameCamera) CameraModuleMove(2.0f, 1.0f);
    GameDeferredFlags = 0;
}

int LevelSwitchesAllSet(int first, int count) {
    constexpr int kSlots = static_cast<int>(sizeof LevelObjectSlots / sizeof LevelObjectSlots[0]);
    if (first < 0 || count < 0 || first > kSlots || count > kSlots - first) return 0;
    for (int i = first; i < first + count; ++i) {
        const LevelObject* object = LevelObjectSlots[i];
        if (!object || !(object->flags & (0x1 | 0x100))) return 0;
    }
    return 1;
}

void KillVolumesCheck() {
    ZeVec3 camera;
    ZeCameraGetPos(&camera);
    DebrisKillVolumesRefresh(&camera.x, 50.0f);
    for (GameObject* character : PlayerSlots) {
        if (!character || character->disabled || character->respawnGlow > 0.0f || character->respawnTimer > 0.0f ||
            (character->stateFlags & kNoKillVolumes))
            continue;
        const int typeWord = character->typeNumber;
        if (DebrisKillVolumeTest(&character->pos.x, typeWord, character->radius) != -1) CharacterKill(0, character, 1);
        if (DebrisKillVolumeTest2(&character->pos.x, typeWord, character->radius) != -1) CharacterKill(0, character, 1);
    }
}

void ModeEffectsRelease() {
    const struct WorldInfo* world = WorldInfo;
    if (world) {
        if (world->particlePlacementSet != -1) ParticlePlacementsRelease(world->particlePlacementSet);
        if (world->emitterSet != -1) EmitterSetRelease(world->emitterSet);
        if (world->debrisTypeSet != -1) DebrisTypeSetRelease(world->debrisTypeSet);
    }
    // The shared General and Char lists' effects end with the mode too; their types stay loaded.
    DebrisTypeSetRelease(0);
    DebrisTypeSetRelease(1);
    // No part outlives the mode whose models it draws.
    PartsReset();
    DebrisEmittersReleaseFlagged();
}

void MenuBackAction() {
    GameMenuPop();
    GameMenuReset();
    AudioRequestStep();
    PlaySfxByName("MenuBack", nullptr);
    GamePaused = 0;
}

// --- The backdrop ---

int32_t BackdropFlag;
ZeMtl* BackdropMaterial;

void BackdropDraw() {
    if (!BackdropFlag) return;
    ZeRndrFlush(6);
    if (!Ze2DBegin()) return;
    ZeRndrRect2d(0, 0, 10240, 3584, 0x80808080u, BackdropMaterial);
    ZeRndrEndFrame();
}

// --- Texture-animation scripts ---

// The scripts the start-up loads (content: none yet).
const char* const AnimTexScriptNames[ANIM_TEX_SCRIPTS + 1] = {};

void LoadAnimTexScripts(uint8_t** cursor, uint8_t* end) {
    for (int i = 0; i < ANIM_TEX_SCRIPTS && AnimTexScriptNames[i]; ++i) {
        ZeCarveAlign(cursor, end, 64);
        if (!ZeTexAnimAssemble(AnimTexScriptNames[i], cursor, end))
            ZE_TRACE("Unable to load animated texture script \"%s\"", AnimTexScriptNames[i]);
    }
    ZeCarveAlign(cursor, end, 16);
}
