// The game's script actions from the fuzzer's bytes: the input, cut at blanks and line ends into at most
// 65 words kept in a bounded buffer, is a row name (looked up in the game's action table, case ignored)
// and up to 64 argument words. The row runs for four frames, first for a script character and then for
// the level's own script, over a small fixed world built once: an object table (two players, creatures of
// two types), an AI level with locators and one placement, a scene with splines and a special object,
// and a straight camera rail. Each run starts from the same table, so a run is the same for the same
// bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/ai/gameaiscript.h"
#include "actors/ai/gameaiwords.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/scene/zegscn.h"
#include "game/camera/socksys.h"
#include "game/config/configlevel.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/scene_files.h"

extern GameObject* GameObjectTable;
extern int32_t GameObjectsUsed;

namespace {

constexpr int kWords = 65;  // the row's name and 64 arguments
constexpr int kTextBytes = 2048;
constexpr int kObjects = 8;
constexpr int kScriptCharacter = 2;  // the placed guard
constexpr int kFrames = 4;
constexpr int kBufferBytes = 1 << 20;

GameObject s_table[64];  // the size of the game-object table
GameObject s_pristine[kObjects];
CharacterPad s_pads[kObjects];
AISysLevel s_level;
AILocator s_locators[4];
AILevelCharacter s_placements[1];
LevelSaveRecord s_record;
std::vector<uint8_t> s_world(kBufferBytes);

// "typeNNN" names type NNN (0 to 99); anything else is unknown.
int TypeFromName(const char* name) {
    if (!name || strncmp(name, "type", 4) != 0) return 255;
    int value = 0, digits = 0;
    for (const char* p = name + 4; *p; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits == 3) return 255;
        value = value * 10 + (*p - '0');
    }
    return digits && value < 100 ? value : 255;
}

void BuildTable() {
    memset(static_cast<void*>(s_table), 0, sizeof s_table);
    const int types[kObjects] = {1, 2, 5, 5, 6, 6, 7, 8};
    for (int i = 0; i < kObjects; ++i) {
        GameObject& o = s_table[i];
        o.owner = &o;
        o.aiPtr = &o.ai;
        o.ai.gameObject = &o;
        o.ai.levelCharacterIndex = 0xff;
        o.index = uint8_t(i);
        o.partySlot = i < 2 ? uint8_t(i) : 0xff;
        o.typeNumber = int16_t(types[i]);
        o.stateFlags = GOS_USED | GOS_ACTIVE | (i == 0 ? GOS_PLAYER : 0u);
        o.kindFlags = i >= 2 && i < 7 ? GOK_CREATURE : 0u;
        o.lifeState = LIFE_ALIVE;
        o.controlPtr = &o.control;
        o.control.pad = &s_pads[i];
        o.platformId = -1;
        o.health = 5;
        o.pushFactor = 1.0f;
        o.railPos.sock = -1;
        o.pos = o.at = ZeVec3{float(i), 1.0f, float(i)};
    }
    s_table[kScriptCharacter].ai.levelCharacterIndex = 0;
    s_table[kScriptCharacter].railPos.sock = 0;
    memcpy(static_cast<void*>(s_pristine), s_table, sizeof s_pristine);
}

// A scene of two splines and a special object over a straight camera rail of four 10-unit segments.
void BuildWorld() {
    FixtureScene scene;
    scene.objects.resize(1);
    scene.instances.resize(1);
    FixtureSpecial special;
    special.name = "marker";
    scene.specials = {special};
    scene.splines = {{"post00", {0, 0, 0, 0, 0, 10}}, {"post01", {5, 0, 0, 5, 0, 10, 15, 0, 10}}};
    // Sock 0's camera, tube and mid splines, each beside the mid line at height 1.
    const struct {
        const char* name;
        float y, z;
    } lines[] = {{"sock_cam_00", 4.0f, -6.0f}, {"sock_a_00", 2.0f, -1.0f}, {"sock_b_00", 2.0f, 1.0f},
                 {"sock_c_00", 0.0f, 1.0f},    {"sock_d_00", 0.0f, -1.0f}, {"sock_mid_00", 1.0f, 0.0f}};
    for (const auto& line : lines) {
        FixtureSpline rail{line.name, {}};
        for (int i = 0; i < 5; ++i) rail.points.insert(rail.points.end(), {10.0f * float(i), line.y, line.z});
        scene.splines.push_back(rail);
    }
    const std::string bytes = WriteGsc(scene).bytes;
    FILE* file = fopen("gameai_actions_fuzz.gsc", "wb");
    if (!file) return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    uint8_t* top = s_world.data();
    uint8_t* end = s_world.data() + s_world.size();
    ZeGScn* loaded = ZeGScnLoad(&top, end, "gameai_actions_fuzz.gsc");
    remove("gameai_actions_fuzz.gsc");
    if (!loaded) return;
    SockSys* rails = SockSysCreate(&top, end, loaded);
    if (rails) {
        SockSysReadBlocks(rails, ConfigTextRange("", 0), SockPlayTypeKeys);
        SockSysBuildInfo(rails, &top, end);
    }
    WorldInfo->scene = loaded;
    WorldInfo->rails = rails;
}

void Reset() {
    memcpy(static_cast<void*>(s_table), s_pristine, sizeof s_pristine);
    memset(static_cast<void*>(s_table + kObjects), 0, sizeof s_table - sizeof s_pristine);
    for (CharacterPad& pad : s_pads) pad = CharacterPad{};
    s_pads[0].device = 1;
    GameObjectTable = s_table;
    GameObjectsUsed = kObjects;
    PlayerSlots[0] = LeadCharacter = &s_table[0];
    PlayerSlots[1] = &s_table[1];
    LeadCharacter2 = nullptr;
    s_record = LevelSaveRecord{};
    memset(static_cast<void*>(s_level.groups), 0, sizeof s_level.groups);
    WorldInfo->saveRecord = &s_record;
    WorldInfo->ai = &s_level;
    GameAIRowsLevelStart();
}

bool Setup() {
    ZeConsoleQuietSet(1);
    static AISysGameHooks hooks{};
    hooks.characterType = TypeFromName;
    AISysGameHooksSet(&hooks);
    const char* names[] = {"post_0", "post_1", "post_3", "start"};
    for (int i = 0; i < 4; ++i) {
        snprintf(s_locators[i].name, sizeof s_locators[i].name, "%s", names[i]);
        s_locators[i].pos = ZeVec3{float(10 * i), 0.0f, 0.0f};
    }
    snprintf(s_placements[0].name, sizeof s_placements[0].name, "guard");
    s_placements[0].type = 5;
    s_level.locators = s_locators;
    s_level.locatorCount = 4;
    s_level.levelCharacters = s_placements;
    s_level.levelCharacterCount = 1;
    BuildTable();
    BuildWorld();
    return true;
}

// Runs the row for up to four frames; -> once it is done.
void RunFrames(const AIActionDef* row, AICharacter* character, char** args, int count) {
    const float frameTime = 1.0f / 60.0f;
    AIScriptInstance* instance = character ? &character->instance : nullptr;
    for (int frame = 0; frame < kFrames; ++frame)
        if (row->handler(&s_level, instance, character, args, count, frame == 0, frameTime)) return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    // The words, each ended by a zero, in a buffer the input cannot overrun.
    static char text[kTextBytes];
    char* words[kWords];
    int count = 0;
    size_t used = 0;
    for (size_t i = 0; i < size && count < kWords && used + 1 < sizeof text;) {
        while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r')) ++i;
        if (i >= size) break;
        words[count++] = &text[used];
        while (i < size && used + 1 < sizeof text && data[i] != ' ' && data[i] != '\t' && data[i] != '\n' &&
               data[i] != '\r')
            text[used++] = data[i] == 0 ? '_' : char(data[i++]);
        text[used++] = 0;
    }
    if (count == 0) return 0;
    const AIActionDef* row = nullptr;
    for (const AIActionDef* r = GameAIActionTable; r->name; ++r)
        if (strcasecmp(r->name, words[0]) == 0) row = r;
    if (!row) return 0;
    Reset();
    RunFrames(row, &s_table[kScriptCharacter].ai, words + 1, count - 1);
    Reset();
    RunFrames(row, nullptr, words + 1, count - 1);
    GameObjectTable = nullptr;
    GameObjectsUsed = 0;
    return 0;
}
