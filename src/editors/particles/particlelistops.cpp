// The Particle Positioner's operations on the type and placement tables: adding, copying, naming,
// deleting and moving types between lists, and placing, copying, moving and turning placements. Every
// change that a live emitter keeps a copy of reaches it through its setter.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlefiles.h"
#include "editors/particles/particlepositioner.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeerror.h"
#include "engine/pc/zepad.h"
#include "game/world/worldinfo.h"

namespace {

// ParticlePlacementNearest compares this squared, so a placement counts as within reach up to a
// squared distance of 4.
constexpr float PICK_RADIUS = 2.0f;
constexpr int TURN_STEP = 1024;  // a sixty-fourth of a turn
constexpr float SHIFT_STEP = 0.1f;

// The lowest free type entry from 1 up, or -1 when the table is full (reported).
int FreeTypeEntry(const char* what) {
    // Callers hold the debris lock from this search until Publish, because the entry found is not
    // reserved: it stays free until its pointer is stored.
    const DebrisTables& d = DebrisSys;
    if (ParticleListState.typesLoaded >= d.typeCount) {
        ZE_WARNING("%s - the type table is full (%d types)", what, d.typeCount);
        return -1;
    }
    // Entry 0 is never handed out, since ParticleTypeNew copies it as the starting values of a new
    // type.
    for (int i = 1; i < d.typeCount; ++i)
        if (!DebrisTypeGet(i)) return i;
    ZE_WARNING("%s - the type table has no free entry", what);
    return -1;
}

// Publishes a type filled in its entry.
void Publish(int entry) {
    // The release store comes after the entry is filled, so a thread that loads the pointer with
    // acquire order also sees the finished fields. Storing it earlier could show a half-written
    // type.
    DebrisSys.typeList[entry].store(&DebrisSys.types[entry], std::memory_order_release);
    ++ParticleListState.typesLoaded;
}

// With snap on, a coordinate goes to the nearest half unit: 1.3 doubles to 2.6, rounds to 3 and
// gives 1.5. roundf takes ties away from zero, so -0.25 becomes -0.5.
float Snapped(float v) { return ParticlePositioner.snap ? roundf(v * 2.0f) * 0.5f : v; }

ZeVec3 SnappedPoint(const ZeVec3* point) { return ZeVec3{Snapped(point->x), Snapped(point->y), Snapped(point->z)}; }

// Takes any index, so callers can pass a selection of -1 directly. A placement still waiting for
// its emitter counts as used; only DEBRIS_NO_EMITTER marks a free record.
bool Used(int index) {
    return index >= 0 && index < DEBRIS_PLACEMENTS &&
           ParticleListState.placements[index].emitter != DEBRIS_NO_EMITTER;
}

// A free placement record, or -1 when all 512 are used (reported).
int FreePlacement(const char* what) {
    ParticleLists& s = ParticleListState;
    // The count only spares the scan when the table is full; the emitter field decides which
    // record is free.
    if (s.placementCount < DEBRIS_PLACEMENTS)
        for (int i = 0; i < DEBRIS_PLACEMENTS; ++i)
            if (s.placements[i].emitter == DEBRIS_NO_EMITTER) return i;
    ZE_WARNING("%s - the placement table is full (%d placements)", what, int(DEBRIS_PLACEMENTS));
    return -1;
}

// Takes a free record filled from the model at the point, counts it and starts its emitter.
int PlacementTake(int index, const DebrisPlacement& model, const ZeVec3& at) {
    ParticleLists& s = ParticleListState;
    DebrisPlacement& p = s.placements[index];
    p = model;
    p.position = at;
    // A model taken from another placement brings that placement's emitter handle along.
    // Overwriting it keeps two records from sharing one emitter, and the waiting mark also makes
    // this record used before it is started.
    p.emitter = DEBRIS_PLACEMENT_WAITING;
    ++s.placementCount;
    ParticlePlacementStart(&p);
    if (p.listSlot < PARTICLE_LIST_SLOTS) s.slots[p.listSlot].active = 1;
    return index;
}

}  // namespace

int ParticleLevelSlot() {
    ParticleLists& s = ParticleListState;
    if (!WorldInfo) {
        ZE_WARNING("ParticleLevelSlot - no world is played");
        return -1;
    }
    const int played = WorldInfo->particlePlacementSet;
    // Slots 0 and 1 belong to the General and Char lists, so a Level list can only live from slot
    // 2 up. A world that already names such a slot keeps it.
    if (played >= 2 && played < PARTICLE_LIST_SLOTS) return played;
    // The lock spans the search and the claim, so no other holder of it can take the same slot in
    // between.
    DebrisLockGuard lock;
    for (int i = 2; i < PARTICLE_LIST_SLOTS; ++i) {
        if (s.slots[i].inUse) continue;
        // The world owns the slot from now on: it starts, releases and clears it like a loaded list.
        s.slots[i] = ParticleListSlot{1, EditorLevelScene, 1, 0};
        s.currentLevel = i;
        // Both fields name the same slot, so the world's types and its placements belong to one
        // list.
        WorldInfo->particlePlacementSet = WorldInfo->debrisTypeSet = i;
        return i;
    }
    ZE_WARNING("ParticleLevelSlot - every Level list slot is taken");
    return -1;
}

// Asking for the Level kind is more than a lookup: it may claim a free slot for the played world.
// Kinds without a slot, such as the clipboard, give -1.
int ParticleListKindSlot(int kind) {
    switch (kind) {
        case PARTICLE_LIST_GENERAL: return 0;
        case PARTICLE_LIST_CHAR: return 1;
        case PARTICLE_LIST_LEVEL: return ParticleLevelSlot();
        default: return -1;
    }
}

// A type entering a list takes the list's slot, which is in use from then on.
static int JoinList(DebrisType* t, int kind) {
    const int slot = ParticleListKindSlot(kind);
    // Failing before anything is written leaves the type in the list it came from.
    if (slot < 0) return 0;
    // The kind and the slot change together because the writer matches a Level type on both; a
    // type with only one of them right would be left out of the save.
    t->list = uint8_t(kind);
    t->listSlot = uint8_t(slot);
    ParticleListState.slots[slot].inUse = 1;
    return 1;
}

int ParticleTypeNew() {
    const int kind = ParticlePositioner.listKind;
    // Tested before an entry is filled, because the result of JoinList further down is not looked
    // at. For the Level kind this call also claims the slot that JoinList then finds.
    if (ParticleListKindSlot(kind) < 0) return -1;
    DebrisLockGuard lock;
    const int entry = FreeTypeEntry("Add Effect");
    if (entry < 0) return -1;
    DebrisType* t = &DebrisSys.types[entry];
    *t = DebrisSys.types[0];
    // The struct copy above also took the template's render block and attachments. They are reset
    // before publishing so that the new type does not name another type's block.
    t->renderBlock = nullptr;
    for (int16_t& a : t->attached) a = -1;
    memset(t->name, 0, sizeof t->name);
    snprintf(t->name, sizeof t->name, "New%d", entry);
    JoinList(t, kind);
    Publish(entry);
    ParticlePositioner.currentType = entry;
    DebrisTypeUpdateBudget(entry);
    return entry;
}

// The copy keeps the source's list and slot, so it joins the source's list without a call to
// JoinList.
int ParticleTypeCopy() {
    const DebrisType* source = DebrisTypeGet(ParticlePositioner.currentType);
    if (!source) return -1;
    DebrisLockGuard lock;
    const int entry = FreeTypeEntry("Copy Effect");
    if (entry < 0) return -1;
    DebrisType* t = &DebrisSys.types[entry];
    *t = *source;
    t->renderBlock = nullptr;
    for (int16_t& a : t->attached) a = -1;
    char base[13] = {};
    memcpy(base, source->name, 12);
    // Formatted whole, then cut to the 15 characters the name holds.
    char name[32];
    // The number is padded to three places: base "Smoke" and entry 7 give "Smoke  7". Twelve
    // characters of base plus three of number fill the 15 exactly.
    snprintf(name, sizeof name, "%s%3d", base, entry);
    memset(t->name, 0, sizeof t->name);
    memcpy(t->name, name, strnlen(name, 15));
    Publish(entry);
    ParticlePositioner.currentType = entry;
    return entry;
}

void ParticleTypeDelete(int type) {
    if (!DebrisTypeGet(type)) return;
    ParticleTypeFree(type);
    // FreeTypeEntry hands out the lowest free entry again, so an index kept here could soon name a
    // different type.
    if (ParticlePositioner.currentType == type) ParticlePositioner.currentType = -1;
    if (ParticlePositioner.clipboard == type) ParticlePositioner.clipboard = -1;
}

int ParticleTypeNameTaken(int type, const char* name) {
    char wanted[16] = {};
    // Cut to 15 characters as ParticleTypeNameSet stores it, so names that differ only later count
    // as equal: "ExplosionLargeRed" and "ExplosionLargeRing" both become "ExplosionLargeR". A null
    // name is compared as an empty one.
    strncpy(wanted, name ? name : "", 15);
    for (int i = 1; i < DebrisSys.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (t && i != type && strncmp(t->name, wanted, 16) == 0) return 1;
    }
    return 0;
}

void ParticleTypeNameSet(int type, const char* name) {
    DebrisType* t = DebrisTypeGet(type);
    if (!t || !name) return;
    DebrisLockGuard lock;
    memset(t->name, 0, sizeof t->name);
    strncpy(t->name, name, 15);
    // Placements carry their own copy of the type's name, which the list writer falls back on when
    // the type's entry is no longer in use, so a rename has to reach them too.
    for (DebrisPlacement& p : ParticleListState.placements)
        if (p.emitter != DEBRIS_NO_EMITTER && p.type == type) memcpy(p.typeName, t->name, sizeof p.typeName);
}

void ParticleTypeCut() {
    DebrisType* t = DebrisTypeGet(ParticlePositioner.currentType);
    // The clipboard holds one type, and a second cut is refused until it is pasted or emptied.
    if (!t || ParticlePositioner.clipboard != -1) return;
    // Only the list kind changes. The type stays in its table entry, so placements keep their
    // index to it, but a save of the General, Char or Level list no longer includes it.
    t->list = PARTICLE_LIST_CLIPBOARD;
    ParticlePositioner.clipboard = ParticlePositioner.currentType;
}

void ParticleTypePaste() {
    DebrisType* t = DebrisTypeGet(ParticlePositioner.clipboard);
    if (!t) return;
    // The pasted type belongs to the new list's slot: it is saved and freed with that list.
    if (!JoinList(t, ParticlePositioner.listKind)) return;
    // Reached only once the type has joined a list; a paste that finds no slot leaves it on the
    // clipboard.
    ParticlePositioner.clipboard = -1;
}

void ParticleClipboardEmpty() {
    const int clipboard = ParticlePositioner.clipboard;
    if (clipboard == -1) return;
    const int current = ParticlePositioner.currentType;
    ParticlePositioner.currentType = clipboard;
    ParticleTypeDelete(clipboard);
    // With clipboard 7 and current type 3, the current type ends as 3 again; if both were 7, it
    // ends as -1.
    ParticlePositioner.currentType = current == clipboard ? -1 : current;
    // ParticleTypeDelete returns early when the entry holds no type, so the clipboard is cleared
    // here for that case as well.
    ParticlePositioner.clipboard = -1;
}

void ParticleOrphansDelete() {
    for (int i = 0; i < DEBRIS_PLACEMENTS; ++i) {
        const DebrisPlacement& p = ParticleListState.placements[i];
        // An orphan is a record in use whose type index is -1.
        if (p.emitter != DEBRIS_NO_EMITTER && p.type == -1) ParticlePlacementDelete(i);
    }
    if (!Used(ParticlePositioner.selected)) ParticlePositioner.selected = -1;
    {
        DebrisLockGuard lock;  // a level list committing on the worker sets it too
        ParticleListState.orphanCount = 0;
    }
    ParticlePlacementsRefresh(1.0f);
}

void ParticlePlacementsReset() { ParticlePlacementsRestart(); }

// Makes the list's lowest entry the current type, or none when the list is empty. Choosing the
// kind already shown returns early and so keeps the current type.
void ParticleEffectListSet(int kind) {
    if (kind == ParticlePositioner.listKind) return;
    ParticlePositioner.listKind = uint8_t(kind);
    ParticlePositioner.currentType = -1;
    for (int i = 1; i < DebrisSys.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (t && t->list == kind) {
            ParticlePositioner.currentType = i;
            break;
        }
    }
}

void ParticleEditorSave() { ParticleListSave(ParticlePositioner.listKind); }

void ParticleEditorLoadAll() {
    ParticleListsLoadAll();
    // The reload frees and refills records: nothing the editor held may name a freed one.
    ParticlePositioner.selected = -1;
    if (!DebrisTypeGet(ParticlePositioner.currentType)) ParticlePositioner.currentType = -1;
    if (!DebrisTypeGet(ParticlePositioner.clipboard)) ParticlePositioner.clipboard = -1;
}

int ParticlePlacementAdd(const ZeVec3* point) {
    const int type = ParticlePositioner.currentType;
    const DebrisType* t = DebrisTypeGet(type);
    if (!t || !point) {
        ZE_TRACE("ParticlePlacementAdd - no current type: nothing placed");
        return -1;
    }
    const int slot = ParticleLevelSlot();
    if (slot < 0) return -1;
    DebrisLockGuard lock;
    const int index = FreePlacement("ParticlePlacementAdd");
    if (index < 0) return -1;
    DebrisPlacement model{};
    model.type = type;
    memcpy(model.typeName, t->name, sizeof model.typeName);
    model.switchId = -1;
    model.bounceFactor = 0.9f;
    model.priority = DebrisPriorityOf(t);
    // The placement belongs to the played level's slot even when its type is a General or Char
    // one, and it is saved with the Level list by this slot.
    model.listSlot = uint8_t(slot);
    ParticlePositioner.selected = PlacementTake(index, model, SnappedPoint(point));
    return index;
}

// Keeps the source's type, rotations, switch and bounce values, with only the position and emitter
// new. Unlike ParticlePlacementAdd it leaves the selection alone, so the caller can keep the
// original selected for several copies.
int ParticlePlacementCopy(int from, const ZeVec3* point) {
    if (!Used(from) || !point) return -1;
    DebrisLockGuard lock;
    const int index = FreePlacement("ParticlePlacementCopy");
    if (index < 0) return -1;
    return PlacementTake(index, ParticleListState.placements[from], SnappedPoint(point));
}

void ParticlePlacementMove(int index, const ZeVec3* point) {
    if (!Used(index) || !point) return;
    DebrisPlacement& p = ParticleListState.placements[index];
    p.position = SnappedPoint(point);
    // A waiting placement has no emitter to tell; the new position stays in its record, which
    // ParticlePlacementStart is given later.
    if (DebrisEmitterGet(p.emitter)) DebrisEmitterSetPosition(p.emitter, p.position.x, p.position.y, p.position.z);
}

int ParticlePlacementNearest(const ZeVec3* point) {
    if (!point) return -1;
    int best = -1;
    float bestDistance = PICK_RADIUS * PICK_RADIUS;
    for (int i = 0; i < DEBRIS_PLACEMENTS; ++i) {
        const DebrisPlacement& p = ParticleListState.placements[i];
        if (p.emitter == DEBRIS_NO_EMITTER) continue;
        const float dx = p.position.x - point->x, dy = p.position.y - point->y, dz = p.position.z - point->z;
        const float distance = dx * dx + dy * dy + dz * dz;
        // Starting from the squared radius makes this one test both the range check and the
        // search: an offset of (1, 1, 1) gives 3 and is picked, (2, 1, 0) gives 5 and is not.
        // Between equal distances the later record wins.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void ParticlePlacementNudge(int index, int direction) {
    if (!Used(index)) return;
    DebrisPlacement& p = ParticleListState.placements[index];
    // Each call takes a single direction, so one of the two factors is 0; the pad code calls once
    // for each d-pad bit held in a diagonal.
    const int across = direction == ZE_PAD_RIGHT ? 1 : direction == ZE_PAD_LEFT ? -1 : 0;
    const int upward = direction == ZE_PAD_UP ? 1 : direction == ZE_PAD_DOWN ? -1 : 0;
    const int32_t h = p.emitter;
    const bool live = DebrisEmitterGet(h) != nullptr;
    switch (ParticlePositioner.dpadMode) {
        case PARTICLE_DPAD_EMITTER_ROTATE:
            // The angles are 16-bit and wrap by the cast: 64512 + 1024 comes to 0, and 0 - 1024 to
            // 64512, so turning goes round without limits.
            p.emitRotation[0] = uint16_t(p.emitRotation[0] + across * TURN_STEP);
            p.emitRotation[1] = uint16_t(p.emitRotation[1] + upward * TURN_STEP);
            if (live) DebrisEmitterSetRotation(h, p.emitRotation[0], p.emitRotation[1]);
            break;
        case PARTICLE_DPAD_GRAVITY_ROTATE:
            p.rotation[0] = uint16_t(p.rotation[0] + across * TURN_STEP);
            p.rotation[1] = uint16_t(p.rotation[1] + upward * TURN_STEP);
            if (live) DebrisEmitterSetTilt(h, p.rotation[0], p.rotation[1], p.rotation[2]);
            break;
        case PARTICLE_DPAD_OFFSET:
            // These steps run along the world's x and z axes whatever the camera faces, and skip
            // snapping, so a placement can be set off the half-unit grid.
            p.position.x += float(across) * SHIFT_STEP;
            p.position.z += float(upward) * SHIFT_STEP;
            if (live) DebrisEmitterSetPosition(h, p.position.x, p.position.y, p.position.z);
            break;
        case PARTICLE_DPAD_REFLECTIONS:
            p.planeOffset += float(upward) * SHIFT_STEP;
            p.bounceWords[1] = uint16_t(p.bounceWords[1] + across * TURN_STEP);
            // The setter takes the four bounce values at once, so those this step left alone are
            // passed again from the record.
            if (live) DebrisEmitterSetBounce(h, p.bounceWords[0], p.bounceWords[1], p.planeOffset, p.bounceFactor);
            break;
        default: break;
    }
}

void ParticleLiveCounts(int* emitters, int* particles) {
    int liveEmitters = 0, liveParticles = 0;
    for (const DebrisPlacement& p : ParticleListState.placements) {
        const DebrisEmitter* e = DebrisEmitterGet(p.emitter);
        const DebrisType* t = e ? DebrisTypeGet(e->type) : nullptr;
        if (!t) continue;
        ++liveEmitters;
        // A particle's age must be measured on its own type's clock, because births are compared
        // with that time.
        const float now = DebrisSys.clocks[DebrisTypeClock(t)];
        for (int b = 0; b < e->blockCount && b < DEBRIS_EMITTER_BLOCKS; ++b) {
            const DebrisBlock* block = e->blocks[b];
            if (!block) continue;
            const DebrisParticle* slots = block->Slots();
            for (int k = 0; k < block->slotCount; ++k) {
                // Age is counted in steps: born at 10.0 with a rate of 20, a particle is 10 steps
                // old at 10.5. It is live from 0 up to but not including DEBRIS_STEPS, so a birth
                // still to come gives a negative age and is not counted.
                const float age = (now - slots[k].birth) * slots[k].ageRate;
                liveParticles += age >= 0.0f && age < float(DEBRIS_STEPS);
            }
        }
    }
    if (emitters) *emitters = liveEmitters;
    if (particles) *particles = liveParticles;
}

void ParticleTypeEmittersRemake(int type) {
    if (!DebrisTypeGet(type)) return;
    DebrisLockGuard lock;
    for (DebrisPlacement& p : ParticleListState.placements) {
        // Placements without a live emitter are passed over, as they have nothing to replace.
        if (p.type != type || !DebrisEmitterGet(p.emitter)) continue;
        int32_t h = p.emitter;
        DebrisEmitterRelease(&h);
        // Set to waiting and not to DEBRIS_NO_EMITTER, which would mark the record as free and
        // lose the placement.
        p.emitter = DEBRIS_PLACEMENT_WAITING;
        ParticlePlacementStart(&p);
    }
}
