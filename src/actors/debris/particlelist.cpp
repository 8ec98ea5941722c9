// The particle list reader: ".ptl" files into the type table, the placement table and the list slots.
#include "actors/debris/particlelist.h"

#include <cmath>
#include <cstring>

#include "actors/debris/debris.h"
#include "actors/debris/debristime.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/core/zemissing.h"
#include "frontend/audio/audio.h"
#include "game/world/worldinfo.h"

// Turns particle list bytes into live type and placement tables and ties the placements to running
// emitters. A load first walks the whole file without touching a table, then copies types and
// placements in under the debris lock, so a malformed file leaves nothing half loaded. Loaded
// placements wait until a start call creates their emitters; release and restart move them between
// waiting and running, and clearing a slot frees its placements and types. A placement finds its
// type by name, which lets it outlive the type as an orphan and be bound again later.
ParticleLists ParticleListState;

namespace {

// Little-endian reads from memory that never pass the end: a read past it fails the reader and gives 0.
struct Reader {
    // The memory is borrowed: whoever builds the reader must keep it alive, since nothing here
    // copies or frees it.
    const uint8_t* bytes;
    int size;
    int at;
    // Once false it stays false, so a long run of reads needs only one test at its end.
    bool ok;

    // Comparing count with size - at, after at <= size is known, avoids the overflow that at +
    // count could produce with a huge count.
    bool Has(int count) const { return ok && count >= 0 && at <= size && count <= size - at; }
    void Read(void* out, int count) {
        if (!Has(count)) {
            ok = false;
            // The output is cleared on failure so that callers never use indeterminate values. A
            // negative count clears nothing, as its conversion to size_t would be enormous.
            memset(out, 0, size_t(count > 0 ? count : 0));
            return;
        }
        memcpy(out, bytes + at, size_t(count));
        at += count;
    }
    template <class T>
    T Value() {
        T v;
        Read(&v, sizeof v);
        return v;
    }
    int32_t Int() { return Value<int32_t>(); }
    float Float() { return Value<float>(); }
    uint16_t Short() { return Value<uint16_t>(); }
    uint8_t Byte() { return Value<uint8_t>(); }
    void Floats(float* out, int count) { Read(out, count * 4); }
    // Copies the keys as raw bytes, so it depends on the struct sizes asserted below matching the
    // stored layout.
    void Keys(DebrisKey* keys) { Read(keys, DEBRIS_KEYS * int(sizeof(DebrisKey))); }
};
static_assert(sizeof(DebrisKey) == 8 && sizeof(DebrisColourKey) == 8, "envelope keys are read as stored");

// Offset of the sound count within a type record. It has to be read ahead of the rest because the
// record's length depends on it.
constexpr int kSoundCountAt = 960;

// The bytes of one placement record of a version.
int PlacementSize(int version) {
    if (version >= 27) return 71;
    if (version >= 22) return 68;
    if (version >= 15) return 66;
    if (version >= 13) return 64;
    if (version >= 12) return 60;
    if (version >= 9) return 52;
    if (version >= 8) return 40;
    return 36;
}

// The size of the type record at the offset, or 0 when it does not fit or is inconsistent.
int TypeRecordSize(const uint8_t* bytes, int size, int at) {
    // The order of the tests matters: size - at is computed only for an offset inside the file,
    // and the count is fetched only when its four bytes exist.
    if (at < 0 || at > size || size - at < kSoundCountAt + 4) return 0;
    int32_t sounds;
    memcpy(&sounds, bytes + at + kSoundCountAt, 4);
    // The upper bound also protects ParticleTypeRead, which steps over stored sounds only as far
    // as its fixed array goes; a larger count would leave the fields after the sounds misaligned.
    if (sounds < 0 || sounds > DEBRIS_SOUNDS) return 0;
    const int record = PARTICLE_TYPE_RECORD + PARTICLE_SOUND_RECORD * sounds;
    return size - at >= record ? record : 0;
}

// What the check of a whole file found: where its parts lie.
struct ListLayout {
    int version;
    int typeCount;
    int typesAt;
    // Minus one differs from 0: a kind that carries no placement section gives -1, an empty
    // section gives 0.
    int placementCount;  // -1: none read
    int placementsAt;
};

// Returns false so that a failed check can report and leave in one statement.
bool Fail(const char* name, const char* field, int at) {
    ZE_ERROR("ParticleListLoad - %s: %s at byte %d is bad or cut short; the list is not loaded", name, field, at);
    return false;
}

// Reports once per file each stored byte that indexes past its table; the byte stays for a later save.
struct IndexReports {
    bool shape, motion, drawFlag, spheres, switchId;
};

// Only warns and changes nothing, so code that indexes with these bytes still has to check them.
// The seen flags span the whole file, so the first bad type is named for each field and later ones
// are silent.
void CheckIndices(const char* name, const DebrisType& t, IndexReports* seen) {
    auto report = [&](bool bad, bool* flag, const char* what, int value) {
        if (!bad || *flag) return;
        *flag = true;
        ZE_WARNING("ParticleListLoad - %s: type %.16s has %s %d, which is out of range", name, t.name, what, value);
    };
    report(t.emitShape >= DEBRIS_SHAPES, &seen->shape, "emit shape", t.emitShape);
    report(t.motion >= DEBRIS_MOTIONS, &seen->motion, "motion", t.motion);
    report(t.drawFlag >= DEBRIS_DRAW_LISTS, &seen->drawFlag, "draw flag", t.drawFlag);
    // Uses > where the others use >=, because this is a count and may equal the table size, while
    // the others are indices.
    report(t.spheres > DEBRIS_SPHERES, &seen->spheres, "sphere count", t.spheres);
}

// Checks every count, size and record of the file against its bytes before anything is taken.
bool CheckList(const uint8_t* bytes, int size, const char* name, int kind, ListLayout* out) {
    Reader r{bytes, size, 0, true};
    out->version = r.Int();
    if (!r.ok) return Fail(name, "version", 0);
    if (out->version < PARTICLE_LIST_OLDEST || out->version > PARTICLE_LIST_VERSION) {
        ZE_ERROR("ParticleListLoad - %s: version %d is not one of 5 to 34; the list is not loaded", name, out->version);
        return false;
    }
    out->typeCount = r.Int();
    if (!r.ok || out->typeCount < 0) return Fail(name, "type count", 4);
    out->typesAt = r.at;
    int at = r.at;
    IndexReports seen{};
    for (int i = 0; i < out->typeCount; ++i) {
        const int record = TypeRecordSize(bytes, size, at);
        if (!record) {
            char field[48];
            snprintf(field, sizeof field, "type %d (its sound count or size)", i);
            return Fail(name, field, at);
        }
        // Decoding into a scratch type lets the index checks use the same field layout as the real
        // load, with the type table untouched.
        DebrisType scratch;
        ParticleTypeRead(bytes + at, size - at, out->version, kind, &scratch);
        CheckIndices(name, scratch, &seen);
        at += record;
    }
    out->placementCount = -1;
    out->placementsAt = at;
    // Only these two kinds carry placements. For the others the file counts as valid once its
    // types are.
    if (kind != PARTICLE_LIST_LEVEL && kind != PARTICLE_LIST_WHOLE) return true;
    r.at = at;
    const int count = r.Int();
    if (!r.ok || count < 0) return Fail(name, "placement count", at);
    // Widened to 64 bits before multiplying: a count of 70000000 at 71 bytes needs 4970000000
    // bytes, which would overflow an int and could slip past the size test.
    const int64_t need = int64_t(count) * PlacementSize(out->version);
    if (need > size - r.at) return Fail(name, "placement records", r.at);
    out->placementCount = count;
    out->placementsAt = r.at;
    // Switch ids outside 0 to 255 read as none (-1 is none already).
    // The id follows the position, rotations, phase, name and switch type.
    const int idAt = out->version >= 9 ? 44 + (out->version >= 22 ? 2 : 0) : -1;
    for (int i = 0; idAt >= 0 && i < count && !seen.switchId; ++i) {
        int32_t id;
        // Copied rather than read through a pointer, since records of 71 bytes leave the id at
        // unaligned addresses.
        memcpy(&id, bytes + r.at + i * PlacementSize(out->version) + idAt, 4);
        if (id < -1 || id >= DEBRIS_SWITCHES) {
            seen.switchId = true;
            ZE_WARNING("ParticleListLoad - %s: placement %d has switch id %d, which is out of range", name, i, id);
        }
    }
    return true;
}

// Fields must be read in exactly this order, because each read moves the cursor for the next. A
// field that a version lacks gets a default, so later code need not know the file's version. The
// caller has already checked that the records fit.
void ReadPlacement(Reader& r, int version, DebrisPlacement* p) {
    r.Floats(&p->position.x, 3);
    if (version >= 7) {
        p->emitRotation[0] = r.Short();
        p->emitRotation[1] = r.Short();
        p->rotation[0] = r.Short();
        p->rotation[1] = r.Short();
    } else {
        p->emitRotation[0] = p->emitRotation[1] = 0;
        // These versions store each angle as 32 bits; only the low 16 are kept, the width later
        // versions store.
        p->rotation[0] = static_cast<uint16_t>(r.Int());
        p->rotation[1] = static_cast<uint16_t>(r.Int());
    }
    p->rotation[2] = version >= 22 ? r.Short() : 0;
    // From version 34 the phase is stored as a float; versions 8 to 33 store an integer that is
    // divided by 60, so 90 becomes 1.5.
    if (version >= 34)
        p->phase = r.Float();
    else if (version >= 8)
        p->phase = static_cast<float>(r.Int()) / 60.0f;
    else
        p->phase = 0.0f;
    // A name of 16 characters fills the field with no terminator, so code that looks it up first
    // copies it into a 17 byte buffer.
    r.Read(p->typeName, 16);
    if (version >= 9) {
        p->switchType = r.Int();
        p->switchId = r.Int();
        p->switchVar = r.Float();
    } else {
        p->switchType = 0;
        // Minus one is the id for no switch; 0 would be a valid one.
        p->switchId = -1;
        p->switchVar = 0.0f;
    }
    if (version >= 12) {
        p->bounceWords[0] = r.Short();
        p->bounceWords[1] = r.Short();
        p->planeOffset = r.Float();
    } else {
        p->bounceWords[0] = p->bounceWords[1] = 0;
        p->planeOffset = 0.0f;
    }
    p->bounceFactor = version >= 13 ? r.Float() : 0.9f;
    p->groupId = version >= 15 ? r.Short() : 0;
    if (version >= 27) {
        p->priority = r.Short();
        p->dynamicPriority = r.Byte();
    } else {
        p->priority = 0;
        p->dynamicPriority = 0;
    }
}

// Types and placements into the tables, under the lock, from a checked file.
int Commit(const uint8_t* bytes, int size, const char* name, int kind, const void* scene, const ListLayout& layout) {
    DebrisTables& d = DebrisSys;
    ParticleLists& s = ParticleListState;
    DebrisLockGuard lock;
    // The general and character lists have fixed slots 0 and 1. Other kinds take the first free
    // slot from 2 up.
    int slot = kind == PARTICLE_LIST_GENERAL ? 0 : kind == PARTICLE_LIST_CHAR ? 1 : -1;
    for (int i = 2; slot < 0 && i < PARTICLE_LIST_SLOTS; ++i)
        if (!s.slots[i].inUse) slot = i;
    if (slot < 0) {
        ZE_WARNING("ParticleListLoad - %s: no list slot is free", name);
        return -1;
    }
    // Level types and whole lists are stamped as level types, so the distinction between those
    // file kinds ends here.
    const int typeKind = kind == PARTICLE_LIST_LEVEL_TYPES || kind == PARTICLE_LIST_WHOLE ? PARTICLE_LIST_LEVEL : kind;
    int count = layout.typeCount;
    // The loaded count includes the reserved entry 0, so typeCount - typesLoaded is the number of
    // free entries. With a table of 100 and 95 counted, a file of 8 types loads 5.
    if (s.typesLoaded + count > d.typeCount) {
        count = d.typeCount - s.typesLoaded;
        if (count < 0) count = 0;
        s.overflowWarning = 300;
        ZE_WARNING("ParticleListLoad - %s: the type table is full; %d of its %d types are dropped", name,
                   layout.typeCount - count, layout.typeCount);
    }
    // The search starts at 1 because entry 0 is never handed out. It does not step past an entry
    // it fills: the published pointer makes the next search skip it.
    int at = layout.typesAt, entry = 1;
    for (int i = 0; i < count; ++i) {
        while (entry < d.typeCount && DebrisTypeGet(entry)) ++entry;
        if (entry >= d.typeCount) break;
        DebrisType* t = &d.types[entry];
        at += ParticleTypeRead(bytes + at, size - at, layout.version, typeKind, t);
        t->listSlot = static_cast<uint8_t>(slot);
        // Replaces the budget read from the file with one computed from the rate and times. It
        // must follow the read, which fills those fields.
        t->budget = static_cast<uint16_t>(DebrisTypeBudget(t));
        // Published last, with release order, so a thread that loads the pointer with acquire
        // order sees a completely filled type.
        d.typeList[entry].store(t, std::memory_order_release);
        ++s.typesLoaded;
    }
    int placements = 0, orphans = 0;
    if (layout.placementCount >= 0) {
        int wanted = layout.placementCount;
        if (s.placementCount + wanted > DEBRIS_PLACEMENTS) {
            wanted = DEBRIS_PLACEMENTS - s.placementCount;
            ZE_WARNING("ParticleListLoad - %s: the placement table is full; %d of its %d placements are dropped", name,
                       layout.placementCount - wanted, layout.placementCount);
        }
        Reader r{bytes, size, layout.placementsAt, true};
        // Like the type search, this cursor only moves forward. Marking a record as waiting is
        // what makes the next pass skip it.
        int record = 0;
        for (; placements < wanted; ++placements) {
            while (record < DEBRIS_PLACEMENTS && s.placements[record].emitter != DEBRIS_NO_EMITTER) ++record;
            if (record >= DEBRIS_PLACEMENTS) break;
            DebrisPlacement& p = s.placements[record];
            ReadPlacement(r, layout.version, &p);
            p.listSlot = static_cast<uint8_t>(slot);
            p.emitter = DEBRIS_PLACEMENT_WAITING;
            char typeName[17] = {};
            memcpy(typeName, p.typeName, 16);
            // Done after the types above are in the table, so that placements can bind to types
            // from their own file.
            p.type = ParticleTypeBind(typeName, slot);
            if (p.type == -1) ++orphans;
            // Before version 27 the priority follows the type's render kind.
            if (layout.version < 27) p.priority = DebrisPriorityOf(DebrisTypeGet(p.type));
            ++s.placementCount;
        }
    }
    ParticlePlacementsRefresh(1.0f);
    s.slots[slot].inUse = 1;
    s.slots[slot].scene = scene;
    // Records that something was dropped, so the slot does not hold everything its file does.
    s.slots[slot].loadedShort = count < layout.typeCount || placements < layout.placementCount;
    if (kind == PARTICLE_LIST_GENERAL) s.currentGeneral = slot;
    if (kind == PARTICLE_LIST_CHAR) s.currentChar = slot;
    if (kind == PARTICLE_LIST_LEVEL) s.currentLevel = slot;
    ZE_TRACE("ParticleListLoad - %s: slot %d, version %d, %d types, %d placements, %d orphans", name, slot,
             layout.version, count, placements, orphans);
    return slot;
}

// An early answer that spares reading a file with nowhere to go. The lock is dropped on return, so
// Commit searches again.
bool SlotFree(int kind) {
    if (kind == PARTICLE_LIST_GENERAL || kind == PARTICLE_LIST_CHAR) return true;
    DebrisLockGuard lock;
    for (int i = 2; i < PARTICLE_LIST_SLOTS; ++i)
        if (!ParticleListState.slots[i].inUse) return true;
    return false;
}

}  // namespace

// Returns the bytes the record takes, or 0 on failure; a record that fails the size check leaves
// the output untouched. The version goes unused because every accepted version is read with the
// same layout. The reads follow the stored order, so moving one shifts all that come after it.
int ParticleTypeRead(const uint8_t* bytes, int size, int, int kind, DebrisType* t) {
    const int record = TypeRecordSize(bytes, size, 0);
    if (!record) return 0;
    Reader r{bytes, size, 0, true};
    *t = DebrisType{};
    r.Read(t->name, 16);
    t->list = static_cast<uint8_t>(kind);
    t->rate = static_cast<int16_t>(r.Short());
    t->budget = r.Short();
    t->storedWord = r.Int();
    t->onTime = r.Float();
    t->randomOnTime = r.Float();
    t->offTime = r.Float();
    t->randomOffTime = r.Float();
    t->emitShape = r.Byte();
    t->motion = r.Byte();
    t->renderKind = r.Byte();
    t->storedByte = r.Byte();
    t->storedFloat = r.Float();
    t->cutOn = r.Float();
    t->cutOff = r.Float();
    t->drawCutOff = r.Float();
    t->soundCutOff = r.Float();
    t->cameraCutOff = r.Float();
    t->emitterVelocity = r.Float();
    r.Floats(&t->emitVariation.x, 3);
    r.Floats(&t->startVector.x, 3);
    r.Floats(&t->emitPointVelocity.x, 3);
    r.Read(t->storedWords, sizeof t->storedWords);
    t->gravity = r.Float();
    t->life = r.Float();
    t->animFrames = static_cast<int16_t>(r.Short());
    t->animStart = static_cast<int8_t>(r.Byte());
    t->animDivisor = static_cast<int8_t>(r.Byte());
    t->animRate = r.Float();
    t->jitterXFreq = r.Float();
    t->jitterXAmp = r.Float();
    t->jitterYFreq = r.Float();
    t->jitterYAmp = r.Float();
    r.Read(t->colour, sizeof t->colour);
    r.Keys(t->alpha);
    t->distortionX = r.Float();
    t->distortionY = r.Float();
    t->minSize = r.Float();
    t->maxSize = r.Float();
    r.Keys(t->width);
    r.Keys(t->height);
    t->minRotation = r.Float();
    t->maxRotation = r.Float();
    r.Keys(t->rotation);
    r.Keys(t->storedEnvelope);
    r.Read(t->storedBlock, sizeof t->storedBlock);
    r.Floats(t->textureRect, 4);
    r.Keys(t->collision);
    t->spheres = r.Byte();
    t->drawFlag = r.Byte();
    t->damageFlags = r.Byte();
    t->repeat = r.Byte();
    r.Floats(t->repeatBox, 3);
    t->torusMajor = r.Float();
    t->torusMinor = r.Float();
    t->torusLife = r.Float();
    r.Keys(t->majorRadius);
    r.Keys(t->minorRadius1);
    r.Keys(t->minorRadius2);
    const int sounds = r.Int();
    for (int i = 0; i < DEBRIS_SOUNDS; ++i) {
        DebrisSound& sound = t->sounds[i];
        // All entries are set, not only the stored ones, so an unused entry holds index -1 instead
        // of 0.
        sound = DebrisSound{-1, 0, 0};
        if (i >= sounds) continue;
        char soundName[17] = {};
        r.Read(soundName, 16);
        sound.index = SfxFindByName(soundName);
        // The file keeps 16 bytes of a longer name: a name that fills them is looked up as a prefix.
        if (sound.index == -1 && soundName[15]) sound.index = SfxFindByPrefix(soundName, 16);
        sound.control = r.Int();
        sound.stored = r.Int();
    }
    const int32_t ghosts = r.Int();
    // Stored as 32 bits but kept in 16: clamping turns 40000 into 32767, where a plain cast would
    // wrap to a negative number.
    t->ghosts = static_cast<int16_t>(ghosts < -32768 ? -32768 : ghosts > 32767 ? 32767 : ghosts);
    t->ghostSeparation = r.Float();
    const int32_t points = r.Int();
    t->starPoints = static_cast<int16_t>(points < -32768 ? -32768 : points > 32767 ? 32767 : points);
    t->radiusRatio = r.Float();
    t->rampTime = r.Float();
    // These links belong to the running program and are not in the file, so a fresh type starts
    // with no emitter attached and no render block.
    for (int16_t& slot : t->attached) slot = -1;
    t->renderBlock = nullptr;
    return r.ok ? record : 0;
}

// Estimates how many particles one emitter can have alive: the rate times the seconds it emits
// during one particle life. The random on time is added in full and the random off time left out,
// which leans towards a larger budget.
int DebrisTypeBudget(const DebrisType* t) {
    const float life = t->life, on = t->onTime + t->randomOnTime, off = t->offTime;
    double emitting = 0.0;
    if (life > 0.0f && std::isfinite(life)) {
        if (on > 0.0f) {
            // The walk of on and off periods over one life, in closed form: whole cycles, then the part
            // of an on period the life still holds.
            const double cycle = double(on) + (off > 0.0f ? double(off) : 0.0);
            // With life 2, on 1 and off 0.5 the cycle is 1.5, so one whole cycle fits and 0.5 s
            // remains. The emitter is on for 1 + 0.5 = 1.5 s, and a rate of 10 gives 15 particles.
            // The cycle cannot be 0 here, as on is above 0.
            const double cycles = std::floor(double(life) / cycle);
            emitting = cycles * on + std::fmin(double(on), double(life) - cycles * cycle);
        } else if (!(off > 0.0f) && t->randomOnTime == 0.0f) {
            // No on, random on or off time: such a type always emits.
            emitting = life;
        }
    }
    double count = std::trunc(double(t->rate) * emitting);
    // Written as a negated test so that NaN, as well as zero and negative counts, ends up as 1.
    if (!(count >= 1.0)) count = 1.0;
    // Each ghost needs a slot beside its particle: 15 particles with 2 ghosts take 45. The result
    // is capped at 65535 because the budget is kept in 16 bits.
    const double budget = count * double(DebrisTypeGhosts(t) + 1);
    return budget < 65535.0 ? static_cast<int>(budget) : 65535;
}

// For use after a type's rate or times change. Running emitters hold blocks sized for the old
// budget, so those started from placements are resized too.
void DebrisTypeUpdateBudget(int type) {
    DebrisType* t = DebrisTypeGet(type);
    if (!t) return;
    t->budget = static_cast<uint16_t>(DebrisTypeBudget(t));
    DebrisLockGuard lock;
    for (const DebrisPlacement& p : ParticleListState.placements) {
        if (p.emitter == DEBRIS_NO_EMITTER || p.emitter == DEBRIS_PLACEMENT_WAITING) continue;
        const DebrisEmitter* e = DebrisEmitterGet(p.emitter);
        if (e && e->type == type) DebrisEmitterSetBudget(p.emitter, t->budget);
    }
}

// Forgets emitter handles without releasing them, and leaves loaded types in place.
void ParticleListsReset() {
    ParticleLists& s = ParticleListState;
    DebrisLockGuard lock;
    for (DebrisPlacement& p : s.placements) p.emitter = DEBRIS_NO_EMITTER;
    for (ParticleListSlot& slot : s.slots) slot.inUse = slot.active = slot.loadedShort = 0;
    s.placementCount = 0;
    s.orphanCount = 0;
    s.currentGeneral = 0;
    s.currentChar = 1;
    s.currentLevel = 2;
    // Types already in the table stay; the count of loaded ones follows it.
    s.typesLoaded = 1;
    for (int i = 1; i < DebrisSys.typeCount; ++i)
        if (DebrisTypeGet(i)) ++s.typesLoaded;
}

// Runs the same checks as a load but takes nothing, so it also works while the debris system is
// disabled.
int ParticleListCheckMemory(const uint8_t* bytes, int size, const char* name, int kind) {
    if (!bytes || size < 0) return 0;
    ListLayout layout;
    return CheckList(bytes, size, name ? name : "(memory)", kind, &layout) ? 1 : 0;
}

int ParticleListLoadMemory(const uint8_t* bytes, int size, const char* name, int kind, const void* scene) {
    if (!DebrisSys.enabled || !bytes || size < 0) return -1;
    ListLayout layout;
    if (!CheckList(bytes, size, name, kind, &layout)) return -1;
    return Commit(bytes, size, name, kind, scene, layout);
}

int ParticleListLoad(const char* path, int kind, ZeGScn* scene) {
    if (!path || !DebrisSys.enabled) return -1;
    if (!SlotFree(kind)) {
        ZE_WARNING("ParticleListLoad - %s: no list slot is free", path);
        return -1;
    }
    // A level without a list of its own is usual; the shared lists are expected.
    const bool shared = kind == PARTICLE_LIST_GENERAL || kind == PARTICLE_LIST_CHAR;
    if (!ZeMissingFileReport("ParticleListLoad", path, shared ? ZE_MISSING_WARNING : ZE_MISSING_TRACE)) return -1;
    const ZeFileHandle file = ZeFileOpen(path, ZE_FILE_READ);
    if (!file) return -1;
    const int size = ZeFileSize(file);
    uint8_t* bytes = size > 0 ? static_cast<uint8_t*>(ZE_ALLOC(size)) : nullptr;
    const int read = bytes ? ZeFileRead(file, bytes, size) : 0;
    ZeFileClose(file);
    // Failed and successful reads both run on to the free below, so the buffer is released exactly
    // once.
    int slot = -1;
    if (size <= 0 || read != size)
        ZE_ERROR("ParticleListLoad - cannot read %s (%d of %d bytes)", path, read, size);
    else
        slot = ParticleListLoadMemory(bytes, size, path, kind, scene);
    if (bytes) ZE_FREE(bytes);
    return slot;
}

// Looks in the placement's own list first, so a level type hides a shared one of the same name;
// then in the general list, then the character list. Returns -1 when none has it, which makes the
// placement an orphan.
int ParticleTypeBind(const char* name, int slot) {
    const ParticleLists& s = ParticleListState;
    int type = DebrisTypeFindInSlot(name, slot);
    if (type == -1 && slot != s.currentGeneral) type = DebrisTypeFindInSlot(name, s.currentGeneral);
    if (type == -1 && slot != s.currentChar) type = DebrisTypeFindInSlot(name, s.currentChar);
    return type;
}

// Only a waiting placement starts, so calling this twice cannot create a second emitter, and
// unused records are skipped.
void ParticlePlacementStart(DebrisPlacement* placement) {
    if (!placement || placement->emitter != DEBRIS_PLACEMENT_WAITING || !DebrisSys.enabled) return;
    DebrisPlacement& p = *placement;
    DebrisLockGuard lock;
    int32_t h = DEBRIS_NO_EMITTER;
    DebrisEmitterCreate(&h, p.type, p.position.x, p.position.y, p.position.z);
    DebrisEmitter* e = DebrisEmitterGet(h);
    // The handle has not been stored yet, so a placement whose emitter could not be created stays
    // waiting and can be tried again.
    if (!e) return;
    p.emitter = h;
    e->releaseFlag = 0;
    DebrisEmitterSetRotation(h, p.emitRotation[0], p.emitRotation[1]);
    DebrisEmitterSetTilt(h, p.rotation[0], p.rotation[1], p.rotation[2]);
    DebrisEmitterSetPhase(h, p.phase);
    DebrisEmitterSetSwitch(h, p.switchType, p.switchId, p.switchVar);
    DebrisEmitterSetBounce(h, p.bounceWords[0], p.bounceWords[1], p.planeOffset, p.bounceFactor);
    DebrisEmitterSetGroup(h, p.groupId);
    DebrisEmitterSetScene(h, p.listSlot < PARTICLE_LIST_SLOTS ? ParticleListState.slots[p.listSlot].scene : nullptr);
    e->priority = p.priority;
    e->userByte = p.dynamicPriority;
}

void ParticleListStart(int slot) {
    if (slot < 0 || slot >= PARTICLE_LIST_SLOTS || !DebrisSys.enabled) return;
    ParticleLists& s = ParticleListState;
    // The call below takes this lock again, so the lock must allow nesting on one thread.
    // ParticleListClear and ParticleTypeFree rely on the same thing.
    DebrisLockGuard lock;
    for (DebrisPlacement& p : s.placements)
        if (p.listSlot == slot) ParticlePlacementStart(&p);
    // Set even when no emitter started. ParticlePlacementsRestart uses it to decide which slots to
    // run again.
    s.slots[slot].active = 1;
}

namespace {

bool Live(const DebrisPlacement& p) { return p.emitter != DEBRIS_NO_EMITTER && p.emitter != DEBRIS_PLACEMENT_WAITING; }

// A used placement's live emitter released; it waits for a new one.
void PlacementStop(DebrisPlacement& p) {
    if (!Live(p)) return;
    int32_t h = p.emitter;
    DebrisEmitterRelease(&h);
    p.emitter = DEBRIS_PLACEMENT_WAITING;
}

}  // namespace

// The placements stay in the table as waiting, so ParticleListStart can bring them back.
void ParticlePlacementsRelease(int slot) {
    if (!DebrisSys.enabled) return;
    ParticleLists& s = ParticleListState;
    DebrisLockGuard lock;
    for (DebrisPlacement& p : s.placements)
        if (p.listSlot == slot) PlacementStop(p);
    if (slot >= 0 && slot < PARTICLE_LIST_SLOTS) s.slots[slot].active = 0;
}

// Works in two passes: every emitter is released and every placement bound again by name before
// the first new one starts. Orphans whose type has been loaded since then pick it up here.
void ParticlePlacementsRestart() {
    if (!DebrisSys.enabled) return;
    ParticleLists& s = ParticleListState;
    // Without world info there is no played level, and only slots already active start again.
    const int played = WorldInfo ? WorldInfo->particlePlacementSet : -1;
    DebrisLockGuard lock;
    for (DebrisPlacement& p : s.placements) {
        if (p.emitter == DEBRIS_NO_EMITTER) continue;
        PlacementStop(p);
        char name[17] = {};
        memcpy(name, p.typeName, 16);
        p.type = ParticleTypeBind(name, p.listSlot);
    }
    // Only the played level's placements and those of slots already started run; a level loaded ahead
    // waits for its own start.
    for (DebrisPlacement& p : s.placements) {
        if (p.emitter == DEBRIS_NO_EMITTER || p.listSlot >= PARTICLE_LIST_SLOTS) continue;
        ParticleListSlot& slot = s.slots[p.listSlot];
        if (p.listSlot != played && !slot.active) continue;
        ParticlePlacementStart(&p);
        slot.active = 1;
    }
    // Covers a played level without placements, which the loop above never reaches.
    if (played >= 0 && played < PARTICLE_LIST_SLOTS && s.slots[played].inUse) s.slots[played].active = 1;
    ParticlePlacementsRefresh(1.0f);
}

void ParticlePlacementDelete(int index) {
    if (index < 0 || index >= DEBRIS_PLACEMENTS) return;
    ParticleLists& s = ParticleListState;
    DebrisLockGuard lock;
    DebrisPlacement& p = s.placements[index];
    if (p.emitter == DEBRIS_NO_EMITTER) return;
    PlacementStop(p);
    // Stopping leaves the record waiting, which still counts as used; this mark is what frees it
    // for a later load.
    p.emitter = DEBRIS_NO_EMITTER;
    --s.placementCount;
}

// Safe to repeat for the same index: a freed entry has no type pointer, so the early return keeps
// typesLoaded from dropping twice.
void ParticleTypeFree(int type) {
    DebrisTables& d = DebrisSys;
    ParticleLists& s = ParticleListState;
    DebrisLockGuard lock;
    DebrisType* t = DebrisTypeGet(type);
    if (!t) return;
    // Its live emitters, then every block still drawn for it, go now: nothing may point at the entry once
    // a later load fills it.
    for (int e = 0; e < d.emitterCount; ++e)
        if (d.emitters[e].type == type) {
            int32_t h = DebrisEmitterHandleOf(e);
            DebrisEmitterRelease(&h);
        }
    DebrisOrphansReturn(t);
    // Placements bound to it keep its name and wait as orphans (their emitters went above).
    for (DebrisPlacement& p : s.placements) {
        if (p.emitter == DEBRIS_NO_EMITTER || p.type != type) continue;
        // Takes the name from the type itself, so a later bind follows the name it had when freed,
        // even if that changed after the placement was loaded.
        memcpy(p.typeName, t->name, sizeof p.typeName);
        p.type = -1;
        p.emitter = DEBRIS_PLACEMENT_WAITING;
    }
    // The render block goes back on the free stack, and clearing the type's pointer keeps one
    // block from having two owners.
    if (t->renderBlock) d.freeRenderBlocks[d.freeRenderBlockCount++] = t->renderBlock;
    t->renderBlock = nullptr;
    // A null pointer is what marks the entry as free; the type's data stays in the array until a
    // load overwrites it.
    d.typeList[type].store(nullptr, std::memory_order_release);
    --s.typesLoaded;
    ParticlePlacementsRefresh(1.0f);
}

void ParticleListClear(int slot) {
    if (slot < 0 || slot >= PARTICLE_LIST_SLOTS || !DebrisSys.enabled) return;
    DebrisTables& d = DebrisSys;
    ParticleLists& s = ParticleListState;
    DebrisLockGuard lock;
    // Placements go before types, so this slot's own are gone rather than turned into orphans.
    // Placements of other slots bound to these types do become orphans.
    for (DebrisPlacement& p : s.placements) {
        if (p.listSlot != slot || p.emitter == DEBRIS_NO_EMITTER) continue;
        PlacementStop(p);
        p.emitter = DEBRIS_NO_EMITTER;
        --s.placementCount;
    }
    for (int i = 1; i < d.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (t && t->listSlot == slot) ParticleTypeFree(i);
    }
    s.slots[slot].inUse = s.slots[slot].active = s.slots[slot].loadedShort = 0;
    s.slots[slot].scene = nullptr;
}

// Recounts the orphans from scratch, so it can follow any change to the placements. The float
// argument is ignored.
void ParticlePlacementsRefresh(float) {
    ParticleLists& s = ParticleListState;
    DebrisLockGuard lock;
    int orphans = 0;
    for (const DebrisPlacement& p : s.placements) orphans += p.emitter != DEBRIS_NO_EMITTER && p.type == -1;
    s.orphanCount = orphans;
}

// Sets a 1 for each emitter owned by a placement and never writes a 0, so the caller has to clear
// the array first. Emitters at or beyond count are left out.
void ParticlePlacementEmitterMarks(uint8_t* marks, int count) {
    DebrisLockGuard lock;
    for (const DebrisPlacement& p : ParticleListState.placements) {
        if (p.emitter == DEBRIS_NO_EMITTER || p.emitter == DEBRIS_PLACEMENT_WAITING) continue;
        const DebrisEmitter* e = DebrisEmitterGet(p.emitter);
        if (e) {
            const int index = static_cast<int>(e - DebrisSys.emitters);
            if (index < count) marks[index] = 1;
        }
    }
}
