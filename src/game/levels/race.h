// The race levels' state that the game flow, the HUD and the craft controls read. The race levels'
// logic (racelevels.h) builds it.
#pragma once

// The race stage (1 to 3): 1 at program start and at each area reset; the third race of a stage raises it.
int RaceStage();
void RaceStageReset();
// The race HUD's fades, every frame (the HUD's counters call it before their own level test).
void RaceHudFadeUpdate();
// The factor of the players' craft motion: 1.5 for two seconds after a boost pad, else 1.0.
float RaceBoostValue();
