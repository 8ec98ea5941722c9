// Path-connection controllers (see gameai.h): each ties an AI path connection to an obstacle (a special
// of the level's scene) or a cut scene, and each frame opens or closes it as that obstacle or cut scene
// requires. A controller applies its masks only when its open state changes, so a script's change to the
// connection's flags between two changes stands.
#include <cstring>

#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameai.h"
#include "actors/gameai/gameaispecial.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zestring.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/cutscene/cut.h"
#include "game/objects/obstacle.h"
#include "game/world/worldinfo.h"

namespace {

AIPathCnxController* Records(AIPathCnxControllerSet* set) { return set->controllers; }

// The level object one of whose parts is the special, null none. The level's objects are configured at
// load, before the level script makes its controllers.
LevelObject* LevelObjectOf(struct WorldInfo* world, const ZeSpecial& special) {
    LevelObject* object = world ? world->levelObjects : nullptr;
    // The first object with a matching part wins. The count bounds the walk, and the null test
    // covers a world without objects.
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object))
        for (int p = 0; p < object->partCount; ++p)
            if (GameAISameSpecial(object->parts[p].special, special)) return object;
    return nullptr;
}

bool Open(const AIPathCnxController& c) {
    bool open = false;
    // An obstacle takes precedence over a cut scene. A controller with neither stays closed until
    // the inversion at the end.
    if (c.obstacle.scene) {
        // Once a frame range has been added, the animation's time alone decides and the level
        // object's flags are not read.
        if (c.rangeCount) {
            const ZeGScnInstAnim* anim = c.anim;
            const float last = anim && anim->clip ? anim->clip->length : 0.0f;
            // Without an animation no range can hold; an animation without a clip is still tested,
            // with a last frame of 0.
            open = anim && FrameRangesHold(c.ranges, c.rangeCount, anim->time, last);
        } else {
            open = c.levelObject && (c.levelObject->flags & (LOF_FULLY_OPENED | LOF_FINISHED));
        }
        // Visibility can only narrow the result: a hidden obstacle counts as closed even when its
        // frames or flags say open.
        if (c.flags & AICNXCTL_CHECK_VISIBLE) open = open && ZeSpecialVisible(&c.obstacle);
    } else if (c.cutScene >= 0) {
        const ZeGCutInstance* instance = CutSceneFindById(c.world, c.cutScene);
        open = instance && CutSceneEnded(instance);
    }
    // Inversion comes last, so it also turns the missing cases round: an inverted controller whose
    // cut scene is not found reads as open.
    return (c.flags & AICNXCTL_INVERT) ? !open : open;
}

// Each mask's WHEN_OPEN flag names the state in which it acts; in the other state the mask is
// undone. With both flags set, opening sets onMask and clears offMask, and closing does the
// reverse. With word 5, onMask 2 and offMask 4, opening gives 7 and then 3. A bit in both masks
// follows offMask, which is applied last.
void Apply(AIPathCnxController& c, bool open) {
    AIPathCnx* cnx = c.cnx;
    const int first = c.direction & 1;
    const bool both = (c.flags & AICNXCTL_BOTH_WAYS) != 0;
    const bool on = open == ((c.flags & AICNXCTL_ON_WHEN_OPEN) != 0);
    const bool off = open == ((c.flags & AICNXCTL_OFF_WHEN_OPEN) != 0);
    for (int d = 0; d < 2; ++d) {
        // The direction the controller was made for always changes; the opposite one only with
        // AICNXCTL_BOTH_WAYS.
        if (d != first && !both) continue;
        uint32_t& word = cnx->flags[d];
        word = on ? word | c.onMask : word & ~c.onMask;
        word = off ? word & ~c.offMask : word | c.offMask;
    }
    // The flags are read after the masks are applied, so an AICNX_OBSTACLE bit the masks have just
    // set or cleared counts at once. The bit on either direction is enough, since open is shared
    // by both.
    if ((cnx->flags[first] | cnx->flags[first ^ 1]) & AICNX_OBSTACLE) cnx->open = open ? 1 : 0;
}

}  // namespace

AIPathCnxControllerSet* AIPathCnxControllerSetCreate(uint8_t** cursor, uint8_t* end, int count) {
    if (!cursor || count <= 0) return nullptr;
    // One block holds the set and, directly behind it, its controllers.
    const int size = int(sizeof(AIPathCnxControllerSet) + size_t(count) * sizeof(AIPathCnxController));
    auto* set = static_cast<AIPathCnxControllerSet*>(ZeCarve(cursor, end, size, alignof(AIPathCnxController)));
    if (!set) {
        ZE_ERROR("AIPathCnxControllerSetCreate: no room for %d controllers", count);
        return nullptr;
    }
    // The count and the array pointer must be in place before the reset, which uses both to clear
    // and list the records.
    set->count = count;
    set->controllers = reinterpret_cast<AIPathCnxController*>(set + 1);
    AIPathCnxControllerSetReset(set);
    return set;
}

void AIPathCnxControllerSetReset(AIPathCnxControllerSet* set) {
    if (!set) return;
    // Both lists are emptied before the records are cleared, because the links they run through
    // lie in those records. After a reset, controller pointers held elsewhere refer to free
    // records.
    set->freeList = ZeList{};
    set->usedList = ZeList{};
    memset(Records(set), 0, size_t(set->count) * sizeof(AIPathCnxController));
    for (int i = 0; i < set->count; ++i) ZeListAddTail(&set->freeList, &Records(set)[i]);
}

// Everything that can fail for a bad name is checked before a record leaves the free list, so a
// failed call uses none up. A given obstacle name decides alone: when it is not found the call
// fails and does not fall back to the cut scene.
AIPathCnxController* AIPathCnxControllerCreate(AIPathCnxControllerSet* set, struct WorldInfo* world, AISysLevel* level,
                                               AIPath* path, const char* from, const char* to, const char* obstacle,
                                               int cutScene, int invert) {
    if (!set || !level || !level->pathSet || !from || !to) return nullptr;
    int direction = 0;
    AIPathCnx* cnx = AIPathCnxFind(level->pathSet, path, from, to, &direction);
    if (!cnx) return nullptr;
    ZeSpecial special{};
    if (obstacle) {
        if (!world || !ZeSpecialFind(world->scene, &special, obstacle, 0) || !special.scene) return nullptr;
    } else if (cutScene < 0 || !CutSceneFindById(world, cutScene)) {
        return nullptr;
    }
    auto* controller = static_cast<AIPathCnxController*>(ZeListFirst(&set->freeList));
    if (!controller) {
        ZE_ERROR("AIPathCnxControllerCreate: Increase number of controllers from %d", set->count);
        return nullptr;
    }
    ZeListRemove(&set->freeList, controller);
    ZeListAddTail(&set->usedList, controller);
    // The record already hangs in the used list, so its link is saved across the clearing; wiping
    // it would break the list. The masks start at 0 and change nothing until they are filled in.
    const ZeListLink link = controller->link;
    memset(controller, 0, sizeof *controller);
    controller->link = link;
    controller->cnx = cnx;
    controller->direction = uint8_t(direction & 1);
    controller->set = set;
    controller->world = world;
    controller->level = level;
    controller->obstacle = special;
    // Both looked up once: the scene's animations and the level's objects stay put for the level.
    controller->anim = obstacle ? ZeSpecialAnimation(&special) : nullptr;
    controller->levelObject = obstacle ? LevelObjectOf(world, special) : nullptr;
    controller->cutScene = obstacle ? -1 : cutScene;
    // -1 equals neither closed (0) nor open (1), so the first update applies the masks whatever
    // the state is.
    controller->lastOpen = -1;
    controller->flags = invert ? uint32_t(AICNXCTL_INVERT) : 0u;
    return controller;
}

// Returns 1 when the range is stored, and 0 for a null controller or a full table, which leaves
// the ranges as they were. The first range added switches the controller from the object's flags
// to its animation.
int AIPathCnxControllerAddFrames(AIPathCnxController* controller, float first, float last) {
    if (!controller) return 0;
    if (controller->rangeCount >= AI_CNX_CONTROLLER_RANGES) {
        ZE_ERROR("AIPathCnxControllerAddFrames: all %d frame ranges of the controller are used",
                 AI_CNX_CONTROLLER_RANGES);
        return 0;
    }
    controller->ranges[controller->rangeCount][0] = first;
    controller->ranges[controller->rangeCount][1] = last;
    ++controller->rangeCount;
    return 1;
}

void AIPathCnxControllersUpdate(AIPathCnxControllerSet* set) {
    if (!set) return;
    for (auto* c = static_cast<AIPathCnxController*>(ZeListFirst(&set->usedList)); c;
         c = static_cast<AIPathCnxController*>(ZeListNext(c))) {
        if (!c->cnx) continue;
        const bool open = Open(*c);
        // Without this test the masks would be written each frame and would undo a script's own
        // change to the connection.
        if (int(open) == c->lastOpen) continue;
        c->lastOpen = open;
        Apply(*c, open);
    }
}

namespace {

struct CnxFlagName {
    const char* name;
    uint32_t flag;
};
// Names are compared with case ignored, and each stands for one AICNX flag.
constexpr CnxFlagName CNX_FLAG_NAMES[] = {
    {"JUMP", AICNX_JUMP},
    {"JUMP2", AICNX_JUMP2},
    {"LONGJUMP", AICNX_LONG_JUMP},
    {"ZIPUP", AICNX_ZIP_UP},
    {"GLIDE", AICNX_GLIDE},
    {"JUMP3", AICNX_JUMP3},
    {"HATCH", AICNX_HATCH},
    {"IGNOREOCCUPIED", AICNX_IGNORE_FAR_OCCUPANCY},
    {"NOWAIT", AICNX_NO_WAIT_MOVING},
    {"WALK", AICNX_WALK},
    {"GAMEMOVE", AICNX_GAME_MOVED},
    {"OBSTACLE", AICNX_OBSTACLE},
    {"NOSPECIAL", AICNX_NO_SPECIAL},
    {"NEVER", AICNX_NEVER},
};

}  // namespace

// An unknown or null name gives 0, which adds nothing when joined into a mask.
uint32_t GameAICnxFlagFromName(const char* name) {
    if (!name) return 0;
    for (const CnxFlagName& entry : CNX_FLAG_NAMES)
        if (ZeStrICmp(entry.name, name) == 0) return entry.flag;
    return 0;
}
