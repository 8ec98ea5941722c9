// The level text's load into its world's buffer.
#include <cstdio>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "game/config/config.h"
#include "game/config/configlevel.h"
#include "game/world/worldinfo.h"

// One buffer per world, one byte longer than the longest text so that a longer file shows itself.
namespace {
char s_levelTexts[2][LEVEL_TEXT_SIZE + 1];

// Every block kind a level text holds.
constexpr ConfigBlockKind kLevelTextBlocks[] = {
    {"sock_start", "sock_end"},
    {"obstacle_start", "obstacle_end"},
    {"equivalentobject_start", "equivalentobject_end"},
    {"door_start", "door_end"},
    {"doortrigger_start", "doortrigger_end"},
    {"teleport_start", "teleport_end"},
    {"zipup_start", "zipup_end"},
    {"turret_start", "turret_end"},
    {"blowup_start", "blowup_end"},
    {"settings_start", "settings_end"},
    {"default_sfx_start", "default_sfx_end"},
    {"tube_start", "tube_end"},
    {"rippleeffects_start", "rippleeffects_end"},
    {"forcesfx_start", "forcesfx_end"},
};

// The size of a file, -1 when it cannot be opened.
int FileBytes(const char* name) {
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) return -1;
    const int size = ZeFileSize(file);
    ZeFileClose(file);
    return size;
}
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
        // An emptied text leaves the level with its default settings, as a missing one does: said, since
        // a level that has a text relies on it.
        if (FileBytes(name) == 0)
            ZE_WARNING("ConfigLevelTextLoad - \"%s\" is empty: the level keeps its default settings", name);
        else
            ZE_TRACE("ConfigLevelTextLoad - no settings text \"%s\"", name);
        return 0;
    }
    if (length > LEVEL_TEXT_SIZE) {
        ZE_ERROR("ConfigLevelTextLoad - \"%s\" is longer than %d bytes: not read", name, LEVEL_TEXT_SIZE);
        return 0;
    }
    world->settingsSize = length;
    // A text cut short shows as a block left open, or as a last line without its line end.
    ConfigBlocksCheck(ConfigTextRange(buffer, length), kLevelTextBlocks,
                      int(sizeof kLevelTextBlocks / sizeof kLevelTextBlocks[0]), name);
    if (buffer[length - 1] != '\n' && buffer[length - 1] != '\r')
        ZE_WARNING("ConfigLevelTextLoad - \"%s\" ends inside a line (no line end follows its last): the text looks "
                   "cut short",
                   name);
    return length;
}
