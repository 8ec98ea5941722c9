// The emulated console pad record that the game reads its players through, and its button bits. The
// input layer (d3dinput) fills one record per player each frame; everything above reads these names.
#pragma once

#include <cstddef>
#include <cstdint>

// Button bits of the held, previous and newly pressed words (active high).
enum : int32_t {
    ZE_PAD_L2 = 0x0001,
    ZE_PAD_R2 = 0x0002,
    ZE_PAD_L1 = 0x0004,
    ZE_PAD_R1 = 0x0008,
    ZE_PAD_TRIANGLE = 0x0010,
    ZE_PAD_CIRCLE = 0x0020,
    ZE_PAD_CROSS = 0x0040,
    ZE_PAD_SQUARE = 0x0080,
    ZE_PAD_SELECT = 0x0100,
    ZE_PAD_L3 = 0x0200,
    ZE_PAD_R3 = 0x0400,
    ZE_PAD_START = 0x0800,
    ZE_PAD_UP = 0x1000,
    ZE_PAD_RIGHT = 0x2000,
    ZE_PAD_DOWN = 0x4000,
    ZE_PAD_LEFT = 0x8000,
    ZE_PAD_DIRECTIONS = 0xF000,
};

// Indices of the analog bytes. Stick 1 is the left stick, stick 2 the right one.
enum {
    ZE_PAD_ANALOG_STICK2_X = 0,
    ZE_PAD_ANALOG_STICK2_Y = 1,
    ZE_PAD_ANALOG_STICK1_X = 2,
    ZE_PAD_ANALOG_STICK1_Y = 3,
    ZE_PAD_ANALOG_LEFT_X = ZE_PAD_ANALOG_STICK1_X,
    ZE_PAD_ANALOG_LEFT_Y = ZE_PAD_ANALOG_STICK1_Y,
};

// Indices of the centred stick ints (a different order from the bytes).
enum {
    ZE_PAD_STICK1_X = 0,
    ZE_PAD_STICK1_Y = 1,
    ZE_PAD_STICK2_X = 2,
    ZE_PAD_STICK2_Y = 3,
};

// Indices of the pressure bytes.
enum {
    ZE_PAD_PRESSURE_RIGHT = 0,
    ZE_PAD_PRESSURE_LEFT = 1,
    ZE_PAD_PRESSURE_UP = 2,
    ZE_PAD_PRESSURE_DOWN = 3,
    ZE_PAD_PRESSURE_TRIANGLE = 4,
    ZE_PAD_PRESSURE_CIRCLE = 5,
    ZE_PAD_PRESSURE_CROSS = 6,
    ZE_PAD_PRESSURE_SQUARE = 7,
    ZE_PAD_PRESSURE_L1 = 8,
    ZE_PAD_PRESSURE_R1 = 9,
    ZE_PAD_PRESSURE_L2 = 10,
    ZE_PAD_PRESSURE_R2 = 11,
    ZE_PAD_PRESSURES = 12,
};

// Pad flags.
enum : uint32_t {
    ZE_PAD_FLAG_MAPPED = 0x04,  // filled from a control map (set by every fill)
};

struct ZePad {
    uint32_t flags;
    int32_t buttons;   // held now
    int32_t previous;  // held at the previous fill
    int32_t pressed;   // held now and not at the previous fill
    uint8_t analog[4];  // stick 2 X, stick 2 Y, stick 1 X, stick 1 Y: 0 to 255, 128 at rest
    int32_t stick[4];   // stick 1 X, stick 1 Y, stick 2 X, stick 2 Y: the bytes minus 128
    uint8_t pressure[ZE_PAD_PRESSURES];  // 0 to 255 by ZE_PAD_PRESSURE_...
    float scale[4];
    float threshold[4];
};
static_assert(sizeof(ZePad) == 80, "pad record is 80 bytes");
static_assert(offsetof(ZePad, buttons) == 4, "held word follows the flags");
static_assert(offsetof(ZePad, analog) == 16, "analog bytes follow the three button words");
static_assert(offsetof(ZePad, stick) == 20, "centred sticks follow the analog bytes");
static_assert(offsetof(ZePad, pressure) == 36, "pressure bytes follow the centred sticks");
static_assert(offsetof(ZePad, scale) == 48, "scales follow the pressure bytes");

// How far from its centre stick 1 is pushed before it counts as a direction of the d-pad, as far as it takes
// to move a menu's cursor: the menus, the start-up screens, the hub's pages and a pad joining at the titles
// all read the stick this way (the keyboard's movement keys are a stick pushed to its end).
constexpr int ZE_PAD_STICK_DIRECTION_REACH = 64;

// Stick 1 as direction bits (ZE_PAD_UP, ZE_PAD_RIGHT, ZE_PAD_DOWN, ZE_PAD_LEFT): each way it is pushed more
// than ZE_PAD_STICK_DIRECTION_REACH from the centre. 0 without a pad.
inline int32_t ZePadStickDirections(const ZePad* pad) {
    if (!pad) return 0;
    const int x = pad->analog[ZE_PAD_ANALOG_STICK1_X] - 128, y = pad->analog[ZE_PAD_ANALOG_STICK1_Y] - 128;
    constexpr int reach = ZE_PAD_STICK_DIRECTION_REACH;
    return (x < -reach ? ZE_PAD_LEFT : 0) | (x > reach ? ZE_PAD_RIGHT : 0) | (y < -reach ? ZE_PAD_UP : 0) |
           (y > reach ? ZE_PAD_DOWN : 0);
}
