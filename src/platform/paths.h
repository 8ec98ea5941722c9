// The two roots every host file lives under: the data folder (installed data, read only) and the user
// folder (the player's files: log, saves, screenshots, editor files). Reads look in the user folder
// first, then in the data folder; writes go to the user folder.
#pragma once

#include <cstddef>
#include <string>

// Sets a root; null or "" restores the default. The text is copied. A trailing "/" is dropped.
void PlatDataRootSet(const char* folder);
void PlatUserRootSet(const char* folder);

// The data root defaults to the program's folder (set by the entry point), else the current folder.
// The user root defaults to $XDG_DATA_HOME/tamoquorvex, else ~/.local/share/tamoquorvex.
const char* PlatDataRoot();
const char* PlatUserRoot();

// The folder of the program's caches: what it worked out once about this machine and keeps to save the
// work at later starts (the text font's file found through the system's font configuration). Each call
// reads it anew: $XDG_CACHE_HOME/tamoquorvex, else ~/.cache/tamoquorvex, unless set (tests; null or ""
// restores the default). Nothing in it is the player's: a cache that is lost is only worked out again.
void PlatCacheRootSet(const char* folder);
std::string PlatCacheRoot();

// Creates a folder and its parents; returns 1 when the folder exists afterwards, else 0.
int PlatMakeFolders(const char* folder);

// Writes name made absolute against the current folder into out (an absolute name is copied as it is).
// Returns 0 when the current folder cannot be read or the result does not fit (reported).
int PlatPathAbsolute(const char* name, char* out, int outSize);

// Writes both roots to the log, and reports a data folder that does not exist or is not a folder (the
// run goes on, and each file then read from it is reported missing). The entry point calls it once the
// roots are set.
void PlatRootsReport();

// Whether the user folder can be made and a file written in it; when not, *reason says why.
int PlatUserRootWritable(std::string* reason);

// Opens path only when it names a regular file (or a link to one). What is there is looked at before it
// is opened for real, so that what is refused is left as it was: a named pipe is not connected to (its
// waiting reader or writer keeps waiting), a device's open does not run, and a link that leads nowhere
// does not get its target made. The open itself does not block either, and what it opened is looked at
// again through its descriptor before anything is done to it (something else may have been put there
// since the look); once it is known to be regular, non-blocking is cleared again. flags: O_RDONLY, or
// O_WRONLY with O_CREAT (a missing file is made, with mode 0666 less the umask), O_APPEND and O_TRUNC
// (which empties the file only once it is known to be regular). -> PLAT_OPEN_DONE with *descriptor set
// (close-on-exec); otherwise *descriptor is -1, and after PLAT_OPEN_FAILED errno says why.
enum PlatOpenResult {
    PLAT_OPEN_DONE,
    PLAT_OPEN_FAILED,       // it cannot be opened (missing, no permission, ...)
    PLAT_OPEN_NOT_REGULAR,  // it is there but is not a regular file: nothing was done to it
};
PlatOpenResult PlatOpenRegular(const char* path, int flags, int* descriptor);

// What a path that is not a regular file names, for a report: "a named pipe", "a folder", "a device",
// "a socket", "a link that leads nowhere", else "not a regular file".
const char* PlatFileKind(const char* path);

// Reads a whole regular file of at most maxBytes into *text. The file is opened by PlatOpenRegular, so a
// FIFO with no writer, a device or a link to one is refused at once instead of holding the program.
enum PlatReadResult {
    PLAT_READ_OK,
    PLAT_READ_MISSING,      // it cannot be opened
    PLAT_READ_NOT_REGULAR,  // not a regular file, or larger than maxBytes
    PLAT_READ_FAILED,       // a read failed, or the file grew past maxBytes while it was read
};
PlatReadResult PlatReadRegularFile(const char* path, size_t maxBytes, std::string* text);

