// The controls screen pass by pass over the null input back end, and its bindings file: names, texts,
// the file's rules, the store and the load.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>
#include <string>

#include "engine/core/zeconsole.h"
#include "engine/core/zefile_pc.h"
#include "engine/pc/d3dinput.h"
#include "frontend/menus/controlsetup.h"
#include "platform/backend.h"
#include "platform/input/input_null.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/controls_text.h"
#include "support/file_calls.h"

namespace {

// --- Names and texts ---

TEST(ControlNames, KeysJoysticksEmptyAndUnknown) {
    // Each joystick spans 28 codes, so the first runs from 256 to 283 and the second from 512 to
    // 539, the same control lying 256 higher. 269 is 256 + 13, the second button, and 284 is one
    // past the last. The exact spellings matter, including RGT for the first joystick and RGHT for
    // the second.
    const struct {
        int code;
        const char* name;
    } cases[] = {{1, "ESC"},         {0x2D, "X"},          {0xC8, "UP"},           {0xED, "MEDIASELECT"},
                 {256, "J1 LEFT"},   {265, "J1 HAT RGT"}, {269, "J1 Button 2"},   {521, "J2 HAT RGHT"},
                 {539, "J2 Button 16"}, {0, "(empty)"},  {0x55, "?"},            {0xF2, "?"},
                 {284, "?"},          {-1, "?"},          {100000, "?"}};
    for (const auto& c : cases) EXPECT_STREQ(ControlBindingName(c.code), c.name) << c.code;
}

TEST(ControlNames, LanguagesOutsideTheSevenTakeEnglish) {
    EXPECT_STREQ(ControlTexts(0)->labels[1], "MOVE RIGHT");
    EXPECT_STREQ(ControlTexts(0)->title[1], "CONTROL SETUP PLAYER 2");
    // This compares addresses, not characters: a language out of range must give the very table of
    // language 0, not an equal copy.
    for (int language : {-1, 7, 1000}) EXPECT_EQ(ControlTexts(language), ControlTexts(0)) << language;
    for (int language = 1; language < CONTROL_LANGUAGES; ++language) {
        EXPECT_STRNE(ControlTexts(language)->title[0], ControlTexts(0)->title[0]) << language;
        for (const char* label : ControlTexts(language)->labels) EXPECT_NE(label, nullptr);
    }
}

TEST(ControlNames, EscapeF1F2AndF9AreNeverBound) {
    // 0x00 and 0x55 are refused along with the four named keys. They are the codes that the names
    // test shows as "(empty)" and "?", so a binding can't end up with no name.
    for (int key : {0x01, 0x3B, 0x3C, 0x43, 0x00, 0x55}) EXPECT_EQ(ControlKeyBindable(key), 0) << key;
    for (int key : {0x02, 0x1C, 0x2D, 0x3D, 0xC8}) EXPECT_EQ(ControlKeyBindable(key), 1) << key;
}

// --- The bindings file ---

TEST(ControlsFile, TextsAcceptedAndRefused) {
    // The second player's line carries the limits that must pass: 539 and 283, the last codes of
    // the two joysticks, and -1, the lowest code allowed. The filler 30 has two digits, which the
    // case with 23 numbers relies on.
    ControlsCodes valid = ControlsCodesFilled(30);
    valid[1][0] = 539;
    valid[1][1] = 283;
    valid[1][2] = -1;
    const std::string good = ControlsTextWrite(valid).text;
    // Holds the text from the start noted under index 1 to the end. The table drops its first line
    // to get what follows a player1 line that it has shortened or lengthened, and repeats that
    // first line for the duplicate case.
    const std::string line1 = ControlsTextWrite(valid).text.substr(ControlsTextWrite(valid).lineStarts[1]);
    auto withCode = [&](int code) {
        ControlsCodes codes = valid;
        codes[0][5] = code;
        return ControlsTextWrite(codes).text;
    };
    // Comment lines of 200 characters before the players' lines, up to a total size.
    auto padded = [&](size_t total) {
        // Each filler line takes 201 bytes with its line end. The loop stops when at most 201
        // bytes are still wanted, and the shorter line after it fills exactly the rest. All filler
        // lines thus stay under the 255 character limit, and only the total size can decide the
        // case.
        std::string text = good;
        while (text.size() + 201 < total) text.insert(0, "#" + std::string(199, 'x') + "\n");
        text.insert(0, "#" + std::string(total - text.size() - 2, 'x') + "\n");
        return text;
    };
    // Puts a blank line first and turns each LF into CR LF, so one text covers both rules.
    auto crlf = [&] {
        std::string text = "\r\n";
        for (char c : good) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        bool accepted;
        const char* reason;
    } cases[] = {
        {"valid", good, true, ""},
        {"no final line end", ControlsTextWrite(valid, false).text, true, ""},
        {"CR LF line ends and a blank line", crlf(), true, ""},
        {"283 and 539", withCode(283), true, ""},
        {"284", withCode(284), false, "line 2"},
        {"540", withCode(540), false, "line 2"},
        {"256", withCode(256), true, ""},
        {"-2", withCode(-2), false, "line 2"},
        {"23 numbers", good.substr(0, good.find('\n', good.find("player1")) - 3) + "\n" + line1.substr(line1.find('\n') + 1),
         false, "line 2"},
        {"25 numbers", good.substr(0, good.find('\n', good.find("player1"))) + " 7\n" + line1.substr(line1.find('\n') + 1),
         false, "line 2"},
        {"player2 missing", good.substr(0, good.find("player2")), false, "player2 line is missing"},
        {"player1 twice", good + line1.substr(0, line1.find('\n') + 1), false, "twice"},
        {"an unknown word", "player3 1\n" + good, false, "line 1"},
        {"a word among the codes", withCode(1).replace(withCode(1).find(" 1 "), 3, " x "), false, "line 2"},
        {"4,096 bytes", padded(4096), true, ""},
        {"4,097 bytes", padded(4097), false, "4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZeControlMap maps[2] = {};
        // A marker for refused texts: 77 must still be there afterwards, which shows that the
        // parser doesn't write to the caller's maps before the whole text has passed.
        maps[0].code[0] = 77;
        char error[CONTROLS_ERROR_SIZE] = "";
        const int accepted = ControlMapsParse(c.text.data(), static_cast<int>(c.text.size()), maps, error, sizeof error);
        // Guards the table itself: only the case named for 4,097 bytes may exceed the limit.
        // Otherwise a slip in the padding could let a size case pass for another reason.
        ASSERT_EQ(c.text.size() > 4096, std::string(c.name) == "4,097 bytes");
        EXPECT_EQ(accepted, c.accepted ? 1 : 0) << error;
        if (!c.accepted) {
            EXPECT_EQ(maps[0].code[0], 77);  // nothing changed
            EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << error;
        }
    }
}

TEST(ControlsFile, LinesOf255CharactersPassAnd256Fail) {
    const std::string good = ControlsTextWrite(ControlsCodesFilled(9)).text;
    for (size_t length : {255u, 256u}) {
        // The "#" counts towards the length and the line end doesn't, hence length - 1 filler
        // characters. The rest of the text is the same both times, so only the comment line can
        // cause the refusal.
        const std::string text = "#" + std::string(length - 1, 'c') + "\n" + good;
        ZeControlMap maps[2];
        char error[CONTROLS_ERROR_SIZE] = "";
        EXPECT_EQ(ControlMapsParse(text.data(), static_cast<int>(text.size()), maps, error, sizeof error),
                  length == 255 ? 1 : 0)
            << length;
    }
}

TEST(ControlsFile, WriterRoundTrip) {
    ZeControlMap maps[2] = {ControlSetupDefaults[0], ControlSetupDefaults[1]};
    // The highest and lowest codes go through the writer too, so it can't produce a file that the
    // parser would refuse.
    maps[1].code[3] = 539;
    maps[0].code[7] = -1;
    char text[CONTROLS_FILE_MAX];
    const int length = ControlMapsFormat(maps, text, sizeof text);
    ASSERT_GT(length, 0);
    ZeControlMap read[2] = {};
    // The parser must also work without an error buffer, given as null with size 0.
    ASSERT_EQ(ControlMapsParse(text, length, read, nullptr, 0), 1);
    // Compares the whole maps, so positions that the screen doesn't offer must survive the trip as
    // well.
    EXPECT_EQ(memcmp(read, maps, sizeof maps), 0);
    // A buffer too small for the text gives -1 rather than a shortened file.
    EXPECT_EQ(ControlMapsFormat(maps, text, 20), -1);
}

// --- The screen and the stored file ---

class ControlsScreenTest : public ::testing::Test {
protected:
    // The maps, the screen state, the player filter and the once-a-run load are globals, so each
    // test has to start them afresh. The null back end is chosen before the input is created, and
    // both roots point to the temporary folder so that controls.txt is stored and read there.
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        ASSERT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
        PlatInputNullReset();
        PlatUserRootSet(dir_.Path().c_str());
        PlatDataRootSet(dir_.Path().c_str());
        ZeControlMaps[0] = ZeControlMapDefaults[0];
        ZeControlMaps[1] = ZeControlMapDefaults[1];
        ControlSetupState = -1;
        ZeInputPlayerFilter = 0;
        ControlMapsFirstUseReset();
        ASSERT_EQ(ZeInputCreate(nullptr, nullptr), 1);
        ZePadSetup(0, 0);
        ZePadSetup(1, 0);
    }
    // Undoes the globals for the tests that follow, including a write failure that a test may have
    // set. The roots are cleared here because the temporary folder goes away with the fixture,
    // after this method.
    void TearDown() override {
        ZeInputRelease();
        PlatInputNullReset();
        ZePcFileFailSet(0, 0);
        ZeControlMaps[0] = ZeControlMapDefaults[0];
        ZeControlMaps[1] = ZeControlMapDefaults[1];
        ControlSetupState = -1;
        ZeInputPlayerFilter = 0;
        ControlMapsFirstUseReset();
        PlatUserRootSet(nullptr);
        PlatDataRootSet(nullptr);
    }
    // Clears all 256 keys first, so the list is the complete keyboard state and not an addition to
    // the last one. It is static so that the captureless lambdas of the joystick test can call it.
    static void Keys(std::initializer_list<int> down) {
        for (int code = 0; code < 256; ++code) PlatInputNullKeySet(code, 0);
        for (int code : down) PlatInputNullKeySet(code, 1);
    }
    // One pass with these keys down (all others up).
    int Pass(std::initializer_list<int> down = {}, uint32_t ms = 16) {
        // The input has to be read before the step, which acts on what was read. The result stays
        // non-zero while the screen is open; the fade test counts its passes by it.
        Keys(down);
        ControlSetupInput(&screen_);
        return ControlSetupStep(&screen_, ms);
    }
    // Opens the screen with nothing held, then lets one pass see every key up.
    void Open() {
        ASSERT_EQ(ControlSetupEnter(&screen_, 0), 1);
        // Without this pass the screen would ignore the first Enter, since it accepts one only
        // after it has seen every key up.
        Pass();
    }
    // From browsing: Enter down and up, then the binding keys.
    void Bind(int row, std::initializer_list<int> binding) {
        // Sets the row directly but leaves the player as it is, so the binding goes to whichever
        // player the screen shows. Enter must be released before the screen waits for a key, and
        // the last pass releases the bound key to return to browsing. A failed ASSERT here leaves
        // only this helper, not the calling test.
        screen_.row = row;
        Pass({0x1C});
        Pass();
        ASSERT_EQ(screen_.bindState, CONTROL_WAITING);
        Pass(binding);
        Pass();
    }
    // A row on the screen isn't an index into the map: ControlActionPositions translates it. Tests
    // that use code[] directly address the raw position.
    int Code(int player, int row) const { return ZeControlMaps[player].code[ControlActionPositions[row]]; }

    TempDir dir_;
    ControlScreen screen_{};
    ReportCapture reports_;
};

TEST_F(ControlsScreenTest, RowsWrapAndTheArrowsSwitchThePlayer) {
    Open();
    EXPECT_EQ(ControlSetupState, CONTROL_BROWSING);
    EXPECT_EQ(ZeInputPlayerFilter, -1);
    Pass({0xC8});
    // Up from row 0 wraps to the last of eleven rows, 0 to 10.
    EXPECT_EQ(screen_.row, 10);
    Pass();
    Pass({0xD0});
    EXPECT_EQ(screen_.row, 0);
    Pass({0xCD});
    EXPECT_EQ(screen_.player, 1);
    Pass();
    Pass({0xCB});
    EXPECT_EQ(screen_.player, 0);
    ControlSetupLeave(&screen_);
    EXPECT_EQ(ControlSetupState, -1);
    EXPECT_EQ(ZeInputPlayerFilter, 0);
}

TEST_F(ControlsScreenTest, BindingsTakeAKeyOrAJoystickControl) {
    PlatInputNullPadPlug(0, DI8DEVTYPE_GAMEPAD);
    PlatInputNullPadPlug(1, DI8DEVTYPE_GAMEPAD);
    // The pads were plugged in after SetUp created the input, so a rescan is needed to find them.
    ZeInputRescan();
    Open();
    // When several controls are down at once the lowest code wins: 0x2D over 0x2E, and on the
    // second pad the left direction, offset 0, over up. rgbButtons[1] is the second button, at
    // offset 13.
    const struct {
        int row;
        void (*press)();
        int code;
    } cases[] = {
        {1, [] { Keys({0x2D, 0x2E}); }, 0x2D},  // the lower of two keys
        {2, [] { PlatInputNullPadState(0)->rgbButtons[1] = 0x80; }, ZE_CONTROL_CONTROLLER0 + 13},
        {3, [] { PlatInputNullPadState(1)->lX = 0; PlatInputNullPadState(1)->lY = 0; }, ZE_CONTROL_CONTROLLER1 + 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        screen_.row = c.row;
        Pass({0x1C});
        EXPECT_EQ(ControlSetupState, CONTROL_SELECT_HELD);
        Pass();
        ASSERT_EQ(screen_.bindState, CONTROL_WAITING);
        c.press();
        // Pass isn't used here because it would first release all keys, including those that the
        // case has just pressed.
        ControlSetupInput(&screen_);
        ControlSetupStep(&screen_, 16);
        EXPECT_EQ(Code(0, c.row), c.code);
        EXPECT_EQ(screen_.bindState, CONTROL_BOUND);
        *PlatInputNullPadState(0) = DIJOYSTATE2{};
        // Zero on an axis means pushed fully left or up, so a cleared state must be centred at
        // 32768. Otherwise the pad would still count as held.
        PlatInputNullPadState(0)->lX = PlatInputNullPadState(0)->lY = 32768;
        *PlatInputNullPadState(1) = *PlatInputNullPadState(0);
        Pass();
        EXPECT_EQ(screen_.bindState, CONTROL_BROWSING);
    }
}

TEST_F(ControlsScreenTest, NoBindingBeforeEveryKeyWasReleasedOrFromAnEnterHeldAtOpening) {
    Keys({0x1C, 0x24});
    ASSERT_EQ(ControlSetupEnter(&screen_, 0), 1);
    for (int i = 0; i < 5; ++i) Pass({0x1C, 0x24});
    EXPECT_EQ(screen_.bindState, CONTROL_BROWSING);
    // Releasing only the other key isn't enough: Enter is still the one held since the opening. It
    // counts only after a pass with everything up.
    Pass({0x1C});
    EXPECT_EQ(screen_.bindState, CONTROL_BROWSING);
    Pass();
    Pass({0x1C});
    EXPECT_EQ(screen_.bindState, CONTROL_SELECT_HELD);
}

TEST_F(ControlsScreenTest, ABindingClearsTheSameCodeOfEitherPlayer) {
    Open();
    const int jump = 6;
    // The code is planted in three places: the other player's same action, another action of the
    // same player, and a raw position that no row offers. The first two must become 0, the empty
    // code, and the third must stay.
    ZeControlMaps[1].code[ControlActionPositions[jump]] = 0x2D;
    ZeControlMaps[0].code[ControlActionPositions[0]] = 0x2D;
    ZeControlMaps[0].code[5] = 0x2D;  // not an offered position: kept
    Bind(jump, {0x2D});
    EXPECT_EQ(Code(0, jump), 0x2D);
    EXPECT_EQ(Code(1, jump), 0);
    EXPECT_EQ(Code(0, 0), 0);
    EXPECT_EQ(ZeControlMaps[0].code[5], 0x2D);
}

TEST_F(ControlsScreenTest, F1RestoresTheOpeningMapsAndF2TheDefaults) {
    const ZeControlMap opening = ZeControlMaps[0];
    Open();
    Bind(0, {0x2D});
    Bind(4, {0x2E});
    Bind(7, {0x2F});
    // Makes sure that the bindings took effect, or the F1 check below would pass without F1 doing
    // anything.
    ASSERT_NE(memcmp(&ZeControlMaps[0], &opening, sizeof opening), 0);
    Pass({0x3B});
    EXPECT_EQ(memcmp(&ZeControlMaps[0], &opening, sizeof opening), 0);
    Pass();
    Pass({0x3C});
    // The size is that of the whole array, so F2 must reset both players, whichever one is shown.
    EXPECT_EQ(memcmp(ZeControlMaps, ControlSetupDefaults, sizeof ZeControlMaps), 0);
    // F2 moves player 1 to the arrows.
    EXPECT_EQ(Code(0, 1), 0xCD);
}

TEST_F(ControlsScreenTest, AnEmptyEntryKeepsTheScreenOpenOnIt) {
    // Empties an entry of the player who isn't shown, so that Escape has to check both maps and
    // move the screen to the other player.
    ZeControlMaps[1].code[ControlActionPositions[9]] = 0;
    Open();
    Pass({}, 2000);  // the opening fade is over
    EXPECT_EQ(screen_.alpha, 0.0f);
    Pass({0x01});
    EXPECT_EQ(screen_.player, 1);
    EXPECT_EQ(screen_.row, 9);
    EXPECT_EQ(screen_.warning, 1);
    EXPECT_EQ(screen_.exitState, CONTROL_EXIT_ARMED);
    EXPECT_FALSE(ZeFileExists("controls.txt"));
    // Bound, the warning goes; Escape then stores the maps and the screen fades out.
    Pass();
    // The refused exit left player 2 selected, so this fills the entry that was empty.
    Bind(9, {0x30});
    EXPECT_EQ(screen_.warning, 0);
    Pass({0x01});
    EXPECT_EQ(screen_.exitState, CONTROL_EXIT_LEAVING);
    EXPECT_TRUE(ZeFileExists("controls.txt"));
    // After 106 passes the fade has reached 106 x 16 x 0.15 = 254.4, still below 255. The next
    // pass goes beyond it and returns 0, which ends the loop uncounted. The limit of 500 only
    // keeps a screen that never closes from hanging the test.
    int passes = 0;
    while (Pass() && passes < 500) ++passes;
    // 255 at 0.15 a millisecond: 1,700 ms of 16 ms passes.
    EXPECT_EQ(passes, 106);
}

TEST_F(ControlsScreenTest, EscapeHeldAtOpeningDoesNotLeave) {
    Keys({0x01});
    ASSERT_EQ(ControlSetupEnter(&screen_, 0), 1);
    Pass({0x01});
    Pass({0x01});
    EXPECT_EQ(screen_.exitState, CONTROL_EXIT_ESC_HELD);
    Pass();
    Pass({0x01});
    EXPECT_EQ(screen_.exitState, CONTROL_EXIT_LEAVING);
}

TEST_F(ControlsScreenTest, StoredMapsComeBackAtTheFirstUseAndABadFileChangesNothing) {
    ZeControlMaps[0].code[1] = 0x2D;
    ASSERT_EQ(ControlMapsStore(), 1);
    // Puts the default back, so that 0x2D can only return from the file.
    ZeControlMaps[0] = ZeControlMapDefaults[0];
    ControlMapsFirstUse();
    EXPECT_EQ(ZeControlMaps[0].code[1], 0x2D);
    // Once a run.
    ZeControlMaps[0].code[1] = 5;
    ControlMapsFirstUse();
    EXPECT_EQ(ZeControlMaps[0].code[1], 5);

    ControlsCodes codes = ControlsCodesFilled(20);
    // 999 is above the highest code, 539, and sits on player 2's line, the third. Player 1's line
    // is valid and would set 20, yet code[1] must stay 5: one bad line refuses the whole file.
    codes[1][4] = 999;
    dir_.Write("controls.txt", ControlsTextWrite(codes).text);
    ControlMapsFirstUseReset();
    ControlMapsFirstUse();
    EXPECT_EQ(ZeControlMaps[0].code[1], 5);
    EXPECT_TRUE(reports_.Has("controls.txt\" line 3"));
}

// The store returns only once the file is in place for good: its bytes synced, renamed over the old file,
// then the folder synced (a power cut before that could lose the rename).
TEST_F(ControlsScreenTest, AStoreReturnsOnlyAfterItsRenameAndTheFolderAreSynced) {
    FileCallRecorder calls;
    ASSERT_EQ(ControlMapsStore(), 1);
    // Adds a marker to the same list once the store has returned. Comparing the complete list
    // proves the order and also that no sync or rename comes after the return.
    calls.Note("stored");
    EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"sync controls.txt.tmp", "rename controls.txt.tmp controls.txt",
                                                       "sync folder " + dir_.Path(), "stored"}));
}

TEST_F(ControlsScreenTest, AFailedWriteKeepsTheOldFile) {
    const std::string old = ControlsTextWrite(ControlsCodesFilled(7)).text;
    dir_.Write("controls.txt", old);
    ZePcFileFailSet(ZE_PC_FAIL_WRITE, 1);
    EXPECT_EQ(ControlMapsStore(), 0);
    EXPECT_TRUE(reports_.Has("could not be written"));
    // The contents are compared as well as the result, since a store that wrote straight into
    // controls.txt could report the failure and still have damaged the old bindings.
    EXPECT_EQ(TempDir::Read(dir_.File("controls.txt")), old);
}

}  // namespace
