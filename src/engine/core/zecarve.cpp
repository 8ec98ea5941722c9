/*
 * Bump allocation over a caller's buffer: both entry points round the cursor up and store it back
 * only after the bounds check passes.
 */
#include "engine/core/zecarve.h"

#include "engine/core/zeerror.h"

static uintptr_t AlignUp(uintptr_t at, int align) {
    // An align of 0 or less counts as 1; with 16 the mask is 15, so 0x1003 becomes 0x1010.
    const uintptr_t mask = static_cast<uintptr_t>(align > 0 ? align : 1) - 1;
    return (at + mask) & ~mask;
}

void* ZeCarve(uint8_t** cursor, uint8_t* end, int size, int align) {
    if (!cursor || !*cursor || size < 0) return nullptr;
    const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(*cursor), align);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(end);
    // Tested first because the unsigned limit - start would wrap once alignment alone passes the
    // end.
    if (start > limit || limit - start < static_cast<uintptr_t>(size)) {
        // Starting 12 past the end with size 8 gives 20; 8 bytes left for size 20 gives 12.
        const uintptr_t shortfall = start > limit ? start - limit + static_cast<uintptr_t>(size)
                                                  : static_cast<uintptr_t>(size) - (limit - start);
        ZE_ERROR("Buffer overflow - please save at least %i bytes.", static_cast<int>(shortfall));
        return nullptr;
    }
    *cursor = reinterpret_cast<uint8_t*>(start + static_cast<uintptr_t>(size));
    return reinterpret_cast<void*>(start);
}

int ZeCarveAlign(uint8_t** cursor, uint8_t* end, int align) {
    if (!cursor || !*cursor) return 0;
    const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(*cursor), align);
    // Landing exactly on end still succeeds.
    if (start > reinterpret_cast<uintptr_t>(end)) {
        ZE_ERROR("Buffer overflow - please save at least %i bytes.",
                 static_cast<int>(start - reinterpret_cast<uintptr_t>(end)));
        return 0;
    }
    *cursor = reinterpret_cast<uint8_t*>(start);
    return 1;
}
