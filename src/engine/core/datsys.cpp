#include "engine/core/datsys.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/rnc.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zefileretry.h"
#include "engine/core/zemem.h"
#include "platform/byteorder.h"
#include "platform/threads.h"

namespace {

enum {
    kMaxName = 512,      // longest name looked up, terminator included
};

// One member record; handle = ZE_DAT_FIRST_HANDLE + record number.
struct ZeDatMember {
    ZeDatArchive* archive;
    int32_t start;         // the member's first byte in the archive file
    int32_t current;       // absolute offset in the archive file
    int32_t storedSize;
    int32_t unpackedSize;
    int32_t further;
    int32_t inUse;
    int32_t packed;
};

// The member records are shared by the main thread and the background worker. The lock covers taking
// and freeing records and the archives' open-member slots. An open member is used by one thread at a
// time, and only its archive's open member moves that archive's file, so the reads themselves run
// outside the lock (and never hold it while calling into the file layer).
ZeDatMember s_members[ZE_DAT_MAX_MEMBERS];
CRITICAL_SECTION s_memberLock;

ZeDatDirectory s_bank;
ZeFileHandle s_bankFile;  // the bank file, open while its directory is loaded

uint32_t NameHash(const char* name) {
    uint32_t hash = 2166136261u;
    while (*name) hash = (hash ^ uint8_t(*name++)) * 16777619u;
    return hash;
}

// A member handle's record, or null when the handle is not an open member.
ZeDatMember* MemberOf(ZeFileHandle handle) {
    if (handle < ZE_DAT_FIRST_HANDLE || handle >= ZE_DAT_FIRST_HANDLE + ZE_DAT_MAX_MEMBERS) return nullptr;
    ZeDatMember* member = &s_members[handle - ZE_DAT_FIRST_HANDLE];
    return member->inUse ? member : nullptr;
}

// Moves a file to offset, retrying a failing seek with its trace. Returns 1 when it got there.
int SeekRetried(ZeFileHandle file, int offset, const char* retryTrace) {
    return ZeFileSeekReached(
        ZeFileRetried(__FILE__, __LINE__, retryTrace, [&] { return ZeFileSeek(file, offset, 0); }, ZeFileSeekReached));
}

// Moves the archive file, retrying a failing seek with its trace. Returns 1 when it got there.
int SeekArchive(ZeDatArchive* archive, int offset, const char* retryTrace) {
    if (!SeekRetried(archive->file, offset, retryTrace)) return 0;
    archive->position = offset;
    return 1;
}

// How a whole-file load reads and seeks: a member handle or any file-layer handle.
struct FileOps {
    int (*read)(ZeFileHandle, void*, int);
    int (*seek)(ZeFileHandle, int, int);
};
const FileOps kMemberOps = {ZeDatFileRead, ZeDatFileSeek};
const FileOps kFileOps = {ZeFileRead, ZeFileSeek};

// Reads count bytes from the current position. A failed or short read is traced, the file is moved
// back to from (a seek failure traced too) and the read tried again, a bounded number of times.
int ReadWhole(const FileOps& ops, ZeFileHandle handle, void* buffer, int count, int from, const char* readTrace,
              const char* seekTrace) {
    const int got = ZeFileReadRetried(
        __FILE__, __LINE__, readTrace, seekTrace, [&] { return ops.read(handle, buffer, count); },
        [&] { return ops.seek(handle, from, 0); }, [&](int read) { return read == count; });
    return got == count ? 1 : 0;
}

void ClearDirectory(ZeDatDirectory* directory) { memset(directory, 0, sizeof(*directory)); }

// What a directory load reports, in its caller's words. Each text starts with "%s" for lead and takes the
// further arguments listed.
struct DirectoryReports {
    const char* lead;
    const char* header;      // (file size): the 8-byte header cannot be read
    const char* outside;     // (directory size, directory offset, file size)
    const char* noMemory;    // (directory size)
    const char* readFailed;  // (directory size)
};

// The one directory loader of the main archive and the sound bank: reads the header and the directory
// through an open file-layer handle and parses it into directory, which then owns the bytes. With a path,
// a copy of it follows the directory bytes (directory->path). Returns the file offset just past the
// directory, or 0 after reporting why the directory cannot be loaded (directory left empty).
int LoadDirectory(ZeDatDirectory* directory, ZeFileHandle file, const char* path, const DirectoryReports& reports) {
    ClearDirectory(directory);
    const int fileSize = ZeFileSize(file);
    uint8_t header[8];
    if (ZeFileSeek(file, 0, 0) < 0 || ZeFileRead(file, header, 8) != 8) {
        ZE_ERROR(reports.header, reports.lead, fileSize);
        return 0;
    }
    const int32_t offset = int32_t(PlatReadLe32(header));
    const int32_t size = int32_t(PlatReadLe32(header + 4));
    if (offset < 8 || size < 0 || int64_t(offset) + size > fileSize) {
        ZE_ERROR(reports.outside, reports.lead, size, offset, fileSize);
        return 0;
    }
    const size_t pathBytes = path ? strlen(path) + 1 : 0;
    const size_t bufferSize = size_t(size) + pathBytes;
    // A directory near 2 GiB with the path after it would not fit the allocator's int size.
    uint8_t* buffer = bufferSize <= size_t(INT32_MAX)
                          ? static_cast<uint8_t*>(ZE_ALLOC(int(bufferSize > 0 ? bufferSize : 1)))
                          : nullptr;
    if (!buffer) {
        ZE_ERROR(reports.noMemory, reports.lead, size);
        return 0;
    }
    if (ZeFileSeek(file, offset, 0) < 0 || ZeFileRead(file, buffer, size) != size) {
        ZE_ERROR(reports.readFailed, reports.lead, size);
        ZE_FREE(buffer);
        return 0;
    }
    if (!ZeDatDirectoryParse(directory, buffer, size)) {
        ZE_FREE(buffer);
        return 0;
    }
    directory->buffer = buffer;
    if (path) {
        directory->path = reinterpret_cast<char*>(buffer + size);
        memcpy(directory->path, path, pathBytes);
    }
    return offset + size;
}

}  // namespace

// --- Directory ---

void ZeDatNormaliseName(char* name) {
    for (; *name; ++name) {
        if (*name >= 'a' && *name <= 'z') *name = char(*name - 'a' + 'A');
        else if (*name == '/') *name = '\\';
    }
}

int ZeDatDirectoryParse(ZeDatDirectory* directory, uint8_t* bytes, int size) {
    ClearDirectory(directory);
    // The smallest directory: leading word, member count, name count and further word.
    if (!bytes || size < 16) {
        ZE_ERROR("ZeDatDirectoryParse - directory of %d bytes is too short", size);
        return 0;
    }
    // Counts come from the file: each is checked against the bytes that are there before it is used.
    int32_t entryCount = int32_t(PlatReadLe32(bytes + 4));
    int at = 8;
    if (entryCount < 0 || entryCount > (size - 16) / int(sizeof(ZeDatDirEntry))) {
        ZE_ERROR("ZeDatDirectoryParse - %d entries do not fit a %d-byte directory", entryCount, size);
        return 0;
    }
    ZeDatDirEntry* entries = reinterpret_cast<ZeDatDirEntry*>(bytes + at);
    at += entryCount * int(sizeof(ZeDatDirEntry));
    int32_t nameCount = int32_t(PlatReadLe32(bytes + at));
    at += 4;
    if (nameCount < 0 || nameCount > (size - at - 4) / 8) {
        ZE_ERROR("ZeDatDirectoryParse - %d name references do not fit a %d-byte directory", nameCount, size);
        return 0;
    }
    ZeDatNameRef* refs = reinterpret_cast<ZeDatNameRef*>(bytes + at);
    at += nameCount * 8;
    int32_t furtherWord = int32_t(PlatReadLe32(bytes + at));
    at += 4;
    char* names = reinterpret_cast<char*>(bytes + at);
    const int namesSize = size - at;

    // Check every reference before changing anything, then normalise the names.
    for (int i = 1; i < nameCount; ++i) {
        const uint8_t* ref = reinterpret_cast<const uint8_t*>(&refs[i]);
        int32_t member = int32_t(PlatReadLe32(ref));
        int32_t offset = int32_t(PlatReadLe32(ref + 4));
        if (member < 0 || member >= entryCount) {
            ZE_ERROR("ZeDatDirectoryParse - name %d names member %d of %d", i, member, entryCount);
            return 0;
        }
        if (offset < 0 || offset >= namesSize || !memchr(names + offset, 0, size_t(namesSize - offset))) {
            ZE_ERROR("ZeDatDirectoryParse - name %d at %d does not end inside the %d-byte names area", i, offset,
                     namesSize);
            return 0;
        }
    }
    int slots = 16;
    while (slots < nameCount * 2) slots *= 2;
    int32_t* lookup = static_cast<int32_t*>(ZE_ALLOC(slots * int(sizeof(int32_t))));
    if (!lookup) {
        ZE_ERROR("ZeDatDirectoryParse - no memory for the lookup of %d names", nameCount);
        return 0;
    }
    memset(lookup, 0xFF, size_t(slots) * sizeof(int32_t));
    const int32_t mask = slots - 1;
    for (int i = 1; i < nameCount; ++i) {
        char* name = names + refs[i].nameOffset;
        ZeDatNormaliseName(name);
        // The first of equal names wins, as a scan in directory order would find it.
        for (uint32_t slot = NameHash(name) & uint32_t(mask);; slot = (slot + 1) & uint32_t(mask)) {
            if (lookup[slot] < 0) {
                lookup[slot] = i;
                break;
            }
            if (strcmp(names + refs[lookup[slot]].nameOffset, name) == 0) break;
        }
    }
    directory->leadingWord = int32_t(PlatReadLe32(bytes));
    directory->entryCount = entryCount;
    directory->entries = entries;
    directory->nameCount = nameCount;
    directory->nameRefs = refs;
    directory->furtherWord = furtherWord;
    directory->names = names;
    directory->lookup = lookup;
    directory->lookupMask = mask;
    return 1;
}

int ZeDatFindName(const ZeDatDirectory* directory, const char* name) {
    if (!directory || !directory->lookup || !name) return -1;
    char normal[kMaxName];
    size_t length = strlen(name);
    if (length >= sizeof(normal)) return -1;
    memcpy(normal, name, length + 1);
    ZeDatNormaliseName(normal);
    const uint32_t mask = uint32_t(directory->lookupMask);
    for (uint32_t slot = NameHash(normal) & mask;; slot = (slot + 1) & mask) {
        int32_t ref = directory->lookup[slot];
        if (ref < 0) return -1;
        if (strcmp(ZeDatRefName(directory, ref), normal) == 0) return directory->nameRefs[ref].member;
    }
}

const char* ZeDatRefName(const ZeDatDirectory* directory, int ref) {
    if (!directory || ref < 1 || ref >= directory->nameCount) return nullptr;
    return directory->names + directory->nameRefs[ref].nameOffset;
}

void ZeDatDirectoryFree(ZeDatDirectory* directory) {
    if (!directory) return;
    if (directory->lookup) ZE_FREE(directory->lookup);
    if (directory->buffer) ZE_FREE(directory->buffer);
    ClearDirectory(directory);
}

// --- The sound-effect bank ---

int DatFileOpen(const char* path) {
    DatFileClose();
    if (!path) return 0;
    ZeFileHandle file = ZeFileOpenHost(path, ZE_FILE_READ);
    if (!file) {
        ZE_ERROR("Unable to open datfile %s", path);
        return 0;
    }
    char lead[ZE_FILE_PATH_MAX + 32];
    snprintf(lead, sizeof(lead), "DatFileOpen - %s: ", path);
    const DirectoryReports reports = {
        lead,
        "%sthe directory (0 bytes at 0) lies outside the %d-byte file",
        "%sthe directory (%d bytes at %d) lies outside the %d-byte file",
        "%sno memory for its %d-byte directory",
        "%sreading the directory failed",
    };
    if (!LoadDirectory(&s_bank, file, path, reports)) {
        ZeFileClose(file);
        return 0;
    }
    s_bankFile = file;
    return 1;
}

ZeDatDirectory* DatFileBank() { return &s_bank; }

ZeFileHandle DatFileBankFile() { return s_bankFile; }

void DatFileClose() {
    ZeDatDirectoryFree(&s_bank);
    if (s_bankFile) ZeFileClose(s_bankFile);
    s_bankFile = 0;
}

// --- The main archive ---

int ZeDatArchiveOpen(ZeDatArchive* archive, ZeFileHandle file) {
    if (!archive) return 0;
    memset(archive, 0, sizeof(*archive));
    static const DirectoryReports kReports = {
        "ZeDatArchiveOpen - ",
        "%scannot read the archive header",
        "%sthe directory (%d bytes at %d) lies outside the %d-byte archive",
        "%sno memory for the %d-byte directory",
        "%sreading the %d-byte directory failed",
    };
    const int end = LoadDirectory(&archive->directory, file, nullptr, kReports);
    if (!end) return 0;
    archive->file = file;
    archive->position = end;
    return 1;
}

int ZeDatArchiveClose(ZeDatArchive* archive) {
    if (!archive) return 0;
    EnterCriticalSection(&s_memberLock);
    const ZeFileHandle open = archive->openMember;
    LeaveCriticalSection(&s_memberLock);
    if (open) {
        ZE_ERROR("ZeDatArchiveClose - member %d is still open", open);
        return 0;
    }
    ZeDatDirectoryFree(&archive->directory);
    if (archive->file) ZeFileClose(archive->file);
    memset(archive, 0, sizeof(*archive));
    return 1;
}

// --- Members ---

ZeFileHandle ZeDatFileOpen(ZeDatArchive* archive, const char* name, int mode) {
    if (mode != 0 || !archive || !name) return 0;
    EnterCriticalSection(&s_memberLock);
    if (archive->openMember) {
        // One member per archive: the caller falls back to host files (see the file layer).
        ZeFileHandle busy = archive->openMember;
        LeaveCriticalSection(&s_memberLock);
        ZE_TRACE("ZeDatFileOpen - %s: the archive's member %d is still open", name, busy);
        return 0;
    }
    int record = 0;
    while (record < ZE_DAT_MAX_MEMBERS && s_members[record].inUse) ++record;
    if (record == ZE_DAT_MAX_MEMBERS) {
        LeaveCriticalSection(&s_memberLock);
        ZE_TRACE("ZeDatFileOpen - No free dat handles");
        return 0;
    }
    int index = ZeDatFindName(&archive->directory, name);
    if (index < 0) {
        LeaveCriticalSection(&s_memberLock);
        ZE_TRACE("ZeDatFileOpen - File %s not found in datfile", name);
        return 0;
    }
    const ZeDatDirEntry& entry = archive->directory.entries[index];
    if (entry.storedSize == 0) {
        LeaveCriticalSection(&s_memberLock);
        return 0;
    }
    if (entry.offset < 0 || entry.storedSize < 0 || entry.unpackedSize < 0 ||
        int64_t(entry.offset) + entry.storedSize > 0x7FFFFFFF) {
        LeaveCriticalSection(&s_memberLock);
        ZE_ERROR("ZeDatFileOpen - %s: bad directory entry (offset %d, size %d, unpacked %d)", name, entry.offset,
                 entry.storedSize, entry.unpackedSize);
        return 0;
    }
    ZeDatMember* member = &s_members[record];
    memset(member, 0, sizeof(*member));
    member->archive = archive;
    member->start = entry.offset;
    member->current = entry.offset;
    member->storedSize = entry.storedSize;
    member->unpackedSize = entry.unpackedSize;
    member->packed = entry.flags & ZE_DAT_FLAG_PACKED;
    member->inUse = 1;
    const ZeFileHandle handle = ZE_DAT_FIRST_HANDLE + record;
    archive->openMember = handle;
    LeaveCriticalSection(&s_memberLock);

    if (!SeekArchive(archive, entry.offset, "ZeDatFileOpen - recoverable seek error - retrying")) {
        ZE_ERROR("ZeDatFileOpen - %s: cannot seek the archive to %d", name, entry.offset);
        ZeDatFileClose(handle);
        return 0;
    }
    ZE_TRACE("ZeDatFileOpen - opened %s", name);
    return handle;
}

int ZeDatFileRead(ZeFileHandle handle, void* buffer, int count) {
    ZeDatMember* member = MemberOf(handle);
    if (!member || !buffer) return -1;
    ZeDatArchive* archive = member->archive;
    if (member->current != archive->position &&
        !SeekArchive(archive, member->current, "ZeDatFileRead - recoverable seek error - retrying"))
        return -1;
    const int left = member->start + member->storedSize - member->current;
    if (left <= 0 || count <= 0) return 0;
    if (count > left) count = left;
    int got = ZeFileRead(archive->file, buffer, count);
    if (got < 0) return got;
    member->current += got;
    archive->position += got;
    return got;
}

int ZeDatFileSeek(ZeFileHandle handle, int offset, int whence) {
    ZeDatMember* member = MemberOf(handle);
    if (!member) return -1;
    int64_t target;
    if (whence == 0) target = int64_t(member->start) + offset;
    else if (whence == 1) target = int64_t(member->current) + offset;
    else target = int64_t(member->start) + member->storedSize - offset;
    // A member is a window on the archive: moving outside it would read its neighbours.
    if (target < member->start || target > int64_t(member->start) + member->storedSize) return -1;
    if (!SeekArchive(member->archive, int(target), "ZeDatFileSeek - recoverable seek error - retrying")) return -1;
    member->current = int(target);
    return int(target);
}

int ZeDatFilePos(ZeFileHandle handle) {
    ZeDatMember* member = MemberOf(handle);
    return member ? member->current - member->start : -1;
}

int ZeDatFileSize(ZeFileHandle handle) {
    ZeDatMember* member = MemberOf(handle);
    return member ? member->storedSize : 0;
}

void ZeDatFileClose(ZeFileHandle handle) {
    EnterCriticalSection(&s_memberLock);
    ZeDatMember* member = MemberOf(handle);
    if (member) {
        if (member->archive->openMember == handle) member->archive->openMember = 0;
        memset(member, 0, sizeof(*member));
    }
    LeaveCriticalSection(&s_memberLock);
}

int ZeDatFileLoadBuffer(ZeDatArchive* archive, const char* name, void* buffer, int size) {
    ZeFileHandle handle = ZeDatFileOpen(archive, name, 0);
    if (!handle) return 0;
    const ZeDatMember member = *MemberOf(handle);
    uint8_t* const bytes = static_cast<uint8_t*>(buffer);
    const char* const readTrace = "ZeDatFileLoadBuffer - recoverable read error, retrying";
    const char* const seekTrace = "ZeDatFileLoadBuffer - recoverable seek error, retrying";

    if (member.packed) {
        const int64_t needed = int64_t(member.unpackedSize) + ZE_DAT_UNPACK_MARGIN;
        if (!bytes || member.unpackedSize == 0 || size < needed) {
            ZeDatFileClose(handle);
            ZE_TRACE("ZeDatFileLoadBuffer - %s needs %lld bytes of buffer, %d given", name, (long long)needed, size);
            return 0;
        }
        // The stored bytes end 256 bytes past the unpacked end and are unpacked in place from there:
        // stored bytes beyond that margin would start before the buffer.
        if (member.storedSize > needed) {
            ZeDatFileClose(handle);
            ZE_ERROR("ZeDatFileLoadBuffer - %s: packed size %d exceeds its unpacked size %d + %d", name,
                     member.storedSize, member.unpackedSize, int(ZE_DAT_UNPACK_MARGIN));
            return 0;
        }
        uint8_t* packed = bytes + (needed - member.storedSize);
        const int read = ReadWhole(kMemberOps, handle, packed, member.storedSize, 0, readTrace, seekTrace);
        ZeDatFileClose(handle);
        if (!read) {
            ZE_ERROR("ZeDatFileLoadBuffer - %s: reading %d bytes failed", name, member.storedSize);
            return 0;
        }
        ZE_TRACE("ZeDatFileLoadBuffer \"%s\" - Unpacking", name);
        int unpacked = ZeRncUnpack(packed, member.storedSize, bytes, member.unpackedSize);
        if (unpacked != member.unpackedSize) {
            ZE_ERROR("ZeDatFileLoadBuffer - %s: bad packed member (unpacked %d bytes, the directory says %d)", name,
                     unpacked, member.unpackedSize);
            return 0;
        }
        return unpacked;
    }
    if (!bytes || size < member.storedSize) {
        ZeDatFileClose(handle);
        ZE_TRACE("ZeDatFileLoadBuffer - %s needs %d bytes of buffer, %d given", name, member.storedSize, size);
        return 0;
    }
    const int read = ReadWhole(kMemberOps, handle, bytes, member.storedSize, 0, readTrace, seekTrace);
    ZeDatFileClose(handle);
    if (!read) {
        ZE_ERROR("ZeDatFileLoadBuffer - %s: reading %d bytes failed", name, member.storedSize);
        return 0;
    }
    return member.storedSize;
}

int ZePPLoadBuffer(ZeFileHandle handle, void* buffer, int size) {
    uint8_t* const bytes = static_cast<uint8_t*>(buffer);
    if (!bytes || size <= 0) return 0;
    uint8_t header[ZE_RNC_HEADER_SIZE];
    // A short read is no failure here: the file may be shorter than a header.
    const char* const headerSeekTrace = "ZePPLoadBuffer1 - recoverable seek failure, retrying";
    int got = -1;
    if (SeekRetried(handle, 0, headerSeekTrace))
        got = ZeFileReadRetried(
            __FILE__, __LINE__, "ZePPLoadBuffer2 - recoverable read failure, retrying", headerSeekTrace,
            [&] { return ZeFileRead(handle, header, 12); }, [&] { return ZeFileSeek(handle, 0, 0); },
            [](int read) { return read >= 0; });
    if (got < 0) {
        ZE_ERROR("ZePPLoadBuffer - reading the file's start failed");
        return 0;
    }
    const int fileSize = ZeFileSize(handle);

    // A file that starts with the packed-data signature is packed data, however short: one cut before the
    // end of its header is a damaged packed file, not a plain one.
    if (ZeRncIsPacked(header, got) && (got < 12 || fileSize < ZE_RNC_HEADER_SIZE)) {
        ZE_ERROR("ZePPLoadBuffer - packed file of %d bytes is shorter than its %d-byte header", fileSize,
                 int(ZE_RNC_HEADER_SIZE));
        return 0;
    }
    if (got == 12 && ZeRncIsPacked(header, 12)) {
        const uint32_t unpacked = PlatReadBe32(header + 4);
        const uint32_t packed = PlatReadBe32(header + 8);
        const int64_t total = int64_t(packed) + ZE_RNC_HEADER_SIZE;
        const int64_t needed = int64_t(unpacked) + ZE_DAT_UNPACK_MARGIN;
        if (unpacked == 0 || size < needed) {
            ZE_ERROR("ZePPLoadBuffer - given buffer (%d) too small for (%lld)", size, (long long)needed);
            return 0;
        }
        if (total > needed || total > fileSize) {
            ZE_ERROR("ZePPLoadBuffer - packed size %lld does not fit the %d-byte file or the unpacked size %u + %d",
                     (long long)total, fileSize, unpacked, int(ZE_DAT_UNPACK_MARGIN));
            return 0;
        }
        // The whole image, header included, is read to end 256 bytes past the unpacked end.
        uint8_t* image = bytes + (needed - total);
        ZE_TRACE("Seeking");
        if (!SeekRetried(handle, 0, "ZePPLoadBuffer3 - recoverable seek failure, retrying")) {
            ZE_ERROR("ZePPLoadBuffer - seek failed");
            return 0;
        }
        ZE_TRACE("Reading");
        if (!ReadWhole(kFileOps, handle, image, int(total), 0, "ZePPLoadBuffer4 - recoverable read failure, retrying (err%d)",
                       "ZePPLoadBuffer3 - recoverable seek failure, retrying")) {
            ZE_ERROR("ZePPLoadBuffer - reading %lld bytes failed", (long long)total);
            return 0;
        }
        if (ZeRncUnpack(image, int(total), bytes, int(unpacked)) != int(unpacked)) {
            ZE_ERROR("ZePPLoadBuffer - bad packed file");
            return 0;
        }
        ZE_TRACE("Loaded %d bytes and unpacked to %d bytes in %d ticks", int(total), int(unpacked), 0);
        return int(unpacked);
    }

    if (size < fileSize) {
        ZE_ERROR("given buffer (%d) too small for (%d)", size, fileSize);
        return 0;
    }
    if (fileSize <= 0) return 0;
    if (!SeekRetried(handle, 0, "ZePPLoadBuffer5 - recoverable seek failure, retrying") ||
        !ReadWhole(kFileOps, handle, bytes, fileSize, 0, "ZePPLoadBuffer6 - recoverable read failure, retrying",
                   "ZePPLoadBuffer5 - recoverable seek failure, retrying")) {
        ZE_ERROR("ZePPLoadBuffer - reading %d bytes failed", fileSize);
        return 0;
    }
    return fileSize;
}
