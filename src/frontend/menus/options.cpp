#include "frontend/menus/options.h"

namespace {
// Music on; the level values a level's tuning starts from.
constexpr OptionsRecord OPTIONS_START = {1, 0, 8, 6, 0, 0, {0, 0}, 0, 0, {0, 0}};
}  // namespace

OptionsRecord OptionsWorking = OPTIONS_START;
OptionsRecord OptionsSaved = OPTIONS_START;

void OptionsReset() { OptionsWorking = OptionsSaved = OPTIONS_START; }
