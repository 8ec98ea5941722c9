// Putting a newly written file in place over an old one so that a power cut loses neither: the new file's
// bytes are synced before the rename, and its folder after it. A rename changes the folder, not the file,
// and the disk may hold that change only in memory until the folder itself is synced; a writer that
// reported success before then could lose the rename, and with it the new file. Every replacing write of
// the user folder goes through here (the file layer's replacing writes, the registry stand-in).
#pragma once

#include <string>

// The host calls the two routines below make, in one record so that a test can record their order.
struct PlatFileCalls {
    int (*syncFile)(int descriptor);                  // fsync: -> 0, or -1 with errno set
    int (*rename)(const char* from, const char* to);  // -> 0, or -1 with errno set
    int (*syncFolder)(const char* folder);            // opens the folder and fsyncs it: -> 0, or -1 with errno
};
// The host's own calls.
extern const PlatFileCalls PlatHostFileCalls;
// Installs calls (null: the host's own again).
void PlatFileCallsSet(const PlatFileCalls* calls);

// Syncs an open file's bytes to the disk. -> 0, or -1 with errno set.
int PlatFileSync(int descriptor);

enum PlatReplaceResult {
    PLAT_REPLACE_DONE = 0,
    PLAT_REPLACE_NOT_RENAMED = -1,  // the rename failed: nothing changed (errno says why)
    PLAT_REPLACE_NOT_SYNCED = -2,   // the new file is in place, but its folder could not be synced (errno)
};
// Renames temporary over final, then syncs final's folder. -> a PlatReplaceResult.
int PlatFileReplace(const char* temporary, const char* final);

// Replaces the file at path with text: a temporary beside it, every write checked, synced, closed and put
// in place by PlatFileReplace, so that the old file stays whole until the new one is. On a failure before
// the rename the temporary goes and the old file stays; *error (when given) gets the errno. The caller
// reports.
enum PlatTextReplaceResult {
    PLAT_TEXT_REPLACED,
    PLAT_TEXT_NO_TEMPORARY,  // the temporary could not be made
    PLAT_TEXT_NOT_WRITTEN,   // a write, the sync, the close or the rename failed: the old file stays
    PLAT_TEXT_NOT_SYNCED,    // the new file is in place, but its folder could not be synced
};
PlatTextReplaceResult PlatReplaceFileText(const char* path, const std::string& text, int* error);
