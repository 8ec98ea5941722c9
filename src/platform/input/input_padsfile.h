// Inside the input stand-in: the reader of pads files (the format is described in platform/input/input_null.h).
#pragma once

#include <cstdint>
#include <vector>

enum PlatPadsChangeKind : uint8_t {
    PLAT_PADS_KEY,   // index: key code; value: 1 down, 0 up
    PLAT_PADS_PLUG,  // value: the pad's device type
    PLAT_PADS_UNPLUG,
    PLAT_PADS_AXIS,    // index: 0 x, 1 y, 2 z, 3 rx, 4 ry, 5 rz; value: the position
    PLAT_PADS_POV,     // value: hundredths of a degree, or 0xFFFFFFFF centred
    PLAT_PADS_BUTTON,  // index: the button; value: 1 down, 0 up
    PLAT_PADS_REPEAT,  // the script starts again from its frame 0 (at most one, never at frame 0)
};

struct PlatPadsChange {
    int32_t frame;
    PlatPadsChangeKind kind;
    uint8_t slot;
    uint8_t index;
    uint32_t value;
};

enum {
    PLAT_PADS_MAX_LINE = 255,
    PLAT_PADS_MAX_CHANGES = 65536,
    PLAT_PADS_MAX_FILE_BYTES = 16 << 20,  // only a regular file of at most this size is read
};

// Reads the file into changes ordered by frame (lines of one frame keep their order). A line holds at most
// PLAT_PADS_MAX_LINE characters before its line end ("\n" or "\r\n"); a byte-order mark at the start is
// skipped. Only a regular file is read (a FIFO or a device could hold the program before its first frame).
// On a bad file it reports the file (and the line and the fault), leaves changes empty and returns 0.
int PlatPadsFileRead(const char* path, std::vector<PlatPadsChange>* changes);
