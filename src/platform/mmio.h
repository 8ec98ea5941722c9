// The multimedia file I/O that the WAV reader stands on: a byte source that is either a host file,
// named as the system names files and found through the host-path resolver, or a block of memory.
// Reads and seeks are bounded by the source's size.
#pragma once

#include <cstdint>

struct PlatMmio;

enum PlatMmioOrigin {
    PLAT_MMIO_SEEK_SET = 0,
    PLAT_MMIO_SEEK_CUR = 1,
    PLAT_MMIO_SEEK_END = 2,
};

// Opens a data file for reading; null when the name is refused or the file cannot be opened.
PlatMmio* PlatMmioOpen(const char* name);
// Reads from size bytes at bytes, which must outlive the handle.
PlatMmio* PlatMmioOpenMemory(const void* bytes, int32_t size);
void PlatMmioClose(PlatMmio* file);
// Reads up to count bytes at the current position; returns the bytes read (0 at the end), -1 on failure.
int32_t PlatMmioRead(PlatMmio* file, void* out, int32_t count);
// Moves the position; returns the new position, or -1 (position unchanged) for a target outside the
// source (before 0 or past its size).
int32_t PlatMmioSeek(PlatMmio* file, int32_t offset, int origin);
int32_t PlatMmioSize(const PlatMmio* file);
// 1 for a memory source.
int PlatMmioIsMemory(const PlatMmio* file);
