// The arena level: the placement ring built at the level start, the crowd kept about it out of the
// players' view, the pillars with their held characters, and the phase machine with its waves,
// objectives and boss.
#include "game/levels/arenalevel.h"

#include <cstdio>
#include <cstring>

#include "actors/ai/aipath.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/render/zecamera.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/objects/force.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"

// Runs a ring-shaped arena fight from one shared state, Arena. ArenaLevelInit clears that state
// and lays out the placement points; ArenaLevelModeStart then readies points, pillars and script
// variables without laying the ring again, so it has to come second. Each ArenaLevelUpdate places
// the pillars' characters, works out which object slots the crowd should notice, moves the phase
// through start, run or end, and last creates or keeps the crowd. Creatures report back through
// ArenaCreatureRemoved, which empties their slots and ticks off objectives, and ArenaIconRow turns
// the same records into HUD icons.
ArenaState Arena;

// The pillar names are printf formats that take one int, the pillar's number from 1, so the first
// one gives "pillar2_01a" for the second pillar. CrowdKind draws with % 3, so the list of crowd
// kinds at the end has to keep three entries.
const ArenaContent ArenaContentNames = {
    "phase",
    "gen_bcogwens",
    "phase_cogwens",
    "FreePlay_Rescuee",
    {"pillar%d_01a", "pillar%d_01b", "pillar%d_01c", "pillar%d_01ba"},
    {"HoldPillar1", "HoldPillar2", "HoldPillar3"},
    {"column_01", "column_02", "column_03", "column_04"},
    {64, 62, 117},
};

namespace {

// The pillars' characters, yaws and the offsets they are held at.
constexpr int PILLAR_TYPES[ARENA_PILLARS] = {22, 13, 5};
// Angles count 65,536 to the turn, so 24576 is 135 degrees. The last two do not fit in an int16_t:
// the cast in PillarsUpdate stores 40960 as -24576, which is the same direction.
constexpr int PILLAR_YAWS[ARENA_PILLARS] = {24576, 40960, 57344};
constexpr ZeVec3 PILLAR_OFFSETS[ARENA_PILLARS] = {{0.1f, -0.1f, -0.1f}, {-0.1f, -0.1f, -0.1f}, {-0.1f, -0.1f, 0.1f}};

// The waves of phases 1 to 3 (character types; ended by -1).
constexpr int WAVES[3][8] = {
    {1, 1, 64, 64, 64, 64, 64, -1},
    {1, 1, 62, 62, 62, 62, 62, -1},
    {62, 62, 1, 1, 1, 1, 1, -1},
};

constexpr float RING_STEP = 2.0f;
// Squared distances, compared without a square root: cells are kept between 3 and 8 units from the
// centre.
constexpr float RING_INNER_SQ = 9.0f;
constexpr float RING_OUTER_SQ = 64.0f;
constexpr float PLACEMENT_RADIUS = 8.0f;
constexpr float GROUND_RANGE = 5.0f;
constexpr float SATELLITE_DISTANCE = 0.5f;
constexpr float CREATE_VIEW_RADIUS = 1.5f;
constexpr float MIRROR_VIEW_RADIUS = 0.5f;
constexpr float DISMISS_VIEW_RADIUS = 2.0f;
constexpr float TARGET_ALL_TIME = 4.0f;
constexpr float OUTSIDE_SQ = 81.0f;  // 9 units from the centre
constexpr float PHASE_WAIT = 3.0f;
constexpr float OBJECTIVE_TIME = 5.0f;
constexpr int KIND_117 = 117;
constexpr int UNTARGETABLE_TYPE = 9;
constexpr uint8_t AI_STATE_5 = 5;
constexpr uint8_t FLAG_BOSS_FETCHED = 1u << 0;  // LevelStep[1]
constexpr uint8_t FLAG_COMPLETED = 1u << 1;

const char* const VAR_PHASE = "Phase";
const char* const VAR_COMPLETE = "PhaseComplete";
const char* const VAR_LEFT = "ObjectivesLeft";

// The seeded draws: a fraction, and an angle or integer (the fraction x 65,536).
float SeededFraction() { return ZeRandFloatSeeded(&Arena.seed); }
// A fraction of 0.25 gives 16384, a quarter turn when the result is used as an angle.
int SeededWord() { return int(SeededFraction() * 65536.0f); }

// The view test: the sphere lies in the game camera's view. One shared screen serves both players, so
// "either view" and "both views" are this one test.
bool InView(const ZeVec3& point, float radius) {
    // Without a game camera nothing counts as in view, so the crowd may then be created at every
    // point.
    return GameCamera && ZeCameraSphereVisible(&point, radius, &GameCamera->engine);
}

void VarSet(const char* name, float value) { ScriptVarSet(AIBuffer, name, value, nullptr); }
float VarGet(const char* name) {
    // A variable that does not exist reads as 0, so a missing "PhaseComplete" leaves the phase
    // running.
    const ScriptMessage* var = ScriptVarFind(AIBuffer, name, 0);
    return var ? var->value : 0.0f;
}

// One bit for each object index, so index 5 gives 32. The mask has 64 bits; a null object or a
// higher index gives 0, which adds nothing when it is combined with others.
uint64_t SlotBit(const GameObject* object) {
    return object && object->index < 64 ? uint64_t(1) << object->index : 0;
}

bool Alive(const GameObject* object) {
    return object && (object->stateFlags & GOS_USED) && object->lifeState == LIFE_ALIVE;
}

// A new point of the ring (null when the table is full; said once).
ArenaPoint* PointAdd() {
    // The slot is handed out but not counted: the caller raises pointCount once the placement has
    // succeeded. A refused point therefore leaves no gap, as the next call clears and returns the
    // same slot.
    if (Arena.pointCount >= ARENA_POINTS) {
        if (!(Arena.fullReported & ARENA_FULL_POINTS))
            ZE_WARNING("ArenaLevelInit - the ring holds %d placement points; the rest are left out", ARENA_POINTS);
        Arena.fullReported |= ARENA_FULL_POINTS;
        return nullptr;
    }
    ArenaPoint* point = &Arena.points[Arena.pointCount];
    *point = ArenaPoint{};
    point->kind = -1;
    return point;
}

// One ring cell: a leader, when accepted, with one or two satellites about it.
void RingCell(ZeVec3 position) {
    // Drawn before the leader is tested, so a refused leader still uses up one number. The seed is
    // the same at each level start, and adding, dropping or moving a draw shifts the whole layout
    // that follows.
    const int angle = SeededWord();
    ArenaPoint* leader = PointAdd();
    if (!leader || !ArenaPlacementStep(&position, angle, PLACEMENT_RADIUS, leader)) return;
    ++Arena.pointCount;
    // One or two satellites. With two, the second is turned by 65536 / 2 = 32768, half a turn, and
    // stands on the opposite side of the leader.
    const int n = 1 + SeededWord() % 2;
    int yaw = SeededWord();
    for (int i = 0; i < n; ++i) {
        if (i > 0) yaw += 65536 / n;
        const ZeVec3 ahead = {0.0f, 0.0f, SATELLITE_DISTANCE};
        ZeVec3 offset;
        ZeVec3RotateY(&offset, &ahead, yaw);
        ZeVec3 at;
        ZeVec3Add(&at, &leader->position, &offset);
        ArenaPoint* satellite = PointAdd();
        // A refused satellite is skipped while its leader stays. A leader 7.9 units out with a
        // satellite straight outward would put it at 8.4, beyond the placement radius of 8.
        if (!satellite || !ArenaPlacementStep(&at, yaw, PLACEMENT_RADIUS, satellite)) continue;
        satellite->flags |= ARENA_POINT_SATELLITE;
        // The links are plain pointers into Arena.points, so they hold only as long as points are
        // not moved within the array.
        satellite->leader = leader;
        leader->lastSatellite = satellite;
        ++Arena.pointCount;
    }
}

// The kind step: a crowd kind for a point without one.
int CrowdKind() { return ArenaContentNames.crowdKinds[GameRand() % 3]; }

// The game-object records free this frame: the crowd makes no more creatures than there are (a full
// table is said once a level).
int FreeRecords() {
    int free = 0;
    // Without an object table the count stays 0 and the crowd makes nobody.
    for (int i = 0; GameObjectTable && i < GAME_OBJECT_COUNT; ++i) free += (GameObjectTable[i].stateFlags & GOS_USED) ? 0 : 1;
    return free;
}

// The creature of the crowd at a point without one, made out of the players' view.
void CrowdCreate(ArenaPoint& point, int* free) {
    if (point.flags & ARENA_POINT_HIGHLIGHTED) return;
    if (InView(point.position, CREATE_VIEW_RADIUS)) return;
    if (*free <= 0) {
        if (!(Arena.fullReported & ARENA_FULL_OBJECTS))
            ZE_WARNING("ArenaCrowd - every game-object record is in use; the crowd waits for one");
        Arena.fullReported |= ARENA_FULL_OBJECTS;
        return;
    }
    ZeVec3 place = point.position;
    // A point whose creature was removed brings the next one in on the opposite side of the
    // centre, (3, y, 5) becoming (-3, y, -5), unless that spot is in view. The point itself does
    // not move.
    if (point.flags & ARENA_POINT_REMOVED) {
        const ZeVec3 mirrored = {-place.x, place.y, -place.z};
        if (!InView(mirrored, MIRROR_VIEW_RADIUS)) place = mirrored;
    }
    // The kind is drawn once and stays with the point, so a replacement is of the same kind until
    // ArenaLevelModeStart sets it back to -1. A kind set by ObjectivesChoose is kept here for the
    // same reason.
    if (point.kind == -1) point.kind = CrowdKind();
    GameObject* creature = GameCreatureCreate(point.kind, &place.x, point.yaw, ArenaContentNames.crowdScript,
                                              &point.data, nullptr, 0);
    if (!creature) return;
    --*free;
    CreatureGroundProbe(creature);  // the place is the ground's height: the creature stands on it
    point.creature = creature;
    // The creature holds a pointer into the point, so the point has to stay in place while the
    // creature uses it.
    creature->ai.currentLocator = &point.goal;
    creature->removalHook = ArenaCreatureRemoved;
    if (point.kind == KIND_117) {
        // The first creature of this kind at a point leaves its perTypeWord, and whether it had a
        // weapon set, with the point; later ones get them back. A replacement thus matches the one
        // before it instead of starting with fresh values.
        if (point.kept) {
            creature->perTypeWord = point.keptValue;
            if (!(point.flags & ARENA_POINT_ARMED))
                creature->weaponSet = 0;
            else if (!creature->weaponSet)
                creature->weaponSet = 1;
        } else {
            point.keptValue = creature->perTypeWord;
            if (creature->weaponSet) point.flags |= ARENA_POINT_ARMED;
            point.kept = 1;
        }
    }
}

// The crowd's step for a point that has a creature.
void CrowdKeep(ArenaPoint& point) {
    GameObject* creature = point.creature;
    if (point.flags & ARENA_POINT_HIGHLIGHTED) {
        // A highlighted creature gives up its place in the ring and goes for a player, the first
        // one if targetable, otherwise the second. The return also keeps it from being dropped
        // from the crowd below.
        creature->ai.currentLocator = nullptr;
        GameObject* first = PlayerSlots[0];
        GameObject* second = PlayerSlots[1];
        creature->ai.opponent = first && !ArenaNotTargetable(first, creature)     ? first
                                : second && !ArenaNotTargetable(second, creature) ? second
                                                                                  : nullptr;
        return;
    }
    if (InView(creature->pos, DISMISS_VIEW_RADIUS) && !InView(point.position, DISMISS_VIEW_RADIUS)) {
        // Seen where its point is not: the point moves to it and the creature leaves the crowd.
        point.position = creature->pos;
        point.yaw = creature->yaw;
        // The creature lives on outside the crowd. Its removal hook is still set, but
        // ArenaCreatureRemoved finds no point holding it and changes nothing. The point makes a
        // new creature once its new position is out of view.
        GameObjectUngroup(creature);
        point.creature = nullptr;
        return;
    }
    const AIPathCnx* cnx = point.goal.pathPos.cnx;
    if (creature->ai.currentNode == -1 && cnx) creature->ai.currentNode = int16_t(cnx->a);
}

void CrowdUpdate() {
    Arena.creatureCount = 0;
    // Counted once a frame and lowered by CrowdCreate for each creature made. A record released
    // during the loop is not used until the next frame.
    int free = FreeRecords();
    for (int i = 0; i < Arena.pointCount; ++i) {
        ArenaPoint& point = Arena.points[i];
        if (!point.creature)
            CrowdCreate(point, &free);
        else
            CrowdKeep(point);
        // Tested again because CrowdCreate may have made nobody and CrowdKeep may have let its
        // creature go.
        if (!point.creature) continue;
        ++Arena.creatureCount;
        if (!(point.flags & ARENA_POINT_HIGHLIGHTED)) point.creature->ai.awarenessMask |= Arena.targetMask;
    }
}

void PillarsUpdate() {
    for (int p = 0; p < ARENA_PILLARS; ++p) {
        ArenaPillar& pillar = Arena.pillars[p];
        // The first visible special of the pillar gives the position. While none is visible the
        // pillar is passed over, and its character is neither made nor held.
        const ZeSpecial* shown = nullptr;
        for (const ZeSpecial& special : pillar.specials)
            if (special.scene && ZeSpecialVisible(&special)) {
                shown = &special;
                break;
            }
        if (!shown) continue;
        ZeVec3 at;
        ZeSpecialGetPosition(shown, &at);
        // In free play a rescuee of the pillar's type is made once and held there.
        if (FreePlay && !pillar.held)
            pillar.held = GameCreatureCreate(PILLAR_TYPES[p], &at.x, PILLAR_YAWS[p], ArenaContentNames.rescueeScript,
                                             nullptr, nullptr, 0);
        if (!pillar.hold) pillar.hold = ScriptVarFind(AIBuffer, ArenaContentNames.holdVariables[p], 0);
        // While the script variable is 1 the character is put back at its offset each frame,
        // overriding its own movement; with another value it is left alone.
        if (pillar.held && pillar.hold && pillar.hold->value == 1.0f) {
            ZeVec3Add(&pillar.held->pos, &at, &PILLAR_OFFSETS[p]);
            pillar.held->yaw = int16_t(PILLAR_YAWS[p]);
        }
    }
}

void TargetMaskUpdate() {
    GameObject* players[2] = {PlayerSlots[0], PlayerSlots[1]};
    uint64_t mask = 0;
    // PhaseRun sets the timer to 0 when a phase ends and PhaseStart does so again when the next
    // begins, so both players are in the mask through the wait and for the first 4 seconds of the
    // new phase.
    if (Arena.phaseTimer < TARGET_ALL_TIME) {
        mask = SlotBit(players[0]) | SlotBit(players[1]);
    } else if (Arena.phase == 7) {
        mask = SlotBit(Arena.boss);
    } else {
        // After that a player counts only when more than 9 units from the centre: at x 7, z 6 the
        // sum is 85 and passes 81, at x 6, z 6 it is 72 and does not.
        for (const GameObject* player : players)
            if (player && player->pos.x * player->pos.x + player->pos.z * player->pos.z > OUTSIDE_SQ)
                mask |= SlotBit(player);
    }
    Arena.targetMask = mask;
}

// Clears a point's creature and objective marks (the point keeps its place).
void PointForget(ArenaPoint& point) {
    if (point.creature) GameObjectUngroup(point.creature);
    point.creature = nullptr;
}

// The six objectives of phases 4 and 5: satellites made over into the wanted kinds, at most one lap of
// the ring each; one that finds no point counts as done and shows no icon.
void ObjectivesChoose() {
    for (uint8_t& done : Arena.objectiveDone) done = 0;
    for (int i = 0; i < Arena.pointCount; ++i) Arena.points[i].flags &= ~(ARENA_POINT_CHOSEN | ARENA_POINT_HIGHLIGHTED);
    Arena.lastChosen = nullptr;
    for (int k = 0; k < ARENA_OBJECTIVES; ++k) {
        // Phase 4 wants six of kind 64; phase 5 wants three of 64 and then three of 62.
        const int wanted = Arena.phase == 5 && k >= 3 ? 62 : 64;
        ArenaPoint* taken = nullptr;
        if (Arena.pointCount > 0) {
            // The search starts at a random point and wraps round. It skips leaders, points
            // already chosen and points that have the wanted kind already, so no two objectives
            // share a point.
            const int first = GameRand() % Arena.pointCount;
            for (int step = 0; step < Arena.pointCount && !taken; ++step) {
                ArenaPoint& point = Arena.points[(first + step) % Arena.pointCount];
                if ((point.flags & ARENA_POINT_SATELLITE) && !(point.flags & ARENA_POINT_CHOSEN) && point.kind != wanted)
                    taken = &point;
            }
        }
        if (!taken) {
            Arena.objectiveKinds[k] = -1;
            Arena.objectiveDone[k] = 1;
            continue;
        }
        // The old creature goes at once: the point is made again with the wanted kind.
        if (GameObject* old = taken->creature) {
            // The point lets go before the kill. ArenaCreatureRemoved looks creatures up by
            // pointer, so if it is called for the old one it finds no point and cannot tick off an
            // objective.
            PointForget(*taken);
            GameObjectKill(old, 5);
        }
        taken->kind = wanted;
        taken->flags |= ARENA_POINT_CHOSEN;
        Arena.objectiveKinds[k] = int16_t(wanted);
        Arena.lastChosen = taken;
    }
}

void PhaseStart() {
    // Phases 1 to 3 start without a wait. After phase 3 the timer, set to 0 when the phase ended,
    // first has to reach 3 seconds.
    if (Arena.phase >= 3 && Arena.phaseTimer < PHASE_WAIT) {
        Arena.phaseTimer += FrameTime;
        return;
    }
    Arena.phase = int16_t(Arena.phase + 1);
    // No phase 6 is ever run: 5 is followed by 7, the boss.
    if (Arena.phase == 6) Arena.phase = 7;
    if (Arena.phase <= 3) {
        for (ArenaPhaseEntry& entry : Arena.entries) entry = ArenaPhaseEntry{};
        Arena.spawned = 0;
        for (const int* kind = WAVES[Arena.phase - 1]; *kind != -1; ++kind) {
            if (Arena.spawned >= ARENA_PHASE_ENTRIES) {
                if (!(Arena.fullReported & ARENA_FULL_ENTRIES))
                    ZE_WARNING("ArenaPhaseStart - a wave holds %d creatures; the rest stay away", ARENA_PHASE_ENTRIES);
                Arena.fullReported |= ARENA_FULL_ENTRIES;
                break;
            }
            char name[32];
            // The number comes from the creatures made so far, not from the place in the wave: the
            // third one of phase 2 stands at "phase2_3". Since spawned rises only on success, the
            // entries in use stay packed from 0, which ArenaIconRow relies on.
            snprintf(name, sizeof name, "%s%d_%d", ArenaContentNames.phaseLocator, Arena.phase, Arena.spawned + 1);
            const AILocator* locator = WorldInfo ? AILocatorFind(WorldInfo->ai, name) : nullptr;
            if (!locator) continue;
            ArenaPhaseEntry& entry = Arena.entries[Arena.spawned];
            entry.locator = *locator;
            GameObject* creature = GameCreatureCreate(*kind, &locator->pos.x, locator->yaw, ArenaContentNames.waveScript,
                                                      &entry.locator.pathPos, nullptr, 1);
            if (!creature) continue;
            creature->removalHook = ArenaCreatureRemoved;
            creature->ai.currentLocator = &entry.locator;
            entry.kind = *kind;
            entry.creature = creature;
            ++Arena.spawned;
        }
    } else if (Arena.phase <= 5) {
        ObjectivesChoose();
    }
    VarSet(VAR_PHASE, float(Arena.phase));
    VarSet(VAR_LEFT, float(Arena.spawned));
    // Cleared so that a 1 left from the phase before does not end this one on its first frame.
    VarSet(VAR_COMPLETE, 0.0f);
    Arena.phaseTimer = 0.0f;
    Arena.subState = ARENA_PHASE_RUN;
}

void PhaseRun() {
    Arena.phaseTimer += FrameTime;
    bool ended = false;
    if (Arena.phase <= 3) {
        // Spawned keeps the full wave size until the last creature is gone and then drops to 0.
        // That alone does not end the phase; the script variable has to read 1.
        VarSet(VAR_LEFT, float(Arena.spawned));
        ended = VarGet(VAR_COMPLETE) == 1.0f;
    } else if (Arena.phase <= 5) {
        Arena.objectiveTimer += FrameTime;
        if (Arena.objectiveTimer > OBJECTIVE_TIME) {
            Arena.objectiveTimer = 0.0f;
            // A highlight is given only while no other point has one, and completing an objective
            // sets the timer back to 0. The players thus get more than 5 seconds without progress
            // before a creature comes for them.
            bool highlighted = false;
            for (int i = 0; i < Arena.pointCount && !highlighted; ++i)
                highlighted = (Arena.points[i].flags & ARENA_POINT_HIGHLIGHTED) != 0;
            if (!highlighted && Arena.lastChosen) Arena.lastChosen->flags |= ARENA_POINT_HIGHLIGHTED;
        }
        ended = true;
        for (uint8_t done : Arena.objectiveDone) ended = ended && done;
    } else {
        // The flag is set only once a boss is found, so the search repeats each frame until then,
        // and without a boss the phase cannot end.
        if (!(LevelStep[1] & FLAG_BOSS_FETCHED)) {
            Arena.boss = GameObjectFindByType(ARENA_BOSS_TYPE, 1, 1);
            if (Arena.boss) LevelStep[1] |= FLAG_BOSS_FETCHED;
        }
        ended = Arena.boss && (!Alive(Arena.boss) || Arena.boss->health <= 0);
    }
    if (ended) {
        Arena.phaseTimer = 0.0f;
        Arena.subState = ARENA_PHASE_END;
    }
}

void PhaseEnd() {
    if (Arena.phase < 7) {
        Arena.subState = ARENA_PHASE_START;
        return;
    }
    // Phase 7 stays in this state and comes here every frame; the flag keeps the level from being
    // completed more than once.
    if (!(LevelStep[1] & FLAG_COMPLETED)) {
        LevelStep[1] |= FLAG_COMPLETED;
        LevelCompleteAtExit();
    }
}

bool ArenaPlaying() { return WorldInfo && WorldInfo->levelNumber == ARENA_LEVEL; }

// Whether the level's scene has any of the pillar's specials.
bool PillarPresent(const ArenaPillar& pillar) {
    for (const ZeSpecial& special : pillar.specials)
        if (special.scene) return true;
    return false;
}

}  // namespace

// Accepts a position within the radius of the centre that the AI paths can locate. All the tests
// come before the first write, so a return of 0 leaves the point untouched; on success the flags,
// kind and leader are still the caller's to set.
int ArenaPlacementStep(const ZeVec3* position, int angle, float radius, ArenaPoint* point) {
    if (!position || !point || !WorldInfo || !WorldInfo->ai || WorldInfo->noAI) return 0;
    if (position->x * position->x + position->z * position->z > radius * radius) return 0;
    AIPathPos found{};
    if (!AIPathLocate(WorldInfo->ai, position, nullptr, &found, 65535)) return 0;
    point->position = *position;
    point->yaw = angle;
    point->data = found;
    point->goal = AILocator{};
    snprintf(point->goal.name, sizeof point->goal.name, "arena_point");
    point->goal.pos = *position;
    point->goal.yaw = angle;
    point->goal.pathPos = found;
    return 1;
}

// Returns 1 for a character that may not be chosen as an opponent, a null one included. The
// creature may be null, which skips the last test, where two characters both in AI state 5 leave
// each other alone.
int ArenaNotTargetable(const GameObject* character, const GameObject* creature) {
    if (!character) return 1;
    if (character->type && (character->type->flags & CHARF_UNTARGETABLE)) return 1;
    if (character->typeNumber == UNTARGETABLE_TYPE && !(character->stateFlags & GOS_PLAYER)) return 1;
    if (creature && character->ai.stateByte == AI_STATE_5 && creature->ai.stateByte == AI_STATE_5) return 1;
    return 0;
}

void ArenaLevelInit() {
    Arena = ArenaState{};
    Arena.seed = ARENA_SEED;
    for (int ix = -4; ix <= 4; ++ix)
        for (int iz = -4; iz <= 4; ++iz) {
            const float x = RING_STEP * float(ix), z = RING_STEP * float(iz);
            const float r = SeededFraction(), r2 = SeededFraction();
            // Each cell of the 9 by 9 grid is shifted by up to half a unit each way. The cell at x
            // 8, z 0 with draws 0.75 and 0.5 lands at x 7.75, squared 60.06, and is kept; with
            // 0.25 it lands at 8.25, squared 68.06, and is dropped.
            ZeVec3 position = {x + 0.5f - r, 0.0f, z + 0.5f - r2};
            const float distanceSq = position.x * position.x + position.z * position.z;
            if (!(distanceSq > RING_INNER_SQ && distanceSq < RING_OUTER_SQ)) continue;
            const float ground = GroundProbe(&position, nullptr, GROUND_RANGE, -1);
            // Where no ground is found the height stays 0.
            if (ground != TERRAIN_NO_GROUND) position.y = ground;
            RingCell(position);
        }
    // The columns the force module steps (the step itself is not called: no level defines it).
    for (int i = 0; i < 4; ++i)
        LevelForceSlots[i] = WorldInfo ? ForceObjectFind(WorldInfo, ArenaContentNames.columns[i], nullptr) : nullptr;
}

void ArenaLevelModeStart() {
    for (int i = 0; i < Arena.pointCount; ++i) {
        ArenaPoint& point = Arena.points[i];
        // Only the pointers are dropped; the creatures are not killed or ungrouped here.
        point.creature = nullptr;
        point.flags &= ~(ARENA_POINT_REMOVED | ARENA_POINT_CHOSEN | ARENA_POINT_HIGHLIGHTED);
        point.kind = -1;
    }
    for (ArenaPhaseEntry& entry : Arena.entries) entry.creature = nullptr;
    // A phase under way starts again with the same number, its wave made anew.
    if (Arena.phase > 0 && Arena.subState == ARENA_PHASE_RUN) {
        // PhaseStart adds one again, so 3 becomes 2 and then 3. Phase 7 goes back to 5, which
        // passes through 6 to 7. The timer is set to the full wait so that the phase starts on the
        // next update.
        Arena.phase = int16_t(Arena.phase == 7 ? 5 : Arena.phase - 1);
        Arena.subState = ARENA_PHASE_START;
        Arena.phaseTimer = PHASE_WAIT;
        Arena.spawned = 0;
    }
    for (int p = 0; p < ARENA_PILLARS; ++p) {
        ArenaPillar& pillar = Arena.pillars[p];
        for (int s = 0; s < ARENA_PILLAR_SPECIALS; ++s) {
            pillar.specials[s] = ZeSpecial{};
            char name[32];
            snprintf(name, sizeof name, ArenaContentNames.pillarSpecials[s], p + 1);
            if (WorldInfo && WorldInfo->scene) ZeSpecialFind(WorldInfo->scene, &pillar.specials[s], name, 0);
        }
        pillar.held = nullptr;
        // Outside free play the held character is a party member of the pillar's type, if there is
        // one; in free play PillarsUpdate makes it instead.
        if (!FreePlay)
            for (GameObject* member : PlayerSlots)
                if (member && member->typeNumber == PILLAR_TYPES[p]) {
                    pillar.held = member;
                    break;
                }
        pillar.hold = ScriptVarSet(AIBuffer, ArenaContentNames.holdVariables[p], 0.0f, nullptr);
    }
    VarSet(VAR_PHASE, 0.0f);
    VarSet(VAR_COMPLETE, 0.0f);
    VarSet(VAR_LEFT, 0.0f);
    Arena.boss = nullptr;
    LevelStep[1] &= uint8_t(~(FLAG_BOSS_FETCHED | FLAG_COMPLETED));
}

void ArenaLevelUpdate() {
    PillarsUpdate();
    // Runs before the phase step, so it sees the timer as the last frame left it. CrowdUpdate
    // comes last because it hands out this mask and refills the points that ObjectivesChoose has
    // just emptied.
    TargetMaskUpdate();
    switch (Arena.subState) {
        case ARENA_PHASE_START: PhaseStart(); break;
        case ARENA_PHASE_RUN: PhaseRun(); break;
        default: PhaseEnd(); break;
    }
    CrowdUpdate();
}

void ArenaLevelLateUpdate() { ExitLevelChoice = 74 + (FreePlay ? 1 : 0); }

// The hook for wave and crowd creatures alike. A wave entry loses its creature but keeps its kind,
// so its icon can still be shown as gone.
void ArenaCreatureRemoved(GameObject* creature) {
    if (!creature || !ArenaPlaying()) return;
    for (ArenaPhaseEntry& entry : Arena.entries)
        if (entry.creature == creature) {
            entry.creature = nullptr;
            bool any = false;
            for (const ArenaPhaseEntry& other : Arena.entries) any = any || other.creature;
            if (!any) Arena.spawned = 0;
            return;
        }
    for (int i = 0; i < Arena.pointCount; ++i) {
        ArenaPoint& point = Arena.points[i];
        if (point.creature != creature) continue;
        for (int k = 0; k < ARENA_OBJECTIVES; ++k)
            if (Arena.objectiveKinds[k] == point.kind && !Arena.objectiveDone[k]) {
                Arena.objectiveDone[k] = 1;
                Arena.objectiveTimer = 0.0f;
                break;
            }
        point.creature = nullptr;
        point.flags &= ~(ARENA_POINT_CHOSEN | ARENA_POINT_HIGHLIGHTED);
        point.flags |= ARENA_POINT_REMOVED;
        return;
    }
}

// Fills both arrays in step and returns how many icons there are; state 1 marks a creature gone or
// an objective done. The caller's arrays must have room for the largest row.
int ArenaIconRow(int* ids, int* states) {
    if (!ids || !states || Arena.subState != ARENA_PHASE_RUN) return 0;
    int count = 0;
    if (Arena.phase >= 1 && Arena.phase <= 3) {
        if (Arena.spawned == 0) {
            // No wave: the character held at the phase's pillar, where the level has that pillar; without it
            // nobody is held there, and an icon would stand for no one the players can find.
            if (!PillarPresent(Arena.pillars[Arena.phase - 1])) return 0;
            ids[0] = PILLAR_TYPES[Arena.phase - 1];
            states[0] = 0;
            return 1;
        }
        for (int i = 0; i < Arena.spawned && i < ARENA_PHASE_ENTRIES; ++i) {
            ids[count] = Arena.entries[i].kind;
            states[count++] = Arena.entries[i].creature ? 0 : 1;
        }
    } else if (Arena.phase == 4 || Arena.phase == 5) {
        for (int k = 0; k < ARENA_OBJECTIVES; ++k) {
            // An objective that found no point has kind -1 and is left out, so the row may be
            // shorter than six.
            if (Arena.objectiveKinds[k] < 0) continue;
            ids[count] = Arena.objectiveKinds[k];
            states[count++] = Arena.objectiveDone[k];
        }
    }
    return count;
}

void ArenaLevelDraw2D() {
    if (Arena.subState != ARENA_PHASE_RUN) return;
    if (Arena.phase == 7) {
        if (Arena.boss) HudBossHeartsDraw(Arena.boss);
        return;
    }
    int ids[ARENA_ICONS_MAX], states[ARENA_ICONS_MAX];
    const int count = ArenaIconRow(ids, states);
    if (count > 0) HudIconRowDraw(ids, states, count);
}
