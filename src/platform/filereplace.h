// Putting a newly written file in place over an old one, the one way every replacing write of the user
// folder takes (the file layer's replacing writes: saves, controls, editor files; the registry stand-in;
// the font files remembered). The bytes go to a temporary file beside the old one (its name + ".tmp-" +
// six letters or digits), which is synced, closed and renamed over it; then the folder is synced. A
// rename changes the folder, not the file, and the disk may hold that change only in memory until the
// folder itself is synced; a writer that reported success before then could lose the rename, and with it
// the new file. So a failed or interrupted write, or a power cut after the end, keeps the old file or the
// new one whole.
//
// The temporary of a file that exists takes that file's permissions; a new file gets 0666 less the umask,
// as any new file of the program does. A path that is a symbolic link is written through: the link's
// target is replaced (its temporary beside the target) and the link stays. A write killed before its end
// leaves its temporary behind: the next replacing write of the same file removes it, and never one of a
// write still in progress (each holds a lock on its temporary from before the sweeps can take it until it
// is renamed, in this program or another).
#pragma once

#include <cstdio>
#include <string>

// The host calls the end of a replacing write makes, in one record so that a test can record their order.
struct PlatFileCalls {
    int (*syncFile)(int descriptor);                  // fsync: -> 0, or -1 with errno set
    int (*rename)(const char* from, const char* to);  // -> 0, or -1 with errno set
    int (*syncFolder)(const char* folder);            // opens the folder and fsyncs it: -> 0, or -1 with errno
};
// The host's own calls.
extern const PlatFileCalls PlatHostFileCalls;
// Installs calls (null: the host's own again).
void PlatFileCallsSet(const PlatFileCalls* calls);

enum { PLAT_REPLACE_PATH_SIZE = 1024 };

// A replacing write in progress: its bytes go to stream.
struct PlatReplacing {
    FILE* stream;
    char path[PLAT_REPLACE_PATH_SIZE];       // the file replaced (a link's target in full)
    char temporary[PLAT_REPLACE_PATH_SIZE];  // where the bytes go until then
};

enum PlatReplaceResult {
    PLAT_REPLACED = 0,          // begun; or ended with the new file in place for good
    PLAT_REPLACE_NOT_REGULAR,   // path names something other than a regular file: it is left as it is
    PLAT_REPLACE_NO_TEMPORARY,  // the temporary could not be made (errno)
    PLAT_REPLACE_NOT_WRITTEN,   // a write, the flush, the sync, the close or the rename failed, or the write
                                // was dropped: the old file stays and the temporary goes (errno)
    PLAT_REPLACE_NOT_SYNCED,    // the new file is in place, but its folder could not be synced (errno)
};

// Begins a replacing write of path (or of the file a link at path leads to): removes the temporaries
// earlier writes of the file left when they were killed, refuses a path that names anything but a regular
// file or a link to one (a named pipe, a folder, a link that leads nowhere: nothing is made), and opens a
// new temporary beside the file. -> PLAT_REPLACED with replacing->stream open to write,
// PLAT_REPLACE_NOT_REGULAR or PLAT_REPLACE_NO_TEMPORARY (replacing->stream null).
PlatReplaceResult PlatReplaceBegin(const char* path, PlatReplacing* replacing);

// Ends a replacing write. With keep set and every write of the stream done: the stream is flushed, synced
// and closed, the temporary renamed over the file and the folder synced. Otherwise (keep clear, or a write
// failed) the stream is closed and the temporary removed: PLAT_REPLACE_NOT_WRITTEN. Either way the stream is
// closed. -> PLAT_REPLACED, PLAT_REPLACE_NOT_WRITTEN or PLAT_REPLACE_NOT_SYNCED; errno says why.
PlatReplaceResult PlatReplaceEnd(PlatReplacing* replacing, int keep);

// Replaces the file at path with text, from the begin to the end above. *error (when given) gets the errno
// of a failure. The caller reports.
PlatReplaceResult PlatReplaceFileText(const char* path, const std::string& text, int* error);

// What went wrong, for the caller's report: "is not a regular file", "cannot get a temporary file beside
// it", "was not written whole; the old file is kept", "is written, but its folder cannot be synced: a
// power cut may still lose it".
const char* PlatReplaceResultText(PlatReplaceResult result);
