// The host back end of the file layer: 32 slots of C runtime streams and 8 directory-search slots.
// Paths are the file device's paths ("\" separators, any case); every open goes through the host-path
// resolver, so it lands inside the user or the data folder.
#pragma once

enum {
    ZE_PC_FILE_SLOTS = 32,
    ZE_PC_DIR_SLOTS = 8,
};

// Open modes. Every mode opens only a regular file (or makes a new one): a named pipe, a folder or a device
// where the file should be is reported with its path and not opened, and the open fails at once (a named
// pipe would otherwise hold it for good). Mode 1 replaces a file safely through the replacing write of
// platform/filereplace.h: the bytes go to a temporary file beside it (the file's name + ".tmp-" + six
// letters or digits), which the close syncs and renames over the old one, then syncs the folder, so a
// failed or interrupted write, or a power cut after the close, keeps the old file or the new one whole.
// The open removes the temporaries that killed writes of the same file left behind. New files get mode
// 0666 less the umask.
enum ZePcFileMode {
    ZE_PC_READ = 0,           // an existing file, user folder first, then data folder
    ZE_PC_WRITE = 1,          // a new or replaced file in the user folder, replaced at the close
    ZE_PC_WRITE_IN_PLACE = 2,  // created or emptied at once and written straight through (the log)
    ZE_PC_APPEND = 3,         // bytes added to the end of a file in the user folder
    ZE_PC_READ_USER = 4,      // an existing file in the user folder only, never the data folder
};

// -> slot (0 to 31), or -1 when the file cannot be opened or every slot is in use.
int ZePcFileOpen(const char* path, int mode);
// -> 0 when closed; -1 when the buffered bytes could not be written (the slot stays open, the call may
// be repeated); -2 when the slot was closed but a replacing write did not complete: the old file is kept,
// or, when only the folder sync after the rename failed, the new file is in place but may not survive a
// power cut (reported). With discard set, a replacing write is dropped and the old file kept.
int ZePcFileClose(int slot, int discard);
// fread / fwrite with element size 1: -> bytes moved.
int ZePcFileRead(int slot, void* buffer, int count);
int ZePcFileWrite(int slot, const void* buffer, int count);
// fseek followed by ftell: -> the new position, or -1.
int ZePcFileSeek(int slot, int offset, int whence);
// Ends a file opened to write at its current position (what lies beyond goes). -> 0, or -1.
int ZePcFileTruncate(int slot);
// The size of a slot opened for reading and not yet read or moved: the file's size as its directory entry
// gives it, without the seeks to the end and back (which would also have the stream read the file's last
// block). -> the size, or -1; a scripted seek failure fails it too.
int ZePcFileSize(int slot);
// -> 1 when path names an existing regular file, else 0.
int ZePcFileExists(const char* path);
// Removes a regular file of the user folder (never one of the data folder). -> 1 when removed; 0 when
// there is no such file, -1 when it could not be removed.
int ZePcFileDelete(const char* path);

// Directory search: -> slot, or -1 when the folder does not exist or every slot is in use.
int ZePcDirOpen(const char* path);
// -> 0, or -1 when the slot was not open.
int ZePcDirClose(int slot);
int ZePcDirOpenCount();

// Failure injection, so that the callers' retry paths can be exercised: the next count calls of the
// named operations (a mask of ZePcFailOperation) fail; a negative count fails them until cleared with 0.
enum ZePcFailOperation {
    ZE_PC_FAIL_READ = 1,
    ZE_PC_FAIL_SEEK = 2,
    ZE_PC_FAIL_CLOSE = 4,
    ZE_PC_FAIL_WRITE = 8,
};
void ZePcFileFailSet(int operations, int count);
