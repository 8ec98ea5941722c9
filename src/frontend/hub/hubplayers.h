// The two players as the hub's pages and the shop see them: each player's pad read for the pages (both
// players act at once, each on its own pad) and each player's pair of button prompts. The pages and the
// shop both stand on this module; it calls neither.
#pragma once

#include <cstdint>

// Button bits of the players' pad words.
enum : int32_t {
    HUB_PAD_BACK = 0x10,   // triangle
    HUB_PAD_ACCEPT = 0x40, // cross
    HUB_PAD_START = 0x800,
    HUB_PAD_UP = 0x1000,
    HUB_PAD_RIGHT = 0x2000,
    HUB_PAD_DOWN = 0x4000,
    HUB_PAD_LEFT = 0x8000,
    HUB_PAD_DIRECTIONS = 0xF000,
};

// One player's view of the pages: present (the slot holds a player-controlled character), the pad's newly
// pressed word, and the second press word (a held direction again after 0.4 s, then every 0.125 s). The
// stick pushed as far as a menu's cursor takes it counts as the d-pad's direction that way (the keyboard's
// movement keys are a stick).
struct HubPlayerPad {
    int32_t present;
    int32_t pressed;
    int32_t second;
    float repeat[4];      // up, right, down, left held time
    int32_t stickHeld;    // the stick's directions at the last read
    int32_t lastReadAt;   // the mode frame of the last read
};
extern HubPlayerPad HubPlayerPads[2];
// Reads both players' pads for this frame.
void HubPlayerPadsRead(float frameTime);

// A player's pair of button prompts by text id (-1 none) at the bottom of its half of the screen.
void PromptDraw(int player, int present, int textA, int textB, float alpha, int textC);
// The same pair for each present player.
void PromptsDrawBoth(int textA, int textB, float alpha);
