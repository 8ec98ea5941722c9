// Screenshots: the shown picture (render target 0, or the tone-mapped scene surface while render target 0
// is the floating-point frame image) written as a 32-bit bottom-up BMP in the user folder.
#pragma once


// Called with the render target's size before the screenshot's texture is made (the device layer's
// size hook); none by default.
typedef void (*ZeScreenShotSizeHook)(int width, int height);
void ZeScreenShotSetSizeHook(ZeScreenShotSizeHook hook);

// Writes the shown picture to "<base>_pc<nnn>.bmp" in the user folder, nnn the first number from 000
// whose file does not exist yet (or is empty), as a 32-bit bottom-up BMP. 16-bit targets (R5G6B5,
// X1R5G5B5, A1R5G5B5) are widened to 32 bits; other formats are refused with a report. Returns the
// number written, or -1 when a step failed (each failure is reported and nothing is left half written).
int ZeScreenShot(const char* base);
// The same picture written to exactly this file (a system name such as "dump\\cub000_1.bmp"); 0 when
// written, -1 on failure.
int ZeScreenShotFile(const char* fileName);
