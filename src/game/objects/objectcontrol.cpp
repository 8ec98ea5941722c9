// Object controllers (see obstacle.h): a pool carved from the world's memory with free and used lists.
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/scene/zegscn.h"
#include "game/objects/obstacle.h"
#include "game/world/worldinfo.h"

namespace {

constexpr uint32_t INSTANCE_VISIBLE = 0x2;  // set by the instance draw when the instance was seen

// The controllers lie directly behind the pool header, in the same carved block, so the first one
// starts at pool + 1.
ObjectController* Records(ObjectControllerPool* pool) { return reinterpret_cast<ObjectController*>(pool + 1); }

// Without an animation the controller is off, whatever its ranges say. With checkVisible set, the
// target must also have an instance carrying the visible flag before the animation time is tested.
bool ControllerOn(const ObjectController& controller) {
    const ZeGScnInstAnim* anim = controller.targetAnim;
    if (!anim) return false;
    if (controller.checkVisible) {
        const ZeGScnInst* instance = ZeSpecialGetInstance(&controller.target);
        if (!instance || !(instance->flags & INSTANCE_VISIBLE)) return false;
    }
    return FrameRangesHold(controller.ranges, controller.rangeCount, anim->time, 0.0f);
}

}  // namespace

// Both ends of a range are inclusive, and the first range that holds decides. A bound of -1 stands
// for lastFrame: with lastFrame 60, the range 10 to -1 covers times 10 through 60. With no ranges
// the answer is 0.
int FrameRangesHold(const float (*ranges)[2], int count, float time, float lastFrame) {
    for (int i = 0; i < count; ++i) {
        const float first = ranges[i][0] == -1.0f ? lastFrame : ranges[i][0];
        const float last = ranges[i][1] == -1.0f ? lastFrame : ranges[i][1];
        if (time >= first && time <= last) return 1;
    }
    return 0;
}

static_assert(sizeof(ObjectControllerPool) % alignof(ObjectController) == 0, "controllers follow the pool aligned");

// One carve holds the header and all count records. The memset has to come before the list is
// filled, since it clears the list heads too. Records join at the tail, so a fresh pool hands them
// out in array order.
ObjectControllerPool* ObjectControllerPoolCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene, int count) {
    if (!cursor || count <= 0) return nullptr;
    const int size = static_cast<int>(sizeof(ObjectControllerPool) + count * sizeof(ObjectController));
    auto* pool = static_cast<ObjectControllerPool*>(ZeCarve(cursor, end, size, alignof(ObjectControllerPool)));
    if (!pool) return nullptr;
    memset(pool, 0, static_cast<size_t>(size));
    pool->capacity = count;
    pool->scene = scene;
    for (int i = 0; i < count; ++i) ZeListAddTail(&pool->freeList, &Records(pool)[i]);
    return pool;
}

ObjectController* ObjectControllerCreate(ObjectControllerPool* pool, const char* name) {
    if (!pool || !name) return nullptr;
    auto* controller = static_cast<ObjectController*>(ZeListFirst(&pool->freeList));
    if (!controller) {
        ZE_ERROR("ObjectControllerCreate: Increase number of controllers from %d", pool->capacity);
        return nullptr;
    }
    // The name is looked up before the record leaves the free list, so an unknown name uses up no
    // controller.
    ZeSpecial target{};
    if (!ZeSpecialFind(pool->scene, &target, name, 1)) return nullptr;
    ZeListRemove(&pool->freeList, controller);
    // A released record comes back with its old masks, counts and ranges, so everything is cleared
    // except the list link, which is carried across the memset.
    const ZeListLink link = controller->link;
    memset(controller, 0, sizeof *controller);
    controller->link = link;
    controller->target = target;
    controller->targetAnim = ZeSpecialAnimation(&target);
    ZeListAddTail(&pool->usedList, controller);
    return controller;
}

// An object's index is also its bit in onMask or offMask: the third object added gets index 2 and
// bit 0x4. The masks are written as 16-bit values, so OBJECT_CONTROLLER_OBJECTS must not go above
// 16.
int ObjectControllerAddObject(ObjectControllerPool* pool, ObjectController* controller, const char* name,
                              int shownWhenOn) {
    if (!pool || !controller || !name) return 0;
    if (controller->objectCount >= OBJECT_CONTROLLER_OBJECTS) {
        ZE_ERROR("ObjectControllerAddObject - all %d places are used; \"%s\" is left out", OBJECT_CONTROLLER_OBJECTS,
                 name);
        return 0;
    }
    ZeSpecial object{};
    if (!ZeSpecialFind(pool->scene, &object, name, 1)) return 0;
    // The count rises only after the lookup succeeded, so a failed name leaves no gap in the list.
    const int index = controller->objectCount++;
    controller->objects[index] = object;
    (shownWhenOn ? controller->onMask : controller->offMask) |= static_cast<uint16_t>(1u << index);
    return 1;
}

// Equal bounds are accepted and match that single time value.
int ObjectControllerAddFrames(ObjectController* controller, float first, float last) {
    if (!controller || last < first) return 0;
    if (controller->rangeCount >= OBJECT_CONTROLLER_RANGES) {
        ZE_ERROR("ObjectControllerAddFrames - all %d frame ranges are used", OBJECT_CONTROLLER_RANGES);
        return 0;
    }
    controller->ranges[controller->rangeCount][0] = first;
    controller->ranges[controller->rangeCount][1] = last;
    ++controller->rangeCount;
    return 1;
}

// The controller must be on this pool's used list. It goes to the head of the free list, so it is
// the next one reused; its objects keep the visibility they last had.
void ObjectControllerRelease(ObjectControllerPool* pool, ObjectController* controller) {
    if (!pool || !controller) return;
    ZeListRemove(&pool->usedList, controller);
    ZeListAddHead(&pool->freeList, controller);
}

// Visibility is written on every call, not just when the state changes. If two controllers share
// an object, the one later in the used list writes last.
void ObjectControllersUpdate(struct WorldInfo* world) {
    if (!world || !world->objectControllers) return;
    ObjectControllerPool* pool = world->objectControllers;
    for (auto* controller = static_cast<ObjectController*>(ZeListFirst(&pool->usedList)); controller;
         controller = static_cast<ObjectController*>(ZeListNext(controller))) {
        const bool on = ControllerOn(*controller);
        // With onMask 0x1 and offMask 0x2, object 0 shows while the controller is on and object 1
        // while it is off.
        for (int i = 0; i < controller->objectCount; ++i) {
            const uint16_t bit = static_cast<uint16_t>(1u << i);
            if (controller->onMask & bit)
                ZeSpecialSetVisible(&controller->objects[i], on ? 1 : 0);
            else if (controller->offMask & bit)
                ZeSpecialSetVisible(&controller->objects[i], on ? 0 : 1);
        }
    }
}
