// The particle lists the game reads: ".ptl" files of effect types and, for a level, the placements of
// types in the level, loaded into list slots (0 General, 1 Char, 2 to 7 Level lists).
//
// A list may load on the background worker (the level loader's step) while the other world plays: the
// reader checks the whole file first, then commits it in one short step under the debris tables' lock,
// filling only free type entries, placement records and slots, and publishing each type once it is whole.
// Whole-table walks take the same lock; the frame reads only published types.
#pragma once

#include <cstdint>

#include "actors/debris/debrisrec.h"

struct ZeGScn;

enum ParticleListKind {
    PARTICLE_LIST_GENERAL = 0,
    PARTICLE_LIST_LEVEL = 1,
    PARTICLE_LIST_WHOLE = 2,
    PARTICLE_LIST_CLIPBOARD = 4,
    PARTICLE_LIST_CHAR = 5,
    PARTICLE_LIST_LEVEL_TYPES = 6,  // a Level list without its placements
};
enum { PARTICLE_LIST_VERSION = 34, PARTICLE_LIST_OLDEST = 5, PARTICLE_TYPE_RECORD = 984, PARTICLE_SOUND_RECORD = 24 };

struct ParticleListSlot {
    int32_t inUse;
    const void* scene;    // handed to every placement emitter of the slot
    int32_t active;       // its placements were started
    int32_t loadedShort;  // its load dropped types or placements (a table was full): a save would lose them
};

struct ParticleLists {
    ParticleListSlot slots[PARTICLE_LIST_SLOTS];
    int32_t currentGeneral, currentChar, currentLevel;
    DebrisPlacement placements[DEBRIS_PLACEMENTS];
    int32_t placementCount;
    int32_t orphanCount;      // the latest placement list's placements whose type was not found in their
                              // list (or, after the editor's restart, those it left unbound), and those
                              // orphaned since by freeing their type
    int32_t typesLoaded;      // 1 (the template) plus every type loaded
    int32_t overflowWarning;  // the editor's: set to 300 when a load overflows the type table
};
extern ParticleLists ParticleListState;

// Empties the placement table and the list slots (start-up, after the debris tables); types stay.
void ParticleListsReset();
// Loads one file into a slot: the slot, or -1 (a missing file, a bad one, or no free slot).
int ParticleListLoad(const char* path, int kind, ZeGScn* scene);
// The same from bytes in memory; name is for the reports.
int ParticleListLoadMemory(const uint8_t* bytes, int size, const char* name, int kind, const void* scene);
// The reader's whole check of a file in memory, without taking anything: 1 when it would load (a free
// slot aside), else 0 with the fault reported.
int ParticleListCheckMemory(const uint8_t* bytes, int size, const char* name, int kind);
// Reads one type record (the newest layout, which every version's types are read in) from the bytes into
// the type. Returns the record's size, or 0 when it does not fit or holds more than 4 sounds.
int ParticleTypeRead(const uint8_t* bytes, int size, int version, int kind, DebrisType* type);
// The particle slots one emitter of the type needs (32-bit sums, at most 65,535), kept in its budget; the
// live placement emitters of the type are given it.
void DebrisTypeUpdateBudget(int type);
int DebrisTypeBudget(const DebrisType* type);
// The type the editor's restart binds a placement's name to: the type of that name in the placement's own
// slot, else in the General slot, else in the Char slot; -1 (an orphan) when none has it. A load binds in
// the placement's own slot only.
int ParticleTypeBind(const char* name, int slot);
// Creates the emitters of the slot's waiting placements (StartLevel).
void ParticleListStart(int slot);
// Creates the emitter of one waiting placement (its field 99999) as a list start does: an emitter of its
// type at its position, handed its settings (rotation, tilt, phase, switch, bounce, group, then its
// slot's scene and its priorities). The field holds the new handle, or stays 99999 when none was made.
void ParticlePlacementStart(DebrisPlacement* placement);
// The mode end: the slot's placement emitters are released and wait again (the types stay loaded).
void ParticlePlacementsRelease(int slot);
// The editor's stop of a list slot's placements: the mode end's release.
inline void ParticleListStop(int slot) { ParticlePlacementsRelease(slot); }
// The editor's restart: every live placement emitter is released, every used placement is bound again
// by name (the orphan count becomes those left unbound), and the placements of the played world's slot and
// of started slots get new emitters.
void ParticlePlacementsRestart();
// Frees one placement record (its live emitter released); a free record is left alone.
void ParticlePlacementDelete(int index);
// Unloads a slot: its placements are freed; its types lose their emitters, blocks, render blocks and
// entries, and placements of other slots bound to them become orphans.
void ParticleListClear(int slot);
// Frees one type: its live emitters (placed and one-off) released, its blocks and render block returned,
// its entry emptied; every placement bound to it becomes an orphan that waits (type -1, the type's name
// kept as its stored name) and joins the orphan count. Nothing happens for an entry not in use.
void ParticleTypeFree(int type);
// The placements' refresh after a load or an edit (nothing is left to do on this platform).
void ParticlePlacementsRefresh(float scale);
// Sets marks[i] for every emitter index a placement holds (count: the marks' size).
void ParticlePlacementEmitterMarks(uint8_t* marks, int count);
