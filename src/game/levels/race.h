// The race levels' state that the game flow reads. The race levels' logic builds it.
#pragma once

// The race stage (1 to 3), 0 before a race runs.
int RaceStage();
// The race panel's fades, stepped every frame by the HUD's counters before their level test.
void RaceHudFadeUpdate();
