// The HUD's counters: the per-frame step of the counter panels, the race panel's fades and the blink byte.
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/levels/race.h"
#include "game/world/gameservices.h"

uint8_t HudBlinkByte;

void HudCountersUpdate() {
    // The race panel's fades run every frame, ahead of the counters' level test, so that their first step
    // can zero them.
    RaceHudFadeUpdate();
    HudBlinkByte = GameBlinkFlag ? 255 : 0;
}
