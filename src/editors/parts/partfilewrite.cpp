/*
 * Turns the types and emitters of one file slot into the bytes of a PART file and stores them. One
 * encoder serves both for measuring and for writing: without a buffer it only adds up sizes. A
 * save first asks whether the slot would survive being read back, then encodes it into a local
 * buffer, both under one hold of the tables' lock, and stores the bytes after the lock is
 * released. The lock is recursive because the check takes it again inside the save.
 */
#include "editors/parts/partfilewrite.h"

#include <strings.h>
#include <cstring>
#include <mutex>

#include "actors/parts/partfile.h"
#include "actors/parts/parttypes.h"
#include "editors/objects/storedbytes.h"
#include "engine/core/zeerror.h"
#include "game/world/worldinfo.h"

// An emitter takes 12 bytes of position, 16 of name and 6 of rotation, 34 in all. The header's
// buffer maximum is built from the same two sizes, so a layout change has to reach both places.
static_assert(PART_FILE_TYPE_BYTES == 170 && PART_FILE_EMITTER_BYTES == 34, "the writer's record sizes");

namespace {

// Little-endian values appended to a buffer; with no room left it only counts.
class Writer {
public:
    // A null buffer forces the capacity to 0, so no value ever fits and memcpy is never reached.
    Writer(uint8_t* buffer, int capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}
    void Bytes(const void* data, int size) {
        if (size_ + size <= capacity_) memcpy(buffer_ + size_, data, size_t(size));
        // The size grows even when the bytes were left out. Once one value does not fit, no later,
        // smaller one can slip in behind it, and Size() still tells the full length needed.
        size_ += size;
    }
    void Int(int32_t value) { Bytes(&value, 4); }
    void Float(float value) { Bytes(&value, 4); }
    void Floats(const float* values, int count) {
        for (int i = 0; i < count; ++i) Float(values[i]);
    }
    void Shorts(const int16_t* values, int count) {
        for (int i = 0; i < count; ++i) Bytes(&values[i], 2);
    }
    void Byte(uint8_t value) { Bytes(&value, 1); }
    // 16 bytes: the name's characters, zero-padded.
    void Name(const char* name) {
        char field[PART_NAME_SIZE] = {};
        // strnlen stops at 16, so a name that fills the whole field needs no terminator and
        // nothing behind it is read.
        memcpy(field, name, strnlen(name, PART_NAME_SIZE));
        Bytes(field, PART_NAME_SIZE);
    }
    int Size() const { return size_; }

private:
    uint8_t* buffer_;
    int capacity_;
    int size_ = 0;
};

// The order and width of these calls are the file format: there are no tags or padding, so moving
// one line shifts every field after it. The instance arrays are written whole, whatever
// instanceCount says, which keeps each record the same length.
void WriteType(Writer& w, const PartEmitterType& type) {
    w.Name(type.name);
    w.Shorts(type.instances, PART_TYPE_INSTANCES);
    w.Bytes(type.instanceScenes, PART_TYPE_INSTANCES);
    w.Byte(type.instanceCount);
    w.Byte(type.distribution);
    w.Float(type.life);
    w.Float(type.emitterVelocity);
    w.Float(type.gravity);
    w.Float(type.emitsPerSecond);
    w.Float(type.bounce);
    w.Floats(type.randomStart, 3);
    w.Floats(type.randomEmit, 3);
    w.Float(type.onTime);
    w.Float(type.randomOnTime);
    w.Float(type.offTime);
    w.Float(type.randomOffTime);
    w.Shorts(type.baseRotation, 3);
    w.Shorts(type.rotationVariation, 3);
    w.Bytes(&type.flags, 4);
    w.Int(type.trailDebris[0]);
    w.Int(type.trailDebris[1]);
    w.Float(type.trailRate[0]);
    w.Float(type.trailRate[1]);
    w.Int(type.emitterDebris);
    w.Int(type.impactDebris);
    w.Int(type.dieDebris);
    for (int32_t sound : type.sounds) w.Int(sound);
    w.Bytes(type.soundControls, PART_TYPE_SOUNDS);
    w.Float(type.cutOffRadius);
}

bool InSlot(const PartEmitterType& type, int slot) { return PartTypeInUse(type) && type.fileSlot == slot; }

// Writes the file: the slot's records, or an empty list for slot -1.
int Encode(const PartTables& tables, int slot, uint8_t* buffer, int capacity) {
    Writer w(buffer, capacity);
    w.Int(PART_FILE_WRITE_VERSION);
    int types = 0;
    // The count stands before the records in the file, so the table is walked twice with the same
    // test; the two tests must stay alike or the count would not match.
    for (const PartEmitterType& type : tables.types) types += InSlot(type, slot);
    w.Int(types);
    for (const PartEmitterType& type : tables.types)
        if (InSlot(type, slot)) WriteType(w, type);
    int emitters = 0;
    for (const PartEmitter& emitter : tables.emitters) emitters += emitter.type != -1 && emitter.fileSlot == slot;
    w.Int(emitters);
    for (const PartEmitter& emitter : tables.emitters) {
        if (emitter.type == -1 || emitter.fileSlot != slot) continue;
        w.Floats(&emitter.position.x, 3);
        // The type's current name: a renamed type's emitters follow it.
        const bool typed = emitter.type >= 0 && emitter.type < PART_TYPES;
        // The file links an emitter to its type by name, not by index. An index outside the table
        // has no type to ask, so the emitter's own copy of the name is used.
        w.Name(typed ? tables.types[emitter.type].name : emitter.typeName);
        w.Shorts(emitter.rotation, 3);
    }
    return w.Size();
}

}  // namespace

int PartPlayedSlot() {
    const int slot = WorldInfo ? WorldInfo->emitterSet : -1;
    return slot >= 0 && slot < PART_FILE_SLOTS ? slot : -1;
}

int PartFileEncode(int slot, uint8_t* buffer, int capacity) {
    if (slot < 0 || slot >= PART_FILE_SLOTS) return -1;
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    const int size = Encode(*PartTablesGet(), slot, nullptr, 0);
    // The first pass gives the exact size, for example 12 + 170 + 34 = 216 bytes for one type with
    // one emitter. A return above the capacity therefore means that nothing was written.
    if (buffer && capacity < size) {
        ZE_ERROR("PartFileEncode: slot %d needs %d bytes, the buffer holds %d", slot, size, capacity);
        return size;
    }
    if (buffer) Encode(*PartTablesGet(), slot, buffer, capacity);
    return size;
}

const char* PartFileSlotRefusal(int slot) {
    if (slot < 0 || slot >= PART_FILE_SLOTS) return "no such slot";
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    const PartTables& tables = *PartTablesGet();
    if (tables.slots[slot].dropped > 0) return "its load dropped records that a save would lose";
    for (int i = 0; i < PART_TYPES; ++i) {
        const PartEmitterType& type = tables.types[i];
        if (!InSlot(type, slot)) continue;
        if (!PartTypeHasInstance(type)) return "a type has no instance";
        if (type.name[0] == '\0') return "a type has no name";
        // Comparing only with earlier entries tests each pair once. Equal names matter because
        // emitters in the file find their type by name.
        for (int j = 0; j < i; ++j)
            if (InSlot(tables.types[j], slot) && strncasecmp(tables.types[j].name, type.name, PART_NAME_SIZE) == 0)
                return "two types have the same name";
    }
    return nullptr;
}

int PartFileWrite(const char* path, int list) {
    if (!path) return 0;
    const int slot = list == 0 ? 0 : PartPlayedSlot();
    uint8_t bytes[PART_FILE_ENCODE_MAX];
    int size = 0;
    {
        // The check and the bytes come from one state of the tables.
        const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
        // Slot -1, a level list without a played slot, has nothing to check and goes on to be
        // encoded as an empty list of 12 bytes: the version and two zero counts.
        if (slot >= 0) {
            if (const char* reason = PartFileSlotRefusal(slot)) {
                ZE_ERROR("PartFileWrite: %s: slot %d is not saved: %s", path, slot, reason);
                return 0;
            }
        }
        size = Encode(*PartTablesGet(), slot, bytes, int(sizeof bytes));
    }
    return StoredFileWrite(path, bytes, size, "PartFileWrite");
}
