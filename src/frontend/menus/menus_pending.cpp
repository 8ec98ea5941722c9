// Bodies of the options' apply steps that are not built yet.
#include "frontend/menus/options.h"
#include "frontend/menus/menu.h"

// pending: the options' apply steps (the menus issue)
void OptionsApply(const OptionsRecord*) {}

// pending: the development menu's switches (the menus issue); all off
int32_t HudHidden;
int32_t FpsDisplay;
int32_t StreamingDisplay;
