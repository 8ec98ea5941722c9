/*
 * Turns the editor's two location records into file paths, saves the General and Level lists to
 * them and loads them back. A save handles the lists in turn, each copied to its backup and then
 * written, and one message sums up the four results. A load takes the general file first and then
 * the level's, and gives the played world the slot its file was read into. Both paths report
 * through PartEditorMessage, so no result is returned to the caller.
 */
#include "editors/parts/partfiles.h"

#include <strings.h>
#include <cstdio>

#include "actors/parts/partfile.h"
#include "actors/parts/parttypes.h"
#include "editors/parts/parteditor.h"
#include "editors/parts/partfilewrite.h"
#include "editors/parts/partpages.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "game/world/worldinfo.h"

void PartFilePaths(int list, char* path, char* backup) {
    const EditorFileLocation& where = EditorFileLocations[list ? 1 : 0];
    const char* folder = EditorFileField(where.folder, ".");
    const char* name = EditorFileField(where.name, "part");
    snprintf(path, PART_FILE_PATH, "%s\\%s.%s", folder, name, EditorFileField(where.extension, "par"));
    // The backup ends in .par.bak whatever extension the record gives: folder "a", name "b" and
    // extension "dat" yield a\b.dat and a\b.par.bak.
    snprintf(backup, PART_FILE_PATH, "%s\\%s.par.bak", folder, name);
}

namespace {

// The old file copied whole to its backup (a missing old file is a failed backup, which the result
// message tells); with EditorNoBackup set the backup counts as done.
int Backup(const char* path, const char* backup) {
    if (EditorNoBackup) return 1;
    if (!ZeFileCopy(path, backup)) {
        ZE_WARNING("PartFilesSave: no backup of %s in %s", path, backup);
        return 0;
    }
    return 1;
}

const char* SaveMessage(int general, int level, int generalBackup, int levelBackup) {
    if (general && level) {
        if (generalBackup && levelBackup) return "Saved OK";
        if (generalBackup) return "Saved OK - Level Backup Failed";
        if (levelBackup) return "Saved OK - General Backup Failed";
        return "Saved OK - Both Backups Failed";
    }
    if (general) return "Level Save Failed";
    if (level) return "General Save Failed";
    return "Both Saves Failed";
}

}  // namespace

void PartFilesSave() {
    char paths[2][PART_FILE_PATH];
    char backups[2][PART_FILE_PATH];
    for (int list = 0; list < 2; ++list) PartFilePaths(list, paths[list], backups[list]);
    int written[2] = {0, 0};
    int backedUp[2] = {0, 0};
    // Case is ignored, so a\Part.par and a\part.par count as one file. With one path for both, the
    // level's write would replace the general list just written.
    if (strcasecmp(paths[0], paths[1]) == 0) {
        ZE_ERROR("PartFilesSave: the General and the Level list would both be written to %s; neither is saved",
                 paths[0]);
    } else {
        for (int list = 0; list < 2; ++list) {
            // The copy must come before the write, which replaces the old file. A failed copy does
            // not stop the write; it only changes the message.
            backedUp[list] = Backup(paths[list], backups[list]);
            written[list] = PartFileWrite(paths[list], list);
        }
    }
    const char* message = SaveMessage(written[0], written[1], backedUp[0], backedUp[1]);
    PartEditorMessage(written[0] && written[1] && backedUp[0] && backedUp[1], message);
}

void PartFilesLoad() {
    char path[PART_FILE_PATH];
    char backup[PART_FILE_PATH];
    int loaded = 0;
    int failed = 0;
    PartFilePaths(0, path, backup);
    if (ZeFileExists(path)) {
        // The general list belongs in slot 0, so 0 means success here, while the level's reload
        // below must return a slot above 0.
        if (PartFileReload(path, 0, nullptr, 0) == 0) ++loaded;
        else ++failed;
    }
    PartFilePaths(1, path, backup);
    if (ZeFileExists(path) && WorldInfo) {
        const int slot = PartFileReload(path, 1, EditorLevelScene, PartPlayedSlot());
        if (slot > 0) {
            WorldInfo->emitterSet = slot;
            PartFileSlotEnable(slot);
            ++loaded;
        } else {
            ++failed;
        }
    }
    PartEditorRefresh(1.0f);
    PartEditorLoaded();
    const int ok = loaded > 0 && failed == 0;
    PartEditorMessage(ok, ok ? "Loaded OK" : "File Load Error");
}
