// Block pools: a fixed number of equal records made in one allocation, taken and released in constant
// time. Taken records are kept oldest first, so a pool also serves as a queue. A release made by code
// other than the pool's owner is bracketed by the two lock hooks.
#pragma once

#include <cstdint>

struct ZePool;

// The header directly in front of every pooled record.
struct ZePoolBlockHeader {
    ZePool* pool;
    ZePoolBlockHeader* next;  // in the free or the used list
    ZePoolBlockHeader* prev;
    uint16_t index;  // the record's place in the pool
    uint8_t flags;   // ZEPOOL_IN_USE
    uint8_t spare;
};

enum : uint8_t { ZEPOOL_IN_USE = 0x01 };

struct ZePool {
    ZePoolBlockHeader* freeFirst;  // taken from the front
    ZePoolBlockHeader* freeLast;   // released records join at the back
    ZePoolBlockHeader* usedFirst;  // the oldest taken record
    ZePoolBlockHeader* usedLast;   // the newest taken record
    int32_t recordSize;
    int32_t count;
    uint16_t usedCount;
    uint16_t spare;
    int32_t ownerId;  // the current owner id when the pool was made
};

// Makes a pool of count records of recordSize bytes (each 16-byte aligned); null after an error report
// when count is not 1 to 65,535 or the size is below 1, or when the memory cannot be had.
ZePool* ZePoolCreate(int count, int recordSize);
// Frees the pool and every record in it.
void ZePoolDestroy(ZePool* pool);
// The oldest free record, now in use; null when all are in use.
void* ZePoolTake(ZePool* pool);
// The taken record after the given one (null: the oldest taken record); null at the end.
void* ZePoolNextUsed(ZePool* pool, void* record);
// Makes a taken record free again. A release by code whose owner id differs from the pool's runs
// between the lock hook and the unlock hook.
void ZePoolRelease(void* record);
int ZePoolUsedCount(const ZePool* pool);

// The code that is running now, compared with a pool's owner id at release.
extern int ZeCurrentOwnerId;

// The two lock hook slots; texture animation brackets its list changes with the same two.
typedef void (*ZePoolHook)();
extern ZePoolHook ZePoolLockHook;    // default ZeEngineLock
extern ZePoolHook ZePoolUnlockHook;  // default ZeEngineUnlock

// The engine's own lock: one recursive critical section.
void ZeEngineLock();
void ZeEngineUnlock();
// Holds the engine lock from its making to the end of its scope.
struct ZeEngineLockGuard {
    ZeEngineLockGuard() { ZeEngineLock(); }
    ~ZeEngineLockGuard() { ZeEngineUnlock(); }
    ZeEngineLockGuard(const ZeEngineLockGuard&) = delete;
    ZeEngineLockGuard& operator=(const ZeEngineLockGuard&) = delete;
};
// Whether the calling thread holds the engine lock, so a lookup made under it (the material flush's) can
// skip taking it again.
int ZeEngineLockHeld();
