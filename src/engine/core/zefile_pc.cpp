#include "engine/core/zefile_pc.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeerror.h"
#include "platform/filereplace.h"
#include "platform/hostpath.h"
#include "platform/threads.h"

namespace {

enum { HOST_PATH_SIZE = 1024 };

struct HostSlot {
    FILE* stream;
    int inUse;
    int mode;
    int writeFailed;                  // a write moved fewer bytes than asked
    char finalPath[HOST_PATH_SIZE];   // mode 1: the file the close replaces
    char tempPath[HOST_PATH_SIZE];    // mode 1: where the bytes go until then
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
int s_openDirs;
// Guards taking and giving back slots; an open slot belongs to the thread that uses its handle.
CRITICAL_SECTION& SlotLock() {
    static CRITICAL_SECTION lock;
    return lock;
}

std::atomic<int> s_failCounts[4];

// True when an injected failure of this operation is due (and counts it off).
bool InjectedFailure(int operation) {
    int index = __builtin_ctz(operation);
    int count = s_failCounts[index].load();
    while (count != 0) {
        if (count < 0) return true;
        if (s_failCounts[index].compare_exchange_weak(count, count - 1)) return true;
    }
    return false;
}

HostSlot* OpenSlot(int slot) {
    if (slot < 0 || slot >= ZE_PC_FILE_SLOTS || !s_slots[slot].inUse) return nullptr;
    return &s_slots[slot];
}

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

// A replacing write's temporary file is named after the final one: its name, this mark and the six
// letters or digits mkstemp picks.
const char kTemporaryMark[] = ".tmp-";
enum { TEMPORARY_UNIQUE_CHARS = 6 };

bool IsTemporaryOf(const char* name, const char* base, size_t baseLength) {
    const size_t markLength = sizeof kTemporaryMark - 1;
    if (strncmp(name, base, baseLength) != 0 || strncmp(name + baseLength, kTemporaryMark, markLength) != 0)
        return false;
    const char* unique = name + baseLength + markLength;
    for (int i = 0; i < TEMPORARY_UNIQUE_CHARS; ++i)
        if (!isalnum((unsigned char)unique[i])) return false;
    return unique[TEMPORARY_UNIQUE_CHARS] == 0;
}

// True when a replacing write in progress holds the temporary at path. Called with the slot lock held.
bool TemporaryInUse(const char* path) {
    for (const HostSlot& slot : s_slots)
        if (slot.inUse && slot.mode == ZE_PC_WRITE && strcmp(slot.tempPath, path) == 0) return true;
    return false;
}

// Removes the temporaries of finalPath that earlier replacing writes left behind when they never reached
// their close (the program was stopped while writing); without this they would stay beside the file for
// good. Called with the slot lock held, so no write in progress can start or lose its temporary meanwhile.
void RemoveStaleTemporaries(const char* finalPath) {
    char folder[HOST_PATH_SIZE];
    const char* slash = strrchr(finalPath, '/');
    const char* base = slash ? slash + 1 : finalPath;
    const size_t folderLength = slash ? (size_t)(slash - finalPath) : 0;
    if (slash) {
        memcpy(folder, finalPath, folderLength);
        folder[folderLength] = 0;
    } else {
        strcpy(folder, ".");
    }
    DIR* search = opendir(slash && folderLength == 0 ? "/" : folder);
    if (!search) return;
    const size_t baseLength = strlen(base);
    while (const dirent* entry = readdir(search)) {
        if (!IsTemporaryOf(entry->d_name, base, baseLength)) continue;
        char path[HOST_PATH_SIZE];
        if (snprintf(path, sizeof path, "%s/%s", folder, entry->d_name) >= (int)sizeof path) continue;
        struct stat info;
        if (TemporaryInUse(path) || lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (unlink(path) == 0)
            ZeTraceAt(__FILE__, __LINE__)("ZePcFileOpen - removed %s, left by an unfinished write", path);
    }
    closedir(search);
}

// Opens the temporary file beside the final one that a replacing write goes to, first removing those that
// unfinished writes of the same file left.
FILE* OpenTemporary(HostSlot& slot) {
    size_t length = strlen(slot.finalPath);
    if (length + sizeof kTemporaryMark + TEMPORARY_UNIQUE_CHARS > sizeof slot.tempPath) return nullptr;
    EnterCriticalSection(&SlotLock());
    RemoveStaleTemporaries(slot.finalPath);
    memcpy(slot.tempPath, slot.finalPath, length);
    memcpy(slot.tempPath + length, kTemporaryMark, sizeof kTemporaryMark - 1);
    memset(slot.tempPath + length + sizeof kTemporaryMark - 1, 'X', TEMPORARY_UNIQUE_CHARS);
    slot.tempPath[length + sizeof kTemporaryMark - 1 + TEMPORARY_UNIQUE_CHARS] = 0;
    int fd = mkstemp(slot.tempPath);
    LeaveCriticalSection(&SlotLock());
    if (fd < 0) return nullptr;
    fchmod(fd, 0644);
    FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        close(fd);
        unlink(slot.tempPath);
    }
    return stream;
}

}  // namespace

int ZePcFileOpen(const char* path, int mode) {
    if (!path || mode < ZE_PC_READ || mode > ZE_PC_READ_USER) return -1;
    EnterCriticalSection(&SlotLock());
    int index = TakeSlot();
    if (index >= 0) {
        // Other threads look at the mode and temporary of slots in use (TemporaryInUse).
        s_slots[index].mode = mode;
        s_slots[index].tempPath[0] = 0;
    }
    LeaveCriticalSection(&SlotLock());
    if (index < 0) {
        ZeErrorAt(__FILE__, __LINE__)("ZePcFileOpen - No free file slots (%d)", (int)ZE_PC_FILE_SLOTS);
        return -1;
    }
    HostSlot& slot = s_slots[index];
    slot.writeFailed = 0;
    slot.stream = nullptr;
    int resolve = mode == ZE_PC_READ ? PLAT_PATH_READ : mode == ZE_PC_READ_USER ? PLAT_PATH_READ_USER : PLAT_PATH_WRITE;
    if (PlatPathResolve(path, resolve, slot.finalPath, sizeof slot.finalPath)) {
        switch (mode) {
            case ZE_PC_READ:
            case ZE_PC_READ_USER:
                slot.stream = fopen(slot.finalPath, "rb");
                if (slot.stream) setvbuf(slot.stream, slot.readBuffer, _IOFBF, sizeof slot.readBuffer);
                break;
            case ZE_PC_WRITE: slot.stream = OpenTemporary(slot); break;
            case ZE_PC_WRITE_IN_PLACE:
                slot.stream = fopen(slot.finalPath, "wb");
                if (slot.stream) setvbuf(slot.stream, nullptr, _IONBF, 0);
                break;
            default: slot.stream = fopen(slot.finalPath, "ab"); break;
        }
    }
    if (!slot.stream) {
        GiveBackSlot(index);
        return -1;
    }
    return index;
}

int ZePcFileClose(int index, int discard) {
    HostSlot* slot = OpenSlot(index);
    if (!slot) return -1;
    if (!discard && (InjectedFailure(ZE_PC_FAIL_CLOSE) || fflush(slot->stream) != 0)) return -1;
    bool complete = !slot->writeFailed && !discard;
    if (slot->mode == ZE_PC_WRITE && complete && PlatFileSync(fileno(slot->stream)) != 0) complete = false;
    if (fclose(slot->stream) != 0) complete = false;
    int result = 0;
    if (slot->mode == ZE_PC_WRITE && complete) {
        // The close reports success only once the rename has reached the disk with its folder.
        const int replaced = PlatFileReplace(slot->tempPath, slot->finalPath);
        const char* why = strerror(errno);
        if (replaced == PLAT_REPLACE_NOT_RENAMED) {
            ZeErrorAt(__FILE__, __LINE__)("ZePcFileClose - cannot replace %s: %s", slot->finalPath, why);
            complete = false;
        } else if (replaced == PLAT_REPLACE_NOT_SYNCED) {
            ZeErrorAt(__FILE__, __LINE__)("ZePcFileClose - %s is written, but its folder cannot be synced (%s): a "
                                          "power cut may still lose it",
                                          slot->finalPath, why);
            result = -2;
        }
    }
    if (slot->mode == ZE_PC_WRITE) {
        if (!complete) {
            unlink(slot->tempPath);
            if (!discard)
                ZeErrorAt(__FILE__, __LINE__)("ZePcFileClose - %s was not written completely; the old file is kept",
                                              slot->finalPath);
            result = -2;
        }
    } else if (!complete && !discard) {
        result = -2;
    }
    GiveBackSlot(index);
    return result;
}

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
    if (written != count) slot->writeFailed = 1;
    return written;
}

int ZePcFileSeek(int index, int offset, int whence) {
    HostSlot* slot = OpenSlot(index);
    if (!slot || InjectedFailure(ZE_PC_FAIL_SEEK)) return -1;
    if (fseek(slot->stream, offset, whence) != 0) return -1;
    long position = ftell(slot->stream);
    return position < 0 || position > INT_MAX ? -1 : (int)position;
}

int ZePcFileTruncate(int index) {
    HostSlot* slot = OpenSlot(index);
    if (!slot || slot->mode == ZE_PC_READ || slot->mode == ZE_PC_READ_USER || fflush(slot->stream) != 0) return -1;
    const long position = ftell(slot->stream);
    return position >= 0 && ftruncate(fileno(slot->stream), position) == 0 ? 0 : -1;
}

int ZePcFileSize(int index) {
    HostSlot* slot = OpenSlot(index);
    if (!slot || InjectedFailure(ZE_PC_FAIL_SEEK)) return -1;
    struct stat info;
    if (fstat(fileno(slot->stream), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_size > INT_MAX ? -1 : (int)info.st_size;
    if (fseek(slot->stream, 0, SEEK_END) != 0) return -1;
    const long size = ftell(slot->stream);
    if (fseek(slot->stream, 0, SEEK_SET) != 0) return -1;
    return size < 0 || size > INT_MAX ? -1 : (int)size;
}

int ZePcFileExists(const char* path) {
    char host[HOST_PATH_SIZE];
    if (!path || !PlatPathResolve(path, PLAT_PATH_READ, host, sizeof host)) return 0;
    struct stat info;
    return stat(host, &info) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
}

int ZePcFileDelete(const char* path) {
    char host[HOST_PATH_SIZE];
    if (!path || !PlatPathResolve(path, PLAT_PATH_READ_USER, host, sizeof host)) return 0;
    struct stat info;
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
        closedir(search);
        ZeErrorAt(__FILE__, __LINE__)("ZePcDirOpen - No free directory slots (%d)", (int)ZE_PC_DIR_SLOTS);
    }
    return index;
}

int ZePcDirClose(int index) {
    EnterCriticalSection(&SlotLock());
    DIR* search = nullptr;
    if (index >= 0 && index < ZE_PC_DIR_SLOTS && s_dirs[index].inUse) {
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

void ZePcFileFailSet(int operations, int count) {
    for (int i = 0; i < 4; ++i)
        if (operations & (1 << i)) s_failCounts[i] = count;
}
