// The level text's object blocks: obstacles (level objects), equivalent-object sets, teleports, turrets
// and doors to other levels. Every list is carved from the world's level memory: its records packed one
// after another from the cursor, each record's room checked before it is written (running out is
// reported and ends the list; the level goes on), and after the last block the cursor is aligned to 16.
// A list without records stays null. Only the world being configured is touched, so a level may be
// configured on the background worker.
#include "game/config/configobjects.h"

#include <cmath>
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "game/camera/socksys.h"
#include "game/cutscene/cut.h"
#include "game/objects/obstacle.h"
#include "game/objects/turret.h"
#include "game/world/areainfo.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"

namespace {

// Builds the world's obstacles, equivalent-object sets, teleports, turrets and doors from their
// blocks in the level text. Each Configure function walks the blocks of its kind, reads the keys
// by search, so their order in the block does not matter, and writes defaults before the keys that
// may replace them. Names of splines and scene objects are looked up in the world's scene while
// reading. A teleport, turret or door whose required name is missing or not found is skipped,
// while an obstacle or set is recorded even with no part found. Lists hang on the world as a first
// record and a count; turrets live in their own system, created from the same memory.
constexpr float DEGREES_TO_ANGLE = 182.04445f;  // 65536 / 360
// Half the diagonal of a cube is this many times half its side; ObstacleGeometry uses it for the
// radius.
constexpr float SQRT3 = 1.7320508f;
// The longest name read into the local buffers, which have one more byte for the terminator.
constexpr int NAME_LIMIT = 31;

// ConfigureObstacles casts the size to uint16_t. Raising the part limit or enlarging either record
// past this bound must fail here and not cut the stored size.
static_assert(sizeof(LevelObject) + LEVEL_OBJECT_PART_MAX * sizeof(LevelObjectPart) <= 0xFFFF,
              "a level object's size fits its 16-bit field");
// recordSize of a set is signed, hence the lower bound.
static_assert(sizeof(EquivalentObjectSet) + EQUIVALENT_SET_HANDLES * sizeof(ZeSpecial) <= 0x7FFF,
              "a set's size fits its 16-bit field");

// The value right behind a key's first occurrence in the block, null when the key is absent.
const char* KeyValue(ConfigRange block, const char* key) {
    // The key is found as plain text, so it has to carry its "=". For "range=4" the result points
    // at the 4.
    const char* found = ConfigFind(block, key);
    return found ? found + strlen(key) : nullptr;
}

// The quoted name behind a key (at most limit characters); its length, 0 when there is none.
int KeyName(ConfigRange block, const char* key, char* out, int limit, int charset = CONFIG_NAME) {
    // out needs room for limit characters and a terminator. When the key is absent it is emptied,
    // so an earlier name in it does not survive.
    const char* value = KeyValue(block, key);
    if (!value) {
        out[0] = 0;
        return 0;
    }
    return ConfigQuotedValue(value, block.end, out, limit, charset);
}

// 0 stands both for an absent key and for a key with no number behind it.
int KeyFloat(ConfigRange block, const char* key, float* out) {
    const char* value = KeyValue(block, key);
    return value && ConfigReadFloat(value, block.end, out) > 0;
}

// Ranges are left to the callers, which test the number before narrowing it where the field is
// small.
int KeyInt(ConfigRange block, const char* key, int32_t* out) {
    const char* value = KeyValue(block, key);
    return value && ConfigReadInt(value, block.end, out) > 0;
}

int HasKey(ConfigRange block, const char* key) { return ConfigFind(block, key) != nullptr; }

// A sound key: a quoted name of letters, digits, "_" and space; "null" (any case) is silent where
// accepted, any other name the sound of that name (-1 none). Without a name the slot stays.
void KeySound(ConfigRange block, const char* key, int acceptNull, int16_t* out) {
    char name[NAME_LIMIT + 1];
    // A key without a name leaves the slot, but a name that finds no sound stores none over an
    // earlier value. Where "null" is not accepted it is looked up like any other name.
    if (!KeyName(block, key, name, NAME_LIMIT, CONFIG_NAME_SPACE)) return;
    if (acceptNull && ZeStrICmp(name, "null") == 0)
        *out = SOUND_SILENT;
    else
        *out = static_cast<int16_t>(ConfigSounds.find ? ConfigSounds.find(name) : SOUND_NONE);
}

// A spline named behind a key whose point count passes the test, else null.
ZeSpline* KeySpline(struct WorldInfo* world, ConfigRange block, const char* key, int minimum, int maximum) {
    // Both limits are inclusive: 2 and 2 ask for exactly two points. A spline of the wrong length
    // is treated like a missing one.
    char name[NAME_LIMIT + 1];
    if (!world->scene || !KeyName(block, key, name, NAME_LIMIT)) return nullptr;
    ZeSpline* spline = ZeSplineFind(world->scene, name);
    return spline && spline->count >= minimum && spline->count <= maximum ? spline : nullptr;
}

// Degrees to a 16-bit angle unit count, truncated toward zero; 0 (the field stays) for a value whose
// angle does not fit 32 bits.
int DegreesToAngle(float degrees, int32_t* out) {
    // A full turn is 65536 units, so 90 degrees give 16384 and -10 degrees give -1820.
    const float angle = degrees * DEGREES_TO_ANGLE;
    // Converting a float outside the range of int32_t is undefined, so the test comes first.
    // 2147483520 is the largest float below 2 to the power 31.
    if (!std::isfinite(angle) || angle >= 2147483520.0f || angle <= -2147483520.0f) return 0;
    *out = static_cast<int32_t>(angle);
    return 1;
}

// Negative slots, such as -1 for no sound, are not announced. The address of x is passed as the
// start of the position's floats.
void AnnounceSound(struct WorldInfo* world, const ZeVec3* position, int sound) {
    if (sound >= 0 && ConfigSounds.levelAdd) ConfigSounds.levelAdd(world, &position->x, 0, sound);
}

// Ends a list: with records the cursor moves behind it, aligned to 16.
void ListEnd(struct WorldInfo* world, int count) {
    // With no record the cursor stays where it was, so an empty list costs no padding.
    if (count > 0) ZeCarveAlign(&world->memCursor, world->memEnd, 16);
}

// --- Obstacles ---

struct PartOption {
    const char* text;
    uint8_t bit;
};
// The comma is part of each text. No option is the beginning of another, so the order of the rows
// does not matter.
constexpr PartOption PART_OPTIONS[] = {
    {",no_collision", LOP_NO_COLLISION},
    {",ter_collision", LOP_TER_COLLISION},
    {",stop", LOP_STOP},
    {",trigger", LOP_TRIGGER},
    {",anim_trigger", LOP_ANIM_TRIGGER},
    {",cam_follow", LOP_CAM_FOLLOW},
    {",shove", LOP_SHOVE},
};

// The run of options that begins exactly at position.
uint8_t ReadPartOptions(const char* position, const char* end) {
    uint8_t options = 0;
    // After a match the table is tried again from its first row at the new position. In
    // ",stop,shove" both are read; an unknown option ends the run, and options behind it are not
    // seen.
    for (bool more = true; more;) {
        more = false;
        for (const PartOption& option : PART_OPTIONS) {
            if (const int length = ConfigMatchAt(position, end, option.text)) {
                options |= option.bit;
                position += length;
                more = true;
                break;
            }
        }
    }
    return options;
}

// Parts are gathered here first, because their number decides the size of the record that is
// carved for them.
struct FoundPart {
    ZeSpecial special;
    uint8_t options;
};

// Each "obj=" name of the block that the scene holds, each search behind the previous name; at most
// maximum. Returns the count.
int FindParts(ZeGScn* scene, ConfigRange block, FoundPart* parts, int maximum) {
    int count = 0;
    const char* from = block.begin;
    while (count < maximum) {
        const char* found = ConfigFind({from, block.end}, "obj=");
        if (!found) break;
        const char* value = found + 4;
        char name[NAME_LIMIT + 1];
        const int length = ConfigQuotedValue(value, block.end, name, NAME_LIMIT, CONFIG_NAME);
        // Steps over the opening quote, the name and the closing quote. For obj="gate",stop the
        // length is 4, so behind first meets the closing quote and then moves to the comma where
        // the options begin.
        const char* behind = length ? value + 1 + length : value;
        if (length && behind < block.end && *behind == '"') ++behind;
        // Moved on before the tests below, so a bad or unknown name is passed and the search
        // cannot stay on it.
        from = behind;
        ZeSpecial special{};
        // A name the scene does not hold takes no place in parts and does not count towards
        // maximum.
        if (!length || !ZeSpecialFind(scene, &special, name, 1)) continue;
        parts[count].special = special;
        parts[count].options = ReadPartOptions(behind, block.end);
        ++count;
    }
    return count;
}

struct FlagKeyword {
    const char* keyword;
    uint32_t bits;
};
// Each a substring search in the whole block ("cogwen" apart: only as a whole word).
constexpr FlagKeyword OBSTACLE_FLAGS[] = {
    {"any_contact", LOF_ANY_CONTACT},
    {"non_tiptoe", LOF_NON_TIPTOE},
    {"no_player_collision", LOF_NO_PLAYER_COLLISION},
    {"sfx_loop", LOF_SFX_LOOP},
    {"locked", LOF_LOCKED},
    {"lock=interface", LOF_INTERFACE_LOCK},
    {"check_ground", LOF_CHECK_GROUND},
    {"stay_open", LOF_STAY_OPEN},
    {"protocol", LOF_TYPE_0x10_ONLY | LOF_TYPE_0x20_ONLY},
    {"dooranim_waitoff", LOF_REVERSE_ALWAYS},
    {"auto_start", LOF_AUTO_START},
    {"players_only", LOF_PLAYERS_ONLY},
    {"active_players_only", LOF_ACTIVE_PLAYERS_ONLY},
    {"players_1_and_2_only", LOF_PLAYERS_1_AND_2_ONLY},
    {"relock", LOF_RELOCK},
    {"all_players", LOF_ALL_PLAYERS},
    {"force_complete", LOF_FORCE_COMPLETE},
    {"no_camera_trigger", LOF_NO_CAMERA_TRIGGER},
    {"door_become_normal", LOF_DOOR_BECOME_NORMAL},
    {"on_anim_start", LOF_ON_ANIM_START},
    {"reset_anims", LOF_RESET_ANIMS},
};

uint32_t ObstacleFlags(ConfigRange block) {
    uint32_t flags = 0;
    // Keywords add their bits together, so a block may set several. "protocol" sets two type bits,
    // one of which "cogwen" below also sets.
    for (const FlagKeyword& row : OBSTACLE_FLAGS)
        if (HasKey(block, row.keyword)) flags |= row.bits;
    const char* cogwen = ConfigFind(block, "cogwen");
    if (cogwen && ConfigWordCheck(block, cogwen, "cogwen")) flags |= LOF_TYPE_0x10_ONLY;
    return flags;
}

// Zero is a valid index for a sock, cut scene, chain group or terrain type, so after the clearing
// these fields need -1 for "none". As everything is wiped, this must run before the size, parts
// and keys are written.
void ObstacleDefaults(LevelObject* object) {
    memset(object, 0, sizeof *object);
    object->terrainType = -1;
    for (int16_t& sound : object->sounds) sound = SOUND_NONE;
    object->triggerSock = -1;
    object->cutScene = -1;
    object->chainGroup = -1;
    object->chainThird = -1;
    object->interfaceGroup = -1;
    object->cameraBlendIn = object->cameraBlendOut = 1.0f;
    object->extraValue = 3.0f;
    object->keyValue = 0.0f;
}

// The first cut-scene row whose name contains the text (ignoring case); unnamed rows are skipped and an
// empty text finds nothing.
int CutSceneContaining(const char* text) {
    if (!text[0]) return -1;
    // When several names contain the text, the lowest id wins.
    for (int id = 0; id < CUT_SCENE_COUNT; ++id) {
        const char* name = CutSceneTable[id].name;
        if (name && ZeStrIStr(name, text)) return id;
    }
    return -1;
}

// "chain=" g,p[,t] and "chain_interface=" g,p: groups 1..64, phases 1..127, stored less one.
void ObstacleChains(struct WorldInfo* world, ConfigRange block, LevelObject* object) {
    int32_t values[3];
    if (const char* chain = KeyValue(block, "chain=")) {
        const int count = ConfigReadIntList(chain, block.end, values, 3);
        // A pair outside these ranges is ignored as a whole. Less one, the values are at most 63
        // and 126 and fit the 8-bit fields: "chain=3,2" is stored as group 2, phase 1.
        if (count >= 2 && values[0] >= 1 && values[0] <= 64 && values[1] >= 1 && values[1] <= 127) {
            object->chainGroup = static_cast<int8_t>(values[0] - 1);
            object->chainPhase = static_cast<int8_t>(values[1] - 1);
            // An unusable third number leaves chainThird at -1 without undoing the pair.
            if (count == 3 && values[2] >= 1 && values[2] <= 127)
                object->chainThird = static_cast<int8_t>(values[2] - 1);
            // The count is the highest phase number any obstacle of the group has named, not the
            // number of obstacles: phases 1 and 4 give 4.
            uint8_t& phases = world->chainPhaseCounts[object->chainGroup];
            if (phases < values[1]) phases = static_cast<uint8_t>(values[1]);
        }
    }
    if (const char* chain = KeyValue(block, "chain_interface=")) {
        // The list has room for three numbers so that a third one is noticed; this key takes
        // exactly two.
        if (ConfigReadIntList(chain, block.end, values, 3) == 2 && values[0] >= 1 && values[0] <= 64 &&
            values[1] >= 1 && values[1] <= 127) {
            object->interfaceGroup = static_cast<int8_t>(values[0] - 1);
            object->interfacePhase = static_cast<int8_t>(values[1] - 1);
        }
    }
}

// "trigger_sock=" s,d: sock s (0..31) must be enabled on the level's rails and d at least 0. The
// numbers are tested as read, before any conversion.
void ObstacleTriggerSock(struct WorldInfo* world, ConfigRange block, LevelObject* object) {
    const char* value = KeyValue(block, "trigger_sock=");
    if (!value || !world->rails) return;
    float sock, distance;
    const int used = ConfigReadFloat(value, block.end, &sock);
    // The comma must directly follow the first number; with anything else there the key is
    // ignored.
    if (!used || value + used >= block.end || value[used] != ',') return;
    if (!ConfigReadFloat(value + used + 1, block.end, &distance)) return;
    // The comparisons are written so that a value that is not a number fails them. Converting to
    // int before this test would be undefined for large values. After it the fraction is dropped:
    // "5.7,10" means sock 5 at distance 10.
    if (!(sock >= 0.0f && sock < 32.0f) || !(distance >= 0.0f) || !std::isfinite(distance)) return;
    const int index = static_cast<int>(sock);
    if (!SockIsEnabled(world->rails, index)) return;
    object->triggerSock = static_cast<int8_t>(index);
    object->triggerSockDistance = distance;
}

void ObstacleKeys(struct WorldInfo* world, ConfigRange block, LevelObject* object) {
    // Added to the flags the record already has and not assigned over them.
    object->flags |= ObstacleFlags(block);
    // Door is tested first and wins if both are given; with neither, kind stays as it is.
    if (HasKey(block, "type=door"))
        object->kind = LEVEL_OBJECT_DOOR;
    else if (HasKey(block, "type=gadget"))
        object->kind = LEVEL_OBJECT_GADGET;
    int32_t integer;
    // The limit is the largest value the signed 8-bit field holds.
    if (KeyInt(block, "ter_type=", &integer) && integer >= 0 && integer <= 127)
        object->terrainType = static_cast<int8_t>(integer);
    KeyName(block, "name=", object->name, LEVEL_OBJECT_NAME_SIZE - 1);

    // Both this key and the next write the open slot, so "sfx_open=" must come second to win when
    // both are given.
    KeySound(block, "sfx=", 1, &object->sounds[LOS_OPEN]);
    KeySound(block, "sfx_open=", 1, &object->sounds[LOS_OPEN]);
    KeySound(block, "sfx_open1=", 0, &object->sounds[LOS_OPEN_SECOND]);
    KeySound(block, "sfx_close=", 1, &object->sounds[LOS_CLOSE]);
    KeySound(block, "sfx_locked=", 0, &object->sounds[LOS_LOCKED]);
    KeySound(block, "sfx_animating=", 0, &object->sounds[LOS_ANIMATING]);
    KeySound(block, "sfx_animating_reverse=", 0, &object->sounds[LOS_ANIMATING_REVERSE]);

    object->cameraSpline = KeySpline(world, block, "camera_spline=", 2, 2);
    float number;
    // The start time also sets the end time, so a block with no end key has the two equal. The end
    // key then counts only if it is not earlier: start 2 and end 1 leave both at 2, start 2 and
    // end 5 keep 5. This needs the start read first.
    if (KeyFloat(block, "cam_start_time=", &number) && number >= 0.0f)
        object->cameraStartTime = object->cameraEndTime = number;
    if (KeyFloat(block, "cam_end_time=", &number) && number >= object->cameraStartTime) object->cameraEndTime = number;
    if (KeyFloat(block, "cam_blend_in_time=", &number) && number >= 0.0f) object->cameraBlendIn = number;
    if (KeyFloat(block, "cam_blend_out_time=", &number) && number >= 0.0f) object->cameraBlendOut = number;

    if (KeyFloat(block, "range=", &number)) {
        // The square is taken from the limited range, so -3 gives 0 for both and not 9.
        object->range = number < 0.0f ? 0.0f : number;
        object->rangeSquared = object->range * object->range;
    }
    // The sign is dropped: -2 counts as 2.
    if (KeyFloat(block, "door_close_delay=", &number)) object->closeDelay = ZeFAbs(number);
    object->lockSpline = KeySpline(world, block, "lock_spline=", 2, 2);
    object->magnetSpline = KeySpline(world, block, "magnet_spline=", 2, 0xFFFF);

    char name[64];
    if (KeyName(block, "cut_scene=", name, 63)) {
        const int cutScene = CutSceneContaining(name);
        if (cutScene >= 0) object->cutScene = static_cast<int8_t>(cutScene);
    }
    ObstacleTriggerSock(world, block, object);
    ObstacleChains(world, block, object);
    if (KeyFloat(block, "start_wait=", &number)) object->startWait = ZeFAbs(number);
}

// Each part's box about its special's position; the object's box is the union of the parts that
// collide (the first part's box when none does), its radius covers the box's corners.
void ObstacleGeometry(LevelObject* object, const FoundPart* found) {
    // The box starts at zero, so an obstacle without parts ends with its centre at the origin and
    // radius 0.
    ZeVec3 low{}, high{};
    bool widened = false;
    for (int i = 0; i < object->partCount; ++i) {
        LevelObjectPart& part = object->parts[i];
        part.special = found[i].special;
        part.instance = ZeSpecialGetInstance(&part.special);
        part.anim = ZeSpecialAnimation(&part.special);
        part.options = found[i].options;
        part.keyId = -1;
        ZeVec3 minimum, maximum, position;
        ZeSpecialGetBounds(&part.special, &minimum, &maximum);
        ZeVec3Add(&part.centre, &minimum, &maximum);
        ZeVec3Scale(&part.centre, &part.centre, 0.5f);
        // The half sizes must be taken while centre is still relative to the special; once the
        // position is added below, the difference would no longer be the half size.
        part.halfWidth = maximum.x - part.centre.x;
        // A part with no width along x is given no height either. The width along x also serves
        // for z, so a part's box is square seen from above.
        part.halfHeight = part.halfWidth == 0.0f ? 0.0f : maximum.y - part.centre.y;
        ZeSpecialGetPosition(&part.special, &position);
        part.storedPosition = position;
        ZeVec3Add(&part.centre, &part.centre, &position);
        // Skipped only here, after the part's own box is complete; what follows concerns the
        // object's box.
        if (part.options & LOP_NO_COLLISION) continue;
        const ZeVec3 extent = {part.halfWidth, part.halfHeight, part.halfWidth};
        ZeVec3 partLow, partHigh;
        ZeVec3Sub(&partLow, &part.centre, &extent);
        ZeVec3Add(&partHigh, &part.centre, &extent);
        // The first colliding part replaces the zero box. Joining it to that box would stretch the
        // result to the origin.
        if (!widened) {
            low = partLow;
            high = partHigh;
            widened = true;
        } else {
            low = {fminf(low.x, partLow.x), fminf(low.y, partLow.y), fminf(low.z, partLow.z)};
            high = {fmaxf(high.x, partHigh.x), fmaxf(high.y, partHigh.y), fmaxf(high.z, partHigh.z)};
        }
    }
    if (!widened && object->partCount > 0) {
        const LevelObjectPart& first = object->parts[0];
        const ZeVec3 extent = {first.halfWidth, first.halfHeight, first.halfWidth};
        ZeVec3Sub(&low, &first.centre, &extent);
        ZeVec3Add(&high, &first.centre, &extent);
    }
    ZeVec3 half;
    ZeVec3Sub(&half, &high, &low);
    ZeVec3Scale(&half, &half, 0.5f);
    ZeVec3Add(&object->centre, &low, &half);
    // The largest half side is treated as the half side of a cube around the box, so the radius
    // covers the corners with some to spare: half sides 1, 2, 1 give about 3.46, where the corner
    // lies at about 2.45.
    object->radius = SQRT3 * fmaxf(half.x, fmaxf(half.y, half.z));
}

// --- Turrets ---

struct TurretFlagKeyword {
    const char* keyword;
    uint16_t bits;
};
constexpr TurretFlagKeyword TURRET_FLAGS[] = {
    {"can_hit_platforms", TURRETF_HITS_PLATFORMS},
    {"inactive", TURRETF_INACTIVE},
    {"predictive", TURRETF_PREDICTIVE},
    {"no_x_rot", TURRETF_NO_X_ROT},
    {"snap_rot", TURRETF_SNAP_ROT},
    {"disables", TURRETF_DISABLES},
};

// "range_<axis>_rot=" r: r/2 and -r/2; then "min_<axis>_rot=" and "max_<axis>_rot=" override a side.
void TurretLimits(ConfigRange block, const char* range, const char* low, const char* high, int32_t* minimum,
                  int32_t* maximum) {
    float degrees;
    int32_t angle;
    if (KeyFloat(block, range, &degrees)) {
        // A range of 90 becomes 8192 and -8192, that is 45 degrees to either side.
        if (DegreesToAngle(degrees / 2.0f, &angle)) *maximum = angle;
        if (DegreesToAngle(-degrees / 2.0f, &angle)) *minimum = angle;
    }
    // Read after the range, so one side can be changed alone: range 90 with a minimum of -10 gives
    // -1820 to 8192.
    if (KeyFloat(block, low, &degrees) && DegreesToAngle(degrees, &angle)) *minimum = angle;
    if (KeyFloat(block, high, &degrees) && DegreesToAngle(degrees, &angle)) *maximum = angle;
}

// The record comes from TurretAdd with its values already in place; keys the block lacks leave
// them.
void TurretKeys(struct WorldInfo* world, ConfigRange block, Turret* turret) {
    KeyName(block, "name=", turret->name, TURRET_NAME_SIZE - 1);
    KeyFloat(block, "view_range=", &turret->viewRange);
    KeyFloat(block, "fire_range=", &turret->fireRange);
    KeyFloat(block, "fire_interval=", &turret->fireInterval);
    int32_t hitPoints;
    // The low byte is kept, so 300 becomes 44.
    if (KeyInt(block, "hitpoints=", &hitPoints)) turret->hitPoints = static_cast<uint8_t>(hitPoints);
    KeyFloat(block, "fire_offset_x=", &turret->fireOffset.x);
    KeyFloat(block, "fire_offset_y=", &turret->fireOffset.y);
    KeyFloat(block, "fire_offset_z=", &turret->fireOffset.z);
    // One component is enough to mark the second offset as given; the others keep the record's
    // values.
    if (KeyFloat(block, "fire_offset2_x=", &turret->fireOffset2.x)) turret->flags |= TURRETF_SECOND_OFFSET;
    if (KeyFloat(block, "fire_offset2_y=", &turret->fireOffset2.y)) turret->flags |= TURRETF_SECOND_OFFSET;
    if (KeyFloat(block, "fire_offset2_z=", &turret->fireOffset2.z)) turret->flags |= TURRETF_SECOND_OFFSET;
    for (const TurretFlagKeyword& row : TURRET_FLAGS)
        if (HasKey(block, row.keyword)) turret->flags |= row.bits;
    TurretLimits(block, "range_x_rot=", "min_x_rot=", "max_x_rot=", &turret->minX, &turret->maxX);
    TurretLimits(block, "range_y_rot=", "min_y_rot=", "max_y_rot=", &turret->minY, &turret->maxY);
    float degrees;
    if (KeyFloat(block, "disabled_rot_x=", &degrees)) DegreesToAngle(degrees, &turret->disabledX);
    if (KeyFloat(block, "disabled_rot_y=", &degrees)) DegreesToAngle(degrees, &turret->disabledY);
    // The words are tested in this order and the first found decides; with none of them, kind
    // stays.
    if (HasKey(block, "MARROWCLAN"))
        turret->kind = 6;
    else if (HasKey(block, "SPACESHIP"))
        turret->kind = 1;
    else if (HasKey(block, "BADGUY"))
        turret->kind = 3;
    // KeySound leaves the slot alone when the key is missing, so it must hold "none" beforehand.
    turret->fireSound = SOUND_NONE;
    KeySound(block, "sfx_fire=", 0, &turret->fireSound);
    if (turret->fireSound >= 0) {
        ZeVec3 position;
        ZeSpecialGetPosition(&turret->locator, &position);
        AnnounceSound(world, &position, turret->fireSound);
    }
    // The saved copies come last, so that they hold the hit points and flags as the block's keys
    // left them.
    turret->savedHitPoints = turret->hitPoints;
    turret->savedFlags = turret->flags;
}

// --- Doors ---

// The level of a door's "level=" name: "map" is the hub, else the first row whose file name it is.
int DoorLevel(const char* name) {
    // Tested before the table, so "map" means the hub whatever the rows are called. The result -1
    // makes ConfigureDoors skip the block.
    if (ZeStrICmp(name, "map") == 0) return LEVEL_HUB;
    for (int level = 0; level < LEVEL_COUNT; ++level)
        if (LevelTable[level].file && ZeStrICmp(LevelTable[level].file, name) == 0) return level;
    return -1;
}

// The episode of an area: chapters 0 to 6, 7 to 12 and 13 to 19 are episodes one to three; the bonus
// area, the hub and no area have none.
int AreaEpisode(int area) {
    if (area < 0) return -1;
    if (area <= 6) return 0;
    if (area <= 12) return 1;
    if (area <= 19) return 2;
    return -1;
}

// Walks the doors as an array from the first record, which works because LevelDoor records have
// one size and are carved one behind the other. Nothing else may be carved from the cursor between
// two doors.
int DoorSplineUsed(const struct WorldInfo* world, const LevelDoor* doors, const ZeSpline* spline) {
    for (int i = 0; i < world->levelDoorCount; ++i)
        if (doors[i].spline == spline) return 1;
    return 0;
}

// Expects a cleared record: the camera spline, its name, the wait and the flags are written only
// when their keys are given.
void DoorKeys(struct WorldInfo* world, ConfigRange block, LevelDoor* door) {
    door->nextSock = -1;
    door->cutScene = -1;
    door->cameraBlendTime = 1.0f;
    char name[NAME_LIMIT + 1];
    if (KeyName(block, "cam_spline=", name, NAME_LIMIT)) {
        // A spline in the scene must have two points, otherwise the door has none. A name the
        // scene does not hold is kept as text in the record.
        if (ZeSpline* spline = ZeSplineFind(world->scene, name))
            door->cameraSpline = spline->count == 2 ? spline : nullptr;
        else
            ZeStrNCpy(door->cameraSplineName, name, LEVEL_DOOR_CAMERA_NAME_SIZE - 1);
    }
    float number;
    // Zero and negative numbers are ignored, so the wait stays 0 and the blend time below stays 1.
    if (KeyFloat(block, "cam_wait=", &number) && number > 0.0f) door->cameraWait = number;
    if (KeyFloat(block, "cam_blend_time=", &number) && number > 0.0f) door->cameraBlendTime = number;
    int32_t sock;
    if (KeyInt(block, "next_sock=", &sock) && sock >= 0 && sock <= 31) door->nextSock = static_cast<int8_t>(sock);
    if (HasKey(block, "1_way")) door->flags |= LEVEL_DOOR_ONE_WAY;
    if (HasKey(block, "cam_lookatplayers")) door->flags |= LEVEL_DOOR_LOOK_AT_PLAYERS;
    if (HasKey(block, "do_not_use")) door->flags |= LEVEL_DOOR_DO_NOT_USE;
    char cutScene[128];
    if (KeyName(block, "cut_scene=", cutScene, 127)) {
        const int id = CutSceneFindByName(cutScene);
        if (id >= 0) door->cutScene = static_cast<int8_t>(id);
    }
}

}  // namespace

void ConfigureObstacles(struct WorldInfo* world, ConfigRange text) {
    if (!world) return;
    // Thread-local, so a level read on the background worker does not share the buffer with a
    // reader on another thread.
    static thread_local FoundPart found[LEVEL_OBJECT_PART_MAX];
    const char* cursor = text.begin;
    ConfigRange block;
    LevelObject* first = nullptr;
    // The limit is tested before a block is taken, so blocks beyond LEVEL_OBJECT_MAX are not read.
    while (world->levelObjectCount < LEVEL_OBJECT_MAX &&
           ConfigNextBlock(text, &cursor, "obstacle_start", "obstacle_end", &block)) {
        const int partCount = FindParts(world->scene, block, found, LEVEL_OBJECT_PART_MAX);
        const int size = static_cast<int>(sizeof(LevelObject) + partCount * sizeof(LevelObjectPart));
        auto* object = static_cast<LevelObject*>(ZeCarve(&world->memCursor, world->memEnd, size, alignof(LevelObject)));
        if (!object) break;
        ObstacleDefaults(object);
        object->recordSize = static_cast<uint16_t>(size);
        object->partCount = static_cast<uint8_t>(partCount);
        // The parts lie directly behind the object in the same piece of memory, which is why the
        // size above includes them. Records therefore differ in length, and recordSize tells how
        // far the next one is.
        object->parts = reinterpret_cast<LevelObjectPart*>(object + 1);
        memset(object->parts, 0, partCount * sizeof(LevelObjectPart));
        LevelObjectInit(object);
        ObstacleKeys(world, block, object);
        ObstacleGeometry(object, found);
        // The sounds are announced at the object's centre, so the geometry must be finished first.
        for (int16_t sound : object->sounds) AnnounceSound(world, &object->centre, sound);
        // Runs a second time, now with the keys and box in place. Anything added to
        // LevelObjectInit is carried out twice for each obstacle and must bear that.
        LevelObjectInit(object);
        if (!first) first = object;
        ++world->levelObjectCount;
    }
    // The list is hung on the world after the loop, also when memory ran out halfway; the records
    // made until then stay usable with their count.
    if (first) world->levelObjects = first;
    ListEnd(world, first ? 1 : 0);
}

void ConfigureEquivalentObjects(struct WorldInfo* world, ConfigRange text) {
    if (!world) return;
    const char* cursor = text.begin;
    ConfigRange block;
    EquivalentObjectSet* first = nullptr;
    while (world->equivalentSetCount < EQUIVALENT_SET_MAX &&
           ConfigNextBlock(text, &cursor, "equivalentobject_start", "equivalentobject_end", &block)) {
        static thread_local FoundPart found[EQUIVALENT_SET_HANDLES];
        const int count = FindParts(world->scene, block, found, EQUIVALENT_SET_HANDLES);
        const int size = static_cast<int>(sizeof(EquivalentObjectSet) + count * sizeof(ZeSpecial));
        auto* set = static_cast<EquivalentObjectSet*>(
            ZeCarve(&world->memCursor, world->memEnd, size, alignof(EquivalentObjectSet)));
        if (!set) break;
        // A set whose names were not found in the scene is still recorded, with a count of 0.
        set->count = static_cast<int16_t>(count);
        set->recordSize = static_cast<int16_t>(size);
        // The handles lie behind the set's header, in the room that size added for them.
        for (int i = 0; i < count; ++i) EquivalentObjectHandles(set)[i] = found[i].special;
        if (!first) first = set;
        ++world->equivalentSetCount;
    }
    if (first) world->equivalentSets = first;
    ListEnd(world, first ? 1 : 0);
}

void ConfigureTeleports(struct WorldInfo* world, ConfigRange text) {
    if (!world) return;
    const char* cursor = text.begin;
    ConfigRange block;
    Teleport* first = nullptr;
    while (ConfigNextBlock(text, &cursor, "teleport_start", "teleport_end", &block)) {
        // A teleport needs a spline of exactly four points. Blocks without one are skipped before
        // anything is carved, so they use no memory.
        ZeSpline* spline = KeySpline(world, block, "spline=", 4, 4);
        if (!spline) continue;
        auto* teleport =
            static_cast<Teleport*>(ZeCarve(&world->memCursor, world->memEnd, sizeof(Teleport), alignof(Teleport)));
        if (!teleport) break;
        memset(teleport, 0, sizeof *teleport);
        teleport->spline = spline;
        teleport->duration = 5.0f;
        float number;
        if (KeyFloat(block, "duration=", &number) && number > 0.0f) teleport->duration = number;
        if (KeyFloat(block, "range=", &number)) {
            // Squared, so the sign of the range is lost. The flag tells a given range of 0 from no
            // range at all.
            teleport->rangeSquared = number * number;
            teleport->flags |= TELEPORT_RANGE_GIVEN;
        }
        if (HasKey(block, "1_way")) teleport->flags |= TELEPORT_ONE_WAY;
        char name[NAME_LIMIT + 1];
        if (KeyName(block, "obj=", name, NAME_LIMIT)) ZeSpecialFind(world->scene, &teleport->target, name, 1);
        if (!first) first = teleport;
        ++world->teleportCount;
    }
    if (first) world->teleports = first;
    ListEnd(world, first ? 1 : 0);
}

void ConfigureTurrets(struct WorldInfo* world, ConfigRange text) {
    if (!world) return;
    const char* cursor = text.begin;
    ConfigRange block;
    while (ConfigNextBlock(text, &cursor, "turret_start", "turret_end", &block)) {
        // Created at the first turret block, so a world without such blocks spends no memory on
        // the system.
        if (!world->turrets) world->turrets = TurretSysCreate(&world->memCursor, world->memEnd, world->scene);
        // When the system cannot be created the remaining turret blocks are given up too.
        if (!world->turrets) return;
        char name[NAME_LIMIT + 1];
        if (!KeyName(block, "obj=", name, NAME_LIMIT)) continue;
        // When TurretAdd returns no turret the block's keys are left unread.
        if (Turret* turret = TurretAdd(world->turrets, name, 0)) TurretKeys(world, block, turret);
    }
}

void ConfigureDoors(struct WorldInfo* world, ConfigRange text) {
    if (!world || !world->scene) return;
    const char* cursor = text.begin;
    ConfigRange block;
    LevelDoor* first = nullptr;
    bool aligned = false;
    while (ConfigNextBlock(text, &cursor, "door_start", "door_end", &block)) {
        char splineName[128];
        if (!KeyName(block, "spline=", splineName, 127)) continue;
        ZeSpline* spline = ZeSplineFind(world->scene, splineName);
        // At least four points are needed, more are allowed. Each spline serves one door, and the
        // first block naming it wins. The check counts records from first, so it relies on
        // levelDoorCount being 0 on entry.
        if (!spline || spline->count < 4 || (first && DoorSplineUsed(world, first, spline))) continue;
        char levelName[128];
        if (!KeyName(block, "level=", levelName, 127)) continue;
        const int level = DoorLevel(levelName);
        if (level < 0) continue;
        // Done once, when the first door passes its checks, so that rejected blocks leave the
        // cursor untouched.
        if (!aligned && !ZeCarveAlign(&world->memCursor, world->memEnd, 4)) break;
        aligned = true;
        auto* door =
            static_cast<LevelDoor*>(ZeCarve(&world->memCursor, world->memEnd, sizeof(LevelDoor), alignof(LevelDoor)));
        if (!door) break;
        // Must come before DoorKeys, which sets only the defaults that are not zero.
        memset(door, 0, sizeof *door);
        ZeStrNCpy(door->name, splineName, LEVEL_DOOR_NAME_SIZE - 1);
        door->spline = spline;
        LevelDoorPlaneMake(spline, &door->plane);
        door->targetLevel = static_cast<int16_t>(level);
        // Area and episode follow from the target level's row: area 8 gives episode 1, the second
        // one, and a negative area gives -1.
        const int area = LevelTable[level].area;
        door->targetArea = static_cast<int8_t>(area);
        door->targetEpisode = static_cast<int8_t>(AreaEpisode(area));
        DoorKeys(world, block, door);
        if (!first) first = door;
        ++world->levelDoorCount;
    }
    if (first) world->levelDoors = first;
    ListEnd(world, first ? 1 : 0);
}
