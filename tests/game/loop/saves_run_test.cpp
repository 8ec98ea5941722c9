// The save and load menus in the running program, over the user folder's slot files: a save chosen with
// the pads writes its slot and shows the autosave notice; the next run loads it back; a damaged slot is
// refused and changes nothing; a user folder that cannot be written shows its message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/menus/apimenu.h"
#include "frontend/menus/apisave.h"
#include "frontend/saves/savelayer.h"
#include "frontend/text/gametext.h"
#include "game/world/gamestate.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/language_text.h"
#include "support/save_file.h"

namespace {

// Player 1's keys: d-pad right (N), d-pad up (M), cross (J).
constexpr int kRight = 49, kUp = 50, kCross = 36;

class SavesRunTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        WithoutBloomAndToneMapping();
        dir.Write("stuff/english.txt",
                  LanguageTextWrite({{774, "Loaded!"}, {775, "Saved!"}}).bytes);
        // At frame 10 the menu opens (as the hub's save offer or the title menu would); each frame the menu
        // on screen is noted, and the block at the frame a load succeeds.
        recorder.onStep = [this](const std::string& step, int value) {
            if (step != "Frame") return;
            if (value == 10 && opened != -1) GameMenuPush(opened, -1);
            const int open = GameMenuOpenId();
            if (menus.empty() || menus.back() != open) menus.push_back(open);
            if (SaveLayer.loaded && loadedBlock.empty())
                loadedBlock.assign(reinterpret_cast<const char*>(&GameState), sizeof GameState);
            messages[0] = SaveMenuMessageTable[SAVE_MSG_SAVED];
            messages[1] = SaveMenuMessageTable[SAVE_MSG_LOADED];
        };
    }
    // Presses a key at a frame (down, then up the next frame).
    static std::string Key(int frame, int code) {
        return std::to_string(frame) + " key " + std::to_string(code) + " down\n" + std::to_string(frame + 1) +
               " key " + std::to_string(code) + " up\n";
    }
    // Slot 2: right twice; cross; up to "Yes"; cross.
    static std::string ChooseSlot2() { return Key(20, kRight) + Key(24, kRight) + ChooseOpened(); }
    // The slot the list opens on (the one saved last): cross; up to "Yes"; cross.
    static std::string ChooseOpened() { return Key(28, kCross) + Key(32, kUp) + Key(36, kCross); }
    int Run(int menu, int frames, const std::string& pads, const char* userFolder = nullptr) {
        opened = menu;
        menus.clear();
        loadedBlock.clear();
        GameRunOptions options;
        options.frames = frames;
        const std::string path = dir.Write("pads.txt", pads);
        options.padsFile = path.c_str();
        options.userFolder = userFolder;
        return RunGameHeadless(options);
    }
    bool Opened(int id) const {
        for (int open : menus)
            if (open == id) return true;
        return false;
    }

    FlowRecorder recorder;
    ReportCapture capture;
    int opened = 1000;
    std::vector<int> menus;
    std::string loadedBlock;
    std::string messages[2];
};

TEST_F(SavesRunTest, ASaveFromTheMenuLoadsBackInTheNextRun) {
    ASSERT_EQ(Run(1000, 240, ChooseSlot2()), 0);
    EXPECT_TRUE(Opened(1000) && Opened(1008) && Opened(1009) && Opened(1010));
    EXPECT_EQ(messages[0], "Saved!");
    const std::string file = TempDir::Read(dir.File("tqv_2"));
    ASSERT_EQ(file.size(), 16 + sizeof(GameStateBlock) + 4);
    const std::string block = file.substr(16, sizeof(GameStateBlock));
    // The summary word: the save's number, the first.
    EXPECT_EQ(file, SaveFileWrite(block, 1).bytes);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();

    // The next run loads it (the list opens on it): the same block, the loaded flag.
    ASSERT_EQ(Run(1012, 240, ChooseOpened()), 0);
    EXPECT_TRUE(Opened(1012) && Opened(1013) && Opened(1014));
    EXPECT_EQ(messages[1], "Loaded!");
    ASSERT_FALSE(loadedBlock.empty());
    EXPECT_EQ(loadedBlock, block);

    // Cut by a byte: the list marks it damaged and refuses it: no question, nothing loaded, the list stays
    // and the file is left as it is.
    const std::string cut = file.substr(0, file.size() - 1);
    dir.Write("tqv_2", cut);
    ASSERT_EQ(Run(1012, 240, Key(28, kCross)), 0);
    EXPECT_EQ(SaveSlots.slots[2].damaged, 1);
    EXPECT_FALSE(Opened(1013) || Opened(1014)) << "the damaged slot was taken";
    EXPECT_EQ(menus.back(), 1012);
    EXPECT_TRUE(loadedBlock.empty());
    EXPECT_EQ(TempDir::Read(dir.File("tqv_2")), cut);
}

TEST_F(SavesRunTest, AUserFolderThatCannotBeWrittenShowsItsMessage) {
    const std::string plain = dir.Write("plain", "not a folder");
    ASSERT_EQ(Run(1000, 30, "", plain.c_str()), 0);
    EXPECT_TRUE(Opened(1002));
    EXPECT_FALSE(Opened(1008));
}

TEST_F(SavesRunTest, TheTitleMenusLoadItemLoadsASaveAndStartsItInTheHub) {
    GameStateBlock saved;
    GameStateNew(&saved);
    saved.coinTotal = 4321;
    dir.Write("tqv_2", SaveFileWrite(std::string(reinterpret_cast<const char*>(&saved), sizeof saved)).bytes);
    // The title opens on "Load Game" when a save exists and takes a choice after 3 s: cross opens the load
    // slots on slot 2, the one save; cross, up to "Yes", cross loads it; 3 s later the notice of the new
    // autosave slot, closed with cross; the title then starts the game in the hub.
    opened = -1;  // nothing pushed by the test
    const std::string pads =
        Key(200, kCross) + Key(218, kCross) + Key(222, kUp) + Key(226, kCross) + Key(430, kCross);
    GameRunOptions options;
    options.frames = 700;
    const std::string path = dir.Write("pads.txt", pads);
    options.padsFile = path.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0);
    EXPECT_EQ(menus, (std::vector<int>{1, 1012, 1013, 1014, 1010, 1, -1}));  // the hub opens no menu
    std::vector<int> levels;
    for (const auto& [step, value] : recorder.steps)
        if (step == "LevelStart") levels.push_back(value);
    EXPECT_EQ(levels, (std::vector<int>{124, 123}));
    EXPECT_EQ(GameState.coinTotal, 4321);
}

}  // namespace
