#include "frontend/hub/hubplayers.h"

#include "actors/gameobject.h"
#include "engine/pc/zepad.h"
#include "engine/render/zetext.h"
#include "frontend/hud/hud.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"

HubPlayerPad HubPlayerPads[2];

namespace {

constexpr float REPEAT_FIRST = 0.4f, REPEAT_NEXT = 0.125f;
const int DIRECTION_BITS[4] = {HUB_PAD_UP, HUB_PAD_RIGHT, HUB_PAD_DOWN, HUB_PAD_LEFT};

// The prompts' layout: each player's pair under its half of the screen, a line apart.
// The prompts at 0.8 of a line over their shadow, as the HUD prints: at half a line they were a few pixels
// high, grey over the level's floor.
constexpr float PROMPT_X = 0.6f, PROMPT_Y = -0.72f, PROMPT_LINE = 0.09f, PROMPT_SCALE = 0.8f;

// The stick's directions are the pad's bits, which the pages' words share.
static_assert(int32_t(HUB_PAD_UP) == ZE_PAD_UP && int32_t(HUB_PAD_RIGHT) == ZE_PAD_RIGHT &&
                  int32_t(HUB_PAD_DOWN) == ZE_PAD_DOWN && int32_t(HUB_PAD_LEFT) == ZE_PAD_LEFT,
              "the pages' directions are the pad's");

}  // namespace

void HubPlayerPadsRead(float frameTime) {
    for (int p = 0; p < 2; ++p) {
        HubPlayerPad& pad = HubPlayerPads[p];
        const GameObject* character = PlayerSlots[p];
        pad.present = character && (character->stateFlags & GOS_PLAYER) ? 1 : 0;
        const ZePad* record = PlayerPads[p];
        // A stick already pushed when the pages start reading (the walk into a door that opened them) is no
        // new press.
        const int32_t stick = ZePadStickDirections(record);
        const bool readLastFrame = pad.lastReadAt == ModeFrameCount - 1 || pad.lastReadAt == ModeFrameCount;
        const int32_t stickPressed = readLastFrame ? stick & ~pad.stickHeld : 0;
        pad.stickHeld = stick;
        pad.lastReadAt = ModeFrameCount;
        pad.pressed = (record ? record->pressed : 0) | stickPressed;
        pad.second = 0;
        const int held = (record ? record->buttons : 0) | stick;
        for (int d = 0; d < 4; ++d) {
            if (!(held & DIRECTION_BITS[d])) {
                pad.repeat[d] = 0.0f;
                continue;
            }
            const float before = pad.repeat[d];
            pad.repeat[d] += frameTime;
            if (pad.repeat[d] < REPEAT_FIRST) continue;
            // Once past the first wait, a repeat falls due each time the held time crosses a step.
            const int stepsBefore =
                before < REPEAT_FIRST ? -1 : static_cast<int>((before - REPEAT_FIRST) / REPEAT_NEXT);
            const int stepsNow = static_cast<int>((pad.repeat[d] - REPEAT_FIRST) / REPEAT_NEXT);
            if (stepsNow != stepsBefore) pad.second |= DIRECTION_BITS[d];
        }
    }
}

void PromptDraw(int player, int present, int textA, int textB, float alpha, int textC) {
    if (!present || alpha <= 0.0f) return;
    const float x = player == 0 ? -PROMPT_X : PROMPT_X;
    const int a = static_cast<int>((alpha > 1.0f ? 1.0f : alpha) * 128.0f);
    const int texts[3] = {textA, textB, textC};
    for (int k = 0; k < 3; ++k) {
        const char* text = texts[k] >= 0 && texts[k] < GAME_TEXT_COUNT ? GameTextTable[texts[k]] : nullptr;
        if (text)
            HudShadowedPrint(text, x, PROMPT_Y - PROMPT_LINE * static_cast<float>(k), PROMPT_SCALE, 0, 255, 255, 255, a);
    }
}

void PromptsDrawBoth(int textA, int textB, float alpha) {
    for (int p = 0; p < 2; ++p) PromptDraw(p, HubPlayerPads[p].present, textA, textB, alpha, -1);
}
