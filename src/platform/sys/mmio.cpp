/*
 * Gives seekable, read-only access to bytes that come either from a regular file or from memory
 * the caller supplies. Both open functions build the same record and fix its size there and then;
 * reads and seeks afterwards work from position, which stays between 0 and size whichever source
 * lies behind it. The caller owns the handle until PlatMmioClose.
 */
#include "platform/mmio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/hostpath.h"
#include "platform/paths.h"
#include "platform/report.h"

struct PlatMmio {
    FILE* host;                 // null for a memory source
    // Borrowed: closing does not free it, so the bytes must outlive the handle.
    const uint8_t* memory;
    int32_t size;
    int32_t position;
};

PlatMmio* PlatMmioOpen(const char* name) {
    char path[1024];
    if (!name || !PlatPathResolve(name, PLAT_PATH_READ, path, sizeof path)) return nullptr;
    int descriptor = -1;
    switch (PlatOpenRegular(path, O_RDONLY, &descriptor)) {
        case PLAT_OPEN_DONE: break;
        case PLAT_OPEN_FAILED: return nullptr;
        case PLAT_OPEN_NOT_REGULAR:
            PLAT_WARNING("PlatMmioOpen - %s is %s, not a regular file; it is not read", path, PlatFileKind(path));
            return nullptr;
    }
    FILE* host = fdopen(descriptor, "rb");
    if (!host) {
        close(descriptor);
        return nullptr;
    }
    long size = -1;
    if (fseek(host, 0, SEEK_END) == 0) size = ftell(host);
    // Positions and counts are 32-bit, so a file larger than INT32_MAX bytes is refused.
    if (size < 0 || size > INT32_MAX || fseek(host, 0, SEEK_SET) != 0) {
        fclose(host);
        return nullptr;
    }
    auto* file = new (std::nothrow) PlatMmio{host, nullptr, static_cast<int32_t>(size), 0};
    if (!file) fclose(host);
    return file;
}

PlatMmio* PlatMmioOpenMemory(const void* bytes, int32_t size) {
    if (!bytes || size < 0) return nullptr;
    return new (std::nothrow) PlatMmio{nullptr, static_cast<const uint8_t*>(bytes), size, 0};
}

void PlatMmioClose(PlatMmio* file) {
    if (!file) return;
    if (file->host) fclose(file->host);
    delete file;
}

int32_t PlatMmioRead(PlatMmio* file, void* out, int32_t count) {
    if (!file || !out || count < 0) return -1;
    int32_t left = file->size - file->position;
    // With size 10 and position 8, a request for 5 bytes yields 2, and the next one yields 0.
    if (count > left) count = left;
    if (count == 0) return 0;
    if (file->memory) {
        memcpy(out, file->memory + file->position, count);
    } else {
        // PlatMmioSeek moves only position, so the stream is brought to it before each read.
        if (fseek(file->host, file->position, SEEK_SET) != 0) return -1;
        size_t got = fread(out, 1, count, file->host);
        if (got != static_cast<size_t>(count)) {
            file->position += static_cast<int32_t>(got);
            return got ? static_cast<int32_t>(got) : -1;
        }
    }
    file->position += count;
    return count;
}

int32_t PlatMmioSeek(PlatMmio* file, int32_t offset, int origin) {
    if (!file) return -1;
    // The sum is made in 64 bits so it cannot overflow before the range check; an unknown origin
    // counts from the start.
    int64_t base = origin == PLAT_MMIO_SEEK_CUR ? file->position : origin == PLAT_MMIO_SEEK_END ? file->size : 0;
    int64_t target = base + offset;
    if (target < 0 || target > file->size) return -1;
    file->position = static_cast<int32_t>(target);
    return file->position;
}

int32_t PlatMmioSize(const PlatMmio* file) { return file ? file->size : -1; }

int PlatMmioIsMemory(const PlatMmio* file) { return file && file->memory ? 1 : 0; }
