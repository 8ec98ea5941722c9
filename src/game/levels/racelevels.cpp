// The race levels: the race block, the three rows' callbacks, the clock with its finish and time-out,
// the racers' flight along their splines, the collapse of row 27, the boosts of row 28, the HUD values
// and the stage. The mines are in racemines.cpp, the script rows in raceactions.cpp.
#include "game/levels/racelevels.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

#include "actors/ai/aisys.h"
#include "actors/craft.h"
#include "actors/creature.h"
#include "actors/debris/debris.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "engine/render/zetext.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/gamesounds.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/levels/dogfight.h"
#include "game/levels/levelsteps.h"
#include "game/objects/levelsave.h"
#include "game/objects/pickups.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"

// Runs the race levels on two stores of state: the RaceBlock hung on the world, with the splines,
// lap time and current attempt, and the global Race, with the stage, HUD fades and row-specific
// state. Loading makes the block, an init callback clears and fills it, and a mode start resets
// the attempt. The update callbacks then step the clock, which decides finish and time-out, and
// the racers' records. LevelKind3Step moves the racers one character at a time, and the HUD and
// music functions read the results.
RaceGlobals Race;

// Filled by position. The entry with %i is a print format that RaceInitBoost feeds with 1, 2 and
// so on, so its specials are looked up as boost01, boost02.
const RaceContent RaceContentNames = {
    "race_finish", "collapsing_mush", "boost0%i", "mine", "race_mine", "race_mine_debris", "RacerBooster",
    26,            0.0f,              0.62f,      2.0f,
};

namespace {

constexpr float FADE_RATE = 2.0f;  // per second
constexpr float START_COUNTDOWN = 3.0f;
constexpr float SHOW_TIME_BELOW = 10.0f;
// ScreenFade above this hides the race HUD, so a fade of exactly 0 still counts as not clear.
constexpr float SCREEN_CLEAR = -0.1f;
constexpr float BOOST_FACTOR = 1.5f;
constexpr float BOOST_TIME = 2.0f;
constexpr float BOOST_REACH = 2.0f;
constexpr float HINT_DELAY = 3.0f;
constexpr float HEADING_STEP = 0.001f;  // the fraction of the length ahead that gives a racer's heading
// The collapse of row 27 plays these in stage 2: the crash, then the collapse, and the last one if
// the time runs out.
enum { CUT_CRASH = 23, CUT_COLLAPSE = 24, CUT_AFTER = 25 };

RaceBlock* Block() { return WorldInfo ? WorldInfo->race : nullptr; }
int Level() { return WorldInfo ? WorldInfo->levelNumber : -1; }

// The block of the race level being played: null (said once a level) when the load left none.
RaceBlock* WorkingBlock() {
    RaceBlock* block = Block();
    if (!block && !Race.missingReported) {
        ZE_ERROR("Skimdash not working.");
        Race.missingReported = 1;
    }
    return block;
}

float Toward(float value, float target, float step) {
    if (value < target) return value + step < target ? value + step : target;
    return value - step > target ? value - step : target;
}

// The players' craft where the level start put them: the start line, facing down the course.
void StartPlacesTake() {
    // An empty slot gets a cleared record, whose valid of 0 makes StartPlacesRestore skip it.
    for (int p = 0; p < 2; ++p) {
        const GameObject* craft = PlayerSlots[p];
        Race.startPlaces[p] = craft ? RaceStartPlace{1, craft->pos, craft->yaw} : RaceStartPlace{};
    }
}

// Each player's craft back on its start place, still and level, so that a restarted race starts where
// the first did, however the last attempt ended (off its line, turned about, knocked out).
void StartPlacesRestore() {
    for (int p = 0; p < 2; ++p) {
        GameObject* craft = PlayerSlots[p];
        const RaceStartPlace& place = Race.startPlaces[p];
        if (!craft || !place.valid) continue;
        // The last and spawn positions move too, so none of the three keeps a place from the ended
        // attempt. GameObjectPlace comes after all the fields are set.
        craft->pos = craft->lastPos = craft->spawnPos = place.position;
        craft->vel = {0.0f, 0.0f, 0.0f};
        craft->yaw = place.yaw;
        craft->facingNow = craft->facingWanted = uint16_t(place.yaw);
        craft->roll = 0;
        GameObjectPlace(craft);
    }
}

// The mode start shared by the three rows: the players' craft on their start places, the time value, the
// mode state, the progress, the shown number and the race number. The racers still in play leave it
// quietly.
RaceBlock* ModeStartCommon() {
    // Done before the block test, so the craft return to the line even when the level has no
    // block.
    StartPlacesRestore();
    RaceBlock* block = Block();
    Race.shownNumber = -1;
    Race.raceNumber = RaceNumberOf(Level(), Race.stage);
    Race.won = 0;
    if (!block) return nullptr;
    // The racers must be killed before the mode is reset, because the reset wipes the records that
    // point to their characters.
    for (RaceRacer& racer : block->mode.racers)
        if (racer.active && racer.character && (racer.character->stateFlags & GOS_USED))
            GameObjectKill(racer.character, 5);
    // This clears the timer, the finished and timed-out marks, the boost and the racers. The lap
    // time and attempt count lie outside the mode and survive, so extra time earned by failing
    // carries over to the next attempt.
    block->mode = RaceModeState{};
    block->clearedValue = 0.0f;
    block->mode.finish = WorldInfo->ai ? AITriggerAreaFind(WorldInfo->ai, RaceContentNames.finishArea) : nullptr;
    return block;
}

// The racer of a character, null when it is none.
RaceRacer* RacerOf(RaceBlock* block, const GameObject* character) {
    for (RaceRacer& racer : block->mode.racers)
        if (racer.active && racer.character == character) return &racer;
    return nullptr;
}

void SpecialsShow(int first, int count, int on) {
    // The range is clipped to the table, and specials without a scene are passed over, so a caller
    // may name the whole table when just some entries were found.
    for (int i = first; i < first + count && i < RACE_SPECIALS; ++i)
        if (Race.specials[i].scene) ZeSpecialSetVisible(&Race.specials[i], on);
}

// Row 28's boosts are unlocked: its saved flag, or its boost cut scene started this play.
bool BoostUnlocked() {
    // Bit 0 of the record's levelFlags is the saved unlock. The cut scene number is range-checked
    // before it indexes the started flags, so a negative number simply means no such scene.
    const LevelSaveRecord* record = LevelSaveRecordOf(RACE_LEVEL_BOOST);
    const int cut = RaceContentNames.boostCutScene;
    return (record && (record->levelFlags & 1u)) || (cut >= 0 && cut < CUT_SCENE_COUNT && CutSceneStartedFlags[cut]);
}

// A cut scene of the level, null when the level lacks it.
ZeGCutInstance* LevelCutScene(int id) { return WorldInfo ? CutSceneFindById(WorldInfo, id) : nullptr; }

// The number printed at the race number's place, with its pulse.
void NumberPrint(float seconds, float fade, int red, int green, int blue) {
    char text[16];
    const float factor = RaceNumberLook(seconds, text, sizeof text);
    const float scale = RaceContentNames.numberScale * factor;
    ZeTextPrint(text, RaceContentNames.numberX, RaceContentNames.numberY, 0.0f, scale, scale, 0.0f, 0, red, green,
                blue, int(fade * 128.0f));
}

}  // namespace

// --- The stage ---

int RaceStage() { return Race.stage; }
void RaceStageReset() { Race.stage = 1; }

// Counts the races through all stages, three to a stage: row 28 in stage 2 gives (2 - 1) * 3 + 2 =
// 5. A level outside rows 27 to 29 gives 0.
int RaceNumberOf(int level, int stage) {
    if (level < RACE_LEVEL_COLLAPSE || level > RACE_LEVEL_MINES) return 0;
    return (stage - 1) * 3 + (level - RACE_LEVEL_COLLAPSE + 1);
}

// There is one boost time for the whole mode, so a pad touched by either player speeds up both
// craft.
float RaceBoostValue() {
    const RaceBlock* block = Block();
    return block && block->mode.boostTime > 0.0f ? BOOST_FACTOR : 1.0f;
}

// --- The block ---

void RaceLevelLoad(struct WorldInfo* world) {
    if (!world) return;
    // Cleared before the level test, so a world that is not a race level has a null block, which
    // the functions here take as no race.
    world->race = nullptr;
    if (world->levelNumber < RACE_LEVEL_COLLAPSE || world->levelNumber > RACE_LEVEL_MINES) return;
    void* memory = DogfightArenaAlloc(int(sizeof(RaceBlock)), world);
    if (!memory) {
        world->loadFailures |= LOADSTEP_LEVEL_BLOCK;
        return;
    }
    // The block is built inside arena memory, so nothing here deletes it.
    world->race = new (memory) RaceBlock{};
}

// --- The callbacks ---

void RaceInit() {
    // The places are taken before any mode start can restore them, and before the early return, so
    // they are valid without a block too.
    StartPlacesTake();
    Race.missingReported = 0;
    Race.fullReported = 0;
    Race.mineQueueCount = 0;
    Race.mineSpecial = ZeSpecial{};
    RaceBlock* block = WorkingBlock();
    if (!block) return;
    *block = RaceBlock{};
    // The block was just cleared, so the splines have to be loaded after that point. Its lap time
    // is 0 again as well, which is what lets the SetLapTime row write its values; a later run of
    // that row finds a lap time and leaves it alone.
    char name[WORLD_PATH_SIZE + 8];
    snprintf(name, sizeof name, "%s%s", WorldInfo->levelPath, ".FSP");
    FspLoadSplinesFile(name, block->splines, RACE_SPLINES);
    // The set-up: the mines' look and size.
    Race.mineBaseRadius = 1.0f;
    Race.mineEffect = WorldInfo ? ExplosionKindFind(WorldInfo->effects, RaceContentNames.mineEffect) : -1;
    Race.mineDebris = DebrisTypeFind(RaceContentNames.mineDebris);
}

void RaceInitCollapse() {
    RaceInit();
    // Clearing paramsRead lets the MushroomCollapse row fill in the triggers and times again for
    // this level.
    Race.collapse = RaceCollapse{};
    Race.collapse.attemptsPerIncrement = 1;
    RaceBlock* block = Block();
    // Set here and not in the mode start, so resetting the mode does not bring the countdown back
    // by itself.
    if (block && Race.stage <= 1) block->startCountdown = START_COUNTDOWN;
}

void RaceInitBoost() {
    RaceInit();
    // The state is 0 while the boosts are locked, 1 when they have just been unlocked during play,
    // and 2 once the pads are shown and working.
    Race.boostState = 0;
    for (ZeSpecial& special : Race.specials) special = ZeSpecial{};
    if (WorldInfo && WorldInfo->scene)
        for (int i = 0; i < RACE_BOOSTS; ++i) {
            char name[32];
            snprintf(name, sizeof name, RaceContentNames.boostFormat, i + 1);
            ZeSpecialFind(WorldInfo->scene, &Race.specials[i], name, 0);
        }
    if (BoostUnlocked()) {
        SpecialsShow(0, RACE_BOOSTS, 1);
        Race.boostState = 2;
    } else {
        SpecialsShow(0, RACE_SPECIALS, 0);
    }
}

void RaceModeStartCollapse() {
    ModeStartCommon();
    Race.excluded = nullptr;
    Race.hintShown = 0;
    // Just the progress of the collapse is reset. Its parameters, attempt count and any lengthened
    // time stay for the next attempt.
    Race.collapse.state = 0;
    Race.collapse.countdown = 0.0f;
    Race.specials[0] = ZeSpecial{};
    if (WorldInfo && WorldInfo->scene) ZeSpecialFind(WorldInfo->scene, &Race.specials[0], RaceContentNames.collapsing, 0);
    // In stages 1 and 2 the collapse scene is wound back to its start; in stage 3 it is left as it
    // stands.
    if (Race.stage <= 2)
        if (ZeGCutInstance* collapse = LevelCutScene(CUT_COLLAPSE)) instZeGCutRewind(collapse);
}

void RaceModeStartBoost() {
    ModeStartCommon();
    Race.excluded = nullptr;
    if (WorldInfo) SniperPathsLoad(WorldInfo, Race.stage);
}

void RaceModeStartMines() {
    ModeStartCommon();
    for (RaceMine& mine : Race.mines) mine = RaceMine{};
    Race.excluded = nullptr;
    Race.liveMines = 0;
    Race.mineQueueCount = 0;
}

void RaceUpdateCollapse() {
    if (!WorkingBlock()) return;
    // Runs ahead of the clock, so it judges the timer and rail progress that the clock stored on
    // the frame before.
    RaceCollapseStep();
    RaceClockStep();
    RaceRacersStep();
    const RaceBlock* block = Block();
    if (Race.stage == 1 && !Race.hintShown && !FreePlay && block->mode.timer >= HINT_DELAY) {
        ShowMessageText(RACE_HINT, 0);
        Race.hintShown = 1;
    }
}

void RaceUpdateBoost() {
    if (!WorkingBlock()) return;
    RaceClockStep();
    RaceRacersStep();
    RaceBoostStep();
    // RaceBoostStep has set state 1 in this same frame. The pads appear now and start to react on
    // the next frame, since their test needs state 2.
    if (Race.boostState == 1) {
        SpecialsShow(0, RACE_BOOSTS, 1);
        Race.boostState = 2;
    }
}

void RaceUpdateMines() {
    if (!WorkingBlock()) return;
    RaceClockStep();
    RaceRacersStep();
    RaceMinesDrop();
    RaceMinesUpdate();
}

void RaceLateUpdateMines() { ExitLevelChoice = Race.stage < RACE_STAGES ? RACE_LEVEL_COLLAPSE : RACE_LEVEL_AFTER; }

// --- The shared steps ---

int RaceClockRunning() {
    // LevelKind3Step asks this too, so racers hold still during the countdown and after the finish
    // or time-out.
    const RaceBlock* block = Block();
    return block && !(block->startCountdown > 0.0f) && !block->mode.finished && !block->mode.timedOut;
}

void RaceClockStep() {
    RaceBlock* block = Block();
    if (!block) return;
    RaceModeState& mode = block->mode;
    const float dt = FrameTime;
    // Countdown and timer exclude each other within a frame: the frame that brings the countdown
    // to 0 adds nothing to the timer.
    if (block->startCountdown > 0.0f) {
        block->startCountdown -= dt;
        if (block->startCountdown < 0.0f) block->startCountdown = 0.0f;
    } else if (!mode.finished && !mode.timedOut) {
        mode.timer += dt;
    }
    // A lap time of 0 means an untimed race. The huge remainder then keeps the low-time display
    // away and passes the finish test. With a lap time of 90 and a timer of 85.5, 4.5 seconds
    // remain.
    block->timeRemaining = block->lapTime > 0.0f ? block->lapTime - mode.timer : FLT_MAX;
    mode.progress = LevelRailProgress(LeadCharacter);
    if (mode.finished || mode.timedOut) return;
    // The time ran out: once, the lap time may grow for the next attempt, and the mode starts again.
    if (block->lapTime > 0.0f && block->timeRemaining <= 0.0f) {
        mode.timedOut = 1;
        ++block->lapAttempts;
        // With 3 attempts per increment the lap time grows on failures 3, 6, 9 and so on, up to
        // the maximum: 60 plus 5 under a maximum of 62 gives 62. The test above 0 also keeps the
        // remainder from dividing by zero.
        if (block->attemptsPerIncrement > 0 && block->lapAttempts % block->attemptsPerIncrement == 0) {
            block->lapTime += block->lapIncrement;
            if (block->lapTime > block->maxLapTime) block->lapTime = block->maxLapTime;
        }
        GameModeRestart(CurrentMode);
        GameFailureFlags[0] = 1;
        return;
    }
    // The lead reached the finish with time left: once, the level is complete; after row 29 the next
    // stage begins.
    const GameObject* lead = LeadCharacter;
    // Occupancy is a 64-bit mask with one bit per object index, so an index of 64 or more must be
    // refused before the shift. A time-out has already returned by now and wins over a finish on
    // the same frame.
    if (mode.finish && lead && lead->index < 64 && (mode.finish->occupancy & (uint64_t(1) << lead->index)) &&
        block->timeRemaining > 0.0f) {
        mode.finished = 1;
        Race.won = 1;
        LevelCompleteAtExit();
        if (Level() == RACE_LEVEL_MINES && Race.stage < RACE_STAGES) ++Race.stage;
    }
}

void RaceRacersStep() {
    RaceBlock* block = Block();
    if (!block) return;
    for (RaceRacer& racer : block->mode.racers) {
        if (!racer.active) continue;
        GameObject* c = racer.character;
        if (!c || !(c->stateFlags & GOS_USED) || c->removed || c->lifeState == LIFE_DEAD) {
            // The excluded pointer is dropped before the record is cleared, so it does not outlive
            // the racer it names. The emptied record can then be reused by CreatePod.
            if (Race.excluded == c) Race.excluded = nullptr;
            racer = RaceRacer{};
        }
    }
}

void LevelKind3Step(GameObject* character) {
    RaceBlock* block = Block();
    if (!block || !character || !RaceClockRunning()) return;
    RaceRacer* racer = RacerOf(block, character);
    if (!racer || !racer->spline) return;
    const float length = racer->spline->totalLength;
    // Start and end are fractions of the spline's length. Going from 0.2 to 0.8 of 500 units in 60
    // seconds gives a speed of 5, and the racer runs from 100 to 400. An end before the start
    // makes the speed negative, so the stop test and the look-ahead both follow its sign.
    const float end = racer->end * length;
    racer->distance += racer->speed * FrameTime;
    if (racer->speed >= 0.0f ? racer->distance > end : racer->distance < end) racer->distance = end;
    ZeVec4 here, ahead;
    RacePointAtDistance(racer->spline, &here, racer->distance);
    const float step = HEADING_STEP * length * (racer->speed >= 0.0f ? 1.0f : -1.0f);
    RacePointAtDistance(racer->spline, &ahead, racer->distance + step);
    ZeVec3 direction = {ahead.x - here.x, ahead.y - here.y, ahead.z - here.z};
    if (racer->distance + step > length || racer->distance + step < 0.0f) {
        direction = {racer->heading.x, racer->heading.y, racer->heading.z};  // at the end: keep the heading
    }
    RaceHeading(&direction, &racer->heading);
    racer->position = here;
    character->pos = {here.x, here.y, here.z};
    // The heading already points the way the racer travels, backwards runs included, so the speed
    // is used without its sign.
    const float speed = std::fabs(racer->speed);
    character->vel = {racer->heading.x * speed, racer->heading.y * speed, racer->heading.z * speed};
    // Masking wraps the angle into 16 bits: -16384 becomes 49152.
    character->facingNow = character->facingWanted = uint16_t(int(racer->heading.w) & 0xFFFF);
}

// --- The collapse of row 27 ---

void RaceCollapseStep() {
    RaceBlock* block = Block();
    RaceCollapse& c = Race.collapse;
    // The collapse belongs to stage 2 and waits until the race has run for over a second and the
    // script row has supplied the triggers.
    if (!block || Race.stage != 2 || !(block->mode.timer > 1.0f) || !c.paramsRead) return;
    const float progress = block->mode.progress;
    // State 0 waits for the crash trigger, 1 for the crash scene to end, 2 counts down while the
    // lead heads for the second trigger, 3 lets the structure's animation finish, and 4 is the end
    // until the next mode start.
    switch (c.state) {
        case 0:
            if (progress > c.triggerCrash) {
                CutScenePlay(CUT_CRASH);
                c.state = 1;
            }
            break;
        case 1: {
            // A level without the crash scene counts it as finished.
            const ZeGCutInstance* crash = LevelCutScene(CUT_CRASH);
            if (!crash || CutSceneEnded(crash)) {
                CutScenePlay(CUT_COLLAPSE);
                c.countdown = c.timeAvailable;
                c.state = 2;
            }
            break;
        }
        case 2:
            c.countdown -= FrameTime;
            // Time is tested before progress, so a lead who passes the trigger on the frame the
            // time runs out has failed. The extra time is added after the countdown has been used,
            // and so helps from the next attempt.
            if (c.countdown < 0.0f) {
                CutScenePlay(CUT_AFTER);
                ++c.attempts;
                if (c.attemptsPerIncrement > 0 && c.attempts % c.attemptsPerIncrement == 0) {
                    c.timeAvailable += c.timeIncrement;
                    if (c.timeAvailable > c.maxTimeAvailable) c.timeAvailable = c.maxTimeAvailable;
                }
                c.state = 4;
            } else if (progress > c.triggerCollapse) {
                c.state = 3;
            }
            break;
        case 3: {
            const ZeSpecial& structure = Race.specials[0];
            const ZeGScnInstAnim* anim = structure.scene ? ZeSpecialAnimation(&structure) : nullptr;
            if (anim && anim->clip && anim->time >= anim->clip->length) c.state = 4;
            break;
        }
        default:
            break;
    }
}

// --- The boosts of row 28 ---

void RaceBoostStep() {
    RaceBlock* block = Block();
    if (!block) return;
    if (Race.boostState == 0 && BoostUnlocked()) {
        // Writing the flag to the save record keeps the boosts unlocked beyond the play in which
        // the cut scene started.
        if (LevelSaveRecord* record = LevelSaveRecordOf(RACE_LEVEL_BOOST)) record->levelFlags |= 1u;
        Race.boostState = 1;
    }
    RaceModeState& mode = block->mode;
    // The old boost is counted down before the pads are tested, so a craft resting on a pad leaves
    // this step with the full two seconds. Touching again renews the time and does not add to it.
    if (mode.boostTime > 0.0f) {
        mode.boostTime -= FrameTime;
        if (mode.boostTime < 0.0f) mode.boostTime = 0.0f;
    }
    if (Race.boostState != 2) return;
    for (int slot = 0; slot < 2; ++slot) {
        const GameObject* player = PlayerSlots[slot];
        for (int pad = 0; pad < RACE_BOOSTS; ++pad) {
            // One bit for each pair of player and pad: the first player's bits start at 0, the
            // second's at RACE_BOOSTS.
            const uint32_t bit = 1u << (slot * RACE_BOOSTS + pad);
            const ZeSpecial& special = Race.specials[pad];
            bool touching = false;
            if (player && player->lifeState == LIFE_ALIVE && !CraftParked(player) && special.scene &&
                ZeSpecialVisible(&special)) {
                ZeVec3 at;
                ZeSpecialGetPosition(&special, &at);
                // Squared distances are compared, so within 2 units means a value below 4.
                touching = ZeVec3DistSqr(&at, &player->pos, nullptr) < BOOST_REACH * BOOST_REACH;
            }
            if (touching) {
                mode.boostTime = BOOST_TIME;
                // The bit still holds the last frame's answer here, so the sound plays on entering
                // a pad and not again until the craft has left it.
                if (!(mode.boostTouching & bit)) PlaySfxByName(RaceContentNames.boostSound, &player->pos.x);
                mode.boostTouching |= bit;
            } else {
                mode.boostTouching &= ~bit;
            }
        }
    }
}

// --- The HUD ---

void RaceHudFadeUpdate() {
    // At 2 per second a full fade takes half a second.
    const float step = FADE_RATE * FrameTime;
    const RaceBlock* block = Block();
    if (ScreenFade > SCREEN_CLEAR || GameMenuOpenId() != -1 || GamePaused || !block) {
        // The fades drop to 0 at once rather than fading out, and build up again when the screen
        // is clear.
        Race.panelFade = Race.timeFade = Race.startFade = 0.0f;
        return;
    }
    const bool twoPlayers = LeadCharacter2 != nullptr;
    // Two players see the panel throughout; a single player sees it in row 27 from second 1 to
    // second 6.
    const bool panel = twoPlayers || (Level() == RACE_LEVEL_COLLAPSE && block->mode.timer >= 1.0f &&
                                      block->mode.timer <= 6.0f);
    Race.panelFade = Toward(Race.panelFade, panel ? 1.0f : 0.0f, step);
    if (!twoPlayers && block->timeRemaining < SHOW_TIME_BELOW) {
        const int number = int(block->timeRemaining);
        // The mode start sets the shown number to -1, so the first value below 10 seconds ticks.
        // After that a tick comes with each new whole number down to 1, and none at 0.
        if (number != Race.shownNumber && number > 0) CountdownTickSound();
        Race.shownNumber = number;
        Race.timeFade = Toward(Race.timeFade, 1.0f, step);
    } else {
        Race.timeFade = 0.0f;
    }
    // This fade just rises; the number disappears because RaceDraw2D stops drawing it once the
    // countdown is 0.
    if (!twoPlayers && block->startCountdown > 0.0f) Race.startFade = Toward(Race.startFade, 1.0f, step);
}

float RaceNumberLook(float seconds, char* text, int size) {
    // The text is the whole seconds plus one, so 9.85 prints 10. Its fraction of 0.85 gives (0.85
    // - 0.7) / 0.3 + 1 = 1.5. As time falls, the number therefore starts each second near double
    // size and shrinks to normal within 0.3 seconds.
    const int whole = int(seconds);
    if (text && size > 0) snprintf(text, size_t(size), "%i", whole + 1);
    const float fraction = seconds - float(whole);
    return fraction >= 0.7f ? (fraction - 0.7f) / 0.3f + 1.0f : 1.0f;
}

void RaceDraw2D() {
    const RaceBlock* block = Block();
    if (Race.panelFade > 0.0f) HudRacePanelDraw(Race.stage, Race.panelFade);
    if (!block) return;
    if (Race.timeFade > 0.0f && block->timeRemaining > 0.0f) NumberPrint(block->timeRemaining, Race.timeFade, 0, 255, 63);
    if (Race.startFade > 0.0f && block->startCountdown > 0.0f)
        NumberPrint(block->startCountdown, Race.startFade, 0, 0, 255);
}

int RaceMusicEvent() {
    const RaceBlock* block = Block();
    if (!block) return 0;
    // The order sets the priority: a win outranks the countdown, and the countdown outranks the
    // low-time warning.
    if (Race.won) return 3;
    if (block->startCountdown > 0.0f) return 1;
    if (block->lapTime > 0.0f && block->timeRemaining < SHOW_TIME_BELOW && !block->mode.timedOut) return 2;
    return 0;
}

// --- Splines ---

void RacePointAtDistance(const FlightSpline* spline, ZeVec4* out, float distance) {
    if (!spline || !out) return;
    const int n = spline->pointCount;
    if (n <= 0) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    // Turns a distance into the spline's parameter, where every span takes 1/n whatever its
    // length. With four points and cumulative lengths 10, 30, 60 and 100, a distance of 45 lies
    // halfway through the third span, so t = 2.5 / 4 = 0.625. A distance past the end keeps t at
    // 1, and a negative one gives 0.
    float t = 1.0f;
    float previous = 0.0f;
    for (int i = 0; i < n && i < FLIGHT_SPLINE_POINTS; ++i) {
        const float reach = spline->cumulative[i];
        if (distance <= reach) {
            const float span = reach - previous;
            const float within = span > 0.0f ? (distance - previous) / span : 0.0f;
            t = (float(i) + (within < 0.0f ? 0.0f : within)) / float(n);
            break;
        }
        previous = reach;
    }
    SplineEvaluate(spline, out, t);
}

void RaceHeading(const ZeVec3* direction, ZeVec4* heading) {
    if (!direction || !heading) return;
    ZeVec3 unit;
    ZeVec3Normalise(&unit, direction);
    heading->x = unit.x;
    heading->y = unit.y;
    heading->z = unit.z;
    // The yaw comes from x and z alone, so a climb or dive does not turn it; it is stored as a
    // float beside the unit direction.
    heading->w = float(ZeAtan2Angle(unit.x, unit.z));
}
