/*
 * Puts host files, memory ranges and archive members behind integer handles whose number range
 * tells their kind. A public call picks the row of operations for that range and calls through it:
 * host files end in the back end's slots, memory files in a pointer range. Host reads may go
 * through shared buffers that files take from each other, so a record remembers its window and can
 * refill it. Names become back-end paths in ZeFileBuildPath before a host file is opened, tested
 * or deleted. One lock serves the tables, buffers and current directory; the switches and archive
 * pointer are atomics.
 */
#include "engine/core/zefile.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/core/datsys.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile_pc.h"
#include "engine/core/zefileretry.h"
#include "platform/byteorder.h"
#include "platform/threads.h"

// A back-end slot number is used directly as the index into s_host, so the two counts must change
// together.
static_assert((int)ZE_FILE_HOST_RECORDS == (int)ZE_PC_FILE_SLOTS, "one host record per back-end slot");

namespace {

struct ReadBuffer;

// One per back-end slot; handle = slot + 1.
struct HostRecord {
    int slot;
    int position;         // buffered: the file's read position
    int backendPosition;  // buffered: where the back end's stream stands
    // Measured once at open for read and append; it stays 0 for the other modes, and writes do not
    // change it.
    int size;
    int windowStart;      // buffered: the file bytes the read buffer holds
    int windowLength;
    int buffered;
    // Kept because ZeFileTruncate accepts only files opened for writing in place.
    int mode;
    ReadBuffer* buffer;   // one of the shared read buffers, or null
    int inUse;
};

struct ReadBuffer {
    HostRecord* owner;
    // Order of taking, from s_stamp; 0 until the buffer is first taken, so unused buffers go out
    // before used ones.
    uint32_t stamp;
    uint8_t data[ZE_FILE_READ_BUFFER_SIZE];
};

// The default (and only) file device of this platform: the host file system.
struct FileDevice {
    int kind;  // 0 host
    char separator;
    const char* prefix;
    const char* root;
    // Empty or ending in a separator, because ZeFileBuildPath puts the name straight after it.
    char currentDir[ZE_FILE_PATH_MAX];
    const char* name;
};

HostRecord s_host[ZE_FILE_HOST_RECORDS];
ReadBuffer s_buffers[ZE_FILE_READ_BUFFERS];
uint32_t s_stamp;
ZeMemFile s_memory[ZE_FILE_MEMORY_RECORDS];
FileDevice s_device = {0, '\\', "", "", "", "Host pc filesystem"};

std::atomic<ZeDatArchive*> s_archive{nullptr};
std::atomic<int> s_bufferedReads{0};
std::atomic<int> s_packedLoads{0};
std::atomic<int> s_openTraces{0};

// Guards the record tables, the shared read buffers and the current directory.
CRITICAL_SECTION& FileLock() {
    static CRITICAL_SECTION lock;
    return lock;
}

// Holds the file lock for a scope, so an early return or break releases it too. Copying is deleted
// because a copy would leave the lock twice for one enter.
struct Locked {
    Locked() { EnterCriticalSection(&FileLock()); }
    ~Locked() { LeaveCriticalSection(&FileLock()); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// The handle must already lie in the host range: the table is indexed before anything is checked.
HostRecord* HostOf(ZeFileHandle handle, const char* caller) {
    HostRecord* record = &s_host[handle - ZE_FILE_HOST_FIRST];
    if (record->inUse) return record;
    ZeErrorAt(__FILE__, __LINE__)("%s - file %d is not open", caller, handle);
    return nullptr;
}

ZeMemFile* MemoryOf(ZeFileHandle handle, const char* caller) {
    ZeMemFile* file = &s_memory[handle - ZE_FILE_MEMORY_FIRST];
    if (file->inUse) return file;
    ZeErrorAt(__FILE__, __LINE__)("%s - memory file %d is not open", caller, handle);
    return nullptr;
}

void BadHandle(const char* caller, ZeFileHandle handle) {
    ZeErrorAt(__FILE__, __LINE__)("%s - bad file handle %d", caller, handle);
}

// A back-end seek, retried with the given trace while it fails. -> position, or -1 once it keeps failing.
int SeekRetried(int slot, int offset, int whence, const char* retryTrace) {
    return ZeFileRetried(__FILE__, __LINE__, retryTrace, [&] { return ZePcFileSeek(slot, offset, whence); },
                         ZeFileSeekReached);
}

// Gives the least recently taken read buffer to record (its previous owner loses it) and refills the
// record's window if it had one. Called with the file lock held.
void TakeReadBuffer(HostRecord* record) {
    // Only taking a buffer renews its stamp; reading through it does not. With stamps 7, 5 and 6,
    // the buffer stamped 5 changes hands and gets the next number.
    ReadBuffer* oldest = &s_buffers[0];
    for (ReadBuffer& buffer : s_buffers)
        if (buffer.stamp < oldest->stamp) oldest = &buffer;
    // The old owner keeps its windowStart and windowLength, which is how it can reload the same
    // bytes when it takes a buffer again.
    if (oldest->owner) oldest->owner->buffer = nullptr;
    oldest->owner = record;
    oldest->stamp = ++s_stamp;
    record->buffer = oldest;
    // A file without a window has nothing to restore; BufferedRead fetches its bytes.
    if (record->windowLength == 0) return;
    int got = -1;
    if (ZePcFileSeek(record->slot, record->windowStart, SEEK_SET) >= 0)
        got = ZePcFileRead(record->slot, oldest->data, record->windowLength);
    if (got != record->windowLength) ZeErrorAt(__FILE__, __LINE__)("assert");
    // After a short or failed refill the window shrinks to what really arrived, and BufferedRead
    // fetches the rest. A backendPosition of -1 means unknown and forces a seek before the next
    // back-end read, since file positions are never negative.
    record->windowLength = got > 0 ? got : 0;
    record->backendPosition = got >= 0 ? record->windowStart + got : -1;
}

// Reads through the record's window on the shared buffers. -> bytes copied, -1 when the back end failed
// before anything was copied.
int BufferedRead(HostRecord* record, uint8_t* destination, int count) {
    // The lock is held for the whole read, since another thread could otherwise take this buffer
    // while bytes are copied out of it.
    Locked lock;
    if (!record->buffer) TakeReadBuffer(record);
    int copied = 0;
    bool failed = false;
    while (count > 0 && record->position < record->size) {
        int windowEnd = record->windowStart + record->windowLength;
        // Only a position outside the window reaches the back end, and the seek is skipped when
        // the stream already stands there, as in a run of sequential reads.
        if (record->position < record->windowStart || record->position >= windowEnd) {
            if (record->backendPosition != record->position) {
                if (ZePcFileSeek(record->slot, record->position, SEEK_SET) < 0) {
                    failed = true;
                    break;
                }
                record->backendPosition = record->position;
            }
            int got = ZePcFileRead(record->slot, record->buffer->data, ZE_FILE_READ_BUFFER_SIZE);
            record->windowStart = record->backendPosition;
            record->windowLength = got > 0 ? got : 0;
            if (got <= 0) {
                // The file ended early or the read failed: stop instead of waiting for bytes forever.
                record->backendPosition = -1;
                // An early end after some bytes were copied is a short read, not a failure. With
                // nothing copied it gives -1, because position < size promised more bytes.
                failed = got < 0 || copied == 0;
                break;
            }
            record->backendPosition += got;
            windowEnd = record->windowStart + got;
        }
        // With a window of 4096 bytes at 4096, a read of 4000 from position 5000 takes 8192 - 5000
        // = 3192 bytes here and the other 808 after the next refill at 8192.
        int take = windowEnd - record->position;
        if (take > count) take = count;
        memcpy(destination, record->buffer->data + (record->position - record->windowStart), take);
        destination += take;
        record->position += take;
        count -= take;
        copied += take;
    }
    // Bytes already copied win over a later failure: position has moved past them, so they must be
    // reported now.
    return failed && copied == 0 ? -1 : copied;
}

// Checks a new position against [0, size]. -> the position, or -1 (reported).
int CheckedPosition(int64_t target, int size, const char* what) {
    // A position equal to size is valid: it is the end, where reads give 0 bytes. The 64-bit
    // target keeps current + offset from wrapping before this test.
    if (target >= 0 && target <= size) return (int)target;
    ZeErrorAt(__FILE__, __LINE__)("ZeFileSeek - position %lld is outside the %s (size %d)", (long long)target, what,
                                  size);
    return -1;
}

// An offset from the end counts backwards: size 100 and offset 10 give 90. A negative offset there
// lands past the end, which CheckedPosition refuses.
int64_t SeekTarget(int64_t current, int size, int offset, int whence) {
    if (whence == SEEK_SET) return offset;
    if (whence == SEEK_CUR) return current + offset;
    return (int64_t)size - offset;
}

// Closes a host file; with discard a replacing write is dropped. -> 1 when closed cleanly.
int CloseHost(ZeFileHandle handle, int discard) {
    HostRecord* record = HostOf(handle, "ZeFileClose");
    if (!record) return 0;
    // Saved first, because the record is wiped before the slot is closed.
    int slot = record->slot;
    {
        // The record is cleared before the back end frees the slot, so a new open of that slot on
        // another thread never meets this record's old state.
        Locked lock;
        // Without this, a later TakeReadBuffer would follow the stale owner pointer and take the
        // buffer away from whichever file uses this record by then.
        if (record->buffer) record->buffer->owner = nullptr;
        memset(record, 0, sizeof *record);
    }
    // -1 leaves the slot open with its bytes unwritten, so the close may be repeated; each retry is also
    // an error, since bytes of the file may be lost.
    int tries = 0;
    // Result 0 is a clean close. A value other than 0 and -1 ends the retries, but the function
    // still returns 0.
    int result = ZeFileRetried(
        __FILE__, __LINE__, "ZeFileClose - close failed, retrying",
        [&] {
            if (tries++) ZeErrorAt(__FILE__, __LINE__)("ZeFileClose - close failed, retrying");
            return ZePcFileClose(slot, discard);
        },
        [](int closed) { return closed != -1; });
    // Once the retries are used up, the close is repeated with discard set, giving up the
    // unwritten bytes.
    if (result == -1) ZePcFileClose(slot, 1);
    return result == 0 ? 1 : 0;
}

// --- The operations of each kind of handle ---

int HostClose(ZeFileHandle handle) { return CloseHost(handle, 0); }

int HostRead(ZeFileHandle handle, void* buffer, int count) {
    HostRecord* record = HostOf(handle, "ZeFileRead");
    if (!record) return -1;
    // A buffered file must not be read directly as well: that would move the stream without
    // updating backendPosition, and the next refill would load the wrong bytes.
    if (record->buffered) return BufferedRead(record, static_cast<uint8_t*>(buffer), count);
    return ZePcFileRead(record->slot, buffer, count);
}

int HostWrite(ZeFileHandle handle, const void* buffer, int count) {
    HostRecord* record = HostOf(handle, "ZeFileWrite");
    return record ? ZePcFileWrite(record->slot, buffer, count) : 0;
}

int HostSize(ZeFileHandle handle) {
    HostRecord* record = HostOf(handle, "ZeFileSize");
    return record ? record->size : 0;
}

int HostPosition(ZeFileHandle handle) {
    HostRecord* record = HostOf(handle, "ZeFilePos");
    if (!record) return -1;
    // The back end's stream may stand at the end of the window, ahead of what the caller has read,
    // so the record's own position is the answer.
    if (record->buffered) return record->position;
    return SeekRetried(record->slot, 0, SEEK_CUR, "ZeFilePos - seek failed %d - retrying");
}

int HostSeek(ZeFileHandle handle, int offset, int whence) {
    HostRecord* record = HostOf(handle, "ZeFileSeek");
    if (!record) return -1;
    // A buffered seek touches no file: it only sets the position, and BufferedRead moves the
    // stream later if that position is outside the window. A refused target leaves the old
    // position.
    if (record->buffered) {
        int position =
            CheckedPosition(SeekTarget(record->position, record->size, offset, whence), record->size, "file");
        if (position >= 0) record->position = position;
        return position;
    }
    // Back from the end, as for every other kind of file.
    if (whence == SEEK_END) {
        // INT32_MIN has no positive counterpart in an int, so it is refused before the sign
        // change. Any other offset is turned to the usual C direction: 16 becomes -16 from the
        // end.
        if (offset == INT32_MIN) return -1;
        offset = -offset;
    }
    return ZePcFileSeek(record->slot, offset, whence);
}

// Only the record is cleared; the bytes stay with whoever gave them to ZeMemFileOpen.
int MemoryClose(ZeFileHandle handle) {
    Locked lock;
    ZeMemFile* file = MemoryOf(handle, "ZeFileClose");
    if (!file) return 0;
    memset(file, 0, sizeof *file);
    return 1;
}

int MemoryRead(ZeFileHandle handle, void* buffer, int count) {
    ZeMemFile* file = MemoryOf(handle, "ZeFileRead");
    if (!file) return -1;
    int left = (int)(file->end - file->cursor);
    if (count > left) count = left;
    if (count <= 0) return 0;  // an empty memory file may have no bytes behind it at all
    memcpy(buffer, file->cursor, count);
    file->cursor += count;
    return count;
}

// Writing cannot grow the range: with 10 bytes left, a write of 16 stores 10 and returns 10, so
// the short count is the only sign of a full file.
int MemoryWrite(ZeFileHandle handle, const void* buffer, int count) {
    ZeMemFile* file = MemoryOf(handle, "ZeFileWrite");
    if (!file) return 0;
    int left = (int)(file->end - file->cursor);
    if (count > left) count = left;
    if (count <= 0) return 0;
    memcpy(file->cursor, buffer, count);
    file->cursor += count;
    return count;
}

int MemorySize(ZeFileHandle handle) {
    ZeMemFile* file = MemoryOf(handle, "ZeFileSize");
    return file ? (int)(file->end - file->start) : 0;
}

int MemoryPosition(ZeFileHandle handle) {
    ZeMemFile* file = MemoryOf(handle, "ZeFilePos");
    return file ? (int)(file->cursor - file->start) : -1;
}

int MemorySeek(ZeFileHandle handle, int offset, int whence) {
    ZeMemFile* file = MemoryOf(handle, "ZeFileSeek");
    if (!file) return -1;
    int size = (int)(file->end - file->start);
    int position = CheckedPosition(SeekTarget(file->cursor - file->start, size, offset, whence), size, "memory file");
    // The cursor moves only to an accepted position, so it stays between start and end, as the
    // byte counts in MemoryRead and MemoryWrite require.
    if (position >= 0) file->cursor = file->start + position;
    return position;
}

// ZeDatFileClose has no result to pass on, so closing a member reports 1 in every case.
int ArchiveClose(ZeFileHandle handle) {
    ZeDatFileClose(handle);
    return 1;
}

// One row of operations per kind of handle; a public call picks its row once (OpsOf) and calls through it.
// Seeks get whence already made 0, 1 or 2.
struct KindOps {
    int (*close)(ZeFileHandle handle);
    int (*read)(ZeFileHandle handle, void* buffer, int count);
    int (*write)(ZeFileHandle handle, const void* buffer, int count);
    int (*size)(ZeFileHandle handle);
    int (*position)(ZeFileHandle handle);
    int (*seek)(ZeFileHandle handle, int offset, int whence);
};

// Entries are matched to the fields of KindOps by position, so a new or moved field must be
// changed in each row.
const KindOps kHostOps = {HostClose, HostRead, HostWrite, HostSize, HostPosition, HostSeek};
const KindOps kMemoryOps = {MemoryClose, MemoryRead, MemoryWrite, MemorySize, MemoryPosition, MemorySeek};
// Archive members are read only.
const KindOps kArchiveOps = {
    ArchiveClose, ZeDatFileRead, [](ZeFileHandle, const void*, int) { return 0; },
    ZeDatFileSize, ZeDatFilePos, ZeDatFileSeek,
};
// The inert device range answers 0 to everything.
const KindOps kDeviceOps = {
    [](ZeFileHandle) { return 0; },
    [](ZeFileHandle, void*, int) { return 0; },
    [](ZeFileHandle, const void*, int) { return 0; },
    [](ZeFileHandle) { return 0; },
    [](ZeFileHandle) { return 0; },
    [](ZeFileHandle, int, int) { return 0; },
};
// A handle of no kind is reported with the call's name and fails.
const KindOps kBadOps = {
    [](ZeFileHandle handle) {
        BadHandle("ZeFileClose", handle);
        return 0;
    },
    [](ZeFileHandle handle, void*, int) {
        BadHandle("ZeFileRead", handle);
        return -1;
    },
    [](ZeFileHandle handle, const void*, int) {
        BadHandle("ZeFileWrite", handle);
        return 0;
    },
    [](ZeFileHandle handle) {
        BadHandle("ZeFileSize", handle);
        return 0;
    },
    [](ZeFileHandle handle) {
        BadHandle("ZeFilePos", handle);
        return -1;
    },
    [](ZeFileHandle handle, int, int) {
        BadHandle("ZeFileSeek", handle);
        return -1;
    },
};

// Ranges are tested from the highest down, since each test starts from a lower bound: 2050 falls
// short of the device range and lands in the archive row. Host and memory handles get their upper
// bound here too, because HostOf and MemoryOf index their tables unchecked. The 0 of a failed open
// ends in kBadOps.
const KindOps& OpsOf(ZeFileHandle handle) {
    if (handle >= ZE_FILE_DEVICE_FIRST) return kDeviceOps;
    if (handle >= ZE_FILE_ARCHIVE_FIRST) return kArchiveOps;
    if (handle >= ZE_FILE_MEMORY_FIRST)
        return handle - ZE_FILE_MEMORY_FIRST < ZE_FILE_MEMORY_RECORDS ? kMemoryOps : kBadOps;
    if (handle >= ZE_FILE_HOST_FIRST) return handle - ZE_FILE_HOST_FIRST < ZE_FILE_HOST_RECORDS ? kHostOps : kBadOps;
    return kBadOps;
}

}  // namespace

// Opens a host file in a layer mode through the back end's mode hostMode (the same number, or the
// user-only read).
static ZeFileHandle OpenHost(const char* name, int mode, int hostMode) {
    char path[ZE_FILE_PATH_MAX];
    if (!name || !ZeFileBuildPath(name, path, sizeof path)) {
        ZeTraceAt(__FILE__, __LINE__)("!!!!!!!!!!!!!!!!!!! opening file %s failed!!!!!!!!!!!!!!!!!!!!1", name ? name : "");
        return 0;
    }
    int slot = ZePcFileOpen(path, hostMode);
    if (slot < 0) {
        ZeTraceAt(__FILE__, __LINE__)("!!!!!!!!!!!!!!!!!!! opening file %s failed!!!!!!!!!!!!!!!!!!!!1", path);
        return 0;
    }
    ZeFileHandle handle = slot + ZE_FILE_HOST_FIRST;
    if (s_openTraces) ZeTraceAt(__FILE__, __LINE__)("opening file %s ok!(%d)", path, handle);
    // The record is built on the side and copied into the table under the lock once it is
    // complete, so a failed open leaves no record in use.
    HostRecord fresh = {};
    fresh.slot = slot;
    fresh.mode = mode;
    if (mode == ZE_FILE_READ || mode == ZE_FILE_APPEND) {
        // A file opened for reading is measured without moving it (no seeks, and no read of its last block
        // into the stream's buffer); one appended to, by a seek to its end and back to its start.
        const char* retryTrace = "ZeFileOpen - size seek failed - retrying";
        fresh.size = mode == ZE_FILE_READ ? ZeFileRetried(__FILE__, __LINE__, retryTrace,
                                                          [&] { return ZePcFileSize(slot); }, ZeFileSeekReached)
                                          : SeekRetried(slot, 0, SEEK_END, retryTrace);
        // A file that cannot be measured is given up, since buffered reads, seeks and ZeFileSize
        // all rely on the size. For append, a failed return to the start counts as the same
        // failure.
        if (fresh.size < 0 || (mode == ZE_FILE_APPEND &&
                               SeekRetried(slot, 0, SEEK_SET, "ZeFileOpen - size seek restore failed - retrying") < 0)) {
            ZeErrorAt(__FILE__, __LINE__)("ZeFileOpen - cannot measure %s", path);
            ZePcFileClose(slot, 1);
            return 0;
        }
    }
    // The switch is copied at open, so changing it later does not affect files already open.
    // Position, backendPosition and windowLength start at 0, so a first read from the start needs
    // no seek.
    if (mode == ZE_FILE_READ) fresh.buffered = s_bufferedReads;
    fresh.inUse = 1;
    Locked lock;
    s_host[slot] = fresh;
    return handle;
}

ZeFileHandle ZeFileOpenHost(const char* name, int mode) {
    if (mode < ZE_FILE_READ || mode > ZE_FILE_APPEND) {
        ZeErrorAt(__FILE__, __LINE__)("assert");
        return 0;
    }
    return OpenHost(name, mode, mode);
}

// The record gets the plain read mode, so measuring and buffering work as for other reads; only
// the back end sees the user-only mode.
ZeFileHandle ZeFileOpenUserRead(const char* name) { return OpenHost(name, ZE_FILE_READ, ZE_PC_READ_USER); }

ZeFileHandle ZeFileOpen(const char* name, int mode) {
    if (mode < ZE_FILE_READ || mode > ZE_FILE_APPEND) {
        ZeErrorAt(__FILE__, __LINE__)("assert");
        return 0;
    }
    // Read opens that no device claims go to the data archive first, then to the host.
    ZeDatArchive* archive = s_archive;
    // The two write modes skip the archive, whose members are read only. A member handle of 0 is
    // no error here: the same name is then tried on the host.
    if (archive && name && mode != ZE_FILE_WRITE && mode != ZE_FILE_WRITE_IN_PLACE) {
        ZeFileHandle member = ZeDatFileOpen(archive, name, mode);
        if (member) return member;
    }
    return ZeFileOpenHost(name, mode);
}

// The range is used in place, not copied, so the caller must keep it alive until the handle is
// closed. Null is accepted only with size 0.
ZeFileHandle ZeMemFileOpen(void* start, int size) {
    if (size < 0 || (!start && size > 0)) {
        ZeErrorAt(__FILE__, __LINE__)("ZeMemFileOpen - bad memory range (%d bytes)", size);
        return 0;
    }
    Locked lock;
    // The lock covers both the search and the claim, so two threads cannot take the same free
    // record.
    for (int i = 0; i < ZE_FILE_MEMORY_RECORDS; ++i) {
        ZeMemFile& file = s_memory[i];
        if (file.inUse) continue;
        file.start = file.cursor = static_cast<uint8_t*>(start);
        file.end = file.start + size;
        file.inUse = 1;
        file.reserved = 0;
        return ZE_FILE_MEMORY_FIRST + i;
    }
    ZeErrorAt(__FILE__, __LINE__)("ZeMemFileOpen - No free memory files (%d)", (int)ZE_FILE_MEMORY_RECORDS);
    return 0;
}

int ZeFileClose(ZeFileHandle handle) {
    if (s_openTraces) ZeTraceAt(__FILE__, __LINE__)("closing file (%d)", handle);
    return OpsOf(handle).close(handle);
}

// Discarding applies only to host files; handles of other kinds close as usual.
int ZeFileCloseDiscard(ZeFileHandle handle) {
    if (handle >= ZE_FILE_HOST_FIRST && handle < ZE_FILE_MEMORY_FIRST) return CloseHost(handle, 1);
    return ZeFileClose(handle);
}

int ZeFileRead(ZeFileHandle handle, void* buffer, int count) {
    // An empty request returns before the handle is looked at, so a bad handle goes unreported
    // here.
    if (count <= 0) return 0;
    if (!buffer) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileRead - no buffer");
        return -1;
    }
    return OpsOf(handle).read(handle, buffer, count);
}

// Reads little-endian: bytes 01 02 00 00 give 513. A short read gives 0, so a caller that must
// tell this from a stored 0 has to use ZeFileRead.
int ZeFileReadInt(ZeFileHandle handle) {
    uint8_t bytes[4];
    return ZeFileRead(handle, bytes, 4) == 4 ? (int32_t)PlatReadLe32(bytes) : 0;
}

float ZeFileReadFloat(ZeFileHandle handle) {
    uint8_t bytes[4];
    if (ZeFileRead(handle, bytes, 4) != 4) return 0.0f;
    const uint32_t bits = PlatReadLe32(bytes);
    float value;
    // The bits are copied, not converted: 0x3F800000 becomes 1.0f.
    memcpy(&value, &bits, sizeof value);
    return value;
}

int ZeFileWrite(ZeFileHandle handle, const void* buffer, int count) {
    if (count <= 0) return 0;
    if (!buffer) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileWrite - no buffer");
        return 0;
    }
    return OpsOf(handle).write(handle, buffer, count);
}

// Returns the bytes written, so 4 means success, not the value.
int ZeFileWriteInt(ZeFileHandle handle, int value) {
    uint8_t bytes[4];
    PlatWriteLe32(bytes, (uint32_t)value);
    return ZeFileWrite(handle, bytes, 4);
}

int ZeFileSize(ZeFileHandle handle) { return OpsOf(handle).size(handle); }

int ZeFilePos(ZeFileHandle handle) { return OpsOf(handle).position(handle); }

int ZeFileSeek(ZeFileHandle handle, int offset, int whence) {
    // Folds every other value into SEEK_END, so the rows below need to handle just three cases.
    if (whence != SEEK_SET && whence != SEEK_CUR) whence = SEEK_END;
    return OpsOf(handle).seek(handle, offset, whence);
}

// The path is put together in a local array of twice the usual size, so a long name can still fit
// once its ".." parts are removed. The caller's buffer is written only on success.
int ZeFileBuildPath(const char* name, char* out, int outSize) {
    if (!name || !out || outSize <= 0) return 0;
    const FileDevice& device = s_device;
    const char separator = device.separator;
    char path[2 * ZE_FILE_PATH_MAX];
    int rootLength = (int)strlen(device.root);
    int length;
    // A name that starts with the device's prefix followed by a separator is taken as it stands.
    size_t prefixLength = strlen(device.prefix);
    bool claimed = strncmp(name, device.prefix, prefixLength) == 0;
    const char* rest = claimed ? name + prefixLength : name;
    if (claimed && (rest[0] == '\\' || rest[0] == '/')) {
        // With no root in front, the later steps must scan the name from its first character.
        rootLength = 0;
        length = snprintf(path, sizeof path, "%s", name);
    } else {
        // The lock keeps ZeFileSetCurrentDir on another thread from changing the directory while
        // it is copied.
        Locked lock;
        length = snprintf(path, sizeof path, "%s%s%s", device.root, device.currentDir, rest);
    }
    if (length < 0 || length >= (int)sizeof path) {
        ZeTraceAt(__FILE__, __LINE__)("ZeFileBuildPath - path too long: %.64s", name);
        return 0;
    }
    for (int i = rootLength; i < length; ++i)
        if (path[i] == '/' || path[i] == '\\') path[i] = separator;

    // Remove ".." parts: each one drops the component before it. Empty components and a drive ("C:")
    // cannot be dropped, so a ".." with nothing before it is refused rather than leaving the root.
    int starts[ZE_FILE_PATH_MAX + 1];
    int count = 0;
    // The path is compacted in place from behind the root, which is never altered; write cannot
    // overtake read.
    int write = rootLength;
    for (int read = rootLength; read < length;) {
        int end = read;
        while (end < length && path[end] != separator) ++end;
        int size = end - read;
        int next = end < length ? end + 1 : end;
        if (size == 2 && path[read] == '.' && path[read + 1] == '.') {
            if (count == 0) {
                ZeErrorAt(__FILE__, __LINE__)("\\..\\ without prior \\");
                return 0;
            }
            // Goes back to where the dropped component began. After the root, "data\maps\..\a.txt"
            // records 0 and 5; the ".." sets write back to 5, and the result is "data\a.txt".
            write = starts[--count];
        } else {
            // The size test comes first, so an empty component never looks at the character before
            // it. "C:\..\x" is refused, because "C:" is not recorded and count is still 0.
            bool droppable = size > 0 && path[end - 1] != ':';
            if (droppable) starts[count++] = write;
            // The separator moves along with its component. Source and target may overlap after a
            // drop, hence memmove.
            memmove(path + write, path + read, next - read);
            write += next - read;
        }
        read = next;
    }
    path[write] = 0;
    // write does not count the terminator, so it must stay below outSize; the copy below takes
    // write + 1 bytes.
    if (write >= outSize) {
        ZeTraceAt(__FILE__, __LINE__)("ZeFileBuildPath - path too long: %.64s", path);
        return 0;
    }
    memcpy(out, path, write + 1);
    return 1;
}

void ZeFileSetCurrentDir(const char* directory) {
    if (!directory) directory = "";
    size_t length = strlen(directory);
    bool ended = length == 0 || directory[length - 1] == '\\' || directory[length - 1] == '/';
    // Room is needed for the separator that may be added and for the terminator. A directory that
    // is too long leaves the old one in force.
    if (length + (ended ? 0 : 1) >= sizeof s_device.currentDir) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileSetCurrentDir - directory too long: %.64s", directory);
        return;
    }
    {
        Locked lock;
        memcpy(s_device.currentDir, directory, length);
        // "levels" is stored as "levels\", so that a name can follow directly; an empty directory
        // stays empty.
        if (!ended) s_device.currentDir[length++] = s_device.separator;
        s_device.currentDir[length] = 0;
    }
    ZeTraceAt(__FILE__, __LINE__)("Current directory set to: ");
    ZeTraceAt(__FILE__, __LINE__)("%s", directory);
}

void ZeFileGetCurrentDir(char* buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0) return;
    Locked lock;
    // A directory longer than the buffer is cut to fit, with its terminator.
    snprintf(buffer, bufferSize, "%s", s_device.currentDir);
}

int ZeFileExists(const char* name) {
    char path[ZE_FILE_PATH_MAX];
    if (!name || !ZeFileBuildPath(name, path, sizeof path)) return 0;
    return ZePcFileExists(path);
}

int ZeFileLoadBuffer(const char* name, void* buffer, int bufferSize) {
    if (!name || !buffer || bufferSize < 0) {
        ZeErrorAt(__FILE__, __LINE__)("ZeFileLoadBuffer - bad arguments");
        return 0;
    }
    if (ZeDatArchive* archive = s_archive) {
        int loaded = ZeDatFileLoadBuffer(archive, name, buffer, bufferSize);
        // A 0 from the archive may mean a missing member or a failed load; either way the host
        // file of that name is tried next.
        if (loaded > 0) return loaded;
    }
    // A missing file returns here, before OpenHost would trace a failed open.
    if (!ZeFileExists(name)) return 0;
    ZeFileHandle handle = ZeFileOpenHost(name, ZE_FILE_READ);
    if (!handle) return 0;
    int loaded = 0;
    if (s_packedLoads) {
        loaded = ZePPLoadBuffer(handle, buffer, bufferSize);
    } else {
        int size = ZeFileSize(handle);
        if (size > bufferSize) {
            ZeErrorAt(__FILE__, __LINE__)("ZeFileLoadBuffer - buffer (%d) too small for \"%s\" (%d)", bufferSize,
                                          name, size);
        } else if (size > 0) {
            // Only a read of the full size is accepted. A short read has already moved the
            // position, so a repeat must start again from byte 0, or later bytes would land at the
            // start of the buffer.
            const int got = ZeFileReadRetried(
                __FILE__, __LINE__, "ZeFileLoadBuffer - recoverable read failure - retrying",
                "ZeFileLoadBuffer - recoverable seek failure - retrying",
                [&] { return ZeFileRead(handle, buffer, size); }, [&] { return ZeFileSeek(handle, 0, SEEK_SET); },
                [&](int read) { return read == size; });
            if (got == size) loaded = size;
            else ZeErrorAt(__FILE__, __LINE__)("ZeFileLoadBuffer - cannot read \"%s\"", name);
        }
    }
    ZeFileClose(handle);
    if (loaded > 0)
        ZeTraceAt(__FILE__, __LINE__)("ZeFileLoadBuffer \"%s\" to %p size %08x", name, buffer,
                                      (unsigned)loaded);
    // An empty file also gives 0, so this result alone does not tell it from a failure.
    return loaded;
}

int ZeFileCopy(const char* src, const char* dst) {
    ZeFileHandle in = ZeFileOpenHost(src, ZE_FILE_READ);
    if (!in) return 0;
    ZeFileHandle out = ZeFileOpenHost(dst, ZE_FILE_WRITE);
    if (!out) {
        ZeFileClose(in);
        return 0;
    }
    bool complete = true;
    uint8_t chunk[4096];
    // Counts down by what was really read: 10000 bytes go as 4096, 4096 and 1808. A read that
    // brings nothing or a short write ends the loop as a failure.
    for (int left = ZeFileSize(in); left > 0 && complete;) {
        int want = left < (int)sizeof chunk ? left : (int)sizeof chunk;
        int got = ZeFileRead(in, chunk, want);
        complete = got > 0 && ZeFileWrite(out, chunk, got) == got;
        left -= got;
    }
    ZeFileClose(in);
    // CloseHost stands first so that it runs even after a failed copy, then with discard set to
    // drop the partial output. A close that fails also makes the copy fail.
    complete = CloseHost(out, complete ? 0 : 1) && complete;
    if (!complete) ZeErrorAt(__FILE__, __LINE__)("ZeFileCopy - cannot copy %s to %s", src, dst);
    return complete ? 1 : 0;
}

int ZeFileDelete(const char* name) {
    char path[ZE_FILE_PATH_MAX];
    if (!name || !ZeFileBuildPath(name, path, sizeof path)) return 0;
    // The back end gives three outcomes: above 0 removed, 0 no such file, below 0 failed. The
    // caller sees the last two alike as 0 and only the log tells them apart.
    const int removed = ZePcFileDelete(path);
    if (removed == 0) ZeTraceAt(__FILE__, __LINE__)("ZeFileDelete - no file %s in the user folder", name);
    if (removed < 0) ZeErrorAt(__FILE__, __LINE__)("ZeFileDelete - cannot remove %s", name);
    return removed > 0 ? 1 : 0;
}

// Only the pointer is kept, and null turns archive lookups off. Member handles already given out
// are still routed by their number, not by this pointer.
void ZeFileSetDataArchive(ZeDatArchive* archive) { s_archive = archive; }
ZeDatArchive* ZeFileDataArchive() { return s_archive; }
void ZeFileSetBufferedReads(int on) { s_bufferedReads = on ? 1 : 0; }
void ZeFileSetPackedLoads(int on) { s_packedLoads = on ? 1 : 0; }
void ZeFileSetOpenTraces(int on) { s_openTraces = on ? 1 : 0; }

int ZeFileTruncate(ZeFileHandle handle) {
    // The range must be checked here because this call does not go through OpsOf, and HostOf would
    // index outside its table.
    if (handle < ZE_FILE_HOST_FIRST || handle - ZE_FILE_HOST_FIRST >= ZE_FILE_HOST_RECORDS) return 0;
    HostRecord* record = HostOf(handle, "ZeFileTruncate");
    return record && record->mode == ZE_FILE_WRITE_IN_PLACE && ZePcFileTruncate(record->slot) == 0 ? 1 : 0;
}
