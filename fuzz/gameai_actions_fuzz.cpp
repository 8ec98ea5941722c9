// The game's script actions from the fuzzer's bytes: the input, cut at blanks and line ends into at most
// 65 words kept in a bounded buffer, is a row name (looked up in the game's action table, case ignored)
// and up to 64 argument words. The row runs for four frames, first for a script character and then for
// the level's own script, over a small fixed world built once: an object table (two players, creatures of
// two types), an AI level with locators and one placement, a scene with splines and a special object,
// a straight camera rail, and a race block with two flight splines for the race rows (SetLapTime,
// CreatePod, MushroomCollapse and Zorvak read their words through RaceArgsRead). Each run starts from the same table, so a run is the same for the same
// bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aiscript.h"
#include "actors/gameai/gameaiscript.h"
#include "actors/gameai/gameaiwords.h"
#include "engine/scene/zegscn.h"
#include "game/camera/socksys.h"
#include "game/config/configlevel.h"
#include "game/levels/racelevels.h"
#include "game/world/worldinfo.h"
#include "gameai_fuzz_common.h"
#include "support/scene_files.h"

namespace {

using namespace gameaifuzz;

constexpr int kWords = 65;  // the row's name and 64 arguments
constexpr int kFrames = 4;
constexpr int kBufferBytes = 1 << 20;

std::vector<uint8_t> s_world(kBufferBytes);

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

// The race block the race rows read: two straight splines (kinds 0 and 1), a lap time to be set.
RaceBlock s_race;

void RaceReset() {
    s_race = RaceBlock{};
    for (int k = 0; k < 2; ++k) {
        FlightSpline& spline = s_race.splines[k];
        spline.pointCount = 3;
        for (int i = 0; i < 3; ++i) spline.points[i] = {10.0f * float(i), 1.0f, 5.0f * float(k), 0.0f};
        spline.kind = k;
        spline.totalLength = SplineMeasureSegments(&spline);
    }
    for (int k = 2; k < RACE_SPLINES; ++k) s_race.splines[k].kind = -1;
    Race = RaceGlobals{};
    WorldInfo->race = &s_race;
}

// The fixed world as made, with the rows' level state cleared as at a level start.
void ResetRun() {
    Reset();
    RaceReset();
    GameAIRowsLevelStart();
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
    static const bool ready = (Setup(), BuildWorld(), true);
    (void)ready;
    char* words[kWords];
    const int count = SplitWords(data, size, words, kWords);
    if (count == 0) return 0;
    const AIActionDef* row = nullptr;
    for (const AIActionDef* r = GameAIActionTable; r->name; ++r)
        if (strcasecmp(r->name, words[0]) == 0) row = r;
    if (!row) return 0;
    ResetRun();
    RunFrames(row, &s_table[kScriptCharacter].ai, words + 1, count - 1);
    ResetRun();
    RunFrames(row, nullptr, words + 1, count - 1);
    Clear();
    return 0;
}
