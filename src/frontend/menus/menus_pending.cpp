// Bodies of the options' apply steps that are not built yet.
#include "frontend/menus/options.h"

// pending: the options' apply steps (the menus issue)
void OptionsApply(const OptionsRecord*) {}
