// The ".raw" image guard.
#include "engine/render/glutils.h"


#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"

namespace {

enum { kRawBufferBytes = 524288 };
// Zero at start, so the path is on until ZeRawImagesDisable is given a non-zero value.
int s_disabled;
// Every successful call hands out this one block, so its callers share the contents.
void* s_buffer;

void TraceRow() {
    char row[91];
    // Even indices get '+', odd ones '-', ending with '-' at 89; index 90 is left for the
    // terminator.
    for (int i = 0; i < 90; ++i) row[i] = (i & 1) ? '-' : '+';
    row[90] = 0;
    ZE_TRACE("%s", row);
}

}  // namespace

void ZeRawImagesDisable(int disabled) { s_disabled = disabled ? 1 : 0; }

void* ZeRawImageGuard() {
    // Tested before the buffer, so switching off also refuses callers after the block has been
    // taken; the block is kept for switching on again.
    if (s_disabled) {
        ZE_ERROR("You have attempted to load a .raw file - this feature has been disabled");
        return nullptr;
    }
    if (s_buffer) return s_buffer;
    s_buffer = ZE_ALLOC(kRawBufferBytes);
    TraceRow();
    ZE_TRACE("+ I've just nicked 256K off you 'cos you're using .raw files");
    ZE_TRACE("+ You can avoid this by;");
    ZE_TRACE("+ 1. Convert your .raws to .pnt files");
    ZE_TRACE("+ 2. Call SetBalls and tell it where it can temporarily get the memory from");
    TraceRow();
    TraceRow();
    ZE_TRACE("+ Remember - that's 256K you wont be seing again unless you heed this warning!");
    TraceRow();
    TraceRow();
    return s_buffer;
}
