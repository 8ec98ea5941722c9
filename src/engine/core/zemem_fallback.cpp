// pending: the memory issue's debug allocator (zemem.cpp) replaces these plain forwarders; they are weak
// so its definitions win as soon as it lands, and this file goes then.
#include <cstdlib>
#include <cstring>

#include "engine/core/zemem.h"

__attribute__((weak)) void* ZeMemAlloc(int size, const char*, int) { return size > 0 ? malloc(size) : nullptr; }
__attribute__((weak)) void ZeMemFree(void* pointer, const char*, int) { free(pointer); }
__attribute__((weak)) void ZeMemReport(int) {}
__attribute__((weak)) void ZeMemMove(void* destination, const void* source, int count) {
    memmove(destination, source, static_cast<size_t>(count));
}
