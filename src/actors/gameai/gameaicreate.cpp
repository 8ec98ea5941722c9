// The game's making rows: creatures made during play in groups at locators or the script character's
// place, in rings along a sock (camera rail) or on a scene spline; physical parts thrown from special
// objects, debris and explosions. Each acts on its first run only.
#include <cmath>
#include <cstdio>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/combat/thrown.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "actors/hits.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/scene/zespecial.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/camera/splinefollow.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

constexpr int LOCATORS_MAX = 32;
constexpr int SCRIPT_NAME_SIZE = 65;  // 64 characters and the terminating zero
// Script numbers outside this range are no count or size a row could use: they give the default.
constexpr int SCRIPT_INT_LIMIT = 1 << 24;
// A part thrown from a special object dies when it stops, hits and hurts characters, stays off screen,
// spins at random and keeps its slot.
constexpr uint32_t ADD_PART_FLAGS = PARTF_DIE_WHEN_STOPPED | PARTF_COLLIDE_CHARACTERS | PARTF_DAMAGE_CHARACTERS |
                                    PARTF_KEEP_OFF_SCREEN | PARTF_ROTATE_RANDOMLY | PARTF_SLOT_KEPT;
constexpr float ADD_PART_SIZE = 0.1f;
constexpr float ADD_PART_RUMBLE = 0.5f;
constexpr float SOCK_RING_RADII = 4.0f;  // a ring's radius in the type's radii

// The number passes through a float, which holds whole numbers exactly up to 1 << 24 = 16,777,216,
// so a count inside the limit is not rounded on the way. The fallback serves twice: for a value
// that cannot be read and for one outside the range.
int ScriptInt(AIScriptInstance* instance, const char* value, int fallback) {
    return GameAIIntInRange(GameAIValueOr(instance, value, float(fallback)), fallback, -SCRIPT_INT_LIMIT,
                            SCRIPT_INT_LIMIT);
}

// The group-size words every making row reads. A minimum of 0 or more replaces "groupsize": by a random
// size from min up to (not including) max, or by min itself when the two are equal and the row takes it.
struct GroupSizeWords {
    int size = 1;
    // Below 0 means that no minimum was given, and then Size ignores max as well.
    int min = -1;
    int max = 0;

    // 1 when the word was one of them.
    int Read(AIScriptInstance* instance, const char* word) {
        // The order of the keys fixes the numbers tested below: 0 is the minimum, 1 the maximum, 2
        // the plain size. Callers skip their own keywords when this returns 1, so a size word is
        // not read twice.
        static const char* const keys[] = {"mingroupsize", "maxgroupsize", "groupsize", nullptr};
        int which = -1;
        const char* value = AIScriptArgValue(word, keys, &which);
        if (which == 0) min = ScriptInt(instance, value, -1);
        if (which == 1) max = ScriptInt(instance, value, 0);
        if (which == 2) size = ScriptInt(instance, value, 1);
        return which >= 0;
    }
    // With min 2 and max 5 the result is 2 plus a remainder of 3, so 2, 3 or 4. With both at 3,
    // CreateCreatures (equalTakesMin true) makes 3, while the sock and spline rows fall back to
    // "groupsize". A min above max also falls back to it. The result may be 0 or negative, which
    // callers must take as nothing to make.
    int Size(bool equalTakesMin) const {
        if (min < 0) return size;
        if (min < max) return min + ZeRandomNumber(0) % (max - min);
        return min == max && equalTakesMin ? min : size;
    }
};

// The type and script words of the making rows.
struct MakerWords {
    // Only the first typeCount entries are filled; the rest hold no value until Read has run.
    uint8_t types[GAME_AI_TYPES_MAX];
    int typeCount = 0;
    char script[SCRIPT_NAME_SIZE] = "default";

    // When several script words are given, the last one that is not empty wins. An empty one
    // leaves the earlier name, or "default", in place, and a name that is too long is cut at 64
    // characters with its terminating zero kept.
    void Read(const char* row, char* const* args, int count) {
        static const char* const keys[] = {"script", nullptr};
        typeCount = GameAIArgTypes(row, args, count, types);
        for (int i = 0; i < count; ++i)
            if (const char* value = AIScriptArgValue(args[i], keys); value && *value)
                snprintf(script, sizeof script, "%s", value);
    }
    // Needs typeCount above 0, since it divides by it. Every row tests the count before calling.
    int RandomType() const { return types[ZeRandomNumber(0) % typeCount]; }
};

// The result may be null for a type without parameters, and it stays owned by the table.
const CharacterParams* TypeParams(int type) { return CharacterTypeTable[type].params.get(); }

// The position is handed over as a pointer to its first float, so x, y and z must lie one after
// another in ZeVec3. Path and group may be null, as the sock and spline rows pass them. A null
// result makes each caller stop its row and leave the creatures already made.
GameObject* Make(const MakerWords& words, int type, const ZeVec3& at, int yaw, AIPathPos* path, AIGroup* group) {
    return GameCreatureCreate(type, &at.x, yaw, words.script, path, group, 0);
}

// Puts a new creature at p with every remembered position there.
void PlaceAt(GameObject* object, const ZeVec3& p) {
    // All four are set together, so the difference between the present and the last position is
    // zero and the move from the creation point does not count as motion.
    object->pos = object->viewPos = object->at = object->lastPos = p;
    SnapPoint = p;
}

// The sock position CreateSockCreatures starts from; sock -1 when there is none.
struct SockStart {
    enum { NUMBERED, FROM_END, FROM_CAMERA, FROM_PLAYER } from = NUMBERED;
    // Read for the starts NUMBERED and FROM_END only; the camera and the player bring their own
    // sock.
    int sock = 0;
    float distance = 0.0f;

    // Finds the starting point first, then moves it by distance along the rail, so the distance
    // counts from whichever start was chosen.
    SockPos Place(const SockSys* rails) const {
        SockPos position{};
        // Zeroed memory would mean sock 0, which is a real sock, so "none" has to be written
        // explicitly. It stays in place when the camera, the player or the numbered sock does not
        // exist.
        position.sock = -1;
        if (from == FROM_CAMERA) {
            if (GameCamera) position = GameCamera->railPos;
        } else if (from == FROM_PLAYER) {
            if (PlayerSlots[0]) position = PlayerSlots[0]->railPos;
        } else if (sock >= 0 && sock < SOCK_COUNT) {
            const Sock* record = SockGet(rails, sock);
            // For a sock of 5 segments the last is 4, and the end start snaps to segment 4 at 1.0
            // where a numbered start snaps to segment 0 at 0.0. A sock without a record or
            // segments gives 0.
            const int last = record && record->segmentCount > 0 ? record->segmentCount - 1 : 0;
            if (from == FROM_END)
                SockSnap(rails, &position, sock, last, 1.0f);
            else
                SockSnap(rails, &position, sock, 0, 0.0f);
        }
        if (position.sock < 0 || !rails) return position;
        SockMoveAlong(rails, &position, distance, &position);
        return position;
    }
};

// The value of the list's first keyword (a name; null when no word gives it) and the numbers of its
// others, each into values at its keyword's index.
const char* NameAndNumbers(AIScriptInstance* instance, char* const* args, int count, const char* const* keys,
                           float* values) {
    // The name's keyword must come first in the list, and values needs room for every keyword.
    // Index 0 of values is not written, and an index whose word is absent keeps what the caller
    // put there, so callers fill the array beforehand.
    const char* name = nullptr;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which == 0)
            name = value;
        else if (which > 0)
            values[which] = GameAIValueOr(instance, value, 0.0f);
    }
    return name;
}

}  // namespace

int GameAIActCreateCreatures(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float) {
    // Returning 1 finishes the row. A row that returns 0 is run again, which none of the making
    // rows needs.
    if (!started) return 1;
    // These must stay in the order of the keys below, because the index of the matching key is
    // used directly as the index into values. LOCATOR comes first so that a single comparison
    // separates it from the numbers.
    enum { LOCATOR, XSPACING, ZSPACING, XOFFSET, YOFFSET, ZOFFSET, NACROSS, CRATE_HEIGHT, CRATE_DELAY, KEYS };
    static const char* const keys[] = {"locator", "xspacing", "zspacing",      "xoffset",      "yoffset",
                                       "zoffset", "nacross",  "crate_height=", "crate_delay=", nullptr};
    GroupSizeWords sizes;
    MakerWords words;
    words.Read("CreateCreatures", args, count);
    // Without words the spacing is 0.8 both ways, two creatures stand across, and there is no
    // offset and no crate.
    float values[KEYS] = {0.0f, 0.8f, 0.8f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f};
    AILocator* locators[LOCATORS_MAX];
    int locatorCount = 0;
    GameAICapacityReport locatorsFull{"CreateCreatures", "locators", LOCATORS_MAX};
    bool grouped = true;
    for (int i = 0; i < count; ++i) {
        if (sizes.Read(instance, args[i])) continue;
        if (AIScriptArgIs(args[i], "not_grouped")) {
            grouped = false;
            continue;
        }
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which == LOCATOR) {
            // An empty or unknown locator name is skipped. If no name is found at all, the row
            // works as if none had been given and uses the script character's place. A locator
            // named twice takes two entries and can serve two passes.
            AILocator* locator = value && *value ? AILocatorFind(level, value) : nullptr;
            if (!locator) continue;
            if (locatorCount == LOCATORS_MAX)
                locatorsFull.Full();
            else
                locators[locatorCount++] = locator;
        } else if (which > LOCATOR) {
            values[which] = GameAIValueOr(instance, value, values[which]);
        }
    }
    // The count across was read as a float with the others; a number outside the limits gives 2
    // again.
    const int columns = GameAIIntInRange(values[NACROSS], 2, -SCRIPT_INT_LIMIT, SCRIPT_INT_LIMIT);
    const ZeVec3 offset = {values[XOFFSET], values[YOFFSET], values[ZOFFSET]};
    const bool hasOffset = offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f;

    // The script character's place and path, unless locators replace them pass by pass.
    GameObject* self = GameAIScriptCharacter(character);
    ZeVec3 start = self ? self->pos : ZeVec3{0.0f, 0.0f, 0.0f};
    int yaw = self ? self->yaw : 0;
    // Without a script character the path is null, and unless a locator supplies one the loop
    // below stops before making anything.
    AIPathPos* path = self ? &self->ai.pathRecord : nullptr;
    AILocator* used = nullptr;
    bool offsetApplied = false, reportedGroup = false;
    // Remembered apart because locatorCount falls to 0 as locators are used up, and that must end
    // the row instead of sending it back to the character's place.
    const bool withLocators = locatorCount > 0;
    float crateDelay = 0.0f;
    // Each turn of the loop makes one group, or one creature with "not_grouped". A size of 5 with
    // "not_grouped" and 3 locators makes 3 creatures, one at each locator, and then stops with 2
    // left over. Grouped, the same 5 stand together at one random locator if a group can hold
    // them.
    for (int remaining = sizes.Size(true); remaining > 0;) {
        if (withLocators) {
            if (locatorCount == 0) break;
            const int pick = ZeRandInt() % locatorCount;
            used = locators[pick];
            // Closes the gap so that a locator is not drawn twice: with 4 entries and pick 1,
            // entries 2 and 3 move to 1 and 2 and 3 entries remain.
            for (int k = pick + 1; k < locatorCount; ++k) locators[k - 1] = locators[k];
            --locatorCount;
            start = used->pos;
            yaw = used->yaw;
            path = &used->pathPos;
            // The start is fresh from the locator and needs its offset again. Without locators the
            // same start carries over from pass to pass, so the offset must be added just once.
            offsetApplied = false;
        }
        if (hasOffset && !offsetApplied) {
            ZeVec3 turned;
            // The offset is given relative to the facing of the locator or character, so it is
            // turned by their yaw before it is added.
            ZeVec3RotateY(&turned, &offset, yaw);
            ZeVec3Add(&start, &start, &turned);
            offsetApplied = true;
        }
        // The type count must be tested before RandomType, which divides by it.
        if (words.typeCount == 0 || !path) break;
        const int type = words.RandomType();
        int pass = grouped ? remaining : 1;
        // A group holds AI_GROUP_MEMBERS: a larger pass is cut, and the rest comes in the next pass.
        if (pass > AI_GROUP_MEMBERS) {
            if (!reportedGroup)
                ZeErrorAt("gameaiscript", __LINE__)("CreateCreatures: more than %d in a group; the rest make another",
                                                    AI_GROUP_MEMBERS);
            reportedGroup = true;
            pass = AI_GROUP_MEMBERS;
        }
        // The type is drawn once for each pass, so a group is of one type while creatures made
        // with "not_grouped" can differ.
        remaining -= pass;
        const CharacterParams* params = TypeParams(type);
        // A lone creature gets no group. A size one above the group limit therefore makes a full
        // group and then a single creature, which needs a second locator if locators are used.
        AIGroup* group = pass > 1 ? AIGroupCreate(level, columns, values[XSPACING], values[ZSPACING],
                                                  params ? params->runSpeed : 0.0f)
                                  : nullptr;
        for (int n = 0; n < pass; ++n) {
            GameObject* made = Make(words, type, start, yaw, path, group);
            if (!made) return 1;  // the table is full: nothing more can be made this time
            // Null when the creature was made at the script character's place.
            made->ai.currentLocator = used;
            // The delay adds up over all passes: with crate_delay=0.5 the first crate has delay 0,
            // the second 0.5 and the third 1.0.
            if (values[CRATE_HEIGHT] != 0.0f) {
                CrateDrop(made, values[CRATE_HEIGHT], crateDelay);
                crateDelay += values[CRATE_DELAY];
            }
        }
    }
    return 1;
}

int GameAIActCreateSockCreatures(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count,
                                 int started, float) {
    const SockSys* rails = GameAIRails();
    if (!started || !rails) return 1;
    // The first four are the distance words, so one comparison with FROM_END picks them out when
    // the words are read.
    enum { DISTANCE, FROM_PLAYER, FROM_CAMERA, FROM_END, SOCK, MINDX, MAXDX, MINDY, MAXDY, DX, DY, KEYS };
    static const char* const keys[] = {"distance", "distance_from_player", "distance_from_camera", "distance_from_end",
                                       "sock",     "mindx",                "maxdx",                "mindy",
                                       "maxdy",    "dx",                   "dy",                   nullptr};
    GroupSizeWords sizes;
    MakerWords words;
    words.Read("CreateSockCreatures", args, count);
    SockStart from;
    float values[KEYS] = {};
    bool given[KEYS] = {};
    bool backwards = false, fromPlayer = false, fromCamera = false;
    for (int i = 0; i < count; ++i) {
        if (sizes.Read(instance, args[i])) continue;
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which == SOCK) {
            from.sock = ScriptInt(instance, value, 0);
        } else if (which >= 0) {
            values[which] = GameAIValueOr(instance, value, 0.0f);
            given[which] = true;
            // The last distance word in the row sets the length, while the start itself follows
            // the fixed precedence applied after the loop.
            if (which <= FROM_END) from.distance = values[which];
        } else if (AIScriptArgIs(args[i], "backwards")) {
            backwards = true;
        } else if (AIScriptArgIs(args[i], "start_from_player")) {
            fromPlayer = true;
        } else if (AIScriptArgIs(args[i], "start_from_camera")) {
            fromCamera = true;
        }
    }
    // The end of the sock beats the camera, and the camera beats the player, whatever the order of
    // the words. With none of them the start is the numbered sock, 0 by default.
    if (given[FROM_END])
        from.from = SockStart::FROM_END;
    else if (fromCamera || given[FROM_CAMERA])
        from.from = SockStart::FROM_CAMERA;
    else if (fromPlayer || given[FROM_PLAYER])
        from.from = SockStart::FROM_PLAYER;
    const SockPos place = from.Place(rails);
    if (place.sock < 0) return 1;  // a start on no sock makes nothing

    float dx = values[DX], dy = values[DY];
    // A random offset needs both of its bounds; with one alone the plain "dx" stands. It is drawn
    // once, before the loop, so the whole ring is shifted together.
    if (given[MINDX] && given[MAXDX]) dx = GameAIRandomBetween(values[MINDX], values[MAXDX]);
    if (given[MINDY] && given[MAXDY]) dy = GameAIRandomBetween(values[MINDY], values[MAXDY]);
    const int yaw = GameAISockYaw(&place) + (backwards ? int(HALF_TURN) : 0);
    const int size = sizes.Size(false);
    if (words.typeCount == 0 || size <= 0) return 1;
    // One type for the whole ring, because the ring's radius is taken from that type.
    const int type = words.RandomType();
    // A random first angle varies the ring from one use to the next. With size 4 and a start of
    // 1000 the angles are 1000, 17384, 33768 and 50152. A single creature is not put on a ring and
    // draws no number here.
    const int ringStart = size > 1 ? ZeRandInt() & 0xffff : 0;
    const float ringRadius = SOCK_RING_RADII * CharacterTypeTable[type].radius;
    const ZeVec3 rail = GameAISockPoint(&place);
    for (int i = 0; i < size; ++i) {
        // Zero along the rail: the creatures spread across it and share one distance.
        ZeVec3 offset = {dx, dy, 0.0f};
        if (size > 1) {
            // Across the rail: the ring's point i, turned about the sock's line.
            const int angle = ringStart + static_cast<int>((int64_t(i) * 65536) / size);
            offset.x += ringRadius * ZeCos(angle);
            offset.y += ringRadius * ZeSin(angle);
        }
        const ZeVec3 turned = GameAISockTurn(offset, &place, backwards ? 0 : int(HALF_TURN));
        ZeVec3 at;
        ZeVec3Add(&at, &rail, &turned);
        GameObject* made = Make(words, type, at, yaw, nullptr, nullptr);
        if (!made) return 1;
        // The rail position and the offset before its turn are kept on the creature, so its place
        // beside the rail can be worked out again from the two.
        made->railPos = place;
        made->sockOffset[0] = offset.x;
        made->sockOffset[1] = offset.y;
        // Written both ways, so the direction does not depend on what the flag held after
        // creation.
        if (backwards)
            made->flagsA |= GOA_RAIL_BACKWARDS;
        else
            made->flagsA &= ~GOA_RAIL_BACKWARDS;
    }
    return 1;
}

int GameAIActCreateSplineCreatures(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count,
                                   int started, float) {
    if (!started || !WorldInfo || !WorldInfo->scene) return 1;
    // The offset words are read and not used: a spline creature keeps to its spline.
    enum { DISTANCE, SPLINE_NAME, SPEED, MINDX, MAXDX, MINDY, MAXDY, DX, DY, KEYS };
    static const char* const keys[] = {"distance", "splinename", "speedmultiplier", "mindx", "maxdx", "mindy",
                                       "maxdy",    "dx",         "dy",              nullptr};
    GroupSizeWords sizes;
    MakerWords words;
    words.Read("CreateSplineCreatures", args, count);
    const char* splineName = nullptr;
    float fraction = 0.0f, speed = 0.0f;
    bool speedGiven = false;
    for (int i = 0; i < count; ++i) {
        if (sizes.Read(instance, args[i])) continue;
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which == SPLINE_NAME) {
            splineName = value;
        } else if (which == DISTANCE) {
            fraction = GameAIValueOr(instance, value, 0.0f);
        } else if (which == SPEED) {
            speed = GameAIValueOr(instance, value, 0.0f);
            // A speed that is infinite or not a number counts as not given.
            speedGiven = std::isfinite(speed);
        }
    }
    if (!std::isfinite(fraction)) fraction = 0.0f;
    const ZeSpline* spline = splineName && *splineName ? ZeSplineFind(WorldInfo->scene, splineName) : nullptr;
    const int size = sizes.Size(false);
    if (!spline || words.typeCount == 0 || size <= 0) return 1;
    // One type for all, and all start at the same fraction of the spline.
    const int type = words.RandomType();
    // The follower starts open whatever "looping" says; the length is measured as the word gives it.
    const float length = SplineLength(spline, GameAIArgHas(args, count, "looping"));
    for (int i = 0; i < size; ++i) {
        ZeVec3 point;
        int32_t yaw = 0;
        SplinePointAt(spline, fraction, &point, &yaw, 0, 0);
        // A negative speed runs the spline backwards, so the creature is turned to face the way it
        // goes.
        if (speedGiven && speed < 0.0f) yaw += int32_t(HALF_TURN);
        GameObject* made = Make(words, type, point, yaw, nullptr, nullptr);
        if (!made) return 1;
        // The word gives a fraction but the follower takes a length: 0.25 on a spline of length 40
        // starts at 10. This must precede PlaceAt, which reads the follower's point.
        SplineFollowerStart(&made->splineFollower, spline, length * fraction, 0);
        PlaceAt(made, made->splineFollower.point);
        if (speedGiven) {
            made->pushFactor = speed;
            made->flagsA |= GOA_CURRENT_SPEED | GOA_UPDATE_SOCK_POS;
        } else {
            made->flagsA &= ~GOA_CURRENT_SPEED;
        }
    }
    return 1;
}

int GameAIActAddPart(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int started,
                     float) {
    if (!started || !WorldInfo || !WorldInfo->scene) return 1;
    enum { NAME, X, Y, Z, KEYS };
    static const char* const keys[] = {"name", "x", "y", "z", nullptr};
    float offset[KEYS] = {};
    const char* name = NameAndNumbers(instance, args, count, keys, offset);
    ZeSpecial special{};
    // The row ends without a part when the name is absent, empty or unknown, or when the special
    // object found is not valid.
    if (!name || !*name || !ZeSpecialFind(WorldInfo->scene, &special, name, 0) || !ZeSpecialValid(&special)) return 1;
    ZeVec3 source;
    ZeSpecialGetPosition(&special, &source);
    const ZeVec3 shift = {offset[X], offset[Y], offset[Z]};
    ZeMtx matrix;
    PartMatrixFromSource(&matrix, &source, &shift);
    const ZeVec3 still = {0.0f, 0.0f, 0.0f};
    // A copy of the template, so fields not set below keep their usual values and the template
    // itself is not changed.
    PartSpawnDesc desc = PartSpawnTemplate;
    // The description points at the local matrix and velocity, so PartSpawn must be called before
    // this function returns.
    desc.matrix = &matrix;
    desc.velocity = &still;
    desc.radius = ADD_PART_SIZE;
    desc.impactSetting = ADD_PART_SIZE;
    desc.object = PartModelOfSpecial(&special);
    desc.flags = ADD_PART_FLAGS;
    desc.callbacks.charCollision = ThrownPieceHitTest;
    desc.growTimer = FrameTime;
    desc.emitter = -1;
    desc.light = -1;
    PartSpawn(&desc);
    // Only the first player's pad shakes, and each link is tested because the slot, its control or
    // its pad may be absent.
    const GameObject* player1 = PlayerSlots[0];
    if (player1 && player1->controlPtr && player1->controlPtr->pad)
        PadRumble(player1->controlPtr->pad->device, ADD_PART_RUMBLE);
    return 1;
}

int GameAIActAddPartDebris(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float) {
    if (!started) return 1;
    enum { NAME, DX, DY, DZ, X, Y, Z, KEYS };
    static const char* const keys[] = {"name", "dx=", "dy=", "dz=", "x=", "y=", "z=", nullptr};
    float values[KEYS] = {};
    const char* name = NameAndNumbers(instance, args, count, keys, values);
    bool named = false;
    // Kept apart from the search for the target: a row that names a character who cannot be found
    // makes no debris, instead of making it at x, y and z.
    for (int i = 0; i < count; ++i) named |= GameAIArgCharacterName(args[i]) != nullptr;
    const int type = name && *name ? PartDebrisTypeFind(name) : -1;
    if (type == -1) return 1;
    ZeVec3 point = {values[X], values[Y], values[Z]};
    if (named) {
        const GameObject* target = GameAIArgTarget(level, character, args, count);
        if (!target) return 1;
        point = target->at;
    }
    // The shift is added in both cases: x=10 with dx=2 gives 12, and a named character standing at
    // x 50 gives 52, with the row's own x dropped.
    point.x += values[DX];
    point.y += values[DY];
    point.z += values[DZ];
    PartDebrisSpawn(type, &point, 1);
    return 1;
}

int GameAIActMakeExplosion(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float) {
    if (!started) return 1;
    enum { X, Y, Z, TYPE, KEYS };
    // The place of x, y and z in this list is also their bit in given: 1, 2 and 4, together 7.
    static const char* const keys[] = {"x=", "y=", "z=", "type", nullptr};
    EffectList* explosions = WorldInfo ? WorldInfo->explosions : nullptr;
    float point[3] = {};
    int given = 0;
    int kind = EXPLOSION_KIND_DEFAULT;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which == TYPE) {
            // An unknown kind is reported and leaves a negative number, which stops the row after
            // the loop unless a later type word finds a kind.
            kind = ExplosionKindFind(explosions, value);
            if (kind < 0) ZeErrorAt("gameaiscript", __LINE__)("MakeExplosion: no explosion kind \"%s\"", value);
        } else if (which >= 0) {
            point[which] = GameAIValueOr(instance, value, 0.0f);
            given |= 1 << which;
        }
    }
    if (kind < 0) return 1;
    ZeVec3 at = {point[0], point[1], point[2]};
    // A point counts only when complete. With x and z alone, given is 5, and the explosion goes to
    // the script character's place instead.
    if (given != 7) {
        const GameObject* self = GameAIScriptCharacter(character);
        if (!self) return 1;
        at = self->at;
    }
    EffectSpawn(explosions, kind, &at);
    return 1;
}
