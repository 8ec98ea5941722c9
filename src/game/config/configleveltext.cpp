// The level text's load into its world's buffer.
#include <cstdio>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "game/config/configlevel.h"
#include "game/world/worldinfo.h"

// One buffer per world, one byte longer than the longest text so that a longer file shows itself.
namespace {
char s_levelTexts[2][LEVEL_TEXT_SIZE + 1];
}  // namespace

int ConfigLevelTextLoad(struct WorldInfo* world) {
    if (!world) return 0;
    char* buffer = s_levelTexts[world == &WorldB];
    world->settingsText = buffer;
    world->settingsSize = 0;
    char name[WORLD_PATH_SIZE + 16];
    snprintf(name, sizeof name, "%s_settings.txt", world->levelPath);
    const int length = ZeFileLoadBuffer(name, buffer, LEVEL_TEXT_SIZE + 1);
    if (length <= 0) {
        ZE_TRACE("ConfigLevelTextLoad - no settings text \"%s\"", name);
        return 0;
    }
    if (length > LEVEL_TEXT_SIZE) {
        ZE_ERROR("ConfigLevelTextLoad - \"%s\" is longer than %d bytes: not read", name, LEVEL_TEXT_SIZE);
        return 0;
    }
    world->settingsSize = length;
    return length;
}
