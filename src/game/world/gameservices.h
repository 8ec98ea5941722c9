// Game-wide services that the game's modules share.
#pragma once

// Turns current toward target (16-bit angles) by the share FrameTime x rate of the way (at most all of
// it), the short way round: the difference is wrapped to -32,768..32,768. The result is truncated toward
// zero and not masked, so it may lie one turn outside 0..65,535.
int AngleSeek(int current, int target, float rate);
