// The engine arena: one contiguous range of address space, at most 4 GiB, reserved once and committed
// page by page as it is first used. The engine heap behind ZeMemAlloc serves from it, so every engine
// allocation (the SuperBuffer, the worlds' level memory, every loaded image and every record an image
// refers to) lies inside it, and a 4-byte reference slot (ZePtr32, zeptr32.h) can name any of them by
// its byte offset from the arena's base.
//
// The program reserves its arena at start-up (ZE_ARENA_PROGRAM_BYTES). Anything that allocates first
// (tests, tools) gets one of ZE_ARENA_DEFAULT_BYTES at its first allocation.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZeHeap;

constexpr uint64_t ZE_ARENA_MAX_BYTES = uint64_t(1) << 32;
constexpr uint64_t ZE_ARENA_PROGRAM_BYTES = ZE_ARENA_MAX_BYTES;
constexpr uint64_t ZE_ARENA_DEFAULT_BYTES = uint64_t(256) << 20;
// Pages are committed (and, under AddressSanitizer, poisoned as free space) this many bytes at a time.
constexpr uint64_t ZE_ARENA_COMMIT_STEP = uint64_t(4) << 20;

// The arena's first byte; null until the arena is reserved. Offset 0 is the heap record, never an
// allocation, so a reference of 0 can mean null.
extern uint8_t* ze_arenaBase;

// Reserves the arena: bytes rounded up to the commit step, at most ZE_ARENA_MAX_BYTES. When the host
// refuses that much address space, smaller ranges are tried down to 64 MiB (with a warning). Returns
// 1, or 0 after a report when an arena is there already or none can be reserved.
int ZeArenaCreate(uint64_t bytes);
// The heap over the arena, reserving the default arena at the first call; null (reported) when no
// arena can be had. ZeMemAlloc takes its blocks here unless another heap is installed.
ZeHeap* ZeArenaHeap();
// A zero-filled block that lives as long as the program (level memory and other fixed tables);
// alignment is a power of two. Null after a report naming what when the arena is exhausted.
void* ZeArenaAllocPermanent(int bytes, int alignment, const char* what);
// Zeroes a range of an arena block. A range of a megabyte or more hands its whole pages back to the
// system, which gives zero pages at their next touch: a large block whose use is mostly a small part of it
// (a level's memory) costs what was used, the pages never touched cost nothing.
void ZeArenaZero(void* at, size_t bytes);

uint64_t ZeArenaBytes();           // reserved
uint64_t ZeArenaCommittedBytes();  // usable so far
// 1 when the whole range [address, address + bytes) lies inside the arena.
int ZeArenaContains(const void* address, size_t bytes);
// The byte offset of an address from the arena's base: 0 for null; 0 after the report "address %p
// lies outside the engine arena" for anything the arena does not hold.
uint32_t ZeArenaOffsetOf(const void* address);
