/*
 * Keeps the shared tables of part types, emitters and file slots, and the clock their emission
 * times are measured on. Enabling a slot restarts its emitters at the current clock; releasing it
 * empties its records and lowers the in-use counts. Slot calls, look-ups and resets take one
 * recursive lock, while the clock is atomic and is read without it.
 */
#include "actors/parts/parttypes.h"

#include <strings.h>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

constexpr float CLOCK_LIMIT = 900.0f;
constexpr float CLOCK_REBASE = 800.0f;
constexpr float FAR_AWAY = 1.0e9f;

PartTables s_tables;
// Written by the frame, read by a reader starting its emitters on the loader's worker.
std::atomic<float> s_clock{0.0f};

bool SlotValid(int slot) { return slot >= 0 && slot < PART_FILE_SLOTS; }

}  // namespace

// Takes no lock itself: the caller holds PartTablesLock for as long as it uses the tables.
PartTables* PartTablesGet() { return &s_tables; }

std::recursive_mutex& PartTablesLock() {
    static std::recursive_mutex lock;
    return lock;
}

void PartTypeClear(PartEmitterType* type) {
    // Zero does not mean none for instances, scene kinds, debris and sounds, so the empty markers
    // must be written after the zeroing.
    memset(static_cast<void*>(type), 0, sizeof *type);
    for (int i = 0; i < PART_TYPE_INSTANCES; ++i) {
        type->instances[i] = PART_INSTANCE_NONE;
        type->instanceScenes[i] = PART_SCENE_EMPTY;
    }
    type->trailDebris[0] = type->trailDebris[1] = -1;
    type->emitterDebris = type->impactDebris = type->dieDebris = -1;
    for (int32_t& sound : type->sounds) sound = -1;
}

void PartTypesReset() {
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    for (PartEmitterType& type : s_tables.types) PartTypeClear(&type);
    for (PartEmitter& emitter : s_tables.emitters) {
        memset(static_cast<void*>(&emitter), 0, sizeof emitter);
        emitter.type = -1;
    }
    for (PartFileSlot& slot : s_tables.slots) slot = PartFileSlot{};
    s_tables.typesInUse = s_tables.emittersInUse = 0;
}

int PartTypeFind(const char* name, int slot) {
    if (!name || !SlotValid(slot)) return -1;
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    for (int i = 0; i < PART_TYPES; ++i) {
        const PartEmitterType& type = s_tables.types[i];
        // Only the first 16 characters count, so a longer name finds a type that shares them.
        if (PartTypeInUse(type) && type.fileSlot == slot && strncasecmp(type.name, name, PART_NAME_SIZE) == 0) return i;
    }
    return -1;
}

int PartTypeHasSounds(const PartEmitterType& type) {
    for (int i = 0; i < PART_TYPE_SOUNDS; ++i)
        if (type.sounds[i] != -1 && type.soundControls[i] != 0) return 1;
    return 0;
}

void PartEmitterStart(int index, int) {
    if (index < 0 || index >= PART_EMITTERS) return;
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    PartEmitter& emitter = s_tables.emitters[index];
    if (emitter.type < 0 || emitter.type >= PART_TYPES) return;
    const PartEmitterType& type = s_tables.types[emitter.type];
    const float now = s_clock.load(std::memory_order_relaxed);
    const bool ticks = std::isfinite(type.emitsPerSecond) && type.emitsPerSecond > 0.0f;
    emitter.cyclesLeft = 0;
    emitter.cycleStart = now;
    emitter.cycleEnd = now - 1.0f;
    // Dated one interval back, so a full interval has already passed: at 4 a second and a clock of
    // 10, this is 9.75. A zero, negative or non-finite rate skips the division.
    emitter.lastEmission = ticks ? now - 1.0f / type.emitsPerSecond : now;
    emitter.sequence = 255;
    emitter.cameraDistance = FAR_AWAY;
    emitter.hasSounds = uint8_t(PartTypeHasSounds(type));
}

void PartFileSlotEnable(int slot) {
    if (!SlotValid(slot)) return;
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    if (!s_tables.slots[slot].inUse) return;
    s_tables.slots[slot].enabled = 1;
    // PartEmitterStart locks again under this hold, which works because the mutex is recursive.
    for (int e = 0; e < PART_EMITTERS; ++e)
        if (s_tables.emitters[e].type != -1 && s_tables.emitters[e].fileSlot == slot) PartEmitterStart(e, 0);
}

void PartFileSlotStop(int slot) {
    if (!SlotValid(slot)) return;
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    s_tables.slots[slot].enabled = 0;
}

void PartFileSlotRelease(int slot) {
    if (!SlotValid(slot)) return;
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    // Cleared records have fileSlot 0, so without the in-use test releasing slot 0 would count
    // empty ones down too.
    for (PartEmitterType& type : s_tables.types)
        if (PartTypeInUse(type) && type.fileSlot == slot) {
            PartTypeClear(&type);
            --s_tables.typesInUse;
        }
    for (PartEmitter& emitter : s_tables.emitters)
        if (emitter.type != -1 && emitter.fileSlot == slot) {
            emitter.type = -1;
            --s_tables.emittersInUse;
        }
    // Forgets the scene pointer without freeing the scene.
    s_tables.slots[slot] = PartFileSlot{};
}

float PartClock() { return s_clock.load(std::memory_order_relaxed); }

void PartClockReset() { s_clock.store(0.0f, std::memory_order_relaxed); }

// The load and the store are separate steps, so only one thread may advance the clock. Past the
// limit, 900.5 becomes 100.5 and an emission at 900.25 becomes 100.25, still 0.25 seconds ago.
void PartClockAdvance(float seconds) {
    const float now = s_clock.load(std::memory_order_relaxed) + seconds;
    if (now <= CLOCK_LIMIT) {
        s_clock.store(now, std::memory_order_relaxed);
        return;
    }
    // The clock and the emitters' times move together, so that a reader starting an emitter sees both
    // before or both after.
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    s_clock.store(now - CLOCK_REBASE, std::memory_order_relaxed);
    for (PartEmitter& emitter : s_tables.emitters) {
        emitter.lastEmission -= CLOCK_REBASE;
        emitter.cycleStart -= CLOCK_REBASE;
        emitter.cycleEnd -= CLOCK_REBASE;
    }
}
