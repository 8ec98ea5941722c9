/*
 * Drives the keyboard and controller layer through the null input back end, whose keys and pads
 * the tests set by hand. A typical test changes that device state, runs a frame, and reads the two
 * pad records that ZePadRead has filled through the control maps. Some tests go below the pads, to
 * the controller value tables, the keyboard record and the joystick's newly pressed controls.
 * Device state takes effect at the next poll and not when it is set. The maps, the set-up state
 * and the player filter are globals, so the fixture restores them on both sides of a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/pc/d3dinput.h"
#include "platform/backend.h"
#include "platform/input/input_null.h"
#include "support/capture.h"

namespace {

constexpr int kUnbound = -1;
// Bases of the two controllers' codes in a control map: C0 + 12 is control 12, the first button,
// of controller 0.
constexpr int C0 = ZE_CONTROL_CONTROLLER0;
constexpr int C1 = ZE_CONTROL_CONTROLLER1;

// Gives a test new devices and the default maps. The null back end has to be selected and reset
// before ZeInputCreate, which then builds on it, and the pads are set up last.
class Input : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        ASSERT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
        PlatInputNullReset();
        ZeControlMaps[0] = ZeControlMapDefaults[0];
        ZeControlMaps[1] = ZeControlMapDefaults[1];
        ControlSetupState = -1;
        ZeInputPlayerFilter = 0;
        ASSERT_EQ(ZeInputCreate(nullptr, nullptr), 1);
        pad_[0] = ZePadSetup(0, 0);
        pad_[1] = ZePadSetup(1, 0);
    }
    void TearDown() override {
        ZeInputRelease();
        PlatInputNullReset();
        ZeControlMaps[0] = ZeControlMapDefaults[0];
        ZeControlMaps[1] = ZeControlMapDefaults[1];
        ControlSetupState = -1;
        ZeInputPlayerFilter = 0;
    }

    // Sets the whole keyboard: codes not listed go up. The layer sees nothing of it until a frame
    // or a keyboard poll.
    static void Keys(std::initializer_list<int> down) {
        for (int code = 0; code < 256; ++code) PlatInputNullKeySet(code, 0);
        for (int code : down) PlatInputNullKeySet(code, 1);
    }
    // One game frame, which fills both pads whatever the flags. The flags say which players are
    // active, and that decides who gets Escape and the set-up keys.
    static void Frame(int player1Active = 1, int player2Active = 1) { ZePadRead(player1Active, player2Active, 0); }
    // Plugging changes the back end alone; the re-scan is what installs the pad as a controller at
    // once.
    static void Plug(std::initializer_list<int> slots) {
        for (int slot : slots) PlatInputNullPadPlug(slot, DI8DEVTYPE_GAMEPAD);
        ZeInputRescan();
    }
    static void Unbind(int player) {
        for (int32_t& code : ZeControlMaps[player].code) code = kUnbound;
    }

    ZePad* pad_[2] = {};
};

// ---------------------------------------------------------------------------------------------------
// Default maps and the pad fill.

TEST_F(Input, DefaultMapsDriveSticksButtonsAndPressures) {
    // One key held alone and what it must produce. Sticks, buttons and pressures that the row does
    // not name are expected at rest, so a key that also moves something else fails.
    struct Row {
        int player;
        int key;
        int analogByte;  // -1 none
        int analogValue;
        int32_t buttons;
        int pressure;  // -1 none
    };
    // Keys are DirectInput scan codes, such as 30 for A and 32 for D. A key has no travel, so a
    // stick direction goes straight to an end of the byte, 0 or 255, with 128 at rest.
    const Row rows[] = {
        {0, 30, ZE_PAD_ANALOG_STICK1_X, 0, 0, -1},     {0, 32, ZE_PAD_ANALOG_STICK1_X, 255, 0, -1},
        {0, 17, ZE_PAD_ANALOG_STICK1_Y, 0, 0, -1},     {0, 31, ZE_PAD_ANALOG_STICK1_Y, 255, 0, -1},
        {0, 57, ZE_PAD_ANALOG_STICK2_X, 0, 0, -1},     {0, 6, ZE_PAD_ANALOG_STICK2_X, 255, 0, -1},
        {0, 15, ZE_PAD_ANALOG_STICK2_Y, 0, 0, -1},     {0, 20, ZE_PAD_ANALOG_STICK2_Y, 255, 0, -1},
        {0, 34, -1, 0, ZE_PAD_TRIANGLE, ZE_PAD_PRESSURE_TRIANGLE},
        {0, 22, -1, 0, ZE_PAD_CIRCLE, ZE_PAD_PRESSURE_CIRCLE},
        {0, 36, -1, 0, ZE_PAD_CROSS, ZE_PAD_PRESSURE_CROSS},
        {0, 37, -1, 0, ZE_PAD_SQUARE, ZE_PAD_PRESSURE_SQUARE},
        {0, 38, -1, 0, ZE_PAD_LEFT, ZE_PAD_PRESSURE_LEFT},
        {0, 49, -1, 0, ZE_PAD_RIGHT, ZE_PAD_PRESSURE_RIGHT},
        {0, 50, -1, 0, ZE_PAD_UP, ZE_PAD_PRESSURE_UP},
        {0, 24, -1, 0, ZE_PAD_DOWN, ZE_PAD_PRESSURE_DOWN},
        {0, 2, -1, 0, ZE_PAD_L1, ZE_PAD_PRESSURE_L1},
        {0, 3, -1, 0, ZE_PAD_L2, ZE_PAD_PRESSURE_L2},
        {0, 4, -1, 0, ZE_PAD_R1, ZE_PAD_PRESSURE_R1},
        // The key 4 is bound to entries 19 and 21 to 23: every one of them sets its bit.
        {0, 5, -1, 0, ZE_PAD_R2 | ZE_PAD_SELECT | ZE_PAD_L3 | ZE_PAD_R3, ZE_PAD_PRESSURE_R2},
        {0, 59, -1, 0, ZE_PAD_START, -1},
        {1, 203, ZE_PAD_ANALOG_STICK1_X, 0, 0, -1},    {1, 205, ZE_PAD_ANALOG_STICK1_X, 255, 0, -1},
        {1, 200, ZE_PAD_ANALOG_STICK1_Y, 0, 0, -1},    {1, 208, ZE_PAD_ANALOG_STICK1_Y, 255, 0, -1},
        {1, 75, ZE_PAD_ANALOG_STICK2_X, 0, 0, -1},     {1, 76, ZE_PAD_ANALOG_STICK2_X, 255, 0, -1},
        {1, 77, ZE_PAD_ANALOG_STICK2_Y, 0, 0, -1},     {1, 72, ZE_PAD_ANALOG_STICK2_Y, 255, 0, -1},
        {1, 73, -1, 0, ZE_PAD_TRIANGLE, ZE_PAD_PRESSURE_TRIANGLE},
        {1, 71, -1, 0, ZE_PAD_CIRCLE, ZE_PAD_PRESSURE_CIRCLE},
        {1, 79, -1, 0, ZE_PAD_CROSS, ZE_PAD_PRESSURE_CROSS},
        {1, 80, -1, 0, ZE_PAD_SQUARE, ZE_PAD_PRESSURE_SQUARE},
        {1, 81, -1, 0, ZE_PAD_LEFT, ZE_PAD_PRESSURE_LEFT},
        {1, 156, -1, 0, ZE_PAD_RIGHT, ZE_PAD_PRESSURE_RIGHT},
        {1, 82, -1, 0, ZE_PAD_UP, ZE_PAD_PRESSURE_UP},
        {1, 55, -1, 0, ZE_PAD_DOWN, ZE_PAD_PRESSURE_DOWN},
        {1, 8, -1, 0, ZE_PAD_L1, ZE_PAD_PRESSURE_L1},
        {1, 9, -1, 0, ZE_PAD_L2, ZE_PAD_PRESSURE_L2},
        {1, 10, -1, 0, ZE_PAD_R1, ZE_PAD_PRESSURE_R1},
        {1, 11, -1, 0, ZE_PAD_R2, ZE_PAD_PRESSURE_R2},
        {1, 5, -1, 0, ZE_PAD_SELECT | ZE_PAD_L3 | ZE_PAD_R3, -1},
        {1, 60, -1, 0, ZE_PAD_START, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "player " << row.player + 1 << " key " << row.key);
        Keys({row.key});
        // Both flags are 0, yet the maps must still fill the pads: the flags do not gate bound
        // keys.
        Frame(0, 0);
        const ZePad* pad = pad_[row.player];
        EXPECT_EQ(pad->buttons, row.buttons);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(pad->analog[i], i == row.analogByte ? row.analogValue : 128) << i;
        for (int i = 0; i < ZE_PAD_PRESSURES; ++i) EXPECT_EQ(pad->pressure[i], i == row.pressure ? 255 : 0) << i;
        // The stick value is the byte re-centred on 0: 0 gives -128, 128 gives 0 and 255 gives
        // 127.
        EXPECT_EQ(pad->stick[ZE_PAD_STICK1_X], pad->analog[ZE_PAD_ANALOG_STICK1_X] - 128);
        EXPECT_EQ(pad->stick[ZE_PAD_STICK1_Y], pad->analog[ZE_PAD_ANALOG_STICK1_Y] - 128);
        EXPECT_EQ(pad->stick[ZE_PAD_STICK2_X], pad->analog[ZE_PAD_ANALOG_STICK2_X] - 128);
        EXPECT_EQ(pad->stick[ZE_PAD_STICK2_Y], pad->analog[ZE_PAD_ANALOG_STICK2_Y] - 128);
        EXPECT_EQ(pad->flags & ZE_PAD_FLAG_MAPPED, (uint32_t)ZE_PAD_FLAG_MAPPED);
        EXPECT_EQ(pad->scale[3], 1.0f);
        EXPECT_EQ(pad->threshold[0], 0.1f);
        if (row.key != 5) {
            EXPECT_EQ(pad_[1 - row.player]->buttons, 0);  // the key 4 is bound for both players
        }
    }
}

// Opposite keys do not cancel out to 128: the negative direction wins, so the byte is 0 and the
// stick value -128.
TEST_F(Input, OppositeKeysGiveTheNegativeDirection) {
    Keys({30, 32, 17, 31});  // A with D, W with S
    Frame();
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 0);
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_Y], 0);
    EXPECT_EQ(pad_[0]->stick[ZE_PAD_STICK1_X], -128);
}

// The pressed word is the buttons held now without those held in the frame before. In the second
// frame that is triangle and circle less triangle, leaving circle. In the last frame nothing is
// held, so the release shows just in the previous word.
TEST_F(Input, NewlyPressedAndPreviousWords) {
    Keys({34});
    Frame();
    EXPECT_EQ(pad_[0]->pressed, ZE_PAD_TRIANGLE);
    EXPECT_EQ(pad_[0]->previous, 0);
    Keys({34, 22});
    Frame();
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_TRIANGLE | ZE_PAD_CIRCLE);
    EXPECT_EQ(pad_[0]->pressed, ZE_PAD_CIRCLE);
    EXPECT_EQ(pad_[0]->previous, ZE_PAD_TRIANGLE);
    Keys({});
    Frame();
    EXPECT_EQ(pad_[0]->buttons, 0);
    EXPECT_EQ(pad_[0]->pressed, 0);
    EXPECT_EQ(pad_[0]->previous, ZE_PAD_TRIANGLE | ZE_PAD_CIRCLE);
}

// ---------------------------------------------------------------------------------------------------
// The controller table.

TEST_F(Input, ControllerTableGivesAnalogValuesAndDigitalTests) {
    // positive and negative are what ZeInputAnalogValue gives for the same control with its last
    // argument 0 and 1; digital is the held or not held answer, which button entries in a map go
    // by.
    struct Row {
        const char* name;
        void (*set)(DIJOYSTATE2*);
        int control;
        int positive, negative, digital;
    };
    // An axis runs from 0 to 65535 and its byte is the value over 256: 12000 gives 46 and 52000
    // gives 203. A value out of range is held to the end, so -300 gives 0. The digital test wants
    // a push below 12000 or above 52000; the limits themselves do not count. A hat is in
    // hundredths of a degree clockwise from up, so 4500 lies between up and right and holds both
    // controls 10 and 9. Buttons take controls 12 to 139.
    const Row rows[] = {
        {"X full right, control 1", [](DIJOYSTATE2* s) { s->lX = 65535; }, 1, 255, 255, 1},
        {"X full right, control 0", [](DIJOYSTATE2* s) { s->lX = 65535; }, 0, 255, 255, 0},
        {"X full left, control 0", [](DIJOYSTATE2* s) { s->lX = 0; }, 0, 0, 0, 1},
        {"X just inside the low threshold", [](DIJOYSTATE2* s) { s->lX = 12000; }, 0, 46, 46, 0},
        {"X just past the low threshold", [](DIJOYSTATE2* s) { s->lX = 11999; }, 0, 46, 46, 1},
        {"X just inside the high threshold", [](DIJOYSTATE2* s) { s->lX = 52000; }, 1, 203, 203, 0},
        {"X just past the high threshold", [](DIJOYSTATE2* s) { s->lX = 52001; }, 1, 203, 203, 1},
        {"X below the range", [](DIJOYSTATE2* s) { s->lX = -300; }, 0, 0, 0, 1},
        // Controls 0 and 1 test X and controls 2 and 3 test Y: each pair its own axis.
        {"Y up does not move control 0", [](DIJOYSTATE2* s) { s->lY = 0; }, 0, 128, 128, 0},
        {"X left does not move control 2", [](DIJOYSTATE2* s) { s->lX = 0; }, 2, 128, 128, 0},
        {"Y up, control 2", [](DIJOYSTATE2* s) { s->lY = 0; }, 2, 0, 0, 1},
        {"Y down, control 3", [](DIJOYSTATE2* s) { s->lY = 65535; }, 3, 255, 255, 1},
        {"Rz up, control 4", [](DIJOYSTATE2* s) { s->lRz = 0; }, 4, 0, 0, 1},
        {"Rz up, control 5", [](DIJOYSTATE2* s) { s->lRz = 0; }, 5, 0, 0, 0},
        {"Z right, control 7", [](DIJOYSTATE2* s) { s->lZ = 65535; }, 7, 255, 255, 1},
        {"Z right, control 6", [](DIJOYSTATE2* s) { s->lZ = 65535; }, 6, 255, 255, 0},
        {"hat up, control 10", [](DIJOYSTATE2* s) { s->rgdwPOV[0] = 0; }, 10, 255, 0, 1},
        {"hat up, control 8", [](DIJOYSTATE2* s) { s->rgdwPOV[0] = 0; }, 8, 128, 128, 0},
        {"hat right, control 9", [](DIJOYSTATE2* s) { s->rgdwPOV[0] = 9000; }, 9, 255, 0, 1},
        {"hat down, control 11", [](DIJOYSTATE2* s) { s->rgdwPOV[0] = 18000; }, 11, 255, 0, 1},
        {"hat left, control 8", [](DIJOYSTATE2* s) { s->rgdwPOV[0] = 27000; }, 8, 255, 0, 1},
        {"hat up-right, control 10", [](DIJOYSTATE2* s) { s->rgdwPOV[0] = 4500; }, 10, 255, 0, 1},
        {"hat up-right, control 9", [](DIJOYSTATE2* s) { s->rgdwPOV[0] = 4500; }, 9, 255, 0, 1},
        {"hat up-right, control 8", [](DIJOYSTATE2* s) { s->rgdwPOV[0] = 4500; }, 8, 128, 128, 0},
        {"hat centred, control 10", [](DIJOYSTATE2*) {}, 10, 128, 128, 0},
        {"button 1 down, control 12", [](DIJOYSTATE2* s) { s->rgbButtons[0] = 0x80; }, 12, 255, 0, 1},
        {"button 1 up, control 12", [](DIJOYSTATE2*) {}, 12, 127, 128, 0},
        {"button 128 down, control 139", [](DIJOYSTATE2* s) { s->rgbButtons[127] = 0x80; }, 139, 255, 0, 1},
        {"past the last button", [](DIJOYSTATE2* s) { memset(s->rgbButtons, 0x80, 128); }, 140, 128, 128, 0},
        {"a negative control", [](DIJOYSTATE2* s) { s->lX = 0; }, -1, 128, 128, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DIJOYSTATE2 state;
        memset(&state, 0, sizeof state);
        // Zero is not rest here: an axis at 0 is fully left or up and a hat at 0 points up, so
        // both need their centre values after the clearing.
        state.lX = state.lY = state.lZ = state.lRx = state.lRy = state.lRz = 32768;
        for (DWORD& pov : state.rgdwPOV) pov = DIJOY_POV_CENTRED;
        row.set(&state);
        // An axis gives the same byte for either last argument. A held hat direction or button has
        // no travel, so the argument chooses the end: 255 for the positive side, 0 for the
        // negative.
        EXPECT_EQ(ZeInputAnalogValue(&state, row.control, 0), row.positive);
        EXPECT_EQ(ZeInputAnalogValue(&state, row.control, 1), row.negative);
        EXPECT_EQ(ZeInputDigitalTest(&state, row.control), row.digital);
    }
    // No state to read counts as rest: the centre byte 128, and not held.
    EXPECT_EQ(ZeInputAnalogValue(nullptr, 0, 0), 128);
    EXPECT_EQ(ZeInputDigitalTest(nullptr, 12), 0);
}

TEST_F(Input, ControllerBindingsFillBothPlayersPads) {
    Plug({0, 1});
    ZeControlMap& one = ZeControlMaps[0];
    one.code[0] = C0 + 0;
    one.code[1] = C0 + 1;
    one.code[2] = C0 + 2;
    one.code[3] = C0 + 3;
    one.code[8] = C0 + 1;    // triangle on the stick pushed right
    one.code[9] = C0 + 3;    // circle on the stick pulled down
    one.code[10] = C0 + 12;  // cross on button 1
    one.code[12] = C0 + 8;   // d-pad left on the hat
    ZeControlMaps[1].code[0] = C1 + 0;
    ZeControlMaps[1].code[1] = C1 + 1;

    DIJOYSTATE2* first = PlatInputNullPadState(0);
    first->lX = 65535;
    first->rgbButtons[0] = 0x80;
    first->rgdwPOV[0] = 27000;
    PlatInputNullPadState(1)->lX = 0;
    Frame();
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 255);
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_Y], 128);
    // One axis pushed right serves two entries: the stick gets its byte 255, and triangle is set
    // because 65535 is past the digital limit. Cross comes from the button and left from the hat.
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_TRIANGLE | ZE_PAD_CROSS | ZE_PAD_LEFT);
    EXPECT_EQ(pad_[0]->pressure[ZE_PAD_PRESSURE_CROSS], 255);
    EXPECT_EQ(pad_[0]->pressure[ZE_PAD_PRESSURE_LEFT], 255);
    EXPECT_EQ(pad_[1]->analog[ZE_PAD_ANALOG_STICK1_X], 0);

    // A stick pushed down (Y) sets the entry bound to down, not the one bound to right.
    first->lX = 32768;
    first->lY = 65535;
    first->rgbButtons[0] = 0;
    first->rgdwPOV[0] = DIJOY_POV_CENTRED;
    Frame();
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_CIRCLE);
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 128);
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_Y], 255);
}

// Controller numbers are not slot numbers. The wheel in slot 0 is passed over, slots 1 and 2
// become controllers 0 and 1, and slot 3 finds both places taken.
TEST_F(Input, EnumerationKeepsTheFirstTwoJoysticksOrPads) {
    PlatInputNullPadPlug(0, DI8DEVTYPE_DRIVING);
    PlatInputNullPadPlug(1, DI8DEVTYPE_GAMEPAD);
    PlatInputNullPadPlug(2, DI8DEVTYPE_JOYSTICK);
    PlatInputNullPadPlug(3, DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(ZeInputRescan(), 2);
    ZeInputDevices* input = ZeInputDevicesGet();
    EXPECT_EQ(GET_DIDEVICE_TYPE(input->controllerInstance[0].dwDevType), DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(GET_DIDEVICE_TYPE(input->controllerInstance[1].dwDevType), DI8DEVTYPE_JOYSTICK);
    EXPECT_TRUE(input->controllerGuid[1] == input->controllerInstance[1].guidInstance);
    PlatInputNullPadState(2)->lY = 0;
    const DIJOYSTATE2* state = ZeInputControllerPoll(1);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->lY, 0);
    const DIDEVCAPS* caps = ZeInputControllerCaps(1);
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(caps->dwFlags & DIDC_ATTACHED, DIDC_ATTACHED);
}

// A direct poll of an absent controller is reported and gives null, so a caller has to test the
// result. The pressed-control query further down stays quiet for an absent second joystick.
TEST_F(Input, PollingAControllerThatIsNotThereIsAnError) {
    ReportCapture capture;
    EXPECT_EQ(ZeInputControllerPoll(0), nullptr);
    EXPECT_TRUE(capture.Has("no pad to poll"));
    EXPECT_EQ(ZeInputControllerCaps(0), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The keyboard record.

TEST_F(Input, KeyboardRecordKeepsNewlyPressedKeysAndTheLastKey) {
    ZeKeyboardState* keys = ZeInputKeyboardState();
    ASSERT_NE(keys, nullptr);
    Keys({30, 57});
    ASSERT_NE(ZeInputKeyboardPoll(), nullptr);
    EXPECT_EQ(keys->held[30], 0x80);
    EXPECT_EQ(keys->pressed[30], 0x80);
    EXPECT_EQ(keys->pressed[57], 0x80);
    // With several keys down the highest code counts: 57 over 30.
    EXPECT_EQ(keys->lastKey, 57);
    Keys({30});
    ZeInputKeyboardPoll();
    EXPECT_EQ(keys->pressed[30], 0);
    EXPECT_EQ(keys->lastKey, 30);
    Keys({});
    ZeInputKeyboardPoll();
    EXPECT_EQ(keys->lastKey, 0);
    // lastKey falls back to 0 with nothing down, while lastKeySeen keeps the last key there was.
    EXPECT_EQ(keys->lastKeySeen, 30);

    // A lost keyboard is acquired again at once; one that cannot be acquired reads every key up.
    Keys({31});
    PlatInputNullKeyboardLose();
    ASSERT_NE(ZeInputKeyboardPoll(), nullptr);
    EXPECT_EQ(keys->held[31], 0x80);
    // Lost and refused: the poll returns null and clears the record, or a key held at that moment
    // would stay down for good. S is still down in the back end, so the 128 on the Y axis below
    // comes from the refused keyboard and not from a released key.
    PlatInputNullKeyboardLose();
    PlatInputNullKeyboardRefuse(1);
    EXPECT_EQ(ZeInputKeyboardPoll(), nullptr);
    EXPECT_EQ(keys->held[31], 0);
    EXPECT_EQ(keys->pressed[31], 0);
    ZePadRead(1, 1, 0);
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_Y], 128);

    ZeInputRelease();
    // After a release there is no keyboard record to ask for. TearDown releases once more, so a
    // second release has to be accepted.
    EXPECT_EQ(ZeInputKeyboardState(), nullptr);
}

// Polls in a row, with keys on both sides of the sixteen-key groups and at the ends of the record: each
// poll's pressed keys are exactly the keys down now and up at the poll before, and the last key is the
// highest key down.
TEST_F(Input, KeyboardRecordAcrossGroupsOfKeys) {
    struct Poll {
        std::vector<int> down;
        std::vector<int> pressed;
        int lastKey;
    };
    // The polls run in order and each builds on the one before. In the second, 16 was already
    // down, so 255 alone is new; in the fourth, 127 is carried over from the third and 1 is new.
    // Codes 15 and 16, and 127 and 128, sit on either side of a group edge.
    const Poll polls[] = {
        {{15, 16}, {15, 16}, 16},
        {{16, 255}, {255}, 255},
        {{0, 127, 128}, {0, 127, 128}, 128},
        {{1, 127}, {1}, 127},
        {{}, {}, 0},
        {{254, 255}, {254, 255}, 255},
    };
    ZeKeyboardState* keys = ZeInputKeyboardState();
    ASSERT_NE(keys, nullptr);
    for (size_t p = 0; p < std::size(polls); ++p) {
        const Poll& poll = polls[p];
        for (int code = 0; code < ZE_INPUT_KEYS; ++code) PlatInputNullKeySet(code, 0);
        for (int code : poll.down) PlatInputNullKeySet(code, 1);
        ASSERT_NE(ZeInputKeyboardPoll(), nullptr);
        for (int code = 0; code < ZE_INPUT_KEYS; ++code) {
            const bool down = std::find(poll.down.begin(), poll.down.end(), code) != poll.down.end();
            const bool pressed = std::find(poll.pressed.begin(), poll.pressed.end(), code) != poll.pressed.end();
            EXPECT_EQ(keys->held[code], down ? 0x80 : 0) << "poll " << p << ", key " << code;
            EXPECT_EQ(keys->pressed[code], pressed ? 0x80 : 0) << "poll " << p << ", key " << code;
            // After the poll the keys just read have become the previous ones, ready for the next
            // comparison.
            EXPECT_EQ(keys->previous[code], keys->held[code]) << "poll " << p << ", key " << code;
        }
        EXPECT_EQ(keys->lastKey, poll.lastKey) << "poll " << p;
    }
}

TEST_F(Input, FailedCreationReportsAndPadsReadNeutral) {
    // The fixture's devices have to go first, so that the create below starts anew and meets the
    // failure.
    ZeInputRelease();
    PlatInputNullCreateFail(1);
    ReportCapture capture;
    EXPECT_EQ(ZeInputCreate(nullptr, nullptr), 0);
    EXPECT_TRUE(capture.Has("ZeInputCreate"));
    // A is down in the back end, so a neutral pad shows that nothing is read without devices.
    Keys({30});
    Frame();
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 128);
    EXPECT_EQ(pad_[0]->buttons, 0);
}

// ---------------------------------------------------------------------------------------------------
// Keyboard players, the set-up screen's keys and the release wait.

TEST_F(Input, EscapeAndFunctionKeysStartThePlayers) {
    struct Row {
        int first, second, key;
        int32_t player1, player2;
    };
    // Key 1 is Escape: it starts player 1 unless player 2 is the sole active player. Keys 59 and
    // 60, F1 and F2, start players 1 and 2 even with neither active.
    const Row rows[] = {
        {1, 0, 1, ZE_PAD_START, 0}, {0, 1, 1, 0, ZE_PAD_START}, {1, 1, 1, ZE_PAD_START, 0},
        {0, 0, 1, ZE_PAD_START, 0}, {0, 0, 59, ZE_PAD_START, 0}, {0, 0, 60, 0, ZE_PAD_START},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "flags " << row.first << row.second << " key " << row.key);
        Keys({row.key});
        Frame(row.first, row.second);
        EXPECT_EQ(pad_[0]->buttons, row.player1);
        EXPECT_EQ(pad_[1]->buttons, row.player2);
    }
}

TEST_F(Input, SetUpKeysGoToThePlayerWhoOwnsTheKeyboard) {
    struct Owner {
        int first, second, selection, owner;
    };
    // A sole active player owns the keyboard, so player 2 alone gets it even with selection 0.
    // With both active, selection 1 gives it to player 2 and 0 or -1 to player 1. With neither,
    // player 1 has it.
    const Owner owners[] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, -1, 0}};
    ControlSetupState = 3;
    Keys({});
    Frame();  // the state changed: nothing held, so the release wait ends at once
    for (const Owner& row : owners) {
        SCOPED_TRACE(testing::Message() << "flags " << row.first << row.second << " selection " << row.selection);
        ZeInputPlayerFilter = row.selection;
        Keys({28});  // Return
        Frame(row.first, row.second);
        EXPECT_EQ(pad_[row.owner]->buttons, ZE_PAD_CROSS);
        EXPECT_EQ(pad_[row.owner]->pressure[ZE_PAD_PRESSURE_CROSS], 255);
        EXPECT_EQ(pad_[1 - row.owner]->buttons, 0);
    }
}

TEST_F(Input, SetUpKeysAndTheirPressures) {
    struct Row {
        int player;
        int key;
        int32_t bit;
        int pressure;
    };
    // Bit and pressure need not belong to the same button: Escape sets the start bit with circle's
    // pressure. Backspace, 14, gives start without a pressure, and to player 1 alone.
    const Row rows[] = {
        {0, 28, ZE_PAD_CROSS, ZE_PAD_PRESSURE_CROSS}, {0, 1, ZE_PAD_START, ZE_PAD_PRESSURE_CIRCLE},
        {0, 14, ZE_PAD_START, -1},                    {1, 14, 0, -1},
        {0, 200, ZE_PAD_UP, ZE_PAD_PRESSURE_UP},      {0, 208, ZE_PAD_DOWN, ZE_PAD_PRESSURE_DOWN},
        {0, 203, ZE_PAD_LEFT, ZE_PAD_PRESSURE_LEFT},  {0, 205, ZE_PAD_RIGHT, ZE_PAD_PRESSURE_RIGHT},
        {1, 200, ZE_PAD_UP, ZE_PAD_PRESSURE_UP},      {1, 1, ZE_PAD_START, ZE_PAD_PRESSURE_CIRCLE},
    };
    ControlSetupState = 0;
    // The new state starts the release wait; a frame with no keys ends it before the rows are
    // tried.
    Keys({});
    Frame();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "player " << row.player + 1 << " key " << row.key);
        Keys({row.key});
        Frame(row.player == 0, row.player == 1);  // the one keyboard player owns the keyboard
        EXPECT_EQ(pad_[row.player]->buttons, row.bit);
        for (int i = 0; i < ZE_PAD_PRESSURES; ++i) EXPECT_EQ(pad_[row.player]->pressure[i], i == row.pressure ? 255 : 0) << i;
        Keys({});
        Frame();
    }

    // The d-pad pressures of the owner's bindings are cleared; their bits stay.
    Keys({38});  // player 1's d-pad left
    Frame(1, 0);
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_LEFT);
    EXPECT_EQ(pad_[0]->pressure[ZE_PAD_PRESSURE_LEFT], 0);
    // Leaving the set-up screen is a state change too, so another empty frame comes before the key
    // is pressed again. The binding's pressure is then back at 255.
    ControlSetupState = -1;
    Keys({});
    Frame();
    Keys({38});
    Frame(1, 0);
    EXPECT_EQ(pad_[0]->pressure[ZE_PAD_PRESSURE_LEFT], 255);
}

// A button held across a set-up change must not act in the new state. Until it is let go the pad
// is neutral as a whole, stick and pressures included, even though the keys are still down.
TEST_F(Input, AfterASetUpChangeThePadWaitsForItsButtonsToBeReleased) {
    Keys({34, 30});  // triangle and stick 1 left
    Frame();
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_TRIANGLE);
    ControlSetupState = 1;
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(pad_[0]->buttons, 0);
        EXPECT_EQ(pad_[0]->pressure[ZE_PAD_PRESSURE_TRIANGLE], 0);
        EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 128);
    }
    Keys({30});  // the button is released; the stick alone does not hold the wait
    Frame();
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 0);
    Keys({34});
    Frame();
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_TRIANGLE);
    EXPECT_EQ(pad_[0]->pressed, ZE_PAD_TRIANGLE);
}

// ---------------------------------------------------------------------------------------------------
// Missing controllers.

TEST_F(Input, AMissingMappedPadIsLookedForAtABoundedRateAndTheKeyboardStillWorks) {
    // The map now names a controller that is not plugged in, which is what sets off the searching.
    ZeControlMaps[0].code[10] = C0 + 12;  // cross on controller 0's button 1
    Keys({30});
    int enumerations = PlatInputNullEnumerations();
    for (int frame = 1; frame <= 60; ++frame) {
        Frame();
        ASSERT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 0) << "frame " << frame;
    }
    EXPECT_EQ(PlatInputNullEnumerations(), enumerations + 1);  // 120 fills: one re-scan, not sixty

    // Plugged without a re-scan call, so the pad can be found just by the layer's own timed
    // search.
    PlatInputNullPadPlug(0, DI8DEVTYPE_GAMEPAD);
    PlatInputNullPadState(0)->rgbButtons[0] = 0x80;
    Frame();  // the next re-scan is due: the pad is found and read in the same frame
    EXPECT_EQ(PlatInputNullEnumerations(), enumerations + 2);
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_CROSS);
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 0);
    for (int frame = 0; frame < 200; ++frame) Frame();
    EXPECT_EQ(PlatInputNullEnumerations(), enumerations + 2);  // nothing missing: no more re-scans
}

// The default maps name no controller, so none can be missing and there is nothing to search for.
TEST_F(Input, MapsWithoutControllersNeverReScan) {
    int enumerations = PlatInputNullEnumerations();
    for (int frame = 0; frame < 200; ++frame) Frame();
    EXPECT_EQ(PlatInputNullEnumerations(), enumerations);
}

TEST_F(Input, AnInstalledPadThatIsAwayReadsNeutralAndComesBackWhenPluggedIn) {
    Plug({0});
    ZeControlMaps[0].code[10] = C0 + 12;
    PlatInputNullPadState(0)->rgbButtons[0] = 0x80;
    Frame();
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_CROSS);
    // No re-scan is asked for here: the pad's button must read up by itself, while the A key goes
    // on moving the stick.
    PlatInputNullPadUnplug(0, 1);
    Keys({30});
    Frame();
    EXPECT_EQ(pad_[0]->buttons, 0);
    EXPECT_EQ(pad_[0]->analog[ZE_PAD_ANALOG_STICK1_X], 0);
    PlatInputNullPadPlug(0, DI8DEVTYPE_GAMEPAD);
    PlatInputNullPadState(0)->rgbButtons[0] = 0x80;
    Frame();  // acquired again by the poll; read from the next frame
    Frame();
    EXPECT_EQ(pad_[0]->buttons, ZE_PAD_CROSS);
}

// ---------------------------------------------------------------------------------------------------
// A withheld pad: the game's record reads neutral, the live one reads the devices.

TEST_F(Input, AWithheldPadReadsNeutralToTheGameAndLiveToItsReader) {
    struct Step {
        std::vector<int> keys;
        int withhold;        // set before the fill
        int32_t game;        // the game record's held and new words after it
        int32_t gamePressed;
        int32_t live;
        int32_t livePressed;
        int gameStickX;      // the game record's left stick byte
    };
    const int32_t cross = ZE_PAD_CROSS;  // J (36) on player 1's default map
    // The two records keep their own history. In the second step cross is still held, so the live
    // record has it but not as new, while the game reads nothing. In the fifth the pad is given
    // back: the game last read no buttons, so cross is new to it, though the live record has had
    // it since the step before. D is down too and now moves the game's stick to 255.
    const Step steps[] = {
        {{36}, 0, cross, cross, cross, cross, 128},
        {{36, 32}, 1, 0, 0, cross, 0, 128},    // withheld: neutral, D's stick at rest
        {{}, 1, 0, 0, 0, 0, 128},
        {{36}, 1, 0, 0, cross, cross, 128},
        {{36, 32}, 0, cross, cross, cross, 0, 255},  // given back while held: new to the game only
        {{36}, 0, cross, 0, cross, 0, 128},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        ZePadWithhold(0, step.withhold);
        Keys({});
        for (int key : step.keys) PlatInputNullKeySet(key, 1);
        Frame();
        const ZePad* game = ZePadRecord(0);
        const ZePad* live = ZePadLive(0);
        EXPECT_EQ(game, pad_[0]) << "the game keeps reading the record it was given";
        EXPECT_EQ(game->buttons, step.game) << i;
        EXPECT_EQ(game->pressed, step.gamePressed) << i;
        EXPECT_EQ(game->analog[ZE_PAD_ANALOG_STICK1_X], step.gameStickX) << i;
        EXPECT_EQ(game->pressure[ZE_PAD_PRESSURE_CROSS], step.withhold ? 0 : (step.game ? 255 : 0)) << i;
        EXPECT_EQ(live->buttons, step.live) << i;
        EXPECT_EQ(live->pressed, step.livePressed) << i;
        EXPECT_EQ(ZePadWithheld(0), step.withhold);
    }
    // Player 2 is never touched by player 1's withholding.
    ZePadWithhold(0, 1);
    Keys({203});
    Frame();
    EXPECT_NE(ZePadRecord(1)->analog[ZE_PAD_ANALOG_STICK1_X], 128);
    ZePadWithhold(0, 0);
    // Players are 0 and 1. Past that the live record is null, a request to withhold is dropped and
    // the query answers 0.
    EXPECT_EQ(ZePadLive(2), nullptr);
    ZePadWithhold(5, 1);
    EXPECT_EQ(ZePadWithheld(5), 0);
}

// ---------------------------------------------------------------------------------------------------
// Pressed controls of the joysticks.

TEST_F(Input, JoystickPressedControlReportsEachControlOnceAsItGoesDown) {
    Plug({0});
    DIJOYSTATE2* state = PlatInputNullPadState(0);
    EXPECT_EQ(ZeJoystickPressedControl(0), -1);
    state->rgbButtons[3] = 0x80;
    EXPECT_EQ(ZeJoystickPressedControl(0), ZE_CONTROL_BUTTON0 + 3);
    EXPECT_EQ(ZeJoystickPressedControl(0), -1);  // still held: not new
    state->lX = 0;
    EXPECT_EQ(ZeJoystickPressedControl(0), 0);
    state->lX = 32768;
    state->lY = 0;
    state->rgdwPOV[0] = 0;
    EXPECT_EQ(ZeJoystickPressedControl(0), 2);  // Y up and hat up at once: the lower control
    // The hat is still up but is not reported now: the call that returned the lower control 2 also
    // noted control 10 as down. Letting the button go is nothing to report, yet a call has to see
    // it before a new press counts.
    state->rgbButtons[3] = 0;
    EXPECT_EQ(ZeJoystickPressedControl(0), -1);
    state->rgbButtons[3] = 0x80;
    EXPECT_EQ(ZeJoystickPressedControl(0), ZE_CONTROL_BUTTON0 + 3);

    ReportCapture capture;
    // Joystick 1 is a valid number with nothing plugged in, so the answer is a quiet -1; 2 is out
    // of range and is reported.
    EXPECT_EQ(ZeJoystickPressedControl(1), -1);  // no second joystick: nothing, quietly
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(ZeJoystickPressedControl(2), -1);
    EXPECT_TRUE(capture.Has("ZeJoystickPressedControl"));
}

}  // namespace
