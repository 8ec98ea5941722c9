/*
 * Keeps host files in a fixed table of stdio streams addressed by slot number. An open takes a
 * slot under the lock, resolves the device path to a host path and builds a stream to suit the
 * mode; reads, writes and seeks then work on that stream without locking. A short write marks its
 * slot, and the close uses the mark to decide whether a replacing write may take the old file's
 * place. Directory searches have a smaller table under the same lock. Scripted failure counts can
 * make the stream operations fail before they touch the file.
 */
#include "engine/core/zefile_pc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeerror.h"
#include "platform/filereplace.h"
#include "platform/hostpath.h"
#include "platform/paths.h"
#include "platform/threads.h"

namespace {

enum { HOST_PATH_SIZE = 1024 };

// The strings and buffers live in the slot because the stream and the close still need them after
// the open has returned.
struct HostSlot {
    FILE* stream;
    int inUse;
    int mode;
    int writeFailed;                  // a write moved fewer bytes than asked
    char finalPath[HOST_PATH_SIZE];   // the file opened (mode 1: the file the close replaces)
    PlatReplacing replacing;          // mode 1: the replacing write, whose stream is the slot's
    // Mode 0: the stream's buffer, of the size the C library picks for a disk file. It would allocate one
    // at the first read or seek of every open, and most opens read only a few words.
    char readBuffer[4096];
};

struct DirSlot {
    DIR* search;
    int inUse;
};

HostSlot s_slots[ZE_PC_FILE_SLOTS];
DirSlot s_dirs[ZE_PC_DIR_SLOTS];
// Changed only under the lock, together with a DirSlot's inUse, so it equals the number of
// directory slots taken.
int s_openDirs;
// Guards taking and giving back slots; an open slot belongs to the thread that uses its handle.
CRITICAL_SECTION& SlotLock() {
    // A function-local static is ready at the first call, whatever order other static objects are
    // set up in.
    static CRITICAL_SECTION lock;
    return lock;
}

// One count per operation, indexed by the operation's bit number: 0 is off, a positive count is
// the failures still due, a negative one fails until cleared.
std::atomic<int> s_failCounts[4];

// True when an injected failure of this operation is due (and counts it off).
bool InjectedFailure(int operation) {
    // The mask must hold a single bit: ZE_PC_FAIL_CLOSE is 4, so its index is 2.
    int index = __builtin_ctz(operation);
    int count = s_failCounts[index].load();
    while (count != 0) {
        if (count < 0) return true;
        // A failed exchange reloads count, so the loop decides again on the fresh value and two
        // threads cannot use up the same failure. A count of 2 fails two calls and lets the third
        // through.
        if (s_failCounts[index].compare_exchange_weak(count, count - 1)) return true;
    }
    return false;
}

// Turns a caller's index into its slot, or null when it is out of range or not open; the
// operations on open files start here, so a stale index fails instead of reaching a null stream.
HostSlot* OpenSlot(int slot) {
    if (slot < 0 || slot >= ZE_PC_FILE_SLOTS || !s_slots[slot].inUse) return nullptr;
    return &s_slots[slot];
}

// The caller must hold the lock, or two threads could find the same free slot.
int TakeSlot() {
    for (int i = 0; i < ZE_PC_FILE_SLOTS; ++i) {
        if (!s_slots[i].inUse) {
            s_slots[i].inUse = 1;
            return i;
        }
    }
    return -1;
}

void GiveBackSlot(int slot) {
    EnterCriticalSection(&SlotLock());
    s_slots[slot].stream = nullptr;
    s_slots[slot].inUse = 0;
    LeaveCriticalSection(&SlotLock());
}

// Opens the slot's file in its mode: only a regular file (or a new one), never a named pipe, a folder or a
// device in its place, which is reported by name and not opened.
FILE* OpenStream(HostSlot& slot) {
    if (slot.mode == ZE_PC_WRITE) {
        const PlatReplaceResult begun = PlatReplaceBegin(slot.finalPath, &slot.replacing);
        if (begun == PLAT_REPLACE_NOT_REGULAR)
            ZeWarningAt(__FILE__, __LINE__)("ZePcFileOpen - %s is %s, not a regular file; it is not replaced",
                                            slot.finalPath, PlatFileKind(slot.finalPath));
        else if (begun != PLAT_REPLACED)
            ZeErrorAt(__FILE__, __LINE__)("ZePcFileOpen - %s %s (%s)", slot.finalPath, PlatReplaceResultText(begun),
                                          strerror(errno));
        // The replacing write owns this stream, so PlatReplaceEnd has to end it rather than a
        // plain fclose.
        return slot.replacing.stream;
    }
    int flags = O_RDONLY;
    const char* streamMode = "rb";
    if (slot.mode == ZE_PC_WRITE_IN_PLACE) {
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        streamMode = "wb";
    } else if (slot.mode == ZE_PC_APPEND) {
        flags = O_WRONLY | O_CREAT | O_APPEND;
        streamMode = "ab";
    }
    // A plain failure to open, such as a missing file, returns quietly here; only something other
    // than a regular file is reported.
    int file = -1;
    switch (PlatOpenRegular(slot.finalPath, flags, &file)) {
        case PLAT_OPEN_DONE: break;
        case PLAT_OPEN_FAILED: return nullptr;
        case PLAT_OPEN_NOT_REGULAR:
            ZeWarningAt(__FILE__, __LINE__)("ZePcFileOpen - %s is %s, not a regular file; it is not opened",
                                            slot.finalPath, PlatFileKind(slot.finalPath));
            return nullptr;
    }
    FILE* stream = fdopen(file, streamMode);
    if (!stream) {
        // The stream takes over the descriptor only when fdopen succeeds, so here it must be
        // closed by hand.
        close(file);
        return nullptr;
    }
    // The buffering has to be chosen before the first read or write. Unbuffered, a write in place
    // goes to the file at once; the read buffer belongs to the slot, so the slot must outlive the
    // stream.
    if (slot.mode == ZE_PC_WRITE_IN_PLACE) setvbuf(stream, nullptr, _IONBF, 0);
    else if (flags == O_RDONLY) setvbuf(stream, slot.readBuffer, _IOFBF, sizeof slot.readBuffer);
    return stream;
}

}  // namespace

int ZePcFileOpen(const char* path, int mode) {
    if (!path || mode < ZE_PC_READ || mode > ZE_PC_READ_USER) return -1;
    EnterCriticalSection(&SlotLock());
    // Only the search for a slot is locked; resolving and opening may be slow and run after the
    // slot is reserved.
    int index = TakeSlot();
    LeaveCriticalSection(&SlotLock());
    if (index < 0) {
        ZeErrorAt(__FILE__, __LINE__)("ZePcFileOpen - No free file slots (%d)", (int)ZE_PC_FILE_SLOTS);
        return -1;
    }
    HostSlot& slot = s_slots[index];
    slot.mode = mode;
    slot.writeFailed = 0;
    slot.stream = nullptr;
    // The three writing modes all resolve as writes; a user read keeps its own kind so that a file
    // of the data folder cannot stand in.
    int resolve = mode == ZE_PC_READ ? PLAT_PATH_READ : mode == ZE_PC_READ_USER ? PLAT_PATH_READ_USER : PLAT_PATH_WRITE;
    if (PlatPathResolve(path, resolve, slot.finalPath, sizeof slot.finalPath)) slot.stream = OpenStream(slot);
    if (!slot.stream) {
        GiveBackSlot(index);
        return -1;
    }
    return index;
}

// Ends the stream first and gives the slot back last, since another thread may take it and
// overwrite its path and buffer at once.
int ZePcFileClose(int index, int discard) {
    HostSlot* slot = OpenSlot(index);
    if (!slot) return -1;
    // Flushing comes before any step that cannot be repeated: fclose would lose the stream even
    // when it failed, while here the slot stays open for another try. A discard skips this, as its
    // bytes need not arrive.
    if (!discard && (InjectedFailure(ZE_PC_FAIL_CLOSE) || fflush(slot->stream) != 0)) return -1;
    // One short write is enough to make the file incomplete, even if later writes succeeded.
    const bool complete = !slot->writeFailed && !discard;
    int result = 0;
    if (slot->mode == ZE_PC_WRITE) {
        // The close reports success only once the rename has reached the disk with its folder.
        const PlatReplaceResult replaced = PlatReplaceEnd(&slot->replacing, complete);
        if (replaced != PLAT_REPLACED) {
            if (!complete && !discard)
                ZeErrorAt(__FILE__, __LINE__)("ZePcFileClose - %s was not written completely; the old file is kept",
                                              slot->finalPath);
            else if (complete)
                ZeErrorAt(__FILE__, __LINE__)("ZePcFileClose - %s %s (%s)", slot->finalPath,
                                              PlatReplaceResultText(replaced), strerror(errno));
            result = -2;
        }
    } else if (fclose(slot->stream) != 0 || !complete) {
        // The condition calls fclose first, so the stream is closed even when the file is
        // incomplete. A discard still reports 0.
        if (!discard) result = -2;
    }
    GiveBackSlot(index);
    return result;
}

// Gives 0 for a bad slot, a failure and the end of the file alike, so the result alone does not
// tell them apart.
int ZePcFileRead(int index, void* buffer, int count) {
    HostSlot* slot = OpenSlot(index);
    if (!slot || !buffer || count <= 0) return 0;
    if (InjectedFailure(ZE_PC_FAIL_READ)) return 0;
    return (int)fread(buffer, 1, count, slot->stream);
}

int ZePcFileWrite(int index, const void* buffer, int count) {
    HostSlot* slot = OpenSlot(index);
    if (!slot || !buffer || count <= 0) return 0;
    int written = InjectedFailure(ZE_PC_FAIL_WRITE) ? 0 : (int)fwrite(buffer, 1, count, slot->stream);
    // The mark stays until the slot is opened again, and a scripted failure sets it too. A refused
    // call with a count of 0 returns earlier and leaves it alone.
    if (written != count) slot->writeFailed = 1;
    return written;
}

int ZePcFileSeek(int index, int offset, int whence) {
    HostSlot* slot = OpenSlot(index);
    if (!slot || InjectedFailure(ZE_PC_FAIL_SEEK)) return -1;
    if (fseek(slot->stream, offset, whence) != 0) return -1;
    long position = ftell(slot->stream);
    // Positions are passed on as int, so one beyond INT_MAX gives -1 although the stream has
    // already moved.
    return position < 0 || position > INT_MAX ? -1 : (int)position;
}

int ZePcFileTruncate(int index) {
    HostSlot* slot = OpenSlot(index);
    // The flush puts buffered bytes into the file first, so that its length and the position agree
    // before the cut.
    if (!slot || slot->mode == ZE_PC_READ || slot->mode == ZE_PC_READ_USER || fflush(slot->stream) != 0) return -1;
    const long position = ftell(slot->stream);
    return position >= 0 && ftruncate(fileno(slot->stream), position) == 0 ? 0 : -1;
}

int ZePcFileSize(int index) {
    HostSlot* slot = OpenSlot(index);
    if (!slot || InjectedFailure(ZE_PC_FAIL_SEEK)) return -1;
    struct stat info;
    // Asks the descriptor, so bytes still in a write buffer are not counted.
    if (fstat(fileno(slot->stream), &info) != 0) return -1;
    return info.st_size > INT_MAX ? -1 : (int)info.st_size;
}

int ZePcFileExists(const char* path) {
    char host[HOST_PATH_SIZE];
    if (!path || !PlatPathResolve(path, PLAT_PATH_READ, host, sizeof host)) return 0;
    struct stat info;
    return stat(host, &info) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
}

int ZePcFileDelete(const char* path) {
    char host[HOST_PATH_SIZE];
    // Resolving as a user read keeps the path out of the data folder.
    if (!path || !PlatPathResolve(path, PLAT_PATH_READ_USER, host, sizeof host)) return 0;
    struct stat info;
    // lstat does not follow a symbolic link, so a link counts as no regular file and is left
    // alone.
    if (lstat(host, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return unlink(host) == 0 ? 1 : -1;
}

int ZePcDirOpen(const char* path) {
    char host[HOST_PATH_SIZE];
    if (!path || !PlatPathResolve(path, PLAT_PATH_READ, host, sizeof host)) return -1;
    DIR* search = opendir(host);
    if (!search) return -1;
    EnterCriticalSection(&SlotLock());
    int index = -1;
    for (int i = 0; i < ZE_PC_DIR_SLOTS && index < 0; ++i)
        if (!s_dirs[i].inUse) index = i;
    if (index >= 0) {
        s_dirs[index].inUse = 1;
        s_dirs[index].search = search;
        ++s_openDirs;
    }
    LeaveCriticalSection(&SlotLock());
    if (index < 0) {
        // With no slot to hold it, the search would otherwise stay open for good.
        closedir(search);
        ZeErrorAt(__FILE__, __LINE__)("ZePcDirOpen - No free directory slots (%d)", (int)ZE_PC_DIR_SLOTS);
    }
    return index;
}

int ZePcDirClose(int index) {
    EnterCriticalSection(&SlotLock());
    DIR* search = nullptr;
    if (index >= 0 && index < ZE_PC_DIR_SLOTS && s_dirs[index].inUse) {
        // The search is taken out of the slot under the lock and closed after it, so a second
        // close of the same index finds nothing and returns -1.
        search = s_dirs[index].search;
        s_dirs[index].search = nullptr;
        s_dirs[index].inUse = 0;
        --s_openDirs;
    }
    LeaveCriticalSection(&SlotLock());
    if (!search) return -1;
    closedir(search);
    return 0;
}

int ZePcDirOpenCount() {
    EnterCriticalSection(&SlotLock());
    int count = s_openDirs;
    LeaveCriticalSection(&SlotLock());
    return count;
}

// Sets the counts rather than adding to them: a mask of 5 with count 2 makes the next two reads
// and the next two closes fail, and leaves seeks and writes as they were.
void ZePcFileFailSet(int operations, int count) {
    for (int i = 0; i < 4; ++i)
        if (operations & (1 << i)) s_failCounts[i] = count;
}
