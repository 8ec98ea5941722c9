// The scene buffer: bump allocation upwards from the caller's top word and a temporary area that grows
// down from the end (or from an external area's end). The state belongs to the calling thread.
#include <cstdint>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zegscnstate.h"

thread_local ZeGScnState t_gscn;

namespace {

// The mask works for powers of two: 0x1234 with alignment 16 gives 0x1240. Zero or a negative
// alignment counts as 1 and leaves the value as it is.
uintptr_t AlignUp(uintptr_t value, int alignment) {
    const uintptr_t mask = static_cast<uintptr_t>(alignment > 0 ? alignment : 1) - 1;
    return (value + mask) & ~mask;
}

uintptr_t P(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

// Keeps the address of the caller's pointer, so later allocations move the caller's own top. The
// temporary top is derived from the end, hence the reset comes last.
void ZeGScnBufferSet(uint8_t** top, uint8_t* end) {
    t_gscn.top = top;
    t_gscn.installTop = top ? *top : nullptr;
    t_gscn.end = end;
    ZeGScnBufferResetTemp();
}

// The temporary top does not move here; the new area takes effect at the next reset or
// ZeGScnBufferSet.
void ZeGScnBufferSetTempArea(uint8_t* start, uint8_t* end) {
    t_gscn.areaStart = start;
    t_gscn.areaEnd = start ? end : nullptr;
}

void ZeGScnBufferResetTemp() { t_gscn.tempTop = t_gscn.areaStart ? t_gscn.areaEnd : t_gscn.end; }

uint8_t* ZeGScnBufferTempTop() { return t_gscn.tempTop; }

void* ZeGScnBufferAllocAligned(int alignment, int size) {
    if (t_gscn.top && *t_gscn.top && size >= 0) {
        const uintptr_t result = AlignUp(P(*t_gscn.top), alignment);
        // The comparison is strict, so a block ending exactly at the temporary top is refused. On
        // failure the caller's top stays unchanged.
        if (result >= P(*t_gscn.top) && result <= P(t_gscn.tempTop) && uintptr_t(size) < P(t_gscn.tempTop) - result) {
            *t_gscn.top = reinterpret_cast<uint8_t*>(result + size);
            return reinterpret_cast<void*>(result);
        }
    }
    ZE_ERROR("ZeGScnBufferAllocAligned failed, scene buffer overrun. ");
    return nullptr;
}

uint8_t* ZeGScnBufferPeekAligned(int alignment) {
    return t_gscn.top && *t_gscn.top ? reinterpret_cast<uint8_t*>(AlignUp(P(*t_gscn.top), alignment)) : nullptr;
}

void* ZeGScnBufferAllocTemp(int alignment, int size) {
    const uint8_t* floor = t_gscn.areaStart ? t_gscn.areaStart : (t_gscn.top ? *t_gscn.top : nullptr);
    if (floor && size >= 0 && alignment > 0) {
        // Adding the alignment covers the rounding down below. With floor 1000, temporary top
        // 1100, size 40 and alignment 16, need is 1056 and the block starts at 1060 rounded down
        // to 1056.
        const uintptr_t need = P(floor) + uintptr_t(size) + uintptr_t(alignment);
        // The first test catches a sum that wrapped around.
        if (need > P(floor) && need < P(t_gscn.tempTop)) {
            const uintptr_t result = (P(t_gscn.tempTop) - size) & ~(uintptr_t(alignment) - 1);
            t_gscn.tempTop = reinterpret_cast<uint8_t*>(result);
            return t_gscn.tempTop;
        }
    }
    ZE_ERROR("Temp buffer underrun");
    return nullptr;
}

int ZeGScnBufferLoadFile(uint8_t** top, uint8_t* end, const char* name) {
    t_gscn.image = nullptr;
    t_gscn.imageSize = 0;
    // Taken before the alignment steps move the top, so a restore gives back the caller's exact
    // value.
    t_gscn.restoreTop = top ? *top : nullptr;
    t_gscn.restoreValid = top != nullptr;
    if (!top || !*top || !end || !name) {
        ZE_ERROR("ZeGScnBufferLoadFile - no buffer or no name");
        return 0;
    }
    *top = reinterpret_cast<uint8_t*>(AlignUp(P(*top), 16));
    ZeGScnBufferSet(top, end);
    const uintptr_t load = AlignUp(P(*top), 128);
    if (load >= P(t_gscn.tempTop)) {
        ZE_ERROR("ZeGScnBufferAllocAligned failed, scene buffer overrun. ");
        return 0;
    }
    *top = reinterpret_cast<uint8_t*>(load);
    // The loader takes an int, so a larger gap is capped at 0x7FFFFFFF.
    const uintptr_t room = P(t_gscn.tempTop) - load;
    const int bytes = ZeFileLoadBuffer(name, *top, room > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(room));
    t_gscn.image = *top;
    t_gscn.imageSize = bytes;
    t_gscn.imageEnd = end;
    strncpy(t_gscn.imageName, name, sizeof t_gscn.imageName - 1);
    // strncpy writes no terminator when the name fills the field.
    t_gscn.imageName[sizeof t_gscn.imageName - 1] = 0;
    return bytes;
}
