/*
 * Loads character models with their animations into a fixed set of slots, then plays, poses and
 * draws them. A load maps a character id to a slot whose clip arrays are indexed by animation
 * slot. Each frame CharacterAnimAdvance moves the times in a CharacterAnimState, and a draw poses
 * the joints from those times, fires the event rows the step reached and queues the model. Packed
 * clips lie in the caller's carved memory and report root motion to the draw state, while keyed
 * clips are separate and have to be freed. The state shared by these steps hangs off s_sys, set by
 * APICharacterSysInit.
 */
#include "engine/scene/apiobject.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/core/zestring.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeshadow.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zepose.h"

namespace {

// Points into the memory the caller handed to APICharacterSysInit, so that memory must stay in
// place until APICharacterSysReset. Null means no system, and the lookups below then find nothing.
APICharacterSys* s_sys = nullptr;

// Ends a load list, which is a run of byte pairs (id, animation flag). An id of 255 therefore
// cannot be listed.
constexpr uint8_t kListEnd = 255;
constexpr int kPathSize = 260;

// Forgets the pointers without freeing anything, so clips and model must have been released
// before. The three arrays must already be carved and animationsPerModel set.
void SlotReset(APICharacterSys* sys, APICharacterModel* slot) {
    slot->id = -1;
    slot->model = nullptr;
    for (int a = 0; a < sys->animationsPerModel; ++a) {
        slot->entries[a] = nullptr;
        slot->clips[a] = nullptr;
        slot->shapeClips[a] = nullptr;
    }
    std::memset(slot->values, 0, sizeof(slot->values));
}

// Carves a zeroed block, which lets the tables start with null pointers and zero counts. Null
// comes back when the carve fails, and the callers have to check for it.
void* Carve(uint8_t** cursor, uint8_t* end, size_t size, int align) {
    void* block = ZeCarve(cursor, end, static_cast<int>(size), align);
    if (block) std::memset(block, 0, size);
    return block;
}

// A missing entry counts as not packed, so code that takes the other branch must still cope with a
// null entry.
bool IsPacked(const CharacterAnimEntry* entry) { return entry && (entry->flags & CHARANIMENTRY_PACKED); }

// Drops one animation slot's clips (keyed clips are freed; packed ones lie in level memory).
void DropAnimation(APICharacterModel* slot, int a) {
    // The entry's flag tells whether the clip may be freed, so the entry has to stay in place
    // until this test is done.
    if (slot->clips[a] && !IsPacked(slot->entries[a])) ZeAnimFree(static_cast<ZeAnim*>(slot->clips[a]));
    // Shape clips come from ZeAnimRead whatever the entry's packed flag says, so they are freed
    // without looking at it.
    if (slot->shapeClips[a]) ZeAnimFree(static_cast<ZeAnim*>(slot->shapeClips[a]));
    slot->entries[a] = nullptr;
    slot->clips[a] = nullptr;
    slot->shapeClips[a] = nullptr;
}

// Without the hook no type counts as permanent, and a release then unmaps every id.
int TypePermanent(int id) {
    return ZeHooks.character.typePermanent ? ZeHooks.character.typePermanent(s_sys->typeTable, id) : 0;
}

// The first step of a load: every id without the permanent mark is unmapped, the permanent slots keep
// only their permanent animations, every later slot loses its model.
void ReleaseNonPermanent() {
    APICharacterSys* sys = s_sys;
    for (int id = 0; id < sys->mapSize; ++id) {
        const int slot = sys->idMap[id];
        // An id keeps its mapping when two things hold: its slot lies in the permanent range at
        // the front of the array and its type carries the mark.
        if (slot >= 0 && (slot >= sys->permanentCount || !TypePermanent(id))) sys->idMap[id] = -1;
    }
    for (int s = 0; s < sys->slotCount; ++s) {
        APICharacterModel* slot = &sys->slots[s];
        for (int a = 0; a < sys->animationsPerModel; ++a) {
            const CharacterAnimEntry* entry = slot->entries[a];
            if (s >= sys->permanentCount || !entry || !(entry->flags & CHARANIMENTRY_PERMANENT)) DropAnimation(slot, a);
        }
        if (s >= sys->permanentCount) {
            // The model's materials sit in a render plane and its device objects are its own: release
            // them before the memory it lies in is reused.
            if (slot->model) ZeHGobjRelease(slot->model);
            // The clips were dropped in the loop above and the model just now, so the slot can be
            // wiped without losing anything that still needs freeing.
            SlotReset(sys, slot);
        }
    }
    // New models go in straight after the permanent slots, which is why those must form an
    // unbroken run from slot 0.
    sys->loadedCount = sys->permanentCount;
}

// The one range check for animation slots. It lets callers pass -1 for "none", and it fails for
// any number while no system exists.
bool SlotValid(int animSlot) { return s_sys && animSlot >= 0 && animSlot < s_sys->animationsPerModel; }

void* ClipOf(const APICharacterModel* slot, int animSlot) {
    return SlotValid(animSlot) ? slot->clips[animSlot] : nullptr;
}

const CharacterAnimEntry* EntryOf(const APICharacterModel* slot, int animSlot) {
    return SlotValid(animSlot) ? slot->entries[animSlot] : nullptr;
}

// Loads the row's animations into the slot: the rows whose permanent bit matches the load.
void LoadAnimations(APICharacterModel* slot, const CharacterAnimEntry* rows, const char* folder, int permanent,
                    uint8_t** cursor, uint8_t* end) {
    char path[2 * kPathSize];
    // The table ends at the first row without a name, and a null table loads nothing.
    for (const CharacterAnimEntry* row = rows; row && row->name; ++row) {
        // Both sides are reduced to true or false first, since the flag bit and the caller's
        // argument may be different non-zero numbers. A permanent load takes the marked rows, an
        // ordinary load the others.
        if (((row->flags & CHARANIMENTRY_PERMANENT) != 0) != (permanent != 0)) continue;
        const int a = row->slot;
        if (!SlotValid(a)) {
            ZE_ERROR("APICharacterLoadModels: animation %s has slot %d beyond the model's %d", row->name.get(), a,
                     s_sys->animationsPerModel);
            continue;
        }
        // A filled slot keeps its clip, so the first row to load wins and loading an id again does
        // not read its clips twice.
        if ((row->flags & CHARANIMENTRY_LOAD_CLIP) && !slot->clips[a]) {
            std::snprintf(path, sizeof path, "%s%s.ani", folder, row->name.get());
            // Packed data is carved from the level memory, so the starting point is kept to hand
            // the space back if the clip is refused.
            uint8_t* const before = *cursor;
            int packed = 0;
            void* clip = APICharacterClipLoad(path, cursor, end, &packed);
            // The entry's flag later decides how the untyped clip pointer is cast and whether it
            // is freed. A clip whose real form disagrees with the flag must therefore not be
            // stored.
            if (clip && packed != ((row->flags & CHARANIMENTRY_PACKED) != 0)) {
                ZE_ERROR("APICharacterLoadModels: %s is %s, its entry says otherwise", path,
                         packed ? "a packed animation" : "a keyed clip");
                if (!packed) ZeAnimFree(static_cast<ZeAnim*>(clip));
                *cursor = before;
                clip = nullptr;
            }
            // The entry is stored together with its clip, so a failed load leaves the slot empty
            // and posing falls back as if the row did not exist.
            if (clip) {
                slot->clips[a] = clip;
                slot->entries[a] = row;
            }
        }
        // Shapes load independently of the joint clip. The row becomes the slot's entry here too,
        // so a slot with shapes alone still has its speed and flags.
        if ((row->flags & CHARANIMENTRY_LOAD_SHAPES) && !slot->shapeClips[a]) {
            std::snprintf(path, sizeof path, "%s%s.bsa", folder, row->name.get());
            const ZeFileHandle file = ZeFileOpen(path, ZE_FILE_READ);
            ZeAnim* clip = file ? ZeAnimRead(file) : nullptr;
            if (file)
                ZeFileClose(file);
            else
                ZE_ERROR("ZeAnimLoad : Failed to open animation file %s!", path);
            if (clip) {
                slot->shapeClips[a] = clip;
                slot->entries[a] = row;
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

void APICharacterSysInit(uint8_t** cursor, uint8_t* end, int mapSize, int slotCount, int animationsPerModel,
                         int eventCount, void* typeTable) {
    if (s_sys) ZE_ERROR("APICharacterSysInit: already been intialised.");
    // Zero counts pass this check; a negative one would turn into a huge size in the carving
    // below.
    if (!cursor || mapSize < 0 || slotCount < 0 || animationsPerModel < 0 || eventCount < 0) {
        ZE_ERROR("APICharacterSysInit: bad counts (%d ids, %d slots, %d animations, %d events)", mapSize, slotCount,
                 animationsPerModel, eventCount);
        return;
    }
    // Remembered so that a failure at any later carve gives back the whole run of tables at once.
    uint8_t* const start = *cursor;
    auto fail = [&] {
        ZE_ERROR("APICharacterSysInit: no room for the character tables");
        *cursor = start;
    };
    auto* sys = static_cast<APICharacterSys*>(Carve(cursor, end, sizeof(APICharacterSys), 16));
    if (!sys) return fail();
    sys->slots = static_cast<APICharacterModel*>(Carve(cursor, end, sizeof(APICharacterModel) * slotCount, 16));
    if (!sys->slots) return fail();
    sys->mapSize = mapSize;
    sys->slotCount = slotCount;
    sys->animationsPerModel = animationsPerModel;
    sys->eventCount = eventCount;
    // The three arrays of a slot run in parallel: the same index gives the entry, the joint clip
    // and the shape clip of one animation.
    const size_t arrayBytes = sizeof(void*) * static_cast<size_t>(animationsPerModel);
    for (int s = 0; s < slotCount; ++s) {
        APICharacterModel* slot = &sys->slots[s];
        slot->entries = static_cast<const CharacterAnimEntry**>(Carve(cursor, end, arrayBytes, 8));
        slot->clips = static_cast<void**>(Carve(cursor, end, arrayBytes, 8));
        slot->shapeClips = static_cast<void**>(Carve(cursor, end, arrayBytes, 8));
        if (!slot->entries || !slot->clips || !slot->shapeClips) return fail();
        // Needs the arrays just carved and sys->animationsPerModel, so it cannot move ahead of
        // either. It also gives the slot id -1, which zeroed memory would not.
        SlotReset(sys, slot);
    }
    // Every id starts unmapped: a zeroed map would name slot 0 for every id before the first load.
    sys->idMap = static_cast<int16_t*>(Carve(cursor, end, sizeof(int16_t) * mapSize, 2));
    if (!sys->idMap) return fail();
    for (int id = 0; id < mapSize; ++id) sys->idMap[id] = -1;
    sys->events = static_cast<CharacterAnimEffect*>(Carve(cursor, end, sizeof(CharacterAnimEffect) * eventCount, 4));
    if (!sys->events && eventCount > 0) return fail();
    // An empty event table reads as ended (a zeroed row would be an event of character 0).
    for (int e = 0; e < eventCount; ++e) sys->events[e].type = 0xFFFF;
    sys->typeTable = typeTable;
    // Published last, so a failed start does not leave s_sys pointing at half-built tables.
    s_sys = sys;
}

APICharacterSys* APICharacterSysGet() { return s_sys; }

void APICharacterSysReset() {
    if (s_sys) {
        // With no slot counted as permanent, the release below frees the clips and models of every
        // slot. It has to run before s_sys is cleared, since it works through that pointer.
        s_sys->permanentCount = 0;
        ReleaseNonPermanent();
    }
    s_sys = nullptr;
}

// Runs the release step of a load on its own. The system stays usable afterwards with its
// permanent models and animations.
void APICharacterStoreRewind() {
    if (s_sys) ReleaseNonPermanent();
}

// Null covers an id out of range, an id that is not loaded and a missing system, so callers need a
// single test.
APICharacterModel* APICharacterSlotOf(int id) {
    if (!s_sys || id < 0 || id >= s_sys->mapSize) return nullptr;
    const int slot = s_sys->idMap[id];
    return slot >= 0 && slot < s_sys->slotCount ? &s_sys->slots[slot] : nullptr;
}

// Chooses the reader by the file's first word. Packed data is carved from the cursor and must not
// be freed, while a keyed clip is the caller's to free with ZeAnimFree; *packed tells which one
// came back.
void* APICharacterClipLoad(const char* name, uint8_t** cursor, uint8_t* end, int* packed) {
    *packed = 0;
    const int word = ZeAnimFileFirstWord(name);
    if (word < 0) {
        ZE_ERROR("ZeAnimLoad : Failed to open animation file %s!", name);
        return nullptr;
    }
    if (word == ZE_ANIMDATA_FORMAT_OLD || word == ZE_ANIMDATA_FORMAT_NEW) {
        uint8_t* const before = *cursor;
        ZeAnimDataHeader* header = nullptr;
        ZeAnimDataRoot* root = word == ZE_ANIMDATA_FORMAT_OLD ? ZeAnimDataLoadBuff(name, cursor, end)
                                                              : ZeAnimDataLoadBuff2(name, cursor, end, &header);
        if (!root) return nullptr;
        // The data loaded but has no record to return, so its memory is handed back before
        // failing.
        if (root->count < 1) {
            ZE_ERROR("ZeAnimLoad : %s holds no animation", name);
            *cursor = before;
            return nullptr;
        }
        *packed = 1;
        // A packed file is treated as a single clip: its first record is the one returned, and any
        // further records are not reached from here.
        return ZeAnimDataRecord(root, 0);
    }
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) {
        ZE_ERROR("ZeAnimLoad : Failed to open animation file %s!", name);
        return nullptr;
    }
    ZeAnim* clip = ZeAnimRead(file);
    ZeFileClose(file);
    // Passes on null when the read failed; the file has been closed by then either way.
    return clip;
}

// Steps through the list two bytes at a time and reports the pair's number, not its byte offset.
// In the list 7, 1, 12, 0, 255, id 12 is found at index 1. A null list holds nothing.
int APICharacterListFind(const uint8_t* list, int id, int* index) {
    for (int i = 0; list && list[2 * i] != kListEnd; ++i) {
        if (list[2 * i] == id) {
            if (index) *index = i;
            return 1;
        }
    }
    if (index) *index = -1;
    return 0;
}

int APICharacterLoadModels(const uint8_t* list, int permanent, uint8_t** cursor, uint8_t* end, int loadAnimations) {
    APICharacterSys* sys = s_sys;
    if (!sys || !list) return 0;
    // The keep flag spares the earlier models for a single load. It is cleared straight after, so
    // the next load releases them again unless it is set anew.
    if (!sys->keep) ReleaseNonPermanent();
    sys->keep = 0;
    const ZeCharacterHooks& hooks = ZeHooks.character;
    // Drops to 0 when an id is skipped, while the remaining ids still load. The caller learns that
    // something is missing, but not which id.
    int all = 1;
    char folder[kPathSize], path[2 * kPathSize];
    for (const uint8_t* pair = list; pair[0] != kListEnd; pair += 2) {
        if (sys->loadedCount >= sys->slotCount) {
            ZE_ERROR("APICharacterLoadModels: all %d model slots are in use", sys->slotCount);
            return 0;
        }
        const int id = pair[0];
        if (id >= sys->mapSize) {
            ZE_ERROR("APICharacterLoadModels: character id %d is beyond the map's %d", id, sys->mapSize);
            all = 0;
            continue;
        }
        const char* typeFolder = hooks.typeFolder ? hooks.typeFolder(sys->typeTable, id) : nullptr;
        const char* modelName = hooks.typeModelName ? hooks.typeModelName(sys->typeTable, id) : nullptr;
        if (!typeFolder || !modelName) {
            all = 0;
            continue;
        }
        std::snprintf(folder, sizeof folder, "chars\\%s\\", typeFolder);
        APICharacterModel* slot;
        // An id listed twice, or still mapped from an earlier load, reuses its slot and can only
        // gain animations it lacks.
        const bool isNew = sys->idMap[id] < 0;
        if (isNew) {
            ZE_TRACE("Load new model");
            // The count moves on at the end of the pass, so if the model fails to load, the next
            // id takes this same slot.
            slot = &sys->slots[sys->loadedCount];
            SlotReset(sys, slot);
            std::snprintf(path, sizeof path, "%s%s.ghg", folder, modelName);
            slot->model = ZeHGobjLoad(path, cursor, end);
            if (!slot->model) {
                ZE_WARNING("APICharacterLoadModels: cannot load the model \"%s\"; character id %d goes without", path, id);
                all = 0;
                continue;
            }
            // Marks which of the first 16 joints the model has, and APICharacterEvents reads the
            // marks before using a joint. A model with 10 joints gets ones in values 0 to 9 and
            // zeros in 10 to 15.
            for (int i = 0; i < 16; ++i) slot->values[i] = i < slot->model->jointCount ? 1u : 0u;
        } else {
            ZE_TRACE("Model already loaded");
            slot = &sys->slots[sys->idMap[id]];
        }
        // A zero second byte in the pair asks for the model without its animations.
        if (loadAnimations && pair[1]) {
            const CharacterAnimEntry* rows = hooks.typeAnimations ? hooks.typeAnimations(sys->typeTable, id) : nullptr;
            LoadAnimations(slot, rows, folder, permanent, cursor, end);
        }
        if (isNew) {
            slot->id = static_cast<int16_t>(id);
            // Mapped once the model is in place, so a failed load leaves the id unmapped and
            // APICharacterSlotOf returns null for it.
            sys->idMap[id] = static_cast<int16_t>(sys->loadedCount);
            if (permanent) {
                ++sys->permanentCount;
                // ReleaseNonPermanent asks the type table for this mark as well as checking the
                // slot range, so without it the id would lose its mapping at the next release.
                if (hooks.typeSetPermanent) hooks.typeSetPermanent(sys->typeTable, id);
            }
            ++sys->loadedCount;
        }
    }
    return all;
}

// ---------------------------------------------------------------------------------------------------
// Poses and root motion.

namespace {

// Weight 0 gives the first vector and 1 the second. From 2 to 6 at weight 0.25 the result is 3.
ZeVec3 Blend(const ZeVec3& first, const ZeVec3& second, float weight) {
    return {first.x + (second.x - first.x) * weight, first.y + (second.y - first.y) * weight,
            first.z + (second.z - first.z) * weight};
}

// Poses one clip of the slot.
void PoseSingle(const APICharacterModel* slot, int animSlot, float time, ZeMtx* joints, const ZePoseOverride* overrides,
                int overrideCount, APICharacterPoseUser* user) {
    const CharacterAnimEntry* entry = EntryOf(slot, animSlot);
    // Both halves get the same entry and time because the root-motion rule reads two entries even
    // when one clip is posed.
    user->entries[0] = user->entries[1] = entry;
    user->times[0] = user->times[1] = time;
    // Packed clips report their root position through the callback, which fills in the draw
    // state's motion. The keyed pose builder takes no callback, so a keyed clip leaves that motion
    // as it was.
    if (IsPacked(entry)) {
        PoseOneAnim(slot->model, static_cast<const ZeAnimPacked*>(ClipOf(slot, animSlot)), time, joints, overrides,
                    overrideCount,
                    (entry->flags & CHARANIMENTRY_ROOT_MOTION_B) ? APICharacterRootMotionB : APICharacterRootMotionA,
                    user);
    } else {
        PoseOneAnimOld(slot->model, static_cast<const ZeAnim*>(ClipOf(slot, animSlot)), time, joints, overrides,
                       overrideCount);
    }
}

// Poses two clips of the slot blended; 0 when their forms differ.
int PoseTwo(const APICharacterModel* slot, int slotA, float timeA, int slotB, float timeB, float weight, ZeMtx* joints,
            const ZePoseOverride* overrides, int overrideCount, APICharacterPoseUser* user) {
    const CharacterAnimEntry* a = EntryOf(slot, slotA);
    const CharacterAnimEntry* b = EntryOf(slot, slotB);
    // The two forms have separate pose builders, so a mixed pair cannot be blended. Nothing has
    // been written yet at this point, and the caller is free to pose another way.
    if (IsPacked(a) != IsPacked(b)) return 0;
    user->entries[0] = a;
    user->entries[1] = b;
    user->times[0] = timeA;
    user->times[1] = timeB;
    if (IsPacked(a)) {
        PoseBlendAnims(slot->model, static_cast<const ZeAnimPacked*>(ClipOf(slot, slotA)), timeA,
                       static_cast<const ZeAnimPacked*>(ClipOf(slot, slotB)), timeB, weight, joints, overrides,
                       overrideCount, APICharacterRootMotion, user);
    } else {
        PoseBlendAnimsOld(slot->model, static_cast<const ZeAnim*>(ClipOf(slot, slotA)), timeA,
                          static_cast<const ZeAnim*>(ClipOf(slot, slotB)), timeB, weight, joints, overrides,
                          overrideCount);
    }
    return 1;
}

}  // namespace

// The blend's elapsed time over its length: 0 shows slot 1 alone and 1 shows slot 2 alone. With
// 0.25 elapsed of 1.0 the weight is 0.25, and a blend of zero length reads as 0 instead of
// dividing.
float APICharacterBlendWeight(const CharacterAnimState* anim) {
    return anim->blendDenominator != 0.0f ? anim->blendNumerator / anim->blendDenominator : 0.0f;
}

// Tries an explicit pair first, then a running blend, then the single playing slot. When none can
// be posed the joints get the bind pose and the result is 0, so a zero result with a valid model
// still leaves usable joints.
int APICharacterPose(APICharacterModel* slot, CharacterAnimState* anim, APICharacterDrawState* draw, ZeMtx* joints,
                     const ZePoseOverride* overrides, int overrideCount) {
    if (!slot || !slot->model || !joints) return 0;
    APICharacterPoseUser user = {draw, anim, {nullptr, nullptr}, {0.0f, 0.0f}};
    int posed = 0;
    if (!anim) {
        posed = 0;
    } else if (anim->pairB != -1) {
        // Both clips of an explicit pair are sampled at the same time, time1. If either clip is
        // missing there is no single-clip fallback, and the bind pose is used.
        if (ClipOf(slot, anim->pairA) && ClipOf(slot, anim->pairB))
            posed = PoseTwo(slot, anim->pairA, anim->time1, anim->pairB, anim->time1, anim->pairWeight, joints,
                            overrides, overrideCount, &user);
    } else if (anim->blendFlag) {
        if (ClipOf(slot, anim->slot1) && ClipOf(slot, anim->slot2))
            posed = PoseTwo(slot, anim->slot1, anim->time1, anim->slot2, anim->time2, APICharacterBlendWeight(anim),
                            joints, overrides, overrideCount, &user);
        // When the blend cannot be made, the incoming clip is preferred to the outgoing one.
        // APICharacterEvents picks its clip in the same order, so the events belong to the pose
        // shown.
        if (!posed && ClipOf(slot, anim->slot2)) {
            PoseSingle(slot, anim->slot2, anim->time2, joints, overrides, overrideCount, &user);
            posed = 1;
        } else if (!posed && ClipOf(slot, anim->slot1)) {
            PoseSingle(slot, anim->slot1, anim->time1, joints, overrides, overrideCount, &user);
            posed = 1;
        }
    } else if (ClipOf(slot, anim->fallbackSlot)) {
        PoseSingle(slot, anim->fallbackSlot, anim->fallbackTime, joints, overrides, overrideCount, &user);
        posed = 1;
    }
    if (!posed) PoseBind(slot->model, joints);
    // An explicit pair lasts one draw.
    if (anim && !(s_sys && s_sys->keepPair)) anim->pairB = -1;
    return posed;
}

namespace {

// The root-motion rule over the pose's first `entries` entries (1: a single animation, whose second
// entry's values are its first's, at weight 0; 2: the two blended entries).
void RootMotion(ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3* b, ZeVec3* out, float weight, int entries) {
    auto* pose = static_cast<APICharacterPoseUser*>(user);
    // Without a draw state there is nowhere to keep the last root position, so the root joint
    // stays as the pose builder left it.
    if (!pose || !pose->draw || !a) return;
    APICharacterDrawState* draw = pose->draw;
    const ZeVec3* positions[2] = {a, b ? b : a};
    ZeVec3 offsets[2], deltas[2];
    bool anyB = false;
    for (int e = 0; e < entries; ++e) {
        const CharacterAnimEntry* entry = pose->entries[e];
        const ZeVec3& position = *positions[e];
        const bool kindB = entry && (entry->flags & CHARANIMENTRY_ROOT_MOTION_B);
        anyB = anyB || kindB;
        if (IsPacked(entry)) {
            // If the time ran backwards or another entry took over, the old position belongs to a
            // different stretch of movement. Starting again from the present one gives a zero
            // step; going from frame 28 to frame 2, for example, does not throw the character
            // back.
            if (draw->lastTime[e] > pose->times[e] || draw->lastEntry[e] != entry) draw->lastRoot[e] = position;
            // The root's travel since the last pose goes into the character's motion. Height
            // counts as travel for kind B alone.
            deltas[e] = {position.x - draw->lastRoot[e].x, kindB ? position.y - draw->lastRoot[e].y : 0.0f,
                         position.z - draw->lastRoot[e].z};
            draw->lastRoot[e] = position;
            draw->lastTime[e] = pose->times[e];
            // What went into the motion is taken out of the pose, or the character would move
            // twice. Kind A keeps its height in the pose, and kind B keeps nothing.
            offsets[e] = {0.0f, kindB ? 0.0f : position.y, 0.0f};
        } else {
            // An entry that is not packed carries its whole position in the pose and gives no
            // motion. The huge last time makes a packed clip that follows start afresh, since its
            // time is bound to be smaller.
            deltas[e] = {0.0f, 0.0f, 0.0f};
            offsets[e] = position;
            draw->lastTime[e] = FLT_MAX;
        }
        draw->lastEntry[e] = entry;
    }
    // Copies the single entry's values across, so the blends below yield them at any weight.
    if (entries == 1) {
        offsets[1] = offsets[0];
        deltas[1] = deltas[0];
    }
    const ZeVec3 offset = Blend(offsets[0], offsets[1], weight);
    // Replaces the root's translation outright, so the travel the clip stored there does not show
    // in the pose.
    root->m[3][0] = offset.x;
    root->m[3][1] = offset.y;
    root->m[3][2] = offset.z;

    // The entries' own offsets, blended the same way, move the root.
    ZeVec3 entryOffsets[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (int e = 0; e < 2; ++e)
        if (pose->entries[e])
            entryOffsets[e] = {pose->entries[e]->rootOffset[0], pose->entries[e]->rootOffset[1],
                               pose->entries[e]->rootOffset[2]};
    const ZeVec3 entryOffset = Blend(entryOffsets[0], entryOffsets[1], weight);
    // The offset is added to what the vector already holds, and the root then moves by the total,
    // not by this offset alone.
    if (out) {
        out->x += entryOffset.x;
        out->y += entryOffset.y;
        out->z += entryOffset.z;
        root->m[3][0] += out->x;
        root->m[3][1] += out->y;
        root->m[3][2] += out->z;
    }

    for (int e = 0; e < 2; ++e) {
        // Turns the step from the clip's axes by the character's frame, so the motion follows the
        // way the character faces.
        if (draw->frame) {
            ZeVec3 turned;
            ZeVec3MtxRotate(&turned, &deltas[e], draw->frame);
            deltas[e] = turned;
        }
        // Done after the turn, because a tilted frame can turn level movement into height, which
        // an entry without the B flag must not give.
        if (!(pose->entries[e] && (pose->entries[e]->flags & CHARANIMENTRY_ROOT_MOTION_B))) deltas[e].y = 0.0f;
    }
    draw->motion = Blend(deltas[0], deltas[1], weight);
    // A motion of exactly zero would read as "no root motion": mark it as present.
    if (anyB) {
        // For kind B the mark goes on the height and is set whenever the height is zero, even if
        // there is level movement.
        if (draw->motion.y == 0.0f) draw->motion.y = 1e-11f;
    } else if (draw->motion.x == 0.0f && draw->motion.y == 0.0f && draw->motion.z == 0.0f) {
        draw->motion.x = 1e-11f;
    }
}

}  // namespace

// A single animation's entry (bit 9 of its flags chooses B, which the entry's own flags carry) takes the
// blended rule for one entry at weight 0. The single pose builder hands the root joint's rotation where
// the blended one hands its output vector: there is no output vector to add to.
void APICharacterRootMotionA(ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3*, ZeVec3*, float) {
    RootMotion(root, user, a, nullptr, nullptr, 0.0f, 1);
}

void APICharacterRootMotionB(ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3*, ZeVec3*, float) {
    RootMotion(root, user, a, nullptr, nullptr, 0.0f, 1);
}

void APICharacterRootMotion(ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3* b, ZeVec3* out, float weight) {
    RootMotion(root, user, a, b, out, weight, 2);
}

// ---------------------------------------------------------------------------------------------------
// Event windows.

namespace {

// Marks a height as unknown. APICharacterDrawStateInit writes the same number into both heights,
// so the two must stay equal.
constexpr float kNoHeight = 2000000.0f;
constexpr uint16_t kEventListEnd = 0xFFFF;

// Bits of an event row's flags. Some decide whether the row runs, others where it acts and how its
// effect is emitted; the speed bits are compared with the row's minValue and maxValue.
enum : uint32_t {
    EVENT_EMIT_COUNTED = 1u << 0,
    EVENT_ALWAYS = 1u << 2,
    EVENT_FRAME_RANGE = 1u << 3,
    EVENT_NEEDS_STATE_BIT = 1u << 4,
    EVENT_SKIP_ON_GROUND = 1u << 5,   // skips when the ground flag is clear
    EVENT_SKIP_OFF_GROUND = 1u << 6,  // skips when the ground flag is set
    EVENT_NEEDS_SECOND = 1u << 7,
    EVENT_NEEDS_TARGET = 1u << 10,
    EVENT_AVERAGE = 1u << 11,
    EVENT_AT_HEIGHT3 = 1u << 12,
    EVENT_HEIGHT1 = 1u << 13,
    EVENT_HEIGHT2 = 1u << 14,
    EVENT_MIN_SECOND_SPEED = 1u << 18,
    EVENT_MAX_SECOND_SPEED = 1u << 19,
    EVENT_MIN_FIRST_SPEED = 1u << 20,
    EVENT_MAX_FIRST_SPEED = 1u << 21,
    EVENT_VELOCITY = 1u << 22,
    EVENT_RATE_PER_SECOND = 1u << 23,
    EVENT_CALLBACK_LEFT = 1u << 24,
    EVENT_CALLBACK_RIGHT = 1u << 25,
    EVENT_JOINT_MATRIX = 1u << 26,
};
constexpr uint32_t kEventCallbacks = EVENT_CALLBACK_LEFT | EVENT_CALLBACK_RIGHT;

bool ConditionsHold(const CharacterAnimEffect& row, const APICharacterDrawState* draw) {
    const uint32_t f = row.flags;
    // With no draw state the remaining conditions cannot be tested and count as met, but a row
    // that wants a callback is turned down.
    if (!draw) return !(f & kEventCallbacks);
    if ((f & EVENT_NEEDS_TARGET) && draw->target == -1) return false;
    if ((f & EVENT_NEEDS_STATE_BIT) && !(draw->stateBits & 0x02)) return false;
    if ((f & EVENT_SKIP_OFF_GROUND) && draw->onGround) return false;
    if ((f & EVENT_SKIP_ON_GROUND) && !draw->onGround) return false;
    if ((f & EVENT_NEEDS_SECOND) && !draw->secondFlag) return false;
    // Callback rows need both the sound permission and the same state bit that
    // EVENT_NEEDS_STATE_BIT tests.
    if ((f & kEventCallbacks) && (!draw->canPlaySounds || !(draw->stateBits & 0x02))) return false;
    return true;
}

}  // namespace

bool APICharacterEventWindow(const CharacterAnimEffect& row, const CharacterAnimState* anim, float time) {
    if (row.flags & EVENT_ALWAYS) return true;
    const float start = row.frame, end = row.frame2;
    if (row.flags & EVENT_FRAME_RANGE) {
        // A range whose end lies before its start runs over the loop point. From 25 to 5 it holds
        // at frames 27 and 3 but not at 10.
        if (end > 1.0f && end < start) return time >= start || time <= end;
        // An end of 1 or less means the range has no end: start 10 with end 0 holds from frame 10
        // onwards.
        return time >= start && (end <= 1.0f || (end > start && time <= end));
    }
    const float prev = anim->previousTime;
    const bool looping = anim->animFlags & CHARANIM_LOOPING;
    if (anim->animFlags & CHARANIM_WRAPPED) {
        if (time < start || (looping && prev < time)) return prev >= start;
        return false;
    }
    // A plain step fires when it passes the start. For start 10, the step from 9.5 to 10.5 fires
    // and the next one, from 10.5, does not. An event at frame 1 fires on the first step of a clip
    // that begins there.
    if (time > start) return prev <= start || (looping && prev > time);
    return looping && prev > time && prev <= start;
}

// Rates are per sixtieth of a second unless the flag makes them per second. Adding the random
// number before rounding down keeps the average right for fractions: a rate of 0.5 at a frame time
// of 1/60 gives one particle about half the time, assuming random lies between 0 and 1.
int APICharacterEventCount(float rate, uint32_t flags, float frameTime, float random) {
    const float perFrame = rate * frameTime * ((flags & EVENT_RATE_PER_SECOND) ? 1.0f : 60.0f);
    return static_cast<int>(std::floor(perFrame + random));
}

void APICharacterEvents(APICharacterModel* slot, APICharacterDrawState* draw, const CharacterAnimState* anim,
                        const ZeMtx* joints, const ZeMtx* world, const CharacterAnimEffect* events, int noEvents,
                        APICharacterEventCallback callback, void* callbackData) {
    if (noEvents || !events || !slot || !slot->model || !anim) return;
    int current;
    float time;
    if (anim->blendFlag) {
        if (ClipOf(slot, anim->slot2))
            current = anim->slot2, time = anim->time2;
        else if (ClipOf(slot, anim->slot1))
            current = anim->slot1, time = anim->time1;
        else
            return;
    } else {
        // With no clip in the playing slot the character shows its bind pose, and no events run.
        if (!ClipOf(slot, anim->fallbackSlot)) return;
        current = anim->fallbackSlot, time = anim->fallbackTime;
    }
    const ZeCharacterHooks& hooks = ZeHooks.character;
    const float frameTime = ZeAnimGetStep();
    // The mask and the slot's values cover 16 joints, which is also the room in the arrays below.
    const int joinable = slot->model->jointCount < 16 ? slot->model->jointCount : 16;
    // Rows of the system's own table stop at its end even without an end row.
    const CharacterAnimEffect* last = nullptr;
    // A table from elsewhere has no known length, so it must close with an end row.
    if (s_sys && s_sys->events && events >= s_sys->events && events < s_sys->events + s_sys->eventCount)
        last = s_sys->events + s_sys->eventCount;
    for (const CharacterAnimEffect* row = events; row != last && row->type != kEventListEnd; ++row) {
        // A row belongs to one character and one animation slot. During a blend, rows of the
        // outgoing clip are passed over as long as the incoming clip is loaded.
        if (row->type != static_cast<uint16_t>(slot->id) || row->slot != current) continue;
        if (!ConditionsHold(*row, draw)) continue;
        if (!APICharacterEventWindow(*row, anim, time)) continue;
        const uint32_t f = row->flags;

        // The positions: joints named by the locator mask (only joints the model has), in the world.
        ZeVec3 positions[16];
        int joint[16];
        int count = 0;
        if (!((f & EVENT_AT_HEIGHT3) && draw) && joints) {
            for (int i = 0; i < joinable; ++i) {
                // The hits are packed together and joint[] remembers where each came from. If the
                // mask names joints 1 and 3, positions 0 and 1 hold them and joint[] reads 1, 3.
                if (!(row->locators & (1u << i)) || !slot->values[i]) continue;
                const ZeVec3 local = {joints[i].m[3][0], joints[i].m[3][1], joints[i].m[3][2]};
                if (world)
                    ZeVec3MtxTransform(&positions[count], &local, world);
                else
                    positions[count] = local;
                joint[count++] = i;
            }
        }
        ZeVec3 point = {0.0f, 0.0f, 0.0f};
        if (count > 0) {
            if (f & EVENT_AVERAGE) {
                for (int k = 0; k < count; ++k) ZeVec3Add(&point, &point, &positions[k]);
                ZeVec3Scale(&point, &point, 1.0f / float(count));
            } else {
                point = positions[0];
            }
        } else if (draw && draw->position) {
            // With no joint to use, the event takes place at the character itself, and the flags
            // may swap in another height. A height marked unknown leaves the character's own.
            point = *draw->position;
            if ((f & EVENT_AT_HEIGHT3))
                point.y = draw->height3;
            else if ((f & EVENT_HEIGHT1) && draw->heights[0] != kNoHeight)
                point.y = draw->heights[0];
            else if ((f & EVENT_HEIGHT2) && draw->heights[1] != kNoHeight)
                point.y = draw->heights[1];
        }
        // A row with an averaged point, or with no joints, emits once at that point; otherwise
        // each joint emits for itself.
        const bool once = count == 0 || (f & (EVENT_AVERAGE | EVENT_AT_HEIGHT3));

        if ((f & kEventCallbacks) && callback) {
            const int left = (f & EVENT_CALLBACK_LEFT) ? 1 : 0;
            if (count == 0) {
                if (draw && draw->position) callback(callbackData, draw->position, left);
            } else {
                // Joints switched off in the draw state's mask get no callback, though they still
                // emit the row's effect.
                for (int k = 0; k < count; ++k)
                    if (draw && (draw->jointEnables & (1u << joint[k]))) callback(callbackData, &positions[k], left);
            }
        }
        if (draw) {
            // Bits are set before they are cleared, so a bit named in both fields ends up clear.
            // This happens before the speed tests, which hold back the effect alone.
            draw->eventBits = static_cast<uint8_t>((draw->eventBits | row->bitsOn) & ~row->bitsOff);
            if (count > 0 &&
                (((f & EVENT_SKIP_OFF_GROUND) && draw->onGround) || ((f & EVENT_SKIP_ON_GROUND) && !draw->onGround)))
                continue;
        }

        // A type of -1 means the row has no effect, but its callback, bits and sound still apply.
        bool effect = row->debrisType != -1;
        if (draw) {
            if ((f & EVENT_MIN_FIRST_SPEED) && draw->speeds[0] < row->minValue)
                effect = false;
            else if ((f & EVENT_MIN_SECOND_SPEED) && draw->speeds[1] < row->minValue)
                effect = false;
            if ((f & EVENT_MAX_FIRST_SPEED) && draw->speeds[0] > row->maxValue)
                effect = false;
            else if ((f & EVENT_MAX_SECOND_SPEED) && draw->speeds[1] > row->maxValue)
                effect = false;
        }
        if (effect && hooks.emitEffect) {
            int emitCount = 1;
            // Without this flag the effect is emitted with a count of 1. With it, a positive rate
            // gives the count; otherwise the fixed count is used, a negative one meaning 1 and
            // zero meaning no effect.
            if (f & EVENT_EMIT_COUNTED) {
                emitCount = row->particleRate > 0.0f
                                ? APICharacterEventCount(row->particleRate, f, frameTime, ZeRandFloat())
                                : row->particleCount;
                if (emitCount < 0) emitCount = 1;
                if (emitCount < 1) effect = false;
                // A chance out of 256, compared with 16 random bits: 128 becomes 32768 and lets
                // about half the emissions through. Zero turns the test off.
                if (effect && row->random && row->random * 256 < (ZeRandInt() & 0xFFFF)) effect = false;
            }
            if (effect) {
                if (once) {
                    hooks.emitEffect(row->debrisType, &point, emitCount, nullptr, nullptr);
                } else {
                    for (int k = 0; k < count; ++k) {
                        ZeVec3 velocity;
                        const ZeVec3* v = nullptr;
                        const ZeMtx* m = nullptr;
                        // The velocity runs from the character's previous position to the joint. A
                        // distance of 0.5 over a frame time of 1/60 gives 30 units a second, and
                        // the time test keeps a stopped frame from dividing by zero.
                        if ((f & EVENT_EMIT_COUNTED) && (f & EVENT_VELOCITY) && draw && draw->previousPosition &&
                            frameTime > 0.0f) {
                            ZeVec3Sub(&velocity, &positions[k], draw->previousPosition);
                            ZeVec3Scale(&velocity, &velocity, 1.0f / frameTime);
                            v = &velocity;
                        } else if ((f & EVENT_EMIT_COUNTED) && (f & EVENT_JOINT_MATRIX)) {
                            // Hands over the joint's own matrix, without the world matrix applied.
                            // Joints cannot be null here, because positions are gathered from
                            // them.
                            m = &joints[joint[k]];
                        }
                        hooks.emitEffect(row->debrisType, &positions[k], emitCount, v, m);
                    }
                }
            }
        }
        if (hooks.eventSound && draw && draw->position && row->sound != -1)
            hooks.eventSound(row->sound, draw->position);
    }
}

// ---------------------------------------------------------------------------------------------------
// The animation player.

namespace {
constexpr uint16_t kEntryCycle = 0x2;
constexpr float kClipRate = 30.0f;  // the frames per second the player's frame count assumes
}  // namespace

// Searches the type's table and not the loaded clips, so a slot can be returned that has no clip
// yet. The first matching row wins, and -1 means not found.
int CharacterAnimSlotFind(int id, const char* name) {
    if (!s_sys || !name || id < 0 || id >= s_sys->mapSize || !ZeHooks.character.typeAnimations) return -1;
    for (const CharacterAnimEntry* row = ZeHooks.character.typeAnimations(s_sys->typeTable, id); row && row->name;
         ++row)
        if (ZeStrICmp(row->name.get(), name) == 0) return row->slot;
    return -1;
}

// The length in frames, read from whichever form the entry says the clip has. Zero stands for no
// clip, which StepTime and CharacterAnimTimeRandom treat as nothing to play.
float APICharacterSlotLength(const APICharacterModel* slot, int animSlot) {
    const void* clip = slot ? ClipOf(slot, animSlot) : nullptr;
    if (!clip) return 0.0f;
    return IsPacked(slot->entries[animSlot]) ? static_cast<const ZeAnimPacked*>(clip)->frames
                                             : static_cast<const ZeAnim*>(clip)->length;
}

float APICharacterSlotSpeed(const APICharacterModel* slot, int animSlot) {
    const CharacterAnimEntry* entry = slot ? EntryOf(slot, animSlot) : nullptr;
    return entry ? entry->speed : 0.0f;
}

void CharacterAnimPlay(CharacterAnimState* anim, int animSlot) {
    if (!anim) return;
    // A request for -1 acts at once and rewinds the present clip to frame 1, where clips begin.
    // Other requests wait for the next CharacterAnimAdvance.
    if (animSlot == -1) {
        anim->fallbackTime = anim->time2 = anim->previousTime = 1.0f;
        return;
    }
    anim->reqSlot = static_cast<int16_t>(animSlot);
}

namespace {

// One clip's time moved on by frames: looping clips wrap (setting *wrapped), others stop at their end.
float StepTime(const APICharacterModel* slot, int animSlot, float time, float frames, bool* wrapped) {
    const CharacterAnimEntry* entry = EntryOf(slot, animSlot);
    // Scales the step for clips made at another rate: at 15 frames per second the clip moves half
    // a frame per player frame. A rate of zero means the standard one.
    const float rate = entry && entry->framesPerSecond > 0.0f ? entry->framesPerSecond / kClipRate : 1.0f;
    const float length = APICharacterSlotLength(slot, animSlot);
    time += frames * rate;
    // A missing or one-frame clip has nothing to step through. Leaving here also keeps the divisor
    // of the wrap below above zero.
    if (length <= 1.0f) return 1.0f;
    if (time >= length) {
        if (entry && (entry->flags & kEntryCycle)) {
            // Frames count from 1, so a clip of length 30 has a cycle of 29. Time 31.5 becomes 1 +
            // fmod(30.5, 29) = 2.5.
            time = 1.0f + std::fmod(time - 1.0f, length - 1.0f);
            *wrapped = true;
        } else {
            time = length;
        }
    }
    return time;
}

}  // namespace

void CharacterAnimAdvance(const APICharacterModel* slot, CharacterAnimState* anim, float frames, float speed,
                          float frameTime, float blendTime) {
    if (!slot || !anim) return;
    // Asking for the clip that is already playing changes nothing, so a caller may repeat its
    // request every frame without restarting the clip.
    if (anim->reqSlot >= 0 && anim->reqSlot != anim->playSlot) {
        const CharacterAnimEntry* entry = EntryOf(slot, anim->reqSlot);
        // The caller's blend time takes precedence over the entry's own. With neither above zero
        // the clip changes at once.
        const float blend = blendTime > 0.0f ? blendTime : entry ? entry->blendIn : 0.0f;
        const bool blendIn = SlotValid(anim->playSlot) && ClipOf(slot, anim->playSlot) && entry && blend > 0.0f;
        anim->prevSlot = anim->playSlot;
        anim->playSlot = anim->reqSlot;
        if (blendIn) {
            // The outgoing clip goes on from the frame it had reached. It must be copied before
            // the time is reset to 1 below, or the blend would start from the wrong pose.
            anim->slot1 = anim->prevSlot;
            anim->time1 = anim->fallbackTime;
            anim->blendNumerator = 0.0f;
            anim->blendDenominator = blend;
            anim->blendFlag = 1;
        } else {
            anim->blendFlag = 0;
        }
        anim->slot2 = anim->fallbackSlot = anim->playSlot;
        anim->time2 = anim->fallbackTime = anim->previousTime = 1.0f;
    }
    // A request is used up by one step, even when it named the clip already playing.
    anim->reqSlot = -1;
    anim->curSlot = anim->playSlot;
    // Both flags describe this step alone and are worked out afresh; the other bits of animFlags
    // are left as they are.
    anim->animFlags = static_cast<uint8_t>(anim->animFlags & ~(CHARANIM_WRAPPED | CHARANIM_LOOPING));
    const CharacterAnimEntry* entry = EntryOf(slot, anim->playSlot);
    if (entry && (entry->flags & kEntryCycle)) anim->animFlags |= CHARANIM_LOOPING;

    bool wrapped = false;
    const float step = frames * speed;
    // Saved before stepping, so APICharacterEventWindow can compare the times at the two ends of
    // the step.
    anim->previousTime = anim->fallbackTime;
    anim->fallbackTime = StepTime(slot, anim->playSlot, anim->fallbackTime, step, &wrapped);
    // The playing clip is also the incoming side of a blend. Keeping the two copies equal means
    // the pose does not jump when the blend ends and APICharacterPose turns to the fallback slot.
    anim->time2 = anim->fallbackTime;
    anim->slot2 = anim->fallbackSlot = anim->playSlot;
    if (wrapped) anim->animFlags |= CHARANIM_WRAPPED;
    if (anim->blendFlag) {
        // The outgoing clip's wrap is thrown away, because the wrapped flag has to describe the
        // playing clip that the events follow.
        bool outgoingWrapped = false;
        anim->time1 = StepTime(slot, anim->slot1, anim->time1, step, &outgoingWrapped);
        // Blends count in frameTime and not in clip frames, so playback speed does not alter their
        // length. The step that starts a blend already counts: a blend of 0.25 at 0.0625 a step is
        // drawn at weight 0.25 first and ends on the fourth step.
        anim->blendNumerator += frameTime;
        if (anim->blendNumerator >= anim->blendDenominator) anim->blendFlag = 0;
    }
}

void CharacterAnimTimeRandom(const APICharacterModel* slot, CharacterAnimState* anim) {
    if (!slot || !anim) return;
    const float length = APICharacterSlotLength(slot, anim->playSlot);
    if (length <= 1.0f) return;
    // Chooses a time from frame 1 up towards the last frame, so characters sharing a clip need not
    // move in step. The previous time is set as well, so the jump does not count as a step that
    // crossed events.
    anim->fallbackTime = anim->time2 = anim->previousTime = 1.0f + ZeRandFloat() * (length - 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Drawing.

namespace {

const ZeAnim* ShapeClipOf(const APICharacterModel* slot, int animSlot) {
    return SlotValid(animSlot) ? static_cast<const ZeAnim*>(slot->shapeClips[animSlot]) : nullptr;
}

// The blend-shape weights for this draw, one entry per layer of the model (the queue reads a layer's
// value by its number), shape 0 in the first: blending, the two slots' ".bsa" clips blended when both
// have one, else slot 2's, else slot 1's; not blending, the fallback slot's. Null without a clip.
const uint32_t* ShapeWeights(const APICharacterModel* slot, const CharacterAnimState* anim) {
    // Without an animation state there is no time to sample at, so the model is drawn without
    // shape weights.
    if (!anim) return nullptr;
    const int layerCount = slot->model->layerCount;
    if (!anim->blendFlag) {
        const ZeAnim* clip = ShapeClipOf(slot, anim->fallbackSlot);
        return clip ? PoseBlendShapeWeights(layerCount, nullptr, clip, anim->fallbackTime) : nullptr;
    }
    const ZeAnim* first = ShapeClipOf(slot, anim->slot1);
    const ZeAnim* second = ShapeClipOf(slot, anim->slot2);
    if (first && second)
        return PoseBlendShapeWeights2(layerCount, nullptr, first, anim->time1, second, anim->time2,
                                      APICharacterBlendWeight(anim));
    if (second) return PoseBlendShapeWeights(layerCount, nullptr, second, anim->time2);
    if (first) return PoseBlendShapeWeights(layerCount, nullptr, first, anim->time1);
    return nullptr;
}

}  // namespace

// Prepares in a fixed order: shape weights, pose, events, lighting, then the queueing. The events
// read the joints the pose has just written. A model outside the view skips all of it, so its
// events do not fire and its root motion is not updated.
int APICharacterDraw(APICharacterModel* slot, APICharacterDrawState* draw, CharacterAnimState* anim,
                     const APICharacterDrawArgs& args, ZeMtx* joints) {
    if (!s_sys || !slot || !slot->model || !joints) return 0;
    const ZeHGobj* model = slot->model;
    int result = 0;
    // A null matrix means there is nothing to draw, but the one-draw state at the end is still
    // cleared.
    bool visible = args.matrix != nullptr;
    if (visible && !args.noViewTest) {
        ZeVec3 box[2];
        std::memcpy(box, model->copiedValues + 8, sizeof box);  // the box minimum and maximum
        visible = ZeCameraClipBox(&box[0], &box[1], args.matrix, 0.0f, 0) != 0;
    }
    // The per-draw preparation: the layers to draw.
    const int layerCount = args.layers ? args.layerCount : 1;
    if (visible && layerCount > 0) {
        const uint32_t* shapeWeights = s_sys->suppress[0] ? nullptr : ShapeWeights(slot, anim);
        // With the pose suppressed, the joints are used as the caller filled them.
        if (!s_sys->suppress[1]) APICharacterPose(slot, anim, draw, joints, args.overrides, args.overrideCount);
        if (!args.noEvents && !s_sys->suppress[2])
            APICharacterEvents(slot, draw, anim, joints, args.matrix, args.events, 0, args.eventCallback,
                               args.eventData);
        if (ZeHooks.character.lighting) ZeHooks.character.lighting(args.character);
        result = ZeRndrHGobj(model, args.matrix, layerCount, args.layers, joints, shapeWeights);
        // The reflection reuses the same joints and weights, so events and root motion do not run
        // twice. It is left out while the shadow map is being drawn.
        if (args.reflection && ZeShadowMapPassDrawing() == 0) {
            ShadowReflectionBracket(1);
            result |= ZeRndrHGobj(model, args.reflection, layerCount, args.layers, joints, shapeWeights);
            ShadowReflectionBracket(0);
        }
    }
    // Suppressions last for one call, even one that drew nothing. The explicit pair is ended here
    // too, because APICharacterPose does so only when it runs.
    std::memset(s_sys->suppress, 0, sizeof s_sys->suppress);
    if (anim && !s_sys->keepPair) anim->pairB = -1;
    return result;
}

int APICharacterDrawObject(int id, CharacterAnimState* anim, APICharacterDrawState* draw, const ZeMtx* matrix,
                           const ZeMtx*, const ZeMtx* reflection, ZeMtx* locators, void* character, int,
                           int noViewTest) {
    APICharacterModel* slot = APICharacterSlotOf(id);
    if (!slot || !slot->model || !matrix) return 0;
    // The pose builders are not told the size of this array, so a model must not have more than
    // 256 joints. The next call overwrites the contents.
    static ZeMtx joints[256];  // the frame's poses, one character at a time (main thread)
    APICharacterDrawArgs args{};
    args.matrix = matrix;
    args.reflection = reflection;
    args.noViewTest = noViewTest;
    // An empty table is passed as null, which makes APICharacterEvents return at once.
    args.events = s_sys->eventCount > 0 ? s_sys->events : nullptr;
    args.character = character;
    if (draw && draw->overrides && draw->overrideCount > 0) {
        args.overrides = draw->overrides;
        args.overrideCount = draw->overrideCount;
    }
    const int drawn = APICharacterDraw(slot, draw, anim, args, joints);
    // The joints hold this character's pose only after a draw, so when nothing was drawn the
    // caller's locators are left untouched.
    if (drawn && locators) {
        const ZeHGobj* model = slot->model;
        for (int i = 0; i < APICHARACTER_OBJECT_LOCATORS; ++i) {
            // Locators the model lacks get the character's own matrix, so after a draw the caller
            // can read the full set of APICHARACTER_OBJECT_LOCATORS entries.
            if (i < model->locatorCount80)
                ZeHGobjLocatorWorldMatrix(model, i, matrix, joints, &locators[i], matrix);
            else
                locators[i] = *matrix;
        }
    }
    return drawn;
}

// Hands the meshes of one layer to func in their posed places without drawing them. Returns how
// many were listed, 0 also when an argument is missing or the layer is out of range.
int APICharacterMeshList(APICharacterModel* slot, CharacterAnimState* anim, const ZeMtx* matrix, int layer,
                         APICharacterMeshFunc func, void* data) {
    if (!slot || !slot->model || !matrix || !func) return 0;
    const ZeHGobj* model = slot->model;
    if (layer < 0 || layer >= model->layerCount || !model->layers) return 0;
    ZeMtx joints[256];
    const int keepPair = anim ? anim->pairB : -1;
    // Posed without a draw state, so the root-motion rule does nothing: no travel is recorded for
    // the character, and the root joint stays where the clip puts it.
    APICharacterPose(slot, anim, nullptr, joints, nullptr, 0);
    if (anim) anim->pairB = static_cast<int16_t>(keepPair);  // listing is not a draw: the pair stays
    const ZeHGobjLayer& entry = model->layers.get()[layer];
    int listed = 0;
    // Rigid tables have one entry per joint, some of them empty, and the table itself may be null.
    // A rigid mesh is placed by its joint and then by the character's matrix.
    for (const ZePtr32<ZeGobj>* table : {entry.rigid1.get(), entry.rigid2.get()}) {
        for (int j = 0; table && j < model->jointCount; ++j) {
            if (!table[j]) continue;
            ZeMtx world;
            ZeMtxMul(&world, &joints[j], matrix);
            func(data, table[j].get(), &world, j);
            ++listed;
        }
    }
    // A skinned mesh follows many joints, so it is given the character's matrix and joint number
    // -1.
    for (ZeGobj* skinned : {entry.skinned1.get(), entry.skinned2.get()}) {
        if (!skinned) continue;
        func(data, skinned, matrix, -1);
        ++listed;
    }
    return listed;
}

void APICharacterDrawStateInit(APICharacterDrawState* draw, const ZeVec3* position, const ZeVec3* previousPosition,
                               const ZeMtx* frame) {
    *draw = APICharacterDrawState{};
    // The cleared state would read as target 0 and heights of 0, so the values that mean "none"
    // are written explicitly.
    draw->target = -1;
    draw->heights[0] = draw->heights[1] = 2000000.0f;
    // The pointers are kept, not the values behind them. What they point to must outlive the draw
    // state, and the caller can move the character by changing it in place.
    draw->position = position;
    draw->previousPosition = previousPosition;
    draw->frame = frame;
}
