// The HUD's counters: the per-frame step of the counter panels, the race panel's fades and the blink byte;
// the HUD's step of unpaused frames (the message clock, the countdown's bump).
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/levels/race.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

uint8_t HudBlinkByte;
float HudCountdownScale = 1.0f;
int32_t HudCountdownFlag;

namespace {

// Moves value toward target by step, stopping on it.
void Toward(float& value, float target, float step) {
    if (value < target) value = value + step > target ? target : value + step;
    else if (value > target) value = value - step < target ? target : value - step;
}

}  // namespace

void HudUpdate() {
    HudMessagesStep(FrameTime);
    Toward(HudCountdownScale, 1.0f, FrameTime);
}

void HudCountersUpdate() {
    // The race panel's fades run every frame, ahead of the counters' level test, so that their first step
    // can zero them.
    RaceHudFadeUpdate();
    HudBlinkByte = GameBlinkFlag ? 255 : 0;
}
