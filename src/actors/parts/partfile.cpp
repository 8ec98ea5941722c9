/*
 * Reads a PART file in two stages, so that a bad file leaves the shared tables alone. ReadPath
 * loads the bytes and ReadImage has Parse read them through a Reader into a Staged copy, checking
 * as it goes. Only when the whole file has passed does Commit take the tables lock, choose or
 * release a slot, copy the types and then the emitters that name them. The public functions differ
 * just in where the bytes come from and whether a slot is asked for.
 */
#include "actors/parts/partfile.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "actors/parts/parttypes.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"

namespace {

// Keeps the type by name, because its index in the tables is not known until Commit has placed the
// types.
struct StagedEmitter {
    ZeVec3 position;
    char typeName[PART_NAME_SIZE + 1];
    int16_t rotation[3];
};

// What a file holds, checked: the records the tables may take and the counts of all of them.
struct Staged {
    int version;
    // Both counts are the file's own and may exceed the arrays below; only the records that fit
    // are kept there.
    int typeCount;
    int emitterCount;
    PartEmitterType types[PART_TYPES];
    StagedEmitter emitters[PART_EMITTERS];
};

// A cursor over the bytes whose failure sticks: after the first one, reads take nothing and
// numbers come back as 0, so callers can read field after field and ask Failed at the end.
class Reader {
public:
    Reader(const uint8_t* bytes, int size, const char* name)
        : start_(bytes), at_(bytes), end_(bytes + size), name_(name) {}

    bool Failed() const { return failed_; }
    // The record that the following reads belong to, for reports.
    void Record(const char* kind, int index) {
        kind_ = kind;
        index_ = index;
    }
    // Reports the first failure and swallows later ones, which would only follow from it. The
    // result is false in each case, so a caller can return it directly.
    bool Fail(const char* field, const char* what) {
        if (failed_) return false;
        failed_ = true;
        if (index_ >= 0)
            ZE_ERROR("PartFileRead: %s: %s %d, %s: %s (at byte %d)", name_, kind_, index_, field, what,
                     int(at_ - start_));
        else
            ZE_ERROR("PartFileRead: %s: %s: %s (at byte %d)", name_, field, what, int(at_ - start_));
        return false;
    }
    bool Take(void* out, int size, const char* field) {
        if (failed_) return false;
        // Compares sizes rather than forming at_ + size, which could point past the buffer. A read
        // that does not fit leaves the position where it was.
        if (end_ - at_ < size) return Fail(field, "the file ends inside it");
        // Fields lie unaligned in the file, so they are copied bytewise instead of being read
        // through a cast pointer.
        memcpy(out, at_, size_t(size));
        at_ += size;
        return true;
    }
    int32_t Int(const char* field) {
        int32_t value = 0;
        Take(&value, 4, field);
        return value;
    }
    float Float(const char* field) {
        float value = 0;
        // Stops NaN and infinity here, so that times, rates and positions reach the tables finite.
        if (Take(&value, 4, field) && !std::isfinite(value)) Fail(field, "not a finite number");
        return value;
    }
    void Floats(float* out, int count, const char* field) {
        for (int i = 0; i < count; ++i) out[i] = Float(field);
    }
    void Shorts(int16_t* out, int count, const char* field) {
        for (int i = 0; i < count; ++i) Take(&out[i], 2, field);
    }
    uint8_t Byte(const char* field) {
        uint8_t value = 0;
        Take(&value, 1, field);
        return value;
    }
    // A 16-byte name, kept with a terminating zero.
    void Name(char* out, const char* field) {
        // The destination needs PART_NAME_SIZE + 1 bytes, since a name may fill all 16 in the file
        // without a zero of its own.
        Take(out, PART_NAME_SIZE, field);
        out[PART_NAME_SIZE] = '\0';
    }
    // A debris type, sound or similar index: -1 none or a non-negative index.
    int32_t Index(const char* field) {
        const int32_t value = Int(field);
        if (!failed_ && value < -1) Fail(field, "a negative index other than -1");
        return value;
    }
    // Checks that count records of size bytes follow.
    bool Room(int64_t count, int size, const char* field) {
        if (failed_) return false;
        if (count < 0) return Fail(field, "a negative count");
        // The count is 64 bits wide, so the product cannot overflow: even 2147483647 * 170 fits.
        // Three types need 510 bytes.
        if (count * size > end_ - at_) return Fail(field, "its records run past the end of the file");
        return true;
    }
    long Left() const { return long(end_ - at_); }

private:
    const uint8_t* start_;
    const uint8_t* at_;
    const uint8_t* end_;
    const char* name_;
    const char* kind_ = "";
    // -1 means that the reads belong to no record, and Fail then names the field alone.
    int index_ = -1;
    bool failed_ = false;
};

// The order of the reads is the file layout, and their sizes must add up to PART_FILE_TYPE_BYTES,
// which Parse uses to check the room. Clearing first gives a set value to the fields that the file
// does not hold.
void ReadType(Reader& r, PartEmitterType* type) {
    PartTypeClear(type);
    r.Name(type->name, "name");
    r.Shorts(type->instances, PART_TYPE_INSTANCES, "instances");
    for (int16_t instance : type->instances)
        if (!r.Failed() && instance < PART_INSTANCE_NONE) r.Fail("instances", "a negative instance other than -1");
    // Scene kinds are taken unchecked; SpawnOne refuses an unknown one when the instance is
    // picked.
    r.Take(type->instanceScenes, PART_TYPE_INSTANCES, "instance scenes");
    type->instanceCount = r.Byte("instance count");
    // SpawnOne picks an index below this count, so a larger one would read past the instances
    // array.
    if (!r.Failed() && type->instanceCount > PART_TYPE_INSTANCES) r.Fail("instance count", "above 8");
    type->distribution = r.Byte("distribution");
    if (!r.Failed() && type->distribution > PART_DISTRIBUTION_SEQUENTIAL) r.Fail("distribution", "unknown");
    type->life = r.Float("life");
    type->emitterVelocity = r.Float("emitter velocity");
    type->gravity = r.Float("gravity");
    type->emitsPerSecond = r.Float("emits per second");
    type->bounce = r.Float("bounce");
    r.Floats(type->randomStart, 3, "random start");
    r.Floats(type->randomEmit, 3, "random emit");
    type->onTime = r.Float("on time");
    type->randomOnTime = r.Float("random on time");
    type->offTime = r.Float("off time");
    type->randomOffTime = r.Float("random off time");
    r.Shorts(type->baseRotation, 3, "base rotation");
    r.Shorts(type->rotationVariation, 3, "rotation variation");
    r.Take(&type->flags, 4, "flags");
    type->trailDebris[0] = r.Index("trail 1 debris");
    type->trailDebris[1] = r.Index("trail 2 debris");
    type->trailRate[0] = r.Float("trail 1 rate");
    type->trailRate[1] = r.Float("trail 2 rate");
    type->emitterDebris = r.Index("emitter debris");
    type->impactDebris = r.Index("impact debris");
    type->dieDebris = r.Index("die debris");
    for (int32_t& sound : type->sounds) sound = r.Index("sounds");
    r.Take(type->soundControls, PART_TYPE_SOUNDS, "sound controls");
    for (uint8_t control : type->soundControls)
        if (!r.Failed() && control > PART_SOUND_CONTINUOUS) r.Fail("sound controls", "unknown control");
    type->cutOffRadius = r.Float("cut-off radius");
}

void ReadEmitter(Reader& r, StagedEmitter* emitter) {
    // Writes y and z through the address of x, which relies on the three lying next to each other.
    r.Floats(&emitter->position.x, 3, "position");
    r.Name(emitter->typeName, "type name");
    r.Shorts(emitter->rotation, 3, "rotation");
}

// Reads and checks the whole file. -> 0 when it is bad (reported).
int Parse(Reader& r, Staged* staged) {
    staged->version = r.Int("version");
    if (r.Failed()) return 0;
    // The version is only checked and traced: versions 1 to 10 are read with the same layout.
    if (staged->version < PART_FILE_VERSION_MIN || staged->version > PART_FILE_VERSION_MAX)
        return r.Fail("version", "outside 1 to 10");
    staged->typeCount = r.Int("type count");
    // Checked before the loop, so a wild count fails at once. Within the largest file at most 6168
    // types can pass.
    if (!r.Room(staged->typeCount, PART_FILE_TYPE_BYTES, "type count")) return 0;
    for (int i = 0; i < staged->typeCount && !r.Failed(); ++i) {
        r.Record("type", i);
        // Records beyond the table size are still read, to check them and to reach the emitters
        // behind them, but land in a throwaway.
        PartEmitterType surplus;
        ReadType(r, i < PART_TYPES ? &staged->types[i] : &surplus);
    }
    // Without this a bad emitter count would be reported under the last type.
    r.Record("", -1);
    staged->emitterCount = r.Int("emitter count");
    if (!r.Room(staged->emitterCount, PART_FILE_EMITTER_BYTES, "emitter count")) return 0;
    for (int i = 0; i < staged->emitterCount && !r.Failed(); ++i) {
        r.Record("emitter", i);
        StagedEmitter surplus;
        ReadEmitter(r, i < PART_EMITTERS ? &staged->emitters[i] : &surplus);
    }
    r.Record("", -1);
    // The sizes must match exactly: 2 types and 3 emitters make 12 + 340 + 102 = 454 bytes.
    if (!r.Failed() && r.Left() > 0) r.Fail("end", "bytes after the last record");
    return !r.Failed();
}

int FreeSlot(const PartTables& tables, int levelList) {
    // Slot 0 is given out even while in use; a plain read then adds its records to those already
    // there.
    if (levelList == 0) return 0;
    for (int slot = 1; slot < PART_FILE_SLOTS; ++slot)
        if (!tables.slots[slot].inUse) return slot;
    return -1;
}

// Takes what fits into the tables, in one step under their lock: into the given slot after releasing
// its records (a reload; the slot keeps its enabled flag), or into the slot a read picks (slot -1). ->
// the slot, -1 when none was free.
int Commit(const Staged& staged, const char* name, int levelList, ZeGScn* scene, int wanted) {
    // Held to the end, so other holders of the lock never see a slot released but not yet filled.
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    PartTables& tables = *PartTablesGet();
    const int slot = wanted >= 0 ? wanted : FreeSlot(tables, levelList);
    if (slot < 0) {
        ZE_WARNING("PartFileRead: %s: every file slot is in use (%d); the file is not read", name, PART_FILE_SLOTS - 1);
        return -1;
    }
    // Both values are saved before the release, so they do not depend on what it resets in the
    // slot.
    const bool reload = wanted >= 0 && tables.slots[slot].inUse;
    const uint8_t enabled = tables.slots[slot].enabled;
    if (wanted >= 0) PartFileSlotRelease(slot);
    int dropped = 0;

    // Counted after the release, so the entries a reload has just given up are available to it.
    const int typeRoom = PART_TYPES - tables.typesInUse;
    const int typesTaken = staged.typeCount < typeRoom ? staged.typeCount : typeRoom;
    int types = 0;
    int next = 0;
    for (int i = 0; i < typesTaken; ++i) {
        while (next < PART_TYPES && PartTypeInUse(tables.types[next])) ++next;
        if (next == PART_TYPES) break;
        PartEmitterType& type = tables.types[next];
        type = staged.types[i];
        // A record without a first instance stays free: the file's own rule for an empty record.
        if (!PartTypeHasInstance(type)) {
            // The entry is emptied again and next stays put, so the following record tries the
            // same entry.
            PartTypeClear(&type);
            ++dropped;
            continue;
        }
        type.inUse = 1;
        type.fileSlot = uint8_t(slot);
        type.list = uint8_t(levelList ? 1 : 0);
        ++tables.typesInUse;
        ++types;
    }
    if (staged.typeCount > typesTaken) {
        ZE_WARNING("PartFileRead: %s: %d of its %d types dropped: the type table holds %d", name,
                   staged.typeCount - typesTaken, staged.typeCount, PART_TYPES);
        dropped += staged.typeCount - typesTaken;
    }

    const int emitterRoom = PART_EMITTERS - tables.emittersInUse;
    const int emittersTaken = staged.emitterCount < emitterRoom ? staged.emitterCount : emitterRoom;
    int emitters = 0;
    for (int i = 0; i < emittersTaken; ++i) {
        const StagedEmitter& source = staged.emitters[i];
        // Works only once the types are in. An emitter whose type was dropped above finds no match
        // and is dropped as well.
        const int type = PartTypeFind(source.typeName, slot);
        if (type < 0) {
            ZE_WARNING("PartFileRead: %s: emitter %d names the type \"%s\", which the file does not hold", name, i,
                       source.typeName);
            ++dropped;
            continue;
        }
        int index = 0;
        while (index < PART_EMITTERS && tables.emitters[index].type != -1) ++index;
        if (index == PART_EMITTERS) break;
        PartEmitter& emitter = tables.emitters[index];
        // Wipes what an earlier emitter left in the entry, such as its sequence and period times.
        memset(static_cast<void*>(&emitter), 0, sizeof emitter);
        emitter.position = source.position;
        emitter.type = type;
        memcpy(emitter.typeName, source.typeName, sizeof emitter.typeName);
        for (int axis = 0; axis < 3; ++axis) emitter.rotation[axis] = source.rotation[axis];
        emitter.fileSlot = uint8_t(slot);
        ++tables.emittersInUse;
        ++emitters;
        // Called last, as it gets only the index and the entry must be complete by then.
        PartEmitterStart(index, 0);
    }
    if (staged.emitterCount > emittersTaken) {
        ZE_WARNING("PartFileRead: %s: %d of its %d emitters dropped: the emitter table holds %d", name,
                   staged.emitterCount - emittersTaken, staged.emitterCount, PART_EMITTERS);
        dropped += staged.emitterCount - emittersTaken;
    }

    PartFileSlot& record = tables.slots[slot];
    record.inUse = 1;
    record.scene = scene;
    record.dropped = dropped;
    // A reload keeps the flag the slot had. Otherwise slot 0 is switched on at once, and another
    // slot keeps the flag found there.
    record.enabled = reload ? enabled : uint8_t(slot == 0 ? 1 : enabled);
    ZE_TRACE("PartFileRead: %s: version %d, %d types, %d emitters into slot %d", name, staged.version, types, emitters,
             slot);
    return slot;
}

// Reads the file's bytes: null when it is missing, too big or unreadable (reported).
uint8_t* LoadBytes(const char* path, int* size) {
    const ZeFileHandle file = ZeFileOpen(path, ZE_FILE_READ);
    if (!file) {
        ZE_WARNING("PartFileRead: cannot open %s", path);
        return nullptr;
    }
    *size = ZeFileSize(file);
    // Tested before the allocation, so an oversized file costs no memory.
    if (*size > PART_FILE_MAX_BYTES) {
        ZeFileClose(file);
        ZE_ERROR("PartFileRead: %s: %d bytes, more than a PART file holds (%d)", path, *size, PART_FILE_MAX_BYTES);
        return nullptr;
    }
    uint8_t* bytes = *size > 0 ? static_cast<uint8_t*>(ZE_ALLOC(*size)) : nullptr;
    // An empty file or a failed allocation counts as 0 bytes read and ends in the error below. On
    // success the caller owns the buffer and frees it with ZE_FREE.
    const int read = bytes ? ZeFileRead(file, bytes, *size) : 0;
    ZeFileClose(file);
    if (*size <= 0 || read != *size) {
        ZE_ERROR("PartFileRead: cannot read %s (%d of %d bytes)", path, read, *size);
        if (bytes) ZE_FREE(bytes);
        return nullptr;
    }
    return bytes;
}

// A wanted slot of -1 leaves the choice to Commit; a slot of 0 or more is released and refilled.
int ReadImage(const uint8_t* bytes, int size, const char* name, int levelList, ZeGScn* scene, int wanted) {
    if (!name) name = "(memory)";
    if (!bytes || size < 0) return -1;
    if (size > PART_FILE_MAX_BYTES) {
        ZE_ERROR("PartFileRead: %s: %d bytes, more than a PART file holds (%d)", name, size, PART_FILE_MAX_BYTES);
        return -1;
    }
    // The block is not initialised: Commit reads only the counts and records that Parse has
    // written, and runs only if Parse succeeded.
    Staged* staged = static_cast<Staged*>(ZE_ALLOC(int(sizeof(Staged))));
    if (!staged) return -1;
    Reader reader(bytes, size, name);
    const int slot = Parse(reader, staged) ? Commit(*staged, name, levelList, scene, wanted) : -1;
    ZE_FREE(staged);
    return slot;
}

int ReadPath(const char* path, int levelList, ZeGScn* scene, int wanted) {
    if (!path) return -1;
    int size = 0;
    uint8_t* bytes = LoadBytes(path, &size);
    if (!bytes) return -1;
    const int slot = ReadImage(bytes, size, path, levelList, scene, wanted);
    // The tables hold copies of the records, so the file's bytes can go as soon as ReadImage
    // returns.
    ZE_FREE(bytes);
    return slot;
}

bool SlotValid(int slot) { return slot >= 0 && slot < PART_FILE_SLOTS; }

}  // namespace

int PartFileReadImage(const uint8_t* bytes, int size, const char* name, int levelList, ZeGScn* scene) {
    return ReadImage(bytes, size, name, levelList, scene, -1);
}

int PartFileRead(const char* path, int levelList, ZeGScn* scene) { return ReadPath(path, levelList, scene, -1); }

int PartFileReloadImage(const uint8_t* bytes, int size, const char* name, int levelList, ZeGScn* scene, int slot) {
    // A slot outside the table turns into -1, so the reload becomes a plain read instead of
    // failing.
    return ReadImage(bytes, size, name, levelList, scene, SlotValid(slot) ? slot : -1);
}

int PartFileReload(const char* path, int levelList, ZeGScn* scene, int slot) {
    return ReadPath(path, levelList, scene, SlotValid(slot) ? slot : -1);
}
