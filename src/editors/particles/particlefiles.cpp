// The particle editor's files: paths from the editors' file locations, the save with its backup and the
// reload of the three lists.
#include "editors/particles/particlefiles.h"

#include <cstdio>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlelistwrite.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/core/zestring.h"
#include "game/world/worldinfo.h"

namespace {

// Finds, saves and reloads the particle lists' files for the editor. Paths come from the editors'
// file locations, and the slot of a list from the list state or the played world. A save passes
// the refusal checks, then makes its backup, then writes. A reload checks the file in memory
// before the old slot is cleared, so an unreadable file does not cost the list in use.
const int kSavedKinds[] = {PARTICLE_LIST_GENERAL, PARTICLE_LIST_LEVEL, PARTICLE_LIST_CHAR};

// snprintf returns the length it needed without the terminator, so a result equal to the size
// already means a cut path.
bool Fits(int written, int size) { return written > 0 && written < size; }

// The slot that holds the list of a kind: General and Char by the current slot variables, Level by the
// played world.
int ListSlot(int kind) {
    const ParticleLists& s = ParticleListState;
    switch (kind) {
        case PARTICLE_LIST_GENERAL: return s.currentGeneral;
        case PARTICLE_LIST_CHAR: return s.currentChar;
        // Without a played world there is no level list, and -1 makes the callers treat it as
        // having no slot.
        case PARTICLE_LIST_LEVEL: return WorldInfo ? WorldInfo->particlePlacementSet : -1;
        default: return -1;
    }
}

// Why the list of the kind may not be saved to the file, or null when it may.
const char* SaveRefusal(int kind, const char* file) {
    char otherFile[PARTICLE_FILE_PATH], otherBackup[PARTICLE_FILE_PATH];
    // Two lists on one path would overwrite each other. If both locations use the fallback folder,
    // name and extension, General and Level both come to .\particle.ptl. The comparison ignores
    // case, as Windows paths do.
    for (int other : kSavedKinds)
        if (other != kind && ParticleListPaths(other, otherFile, otherBackup, PARTICLE_FILE_PATH) &&
            ZeStrICmp(otherFile, file) == 0)
            return "another list's file has the same path";
    const int slot = ListSlot(kind);
    const ParticleLists& s = ParticleListState;
    // The slots are read under the debris lock, which is held until the function returns.
    DebrisLockGuard lock;
    if (slot < 0 || slot >= PARTICLE_LIST_SLOTS || !s.slots[slot].inUse)
        return "the list has no slot: nothing was loaded or added to it";
    // Saving a list that was loaded only in part would remove the dropped entries from the file
    // too.
    if (s.slots[slot].loadedShort) return "its load dropped types or placements (a table was full)";
    return nullptr;
}

// The whole file, read from the host only when the alternative-source flag is set. Null when it cannot be
// read; the caller frees it.
uint8_t* ReadWhole(const char* path, int* size) {
    const ZeFileHandle file = EditorAltSource ? ZeFileOpenHost(path, ZE_FILE_READ) : ZeFileOpen(path, ZE_FILE_READ);
    if (!file) return nullptr;
    const int length = ZeFileSize(file);
    // An empty file or a failed size gets no buffer; read then stays 0 and the shared failure
    // branch below handles it.
    uint8_t* bytes = length > 0 ? static_cast<uint8_t*>(ZE_ALLOC_UNFILLED(length)) : nullptr;
    const int read = bytes ? ZeFileRead(file, bytes, length) : 0;
    ZeFileClose(file);
    if (length <= 0 || read != length) {
        ZE_ERROR("ParticleListsLoadAll - cannot read %s (%d of %d bytes)", path, read, length);
        if (bytes) ZE_FREE(bytes);
        return nullptr;
    }
    *size = length;
    return bytes;
}

enum class Reload { Missing, Failed, Loaded };

// One list: read and checked, then its slot cleared and the list loaded into a slot again.
Reload ReloadList(int kind) {
    char file[PARTICLE_FILE_PATH], backup[PARTICLE_FILE_PATH];
    // A missing file is reported apart from a failed one, because a list need not have a file.
    if (!ParticleListPaths(kind, file, backup, PARTICLE_FILE_PATH) || ZeFileExists(file) <= 0) return Reload::Missing;
    int size = 0;
    uint8_t* bytes = ReadWhole(file, &size);
    // The check comes before the slot is touched, so on failure the list in memory is still whole.
    if (!bytes || !ParticleListCheckMemory(bytes, size, file, kind)) {
        if (bytes) ZE_FREE(bytes);
        ZE_ERROR("ParticleListsLoadAll - %s is not loaded; its list stays as it was", file);
        return Reload::Failed;
    }
    const int before = ListSlot(kind);
    // The old slot is emptied before the load, so the list is not held twice and its place is free
    // again.
    if (before >= 0) ParticleListSlotClear(before);
    const int slot = ParticleListLoadMemory(bytes, size, file, kind, kind == PARTICLE_LIST_LEVEL ? EditorLevelScene : nullptr);
    ZE_FREE(bytes);
    // Clearing the slot set the world's two set numbers to -1, so they must be given the slot the
    // list now has.
    if (kind == PARTICLE_LIST_LEVEL && WorldInfo) WorldInfo->particlePlacementSet = WorldInfo->debrisTypeSet = slot;
    return slot >= 0 ? Reload::Loaded : Reload::Failed;
}

}  // namespace

int ParticleListPaths(int kind, char* file, char* backup, int size) {
    // The two buffers have the same size, and their contents may be used only when the result is
    // 1.
    if (!file || !backup || size <= 0) return 0;
    const EditorFileLocation& shared = EditorFileLocations[0];
    const EditorFileLocation& level = EditorFileLocations[1];
    const char* folder = EditorFileField(shared.folder, ".");
    const char* extension = EditorFileField(shared.extension, "ptl");
    int a = 0, b = 0;
    switch (kind) {
        case PARTICLE_LIST_GENERAL: {
            const char* name = EditorFileField(shared.name, "particle");
            a = snprintf(file, size_t(size), "%s\\%s.%s", folder, name, extension);
            b = snprintf(backup, size_t(size), "%s\\%s.bak", folder, name);
            break;
        }
        case PARTICLE_LIST_CHAR:
            // The Char list has a fixed file name and takes only its folder and extension from the
            // shared location.
            a = snprintf(file, size_t(size), "%s\\char.%s", folder, extension);
            b = snprintf(backup, size_t(size), "%s\\char.bak", folder);
            break;
        case PARTICLE_LIST_LEVEL: {
            const char* levelFolder = EditorFileField(level.folder, ".");
            const char* name = EditorFileField(level.name, "particle");
            a = snprintf(file, size_t(size), "%s\\%s.%s", levelFolder, name, EditorFileField(level.extension, "ptl"));
            b = snprintf(backup, size_t(size), "%s\\%s.bak", levelFolder, name);
            break;
        }
        default: return 0;
    }
    if (!Fits(a, size) || !Fits(b, size)) {
        ZE_ERROR("ParticleListPaths - the path of list kind %d is too long", kind);
        return 0;
    }
    return 1;
}

int ParticleListSave(int kind) {
    char file[PARTICLE_FILE_PATH], backup[PARTICLE_FILE_PATH];
    if (!ParticleListPaths(kind, file, backup, PARTICLE_FILE_PATH)) {
        ZE_ERROR("ParticleListSave - list kind %d has no file", kind);
        EditorMessageShow(0, "File Save Error");
        return 0;
    }
    if (const char* refusal = SaveRefusal(kind, file)) {
        ZE_ERROR("ParticleListSave - %s is not written: %s", file, refusal);
        EditorMessageShow(0, "File Save Error");
        return 0;
    }
    // Starts as made, so a save with backups switched off still reports a plain "Saved OK".
    int backupMade = 1;
    if (!EditorAltSource && !EditorNoBackup) {
        // A failed backup does not stop the save; it only logs a warning and changes the final
        // message.
        backupMade = ZeFileExists(file) > 0 && ZeFileCopy(file, backup);
        if (!backupMade) ZE_WARNING("ParticleListSave - no backup %s of %s was made", backup, file);
    }
    if (!ParticleListWrite(file, kind)) {
        EditorMessageShow(0, "File Save Error");
        return 0;
    }
    EditorMessageShow(1, backupMade ? "Saved OK" : "Saved OK - Backup Failed");
    return 1;
}

int ParticleListsLoadAll() {
    int loaded = 0, failed = 0;
    for (int kind : {PARTICLE_LIST_GENERAL, PARTICLE_LIST_CHAR, PARTICLE_LIST_LEVEL}) {
        const Reload result = ReloadList(kind);
        loaded += result == Reload::Loaded;
        failed += result == Reload::Failed;
    }
    // Runs once after all three lists, even when one failed, because the slots of the others may
    // have changed.
    ParticlePlacementsRestart();
    // Missing files do not count against the result: two loaded and one missing is "Loaded OK",
    // while two loaded and one failed shows the error, though both return 2.
    const bool ok = loaded > 0 && failed == 0;
    EditorMessageShow(ok ? 1 : 0, ok ? "Loaded OK" : "File Load Error");
    return loaded;
}

void ParticleListSlotClear(int slot) {
    ParticleListClear(slot);
    // Either world may refer to the slot, so both are checked, not just the one being played.
    for (struct WorldInfo* world : {&WorldA, &WorldB})
        if (world->particlePlacementSet == slot) world->particlePlacementSet = world->debrisTypeSet = -1;
}
