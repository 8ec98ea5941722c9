// The save layer: slot files through the file device (saved, loaded, refused when damaged, kept when a
// write fails), the scan, and the state machine over a scripted device (waiting saves, starts that never
// leave idle, formatting, the timers, the autosave).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zefile.h"
#include "engine/core/zefile_pc.h"
#include "frontend/menus/options.h"
#include "frontend/saves/savelayer.h"
#include "game/world/gameflow.h"
#include "game/world/gameprogress.h"
#include "game/world/gamestate.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/file_calls.h"
#include "support/save_file.h"

namespace {

constexpr int kBlock = 64;
constexpr float kFrame = 1.0f / 60.0f;  // the steps' frame time, unless a test says otherwise

class SaveLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        SaveDeviceSet(nullptr);
        tables.assign(4096, 0);
        uint8_t* cursor = tables.data();
        SaveLayerInit(block.data(), kBlock, &cursor, tables.data() + tables.size());
        Fill(1);
    }
    void TearDown() override {
        ZePcFileFailSet(ZE_PC_FAIL_READ | ZE_PC_FAIL_SEEK | ZE_PC_FAIL_CLOSE | ZE_PC_FAIL_WRITE, 0);
        SaveDeviceSet(nullptr);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    void Fill(int seed) {
        for (int i = 0; i < kBlock; ++i) block[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    std::string BlockBytes() const { return std::string(reinterpret_cast<const char*>(block.data()), kBlock); }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) SaveLayerStep(kFrame);
    }
    // A save or a load of slot, run until the layer is idle again (at most 10 steps).
    void Save(int slot) {
        SaveLayer.chosenSlot = slot;
        SaveLayer.saveRequested = 1;
        SaveLayer.saveFailed = 0;
        for (int i = 0; i < 10 && (SaveLayer.saveRequested || SaveLayer.saveRunning); ++i) SaveLayerStep(kFrame);
    }
    void Load(int slot) {
        SaveLayer.chosenSlot = slot;
        SaveLayer.loadRequested = 1;
        SaveLayer.loadFailed = SaveLayer.loadCorrupted = 0;
        for (int i = 0; i < 10 && (SaveLayer.loadRequested || SaveLayer.loadRunning); ++i) SaveLayerStep(kFrame);
    }

    TempDir data, user;
    std::array<uint8_t, kBlock> block{};
    std::vector<uint8_t> tables;
    ReportCapture capture;
};

TEST_F(SaveLayerTest, TheChecksumIsCrc32) {
    EXPECT_EQ(SaveChecksum("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(SaveChecksum("", 0), 0u);
    EXPECT_EQ(SaveChecksum(block.data(), kBlock), SaveFileCrc(BlockBytes()));
}

TEST_F(SaveLayerTest, ASaveLoadsBackExactlyAndTheSlotBecomesTheAutosaveSlot) {
    SaveLayer.describe = [] { return 0x1234; };
    Save(2);
    EXPECT_EQ(SaveLayer.saveFailed, 0);
    EXPECT_EQ(TempDir::Read(user.File("tqv_2")), SaveFileWrite(BlockBytes(), 0x1234).bytes);
    EXPECT_EQ(SaveLayer.autosaveSlot, 2);
    EXPECT_EQ(SaveLayer.noticePending, 1);
    EXPECT_EQ(SaveSlots.slots[2].present, 1);
    EXPECT_EQ(SaveSlots.slots[2].summary, 0x1234);
    EXPECT_EQ(SaveSlots.slots[2].damaged, 0);
    const std::string saved = BlockBytes();
    Fill(9);
    SaveLayer.noticePending = 0;
    SaveLayer.autosaveSwitch = 1;
    Load(2);
    EXPECT_EQ(SaveLayer.loadFailed, 0);
    EXPECT_EQ(SaveLayer.loadCorrupted, 0);
    EXPECT_EQ(SaveLayer.loaded, 1);
    EXPECT_EQ(BlockBytes(), saved);
    EXPECT_EQ(SaveLayer.noticePending, 0);  // the same slot, autosave already on: no notice
}

// A save is reported done only once its slot file is in place for good: its bytes synced, renamed over
// the old file, then the folder synced, so that a power cut after the report cannot lose the rename. The
// same for a first save and a save over an earlier one.
TEST_F(SaveLayerTest, ASaveIsDoneOnlyAfterItsRenameAndTheFolderAreSynced) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        FileCallRecorder calls;
        SaveLayer.chosenSlot = 3;
        SaveLayer.saveRequested = 1;
        SaveLayer.saveFailed = 0;
        for (int i = 0; i < 10 && (SaveLayer.saveRequested || SaveLayer.saveRunning); ++i) SaveLayerStep(kFrame);
        calls.Note("saved");
        EXPECT_FALSE(SaveLayer.saveFailed);
        EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"sync tqv_3.tmp", "rename tqv_3.tmp tqv_3",
                                                           "sync folder " + user.Path(), "saved"}));
    }
}

TEST_F(SaveLayerTest, DamagedSlotFilesAreCorruptedAndChangeNothing) {
    const SaveFileImage good = SaveFileWrite(BlockBytes());
    const size_t blockAt = good.fields.at("block"), sumAt = good.fields.at("checksum");
    auto Flip = [&](size_t at) {
        std::string bytes = good.bytes;
        bytes[at] ^= 0x40;
        return bytes;
    };
    auto Put = [&](size_t at, uint32_t value) {
        std::string bytes = good.bytes;
        memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a byte short", good.bytes.substr(0, good.bytes.size() - 1)},
        {"a byte long", good.bytes + "x"},
        {"empty", ""},
        {"two bytes", good.bytes.substr(0, 2)},
        {"three bytes", good.bytes.substr(0, 3)},
        {"a block byte", Flip(blockAt + 10)},
        {"the checksum", Flip(sumAt)},
        {"the magic", Flip(good.fields.at("magic"))},
        {"version 2", Put(good.fields.at("version"), 2)},
        {"length - 1", Put(good.fields.at("length"), kBlock - 1)},
        {"length + 1", Put(good.fields.at("length"), kBlock + 1)},
    };
    Fill(5);
    const std::string live = BlockBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.Write("tqv_4", c.bytes);
        // The scan marks the slot before anyone picks it, and reads it without a change.
        EXPECT_EQ(SaveSlotScan(), 1);
        EXPECT_EQ(SaveSlots.slots[4].present, 1);
        EXPECT_EQ(SaveSlots.slots[4].damaged, 1);
        EXPECT_EQ(TempDir::Read(user.File("tqv_4")), c.bytes);
        SaveLayer.autosaveSlot = 4;
        capture.Clear();
        Load(4);
        EXPECT_EQ(SaveLayer.loadCorrupted, 1);
        EXPECT_EQ(SaveLayer.loadFailed, 0);
        EXPECT_EQ(SaveLayer.loaded, 0);
        EXPECT_EQ(SaveLayer.autosaveSlot, -1);
        EXPECT_EQ(BlockBytes(), live);
        EXPECT_TRUE(capture.Has("tqv_4") || capture.Has("slot 4")) << capture.All();
    }
}

TEST_F(SaveLayerTest, AMissingSlotFailsAndTheScanCountsWhatOpens) {
    Load(1);
    EXPECT_EQ(SaveLayer.loadFailed, 1);
    EXPECT_EQ(SaveLayer.loadCorrupted, 0);
    EXPECT_TRUE(capture.Has("\"tqv_1\" is not loaded: it cannot be opened"));
    // A two-byte file still counts (its summary is what the read gave); the data folder's never does.
    user.Write("tqv_3", "\x07\x01");
    user.Write("tqv_5", SaveFileWrite(BlockBytes(), 77).bytes);
    data.Write("tqv_0", SaveFileWrite(BlockBytes()).bytes);
    EXPECT_EQ(SaveSlotScan(), 2);
    EXPECT_EQ(SaveSlots.anyPresent, 1);
    EXPECT_EQ(SaveSlots.slots[0].present, 0);
    EXPECT_EQ(SaveSlots.slots[3].present, 1);
    EXPECT_EQ(SaveSlots.slots[3].summary, 0x0107);
    EXPECT_EQ(SaveSlots.slots[5].summary, 77);
    Load(0);
    EXPECT_EQ(SaveLayer.loadFailed, 1);
}

TEST_F(SaveLayerTest, AWriteOrCloseThatFailsKeepsTheOldSave) {
    Save(0);
    const std::string old = TempDir::Read(user.File("tqv_0"));
    Fill(3);
    for (int failure : {ZE_PC_FAIL_WRITE, ZE_PC_FAIL_CLOSE}) {
        SCOPED_TRACE(failure);
        ZePcFileFailSet(failure, -1);
        Save(0);
        ZePcFileFailSet(failure, 0);
        EXPECT_EQ(SaveLayer.saveFailed, 1);
        EXPECT_EQ(TempDir::Read(user.File("tqv_0")), old);
    }
    EXPECT_TRUE(capture.Has("\"tqv_0\" was not written"));
}

// A device the test drives: each operation stays running for a given number of steps (0: it never leaves
// idle), and the probe reports the card the test sets.
struct Script {
    int stepsToFinish = 1;
    int running = 0;
    int formatting = 0;
    int card = SAVE_CARD_USABLE;
    int error = SAVE_ERROR_NONE;
    std::vector<std::string> calls;
    std::string lastWrite;
};
Script g_script;

void Start(const char* call) {
    g_script.calls.push_back(call);
    SaveLayer.error = g_script.error;
    if (g_script.stepsToFinish == 0) return;
    SaveLayer.status = SAVE_STATUS_RUNNING;
    g_script.running = g_script.stepsToFinish;
}

const SaveDevice kScripted = {
    [] {
        if (SaveLayer.cardState == SAVE_CARD_USABLE && g_script.card != SAVE_CARD_USABLE) SaveLayer.cardRemoved = 1;
        SaveLayer.cardState = g_script.card;
        SaveLayer.formatted = 1;
    },
    [](int, void*, int) { Start("read"); },
    [](int slot, const void* buffer, int length, int32_t) {
        Start("write");
        g_script.lastWrite = std::to_string(slot) + ":" + std::string(static_cast<const char*>(buffer), length);
    },
    SaveChecksum,
    [](int) { Start("further"); },
    [] {
        Start("format");
        g_script.formatting = 1;
    },
    [] { return 0; },
    [] {
        if (SaveLayer.status == SAVE_STATUS_FORMATTED) {
            SaveLayer.status = SAVE_STATUS_IDLE;
        } else if (SaveLayer.status == SAVE_STATUS_RUNNING && --g_script.running <= 0) {
            SaveLayer.status = g_script.formatting ? SAVE_STATUS_FORMATTED : SAVE_STATUS_IDLE;
            g_script.formatting = 0;
        }
    },
};

class ScriptedLayerTest : public SaveLayerTest {
protected:
    void SetUp() override {
        SaveLayerTest::SetUp();
        g_script = Script{};
        SaveDeviceSet(&kScripted);
        SaveCardProbe();
    }
};

TEST_F(ScriptedLayerTest, OneOperationAtATime) {
    g_script.stepsToFinish = 3;
    SaveLayer.chosenSlot = 1;
    SaveLayer.saveRequested = 1;
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.saveRunning, 1);
    EXPECT_EQ(SaveLayer.saveBusy, 1.5f);
    // A second save asked for meanwhile waits until the first has finished.
    SaveLayer.saveRequested = 1;
    Steps(2);
    EXPECT_EQ(g_script.calls.size(), 1u);
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.saveRunning, 1);
    EXPECT_EQ(g_script.calls, (std::vector<std::string>{"write", "write"}));
    // A start that never leaves idle fails at once.
    Steps(3);
    g_script.stepsToFinish = 0;
    SaveLayer.saveRequested = 1;
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.saveRunning, 0);
    EXPECT_EQ(SaveLayer.saveFailed, 1);
    SaveLayer.loadRequested = 1;
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.loadFailed, 1);
    // An error when the operation finishes fails it too.
    g_script.stepsToFinish = 1;
    g_script.error = SAVE_ERROR_FAILED;
    Load(0);
    EXPECT_EQ(SaveLayer.loadFailed, 1);
    EXPECT_EQ(SaveLayer.loadCorrupted, 0);
}

TEST_F(ScriptedLayerTest, FormattingFinishesAtTheNextStep) {
    SaveLayer.formatRequested = 1;
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.formatRunning, 1);
    EXPECT_EQ(SaveLayer.formatBusy, 1.5f);
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.formatRunning, 0);
    EXPECT_EQ(SaveLayer.formatFailed, 0);
    EXPECT_EQ(SaveLayer.freshlyFormatted, 1);
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.status, SAVE_STATUS_IDLE);
    // A save clears the fresh card; so does a card that is no longer usable.
    Save(0);
    EXPECT_EQ(SaveLayer.freshlyFormatted, 0);
    SaveLayer.furtherRequested = 1;
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.furtherRunning, 1);
    EXPECT_NEAR(SaveLayer.saveBusy, 0.666f, 1e-6f);
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.furtherRunning, 0);
}

// The busy and result timers hold their 1.5 s of frame time: 90 frames at 60 a second, 30 at 20 (a slow
// machine), 18 at 12.
TEST_F(ScriptedLayerTest, TimersFallByTheFrameTime) {
    Save(0);
    Steps(88);
    EXPECT_GT(SaveLayer.saveBusy, 0.0f);
    EXPECT_EQ(SaveLayer.saveResult, 0.0f);
    Steps(2);
    EXPECT_EQ(SaveLayer.saveBusy, 0.0f);
    // The result timer falls only once the busy timer has run out.
    SaveLayer.saveResult = 1.5f;
    SaveLayer.saveBusy = 0.5f;
    Steps(30);
    EXPECT_EQ(SaveLayer.saveResult, 1.5f);
    Steps(90);
    EXPECT_EQ(SaveLayer.saveResult, 0.0f);
    for (const int perSecond : {20, 12}) {
        SCOPED_TRACE(perSecond);
        SaveLayer.saveBusy = SaveLayer.saveResult = 1.5f;
        const int frames = perSecond * 3 / 2;
        for (int i = 0; i < frames - 1; ++i) SaveLayerStep(1.0f / perSecond);
        EXPECT_GT(SaveLayer.saveBusy, 0.0f);
        SaveLayerStep(1.0f / perSecond);
        EXPECT_EQ(SaveLayer.saveBusy, 0.0f);
        for (int i = 0; i < frames; ++i) SaveLayerStep(1.0f / perSecond);
        EXPECT_EQ(SaveLayer.saveResult, 0.0f);
    }
}

TEST_F(ScriptedLayerTest, TheAutosaveWaitsItsDelayThenSavesItsSlot) {
    // Without the switch or a slot the request is refused.
    EXPECT_EQ(SaveAutosaveWrite(), 0);
    SaveLayer.autosaveSwitch = 1;
    EXPECT_EQ(SaveAutosaveWrite(), 0);
    SaveLayer.autosaveSlot = 3;
    EXPECT_EQ(SaveAutosaveWrite(), 1);
    EXPECT_EQ(SaveLayerBusy(), 1);
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.autosaveActive, 1);
    EXPECT_EQ(SaveLayer.savingIndicator, 1);
    // The delay of 1.5 s runs out in the 90th step after the request's, which starts the save.
    Steps(89);
    EXPECT_TRUE(g_script.calls.empty());
    Steps(1);
    ASSERT_EQ(g_script.calls, (std::vector<std::string>{"write"}));
    EXPECT_EQ(g_script.lastWrite.substr(0, 2), "3:");
    EXPECT_EQ(SaveLayer.autosaveActive, 1);
    Steps(1);
    EXPECT_EQ(SaveLayer.autosaveActive, 0);
    EXPECT_EQ(SaveLayer.autosaveNotice, 1.5f);
    EXPECT_EQ(SaveLayer.noticePending, 0);  // an autosave sets no notice
    EXPECT_EQ(SaveLayerBusy(), 0);
    Steps(90);
    EXPECT_EQ(SaveLayer.savingIndicator, 0);
    // A card that goes away during the delay cancels the autosave.
    EXPECT_EQ(SaveAutosaveWrite(), 1);
    Steps(10);
    g_script.card = 0;
    SaveCardProbe();
    SaveLayerStep(kFrame);
    EXPECT_EQ(SaveLayer.autosaveActive, 0);
    EXPECT_EQ(SaveLayer.autosaveDelay, 0.0f);
    EXPECT_EQ(SaveLayer.disabledByRemoval, 1);
    EXPECT_EQ(SaveLayer.cardRemoved, 0);
    Steps(100);
    EXPECT_EQ(g_script.calls.size(), 1u);
    EXPECT_EQ(SaveAutosaveWrite(), 0);  // no usable card
}

TEST_F(ScriptedLayerTest, AManualSaveSetsTheNoticeOnceForANewSlot) {
    struct Case {
        int slotBefore, switchBefore, slot, notice;
    } cases[] = {{-1, 0, 2, 1}, {2, 0, 2, 1}, {2, 1, 2, 0}, {2, 1, 4, 1}};
    for (const Case& c : cases) {
        SaveLayer.autosaveSlot = c.slotBefore;
        SaveLayer.autosaveSwitch = c.switchBefore;
        SaveLayer.noticePending = 0;
        Save(c.slot);
        EXPECT_EQ(SaveLayer.autosaveSlot, c.slot);
        EXPECT_EQ(SaveLayer.noticePending, c.notice) << c.slotBefore << " " << c.switchBefore << " " << c.slot;
    }
    // A failed save changes neither.
    g_script.error = SAVE_ERROR_FAILED;
    SaveLayer.noticePending = 0;
    Save(5);
    EXPECT_EQ(SaveLayer.autosaveSlot, 4);
    EXPECT_EQ(SaveLayer.noticePending, 0);
}

TEST_F(ScriptedLayerTest, WithoutAStagingBufferSavesAndLoadsFailAtOnce) {
    SaveLayerInit(block.data(), kBlock, nullptr, nullptr);
    SaveDeviceSet(&kScripted);
    SaveCardProbe();
    Save(0);
    EXPECT_EQ(SaveLayer.saveFailed, 1);
    Load(0);
    EXPECT_EQ(SaveLayer.loadFailed, 1);
    EXPECT_TRUE(g_script.calls.empty());
}

// The game-state block itself, saved and loaded through the file device with the game's hooks.
class GameBlockTest : public SaveLayerTest {
protected:
    void SetUp() override {
        SaveLayerTest::SetUp();
        uint8_t* cursor = tables.data();
        SaveLayerInit(&GameState, sizeof GameState, &cursor, tables.data() + tables.size());
        SaveLayer.blockSaving = GameStateSaving;
        SaveLayer.blockLoaded = GameStateLoaded;
        GameProgressReset();
        savedOptions = OptionsSaved;
    }
    void TearDown() override {
        OptionsSaved = savedOptions;
        GameProgressReset();
        FreePlay = FreePlayNext = 0;
        ForcedAreaChange = 0;
        SaveLayerTest::TearDown();
    }
    static std::string StateBytes(const GameStateBlock& block) {
        return std::string(reinterpret_cast<const char*>(&block), sizeof block);
    }
    OptionsRecord savedOptions{};
};

TEST_F(GameBlockTest, AGameSavesWithItsOptionsAndLoadsBackExactly) {
    GameState.coinTotal = 123456;
    GameState.areas[3].unlocked = 1;
    OptionsSaved.levelA = 7;
    OptionsSaved.music = 0;
    Save(1);
    ASSERT_EQ(SaveLayer.saveFailed, 0);
    const GameStateBlock saved = GameState;
    EXPECT_EQ(saved.options.levelA, 7);
    GameProgressReset();
    OptionsSaved.levelA = 3;
    OptionsSaved.music = 1;
    Load(1);
    ASSERT_EQ(SaveLayer.loaded, 1);
    EXPECT_EQ(StateBytes(GameState), StateBytes(saved));
    EXPECT_EQ(OptionsSaved.levelA, 7);
    EXPECT_EQ(OptionsSaved.music, 0);
    // Play starts from the loaded block: both copies from it, free play off, the area change forced.
    FreePlay = FreePlayNext = 1;
    LoadedGameStart();
    EXPECT_EQ(StateBytes(GameStateUndo), StateBytes(saved));
    EXPECT_EQ(StateBytes(GameStateAreaStart), StateBytes(saved));
    EXPECT_EQ(FreePlay, 0);
    EXPECT_EQ(FreePlayNext, 0);
    EXPECT_EQ(ForcedAreaChange, 1);
}

TEST_F(GameBlockTest, ALoadedBlockIsMendedBeforeItIsTakenAndADamagedOneChangesNothing) {
    GameStateBlock outside = GameState;
    outside.characters[5] = 77;  // neither -1 nor its own type
    outside.coinTotal = 99;
    const std::string block = StateBytes(outside);
    user.Write("tqv_2", SaveFileWrite(block).bytes);
    Load(2);
    ASSERT_EQ(SaveLayer.loaded, 1);
    EXPECT_EQ(GameState.characters[5], -1);
    EXPECT_EQ(GameState.coinTotal, 99);
    EXPECT_TRUE(capture.Has("GameStateValidate - character 5"));
    // A file one byte short: the live game stays as it was.
    const GameStateBlock live = GameState;
    const std::string file = SaveFileWrite(block).bytes;
    user.Write("tqv_2", file.substr(0, file.size() - 1));
    SaveLayer.loaded = 0;
    Load(2);
    EXPECT_EQ(SaveLayer.loadCorrupted, 1);
    EXPECT_EQ(StateBytes(GameState), StateBytes(live));
}

}  // namespace
