// Force objects: the world's arena, the build from the special-object list, the restart and the saved
// state, the look-ups, the group stacks and the placement (see force.h). Everything here touches only the
// world it is given, so a level may load on the background worker while the other world plays.
#include "game/objects/force.h"

#include <cstdint>
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zestring.h"
#include "engine/render/zeportalroom.h"
#include "engine/render/zegeom.h"
#include "game/objects/forcesteps.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/terrain/terrain.h"

// Builds, restarts, saves and places the force objects of a world, whose tables ForceArenaInit
// carves from that world's memory. ForceArenaInit must come first, since it makes the arena and
// the name index that the build searches. BuildObjects then turns the special-object list into
// objects, mover groups and clusters. A restart repeats that build, puts each object at its start
// and lays the saved state on top. Movers stack through the groups' linked lists, and their
// offsets reach the scene through ForcePlace. Without an arena the world-level calls return early
// or give null, zero or -1.
ForceLevelState ForceLevel;

// Resets the module-wide state alone. The arenas hang from their worlds and keep their contents.
void ForceModuleReset() { ForceLevel = ForceLevelState{}; }

namespace {

// --- The arena ---

struct ArenaPiece {
    int64_t size;
    // Must be a power of two, because ArenaEnd rounds with a bit mask.
    int align;
};

// Where each piece would start from cursor, and the end of the last; the end is past limit when it
// does not fit (sizes are 64-bit, so a huge scene cannot wrap).
uintptr_t ArenaEnd(uintptr_t cursor, const ArenaPiece* pieces, int count, uintptr_t* starts) {
    for (int i = 0; i < count; ++i) {
        const uintptr_t align = static_cast<uintptr_t>(pieces[i].align);
        // Rounds up to the next multiple of align: with align 8, a cursor of 0x1003 becomes
        // 0x1008, and 0x1008 stays as it is.
        cursor = (cursor + align - 1) & ~(align - 1);
        starts[i] = cursor;
        cursor += static_cast<uintptr_t>(pieces[i].size);
    }
    return cursor;
}

// --- The build ---

ZeVec3 Translation(const ZeMtx& matrix) { return {matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]}; }

ZeVec3 BoxMiddle(const ZeGobj* object) {
    // An object without scene geometry gets a zero middle, so its centre falls back to its bare
    // position.
    if (!object) return {0.0f, 0.0f, 0.0f};
    return {(object->boxMin.x + object->boxMax.x) * 0.5f, (object->boxMin.y + object->boxMax.y) * 0.5f,
            (object->boxMin.z + object->boxMax.z) * 0.5f};
}

// The scene's special of a name made from base and a suffix (base cut at its length), through the
// arena's index; the buffer holds the longest special name plus the longest suffix, so nothing is cut.
ZeSpecialObj* FindDerived(ForceArena* arena, ZeGScn* scene, const char* base, int length, const char* suffix) {
    const int suffixLength = ZeStrLen(suffix);
    // The 1 is for the closing zero, which the second memcpy brings along with the suffix. The
    // base is copied without one, so it may be cut anywhere.
    if (!arena->nameBuffer || length + suffixLength + 1 > arena->nameBufferSize) return nullptr;
    memcpy(arena->nameBuffer, base, static_cast<size_t>(length));
    memcpy(arena->nameBuffer + length, suffix, static_cast<size_t>(suffixLength) + 1);
    const int index = ZeSpecialIndexFind(scene, arena->nameSlots, arena->nameSlotCount, arena->nameBuffer);
    return index >= 0 ? &scene->specials.get()[index] : nullptr;
}

ZeSpecial HandleOf(ZeGScn* scene, ZeSpecialObj* special) {
    ZeSpecial handle{};
    // A null special gives an empty handle. Its null scene is what later tests such as
    // object.decal.scene read as "there is none".
    if (special) {
        handle.scene = scene;
        handle.obj = special;
    }
    return handle;
}

ZeGScnInstAnim* AnimOf(ZeGScn* scene, const ZeGScnInst* instance) {
    // The scene finds animations by instance number, so the pointer is turned back into its index
    // in the instance array. The instance must therefore belong to this scene.
    return instance ? ZeGScnInstanceAnim(scene, static_cast<int>(instance - scene->instances.get())) : nullptr;
}

float ReachSquared(float reach) {
    // Clamps the reach to 0.25 to 100 before squaring: 0.1 gives 0.0625, 3 gives 9 and 500 gives
    // 10000. The square can be compared with a squared distance without a root.
    if (reach < 0.25f) return 0.0625f;
    if (reach > 100.0f) return 10000.0f;
    return reach * reach;
}

// A mover's group (0 to 7) when it has room for one more, a cluster (0 to 191) when it exists; what does
// not fit is reported at the level load (report set) and the object joins none.
int MoverGroup(ForceArena* arena, const ForceObject& object, bool report) {
    // The record's value is read by type: here it is a mover group, in ClusterJoin a cluster
    // number.
    const int group = object.record->value;
    if (group < 0 || group >= FORCE_GROUPS) {
        if (report)
            ZE_ERROR("ForceObjectsBuild - \"%s\" names force group %d; groups are 0 to %d", object.name, group,
                     FORCE_GROUPS - 1);
        return -1;
    }
    // During the build, limit is the number of movers accepted so far. BuildObject raises it after
    // this call, so the test sees the count without this object.
    if (arena->groups[group].limit >= FORCE_GROUP_MEMBERS) {
        if (report)
            ZE_ERROR("ForceObjectsBuild - \"%s\" would be mover %d of force group %d, which holds %d", object.name,
                     arena->groups[group].limit + 1, group, FORCE_GROUP_MEMBERS);
        return -1;
    }
    return group;
}

void ClusterJoin(ForceArena* arena, ForceObject& object, bool report) {
    const int index = object.record->value;
    if (index < 0 || index >= FORCE_CLUSTERS) {
        if (report)
            ZE_ERROR("ForceObjectsBuild - \"%s\" names force cluster %d; clusters are 0 to %d", object.name, index,
                     FORCE_CLUSTERS - 1);
        return;
    }
    ForceCluster& cluster = arena->clusters[index];
    if (cluster.count >= FORCE_CLUSTER_MEMBERS) {
        if (report)
            ZE_ERROR("ForceObjectsBuild - force cluster %d holds %d objects; \"%s\" is left out", index,
                     FORCE_CLUSTER_MEMBERS, object.name);
        return;
    }
    // The cluster keeps a pointer into the arena's object array, and the object points back. Both
    // stay good until the next build, which empties the clusters and wipes the objects together.
    cluster.members[cluster.count++] = &object;
    object.cluster = &cluster;
}

// One object from its list record; false when the record names no special of the scene.
bool BuildObject(struct WorldInfo* world, ForceArena* arena, ZeGScn* scene, const SpecialObjectRecord& record,
                 int listIndex, bool report) {
    // A refused record returns before the count is raised, so the next record takes the same slot
    // and the objects stay without gaps.
    if (record.specialIndex < 0 || record.specialIndex >= scene->specialCount) {
        if (report)
            ZE_ERROR("ForceObjectsBuild - list record %d names special %d of %d", listIndex, record.specialIndex,
                     scene->specialCount);
        return false;
    }
    ZeSpecialObj* special = &scene->specials.get()[record.specialIndex];
    ZeGScnInst* instance = special->instance.get();
    // A special without an instance is passed over with no report, even when report is set.
    if (!instance) return false;
    // The slot number and the list number can differ: if records 0 and 2 are used and 1 is empty,
    // record 2 becomes object 1 with listIndex 2. Saved bits go by slot, saved stacks by special
    // index.
    ForceObject& object = arena->objects[arena->count];
    object.world = world;
    object.name = special->name ? special->name.get() : "";
    object.special = HandleOf(scene, special);
    // The record is pointed to, not copied, so the world's list must stay in place as long as the
    // objects are used.
    object.record = &record;
    object.listIndex = static_cast<int16_t>(listIndex);
    object.type = record.type;
    object.axis = static_cast<int8_t>(ForceAxisOf(record.type));
    // Marks the object as outside every group. A mover that finds no room keeps this value, and
    // GroupOrderAppend then passes it over.
    object.group = -1;
    object.instance = instance;
    object.sceneObject = scene->objects && instance->object < scene->objectCount
                             ? scene->objects.get()[instance->object].get()
                             : nullptr;
    // Read from the special's matrix and not the instance's, because placement writes the
    // instance's. A rebuild after play therefore still finds the original start.
    object.startPosition = Translation(special->matrix);
    object.anim = AnimOf(scene, instance);
    ForceAnimRewind(object.anim);
    object.speedScale = 0.0f;
    object.portalRoom = ScenePortalRoom(scene, object.startPosition);
    const ZeVec3 at = object.anim ? Translation(object.anim->matrix) : object.startPosition;
    const ZeVec3 middle = BoxMiddle(object.sceneObject);
    // The box is relative to the object, so its middle is added to the position: a box from -1 to
    // 3 in x on an object at x 10 gives a centre of 11.
    object.centre = {middle.x + at.x, middle.y + at.y, middle.z + at.z};
    object.holder = nullptr;
    object.reachSquared = ReachSquared(record.reach);
    object.stackPosition = -1;
    object.terrainLink = -1;

    // The full length keeps the whole name as the base for the shadow and the decal. The partner
    // below may use a shorter stem.
    const int length = ZeStrLen(object.name);
    if (ZeSpecialObj* shadow = FindDerived(arena, scene, object.name, length, "_shadow")) {
        object.shadow = HandleOf(scene, shadow);
        object.shadowStart = Translation(shadow->matrix);
        object.shadowInstance = shadow->instance.get();
        object.shadowAnim = AnimOf(scene, object.shadowInstance);
    }
    if (ZeSpecialObj* decal = FindDerived(arena, scene, object.name, length, "_decal")) {
        object.decal = HandleOf(scene, decal);
        // The decal starts hidden, and RestartObject hides it again while showing its owner.
        ForceInstanceShow(decal->instance.get(), false);
        object.flags &= ~FOF_DECAL_GROWN;
    }
    if (object.type == FORCE_PARTNERED) {
        // The partner: the name up to and including its first "_" (all of it without one), then "b".
        const char* underscore = strchr(object.name, '_');
        // "door_a" has its underscore at 4, so the stem is the 5 characters "door_" and the
        // partner is "door_b". A name without one, such as "lever", looks for "leverb".
        const int stem = underscore ? static_cast<int>(underscore - object.name) + 1 : length;
        if (ZeSpecialObj* partner = FindDerived(arena, scene, object.name, stem, "b")) {
            object.flags |= FOF_PARTNER;
            object.partner = HandleOf(scene, partner);
            ForceInstanceShow(partner->instance.get(), false);
            arena->partners[arena->partnerCount++] = &object;  // each object once: at most one per object
        }
    }
    if (ForceIsMover(object.type)) {
        // A mover starts unshifted. Its extents are the box sizes that ForceGroupAdd adds up as
        // stack height. Without scene geometry they keep their reset value.
        object.offset = {0.0f, 0.0f, 0.0f};
        if (object.sceneObject)
            object.extents = {object.sceneObject->boxMax.x - object.sceneObject->boxMin.x,
                              object.sceneObject->boxMax.y - object.sceneObject->boxMin.y,
                              object.sceneObject->boxMax.z - object.sceneObject->boxMin.z};
        object.nextMember = nullptr;
        const int group = MoverGroup(arena, object, report);
        if (group >= 0) {
            object.group = static_cast<int8_t>(group);
            // After the build, limit holds the number of movers in the group, and ForceGroupAdd
            // marks the group full when that many have joined.
            ++arena->groups[group].limit;
            arena->groups[group].head = nullptr;
        }
    }
    if (object.type == FORCE_CLUSTER_MEMBER) ClusterJoin(arena, object, report);
    if (report)
        ZE_TRACE("ForceObjectsBuild - force object %d \"%s\": type %d, value %d", arena->count, object.name,
                 object.type, record.value);
    // Raised last, so the trace above shows this object's own number and the slot counts as used
    // only once it is filled.
    ++arena->count;
    return true;
}

void BuildObjects(struct WorldInfo* world, bool report) {
    // Empties the arena before looking at the list, so a world without a scene, specials or list
    // ends with no objects instead of keeping old ones.
    ForceArena* arena = ForceArenaOf(world);
    if (!arena) return;
    for (int i = 0; i < FORCE_OBJECTS_MAX; ++i) {
        ForceObject& object = arena->objects[i];
        int32_t sounds[FORCE_SFX_COUNT];
        // The sounds are carried across the wipe by slot number, so a rebuild keeps those already
        // assigned. ForceObjectsReset sets them to -1 beforehand when they must go.
        memcpy(sounds, object.sounds, sizeof sounds);
        object = ForceObject{};
        memcpy(object.sounds, sounds, sizeof sounds);
    }
    arena->count = 0;
    arena->partnerCount = 0;
    ForceFrameMarksClear(arena);
    for (int g = 0; g < FORCE_GROUPS; ++g) {
        ForceGroup& group = arena->groups[g];
        // The limit has to return to zero here because BuildObject counts the movers up again.
        // Left alone, it would double on each rebuild.
        group.memberCount = group.limit = group.full = 0;
        group.stackHeight = 0.0f;
        group.head = nullptr;
    }
    for (int c = 0; c < FORCE_CLUSTERS; ++c) arena->clusters[c].count = 0;
    ZeGScn* scene = world->scene;
    if (!scene || !scene->specials || !world->specialObjects) return;
    for (int i = 0; i < SPECIAL_LIST_RECORDS; ++i) {
        const SpecialObjectRecord& record = world->specialObjects[i];
        // -1 marks an empty record. Used ones may follow it, so the loop goes on.
        if (record.specialIndex == -1) continue;
        // Tested after the empty records are skipped, so a list that fills the array exactly gives
        // no warning.
        if (arena->count >= FORCE_OBJECTS_MAX) {
            if (report)
                ZE_WARNING(
                    "ForceObjectsBuild - the level's list names more than %d force objects; the rest are "
                    "left out",
                    FORCE_OBJECTS_MAX);
            break;
        }
        BuildObject(world, arena, scene, record, i, report);
    }
}

// --- The restart ---

int InstanceIndex(const ForceObject& object) {
    const ZeGScn* scene = object.special.scene.get();
    // -1 when the handle has no scene or the object no instance. RestartObject passes the result
    // to the terrain's platform search.
    return scene && object.instance ? static_cast<int>(object.instance - scene->instances.get()) : -1;
}

void GroupOrderAppend(ForceArena* arena, const ForceObject& object) {
    if (object.group < 0) return;
    const int16_t index = static_cast<int16_t>(&object - arena->objects);
    int16_t& count = arena->groupOrderCount[object.group];
    // An object restarted on its own is already listed, so it keeps its place and is not added
    // twice. The order is that of the first restart after the lists were cleared.
    for (int i = 0; i < count; ++i)
        if (arena->groupOrder[object.group][i] == index) return;
    if (count < FORCE_GROUP_MEMBERS) arena->groupOrder[object.group][count++] = index;
}

// The restart of one object.
void RestartObject(struct WorldInfo* world, ForceArena* arena, ForceObject& object) {
    // The visibility mask is indexed by arena slot, the same number used when it was taken.
    const int index = static_cast<int>(&object - arena->objects);
    ForceInstanceShow(object.instance, LevelSaveBit(arena->visibilityMask, index) != 0);
    ForceAnimRewind(object.anim);
    ForceAnimRewind(object.shadowAnim);
    if (object.decal.scene) {
        // An object with a decal is shown whatever the mask says, and its decal is hidden.
        ForceInstanceShow(object.instance, true);
        ForceInstanceShow(ZeSpecialGetInstance(&object.decal), false);
    }
    object.speedScale = 0.0f;
    object.offset = {0.0f, 0.0f, 0.0f};
    // Needs the zero offset set just above: the object and a shadow that follows it then land on
    // their start positions, whatever the type.
    ForcePlace(&object);
    // The return sound is marked as already played, while the completed and held marks are
    // dropped. The other flags stay as they were.
    object.flags = static_cast<uint16_t>((object.flags & ~(FOF_COMPLETED | FOF_HELD)) | FOF_RETURN_SOUND_PLAYED);
    object.returnCountdown = ForceReturnTime(&object);
    object.stackPosition = -1;
    object.active = 0;
    GroupOrderAppend(arena, object);
    object.delay = 0.0f;
    object.terrainLink =
        world->terrain ? static_cast<int16_t>(TerrainPlatformFind(world->terrain, InstanceIndex(object))) : -1;
}

ForceObject* FindBySpecialIndex(ForceArena* arena, int specialIndex) {
    // The first match wins if two records name the same special.
    for (int i = 0; i < arena->count; ++i)
        if (arena->objects[i].record->specialIndex == specialIndex) return &arena->objects[i];
    return nullptr;
}

// The saved used objects at their end, the saved stacks rebuilt bottom first.
void RestoreSaved(ForceArena* arena, const LevelSaveRecord& save) {
    for (int i = 0; i < arena->count; ++i) {  // bits past the objects are ignored
        if (!LevelSaveBit(save.forceUsed, i)) continue;
        ForceObject& object = arena->objects[i];
        // Both are needed: the record must still allow finishing on a strike, and the save must
        // hold the second bit. A stale bit alone has no effect.
        const bool finished = (ForceFlagsB(&object) & FORCE_B_FINISH_ON_STRIKE) && LevelSaveBit(save.forceSecond, i);
        if (object.type == FORCE_BREAKABLE || object.type == FORCE_BREAKABLE_HELD || finished) {
            ForceObjectFinish(&object, 0, -1);
            if (finished) object.flags |= FOF_FINISH_ON_STRIKE;  // so the next save keeps its second bit
        } else if (object.type == FORCE_PARTNERED) {
            // A used partnered object comes back hidden. ForceObjectsRestart shows these objects
            // before calling here, so the order of the two matters.
            ForceInstanceShow(object.instance, false);
            object.flags |= FOF_USED_UP;
        } else {
            ForceUsedStep(&object, 0);
        }
    }
    for (int g = 0; g < FORCE_GROUPS; ++g) {
        const LevelSaveForceGroup& saved = save.forceGroups[g];
        // Limits a saved count to the size of the id array, so a larger value cannot read past it.
        const int count = saved.count < FORCE_GROUP_MEMBERS ? saved.count : int(FORCE_GROUP_MEMBERS);
        float height = 0.0f;
        const ForceObject* previous = nullptr;
        for (int slot = 0; slot < count; ++slot) {
            ForceObject* member = FindBySpecialIndex(arena, saved.ids[slot]);
            if (!member || member->group != g) continue;  // gone from the level: skipped, no height
            ForceMemberStep(member);
            // Each member rests on the sum of those below it. If the extents from the bottom are
            // 2, 3 and 1, the offsets become 0, 2 and 5; the last extent is not needed.
            if (previous) height += ForceExtent(previous);
            ForceAxis(member->offset, member->axis) = height;
            ForcePlace(member);
            // Joining from the bottom up rebuilds the linked list with the topmost member at its
            // head, the order the save reads back.
            ForceGroupAdd(member, arena->groups, g, member->type);
            member->flags |= FOF_COMPLETED;
            previous = member;
        }
    }
}

// Each cluster's centre is its members' mean, and members without sounds take the first's.
void ClustersInit(ForceArena* arena) {
    for (int c = 0; c < FORCE_CLUSTERS; ++c) {
        ForceCluster& cluster = arena->clusters[c];
        // Also keeps the division below away from a count of zero.
        if (cluster.count <= 0) continue;
        ZeVec3 sum{0.0f, 0.0f, 0.0f};
        for (int m = 0; m < cluster.count; ++m) {
            sum.x += cluster.members[m]->centre.x;
            sum.y += cluster.members[m]->centre.y;
            sum.z += cluster.members[m]->centre.z;
        }
        const float n = static_cast<float>(cluster.count);
        cluster.centre = {sum.x / n, sum.y / n, sum.z / n};
        // The first member is the only source: if its sound is -1 too, the others stay at -1.
        // Members with a sound of their own keep it.
        const ForceObject* first = cluster.members[0];
        for (int m = 1; m < cluster.count; ++m)
            for (int s : {FORCE_SFX_PROCESS, FORCE_SFX_COMPLETE})
                if (cluster.members[m]->sounds[s] == -1) cluster.members[m]->sounds[s] = first->sounds[s];
    }
}

}  // namespace

// --- Level load and restart ---

void ForceArenaInit(struct WorldInfo* world) {
    if (!world || world->noForce) return;
    // Cleared first, so a failure below leaves the world with no arena rather than an old pointer.
    world->forceArena = nullptr;
    const int nameSlots = ZeSpecialIndexSlots(world->scene);
    const int nameBuffer = ZeSpecialLongestName(world->scene) + 8;  // the longest suffix "_shadow" and a zero
    // The order is fixed: the at[] indexes below pick the pieces by position, so a new piece must
    // not shift them.
    const ArenaPiece pieces[] = {
        {int64_t(sizeof(ForceObject)) * FORCE_OBJECTS_MAX, int(alignof(ForceObject))},
        {int64_t(sizeof(ForceGroup)) * FORCE_GROUPS, int(alignof(ForceGroup))},
        {int64_t(sizeof(ForceCluster)) * FORCE_CLUSTERS, int(alignof(ForceCluster))},
        {int64_t(sizeof(ForceObject*)) * FORCE_PARTNERS_MAX, int(alignof(ForceObject*))},
        {int64_t(sizeof(uint32_t)) * FORCE_OBJECTS_MAX, 4},
        {int64_t(sizeof(uint32_t)) * FORCE_OBJECTS_MAX, 4},
        {int64_t(sizeof(ForceArena)), int(alignof(ForceArena))},
        {int64_t(sizeof(int32_t)) * nameSlots, 4},
        {nameBuffer, 4},
    };
    constexpr int kPieces = static_cast<int>(sizeof pieces / sizeof pieces[0]);
    uintptr_t starts[kPieces];
    // A trial run that moves nothing. Either all pieces fit or none is carved, so a failure leaves
    // the world's cursor where it was.
    const uintptr_t end = ArenaEnd(reinterpret_cast<uintptr_t>(world->memCursor), pieces, kPieces, starts);
    if (!world->memCursor || end > reinterpret_cast<uintptr_t>(world->memEnd)) {
        const int64_t shortfall = static_cast<int64_t>(end - reinterpret_cast<uintptr_t>(world->memEnd));
        // The pickups' bytes are added to the shortfall, so the figure reported covers more than
        // the force tables.
        ZE_ERROR("Buffer overflow - please save at least %i bytes.",
                 static_cast<int>(shortfall + PickupBufferBytes(world)));
        // Makes later calls of this function for the world return at once, until the flag is
        // cleared elsewhere.
        world->noForce = 1;
        return;
    }
    void* at[kPieces];
    for (int i = 0; i < kPieces; ++i)
        at[i] = ZeCarve(&world->memCursor, world->memEnd, static_cast<int>(pieces[i].size), pieces[i].align);
    auto* arena = static_cast<ForceArena*>(at[6]);
    *arena = ForceArena{};
    arena->objects = static_cast<ForceObject*>(at[0]);
    for (int i = 0; i < FORCE_OBJECTS_MAX; ++i) {
        arena->objects[i] = ForceObject{};
        // -1 stands for no sound. ClustersInit looks for it when it hands out the first member's
        // sounds.
        for (int32_t& sound : arena->objects[i].sounds) sound = -1;
    }
    arena->groups = static_cast<ForceGroup*>(at[1]);
    for (int g = 0; g < FORCE_GROUPS; ++g) arena->groups[g] = ForceGroup{};
    arena->clusters = static_cast<ForceCluster*>(at[2]);
    memset(static_cast<void*>(arena->clusters), 0, sizeof(ForceCluster) * FORCE_CLUSTERS);
    arena->partners = static_cast<ForceObject**>(at[3]);
    for (int t = 0; t < FORCE_WORD_TABLES; ++t) {
        arena->wordTables[t] = static_cast<uint32_t*>(at[4 + t]);
        memset(arena->wordTables[t], 0, sizeof(uint32_t) * FORCE_OBJECTS_MAX);
    }
    for (auto& order : arena->groupOrder)
        for (int16_t& slot : order) slot = -1;
    arena->nameSlots = static_cast<int32_t*>(at[7]);
    arena->nameSlotCount = nameSlots;
    arena->nameBuffer = static_cast<char*>(at[8]);
    arena->nameBufferSize = nameBuffer;
    // FindDerived searches this index, so it must be filled before the first build.
    ZeSpecialIndexBuild(world->scene, arena->nameSlots, nameSlots);
    // Set last, once the tables are ready for use.
    world->forceArena = arena;
}

void ForceObjectsBuild(struct WorldInfo* world) { BuildObjects(world, false); }

void ForceObjectsReset(struct WorldInfo* world) {
    ForceArena* arena = ForceArenaOf(world);
    if (!arena) return;
    // Must come before the build, which would otherwise carry the old sounds over. This is also
    // the one build that reports bad records, so restarts do not repeat the messages.
    for (int i = 0; i < FORCE_OBJECTS_MAX; ++i)
        for (int32_t& sound : arena->objects[i].sounds) sound = -1;
    BuildObjects(world, true);
    memset(arena->moduleWords, 0, sizeof arena->moduleWords);
}

void ForceObjectsRestart(struct WorldInfo* world) {
    ForceArena* arena = ForceArenaOf(world);
    if (!arena) return;
    arena->partnerCount = 0;
    // The build does not clear the group order, so it is emptied here and refilled by
    // RestartObject.
    for (int g = 0; g < FORCE_GROUPS; ++g) {
        arena->groupOrderCount[g] = 0;
        for (int16_t& slot : arena->groupOrder[g]) slot = -1;
    }
    BuildObjects(world, false);
    // Taken once for the life of the arena, at the first restart. Later restarts reuse the mask,
    // because by then play may have hidden objects that should come back. It follows the build, so
    // the decals and partners hidden there count as hidden.
    if (!arena->visibilityTaken) {
        memset(arena->visibilityMask, 0, sizeof arena->visibilityMask);
        for (int i = 0; i < arena->count; ++i)
            if (ForceVisible(&arena->objects[i])) LevelSaveBitSet(arena->visibilityMask, i);
        arena->visibilityTaken = 1;
    }
    for (int i = 0; i < arena->count; ++i) RestartObject(world, arena, arena->objects[i]);
    // Partnered objects are shown even where the mask hides them. This has to follow the restart
    // loop, which applies the mask.
    for (int i = 0; i < arena->partnerCount; ++i) ForceInstanceShow(arena->partners[i]->instance, true);
    RestoreLevelObjectStates(world);
    // Saved progress goes on top of the fresh state. Run earlier, it would be undone by
    // RestartObject.
    if (world->saveRecord) RestoreSaved(arena, *world->saveRecord);
    ClustersInit(arena);
}

void ForceObjectRestart(struct WorldInfo* world, ForceObject* object) {
    ForceArena* arena = ForceArenaOf(world);
    // The pointer must lie among the objects in use of this very world. One from another world's
    // arena is ignored.
    if (!arena || !object || object < arena->objects || object >= arena->objects + arena->count) return;
    RestartObject(world, arena, *object);
}

void ForceObjectsLateRestart(struct WorldInfo*) {}

void SaveForceObjectStates(struct WorldInfo* world) {
    ForceArena* arena = ForceArenaOf(world);
    if (!arena || !world->saveRecord) return;
    LevelSaveRecord& save = *world->saveRecord;
    // The bits are only ever set below, so the old record is cleared first or finished business
    // would linger.
    memset(save.forceUsed, 0, sizeof save.forceUsed);
    memset(save.forceSecond, 0, sizeof save.forceSecond);
    memset(save.forceGroups, 0, sizeof save.forceGroups);
    for (int i = 0; i < arena->count; ++i) {
        const ForceObject& object = arena->objects[i];
        if (!(object.flags & FOF_DONE)) continue;
        LevelSaveBitSet(save.forceUsed, i);
        // A struck object that finished comes back finished (its decal grown, itself hidden).
        if ((ForceFlagsB(&object) & FORCE_B_FINISH_ON_STRIKE) && (object.flags & FOF_FINISH_ON_STRIKE))
            LevelSaveBitSet(save.forceSecond, i);
    }
    for (int g = 0; g < FORCE_GROUPS; ++g) {
        const ForceGroup& group = arena->groups[g];
        LevelSaveForceGroup& saved = save.forceGroups[g];
        const int count = group.memberCount < FORCE_GROUP_MEMBERS ? group.memberCount : int(FORCE_GROUP_MEMBERS);
        saved.count = static_cast<uint8_t>(count);
        const ForceObject* member = group.head;
        // The head is the top of the stack, so the slots are filled backwards: with three members
        // the head goes to slot 2 and the bottom one to slot 0. RestoreSaved reads from slot 0 up.
        for (int slot = count - 1; slot >= 0 && member; --slot, member = member->nextMember) {
            const int32_t id = member->record->specialIndex;
            // The saved ids have 16 bits. An index outside 0 to 65535 is stored as 65535 instead
            // of being cut to some other object's number.
            saved.ids[slot] = static_cast<uint16_t>(id >= 0 && id <= 0xFFFF ? id : 0xFFFF);
        }
    }
}

// --- Look-ups ---

ForceObject* ForceObjectFind(struct WorldInfo* world, const char* name, const ZeSpecial* instance) {
    ForceArena* arena = ForceArenaOf(world);
    if (!arena) return nullptr;
    // A handle with a scene decides the search alone: if no object matches it, the name is not
    // tried.
    if (instance && instance->scene) {
        const ZeGScnInst* wanted = ZeSpecialGetInstance(instance);
        for (int i = 0; wanted && i < arena->count; ++i)
            if (arena->objects[i].instance == wanted) return &arena->objects[i];
        return nullptr;
    }
    // Names are compared without regard to case, and the first match in list order is returned.
    for (int i = 0; name && i < arena->count; ++i)
        if (ZeStrICmp(arena->objects[i].name, name) == 0) return &arena->objects[i];
    return nullptr;
}

ForceObject* ForceObjectAt(struct WorldInfo* world, int index) {
    ForceArena* arena = ForceArenaOf(world);
    return arena && index >= 0 && index < arena->count ? &arena->objects[index] : nullptr;
}

int ForceObjectGroup(struct WorldInfo* world, const ForceObject* object) {
    ForceArena* arena = ForceArenaOf(world);
    // The number returned is that of the object's cluster, not of its mover group. Movers
    // therefore give -1.
    return arena && object && object->cluster ? static_cast<int>(object->cluster - arena->clusters) : -1;
}

int ForceGroupKind(struct WorldInfo* world, int group) {
    ForceArena* arena = ForceArenaOf(world);
    // Here too, group means a cluster number. An empty cluster gives -1 just like one out of
    // range.
    return arena && group >= 0 && group < FORCE_CLUSTERS && arena->clusters[group].count > 0 ? FORCE_CLUSTER_MEMBER
                                                                                             : -1;
}

ForceObject* ForceObjectList(struct WorldInfo* world, int* count) {
    ForceArena* arena = ForceArenaOf(world);
    if (count) *count = arena ? arena->count : 0;
    return arena ? arena->objects : nullptr;
}

struct WorldInfo* ForceWorldOf(const ForceObject* object) {
    return object ? object->world : nullptr;
}

// --- Groups ---

void ForceGroupAdd(ForceObject* object, ForceGroup* groups, int g, int type) {
    if (!object || !groups || g < 0 || g >= FORCE_GROUPS) return;
    ForceGroup& group = groups[g];
    // A full group refuses without a word, and the object's stack fields stay unchanged.
    if (group.full || group.memberCount >= FORCE_GROUP_MEMBERS) return;
    object->stackPosition = static_cast<int8_t>(group.memberCount);
    ++group.memberCount;
    if (group.memberCount >= group.limit) group.full = 1;
    object->nextMember = group.head;
    // Takes the height before this object's own extent is added. With extents 2 and then 3, the
    // offsets are 0 and 2 and the height ends at 5.
    object->stackOffset = group.stackHeight;
    group.head = object;
    group.stackHeight += ForceAxis(object->extents, ForceAxisOf(type));
    group.state = FORCE_GROUP_JOINED;
}

void ForceGroupRemove(ForceObject* object, ForceGroup* groups, int g, int type) {
    if (!object || !groups || g < 0 || g >= FORCE_GROUPS) return;
    ForceGroup& group = groups[g];
    if (group.memberCount == 0) return;
    // The object passed must be the top of the stack: its extent leaves the height, while the list
    // always drops its head. The object's own stack fields are left as they are.
    group.stackHeight -= ForceAxis(object->extents, ForceAxisOf(type));
    --group.memberCount;
    group.full = 0;
    group.head = group.memberCount && group.head ? group.head->nextMember : nullptr;
    group.state = FORCE_GROUP_LEFT;
}

// --- Placement ---

void ForceObjectOffsetPosition(ZeGScnInst* instance, ZeGScnInstAnim* anim, const ZeVec3* base, float amount, int type) {
    // Works from the base each time, so repeated calls do not add up: base x 5 with amount 2 puts
    // a FORCE_MOVER_MINUS_X at 3. Types that are not movers get no shift and sit at the base.
    if (!base) return;
    ZeVec3 move{0.0f, 0.0f, 0.0f};
    switch (type) {
        case FORCE_MOVER_UP: move.y = amount; break;
        case FORCE_MOVER_DOWN: move.y = -amount; break;
        case FORCE_MOVER_X: move.x = amount; break;
        case FORCE_MOVER_MINUS_X: move.x = -amount; break;
        case FORCE_MOVER_Z: move.z = amount; break;
        case FORCE_MOVER_MINUS_Z: move.z = -amount; break;
        default: break;
    }
    if (instance) {
        instance->matrix.m[3][0] = base->x + move.x;
        instance->matrix.m[3][1] = base->y + move.y;
        instance->matrix.m[3][2] = base->z + move.z;
    }
    // The animation receives the shift alone, without the base.
    if (anim) anim->poseOffset = move;
}

void ForcePlace(ForceObject* object) {
    const float amount = ForceAxis(object->offset, object->axis);
    ForceObjectOffsetPosition(object->instance, object->anim, &object->startPosition, amount, object->type);
    // The shadow follows sideways movement and keeps its place when the object rises or sinks.
    if (object->shadow.scene && object->type != FORCE_MOVER_UP && object->type != FORCE_MOVER_DOWN)
        ForceObjectOffsetPosition(object->shadowInstance, object->shadowAnim, &object->shadowStart, amount,
                                  object->type);
}

int ForceAnimStart(const ZeSpecial* special) {
    ZeGScnInstAnim* anim = ZeSpecialAnimation(special);
    if (!anim) return 0;
    anim->flags |= FORCE_ANIM_RUNNING;
    return 1;
}

void ForceObjectMotionStop(ForceObject* object) {
    if (!object) return;
    ForceAnimStop(object->anim);
    // The offset is not touched, so the object stops where it is instead of returning to its
    // start.
    object->speedScale = 0.0f;
    object->flags &= ~FOF_HELD;
}

int ForceSpecialAnimEvaluate(const ZeSpecial* special, float frame, ZeMtx* matrix) {
    const ZeGScnInstAnim* anim = ZeSpecialAnimation(special);
    if (!anim || !anim->clip || !matrix) return 0;
    // Writes the pose to the caller's matrix and leaves the instance and its running animation
    // alone, so a frame can be looked up ahead of time.
    ZeGScnAnimPose(anim->clip, frame, matrix);
    return 1;
}
