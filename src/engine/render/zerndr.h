// The render queue: the frame protocol (begin, clear, end, present), the per-frame pools and the
// queue's start-up. Until the queue lands a frame is the device's scene: begin, clear, end and present
// reach the window, so that what the frame loop clears is seen.
#pragma once

#include <cstdint>

void ZeRndrNopInit();
void ZeRndrStartupStep();
void ZeRndrInit(int itemBytes);
void ZeGobjInit();
void ZeRndrRelease();
// 1 when a frame was begun, 0 when the device could not begin one.
int ZeRndrBeginFrame(int flag);
void ZeRndrEndFrame();
void ZeRndrEndFrameAlt(int flag);
void ZeRndrPresentFrame(int flag);
// Bit 0 clears the colour, bit 1 the depth, bit 2 the stencil.
void ZeRndrClear(int flags, uint32_t colour, float depth);
void ZeRndrClearTwoColour(int flags, uint32_t colourA, uint32_t colourB, float depth);
void ZeRndrNopFrameStep();
void ZeRndrNopAfterOverlay();
void ZeRndrFadingQuads();
void ZeRndrPauseStep(int paused);
void ZeRndrClockStep(float frameTime);
void ZeRndrFogStep(float fog);
