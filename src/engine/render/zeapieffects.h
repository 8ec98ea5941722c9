// The effect pool: render options, the GPU shader level chosen from the device's capabilities, and the
// editor overlay drawn at the end of the frame.
#pragma once

// Render options 0 to 18; 6 and 16 share a switch; 2, 11 and above 18 are none.
int ZeWin32GetRenderOption(int index);
void ZeWin32SetRenderOption(int index, int value);
// The GPU shader level (0 to 4).
extern int ZeGpuLevel;
void ZeEditorOverlayDraw();
