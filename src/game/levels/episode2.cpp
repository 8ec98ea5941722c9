// The story levels of the second episode (see episode2.h).
#include "game/levels/episode2.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/combat/bolts.h"
#include "actors/combat/combat.h"
#include "actors/control.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/scene/zegscn.h"
#include "frontend/audio/dynamicmusic.h"
#include "frontend/audio/gamesounds.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/config/chartype.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/levels/conveyor.h"
#include "game/levels/episode1.h"
#include "game/levels/levelcontent.h"
#include "game/levels/storyhelpers.h"
#include "game/objects/force.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/objects/turret.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint16_t kHitFlags = FOF_COMPLETED | FOF_USED_UP;
constexpr uint32_t kObjectOpen = LOF_FULLY_OPENED;
constexpr uint32_t kPartyActive = GOS_USED | GOS_ACTIVE;

// The shared level step bytes (LevelStep) as this episode's levels use them: byte 0 a level's step, bytes 1
// to 3 its flags (the level music reads those of levels 54 and 55).
constexpr int kStepByte = 0;
// These constants are indices into LevelStep, and the same byte means different things in
// different levels: byte 1 is the free camera in level 54, the second turret in level 55, the vent
// lever in level 56 and the ship view in level 57.
constexpr int kCameraFreeByte = 1;                           // level 54: the players' own camera is on
constexpr int kTurretTwoHitByte = 1, kTurretOneHitByte = 2;  // level 55
constexpr int kLeverHitByte = 1;                             // level 56: the vents' switch lever was hit
constexpr int kShipViewByte = 1;                             // level 57: the ship's camera or a cut scene
constexpr int kLevel77FlagByte = 1;                          // level 77: cleared with the step at a mode start
constexpr int kCageReleaseByte = 3;                          // level 77: set from outside, the cage opens

// --- Row 54 ---

struct CoinDrop {
    float frame;
    int value;
};
// The frames have to stay in ascending order and above 0. Level54Update moves bushLast up to each
// coin it drops, so an entry placed after a later frame would be passed over, and an entry at
// frame 0 could not pass the strict comparison with the starting value 0.
constexpr CoinDrop kBushCoins[] = {{25, 100},  {65, 100},  {85, 100},  {105, 100}, {125, 200},
                                   {145, 200}, {165, 200}, {185, 500}, {205, 500}, {225, 500}};

// --- Row 55 ---

enum { TILES = 16, TILE_SPECIALS = 4 };
// A tile state doubles as the index of the special to show in TilesShow, so this order has to
// match kTilePrefixes: state 2, TILE_SELECT, shows the special named with "dot_select_".
enum { TILE_OFF, TILE_FLASH, TILE_SELECT, TILE_ON };
enum { PUZZLE_WAITING, PUZZLE_RUNNING, PUZZLE_COMPLETE };
constexpr float kTileReach = 0.2f;
constexpr float kPairTime = 2.5f;
constexpr const char* kTilePrefixes[TILE_SPECIALS] = {"dot_off_", "dot_flash_", "dot_select_", "dot_on_"};

struct Tile {
    ZeSpecial specials[TILE_SPECIALS];
    uint8_t state;
};

// The tiles' specials are found once by Level55Init, while PuzzleReset only rewinds the play
// state, so a puzzle can be started over without another search. Only the first tileCount tiles
// are usable.
struct TilePuzzle {
    Tile tiles[TILES];
    int tileCount;
    int progress;  // PUZZLE_WAITING, PUZZLE_RUNNING or PUZZLE_COMPLETE
    // Tile indices of the current pair, or -1 for none. Index 0 is a real tile, so a zeroed struct
    // does not mean "no target"; that is why both EpisodeTwoClear and PuzzleReset write -1 here.
    int targets[2];
    float pairTimer;
    AITriggerArea* disco;
    ZeSpecial field;
    LevelObject* completion;
    // Position of the second tile of the last pair that was lit. PuzzleComplete plays its sound
    // there, at a time when the targets have already been redrawn.
    ZeVec3 lastLit;
    ScriptMessage* nextTile;
    ScriptMessage* complete;
};

// --- Row 57 ---

enum { SHIP_WAIT, SHIP_RISE, SHIP_TURN, SHIP_AIM, SHIP_APPROACH, SHIP_COMBAT };
constexpr ZeVec3 kShipStart = {56.5f, -2.8f, 8.0f};
// Angles count 65536 to a full turn, as the degree conversion in Level70Update shows: -16384 is a
// quarter turn and -3640 about 20 degrees.
constexpr int kShipStartPitch = -3640, kShipStartYaw = -16384;
// Seconds for each of the four timed phases from SHIP_RISE to SHIP_APPROACH, so the ship reaches
// combat about 16 seconds after the fight begins. ShipEase divides by it, so it must not be 0.
constexpr float kShipPhase = 4.0f;
constexpr float kShipBob = 0.2f;
constexpr float kShipBobRate = 2.0f;  // radians a second of the bob's running angle
constexpr float kShipFireInterval = 0.15f, kShipBoltSpeed = 16.0f, kShipBoltLife = 3.0f;
constexpr int kShipBoltType = 1;
constexpr float kShipSeekRate = 2.0f;
constexpr ZeVec3 kShipGuns[2] = {{0.2f, -1.1f, 0.9f}, {-0.2f, -1.1f, 0.9f}};
constexpr int kBossType57 = 7;
constexpr int kLevel57Next = 59;
constexpr int kLevel57CutScene = 45;
constexpr uint32_t kUntargetable = CHARF_UNTARGETABLE;
// A turret counts as gone when either of the two top bits of its state byte is set; see
// TurretGone.
constexpr uint8_t kTurretGone = 0xC0;

struct Ship {
    int state;
    float phaseTimer, fireTimer;
    ZeVec3 position;
    int pitch, yaw;
    int gun;
    float bob;
};

// Rebuilt from nothing by each Level57ModeStart. Turrets and doors are paired by index: once
// doors[i] is fully open, Level57Update clears bit 0 of the state of turrets[i]. Either pointer
// may be null when the level lacks the object, and the users check for it.
struct ShipDuel {
    AITriggerArea* landingPad;
    ZeSpecial ship;
    Turret* turrets[4];
    LevelObject* doors[4];
    ScriptMessage* fight;
    ScriptMessage* mayFire;
    ScriptMessage* resetTurrets;
    ScriptMessage* showHearts;
    ScriptMessage* miniCut;
    ZeGCutInstance* cutScene;
    Ship record;
    Turret* fifth;  // a fifth target the ship prefers; no level sets one
};

// --- Rows 67, 69, 70 ---

constexpr ZeVec3 kGateLow = {31.32f, 1.65f, -3.5f}, kGateHigh = {31.32f, 15.0f, -3.5f};
constexpr int kGateHidden = 6;
constexpr const char* kMazeSpecials[8] = {"maze_a1", "maze_b1", "maze_b2", "maze_c1",
                                          "maze_c2", "maze_d1", "maze_d2", "maze_e1"};
constexpr ZeVec3 kCaptivePlace = {112.76f, 0.75f, -10.5f};
constexpr ZeVec3 kRestraintSound = {112.77f, 0.99f, -10.52f};
constexpr int kCaptiveYaw = 0xC000;
constexpr float kCaptiveSway = 30.0f;  // degrees
constexpr int kLevel70CutScene = 52;

// --- Rows 76, 77 ---

constexpr float kLaserStep76 = 0.1f;
constexpr float kLaserStart77 = 2.5f;
constexpr float kMidSection = 12.1f;
constexpr int kMidSectionRail = 0;
constexpr float kCageStart = 15.0f, kCageStartLatest = 30.0f;
constexpr float kCountdown = 45.0f;
// Level 76's step: the mid-section switch is thrown once (the level's event marks it done afterwards).
enum { MID_SECTION_AHEAD = 0, MID_SECTION_SWITCHED = 1 };
// Level 77's step: waiting for the cage, counting down once it opened, over (goal reached or time up).
enum { CAGE_WAITING = 0, CAGE_COUNTDOWN = 1, CAGE_OVER = 2 };
constexpr int kLevel77CutScene = 59;
constexpr const char* kCubes[12] = {"cube_a1blow", "cube_a2blow", "cube_a3blow", "cube_b1blow",
                                    "cube_b2blow", "cube_b3blow", "cube_c1blow", "cube_c2blow",
                                    "cube_c3blow", "cube_d1blow", "cube_d2blow", "cube_d3blow"};
constexpr const char* kGuns[8] = {"gun_a1", "gun_a2", "gun_b1", "gun_b2", "gun_c1", "gun_c2", "gun_d1", "gun_d2"};
constexpr int kGunSlot = 20;

// A laser first waits out its delay with started at 0. After that, timer measures the time since
// the last change between shown and hidden, and the table entry gives the length of each half.
struct Laser {
    float delay;
    float timer;
    uint8_t shown;
    uint8_t started;
};

// One index k ties together table[k], lasers[k] and the global LevelSpecials[k]. Level 77 uses the
// same array with its own table, so LEVEL77_LASERS must not be larger than LEVEL76_LASERS.
struct LaserState {
    const LaserEntry* table;
    int count;
    Laser lasers[LEVEL76_LASERS];
};

// --- Row 81 ---

constexpr int kBossType81 = 14;
constexpr int kLevel81Next = 82;

// The working state of all these levels in one struct, which EpisodeTwoClear zeroes bytewise, so
// its members have to remain plain data for which all-zero bytes are a valid value. The init and
// mode-start callbacks fill in the part their level uses, and the update and draw callbacks then
// read it. The sounds array is shared: each level that uses it assigns its own meaning to the
// slots.
struct EpisodeTwoState {
    int sounds[6];
    ZeGScnInstAnim* bush;
    TilePuzzle puzzle;
    AITriggerArea* inPods;
    ShipDuel duel;
    ScriptMessage* conveyorStopped;
    ZeSpecial pots[6];  // pot_a, pot_b, pot_a1 .. pot_a4
    uint32_t bucketWindows;
    ZeSpecial maze[8];
    // Number of hidden maze specials, or -1 once enough are hidden and the gate counts as raised.
    // Level69Init does not touch it, so it relies on the 0 left by EpisodeTwoClear.
    int8_t gateCounter;
    GameObject* captive;
    // Number of completed prisons from 0 to 3, or -1 once all four are completed, which ends the
    // restraint sound.
    int8_t restraints;
    LaserState lasers;
    ZeSpecial globes[2];
    // Mode starts since Level77Init, the first one included. CageStartTime subtracts one to get
    // the number of retries.
    int modeStarts;
    float countdown;
    ScriptMessage* fight81;
    ScriptMessage* showHearts81;
    ZeSpecial special81;
};
EpisodeTwoState s;

// What stays for the area: the last bush frame level 54 dropped a coin at.
struct EpisodeTwoArea {
    float bushLast;
};
EpisodeTwoArea s_area;

ZeVec3 SpecialPosition(const ZeSpecial& special) {
    ZeVec3 position{};
    ZeSpecialGetPosition(&special, &position);
    return position;
}

// Maps one random draw linearly onto the range: a draw of 0 gives low and 65535 gives high. With
// low 3 and high 5, a draw of 32768 gives about 4.
float RandomSpread(float low, float high) { return low + (high - low) * static_cast<float>(GameRand()) / 65535.0f; }

// A party member stands (active, on the ground) within reach of a point.
GameObject* PartyMemberNear(const ZeVec3& point, float reach) {
    // The first match in slot order is returned, not the nearest member. When two members share a
    // spot, the one in the earlier slot hides the other from the caller.
    for (GameObject* member : PlayerSlots) {
        if (!member || (member->stateFlags & kPartyActive) != kPartyActive || !(member->groundContact & 1)) continue;
        if (ZeVec3Dist(&member->pos, &point, nullptr) <= reach) return member;
    }
    return nullptr;
}

int PlayersInArea(const AITriggerArea* area) {
    return InArea(area, PlayerCharacter(0)) || InArea(area, PlayerCharacter(1));
}

}  // namespace

// After the zero fill the two puzzle targets go to -1, because 0 would name the first tile. The
// bush progress in s_area is left alone, so clearing the level state does not bring back coins
// that were already dropped.
void EpisodeTwoClear() {
    memset(&s, 0, sizeof s);
    s.puzzle.targets[0] = s.puzzle.targets[1] = -1;
}

void EpisodeTwoAreaReset() { s_area = EpisodeTwoArea{}; }

// --- Row 54: the shaken bush ---

void Level54Init() {
    ForceObject* bush = LevelForceSlots[0] = ForceFindNamed("brush4");
    s.bush = bush ? bush->anim : nullptr;
    DynamicMusicLevel.level54Music = 1;
}

// Follows the bush's animation and throws out each coin of kBushCoins as its frame is passed.
// bushLast only rises, so a replay of the animation gives nothing more until EpisodeTwoAreaReset.
void Level54Update() {
    RippleSplashSpawn();
    if (!s.bush || !LevelForceSlots[0]) return;
    const float frame = s.bush->time;
    for (const CoinDrop& coin : kBushCoins) {
        // Frames may be skipped without losing coins. If bushLast is 25 and the animation now
        // stands at 90, the coins at 65 and 85 both drop in this update and bushLast ends at 85.
        if (!(s_area.bushLast < coin.frame && coin.frame <= frame)) continue;
        s_area.bushLast = coin.frame;
        ZeVec3 position;
        ZeSpecialGetPosition(&LevelForceSlots[0]->special, &position);
        position.y += 0.1f;
        const ZeVec3 velocity = {RandomSpread(-1.0f, 1.0f), RandomSpread(3.0f, 5.0f), RandomSpread(-1.0f, 1.0f)};
        PickupSpawnValue(coin.value, &position, &velocity);
    }
}

void Level54LateUpdate() {
    const int mode = GameCamera ? static_cast<int>(GameCamera->mode) : static_cast<int>(CAMERA_MODE_NONE);
    // The conditional operator binds last, so any one of the three conditions gives 0. Without a
    // camera the mode is CAMERA_MODE_NONE, and the byte is 1 unless a cut scene plays.
    LevelStep[kCameraFreeByte] =
        CutScenePlaying() || mode == CAMERA_MODE_FIXED || mode == CAMERA_MODE_SIDE_RAIL ? 0 : 1;
}

int Level54Progress() { return LevelStep[kCameraFreeByte]; }

// --- Row 55: the floor tile puzzle ---

namespace {

// A random tile that is neither on nor the other target; -1 when none is left.
int FreeTileDraw(int other) {
    int free = 0;
    // The first pass counts the candidates and the second walks to the chosen one, so each free
    // tile has its own pick value. With four tiles, tile 1 on and other = 2, tiles 0 and 3 are
    // free; pick 1 skips tile 0 and returns 3. The decrement stands last in the second test so
    // that only free tiles use up the pick.
    for (int t = 0; t < s.puzzle.tileCount; ++t)
        if (s.puzzle.tiles[t].state != TILE_ON && t != other) ++free;
    if (free == 0) return -1;
    int pick = GameRand() % free;
    for (int t = 0; t < s.puzzle.tileCount; ++t)
        if (s.puzzle.tiles[t].state != TILE_ON && t != other && pick-- == 0) return t;
    return -1;
}

void PuzzleReset() {
    TilePuzzle& puzzle = s.puzzle;
    puzzle.progress = PUZZLE_WAITING;
    for (int t = 0; t < puzzle.tileCount; ++t) puzzle.tiles[t].state = TILE_OFF;
    puzzle.pairTimer = 0.0f;
    puzzle.targets[0] = puzzle.targets[1] = -1;
}

// Draws two different tiles that are not on. If only one is left, the first target is valid and
// the second is -1, so callers have to test both before they index the tiles.
void PairDraw() {
    TilePuzzle& puzzle = s.puzzle;
    puzzle.targets[0] = FreeTileDraw(-1);
    puzzle.targets[1] = puzzle.targets[0] < 0 ? -1 : FreeTileDraw(puzzle.targets[0]);
}

// Ends the puzzle with every tile off and opens the completion object, after setting its chain
// phase when a world is loaded. The targets are not reset here; Level55Update does that through
// PuzzleReset once the players have left the area.
void PuzzleComplete() {
    TilePuzzle& puzzle = s.puzzle;
    puzzle.progress = PUZZLE_COMPLETE;
    for (int t = 0; t < puzzle.tileCount; ++t) puzzle.tiles[t].state = TILE_OFF;
    if (LevelObject* done = puzzle.completion) {
        if (WorldInfo) SetLevelObjectChainPhase(WorldInfo, done->chainGroup, done->chainPhase, 0);
        OpenLevelObject(nullptr, done, 0, 1, 1);
    }
    SoundPlayAt(s.sounds[1], puzzle.lastLit);
    PickupGroupReleaseOnce(10, 1);
}

// One frame of the running puzzle. Both target tiles have to be occupied in the same frame to be
// lit for good; otherwise the pair timer runs on, and after kPairTime a new pair is drawn.
// Lighting pairs shrinks the pool of free tiles until PairDraw fails, which is how the puzzle is
// won.
void PuzzleRunning() {
    TilePuzzle& puzzle = s.puzzle;
    int selected = 0, playerTile = -1;
    for (int k = 0; k < 2; ++k) {
        const int t = puzzle.targets[k];
        if (t < 0) continue;
        Tile& tile = puzzle.tiles[t];
        const GameObject* member = PartyMemberNear(SpecialPosition(tile.specials[TILE_FLASH]), kTileReach);
        const uint8_t before = tile.state;
        // The state is worked out afresh each frame, so stepping off a tile sets it back to
        // flashing. Comparing with the state before it makes the sound play on stepping on and not
        // on every frame spent there.
        tile.state = member ? TILE_SELECT : TILE_FLASH;
        if (member && member == PlayerCharacter(0)) playerTile = k;
        if (tile.state == TILE_SELECT && before != TILE_SELECT)
            SoundPlayAt(s.sounds[0], SpecialPosition(tile.specials[TILE_ON]));
        if (tile.state == TILE_SELECT) ++selected;
    }
    // A pair with a missing tile: the puzzle is out of tiles and complete.
    if (puzzle.targets[0] < 0 || puzzle.targets[1] < 0) {
        PuzzleComplete();
        return;
    }
    if (selected < 2) {
        // The timer runs while zero or one tile is occupied, and holding one tile does not stop
        // it. When it runs out, the tiles go off before the draw and are free again, so the new
        // pair may include one of the old ones.
        puzzle.pairTimer += FrameTime;
        if (puzzle.pairTimer > kPairTime) {
            puzzle.pairTimer = 0.0f;
            puzzle.tiles[puzzle.targets[0]].state = puzzle.tiles[puzzle.targets[1]].state = TILE_OFF;
            PairDraw();
            if (puzzle.targets[0] < 0 || puzzle.targets[1] < 0) {
                PuzzleComplete();
                return;
            }
            puzzle.tiles[puzzle.targets[0]].state = puzzle.tiles[puzzle.targets[1]].state = TILE_FLASH;
        } else if (!LeadCharacter2 && PlayerSlots[1] && playerTile >= 0) {
            // One player with the AI partner: the script is told which tile the partner should take.
            VarSet(puzzle.nextTile, static_cast<float>(puzzle.targets[1 - playerTile] + 1));
        }
        return;
    }
    puzzle.pairTimer = 0.0f;
    puzzle.tiles[puzzle.targets[0]].state = puzzle.tiles[puzzle.targets[1]].state = TILE_ON;
    // The position has to be taken before PairDraw overwrites the targets, since PuzzleComplete
    // may need it just below.
    puzzle.lastLit = SpecialPosition(puzzle.tiles[puzzle.targets[1]].specials[TILE_ON]);
    PairDraw();
    if (puzzle.targets[0] < 0 || puzzle.targets[1] < 0) {
        PuzzleComplete();
        return;
    }
    puzzle.tiles[puzzle.targets[0]].state = puzzle.tiles[puzzle.targets[1]].state = TILE_FLASH;
}

void TilesShow() {
    for (int t = 0; t < s.puzzle.tileCount; ++t) {
        const Tile& tile = s.puzzle.tiles[t];
        for (int k = 0; k < TILE_SPECIALS; ++k) ZeSpecialSetVisible(&tile.specials[k], k == tile.state);
    }
}

// Turns the flags of the two turret objects into the step bytes, and keeps the force field's
// sounds in line with them. A hit byte is set by either flag in kHitFlags, while the field sounds
// look only at FOF_USED_UP.
void TurretsAndField() {
    TilePuzzle& puzzle = s.puzzle;
    const ForceObject* turret1 = LevelForceSlots[0];
    const ForceObject* turret2 = LevelForceSlots[1];
    LevelStep[kTurretOneHitByte] = turret1 && (turret1->flags & kHitFlags) ? 1 : 0;
    LevelStep[kTurretTwoHitByte] = turret2 && (turret2->flags & kHitFlags) ? 1 : 0;
    // Bit 0 of the latches makes the field-off sound play once. Level55PhaseRuns reads the same
    // bit, so it also reports that the first turret is used up.
    if (turret1 && (turret1->flags & FOF_USED_UP) && !(LevelSoundLatches & 1u)) {
        LevelSoundLatches |= 1u;
        SoundPlayAt(s.sounds[2], SpecialPosition(puzzle.field));
    }
    const bool turretStands =
        (turret1 && !(turret1->flags & FOF_USED_UP)) || (turret2 && !(turret2->flags & FOF_USED_UP));
    if (ZeSpecialValid(&puzzle.field) && turretStands) SoundLoopAtSpecial(GAME_SOUND_ForceFieldLoop, &puzzle.field);
    // The spark loops: at the first turret while the second is hit, at the second while the first is.
    if (LevelStep[kTurretTwoHitByte] && turret1) SoundLoopAtSpecial(GAME_SOUND_SparkLoop, &turret1->special);
    if (LevelStep[kTurretOneHitByte] && turret2) SoundLoopAtSpecial(GAME_SOUND_SparkLoop, &turret2->special);
}

}  // namespace

// Finds the tiles and objects of the level and leaves the puzzle waiting. LevelSoundLatches is
// cleared here, which re-arms the field-off sound and makes Level55PhaseRuns return 1 again.
void Level55Init() {
    TilePuzzle& puzzle = s.puzzle;
    puzzle = TilePuzzle{};
    for (int n = 1; n <= TILES; ++n) {
        Tile& tile = puzzle.tiles[n - 1];
        bool complete = true;
        for (int k = 0; k < TILE_SPECIALS; ++k) {
            char name[32];
            // Numbers below 10 get a leading zero: tile 3 looks for "dot_off_03", tile 12 for
            // "dot_off_12".
            snprintf(name, sizeof name, n < 10 ? "%s0%d" : "%s%d", kTilePrefixes[k], n);
            if (!SpecialFind(name, &tile.specials[k])) complete = false;
        }
        // The count stops at the first number that lacks any of its four specials, so tiles 0 to
        // tileCount - 1 are complete and a gap in the numbering ends the set.
        if (!complete) break;
        puzzle.tileCount = n;
    }
    puzzle.disco = AreaFindNamed("DISCO");
    SpecialFind("fade_window", &FadeSpecials[0]);
    LevelForceSlots[0] = ForceFindNamed("turret01");
    LevelForceSlots[1] = ForceFindNamed("turret02");
    LevelSoundLatches = 0;
    SpecialFind(StoryContent.level55ForceField, &puzzle.field);
    puzzle.completion = ObjectFindNamed(StoryContent.level55Completion);
    puzzle.nextTile = LevelVarDeclare("NextDiscoTile");
    puzzle.complete = LevelVarDeclare("DiscoComplete");
    s.sounds[0] = SoundRoleId(GAME_SOUND_PanelOn);
    s.sounds[1] = SoundRoleId(GAME_SOUND_PanelDone);
    s.sounds[2] = SoundRoleId(GAME_SOUND_ForceFieldOff);
    PuzzleReset();
}

void Level55ModeStart() { PuzzleReset(); }

// Both script variables are zeroed first and set again only where they apply, so a tile hint or
// the completed signal does not outlast its cause. The puzzle starts when a player enters the
// area, then runs even if the players leave it.
void Level55Update() {
    TilePuzzle& puzzle = s.puzzle;
    VarSet(puzzle.nextTile, 0.0f);
    VarSet(puzzle.complete, 0.0f);
    if (puzzle.progress == PUZZLE_WAITING && PlayersInArea(puzzle.disco)) {
        // With fewer than two free tiles the puzzle keeps waiting.
        PairDraw();
        if (puzzle.targets[0] >= 0 && puzzle.targets[1] >= 0) {
            puzzle.progress = PUZZLE_RUNNING;
            puzzle.pairTimer = 0.0f;
            puzzle.tiles[puzzle.targets[0]].state = puzzle.tiles[puzzle.targets[1]].state = TILE_FLASH;
        } else {
            puzzle.targets[0] = puzzle.targets[1] = -1;
        }
    } else if (puzzle.progress == PUZZLE_RUNNING) {
        PuzzleRunning();
    } else if (puzzle.progress == PUZZLE_COMPLETE) {
        VarSet(puzzle.complete, 1.0f);
        // A completed puzzle holds its state until both players are out of the area. Only then is
        // it reset, so it cannot start again under a player who is still standing there. The tiles
        // were already turned off on completion.
        if (!PlayersInArea(puzzle.disco)) {
            PuzzleReset();
            return;
        }
    }
    TilesShow();
    TurretsAndField();
}

// Returns 1 until the first turret's latch is set, then 0.
int Level55PhaseRuns() { return LevelSoundLatches & 1u ? 0 : 1; }
int Level55Fight() { return LevelStep[kTurretTwoHitByte] || LevelStep[kTurretOneHitByte]; }
int Level55PuzzleState() { return s.puzzle.progress; }
int Level55Target(int which) { return which == 0 || which == 1 ? s.puzzle.targets[which] : -1; }
int Level55TileCount() { return s.puzzle.tileCount; }
int Level55TileState(int tile) { return tile >= 0 && tile < s.puzzle.tileCount ? s.puzzle.tiles[tile].state : -1; }

// --- Row 56: pods and vents ---

void Level56Init() {
    const char* levers[6] = {"lightlever_off_01", "lightlever_off_02", "lightlever_off_03",
                             "lightlever_off_04", "lightlever_off_05", "lightlever_off_06"};
    ForceSlotsFind(levers, 6, 0);
    LevelForceSlots[6] = ForceFindNamed("switch_lever_01b");
    s.inPods = AreaFindNamed("InPods");
    LevelObjectSlots[0] = ObjectFindNamed("close_vents");
}

void Level56Update() {
    PickupGroupReleaseOnce(15, LevelGoalReached(6, 0, 0, 0.0f));
    // Either source is enough: the area reports someone inside, or one of the two player
    // characters is performing the pod action.
    bool inPods = s.inPods && s.inPods->occupancy != 0;
    for (int p = 0; p < 2; ++p)
        if (const GameObject* player = PlayerCharacter(p))
            if (player->control.action == ACTION_POD) inPods = true;
    if (LevelObject* vents = LevelObjectSlots[0]) {
        // The vents follow the pods. With nobody in them, fully open vents are closed and then
        // locked; with someone in them, the vents are unlocked before they are opened. Vents in
        // the middle of closing are not fully open, so the first branch does not repeat its calls
        // on them.
        if (!inPods && (vents->flags & kObjectOpen)) {
            CloseLevelObject(nullptr, vents);
            LevelObjectLock(nullptr, vents);
        } else if (inPods && (vents->flags & (LOF_OPENING | LOF_LOCKED))) {
            LevelObjectUnlock(nullptr, vents);
            OpenLevelObject(nullptr, vents, 0, 1, 1);
        }
    }
    LevelStep[kLeverHitByte] = ForceHit(LevelForceSlots[6]);
}

// --- Row 57: the turret duel with the attack ship ---

namespace {

float ShipEase(float t) {
    // (sine + 1) / 2 over the phase: from 0 at its start to 1 at its end.
    const float x = (t < kShipPhase ? t : kShipPhase) / kShipPhase;
    return (std::sin(kPi * (x - 0.5f)) + 1.0f) * 0.5f;
}

// Builds the matrix for drawing and for the gun muzzles from the logical position. The bob of 0 to
// 0.2 is added to both y and z here only, so it does not build up in ship.position or disturb the
// aiming distances.
ZeMtx ShipMatrix(const Ship& ship) {
    ZeMtx m;
    ZeMtxIdentity(&m);
    ZeMtxRotateB(&m, static_cast<ZeAngle>(ship.yaw));
    ZeMtxRotateA(&m, static_cast<ZeAngle>(ship.pitch));
    const float bob = kShipBob * (std::sin(ship.bob) + 1.0f) * 0.5f;
    m.m[3][0] = ship.position.x;
    m.m[3][1] = ship.position.y + bob;
    m.m[3][2] = ship.position.z + bob;
    return m;
}

int TurretGone(const Turret* turret) { return (static_cast<uint8_t>(turret->state) & kTurretGone) != 0; }

// The ship's target: the fifth turret when set, else (while the ship may fire) the nearest active party
// member the ship can target.
int ShipTarget(const Ship& ship, ZeVec3* target) {
    if (s.duel.fifth) {
        const ZeVec3* at = ZeSpecialPosition(&s.duel.fifth->locator);
        if (!at) return 0;
        *target = *at;
        target->y += 0.5f;
        return 1;
    }
    if (VarValue(s.duel.mayFire) != 1.0f) return 0;
    const GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (const GameObject* member : PlayerSlots) {
        if (!member || (member->stateFlags & kPartyActive) != kPartyActive) continue;
        if (member->type && (member->type->flags & kUntargetable)) continue;
        const float d = ZeVec3Dist(&member->pos, &ship.position, nullptr);
        if (!best || d < bestDistance) best = member, bestDistance = d;
    }
    if (!best) return 0;
    *target = best->pos;
    // Aims just above the ground under the member rather than at the member's own height, so
    // someone in mid-jump is not followed upwards. If no ground height is known, the member's own
    // position is used.
    if (best->groundY != GAME_OBJECT_NO_HEIGHT) target->y = best->groundY;
    target->y += 0.1f;
    return 1;
}

// Fires from the two guns in turn at a steady rate. It is called only while there is a target, so
// the timer stands still between targets.
void ShipFire(Ship& ship, const ZeMtx& matrix) {
    ship.fireTimer += FrameTime;
    if (ship.fireTimer < kShipFireInterval) return;
    // Subtracting the interval instead of zeroing the timer keeps the average rate independent of
    // the frame length. One call fires at most one bolt: after a frame of 0.5 seconds, 0.35 stays
    // in the timer and the next calls fire one bolt each.
    ship.fireTimer -= kShipFireInterval;
    const ZeVec3& gun = kShipGuns[ship.gun];
    ship.gun ^= 1;
    ZeVec3 muzzle;
    // Transforms the gun offset by the rows of the matrix and adds the translation in row 3, so
    // the muzzle turns and bobs with the ship. Writing through the address of x depends on x, y
    // and z lying next to each other.
    for (int a = 0; a < 3; ++a)
        (&muzzle.x)[a] = gun.x * matrix.m[0][a] + gun.y * matrix.m[1][a] + gun.z * matrix.m[2][a] + matrix.m[3][a];
    BoltFire(nullptr, &muzzle, &matrix, kShipBoltSpeed, kShipBoltLife, 0, 0, kShipBoltType, 0);
    SoundPlayAt(s.sounds[0], muzzle);
}

void ShipCombat(Ship& ship) {
    ZeVec3 target;
    if (!ShipTarget(ship, &target)) {
        // Without a target the ship turns back to its combat yaw and does not fire; its pitch
        // stays where the last target left it.
        ship.yaw = AngleSeek(ship.yaw, StoryContent.level57CombatYaw, kShipSeekRate);
        return;
    }
    const ZeVec3 d = {target.x - ship.position.x, target.y - ship.position.y, target.z - ship.position.z};
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    ship.yaw = AngleSeek(ship.yaw, ZeAtan2Angle(d.x, d.z), kShipSeekRate);
    // The angle is read as a signed 16-bit value before it is negated, so a downward angle such as
    // 0xE000 becomes -8192 and gives a pitch of 8192. Without the cast the seek would get a large
    // value with the wrong sign.
    ship.pitch = AngleSeek(ship.pitch, -static_cast<int16_t>(ZeAtan2Angle(d.y, horizontal)), kShipSeekRate);
    ShipFire(ship, ShipMatrix(ship));
}

// Moves the ship through its states once a frame and writes the result to its special. The order
// matters: the timer advances first, then the phase uses it, and only then may the state change,
// so that the last frame of a phase reaches its end value.
void ShipStep() {
    ShipDuel& duel = s.duel;
    Ship& ship = duel.record;
    if (VarValue(duel.resetTurrets) == 1.0f) {
        for (Turret* turret : duel.turrets)
            if (turret) TurretReset(turret);
        // The script's request is used up here; left at 1, it would reset the turrets on every
        // frame.
        VarSet(duel.resetTurrets, 0.0f);
    }
    ship.bob += kShipBobRate * FrameTime;
    if (VarValue(duel.miniCut) > 0.0f) ZeSpecialSetVisible(&duel.ship, 1);
    const float combatHeight = StoryContent.level57CombatPoint[1];
    // The phases run on their timer; a phase's last frame takes its end values.
    if (ship.state >= SHIP_RISE && ship.state <= SHIP_APPROACH) ship.phaseTimer += FrameTime;
    switch (ship.state) {
        case SHIP_WAIT:
            if (VarValue(duel.fight) > 0.0f) {
                ship.state = SHIP_RISE;
                ship.phaseTimer = 0.0f;
                if (LevelObject* debris = ObjectFindNamed(StoryContent.level57ShipDebris))
                    OpenLevelObject(nullptr, debris, 0, 1, 1);
            }
            break;
        case SHIP_RISE:
            // Only the height changes in this phase. At the end the ease is exactly 1 and y equals
            // combatHeight; x and z stay at the start point until SHIP_APPROACH.
            ship.position.y = kShipStart.y + (combatHeight - kShipStart.y) * ShipEase(ship.phaseTimer);
            break;
        case SHIP_TURN: ship.yaw = AngleSeek(ship.yaw, StoryContent.level57CombatYaw, kShipSeekRate); break;
        case SHIP_AIM:
        case SHIP_APPROACH:
            ship.yaw = AngleSeek(ship.yaw, StoryContent.level57CombatYaw, kShipSeekRate);
            ship.pitch = AngleSeek(ship.pitch, 0, kShipSeekRate);
            if (ship.state == SHIP_APPROACH) {
                const float e = ShipEase(ship.phaseTimer);
                ship.position.x = kShipStart.x + (StoryContent.level57CombatPoint[0] - kShipStart.x) * e;
                ship.position.z = kShipStart.z + (StoryContent.level57CombatPoint[2] - kShipStart.z) * e;
            }
            break;
        default: ShipCombat(ship); break;
    }
    // The states are advanced by adding one, so their order in the enum is the order of the
    // flight. SHIP_APPROACH leads to SHIP_COMBAT, which is outside the range and has no timer, so
    // the ship stays there.
    if (ship.state >= SHIP_RISE && ship.state <= SHIP_APPROACH && ship.phaseTimer >= kShipPhase) {
        ship.phaseTimer = 0.0f;
        ++ship.state;
    }
    const ZeMtx matrix = ShipMatrix(ship);
    ZeSpecialSetMatrix(&duel.ship, &matrix);
    if (ship.state != SHIP_WAIT) SoundLoopAtSpecial(GAME_SOUND_ShipEngineLoop, &duel.ship);
}

}  // namespace

void Level57Init() { LevelForceSlots[0] = ForceFindNamed("endblock_b08"); }

// Puts the duel back to its start: the ship at its start place, every found object looked up
// again, and the script variables for the fight, the firing and the turret reset at 0. ShipStep
// therefore waits until the fight variable is raised again.
void Level57ModeStart() {
    ShipDuel& duel = s.duel;
    duel = ShipDuel{};
    duel.record.state = SHIP_WAIT;
    duel.record.position = kShipStart;
    duel.record.pitch = kShipStartPitch;
    duel.record.yaw = kShipStartYaw;
    duel.landingPad = AreaFindNamed("landing_pad");
    SpecialFind(StoryContent.level57Ship, &duel.ship);
    for (int i = 0; i < 4; ++i) {
        char name[40];
        snprintf(name, sizeof name, "turret%d", i + 1);
        duel.turrets[i] = WorldInfo ? TurretFind(WorldInfo->turrets, name) : nullptr;
        if (!duel.turrets[i]) ZE_ERROR("Level57ModeStart: cannot find turret %s", name);
    }
    for (int i = 0; i < 4; ++i) {
        char name[40];
        // The doors are numbered from 20, so turrets 1 to 4 go with doors 20 to 23.
        snprintf(name, sizeof name, "%s%d", StoryContent.level57DoorPrefix, 20 + i);
        duel.doors[i] = ObjectFindNamed(name);
        if (!duel.doors[i]) ZE_ERROR("Level57ModeStart: cannot find door %s", name);
    }
    duel.fight = ScriptVarSet(AIBuffer, StoryContent.level57FightVar, 0.0f, nullptr);
    duel.mayFire = ScriptVarSet(AIBuffer, StoryContent.level57FireVar, 0.0f, nullptr);
    duel.resetTurrets = ScriptVarSet(AIBuffer, "ResetTurrets", 0.0f, nullptr);
    duel.showHearts = LevelVarDeclare("ShowHearts");
    duel.miniCut = LevelVarDeclare("MiniCutStarted");
    duel.cutScene = WorldInfo ? CutSceneFindById(WorldInfo, kLevel57CutScene) : nullptr;
    s.sounds[0] = SoundRoleId(GAME_SOUND_ShipBlaster);
}

void Level57Update() {
    ShipDuel& duel = s.duel;
    if (BossDefeated(kBossType57, 0)) StoryLevelEnd(kLevel57Next);
    // In story play the end of the cut scene starts the fight, by raising the variable ShipStep
    // waits for. In free play this line leaves it alone, and so it does when the cut scene was not
    // found.
    if (!FreePlay && VarValue(duel.fight) == 0.0f && duel.cutScene && CutSceneEnded(duel.cutScene)) VarSet(duel.fight, 1.0f);
    ShipStep();
    if (duel.fifth && TurretGone(duel.fifth)) duel.fifth = nullptr;
    for (int i = 0; i < 4; ++i) {
        Turret* turret = duel.turrets[i];
        if (!turret || TurretGone(turret) || !(turret->state & 1)) continue;
        if (duel.doors[i] && (duel.doors[i]->flags & kObjectOpen)) turret->state = static_cast<int8_t>(turret->state & ~1);
    }
}

void Level57LateUpdate() {
    LevelExitLateUpdate();
    RippleSplashSpawn();
    LevelStep[kShipViewByte] = (GameCamera && GameCamera->mode == 30) || CutScenePlaying() ? 1 : 0;
}

void Level57Draw() { LevelBossHeartsDraw(kBossType57, s.duel.showHearts); }

// --- Row 58 ---

void Level58Update() { RippleSplashSpawn(); }

// --- Row 66: the conveyor ---

void Level66Init() {
    ConveyorInit();
    // The cut-scene events get a pointer to ConveyorWord, not a copy, so both sides work on the
    // same word that Level66Update reads.
    CutSceneEvents.state51 = &ConveyorWord;
    CutSceneEvents.sounds51[0] = GameSoundNames[GAME_SOUND_ConveyorDrop];
    CutSceneEvents.sounds51[1] = GameSoundNames[GAME_SOUND_ConveyorClank];
}

void Level66ModeStart() {
    ConveyorReset();
    s.conveyorStopped = LevelVarDeclare("ConveyorStopped");
}

void Level66Update() {
    ConveyorUpdate();
    // Read after ConveyorUpdate, so the belt sound and the script variable both reflect the state
    // of this frame.
    const int stands = ConveyorWord == CONVEYOR_STANDS;
    if (!stands) SoundLoopAt(GAME_SOUND_BeltLoop, nullptr);
    VarSet(s.conveyorStopped, stands ? 1.0f : 0.0f);
}

void Level66Render() { ConveyorDraw(); }

// --- Row 67: the bucket machine ---

namespace {

enum { POT_A, POT_B, POT_A1, POT_A2, POT_A3, POT_A4 };
enum { GEAR, ARRIVE_LOCK, OPENS };

// The latch helper of the bucket machine: the sound plays the first time the condition holds, and
// the bit then keeps it silent until somebody clears the bit. Each event needs a bit of its own in
// LevelSoundLatches.
void Once(uint32_t bit, int condition, int sound, const ZeSpecial& at) {
    if (!condition || (LevelSoundLatches & bit)) return;
    LevelSoundLatches |= bit;
    SoundPlayAt(sound, SpecialPosition(at));
}

// Once each time the frame enters [a, b) (re-armed outside it).
void OnceEntering(uint32_t bit, float frame, float a, float b, const ZeSpecial& at) {
    if (frame >= a && frame < b)
        Once(bit, 1, s.sounds[GEAR], at);
    else
        LevelSoundLatches &= ~bit;
}

// Handles one moving bucket. The gear sound comes once between frames 167 and 248. The two
// travelling stretches play the loop and also clear the latch, so the gear sounds again on the
// next round; between 125 and 167 neither happens.
void Buckets(const ZeSpecial& pot, uint32_t bit) {
    LevelSpecialAnim anim;
    if (!LevelSpecialAnimGet(&pot, &anim) || !anim.playing) return;
    const float f = anim.frame;
    if (f > 167.0f && f < 248.0f) Once(bit, 1, s.sounds[GEAR], pot);
    if ((f >= 1.0f && f < 125.0f) || (f >= 248.0f && f <= anim.lastFrame)) {
        LevelSoundLatches &= ~bit;
        SoundLoopAtSpecial(GAME_SOUND_BucketLoop, &pot);
    }
}

}  // namespace

void Level67Init() {
    const char* names[6] = {"pot_a", "pot_b", "pot_a1", "pot_a2", "pot_a3", "pot_a4"};
    for (int i = 0; i < 6; ++i) SpecialFind(names[i], &s.pots[i]);
    LevelSoundLatches = 0;
    s.sounds[GEAR] = SoundRoleId(GAME_SOUND_BucketGear);
    s.sounds[ARRIVE_LOCK] = SoundRoleId(GAME_SOUND_BucketArriveLock);
    s.sounds[OPENS] = SoundRoleId(GAME_SOUND_BucketOpens);
}

void Level67Update() {
    const ForceArena* arena = WorldInfo ? WorldInfo->forceArena : nullptr;
    const int machine = arena && arena->groups ? arena->groups[0].state : 0;
    Once(1u << 0, machine >= 2, s.sounds[GEAR], s.pots[POT_A]);
    // Depends on bit 0, so the arrival sound of pot_a cannot come before the gear sound that
    // announces the movement. Neither of these two bits is cleared in this update, so each sound
    // plays once after Level67Init.
    Once(1u << 1, (LevelSoundLatches & 1u) && SpecialStoppedBeyondStart(&s.pots[POT_A]), s.sounds[ARRIVE_LOCK],
         s.pots[POT_A]);
    LevelSpecialAnim b;
    if (LevelSpecialAnimGet(&s.pots[POT_B], &b) && b.playing) {
        const float f = b.frame;
        const ZeSpecial& at = s.pots[POT_B];
        // Clears bits 2 to 8 at the start of pot_b's animation, which re-arms its whole chain of
        // sounds for another run. The conditions below test only lower limits, so a skipped frame
        // delays a sound but does not lose it.
        if (f < 2.0f) LevelSoundLatches &= ~(0x7Fu << 2);
        Once(1u << 2, f >= 64.0f, s.sounds[GEAR], at);
        Once(1u << 3, f >= 120.0f, s.sounds[ARRIVE_LOCK], at);
        if ((f > 145.0f && f <= 258.0f) || (f >= 310.0f && f < 434.0f)) SoundLoopAtSpecial(GAME_SOUND_BucketLoop, &at);
        Once(1u << 4, f >= 258.0f, s.sounds[OPENS], at);
        Once(1u << 5, f > 434.0f, s.sounds[ARRIVE_LOCK], at);
        Once(1u << 6, f >= 446.0f, s.sounds[GEAR], at);
        Once(1u << 7, f > 520.0f, s.sounds[ARRIVE_LOCK], at);
    }
    if (SpecialPlaying(&s.pots[POT_A3]))
        OnceEntering(1u << 9, SpecialFrame(&s.pots[POT_A3]), 1.0f, 2.0f, s.pots[POT_A3]);
    if (SpecialPlaying(&s.pots[POT_A4]))
        OnceEntering(1u << 10, SpecialFrame(&s.pots[POT_A4]), 127.0f, 129.0f, s.pots[POT_A4]);
    Buckets(s.pots[POT_A1], 1u << 11);
    Buckets(s.pots[POT_A2], 1u << 12);
}

// --- Row 69: the maze gate ---

void Level69Init() {
    for (int i = 0; i < 8; ++i) SpecialFind(kMazeSpecials[i], &s.maze[i]);
}

void Level69LateUpdate() {
    LevelExitLateUpdate();
    // Counts the hidden maze specials until kGateHidden of the eight are hidden. The value -1 then
    // lasts, so showing a special again does not lower the gate. A special that was not found does
    // not count as hidden.
    if (s.gateCounter != -1) {
        SoundLoopAt(GAME_SOUND_LaserGateLoop, &kGateLow);
        int hidden = 0;
        for (const ZeSpecial& special : s.maze)
            if (ZeSpecialValid(&special) && !ZeSpecialVisible(&special)) ++hidden;
        s.gateCounter = static_cast<int8_t>(hidden);
        if (hidden >= kGateHidden) s.gateCounter = -1;
    } else {
        // The gate's loop goes on from the raised position, 15 units up instead of 1.65, starting
        // with the update after the count was reached.
        SoundLoopAt(GAME_SOUND_LaserGateLoop, &kGateHigh);
    }
}

int Level69GateRaised() { return s.gateCounter == -1; }

// --- Row 70: prisons and the captive ---

void Level70Init() {
    const char* prisons[4] = {"prison1", "prison2", "prison3", "prison4"};
    ForceSlotsFind(prisons, 4, 0);
    s.restraints = 0;
}

void Level70ModeStart() {
    s.captive = nullptr;
    LevelTimer = 0.0f;
}

void Level70Update() {
    if (FreePlay) {
        if (LevelGoalReached(4, 0, 0, 2.0f)) LevelEndPickNext();
    } else if (LevelGoalReached(4, 0, 0, 0.0f)) {
        CutSceneStart(kLevel70CutScene);
    }
    // The search is repeated each update until the captive exists. Level70ModeStart drops the old
    // pointer, so a restart looks it up again.
    if (!s.captive && WorldInfo) s.captive = GameCharacterFind(WorldInfo->ai, StoryContent.level70Captive, 1);
    if (GameObject* captive = s.captive) {
        const float t = PlayTimers[0].time;
        // One swing takes 2 seconds. At t = 0.5 the sine is 1 and the sway 30 degrees, which is
        // 5461 angle units, so the yaw is 49152 - 5461 = 43691. The remainder by 2 keeps the
        // argument small and joins up smoothly, because the sine is 0 at both ends.
        const float sway = std::sin(kPi * std::fmod(t, 2.0f)) * kCaptiveSway;
        const int yaw = (kCaptiveYaw - static_cast<int>(sway * 65536.0f / 360.0f)) & 0xFFFF;
        // Position and facing are written on every update, which holds the captive in place
        // whatever else moved it since the last one.
        captive->pos = kCaptivePlace;
        captive->yaw = static_cast<int16_t>(yaw);
        captive->facingNow = captive->facingWanted = static_cast<uint16_t>(yaw);
    }
    if (s.restraints != -1) {
        SoundLoopAt(GAME_SOUND_RestraintLoop, &kRestraintSound);
        int hit = 0;
        for (int i = 0; i < 4; ++i)
            if (LevelForceSlots[i] && (LevelForceSlots[i]->flags & FOF_COMPLETED)) ++hit;
        // The test above for -1 makes this final: once all four prisons are completed, the sound
        // stops and the count is not taken again.
        s.restraints = static_cast<int8_t>(hit >= 4 ? -1 : hit);
    }
}

// --- Rows 76 and 77: lasers ---

namespace {

void LasersInit(const LaserEntry* table, int count) {
    s.lasers.table = table;
    s.lasers.count = count;
    for (int k = 0; k < count; ++k) {
        SpecialFind(table[k].special, &LevelSpecials[k]);
        ZeSpecialSetVisible(&LevelSpecials[k], 0);
        s.lasers.lasers[k] = Laser{};
    }
}

void LasersModeStart(int level77) {
    for (int k = 0; k < s.lasers.count; ++k) {
        ZeSpecialSetVisible(&LevelSpecials[k], 0);
        Laser& laser = s.lasers.lasers[k];
        laser = Laser{};
        laser.delay = level77
                          ? kLaserStart77 + 0.1f * static_cast<float>(k & 1) + 0.1f * static_cast<float>((k / 2) & 1)
                          : kLaserStep76 * static_cast<float>(k);
    }
}

// A shown laser hurts each party member inside its box.
void LaserHurts(const ZeSpecial& special) {
    ZeVec3 low, high, at;
    // The bounds are offsets from the special's position, so each side of the box is at plus low
    // or high. Only the member's position point is tested, with the edges counted as inside.
    ZeSpecialGetBounds(&special, &low, &high);
    ZeSpecialGetPosition(&special, &at);
    for (GameObject* member : PlayerSlots) {
        if (!member || member->lifeState != LIFE_ALIVE) continue;
        const ZeVec3& p = member->pos;
        if (p.x >= at.x + low.x && p.x <= at.x + high.x && p.y >= at.y + low.y && p.y <= at.y + high.y &&
            p.z >= at.z + low.z && p.z <= at.z + high.z)
            CharacterDamage(nullptr, member, 1);
    }
}

// Runs each laser through its delay and then through shown and hidden spans in turn. The hurt test
// comes after the switch, so a laser already hurts in the frame it appears and no longer does in
// the frame it vanishes.
void LasersUpdate() {
    for (int k = 0; k < s.lasers.count; ++k) {
        const ZeSpecial& special = LevelSpecials[k];
        if (!ZeSpecialValid(&special)) continue;
        Laser& laser = s.lasers.lasers[k];
        const LaserEntry& entry = s.lasers.table[k];
        if (!laser.started) {
            laser.delay -= FrameTime;
            if (laser.delay > 0.0f) continue;
            laser.started = laser.shown = 1;
            laser.timer = 0.0f;
            ZeSpecialSetVisible(&special, 1);
        } else {
            laser.timer += FrameTime;
            const float span = laser.shown ? entry.shown : entry.hidden;
            if (laser.timer >= span) {
                // Keeps the time beyond the span, so the rhythm does not drift with the frame
                // rate: with a span of 1.0 and a timer of 1.02, the next span starts at 0.02.
                laser.timer -= span;
                laser.shown ^= 1;
                ZeSpecialSetVisible(&special, laser.shown);
            }
        }
        if (laser.shown) LaserHurts(special);
    }
}

void MidSectionSwitch() {
    DebrisLevelSwitch = 1;
    CameraLevel.sideRailState = 2;
    if (LevelObjectSlots[0]) OpenLevelObject(nullptr, LevelObjectSlots[0], 0, 1, 1);
}

void CageStep(int value) {
    if (LevelObjectSlots[0]) LevelObjectSlots[0]->state = static_cast<uint8_t>(value);
}

// The wait grows with the retries from the third on. Up to the third mode start it is 15 seconds;
// the fourth has 3 retries and gives 18, and from 15 retries on it stays at 30.
float CageStartTime() {
    const int retries = s.modeStarts > 0 ? s.modeStarts - 1 : 0;
    if (retries < 3) return kCageStart;
    const float start = kCageStart + static_cast<float>(retries);
    return start < kCageStartLatest ? start : kCageStartLatest;
}

}  // namespace

void Level76Init() {
    LasersInit(Level76Lasers, LEVEL76_LASERS);
    LevelObjectSlots[0] = ObjectFindNamed(StoryContent.level76Switch);
    CameraLevel.sideRail = 1;
}

void Level76ModeStart() { LasersModeStart(0); }

void Level76Update() {
    LasersUpdate();
    if (LevelStep[kStepByte] != MID_SECTION_AHEAD) return;
    const SockSys* rails = WorldInfo ? WorldInfo->rails : nullptr;
    for (int p = 0; p < 2; ++p) {
        const GameObject* player = PlayerCharacter(p);
        // Only a player on the mid-section rail counts, since a distance along another rail cannot
        // be compared with kMidSection. Either player is enough, and the return after the switch
        // prevents a second throw in the same update.
        if (!player || player->railPos.sock != kMidSectionRail) continue;
        if (SockDistanceAlong(rails, &player->railPos) <= kMidSection) continue;
        MidSectionSwitch();
        LevelStep[kStepByte] = MID_SECTION_SWITCHED;
        return;
    }
}

void Level77Init() {
    LasersInit(Level77Lasers, LEVEL77_LASERS);
    // The cage is the first entry in the world's list of level objects, not found by name, so that
    // order in the level data matters. Without any objects the slot is null and the cage never
    // starts.
    LevelObjectSlots[0] = WorldInfo && WorldInfo->levelObjectCount > 0 ? WorldInfo->levelObjects : nullptr;
    SpecialFind(StoryContent.level77Globes[0], &s.globes[0]);
    SpecialFind(StoryContent.level77Globes[1], &s.globes[1]);
    ForceSlotsFind(kCubes, 12, 0);
    ForceSlotsFind(kGuns, 8, kGunSlot);
    CageStep(0);
    s.modeStarts = 0;
}

void Level77ModeStart() {
    LasersModeStart(1);
    LevelStep[kStepByte] = CAGE_WAITING;
    LevelStep[kLevel77FlagByte] = 0;
    s.countdown = 0.0f;
    ++s.modeStarts;
}

void Level77CutSceneStart() {
    ZeSpecialSetVisible(&s.globes[0], 0);
    CageStep(0);
}

// Lasers run in every step, the rest depends on the step byte. The cage opens after CageStartTime,
// the countdown then runs from the following update, and either the goal or the expired time moves
// the step to CAGE_OVER, where nothing but the lasers and the release remains.
void Level77Update() {
    LasersUpdate();
    if (LevelStep[kCageReleaseByte]) {
        ZeSpecialSetVisible(&s.globes[0], 0);
        CageStep(1);
    }
    if (LevelStep[kStepByte] == CAGE_WAITING) {
        if (LevelObjectSlots[0] && PlayTimers[0].time >= CageStartTime()) {
            LevelStep[kStepByte] = CAGE_COUNTDOWN;
            OpenLevelObject(nullptr, LevelObjectSlots[0], 0, 1, 1);
            s.countdown = kCountdown;
            HudCountdownScale = 1.0f;
            HudCountdownFlag = 0;
            GameCameraShake(GameCamera, -0.3f, 2.0f, 0.0f);
            PadRumbleAllPlayers(0.8f, 0.1f);
        }
        return;
    }
    if (LevelStep[kStepByte] != CAGE_COUNTDOWN) return;
    GameCameraShake(GameCamera, 1.0f, 1.0f, 1.0f);
    // The sine of the countdown gives a strength between 0 and 2, and the random draw makes it
    // uneven. At 45 seconds the remainder is 0 and the wave 1, so a draw below 65536 keeps the
    // rumble under 0.25.
    const float wave = std::sin(std::fmod(s.countdown, 5.0f)) + 1.0f;
    PadRumbleAllPlayers(wave * static_cast<float>(GameRand()) / 65536.0f * 0.25f, 0.0f);
    // The goal is tested before the time is taken off, so reaching it in the last frame still wins
    // instead of killing the players.
    if (LevelGoalReached(12, 0, 1, 1.0f)) {
        CutSceneStart(kLevel77CutScene);
        LevelStep[kStepByte] = CAGE_OVER;
        return;
    }
    const int before = static_cast<int>(s.countdown);
    s.countdown -= FrameTime;
    if (s.countdown > 0.0f) {
        // Dropping the fraction makes the tick come as a whole second is passed: 44.01 to 43.99
        // goes from 44 to 43 and sounds, 43.99 to 43.97 does not.
        if (static_cast<int>(s.countdown) != before) {
            HudCountdownScale = 1.25f;
            CountdownTickSound();
        }
        return;
    }
    // Time is up: both player characters are killed, and the step moves on so that this happens
    // only once per countdown.
    for (int p = 0; p < 2; ++p)
        if (GameObject* player = PlayerCharacter(p)) GameObjectKill(player, 2);
    LevelStep[kStepByte] = CAGE_OVER;
}

void Level77Draw() {
    if (LevelStep[kStepByte] == CAGE_COUNTDOWN && s.countdown > 0.0f)
        HudCountdownDraw(CountdownSecondsShown(s.countdown), 0, 0);
}

// --- Row 81: the boss fight ---

void Level81ModeStart() {
    s.fight81 = ScriptVarSet(AIBuffer, StoryContent.level81FightVar, 0.0f, nullptr);
    s.showHearts81 = LevelVarDeclare("ShowHearts");
    SpecialFind(StoryContent.level81Special, &s.special81);
}

void Level81Update() {
    if (BossDefeated(kBossType81, 0)) StoryLevelEnd(kLevel81Next);
}

// The exit choice is rewritten on every late update: level 82 in story play, 83 in free play.
void Level81LateUpdate() { ExitLevelChoice = kLevel81Next + (FreePlay ? 1 : 0); }

void Level81Draw() { LevelBossHeartsDraw(kBossType81, s.showHearts81); }
