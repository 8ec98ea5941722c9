// The particle emitters and sounds attached to a moving object or an animated piece of scenery: up to 8 of
// each, placed by offsets in the object's space. Both the editable objects (objectedit.h) and the animated
// scenery (animparams.h) keep one set per object and run it through these routines: resolving the
// attachments' type names, removing those whose names are unknown, the emission matrix and the sounds'
// timing. In memory only. Main thread.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

enum {
    SCENERY_ATTACHMENTS = 8,   // particle and sound attachments of one object, each
    SCENERY_NAME = 16,         // a type name's characters, the terminator included
};

struct SceneryAttachments {
    int32_t particleCount;  // 0 to 8
    int32_t soundCount;     // 0 to 8
    char particleNames[SCENERY_ATTACHMENTS][SCENERY_NAME];
    int32_t particleTypes[SCENERY_ATTACHMENTS];  // debris type, -1 not resolved from the name yet
    int32_t particleRates[SCENERY_ATTACHMENTS];  // objects: a frame's count (negative: one every |rate|
                                                 // frames); scenery: particles a second
    int32_t particleOnlyOnMoving[SCENERY_ATTACHMENTS];
    ZeVec3 particleOffsets[SCENERY_ATTACHMENTS];
    int16_t particleAnglesA[SCENERY_ATTACHMENTS];  // binary angles: the first turn (about z)
    int16_t particleAnglesB[SCENERY_ATTACHMENTS];  // the second (about y)
    char soundNames[SCENERY_ATTACHMENTS][SCENERY_NAME];
    int32_t soundTypes[SCENERY_ATTACHMENTS];   // -1 not resolved from the name yet
    int32_t soundModes[SCENERY_ATTACHMENTS];   // 1 repeating, 0 triggered
    float soundValues[SCENERY_ATTACHMENTS];    // the repeat interval in frames, or the trigger time
    ZeVec3 soundOffsets[SCENERY_ATTACHMENTS];
};

// Removes attachment i, shifting the later ones down. -> 1, or 0 when there is no such attachment.
int SceneryRemoveParticle(SceneryAttachments* set, int i);
int SceneryRemoveSound(SceneryAttachments* set, int i);

// The debris type of particle attachment i. A type id counts only while that type is in use under the
// attachment's name; otherwise the name is looked up again. -> the type, -1 when the name is empty (the
// attachment emits nothing), or -2 when the name is unknown: the attachment has been removed and the same
// index holds the next one.
int SceneryParticleResolve(SceneryAttachments* set, int i);
// The same for sound i: a set id stands; a named sound with no id is looked up (no name has a sound
// here, so such an attachment is removed: -2); no name and no id: -1, silent.
int ScenerySoundResolve(SceneryAttachments* set, int i);

// The emission matrix of particle attachment i: a turn by its first angle, then by its second, then the
// object's matrix.
void SceneryEmissionMatrix(const SceneryAttachments* set, int i, const ZeMtx* object, ZeMtx* out);

// The timing of one frame's sounds.
struct ScenerySoundClock {
    float frameCounter;  // the owner's frame counter before this step
    float step;
    int timed;           // the object has an animation: triggered sounds can play
    int oscillating;
    float sampleTime;    // the animation time of this frame
    float previous;      // the previous frame's (its magnitude is taken: it is stored negated while the
                         // object oscillates)
};
// Resolves and plays the set's sounds for one frame: repeating ones when (counter + step) / interval
// passes a whole number (an interval below 1 plays nothing), triggered ones when the animation time passes
// the trigger time forward, or, while it oscillates, backward. Each goes to ScenerySoundPlay with its
// offset placed by the object's matrix.
void ScenerySoundsStep(SceneryAttachments* set, const ZeMtx* object, const ScenerySoundClock& clock);

// Where attachments emit: the debris system's exact count (objects) and rate over the step's seconds
// (scenery). Tests install recorders; null puts the debris system's back.
struct SceneryEmitters {
    void (*count)(int type, const ZeVec3* point, int count, const ZeMtx* emission, const ZeMtx* orientation);
    void (*rate)(int type, const ZeVec3* point, int rate, float seconds, const ZeMtx* emission,
                 const ZeMtx* orientation);
};
extern SceneryEmitters SceneryEmit;
void SceneryEmittersInstall(const SceneryEmitters* emitters);

// The object and scenery sounds' play routine: a no-op (the game plays none of them). Tests install a
// recorder.
extern void (*ScenerySoundPlay)(const ZeVec3* position, int sound);

// Copies a name into a 16-character field: up to 16 characters, zero-padded (a name of 16 has no
// terminator: names are always read within their 16 characters). Null: empty.
void SceneryNameCopy(char (&field)[SCENERY_NAME], const char* name);

// The attachments' stored fields, as both files lay them out: particle names, rates, only-on-moving flags,
// offsets, first and second angles; sound names, modes, values, offsets. Type ids are not stored (a read
// leaves them -1, to be looked up by name).
struct StoredWriter;
struct StoredReader;
void SceneryParticlesWrite(StoredWriter& out, const SceneryAttachments& set);
void ScenerySoundsWrite(StoredWriter& out, const SceneryAttachments& set);
void SceneryParticlesRead(StoredReader& in, SceneryAttachments& set);
void ScenerySoundsRead(StoredReader& in, SceneryAttachments& set);
// The first stored field of the set that is not a finite number, or null.
const char* SceneryAttachmentsNonFinite(const SceneryAttachments& set);
// Bytes of the particle and the sound fields.
enum { SCENERY_PARTICLE_BYTES = 8 * (16 + 4 + 4 + 12 + 2 + 2), SCENERY_SOUND_BYTES = 8 * (16 + 4 + 4 + 12) };
