// Game-wide services: random numbers, angles, timers, the game-flow words, the sound tuning, the special
// slots, the clear colours and the level ends.
#include "game/world/gameservices.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "frontend/audio/audio.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/options.h"
#include "frontend/menus/titlemenus.h"
#include "game/terrain/terrain.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"

ZeVec3 SnapPoint = {0.0f, 0.0f, 0.0f};

// --- Random numbers and angles ---

uint32_t GameRandState = 12345;

// The state stays below 65,536, so the product fits in 32 bits. With an odd increment and a
// multiplier one above a multiple of 4, the sequence passes through all 65,536 values before it
// repeats.
int GameRand() {
    GameRandState = (GameRandState * 9421u + 1u) & 0xFFFFu;
    return static_cast<int>(GameRandState);
}

void GameRandReset() { GameRandState = 12345; }

// From 65,000 to 500 the raw difference is -64,500, which wraps to 1,036. With t at 0.5 the result
// is 65,518, and with t at 1 it is 66,036, the same direction as 500.
int AngleSeek(int current, int target, float rate) {
    float t = FrameTime * rate;
    if (t > 1.0f) t = 1.0f;
    int difference = (target & 0xFFFF) - (current & 0xFFFF);
    // A difference of exactly half a turn is not wrapped, so its sign picks the way round: 0 to
    // 32,768 turns up, 32,768 to 0 turns down.
    if (difference > 32768)
        difference -= 65536;
    else if (difference < -32768)
        difference += 65536;
    return current + static_cast<int>(static_cast<float>(difference) * t);
}

void MatrixRotateOrdered(ZeMtx* m, int order, int ax, int ay, int az) {
    static const char kOrders[4][3] = {{'x', 'y', 'z'}, {'y', 'x', 'z'}, {'y', 'z', 'x'}, {'z', 'x', 'y'}};
    // The order indexes kOrders below, so this check has to come first.
    if (order < 0 || order > 3) return;
    for (char axis : kOrders[order]) {
        if (axis == 'x' && ax)
            ZeMtxRotateA(m, ax);
        else if (axis == 'y' && ay)
            ZeMtxRotateB(m, ay);
        else if (axis == 'z' && az)
            ZeMtxRotateC(m, az);
    }
}

// --- Timers ---

GameTimer PauseTimer;
GameTimer PlayTimers[2];
GameTimer LevelClock;
GameTimer PlayerTimeTimer;
GameTimer PlayTimerExtra;
GameTimer GlobalTimers[2];
float GamePlayClock;
int32_t GamePlayFrames;
int32_t GameBlinkFlag;

void GameTimerUpdate(GameTimer* timer) {
    timer->previous = timer->time;
    timer->time += FrameTime;
    timer->fraction += FrameTime;
    // Subtracting the floor, not 1, also handles a frame longer than a second: 0.75 + 2.5 gives
    // 3.25, which wraps to 0.25.
    if (timer->fraction >= 1.0f) timer->fraction -= std::floor(timer->fraction);
    ++timer->frames;
}

void GameTimerReset(GameTimer* timer) { *timer = GameTimer{}; }

// Only the timer block depends on the pause. The global timers, the title clock, the HUD counters,
// the world fade and the random step run in paused frames too.
void GameTimersTick() {
    if (GamePaused) {
        GameTimerUpdate(&PauseTimer);
    } else {
        GameTimerUpdate(&PlayTimers[0]);
        GameTimerUpdate(&PlayTimers[1]);
        GameTimerUpdate(&LevelClock);
        GamePlayClock += FrameTime;
        ++GamePlayFrames;
        // During a cut scene the player-time timer, the extra play timer and the HUD's panel slots
        // all stand still, while the play timers and the level clock above go on.
        if (!CutScenePlaying()) {
            if (!WorldViewHidden && (PlayerSlots[0] || PlayerSlots[1])) GameTimerUpdate(&PlayerTimeTimer);
            GameTimerUpdate(&PlayTimerExtra);
            HudPanelSlotsUpdate();
        }
    }
    GameTimerUpdate(&GlobalTimers[0]);
    GameTimerUpdate(&GlobalTimers[1]);
    GameTimerUpdate(&GameTitleClock);
    // The fraction is used because a second holds exactly five blink periods, so the wrap causes
    // no jump. A fraction of 0.25 leaves 0.05 and gives 1; 0.35 leaves 0.15 and gives 0.
    GameBlinkFlag = std::fmod(GlobalTimers[1].fraction, 0.2f) < 0.1f ? 1 : 0;
    HudCountersUpdate();
    // The fade moves one unit per second and stops on the target. From 0.01 toward 0, a frame of
    // 0.016 s would reach -0.006, so it is set to 0. Without the clamp it would swing around the
    // target.
    if (WorldFade > WorldFadeTarget) {
        WorldFade -= FrameTime;
        if (WorldFade < WorldFadeTarget) WorldFade = WorldFadeTarget;
    } else if (WorldFade < WorldFadeTarget) {
        WorldFade += FrameTime;
        if (WorldFade > WorldFadeTarget) WorldFade = WorldFadeTarget;
    }
    // The result is dropped. The step makes later numbers depend on how many ticks have passed,
    // not only on how many draws were made.
    GameRand();
}

// --- Game-flow words ---

uint8_t GameDeferredFlags;
int32_t GameFailureFlags[2];
int32_t CutSceneInputLock;
int32_t MenuInputLock;
int32_t OnePlayerHint;
int32_t VehicleLevel;
int32_t GameObjectsActivating;

void GameModeWordsClear() {
    GameFailureFlags[0] = GameFailureFlags[1] = 0;
    CutSceneInputLock = 0;
    MenuInputLock = 0;
    OnePlayerHint = 0;
}

void GameModeRestart(int mode) { NextMode = mode; }

// --- Sound tuning ---

void LevelTuningSet() {
    // These defaults are written before the switch, so a case needs to name only the levels it
    // changes. They go into OptionsSaved itself, the record that GameStateSaving copies into a
    // saved block.
    OptionsSaved.levelA = 8;
    OptionsSaved.levelB = 6;
    const struct WorldInfo* world = WorldInfo;
    // With no world the area counts as -1, which takes the default case.
    switch (world ? world->areaNumber : -1) {
        case 3:
            OptionsSaved.levelB = 5;
            SfxNearDistance = 10.0f;
            SfxFarDistance = 50.0f;
            break;
        case 9:
            OptionsSaved.levelA = 7;
            OptionsSaved.levelB = 9;
            break;
        case 10:
            SfxNearDistance = 100.0f;
            SfxFarDistance = 150.0f;
            break;
        case 13:
            OptionsSaved.levelB = 10;
            SfxNearDistance = 100.0f;
            SfxFarDistance = 250.0f;
            break;
        default:
            SfxNearDistance = 2.0f;
            SfxFarDistance = 15.0f;
            break;
    }
    // This comes after the switch so that a status level overrides its area's value: in area 13
    // the 10 set above becomes 4.
    if (world && LevelIsStatus(world->levelNumber)) OptionsSaved.levelB = 4;
    OptionsApply(&OptionsSaved);
}

// --- Special slots ---

// The HUD's icon slots take the icon scene's names, "icon_<number>" (placeholders a data set renames).
struct IconSlotNames {
    // The longest name is five prefix characters, three digits and the terminator, 9 bytes in all,
    // so 10 are enough.
    char names[GAME_SPECIAL_SLOTS][10];
};
static constexpr IconSlotNames MakeIconSlotNames() {
    // The zero fill supplies each name's terminator; the loop writes only visible characters.
    IconSlotNames table{};
    for (int slot = 0; slot < GAME_SPECIAL_SLOTS; ++slot) {
        const char prefix[] = "icon_";
        int at = 0;
        for (; prefix[at]; ++at) table.names[slot][at] = prefix[at];
        // Leading digits are written only when needed: slot 217 gives 2, then 21 % 10 = 1, then 7,
        // while slot 42 skips the hundreds.
        if (slot >= 100) table.names[slot][at++] = static_cast<char>('0' + slot / 100);
        if (slot >= 10) table.names[slot][at++] = static_cast<char>('0' + slot / 10 % 10);
        table.names[slot][at] = static_cast<char>('0' + slot % 10);
    }
    return table;
}
// The rows of GameSpecialTable point into this table, so it needs static storage and cannot be a
// temporary.
static constexpr IconSlotNames ICON_SLOT_NAMES = MakeIconSlotNames();

// The numbered specials the game looks up: the bolts and their glows, the pickups' models, the HUD's
// icons (139 the locked character, 140 to 199 the characters, 200 to 202 the icon frames, 217 to 219 the
// hub's coins, 235), heart and marker; the rest are content and stay empty.
static constexpr GameSpecialRow SpecialRowsNamed(int slot) {
    // The 1 in these rows is the terrain word, which makes SpecialSlotsReset pass over them. The
    // HUD's heart and marker below carry it too.
    if ((slot >= 139 && slot <= 202) || (slot >= 217 && slot <= 219) || slot == 235)
        return {1, ICON_SLOT_NAMES.names[slot]};
    switch (slot) {
        case 10: return {0, "blasterbolt"};
        case 11: return {0, "blasterboltglow"};
        case 12: return {0, "blasterbolt_red"};
        case 13: return {0, "blasterboltglow_red"};
        case 14: return {0, "blasterbolt_green"};
        case 15: return {0, "blasterboltglow_green"};
        case 16: return {0, "blasterbolt_blue"};
        case 17: return {0, "blasterboltglow_blue"};
        case 18: return {0, "double_blasterBolt"};
        case 19: return {0, "double_blasterBoltglow"};
        case 20: return {0, "fighter_bolt"};
        case 21: return {0, "fighter_boltglow"};
        case 35: return {0, "green_blob"};
        case 36: return {0, "green_blob_glow"};
        case 220: return {0, "pickup_220"};
        case 224: return {0, "pickup_224"};
        case 228: return {0, "pickup_228"};
        case 232: return {0, "pickup_232"};
        case 234: return {0, "pickup_234"};
        case 280: return {0, "blasterbolt"};
        case 281: return {0, "blasterglow"};
        case 282: return {0, "force_marker1"};
        case 283: return {0, "force_marker2"};
        case 284: return {0, "marker"};
        case 285: return {1, "hud_heart"};
        case 286: return {1, "hud_marker"};
        default: return {0, nullptr};
    }
}

static constexpr std::array<GameSpecialRow, GAME_SPECIAL_SLOTS> BuildSpecialTable() {
    std::array<GameSpecialRow, GAME_SPECIAL_SLOTS> table{};
    // Row i describes slot i. SpecialSlotsLoad and SpecialSlotsReset rely on this when they index
    // the table and the world's slots with the same number.
    for (int i = 0; i < GAME_SPECIAL_SLOTS; ++i) table[i] = SpecialRowsNamed(i);
    return table;
}
const std::array<GameSpecialRow, GAME_SPECIAL_SLOTS> GameSpecialTable = BuildSpecialTable();

int SpecialSlotsLoad(struct WorldInfo* world, uint8_t** cursor, uint8_t* end) {
    auto* slots = static_cast<WorldSpecialSlot*>(
        ZeCarve(cursor, end, static_cast<int>(sizeof(WorldSpecialSlot)) * GAME_SPECIAL_SLOTS, 16));
    // Stored before the check, so a failed carve leaves the world with a null pointer, which
    // SpecialSlotsReset and GameSpecialSlot both test for.
    world->specialSlots = slots;
    if (!slots) return 0;
    for (int i = 0; i < GAME_SPECIAL_SLOTS; ++i) {
        WorldSpecialSlot& slot = slots[i];
        // Every slot gets an empty handle and no link before the name is looked at, so unnamed
        // slots read as empty rather than as whatever the buffer held.
        slot.handle = ZeSpecial{};
        slot.terrainLink = -1;
        const char* name = GameSpecialTable[i].name;
        if (!name || !name[0]) continue;
        // The level scene comes first, so its special wins over one of the same name in the
        // vehicle scene. A name found in neither is not a failure, and the function still returns
        // 1.
        if (!ZeSpecialFind(world->scene, &slot.handle, name, 0))
            ZeSpecialFind(world->vehicleScene, &slot.handle, name, 0);
    }
    return 1;
}

void SpecialSlotsReset(struct WorldInfo* world) {
    if (!world || !world->specialSlots) return;
    const int hasTerrain = world->levelInfo && (world->levelInfo->flags & LEVELF_TERRAIN) && world->terrain;
    for (int i = 0; i < GAME_SPECIAL_SLOTS; ++i) {
        WorldSpecialSlot& slot = world->specialSlots[i];
        // The old link is dropped before any test, so a slot that no longer qualifies does not
        // keep a link from an earlier level start.
        slot.terrainLink = -1;
        if (!hasTerrain || !slot.handle.scene || GameSpecialTable[i].terrainWord != 0) continue;
        const ZeGScnInst* instance = ZeSpecialGetInstance(&slot.handle);
        const ZeGScn* scene = slot.handle.scene.get();
        if (!instance || !scene || !scene->instances) continue;
        // The terrain lookup takes the instance's index, found as its distance from the start of
        // its own scene's instance array. The handle may belong to the vehicle scene, so the array
        // comes from the handle and not from the world.
        const int index = static_cast<int>(instance - scene->instances.get());
        slot.terrainLink = TerrainPlatformFind(world->terrain, index);
    }
}

const ZeSpecial* GameSpecialSlot(int slot) {
    const struct WorldInfo* world = WorldInfo;
    if (slot < 0 || slot >= GAME_SPECIAL_SLOTS || !world || !world->specialSlots) return nullptr;
    const ZeSpecial* handle = &world->specialSlots[slot].handle;
    // An empty handle is turned into null, so a caller needs only one test for a bad slot number,
    // no world and an unfilled slot.
    return handle->scene ? handle : nullptr;
}

int GameSpecialSlotDraw(int slot, const ZeMtx* matrix) {
    // Slot -1 is the first-person draw path, which this game never takes.
    const ZeSpecial* handle = GameSpecialSlot(slot);
    return handle ? ZeSpecialDraw(handle, matrix) : 0;
}

// --- Clear colours ---

float ClearColourDrift[6];
static float s_driftTargets[6];
// Seconds left to hold still. Above 0 the drift waits; at 0 or below the values move toward their
// targets.
static float s_driftWait;

// Draws no random numbers, unlike ClearColourDriftReset, which draws six.
static void ClearColourDriftClear() {
    for (int i = 0; i < 6; ++i) ClearColourDrift[i] = s_driftTargets[i] = 0.0f;
    s_driftWait = 0.0f;
}

void ClearColourTargetsPick() {
    // Scales a draw of 0 to 65,535 onto 0 to 16, so 32,768 gives about 8. Each target takes one
    // step of the generator.
    for (float& target : s_driftTargets) target = static_cast<float>(GameRand()) * 16.0f / 65535.0f;
}

void ClearColourDriftReset() {
    for (float& value : ClearColourDrift) value = 0.0f;
    s_driftWait = 0.0001f;
    ClearColourTargetsPick();
}

void ClearColourDriftUpdate() {
    if (s_driftWait > 0.0f) {
        s_driftWait -= FrameTime;
        // New targets are drawn in the frame the wait runs out, and movement starts with the next
        // update.
        if (s_driftWait <= 0.0f) ClearColourTargetsPick();
        return;
    }
    // Ten units per second, so the longest way, 0 to 16, takes 1.6 seconds.
    const float step = FrameTime * 10.0f;
    int settled = 1;
    for (int i = 0; i < 6; ++i) {
        float& value = ClearColourDrift[i];
        const float target = s_driftTargets[i];
        if (value < target)
            value = value + step > target ? target : value + step;
        else if (value > target)
            value = value - step < target ? target : value - step;
        // The exact comparison works because the clamps above assign the target itself once a step
        // would pass it.
        if (value != target) settled = 0;
    }
    // The next wait is 5 to 10 seconds: a draw of 13,107 is a fifth of the range and gives 6.
    if (settled) s_driftWait = 5.0f + 5.0f * (static_cast<float>(GameRand()) / 65535.0f);
}

// The level's background bytes are red, green and blue of the top and the bottom colour, interleaved.
void ClearColoursRefresh() {
    const LevelInfo* level = WorldInfo ? WorldInfo->levelInfo : nullptr;
    const uint8_t* background = level ? level->settings.background : nullptr;
    for (int colour = 0; colour < 2; ++colour) {
        uint32_t word = 0xFF000000u;
        for (int channel = 0; channel < 3; ++channel) {
            // The two arrays are laid out differently. The bottom colour's green is background[3]
            // but ClearColourDrift[4]. With no level the base is 0 and only the drift shows.
            const float base = background ? background[channel * 2 + colour] : 0.0f;
            float value = base + ClearColourDrift[colour * 3 + channel];
            // Only the upper end needs a clamp, as neither the bytes nor the drift go below 0. A
            // base of 250 with a drift of 12 would otherwise spill into the next channel.
            if (value > 255.0f) value = 255.0f;
            word |= static_cast<uint32_t>(value) << (channel * 8);
        }
        ClearColours[colour] = word;
    }
}

// --- Level ends ---

int32_t LevelFinished;

void LevelEndPickNext() {
    LevelFinished = 1;
    // The hub stands unless the search below finds a status level or there is no area.
    NextLevel = LEVEL_HUB;
    const struct WorldInfo* world = WorldInfo;
    const AreaInfo* area = world ? AreaInfoGet(world->areaNumber) : nullptr;
    if (!area) {
        NextLevel = LEVEL_STATUS;
    } else {
        // The area's list ends with -1, and the first level flagged as a status level wins.
        for (int i = 0; area->levels && area->levels[i] != -1; ++i) {
            const LevelInfo* row = LevelInfoGet(area->levels[i]);
            if (row && (row->flags & LEVELF_STATUS)) {
                NextLevel = area->levels[i];
                break;
            }
        }
    }
    // StreamContinue is set only while a level is loading in the background.
    if (StreamLevel != -1) StreamContinue = 1;
}

// --- Main-module routines ---

int32_t LiveOptionSettings[2];

void ApplyOptionSettings() {
    LiveOptionSettings[0] = OptionsSaved.live[0];
    LiveOptionSettings[1] = OptionsSaved.live[1];
    OptionsApply(&OptionsSaved);
}

int32_t RaceModuleWord = -1;
void RaceModuleWordReset() { RaceModuleWord = -1; }

// --- Program start ---

void GameServicesStartupReset() {
    GameRandReset();
    // Any timer that has to start a second run from zero belongs in this list.
    for (GameTimer* timer : {&PauseTimer, &PlayTimers[0], &PlayTimers[1], &LevelClock, &PlayerTimeTimer,
                             &PlayTimerExtra, &GlobalTimers[0], &GlobalTimers[1]})
        GameTimerReset(timer);
    GamePlayClock = 0.0f;
    GamePlayFrames = 0;
    GameBlinkFlag = 0;
    // The clearing variant is needed here: ClearColourDriftReset would draw six numbers and move
    // the generator off the state GameRandReset has just set.
    ClearColourDriftClear();
}
