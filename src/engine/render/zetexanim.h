// Texture-animation scripts.
#pragma once

void ZeTexAnimTrigger(int word);
void ZeTexAnimStep(float frameTime, int mask);
void ZeTexAnimClock(float frames);
