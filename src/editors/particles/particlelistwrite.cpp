// The particle list writer: types in the newest record layout, then, for a Level list, the placement
// count and records. Every field goes as the type or placement holds it in memory (budgets, offsets and
// reserved fields included), so the reader restores the same values.
#include "editors/particles/particlelistwrite.h"

#include <cstring>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/particlelist.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "frontend/audio/audio.h"
#include "game/world/worldinfo.h"

namespace {

constexpr int kPlacementRecord = 71;
constexpr int kNameBytes = 16;

// Little-endian writes into a buffer whose room was counted beforehand.
struct Writer {
    uint8_t* at;

    void Bytes(const void* data, int count) {
        memcpy(at, data, size_t(count));
        at += count;
    }
    void Int(int32_t v) { Bytes(&v, 4); }
    void Short(uint16_t v) { Bytes(&v, 2); }
    void Byte(uint8_t v) { *at++ = v; }
    void Float(float v) { Bytes(&v, 4); }
    void Floats(const float* v, int count) {
        for (int i = 0; i < count; ++i) Float(v[i]);
    }
    void Keys(const DebrisKey* keys) {
        for (int i = 0; i < DEBRIS_KEYS; ++i) {
            Float(keys[i].t);
            Float(keys[i].value);
        }
    }
    void ColourKeys(const DebrisColourKey* keys) {
        for (int i = 0; i < DEBRIS_KEYS; ++i) {
            Float(keys[i].t);
            Byte(keys[i].red);
            Byte(keys[i].green);
            Byte(keys[i].blue);
            Byte(keys[i].spare);
        }
    }
};

// The sample of a sound slot, or null when the slot holds none or an index outside the loaded table.
const AudioSample* SoundSample(const DebrisSound& sound) {
    if (sound.index < 0 || sound.index >= AudioSampleCount) return nullptr;
    const AudioSample& sample = AudioSampleTable[sound.index];
    return sample.name ? &sample : nullptr;
}

// The sound slots that are written: those naming a sample of the loaded table. One that names none
// although it is set is reported once a list.
int SoundsWritten(const DebrisType& t, bool* reported) {
    int count = 0;
    for (const DebrisSound& sound : t.sounds) {
        if (SoundSample(sound)) {
            ++count;
        } else if (sound.index != -1 && !*reported) {
            *reported = true;
            ZE_WARNING("ParticleListEncode - type %.16s names sound %d, which is not loaded; it is written as none",
                       t.name, sound.index);
        }
    }
    return count;
}

bool TypeMatches(const DebrisType& t, int kind, int levelSlot) {
    switch (kind) {
        case PARTICLE_LIST_WHOLE: return true;
        case PARTICLE_LIST_LEVEL:
        case PARTICLE_LIST_LEVEL_TYPES: return t.list == PARTICLE_LIST_LEVEL && t.listSlot == levelSlot;
        default: return t.list == kind;
    }
}

bool PlacementMatches(const DebrisPlacement& p, int kind, int levelSlot) {
    if (p.emitter == DEBRIS_NO_EMITTER) return false;
    return kind == PARTICLE_LIST_WHOLE || p.listSlot == levelSlot;
}

void WriteType(Writer& w, const DebrisType& t) {
    w.Bytes(t.name, kNameBytes);
    w.Short(uint16_t(t.rate));  // particles per second before the budget
    w.Short(t.budget);
    w.Int(t.storedWord);
    w.Float(t.onTime);
    w.Float(t.randomOnTime);
    w.Float(t.offTime);
    w.Float(t.randomOffTime);
    w.Byte(t.emitShape);
    w.Byte(t.motion);
    w.Byte(t.renderKind);
    w.Byte(t.storedByte);
    w.Float(t.storedFloat);
    w.Float(t.cutOn);
    w.Float(t.cutOff);
    w.Float(t.drawCutOff);
    w.Float(t.soundCutOff);
    w.Float(t.cameraCutOff);
    w.Float(t.emitterVelocity);
    w.Floats(&t.emitVariation.x, 3);
    w.Floats(&t.startVector.x, 3);
    w.Floats(&t.emitPointVelocity.x, 3);
    for (int32_t word : t.storedWords) w.Int(word);
    w.Float(t.gravity);
    w.Float(t.life);
    w.Short(uint16_t(t.animFrames));
    w.Byte(uint8_t(t.animStart));
    w.Byte(uint8_t(t.animDivisor));
    w.Float(t.animRate);
    w.Float(t.jitterXFreq);
    w.Float(t.jitterXAmp);
    w.Float(t.jitterYFreq);
    w.Float(t.jitterYAmp);
    w.ColourKeys(t.colour);
    w.Keys(t.alpha);
    w.Float(t.distortionX);
    w.Float(t.distortionY);
    w.Float(t.minSize);
    w.Float(t.maxSize);
    w.Keys(t.width);
    w.Keys(t.height);
    w.Float(t.minRotation);
    w.Float(t.maxRotation);
    w.Keys(t.rotation);
    w.Keys(t.storedEnvelope);
    w.Bytes(t.storedBlock, sizeof t.storedBlock);
    w.Floats(t.textureRect, 4);
    w.Keys(t.collision);
    w.Byte(t.spheres);
    w.Byte(t.drawFlag);
    w.Byte(t.damageFlags);
    w.Byte(t.repeat);
    w.Floats(t.repeatBox, 3);
    w.Float(t.torusMajor);
    w.Float(t.torusMinor);
    w.Float(t.torusLife);
    w.Keys(t.majorRadius);
    w.Keys(t.minorRadius1);
    w.Keys(t.minorRadius2);
    uint8_t* countAt = w.at;
    w.Int(0);
    int32_t sounds = 0;
    for (const DebrisSound& sound : t.sounds) {
        const AudioSample* sample = SoundSample(sound);
        if (!sample) continue;
        // The first 16 bytes of the name, zero-padded.
        char name[kNameBytes] = {};
        memcpy(name, sample->name, strnlen(sample->name, kNameBytes));
        w.Bytes(name, kNameBytes);
        w.Int(sound.control);
        w.Int(sound.stored);
        ++sounds;
    }
    memcpy(countAt, &sounds, 4);
    // The last five in the file's order.
    w.Int(t.ghosts);
    w.Float(t.ghostSeparation);
    w.Int(t.starPoints);
    w.Float(t.radiusRatio);
    w.Float(t.rampTime);
}

void WritePlacement(Writer& w, const DebrisPlacement& p) {
    w.Floats(&p.position.x, 3);
    w.Short(p.emitRotation[0]);
    w.Short(p.emitRotation[1]);
    w.Short(p.rotation[0]);
    w.Short(p.rotation[1]);
    w.Short(p.rotation[2]);
    w.Float(p.phase);
    // The type's current name while its entry is in use, else the name the placement keeps.
    const DebrisType* t = DebrisTypeGet(p.type);
    w.Bytes(t ? t->name : p.typeName, kNameBytes);
    w.Int(p.switchType);
    w.Int(p.switchId);
    w.Float(p.switchVar);
    w.Short(p.bounceWords[0]);
    w.Short(p.bounceWords[1]);
    w.Float(p.planeOffset);
    w.Float(p.bounceFactor);
    w.Short(p.groupId);
    w.Short(p.priority);
    w.Byte(p.dynamicPriority);
}

}  // namespace

int ParticleListEncode(int kind, int levelSlot, uint8_t* buffer, int capacity) {
    const DebrisTables& d = DebrisSys;
    const ParticleLists& s = ParticleListState;
    const bool placements = kind == PARTICLE_LIST_LEVEL || kind == PARTICLE_LIST_WHOLE;
    DebrisLockGuard lock;
    // The size first: the types and their written sounds, then the placements.
    bool reported = false;
    int64_t size = 8;
    int32_t typeCount = 0, placementCount = 0;
    for (int i = 1; i < d.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (!t || !TypeMatches(*t, kind, levelSlot)) continue;
        ++typeCount;
        size += PARTICLE_TYPE_RECORD + PARTICLE_SOUND_RECORD * SoundsWritten(*t, &reported);
    }
    if (placements) {
        for (const DebrisPlacement& p : s.placements) placementCount += PlacementMatches(p, kind, levelSlot);
        size += 4 + int64_t(placementCount) * kPlacementRecord;
    }
    if (size > 0x7fffffff) {
        ZE_ERROR("ParticleListEncode - the list would take %lld bytes", static_cast<long long>(size));
        return 0;
    }
    if (!buffer) return int(size);
    if (capacity < size) {
        ZE_ERROR("ParticleListEncode - the list takes %lld bytes; the buffer holds %d", static_cast<long long>(size),
                 capacity);
        return 0;
    }
    Writer w{buffer};
    w.Int(PARTICLE_LIST_VERSION);
    w.Int(typeCount);
    for (int i = 1; i < d.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (t && TypeMatches(*t, kind, levelSlot)) WriteType(w, *t);
    }
    if (placements) {
        w.Int(placementCount);
        for (const DebrisPlacement& p : s.placements)
            if (PlacementMatches(p, kind, levelSlot)) WritePlacement(w, p);
    }
    return int(w.at - buffer);
}

int ParticleListWrite(const char* path, int kind) {
    if (!path) return 0;
    const int levelSlot = WorldInfo ? WorldInfo->particlePlacementSet : -1;
    // Sized and written under one hold of the lock, so that a list committed between the two cannot
    // outgrow the buffer.
    uint8_t* bytes = nullptr;
    int size = 0;
    {
        DebrisLockGuard lock;
        const int needed = ParticleListEncode(kind, levelSlot, nullptr, 0);
        bytes = needed > 0 ? static_cast<uint8_t*>(ZE_ALLOC_UNFILLED(needed)) : nullptr;
        if (bytes) size = ParticleListEncode(kind, levelSlot, bytes, needed);
    }
    if (size <= 0) {
        if (bytes) ZE_FREE(bytes);
        ZE_ERROR("ParticleListWrite - %s: the list could not be encoded", path);
        return 0;
    }
    const ZeFileHandle file = EditorAltSource ? ZeFileOpenHost(path, ZE_FILE_WRITE) : ZeFileOpen(path, ZE_FILE_WRITE);
    int ok = 0;
    if (file) {
        const int written = ZeFileWrite(file, bytes, size);
        if (written == size)
            ok = ZeFileClose(file);
        else
            ZeFileCloseDiscard(file);
        if (!ok) ZE_ERROR("ParticleListWrite - %s: %d of %d bytes written; the old file is kept", path, written, size);
    } else {
        ZE_ERROR("ParticleListWrite - cannot open %s to write", path);
    }
    ZE_FREE(bytes);
    return ok;
}
