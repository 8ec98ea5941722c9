// Tells AddressSanitizer which bytes of memory that the engine manages itself may be touched. The
// engine arena's heap poisons its free space and the debug allocator its guards, so an overrun of an
// engine block fails under the sanitizer as an overrun of a C runtime block does. Without the
// sanitizer these do nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZE_ASAN 1
#endif
#endif

#if defined(ZE_ASAN)
constexpr bool ZE_ASAN_ON = true;
#else
constexpr bool ZE_ASAN_ON = false;
#endif

#if defined(ZE_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

inline void ZeAsanPoison(const void* at, size_t bytes) { ASAN_POISON_MEMORY_REGION(at, bytes); }
inline void ZeAsanUnpoison(const void* at, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(at, bytes); }
// The leak checker scans memory it does not allocate only when told: the arena holds pointers to
// C runtime blocks (the stand-in layer's objects), which would otherwise look leaked.
inline void ZeLeakRootAdd(const void* at, size_t bytes) { __lsan_register_root_region(at, bytes); }
#else
inline void ZeAsanPoison(const void*, size_t) {}
inline void ZeAsanUnpoison(const void*, size_t) {}
inline void ZeLeakRootAdd(const void*, size_t) {}
#endif
