// Level, character and cut-scene settings texts from the fuzzer's bytes. The first byte chooses the reader
// (bit 2: a cut scene's text; else bit 0: character, else level with its extras blocks) and whether the
// level or type counts as configured before (bit 1); the rest is the text, in an allocation of its exact
// size so that a read past its end shows. A level text is read with a small scene, so its object blocks
// find their parts, splines and locators.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "game/config/chartype.h"
#include "game/config/configchar.h"
#include "game/config/configcut.h"
#include "game/config/configlevel.h"
#include "game/cutscene/cut.h"
#include "game/objects/obstacle.h"
#include "game/world/worldinfo.h"
#include "objects_fuzz_common.h"

namespace {

constexpr int LEVEL = 9;
constexpr int TYPE = 5;

LevelInfo s_pristineLevel;
CharacterParams* s_params;
CharacterAnimEntry* s_animations;

const char* ArenaText(const char* text) {
    char* copy = static_cast<char*>(ZE_ALLOC(static_cast<int>(strlen(text)) + 1));
    strcpy(copy, text);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    objectsfuzz::Init();
    s_pristineLevel = LevelTable[LEVEL];
    CharacterTypeTableInit();
    s_params = static_cast<CharacterParams*>(ZE_ALLOC(sizeof(CharacterParams)));
    s_animations = static_cast<CharacterAnimEntry*>(ZE_ALLOC(3 * sizeof(CharacterAnimEntry)));
    memset(s_animations, 0, 3 * sizeof(CharacterAnimEntry));
    s_animations[0].name = ArenaText("walk");
    s_animations[1].name = ArenaText("run");
    CharacterTypeTable[TYPE].params = s_params;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const int length = static_cast<int>(size - 1);
    char* text = static_cast<char*>(malloc(size_t(length) + (length == 0)));
    memcpy(text, data + 1, size_t(length));
    if (mode & 4) {
        CutSceneInfo row = CutSceneTable[3];
        ConfigureCutSceneText(ConfigTextRange(text, length), &row);
    } else if (mode & 1) {
        CharacterType& type = CharacterTypeTable[TYPE];
        type.flags = (mode & 2) ? CHARF_CONFIGURED : 0;
        *s_params = CHARACTER_PARAMS_DEFAULT;
        uint8_t* cursor = objectsfuzz::s_levelMemory;
        ConfigureCharacter(TYPE, nullptr, &cursor, objectsfuzz::s_levelMemory + objectsfuzz::LEVEL_MEMORY, s_animations,
                           1, text, length);
        type.effects = nullptr;
    } else {
        LevelTable[LEVEL] = s_pristineLevel;
        if (mode & 2) LevelTable[LEVEL].flags |= LEVELF_CONFIGURED;
        struct WorldInfo world {};
        world.levelInfo = &LevelTable[LEVEL];
        for (int32_t& sound : world.defaultSounds) sound = -1;
        world.settingsText = text;
        world.settingsSize = length;
        world.scene = objectsfuzz::s_scene;
        world.memCursor = objectsfuzz::s_levelMemory;
        world.memEnd = objectsfuzz::s_levelMemory + objectsfuzz::LEVEL_MEMORY;
        ConfigureLevel(&world);
        LevelObjectsPair(&world);
        const ConfigRange range = ConfigTextRange(text, length);
        ConfigureBlupUps(&world, range);
        ConfigureTubes(&world, range);
        ConfigureDoorTriggers(&world, range);
        ConfigureZipUps(&world, range);
        ConfigureRippleEffects(&world, range);
        ConfigureForceSfx(&world, range);
    }
    free(text);
    return 0;
}
