/*
 * Runs the whole game inside the test process and supplies the fixtures around such runs.
 * RunGameHeadless turns the run's options into the engine's, resets globals that outlive a run,
 * calls the entry point and then puts the defaults back. GameRunTest points the data and user
 * roots at its own folder and fills it with files; StoryRunTest adds a party list of its own, and
 * its runs go through RunLevel into RunGameHeadless. What SetUp changes in global tables and roots
 * is undone in TearDown, since later tests share the same process.
 */
#include "support/game_run/game_run.h"

#include <chrono>
#include <cstdio>

#include "actors/ai/aiscript.h"
#include "actors/animslot.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/playerjoin.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zemissing.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "engine/render/zeapieffects.h"
#include "frontend/hud/hudstate.h"
#include "game/loop/main.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "platform/input/input_null.h"
#include "platform/paths.h"
#include "support/anim_files.h"
#include "support/font_file.h"
#include "support/gl_window.h"
#include "support/scene_files.h"

int RunGameHeadless(const GameRunOptions& run) {
    ZeOptions options;
    ZeOptionsDefaults(&options);
    options.headless = run.window ? 0 : 1;
    // Both sizes must be given; one alone leaves the default window size.
    if (run.windowWidth > 0 && run.windowHeight > 0) {
        options.windowWidth = run.windowWidth;
        options.windowHeight = run.windowHeight;
    }
    options.frames = run.frames;
    options.step = run.step;
    options.language = run.language;
    options.padsFile = run.padsFile;
    options.dataFolder = run.dataFolder;
    options.userFolder = run.userFolder;
    options.level = run.level;
    ZeOptionsSet(&options);
    // As the program's own entry does with -data and -user.
    if (run.dataFolder) PlatDataRootSet(run.dataFolder);
    if (run.userFolder) PlatUserRootSet(run.userFolder);
    GameFlowReset();
    WorldsReset();
    // The HUD's counters as a new process has them: an earlier run's area, coins and reached coin target
    // would otherwise carry into this one when it plays the same area.
    HudCounters = HudCounterState{};
    // Nor does an earlier run's party carry in: its players' results (player 2 among them) and a join still
    // waiting would bring player 2 into a level they never joined in this run.
    PlayerStatusClearFrom(0);
    PlayerJoinCancel();
    CurrentLevel = run.currentLevel;
    GameHooksInstall();
    // The entry point takes argv as main does: writable strings, so the name is a local array, and
    // a null after the last one.
    char program[] = "tamoquorvex";
    char* argv[] = {program, nullptr};
    const int result = ZeEntryRun(1, argv, SW_SHOWDEFAULT);
    // A pads script's last state (a key left down) stays in the null input; the next run starts from rest.
    PlatInputNullReset();
    // The defaults go back so that this run's level, pads script and folders do not reach whatever
    // reads the options next.
    ZeOptionsDefaults(&options);
    ZeOptionsSet(&options);
    // Only roots this call set are cleared. Those a fixture set in SetUp stay, so a test can run
    // the game several times over the same folder.
    if (run.dataFolder) PlatDataRootSet(nullptr);
    if (run.userFolder) PlatUserRootSet(nullptr);
    return result;
}

GameRunOptions WindowRunOptions(int frames, const char* level) {
    GameRunOptions options;
    options.window = true;
    options.windowWidth = kGlWindowWidth;
    options.windowHeight = kGlWindowHeight;
    options.frames = frames;
    options.level = level;
    return options;
}

void GameRunTest::SetUp() {
    ZeConsoleInstallPlatformHook();
    PlatUserRootSet(dir.Path().c_str());
    PlatDataRootSet(dir.Path().c_str());
    GetCurrentDirectoryA(MAX_PATH, startFolder_);
    ZeReportedFilesForget();
}

void GameRunTest::WithoutBloomAndToneMapping() {
    // Only the first call saves. A second one would save the zeros written below, and TearDown
    // would then leave both options off.
    if (savedOptions_[0] < 0) {
        savedOptions_[0] = ZeWin32GetRenderOption(12);
        savedOptions_[1] = ZeWin32GetRenderOption(17);
    }
    ZeWin32SetRenderOption(12, 0);
    ZeWin32SetRenderOption(17, 0);
}

void GameRunTest::WriteCharacterType(int type, const std::string& settings, float liftPerSlot) {
    char name[16];
    // Type 7 becomes "type007", which names the folder as well as the model and settings files in
    // it.
    snprintf(name, sizeof name, "type%03d", type);
    const std::string folder = std::string("chars/") + name + "/";
    dir.Write(folder + name + ".ghg", WriteGhg(FixtureSampleModel()).bytes);
    if (!settings.empty()) dir.Write(folder + name + ".txt", settings);
    for (int slot = 0; slot < ANIMSLOT_COUNT; ++slot) {
        if (!AnimSlotNames[slot]) continue;
        // The lift follows the slot's own number, not a count of clips written: with liftPerSlot
        // 0.5, slot 3 is lifted by 1.5 even if an earlier slot has no name.
        dir.Write(folder + AnimSlotNames[slot] + ".ani", AniStillClipFile(4, liftPerSlot * float(slot)));
    }
}

void GameRunTest::TearDown() {
    // A saved value of -1 means the options were never touched, so there is nothing to put back.
    if (savedOptions_[0] >= 0) {
        ZeWin32SetRenderOption(12, savedOptions_[0]);
        ZeWin32SetRenderOption(17, savedOptions_[1]);
    }
    SetCurrentDirectoryA(startFolder_);
    PlatUserRootSet(nullptr);
    PlatDataRootSet(nullptr);
}

void GameRunTest::WriteStartupFont() {
    // Height 24 gives cells 12 pixels wide and a base line at 18.
    const SolidFont font = BuildSolidFont(24);
    dir.Write("stuff/tamo_font_06.fnt", font.fnt);
    dir.Write("stuff/tamo_font_06.dds", font.dds);
}

void StoryRunTest::SetUp() {
    GameRunTest::SetUp();
    WithoutBloomAndToneMapping();
    for (uint8_t& type : PlayerStatusArrays.type) type = 0xff;
    // Chapter one's party is type 0 alone until the test names another.
    static const uint8_t kTypeZero[] = {0, 255};
    savedCharacters_ = AreaTable[0].characters;
    // The table holds just a pointer to the list, which is why the array is static: it has to
    // outlive this function.
    AreaTable[0].characters = kTypeZero;
}

void StoryRunTest::TearDown() {
    AreaTable[0].characters = savedCharacters_;
    GameRunTest::TearDown();
}

LevelFolder StoryRunTest::StoryLevel(const std::string& head) {
    const uint8_t top[3] = {30, 60, 90}, bottom[3] = {90, 60, 30};
    LevelFolder level = LevelFolderTypical("chapter01", "c01_a", top, bottom);
    level.settings = head + level.settings;
    level.scene = WriteGsc(FixtureSampleScene()).bytes;
    return level;
}

bool StoryRunTest::WriteStoryWithAi(const std::string& ai2,
                                    const std::vector<std::pair<std::string, std::string>>& scripts,
                                    std::initializer_list<int> types) {
    LevelFolder level = StoryLevel();
    LevelFolderAddAi(&level, ai2, scripts);
    // An empty result counts as failure, and the character folders are then not written.
    if (LevelFolderWrite(dir.Path(), level).empty()) return false;
    for (int type : types) WriteCharacterType(type, kStoryBody);
    return true;
}

int StoryRunTest::RunStory(int frames, const std::string& pads) { return RunLevel("c01_a", frames, pads); }

int StoryRunTest::RunLevel(const char* level, int frames, const std::string& pads) {
    // Declared out here because the options keep only a pointer to its text, which must stay valid
    // until the run returns.
    std::string padsPath;
    if (!pads.empty()) {
        dir.Write("pads.txt", pads);
        padsPath = dir.Path() + "/pads.txt";
    }
    GameRunOptions options;
    options.frames = frames;
    options.level = level;
    // No script is passed as null, not as an empty path.
    options.padsFile = padsPath.empty() ? nullptr : padsPath.c_str();
    return RunGameHeadless(options);
}

GameObject* StoryRunTest::FirstOfType(int type) {
    // The table may be null when no objects exist, and the search then gives null. A party slot of
    // 0xff marks an object outside the party.
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject& o = GameObjectTable[i];
        if ((o.stateFlags & GOS_USED) && o.typeNumber == type && o.partySlot == 0xff) return &o;
    }
    return nullptr;
}

std::string StoryRunTest::StateOf(const AIScriptInstance& instance) {
    return instance.currentState && instance.currentState->name ? instance.currentState->name : "";
}

void WorkerHold::Hold(FlowRecorder& recorder) {
    // The wait counts from the frames already run: entered at frame 12, it ends at 17. The counter
    // is atomic because the main thread raises it while the worker reads it here.
    const int from = frames_.load();
    // An abandoned load ends the wait early, and the time limit frees the worker if the main
    // thread stops counting frames.
    recorder.HoldUntil([&] { return frames_.load() - from >= kFrames || LevelLoadAbort.load() != 0; },
                       std::chrono::milliseconds(300));
}
