// The race's four script rows: the lap time, the collapse's parameters, a computer racer on a spline,
// and the rival that paces the nearer player along the rails and lobs mines at it.
#include <cmath>

#include "actors/ai/aisys.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameai/gameaimove.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/combat/thrown.h"
#include "actors/creature.h"
#include "actors/craft.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "game/camera/socksys.h"
#include "game/levels/levelsteps.h"
#include "game/levels/racelevels.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

namespace {

constexpr float MINE_INTERVAL = 1.0f;
constexpr float MINE_SPEED = 20.0f;
constexpr float MINE_GRAVITY = -10.0f;
constexpr float MINE_SIZE = 0.1f;
// The mine part dies when it stops, hits and hurts characters, keeps its slot and its life off screen, and
// spins (0x29B); it bounces as parts do until it comes to rest, and becomes a mine there.
constexpr uint32_t MINE_PART_FLAGS = PARTF_DIE_WHEN_STOPPED | PARTF_COLLIDE_CHARACTERS | PARTF_DAMAGE_CHARACTERS |
                                     PARTF_KEEP_OFF_SCREEN | PARTF_ROTATE_RANDOMLY | PARTF_SLOT_KEPT;
static_assert(MINE_PART_FLAGS == 667, "the thrown pieces' flag word");
constexpr float FACTOR_STEP = 0.01f;
constexpr float FACTOR_MIN = 0.5f;
constexpr float FACTOR_MAX = 1.3f;
constexpr uint8_t MARK_RACER = 5;
constexpr float AIM_NEAR = 1e-3f;  // closer across than this, a throw goes straight up or down
constexpr int AIM_ROUNDS = 16;       // at most this many steps toward the lead's flight time
constexpr float AIM_SETTLED = 1e-3f;  // seconds: a flight time missed by less is found
constexpr float AIM_FLAT = 1e-6f;     // a secant flatter than this steps on by the miss alone

RaceBlock* Block() { return WorldInfo ? WorldInfo->race : nullptr; }

// A whole number from a value already known finite, held inside int's range.
int WholeOf(float value) {
    if (value >= 2147483520.0f) return 2147483647;
    if (value <= -2147483520.0f) return -2147483647;
    return int(value);
}

float Clamp01(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

// The spline a racer takes: the first whose kind is the id, else the last of the table.
FlightSpline* RaceSplineOf(RaceBlock* block, int id) {
    for (FlightSpline& spline : block->splines)
        if (spline.kind == id) return &spline;
    return &block->splines[RACE_SPLINES - 1];
}

// The rival's target: the nearer player's craft (horizontally; the second on a tie), whichever exists
// alone. A craft parked for a player who is not playing is none.
GameObject* RivalTarget(const GameObject* rival) {
    GameObject* first = CraftParked(PlayerSlots[0]) ? nullptr : PlayerSlots[0];
    GameObject* second = CraftParked(PlayerSlots[1]) ? nullptr : PlayerSlots[1];
    if (first && second) {
        const float d1 = ZeVec3DistSqrXZ(&rival->pos, &first->pos, nullptr);
        const float d2 = ZeVec3DistSqrXZ(&rival->pos, &second->pos, nullptr);
        return d1 < d2 ? first : second;
    }
    return first ? first : second;
}

// The object's offset from its own rail point, turned into the rail's frame there.
float RailSideways(const GameObject* object) {
    const ZeVec3 point = GameAISockPoint(&object->railPos);
    ZeVec3 offset;
    ZeVec3Sub(&offset, &object->pos, &point);
    ZeVec3 turned;
    ZeVec3RotateY(&turned, &offset, -GameAISockYaw(&object->railPos));
    return turned.x;
}

// Lobs a mine part from above the rival onto the target.
void MineThrow(GameObject* rival, const GameObject* target, float frameTime) {
    const ZeVec3 start = {rival->pos.x, rival->pos.y + 1.0f, rival->pos.z};
    ZeVec3 relative;
    ZeVec3Sub(&relative, &target->vel, &rival->vel);
    ZeVec3 velocity;
    RaceAimVelocity(&start, &target->pos, &relative, MINE_SPEED, MINE_GRAVITY, &velocity);
    ZeVec3Add(&velocity, &velocity, &rival->vel);
    ZeMtx matrix;
    const ZeVec3 none = {0.0f, 0.0f, 0.0f};
    PartMatrixFromSource(&matrix, &start, &none);
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.matrix = &matrix;
    desc.velocity = &velocity;
    desc.radius = MINE_SIZE;
    desc.impactSetting = MINE_SIZE;
    desc.gravity = MINE_GRAVITY;
    desc.object = PartModelOfSpecial(&Race.mineSpecial);
    desc.flags = MINE_PART_FLAGS;
    desc.callbacks.charCollision = ThrownPieceHitTest;
    desc.callbacks.kill = RaceMinePartEnded;
    desc.growTimer = frameTime;
    PartSpawn(&desc);
}

}  // namespace

namespace {

// A throw at speed from start to the point under the fall (the gravity's size, above 0): the launch
// velocity and the seconds until the piece comes down to the point's height. The lower of the two arcs
// through the point, or, where the point is out of reach, the elevation that throws farthest toward it.
float ThrowAt(const ZeVec3& start, const ZeVec3& point, float speed, float fall, ZeVec3* out) {
    const float dx = point.x - start.x, dz = point.z - start.z, dy = point.y - start.y;
    const float across = std::sqrt(dx * dx + dz * dz);
    if (across < AIM_NEAR) {
        // Straight above or below: dropped, or thrown up just high enough.
        const float up = dy > 0.0f ? std::fmin(speed, std::sqrt(2.0f * fall * dy)) : 0.0f;
        *out = {0.0f, up, 0.0f};
        return dy > 0.0f ? up / fall : std::sqrt(-2.0f * dy / fall);
    }
    const float v2 = speed * speed;
    const float reach = v2 * v2 - fall * (fall * across * across + 2.0f * dy * v2);
    float slope;  // the tangent of the elevation
    if (reach >= 0.0f) {
        slope = (v2 - std::sqrt(reach)) / (fall * across);
    } else {
        const float level = v2 - 2.0f * fall * dy;
        slope = level > 0.0f ? speed / std::sqrt(level) : 1.0f;
    }
    const float cosine = 1.0f / std::sqrt(1.0f + slope * slope);
    const float flat = speed * cosine, rise = flat * slope;
    *out = {flat * dx / across, rise, flat * dz / across};
    // The seconds to the point, or out of reach until the piece comes back down to the point's height.
    if (reach >= 0.0f) return across / flat;
    const float under = rise * rise - 2.0f * fall * dy;
    return (rise + std::sqrt(under > 0.0f ? under : 0.0f)) / fall;
}

}  // namespace

void RaceAimVelocity(const ZeVec3* start, const ZeVec3* target, const ZeVec3* relative, float speed, float gravity,
                     ZeVec3* out) {
    if (!start || !target || !out) return;
    *out = {0.0f, 0.0f, 0.0f};
    const float fall = -gravity;
    if (!(speed > 0.0f) || !(fall > 0.0f)) return;
    if (!relative) {
        ThrowAt(*start, *target, speed, fall, out);
        return;
    }
    // Where the target will be when the piece comes down: the flight time t at which a throw at the target's
    // place after t takes t, by secant steps from the throw at where it is now.
    auto miss = [&](float t) {
        const ZeVec3 lead = {target->x + relative->x * t, target->y, target->z + relative->z * t};
        return ThrowAt(*start, lead, speed, fall, out) - t;
    };
    float before = 0.0f, missBefore = miss(before);
    float flight = before + missBefore;
    for (int round = 0; round < AIM_ROUNDS; ++round) {
        const float missNow = miss(flight);
        if (std::fabs(missNow) < AIM_SETTLED) return;
        const float slope = (missNow - missBefore) / (flight - before);
        const float next = std::fabs(slope) > AIM_FLAT ? flight - missNow / slope : flight + missNow;
        before = flight, missBefore = missNow;
        flight = next > 0.0f ? next : 0.0f;
    }
    miss(flight);
}

int GameAIActSetLapTime(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count,
                        int started, float) {
    RaceBlock* block = Block();
    if (!started || !block || block->lapTime != 0.0f) return 1;
    enum { LAP, MAX, INCREMENT, ATTEMPTS };
    static const char* const keys[] = {"laptime=", "maxlaptime=", "increment=", "nattempts_per_increment=", nullptr};
    RaceArgs read;
    RaceArgsRead(instance, args, count, keys, nullptr, &read);
    if (read.given & (1u << LAP)) block->lapTime = read.values[LAP];
    if (read.given & (1u << MAX)) block->maxLapTime = read.values[MAX];
    if (read.given & (1u << INCREMENT)) block->lapIncrement = read.values[INCREMENT];
    if (read.given & (1u << ATTEMPTS)) block->attemptsPerIncrement = WholeOf(read.values[ATTEMPTS]);
    if (!(read.given & (1u << MAX))) block->maxLapTime = block->lapTime;
    return 1;
}

int GameAIActMushroomCollapse(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count,
                              int started, float) {
    RaceCollapse& c = Race.collapse;
    if (!started || !Block() || c.paramsRead) return 1;
    enum { CRASH, COLLAPSE, MAX_TIME, TIME, INCREMENT, ATTEMPTS };
    static const char* const keys[] = {"trigger_crash=",  "trigger_collapse=", "max_time_available=",
                                       "time_available=", "time_increment=",   "nattempts_per_increment=",
                                       nullptr};
    RaceArgs read;
    RaceArgsRead(instance, args, count, keys, nullptr, &read);
    float* const fields[] = {&c.triggerCrash, &c.triggerCollapse, &c.maxTimeAvailable, &c.timeAvailable,
                             &c.timeIncrement};
    for (int k = CRASH; k <= INCREMENT; ++k)
        if (read.given & (1u << k)) *fields[k] = read.values[k];
    if (read.given & (1u << ATTEMPTS)) c.attemptsPerIncrement = WholeOf(read.values[ATTEMPTS]);
    if (c.maxTimeAvailable < c.timeAvailable) c.maxTimeAvailable = c.timeAvailable;
    c.paramsRead = 1;
    return 1;
}

int GameAIActCreatePod(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count,
                       int started, float) {
    RaceBlock* block = Block();
    if (!started || !block) return 1;
    enum { SPLINE, TYPE, START, END, TIME_FACTOR };
    enum { PACEMAKER, DAMAGED };
    static const char* const keys[] = {"spline_id=", "type=", "spline_start=", "spline_end=", "time_factor=",
                                       nullptr};
    static const char* const words[] = {"pacemaker", "damaged", nullptr};
    RaceArgs read;
    RaceArgsRead(instance, args, count, keys, words, &read);
    const int id = read.given & (1u << SPLINE) ? WholeOf(read.values[SPLINE]) : -1;
    const AISysGameHooks* hooks = AISysGameHooksGet();
    int type = -1;
    if (read.texts[TYPE] && hooks && hooks->characterType) {
        const int found = hooks->characterType(read.texts[TYPE]);
        type = found == 255 ? -1 : found;
    }
    if (id < 0 || id >= RACE_SPLINES || type < 0) return 1;
    const float start = Clamp01(read.given & (1u << START) ? read.values[START] : 0.0f);
    const float end = Clamp01(read.given & (1u << END) ? read.values[END] : 1.0f);
    const float timeFactor = read.given & (1u << TIME_FACTOR) ? read.values[TIME_FACTOR] : 1.0f;
    FlightSpline* spline = RaceSplineOf(block, id);
    // Two points and a length at least: one point has no heading.
    if (spline->pointCount < 2 || !(spline->totalLength > 0.0f) || start == end) return 1;
    RaceRacer* racer = nullptr;
    for (RaceRacer& record : block->mode.racers)
        if (!record.active) {
            racer = &record;
            break;
        }
    if (!racer) {
        if (!(Race.fullReported & RACE_FULL_RACERS))
            ZE_WARNING("CreatePod - all %d racers are on the course; no racer", RACE_RACERS);
        Race.fullReported |= RACE_FULL_RACERS;
        return 1;
    }
    const float length = spline->totalLength;
    const float time = timeFactor * block->lapTime;
    *racer = RaceRacer{};
    racer->active = 1;
    racer->spline = spline;
    racer->start = start;
    racer->end = end;
    racer->type = type;
    racer->speed = time > 0.0f ? (end - start) * length / time : 1.0f;
    ZeVec4 here, ahead;
    RacePointAtDistance(spline, &here, start * length);
    RacePointAtDistance(spline, &ahead, (start + 0.001f) * length);
    racer->position = here;
    const ZeVec3 direction = {ahead.x - here.x, ahead.y - here.y, ahead.z - here.z};
    RaceHeading(&direction, &racer->heading);
    racer->startAgain = start;
    racer->distance = start * length;
    GameObject* c = GameCreatureCreate(type, &racer->position.x, int(racer->heading.w), nullptr, nullptr, nullptr, 1);
    if (!c) {
        *racer = RaceRacer{};
        return 1;
    }
    racer->character = c;
    c->flagsB |= GOB_PROBE_WHILE_DOWN;
    c->markByte = MARK_RACER;
    if (read.flags & (1u << DAMAGED)) c->flagsB |= GOB_DIES_ON_PLAYER;
    if (read.flags & (1u << PACEMAKER)) Race.excluded = c;
    return 1;
}

int GameAIActZorvak(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const*, int,
                    int started, float frameTime) {
    GameObject* rival = GameAIScriptCharacter(character);
    if (!rival) return 1;
    if (!Block()) return 0;
    // The first run: the mine's model, the rail following at the current speed, factor 1.0.
    if (started) {
        Race.mineSpecial = ZeSpecial{};
        if (WorldInfo->scene) ZeSpecialFind(WorldInfo->scene, &Race.mineSpecial, RaceContentNames.mineSpecial, 1);
        if (rival->controlPtr) rival->controlPtr->railByteOverride = 1;
        rival->ai.controlSystem = 1;
        rival->flagsA |= GOA_UPDATE_SOCK_POS | GOA_CURRENT_SPEED;
        rival->pushFactor = 1.0f;
    }
    // The target and the rail point ahead.
    GameObject* target = RivalTarget(rival);
    const SockSys* rails = WorldInfo->rails;
    ZeVec3 aim = rival->pos;
    if (rails && rival->railPos.sock >= 0) {
        SockPos ahead;
        SockMoveAlong(rails, &rival->railPos, RailLookAhead, &ahead);
        aim = GameAISockPoint(&ahead);
    }
    if (!target) {
        // No target: the plain speed.
        rival->pushFactor = 1.0f;
    } else {
        // The pace: ahead of the target by up to a little, behind by more.
        const float d = LevelRailProgress(target) - LevelRailProgress(rival);
        const float wanted = ((d + 25.0f) / 10.0f + 1.0f) * Race.speedScale;
        float factor = rival->pushFactor;
        factor = factor < wanted ? (factor + FACTOR_STEP < wanted ? factor + FACTOR_STEP : wanted)
                                 : (factor - FACTOR_STEP > wanted ? factor - FACTOR_STEP : wanted);
        rival->pushFactor = factor < FACTOR_MIN ? FACTOR_MIN : factor > FACTOR_MAX ? FACTOR_MAX : factor;
        aim.x += 0.5f * RailSideways(target) + 0.5f * RailSideways(rival);
    }
    // A mine about once a second at the target.
    if (instance) {
        instance->actionScratch += frameTime;
        if (instance->actionScratch > MINE_INTERVAL && target) {
            if (Race.altSwitch) {
                if (rival->groundContact & 1) instance->actionScratch = 0.0f;
            } else if (ZeSpecialValid(&Race.mineSpecial)) {
                MineThrow(rival, target, frameTime);
                instance->actionScratch = 0.0f;
            }
        }
    }
    // Steered towards the aim.
    AICharacterSteer(&rival->ai, &aim, 0.0f, nullptr, AIF_STEER_TOWARDS, 0.0f);
    return 0;
}
