// The story levels of the third episode and of the bonus area (see episode3.h).
#include "game/levels/episode3.h"

#include <cstdio>
#include <cstring>

#include "actors/ai/aihazard.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zestring.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "frontend/audio/gamesounds.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/levels/episode1.h"
#include "game/levels/hub.h"
#include "game/levels/levelcontent.h"
#include "game/levels/storyhelpers.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"

namespace {

constexpr int kCutScene88 = 69;
// Level 88's step (byte 0 of LevelStep): the starfighters hidden, due (the cut scene started), shown. The
// shown value is the marker the level's event step tests.
enum { STARFIGHTERS_HIDDEN = 0, STARFIGHTERS_DUE = 1, STARFIGHTERS_SHOWN = 2 };

constexpr int kCaptiveType = 100, kBossType90 = 14;
// The captive stays pinned while the release variable is below this, so a value of 1 still holds
// it and 2 lets go.
constexpr float kReleased = 2.0f;

constexpr float kWallSpeed = 0.1f;
constexpr int kWallLevel = 91, kChaseLevel = 92;

constexpr int kBossType98 = 74;
constexpr int kCutScene98 = 77;

constexpr int kCutScene100 = 80;
constexpr int kCarrierType = 15;

enum { MINES = 8 };

constexpr int kCutScene109 = 84;

constexpr float kBonusSeconds = 20.0f;
// Indexed by roof stage: stage 1 gives way once the timer is below 30, stage 2 once it is below
// 15. Entry 0 just fills the place, as RoofStep does not run at stage 0.
constexpr float kStageThresholds[3] = {0.0f, 30.0f, 15.0f};
constexpr float kStageThreeTime = 2.0f;
// Lies above stage 2's threshold of 15, so a resumed stage 2 lasts 15 seconds before the last
// collapse, longer with bonuses.
constexpr float kResumeStageTwo = 30.0f;
constexpr ZeVec3 kRoofEye = {0.0f, 0.88f, -12.4f}, kRoofLook = {0.0f, 2.0f, -17.4f};
constexpr float kRoofViewTime = 2.0f, kRoofViewBlend = 0.5f;

enum { ROCKS = 10 };
constexpr const char* kRocks[ROCKS] = {"rock1", "rock2", "rock3", "rock4",  "rock5",
                                       "rock6", "rock7", "rock8", "rock10", "rock11"};

constexpr uint32_t kObjectOpen = LOF_FULLY_OPENED;
// Both bits must be set for a member to count; a test for either one would let in a slot that is
// used but not active.
constexpr uint32_t kPartyActive = GOS_USED | GOS_ACTIVE;

// Filled in piece by piece by Level90Update as the script variables and creatures turn up; a null
// member means not found so far.
struct Level90State {
    ScriptMessage* release;
    GameObject* captive;
    AILocator* locator;
    ScriptMessage* fight;
    GameObject* boss;
};

// Level91Init finds the special, its animation and its terrain platform; Level91ModeStart then
// sets the animation going or at rest, so it has to run after the init.
struct WallState {
    ZeSpecial special;
    ZeGScnInstAnim* anim;
    int platform;
    int levelIndex[2];  // the places of levels 91 and 92 in the area's list
    ScriptMessage* chase;
};

// Stage 0 waits for the control room, stages 1 and 2 run the countdown, and stage 3 is the short
// wait before the player is killed.
struct CollapsingRoof {
    int stage;
    float timer;
    // Raised by a bonus hit in the update and lowered by Level112Draw after it was handed to the
    // HUD.
    int bonusShown;
    // An entry goes back to null once its bonus has paid, so it cannot add time twice.
    ForceObject* bonus[4];
    AILocator* bigJump;
    ScriptMessage* inControlRoom;
    int firstFrame;
};

struct Level114State {
    int platforms[ROCKS];
    // Bit 0 for player 0, bit 1 for player 1; the value 3 starts the fight.
    uint32_t stoodOn;
    ScriptMessage* finalFight;
    AILocator* bigJump;
};

// State of the levels here, zeroed as one block by EpisodeThreeClear. The clear has to come before
// a level's init, or it would wipe what the init looked up.
struct EpisodeThreeState {
    uint8_t coinWindow;
    int coinSound;
    Level90State level90;
    WallState wall;
    GameObject* boss98;
    ScriptMessage* showHearts;
    ScriptMessage* counters[2];
    ZeGCutInstance* cut100;
    ZeSpecial mines[MINES];
    // The AI hazard registered for the mine of the same index, -1 for none.
    int hazards[MINES];
    CollapsingRoof roof;
    // Shared by levels 113 and 120; the mode start of either one points it at its own variable.
    ScriptMessage* levelEnd;
    Level114State level114;
    // One bit per solved letter stack, 8, 4, 2 and 1 for stacks 0 to 3; 15 is the whole puzzle.
    uint32_t stackWord;
    uint8_t rewardDone;
    ZeSpecial reward;
};
EpisodeThreeState s;

// Level 91's wall keeps where it ran for the area.
struct EpisodeThreeArea {
    int direction;  // 1 forward, -1 back
    // Animation time at the last update, from which the way back is picked up when level 91 is
    // entered again.
    float frame;
};
EpisodeThreeArea s_area = {1, 1.0f};

// The object when it stands on a platform of the terrain. (Its platform number outlives its standing there,
// and numbers platforms, not the terrain instances TerrainPlatformFind answers: the terrain says which
// instance the feet are on.)
GameObject* ObjectOnPlatform(const GameObject* object) {
    return TerrainStoodOnInstance(object) != -1 ? const_cast<GameObject*>(object) : nullptr;
}

// Sets the object's chain phase before opening it. A null object, such as a name that was not
// found, is skipped.
void LevelObjectSwitchOnChain(LevelObject* object) {
    if (!object) return;
    if (WorldInfo) SetLevelObjectChainPhase(WorldInfo, object->chainGroup, object->chainPhase, 0);
    OpenLevelObject(nullptr, object, 0, 1, 1);
}

}  // namespace

void EpisodeThreeClear() {
    memset(&s, 0, sizeof s);
    // Zero would read as a held hazard, so the "none" value has to be put back after the memset.
    for (int& hazard : s.hazards) hazard = -1;
}

// Kept apart from EpisodeThreeClear, which leaves s_area alone so that the wall's direction and
// frame outlive a clear.
void EpisodeThreeAreaReset() { s_area = EpisodeThreeArea{1, 1.0f}; }

// --- Row 88 ---

void Level88Init() {
    SpecialFind("starfighter1", &LevelSpecials[0]);
    SpecialFind("starfighter2", &LevelSpecials[1]);
    // Free play or a seen cut scene starts at the shown step, and the update then has nothing to
    // do.
    LevelStep[0] = FreePlay || CutSceneSeenInArea(kCutScene88) ? STARFIGHTERS_SHOWN : STARFIGHTERS_HIDDEN;
}

void Level88Update() {
    if (LevelStep[0] != STARFIGHTERS_DUE) return;
    // Moving the step on first makes this a one-time action: the next frame fails the test above.
    LevelStep[0] = STARFIGHTERS_SHOWN;
    ZeSpecialSetVisible(&LevelSpecials[0], 1);
    ZeSpecialSetVisible(&LevelSpecials[1], 1);
}

// --- Row 90: the held captive ---

void Level90ModeStart() { s.level90 = Level90State{}; }

void Level90Update() {
    Level90State& l = s.level90;
    if (!l.release) l.release = ScriptVarFind(AIBuffer, StoryContent.level90ReleaseVar, 0);
    if (!l.captive) l.captive = GameObjectFindByType(kCaptiveType, 0, 1);
    // The locator carries the name of the captive's character type, so it cannot be looked up
    // before the captive is found.
    if (!l.locator && l.captive && l.captive->type && l.captive->type->name)
        l.locator = LocatorFindNamed(l.captive->type->name.get());
    if (!l.fight) l.fight = ScriptVarFind(AIBuffer, StoryContent.level90FightVar, 0);
    if (!l.boss) l.boss = GameObjectFindByType(kBossType90, 1, 1);
    if (FreePlay || !l.captive || !l.locator || VarValue(l.release) >= kReleased) return;
    // Written again each frame until the release, which undoes whatever moved or turned the
    // captive in between. Yaw and both facing values go together; a wanted facing left over would
    // start a turn.
    l.captive->pos = l.locator->pos;
    l.captive->yaw = static_cast<int16_t>(l.locator->yaw);
    l.captive->facingNow = l.captive->facingWanted = static_cast<uint16_t>(l.locator->yaw);
}

void Level90Draw() { LevelBossHeartsDraw(kBossType90, s.level90.fight); }

// --- Row 91: the chasing wall ---

void Level91Init() {
    WallState& w = s.wall;
    const AreaInfo* area = WorldInfo ? WorldInfo->areaInfo : nullptr;
    w.levelIndex[0] = w.levelIndex[1] = -1;
    // The area's level list ends with -1. A level that is not in it keeps the index -1 set above.
    for (int i = 0; area && area->levels && area->levels[i] != -1; ++i) {
        if (area->levels[i] == kWallLevel) w.levelIndex[0] = i;
        if (area->levels[i] == kChaseLevel) w.levelIndex[1] = i;
    }
    SpecialFind("lift", &w.special);
    w.anim = ZeSpecialAnimation(&w.special);
    const ZeGScnInst* instance = ZeSpecialGetInstance(&w.special);
    const ZeGScn* scene = WorldInfo ? WorldInfo->scene : nullptr;
    // The terrain knows platforms by scene instance index, which is the instance's distance from
    // the start of the scene's array. With the scene, terrain or instance missing the platform is
    // -1, and the update then neither chases nor kills.
    w.platform = instance && scene && WorldInfo->terrain
                     ? TerrainPlatformFind(WorldInfo->terrain, static_cast<int>(instance - scene->instances.get()))
                     : -1;
    LevelObjectSlots[0] = ObjectFindNamed(StoryContent.level91Lift);
}

// Places the wall in one of three ways: at the start running forward, at rest at its far end, or
// on its way back where it was left. Level 92's saved progress and the direction kept for the area
// choose between them.
void Level91ModeStart() {
    WallState& w = s.wall;
    w.chase = LevelVarDeclare("LiftChase");
    ZeGScnInstAnim* anim = w.anim;
    if (!ZeSpecialValid(&w.special) || !anim) return;
    const LevelSaveRecord* chase = LevelSaveRecordOf(kChaseLevel);
    anim->speed = kWallSpeed;
    // Without bit 0 in level 92's progress the chase starts over, and the area's memory is reset
    // with it so that both agree.
    if (!chase || !(chase->progress & 1)) {
        anim->time = 1.0f;
        anim->flags = (anim->flags & ~0x2u) | 0x1u;
        s_area = EpisodeThreeArea{1, 1.0f};
    } else if (s_area.direction == 1) {
        // The forward run is behind us: the wall rests on the last frame until Level91Update sees
        // the lift object open.
        anim->time = anim->clip ? anim->clip->length : 1.0f;
        anim->flags &= ~0x1u;
    } else {
        // The way back had begun, so it goes on from the frame the last update stored.
        anim->time = s_area.frame;
        anim->flags |= 0x1u | 0x2u;
    }
}

// Clears the chase variable, turns the wall round once the lift is open, and while the animation
// runs kills the members it has caught. The forward run alone sets the chase variable; the killing
// goes on in both directions.
void Level91Update() {
    WallState& w = s.wall;
    // Lowered before any early return and raised again below, so it cannot stay at 1 after the
    // wall stops.
    VarSet(w.chase, 0.0f);
    ZeGScnInstAnim* anim = w.anim;
    if (!anim) return;
    const LevelObject* lift = LevelObjectSlots[0];
    // Passes once, since the direction becomes -1 here and the area remembers it.
    if (s_area.direction == 1 && lift && (lift->flags & kObjectOpen)) {
        anim->flags |= 0x1u | 0x2u;
        s_area.direction = -1;
    }
    if (anim->flags & 0x1u) {
        if (w.platform != -1) {
            if (s_area.direction == 1) VarSet(w.chase, 1.0f);
            ZeVec3 wall;
            ZeSpecialGetPosition(&w.special, &wall);
            for (GameObject* member : PlayerSlots) {
                // A member already down is not killed again.
                if (!member || member->lifeState != LIFE_ALIVE) continue;
                // Caught means standing on the wall's own platform or having a larger z than the
                // wall. With the wall at z 12, a member at 12.5 dies, and one at exactly 12 lives
                // unless it stands on the platform.
                if (TerrainStoodOnInstance(member) == w.platform || member->pos.z > wall.z) GameObjectKill(member, 2);
            }
        }
        SoundLoopAtSpecial(GAME_SOUND_WallLoop, &w.special);
    }
    // Stored while at rest too, so leaving the level at any moment leaves a frame to resume from.
    s_area.frame = anim->time;
}

// --- Rows 93, 94 ---

void Level93Init() {
    const char* handles[2] = {"handle1", "handle2"};
    ForceSlotsFind(handles, 2, 0);
}

void Level93Update() {
    if (LevelGoalReached(2, 0, 0, 2.0f)) StoryLevelEnd(95);
}

void Level94Init() {
    LevelForceSlots[0] = ForceFindNamed("coin_door");
    LevelSoundLatches |= 1u;
    // Looked up once here, as the update hands it to the door step each frame.
    s.coinSound = SoundRoleId(GAME_SOUND_CoinDoorRise);
}

// The window byte is passed by address because the door step's state has to last from frame to
// frame.
void Level94Update() { CoinDoorStep(LevelForceSlots[0], &s.coinWindow, s.coinSound); }

// --- Row 98: the boss of type 74 ---

void Level98Init() {
    SpecialFind("rocks_02", &LevelSpecials[0]);
    // Both cut scenes must have been seen; one alone leaves the rocks in place.
    if (FreePlay || (CutSceneSeenInArea(75) && CutSceneSeenInArea(76))) ZeSpecialSetVisible(&LevelSpecials[0], 0);
}

void Level98ModeStart() {
    s.boss98 = nullptr;
    s.showHearts = LevelVarDeclare("ShowHearts");
}

void Level98Update() {
    if (!s.boss98) s.boss98 = GameObjectFindByType(kBossType98, 1, 1);
    if (BossDefeated(kBossType98, 0)) StoryLevelEndByCutScene(kCutScene98);
}

void Level98Draw() { LevelBossHeartsDraw(kBossType98, s.showHearts); }

// --- Row 100: the rescue ---

void Level100Init() { LevelForceSlots[0] = ForceFindNamed("mach_form_a1"); }

void Level100ModeStart() {
    s.counters[0] = LevelVarDeclare(StoryContent.level100Counters[0]);
    s.counters[1] = LevelVarDeclare(StoryContent.level100Counters[1]);
    // The cut scene may belong to another level: then there is nothing to wait for.
    s.cut100 = WorldInfo ? CutSceneFindById(WorldInfo, kCutScene100) : nullptr;
}

void Level100Update() {
    PickupGroupReleaseOnce(0, LevelGoalReached(1, 0, 0, 0.0f));
    // Waits for the cut scene's finished flag; until then the carriers keep their carry state.
    if (!s.cut100 || !(s.cut100->flagsA & ZE_GCUTA_FINISHED)) return;
    for (GameObject* member : PlayerSlots)
        if (member && member->typeNumber == kCarrierType) member->carryState = 0;
    // Forgetting the cut scene makes the reset above happen once, so later carrying is not
    // disturbed.
    s.cut100 = nullptr;
}

void Level100Draw() { LevelCounterIconsDraw(s.counters[0], s.counters[1], 99, 3); }

// --- Row 101: mines ---

void Level101Init() {
    AISysLevel* ai = WorldInfo ? WorldInfo->ai : nullptr;
    for (int i = 0; i < MINES; ++i) {
        char name[16];
        // Counts from 1: index 0 gives "mine_01", index 7 "mine_08".
        snprintf(name, sizeof name, "mine_0%d", i + 1);
        s.hazards[i] = -1;
        // A mine that is not in the scene keeps the hazard -1, and the update passes over its
        // invalid special.
        if (!SpecialFind(name, &s.mines[i])) continue;
        ZeVec3 at;
        ZeSpecialGetPosition(&s.mines[i], &at);
        s.hazards[i] = AIHazardAdd(ai, &at, 0.75f);
    }
    SpecialFind("carrot_poop", &LevelSpecials[0]);
}

void Level101Update() {
    // The release flag is tested first, so the motion test stops once group 0 is out.
    if (!PickupGroupReleased[0] && SpecialStoppedBeyondStart(&LevelSpecials[0])) PickupGroupReleaseOnce(0, 1);
    AISysLevel* ai = WorldInfo ? WorldInfo->ai : nullptr;
    // Keeps the AI's hazards in step with the visible mines: a mine that vanished loses its
    // hazard, one that is back gets a new one. The -1 marks prevent a second removal and a second
    // add.
    for (int i = 0; i < MINES; ++i) {
        const ZeSpecial& mine = s.mines[i];
        if (!ZeSpecialValid(&mine)) continue;
        const int present = ZeSpecialVisible(&mine);
        if (!present && s.hazards[i] != -1) {
            AIHazardRemove(ai, s.hazards[i]);
            s.hazards[i] = -1;
        } else if (present && s.hazards[i] == -1) {
            // The position is read again, as the mine may not be where the init found it.
            ZeVec3 at;
            ZeSpecialGetPosition(&mine, &at);
            s.hazards[i] = AIHazardAdd(ai, &at, 0.75f);
        }
    }
}

// --- Rows 102, 108, 109 ---

void Level102Init() { LevelForceSlots[0] = ForceFindNamed("raft1"); }

void Level102Update() { PickupGroupReleaseOnce(2, LevelGoalReached(0, 0, 0, 0.0f)); }

void Level108Init() { LevelForceSlots[0] = ForceFindNamed("big_ball_a4"); }

void Level109Init() {
    const char* names[5] = {"force_end", "dark_pullout", "dark_pullout1", "dark_pullout2", "dark_pullout3"};
    ForceSlotsFind(names, 5, 0);
}

void Level109Update() {
    if (LevelGoalReached(5, 0, 0, 0.0f)) StoryLevelEndByCutScene(kCutScene109);
}

// --- Row 112: the collapsing roof ---

namespace {

void RoofStageUp() {
    CollapsingRoof& roof = s.roof;
    if (roof.stage == 1) {
        LevelObjectSwitchOnChain(ObjectFindNamed("roof_colapse2"));
    } else {
        LevelObjectSwitchOnChain(ObjectFindNamed("roof_colapse3"));
        roof.timer = kStageThreeTime;
        // The view time equals the stage's two seconds, so the camera shows the roof until the
        // kill is due.
        GameCameraFixedView(&kRoofEye, &kRoofLook, kRoofViewTime, kRoofViewBlend, 0);
    }
    ++roof.stage;
}

// Runs the timer down by a frame and acts on the stage: bonuses and thresholds in stages 1 and 2,
// the kill in stage 3. Stage 3 has no way out here; Level112ModeStart puts it back to stage 2.
void RoofStep() {
    CollapsingRoof& roof = s.roof;
    // The whole seconds before the step, compared at the end: 31.02 falling to 30.98 goes from 31
    // to 30 and ticks.
    const int before = static_cast<int>(roof.timer);
    roof.timer -= FrameTime;
    if (roof.stage == 3) {
        if (roof.timer <= 0.0f) {
            if (GameObject* player = PlayerCharacter(0))
                if (player->lifeState == LIFE_ALIVE) GameObjectKill(player, 2);
        }
    } else {
        // Bonuses come before the threshold test, so a hit can still save a stage: 29.9 plus 20 is
        // 49.9 and stage 1 goes on. The loop takes the pointers by reference, as the null has to
        // reach the roof's own array.
        for (ForceObject*& bonus : roof.bonus) {
            if (!ForceHit(bonus)) continue;
            roof.timer += kBonusSeconds;
            bonus = nullptr;
            roof.bonusShown = 1;
        }
        if (roof.timer < kStageThresholds[roof.stage]) RoofStageUp();
    }
    if (roof.bonusShown || static_cast<int>(roof.timer) != before) CountdownTickSound();
}

}  // namespace

void Level112Init() {
    CollapsingRoof& roof = s.roof;
    // Back to stage 0, so the countdown waits for the control room variable, which is also set to
    // 0 here.
    roof = CollapsingRoof{};
    roof.bigJump = LocatorFindNamed("Bigjump_0");
    roof.inControlRoom = ScriptVarSet(AIBuffer, "InControlRoom", 0.0f, nullptr);
    const char* bolts[2] = {"bolt_1", "bolt_2"};
    ForceSlotsFind(bolts, 2, 0);
    for (int i = 0; i < 4; ++i) roof.bonus[i] = ForceFindNamed(StoryContent.level112Bonus[i]);
}

void Level112ModeStart() {
    CollapsingRoof& roof = s.roof;
    HudCountdownDraw(0, 0, 1);
    // The resume step: stage 1 starts again at its time, a later stage as stage 2 at 30 seconds.
    if (roof.stage == 1) {
        roof.timer = StoryContent.level112StageOneTime;
    } else if (roof.stage > 1) {
        roof.stage = 2;
        roof.timer = kResumeStageTwo;
    }
    // Leaves the placing of the party to the first update that follows.
    roof.firstFrame = 1;
}

void Level112Update() {
    CollapsingRoof& roof = s.roof;
    if (roof.firstFrame) {
        roof.firstFrame = 0;
        for (GameObject* member : PlayerSlots)
            if (member && (member->stateFlags & kPartyActive) == kPartyActive) GameObjectPlace(member);
    }
    // Tested at stage 0 alone, so a variable that stays at 1 cannot start the countdown again.
    if (roof.stage == 0 && VarValue(roof.inControlRoom) == 1.0f) {
        roof.stage = 1;
        roof.timer = StoryContent.level112StageOneTime;
    }
    const GameObject* player = ObjectOnPlatform(PlayerCharacter(0));
    // The jump locator follows the player's last safe position while a platform is underfoot, and
    // stays at the last one when the player is in the air.
    if (player && roof.bigJump) roof.bigJump->pos = player->lastSafePos;
    if (roof.stage != 0) RoofStep();
    LevelGoalReached(0, 0, 0, 0.0f);
}

void Level112Draw() {
    CollapsingRoof& roof = s.roof;
    if (roof.stage != 1 && roof.stage != 2) return;
    HudCountdownDraw(CountdownSecondsShown(roof.timer), roof.bonusShown, 0);
    // Cleared after it was shown; until a draw comes, RoofStep goes on ticking for it.
    roof.bonusShown = 0;
}

int Level112Stage() { return s.roof.stage; }
float Level112Timer() { return s.roof.timer; }

// --- Row 113 ---

void Level113ModeStart() { s.levelEnd = ScriptVarSet(AIBuffer, StoryContent.level113EndVar, 0.0f, nullptr); }

void Level113Update() {
    if (VarValue(s.levelEnd) == 1.0f) LevelEndDirect(114);
}

// --- Row 114: the final fight's start ---

namespace {

// The top of a terrain platform: its instance's position and box.
float PlatformTop(int platform) {
    const TerrainData* terrain = WorldInfo ? WorldInfo->terrain : nullptr;
    if (!terrain || platform < 0) return GAME_OBJECT_NO_HEIGHT;
    const TerrainInstance& instance = terrain->instances[platform];
    return instance.position.y + instance.boxMax.y;
}

uint32_t StandsOnRock(const GameObject* player) {
    if (!player || !(player->groundContact & 1)) return 0;
    const int stood = TerrainStoodOnInstance(player);
    // Has to leave before the loop: a rock that was not found is stored as -1 too and would match
    // a player who stands on nothing.
    if (stood == -1) return 0;
    // The right platform is not enough: the player's position must also be at or above its top, so
    // touching a rock lower down does not count.
    for (int platform : s.level114.platforms)
        if (platform == stood && player->pos.y >= PlatformTop(platform)) return 1;
    return 0;
}

}  // namespace

void Level114Init() {
    Level114State& l = s.level114;
    l = Level114State{};
    l.finalFight = LevelVarDeclare("FinalFight");
    l.bigJump = LocatorFindNamed("Bigjump_0");
    const ZeGScn* scene = WorldInfo ? WorldInfo->scene : nullptr;
    for (int i = 0; i < ROCKS; ++i) {
        ZeSpecial rock;
        SpecialFind(kRocks[i], &rock);
        const ZeGScnInst* instance = ZeSpecialGetInstance(&rock);
        // A rock missing from the scene or the terrain becomes -1, which StandsOnRock cannot
        // match.
        l.platforms[i] =
            instance && scene && WorldInfo->terrain
                ? TerrainPlatformFind(WorldInfo->terrain, static_cast<int>(instance - scene->instances.get()))
                : -1;
    }
}

void Level114ModeStart() { s.level114.stoodOn = 0; }

// Gathers which players have stood on a rock and starts the fight when both have. The bits stay
// set, so the two need not stand there together: player 0 gives 1, player 1 later adds 2, and 3
// starts it. Nothing is gathered in a frame in which player 0 is on no platform.
void Level114Update() {
    Level114State& l = s.level114;
    const GameObject* player = ObjectOnPlatform(PlayerCharacter(0));
    if (VarValue(l.finalFight) != 0.0f || !player) return;
    if (l.bigJump) l.bigJump->pos = player->lastSafePos;
    if (StandsOnRock(PlayerCharacter(0))) l.stoodOn |= 1u;
    if (StandsOnRock(PlayerCharacter(1))) l.stoodOn |= 2u;
    if (l.stoodOn != 3u) return;
    // Set before the door is entered; the test at the top then ends later updates, so the door is
    // not entered again.
    VarSet(l.finalFight, 1.0f);
    for (int i = 0; WorldInfo && i < WorldInfo->levelDoorCount; ++i)
        if (ZeStrICmp(WorldInfo->levelDoors[i].name, "door_fight") == 0) LevelDoorEnter(&WorldInfo->levelDoors[i], 1);
}

void Level114LateUpdate() { ExitLevelChoice = 115; }

void Level114Draw() {
    if (VarValue(s.level114.finalFight) == 1.0f && !LeadCharacter2 && PlayerSlots[1]) HudBossHeartsDraw(PlayerSlots[1]);
}

int Level114StoodOn() { return static_cast<int>(s.level114.stoodOn); }

// --- Row 120 ---

void Level120ModeStart() { s.levelEnd = LevelVarDeclare("BonusLevelComplete"); }

void Level120Update() {
    if (VarValue(s.levelEnd) == 1.0f) LevelEndDirect(122);
}

// --- Row 121: the letter blocks ---

namespace {

enum { STACKS = 4, BLOCKS = 5 };

// Blocks count from 1 and stacks from 0, five slots to a stack: block 3 of stack 2 is slot 12.
const ForceObject* Block(int stack, int block) { return LevelForceSlots[stack * BLOCKS + block - 1]; }

// A group's chain from its head along the stacking links: at most five, the rest null.
int ChainRead(const ForceGroup& group, const ForceObject* chain[BLOCKS]) {
    int length = 0;
    for (const ForceObject* object = group.head; object && length < BLOCKS; object = object->nextMember)
        chain[length++] = object;
    for (int i = length; i < BLOCKS; ++i) chain[i] = nullptr;
    return length;
}

// Positions 0 and 4 hold blocks 1 and 5 of the stack in either order.
bool EndsHold(const ForceObject* const chain[BLOCKS], int stack) {
    // Both blocks must exist: a missing one is null and would otherwise equal the empty places of
    // a short chain.
    const ForceObject* first = Block(stack, 1);
    const ForceObject* last = Block(stack, 5);
    return first && last && ((chain[0] == first && chain[4] == last) || (chain[0] == last && chain[4] == first));
}

}  // namespace

void Level121Init() {
    for (int stack = 0; stack < STACKS; ++stack)
        for (int block = 1; block <= BLOCKS; ++block) {
            char name[8];
            // A name is the stack's letter and the block's number, so the letter "x" would give
            // "x1" to "x5".
            snprintf(name, sizeof name, "%c%d", StoryContent.level121Letters[stack], block);
            LevelForceSlots[stack * BLOCKS + block - 1] = ForceFindNamed(name);
        }
    s.stackWord = 0;
    s.rewardDone = 0;
    SpecialFind(StoryContent.level121Reward, &s.reward);
}

// Checks the four stacks while the puzzle is unsolved, then runs the reward's animation to its
// end. Bits are only added, so a stack once read as right still counts after its blocks are moved.
void Level121Update() {
    const ForceArena* arena = WorldInfo ? WorldInfo->forceArena : nullptr;
    if (s.stackWord < 15 && arena && arena->groups) {
        // No stack is read before all four groups are full, so a finished stack earns its bit only
        // when the others are filled as well.
        bool full = true;
        for (int g = 0; g < STACKS; ++g) full = full && arena->groups[g].full;
        if (full) {
            // A chain shorter than a position tested adds nothing: the missing places are null.
            const ForceObject* chain[BLOCKS];
            // Stack 0 asks for block 1 at the end of the chain, whatever its length; the length
            // test keeps an empty chain from reading before the array.
            const int length0 = ChainRead(arena->groups[0], chain);
            if (length0 > 0 && Block(0, 1) && chain[length0 - 1] == Block(0, 1)) s.stackWord |= 8u;
            ChainRead(arena->groups[1], chain);
            // Stack 1 needs block 3 in the middle and blocks 1 and 5 at the ends; blocks 2 and 4
            // may lie either way.
            if (Block(1, 3) && chain[2] == Block(1, 3) && EndsHold(chain, 1)) s.stackWord |= 4u;
            ChainRead(arena->groups[2], chain);
            // Stack 2 fixes block 2 at position 3 besides its two ends.
            if (Block(2, 2) && chain[3] == Block(2, 2) && EndsHold(chain, 2)) s.stackWord |= 2u;
            ChainRead(arena->groups[3], chain);
            // Stack 3 is judged by its ends alone. With all four right the word is 8 + 4 + 2 + 1 =
            // 15.
            if (EndsHold(chain, 3)) s.stackWord |= 1u;
        }
    }
    if (s.stackWord != 15 || s.rewardDone) return;
    ZeGScnInstAnim* anim = ZeSpecialAnimation(&s.reward);
    if (!anim) return;
    // Before the reward has moved this is false and the animation is started, again each frame;
    // once it has come to rest away from its start, the done mark ends the work.
    if (SpecialStoppedBeyondStart(&s.reward)) {
        s.rewardDone = 1;
    } else {
        anim->flags |= 0x1u;
        anim->speed = anim->baseSpeed;
    }
}

int Level121StackWord() { return static_cast<int>(s.stackWord); }
