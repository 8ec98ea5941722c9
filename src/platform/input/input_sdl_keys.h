// The system's key codes for SDL's keys: SDL names a key by its USB usage (SDL_Scancode); the system
// names it by its PC scan code (set 1, with bit 7 set for the keys sent after the 0xE0 prefix).
#pragma once

// The PC scan code of an SDL scancode, or 0 for a key that has none (and for values out of range).
int PlatSdlScancodeToKey(int sdlScancode);
