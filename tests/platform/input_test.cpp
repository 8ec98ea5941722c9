/*
 * Exercises the DirectInput 8 interface on top of the null back end, which has no hardware behind
 * it: tests set its keys, mouse and pads through the PlatInputNull calls, or load a pads file that
 * scripts the same changes by frame number. What is set goes into state shared by the whole
 * process, and a device created through the interface hands it back once it has a data format and
 * is acquired. Because the state is shared, the fixture resets it before and after each test. For
 * scripted input the clock is the keyboard: reading it once moves the script on by one frame.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "platform/backend.h"
#include "platform/dinput.h"
#include "platform/input/input_null.h"
#include "support/capture.h"

namespace {

// Each test starts with the null back end chosen, its state cleared and a fresh input object.
// Devices a test opens are its own to release.
class NullInput : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        ASSERT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
        // Clears keys, pads and forced failures that a test outside this fixture may have left,
        // before the input object is made.
        PlatInputNullReset();
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &input_, nullptr), DI_OK);
    }
    void TearDown() override {
        // The pointer is null when a test has released the object itself, or when an assertion in
        // SetUp ended it early; googletest still runs TearDown then.
        if (input_) input_->Release();
        PlatInputNullReset();
    }

    // Returns a device that has its data format but is not yet acquired, so a test can change
    // state before acquiring it. The result is null if creation failed, and callers check for
    // that. The checks are EXPECT because ASSERT needs a function that returns void.
    IDirectInputDevice8A* Open(const GUID& guid, const DIDATAFORMAT* format) {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(input_->CreateDevice(guid, &device, nullptr), DI_OK);
        if (device) {
            EXPECT_EQ(device->SetDataFormat(format), DI_OK);
        }
        return device;
    }

    static BOOL Collect(const DIDEVICEINSTANCEA* instance, void* reference) {
        // The instance is copied because DirectInput lends the pointer to the callback just for
        // the length of the call.
        static_cast<std::vector<DIDEVICEINSTANCEA>*>(reference)->push_back(*instance);
        return DIENUM_CONTINUE;
    }
    std::vector<DIDEVICEINSTANCEA> Enumerate(DWORD flags) {
        std::vector<DIDEVICEINSTANCEA> found;
        EXPECT_EQ(input_->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &found, flags), DI_OK);
        return found;
    }

    IDirectInput8A* input_ = nullptr;
};

TEST_F(NullInput, KeyboardAcquireReadLoseAndReacquire) {
    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(input_->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    BYTE keys[256];
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
    // A joystick layout does not fit a keyboard. The refusal must leave the device usable, as the
    // next line sets the right format on it.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIJoystick2), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // DI_NOEFFECT is a success code: a second Acquire changes nothing and is no error. The format,
    // however, is locked while the device is acquired, as the next check shows.
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
    // The size must match the data format, which is 256 bytes for the keyboard; 100 is refused
    // rather than filled in part.
    EXPECT_EQ(keyboard->GetDeviceState(100, keys), DIERR_INVALIDPARAM);

    PlatInputNullKeySet(0x1E, 1);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    // A key that is down has the high bit of its byte set, so it reads 0x80 and not 1.
    EXPECT_EQ(keys[0x1E], 0x80);
    EXPECT_EQ(keys[0x1F], 0);

    PlatInputNullKeyboardLose();
    // The first call after the loss reports DIERR_INPUTLOST. From then on the device just counts
    // as not acquired, so the read below gets the other code.
    EXPECT_EQ(keyboard->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    PlatInputNullKeyboardRefuse(1);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    PlatInputNullKeyboardRefuse(0);
    // DI_OK and not DI_NOEFFECT: the device really was let go by the loss, and the refused attempt
    // did not acquire it.
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    keyboard->Release();
}

TEST_F(NullInput, PadsAreEnumeratedCreatedAndLostWhenUnplugged) {
    PlatInputNullPadPlug(0, DI8DEVTYPE_GAMEPAD);
    // Slot 1 is left empty on purpose. The list has no gap for it, so found[1] is the pad in slot
    // 2.
    PlatInputNullPadPlug(2, DI8DEVTYPE_DRIVING);
    std::vector<DIDEVICEINSTANCEA> found = Enumerate(DIEDFL_ALLDEVICES);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].dwSize, sizeof(DIDEVICEINSTANCEA));
    // dwDevType also carries a subtype in its second byte, so the type is taken out with the macro
    // before it is compared.
    EXPECT_EQ(GET_DIDEVICE_TYPE(found[0].dwDevType), DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(GET_DIDEVICE_TYPE(found[1].dwDevType), DI8DEVTYPE_DRIVING);
    // One EnumDevices call counts as one enumeration, though it reported two pads.
    EXPECT_EQ(PlatInputNullEnumerations(), 1);

    IDirectInputDevice8A* pad = Open(found[0].guidInstance, &c_dfDIJoystick2);
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(pad->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DI_OK);
    ASSERT_EQ(pad->Acquire(), DI_OK);
    DIDEVCAPS caps = {};
    // DirectInput callers state the structure's size before the call, so that the callee knows
    // which version it is filling.
    caps.dwSize = sizeof caps;
    ASSERT_EQ(pad->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags & DIDC_ATTACHED, DIDC_ATTACHED);
    // The pointer leads to the slot's live state, so writing through it after Acquire shows up in
    // the next read. Fields left alone keep their rest values: lY stays at 32768, the middle of 0
    // to 65535.
    PlatInputNullPadState(0)->lX = 65535;
    PlatInputNullPadState(0)->rgbButtons[3] = 0x80;
    DIJOYSTATE2 state;
    EXPECT_EQ(pad->Poll(), DI_OK);
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 65535);
    EXPECT_EQ(state.lY, 32768);
    EXPECT_EQ(state.rgdwPOV[0], DIJOY_POV_CENTRED);
    EXPECT_EQ(state.rgbButtons[3], 0x80);

    // Away but installed: still listed for all devices, not attached, reads fail until it is back.
    PlatInputNullPadUnplug(0, 1);
    EXPECT_EQ(Enumerate(DIEDFL_ALLDEVICES).size(), 2u);
    EXPECT_EQ(Enumerate(DIEDFL_ATTACHEDONLY).size(), 1u);
    ASSERT_EQ(pad->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwFlags & DIDC_ATTACHED, 0u);
    EXPECT_EQ(pad->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(pad->Acquire(), DIERR_UNPLUGGED);
    PlatInputNullPadPlug(0, DI8DEVTYPE_GAMEPAD);
    // The same device object works again once a pad is back in its slot; it need not be created
    // anew.
    EXPECT_EQ(pad->Acquire(), DI_OK);
    EXPECT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    pad->Release();

    // Gone: no longer listed, and its GUID no longer makes a device.
    PlatInputNullPadUnplug(0, 0);
    EXPECT_EQ(Enumerate(DIEDFL_ALLDEVICES).size(), 1u);
    IDirectInputDevice8A* gone = nullptr;
    EXPECT_EQ(input_->CreateDevice(found[0].guidInstance, &gone, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(gone, nullptr);
}

TEST_F(NullInput, MouseReportsRelativeMotionOnce) {
    IDirectInputDevice8A* mouse = Open(GUID_SysMouse, &c_dfDIMouse);
    ASSERT_NE(mouse, nullptr);
    // The inner braces are the property header: whole size, header size, object 0 and DIPH_DEVICE,
    // which means the property is for the device and not for one axis. The value follows the
    // header.
    DIPROPDWORD mode = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, DIPROPAXISMODE_REL};
    EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &mode.diph), DI_OK);
    mode.dwData = DIPROPAXISMODE_ABS;
    EXPECT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &mode.diph), DIERR_UNSUPPORTED);
    PlatInputNullMouseMove(50, 50, 0);  // before acquiring: not reported
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    PlatInputNullMouseMove(3, -4, 120);
    PlatInputNullMouseButtonSet(0, 1);
    DIMOUSESTATE state;
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 3);
    EXPECT_EQ(state.lY, -4);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    // Reading takes the motion away, so with no further move the axes are 0. The button is a state
    // and not a change, so it stays down until it is set up.
    ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    mouse->Release();
}

TEST_F(NullInput, DeviceKeepsItsInputObjectAlive) {
    IDirectInputDevice8A* keyboard = Open(GUID_SysKeyboard, &c_dfDIKeyboard);
    ASSERT_NE(keyboard, nullptr);
    input_->Release();
    // Keeps TearDown from releasing the object a second time.
    input_ = nullptr;
    BYTE keys[256];
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    // Release returns the references left; 0 means the test held the last one on the device.
    EXPECT_EQ(keyboard->Release(), 0u);
}

// Stands outside the fixture because it chooses back ends and makes input objects itself,
// including ones that must fail.
TEST(InputBackEnd, ChoiceByNameAndCreationFailures) {
    ReportCapture capture;
    ZeConsoleInstallPlatformHook();
    IDirectInput8A* input = nullptr;
    EXPECT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
    EXPECT_EQ(PlatBackEndSelect(PLAT_INPUT, "nonesuch"), 0);
    EXPECT_TRUE(capture.Has("input: there is no back end named \"nonesuch\""));
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &input, nullptr), DI_OK);
    EXPECT_STREQ(PlatBackEndName(PLAT_INPUT), "null");  // the choice stayed
    input->Release();

    // With nothing named, a headless program gets the null back end from the layer's chooser.
    PlatHeadlessSet(1);
    EXPECT_EQ(PlatBackEndSelect(PLAT_INPUT, nullptr), 1);
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &input, nullptr), DI_OK);
    EXPECT_STREQ(PlatBackEndName(PLAT_INPUT), "null");
    input->Release();
    PlatHeadlessSet(0);
    // The headless flag and the choice belong to the whole process, so both are put back before
    // going on.
    EXPECT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);

    // DirectInput8Create wants version 0x0800; an older number is refused before any object is
    // made.
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, &input, nullptr), DIERR_INVALIDPARAM);
    PlatInputNullCreateFail(1);
    EXPECT_TRUE(FAILED(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &input, nullptr)));
    // The variable still held the pointer released above, so null here shows that a failed
    // creation clears the caller's pointer.
    EXPECT_EQ(input, nullptr);
    PlatInputNullReset();
}

// ---------------------------------------------------------------------------------------------------
// The pads file.

class PadsFile : public NullInput {
protected:
    // Reads the keyboard once (one frame) and returns the state of key code.
    int KeyAtNextFrame(IDirectInputDevice8A* keyboard, int code) {
        BYTE keys[256];
        // This read is what moves the script on. A test that also looks at a pad must call this
        // first, or it sees the pad as it was one frame earlier.
        EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        return keys[code];
    }
    TempDir dir_;
};

TEST_F(PadsFile, ChangesApplyAtTheirFrames) {
    // The script mixes what the reader must accept: comments, a blank line, leading spaces, a CRLF
    // line end, a last line with no line end, and a frame 1 line after a frame 4 line. 0x39 and 57
    // are the same key, so the second lifts what the first pressed.
    std::string path = dir_.Write("run.pads",
                                  "# a scripted run\n"
                                  "0 pad 1 plug            # a game pad from the start\n"
                                  "2 key 0x39 down\n"
                                  "4 key 57 up\n"
                                  "  1 pad 1 axis x 65535\r\n"
                                  "\n"
                                  "3 pad 1 pov 9000\n"
                                  "3 pad 1 button 2 down\n"
                                  "5 pad 1 pov centre\n"
                                  "6 pad 1 unplug\n"
                                  "6 pad 0 plug joystick");
    ASSERT_EQ(PlatInputPadsFileLoad(path.c_str()), 1);
    EXPECT_STREQ(PlatBackEndName(PLAT_INPUT), "null");
    // No frame has been read yet, but the pad is already listed: changes for frame 0 apply at the
    // load, so a program that looks for pads at startup finds it.
    std::vector<DIDEVICEINSTANCEA> found = Enumerate(DIEDFL_ALLDEVICES);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(GET_DIDEVICE_TYPE(found[0].dwDevType), DI8DEVTYPE_GAMEPAD);

    IDirectInputDevice8A* keyboard = Open(GUID_SysKeyboard, &c_dfDIKeyboard);
    IDirectInputDevice8A* pad = Open(found[0].guidInstance, &c_dfDIJoystick2);
    ASSERT_TRUE(keyboard && pad);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(pad->Acquire(), DI_OK);

    // What must be read at one frame, the changes of that frame included. The space key goes down
    // at frame 2 and up at frame 4, so rows 2 and 3 hold 0x80 and row 4 holds 0.
    struct Frame {
        int space;
        LONG x;
        DWORD pov;
        BYTE button2;
    };
    const Frame frames[] = {
        {0, 32768, DIJOY_POV_CENTRED, 0}, {0, 65535, DIJOY_POV_CENTRED, 0}, {0x80, 65535, DIJOY_POV_CENTRED, 0},
        {0x80, 65535, 9000, 0x80},        {0, 65535, 9000, 0x80},           {0, 65535, DIJOY_POV_CENTRED, 0x80},
    };
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(KeyAtNextFrame(keyboard, 0x39), frames[frame].space);
        DIJOYSTATE2 state;
        ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
        EXPECT_EQ(state.lX, frames[frame].x);
        EXPECT_EQ(state.rgdwPOV[0], frames[frame].pov);
        EXPECT_EQ(state.rgbButtons[2], frames[frame].button2);
    }
    // Frames 0 to 5 have been read, so the counter stands at 6, the frame the next read will play.
    EXPECT_EQ(PlatInputNullFrame(), 6);
    // Called for its step forward; the key it returns does not matter.
    KeyAtNextFrame(keyboard, 0);  // frame 6: pad 1 goes, a joystick comes in slot 0
    EXPECT_EQ(pad->Poll(), DIERR_INPUTLOST);
    found = Enumerate(DIEDFL_ALLDEVICES);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(GET_DIDEVICE_TYPE(found[0].dwDevType), DI8DEVTYPE_JOYSTICK);
    pad->Release();
    keyboard->Release();
}

// A key down and up at the same frame is a tap: read down at that frame only, as a key pressed and let go
// between two reads is; set down and up by hand between two reads, the same.
TEST_F(PadsFile, AKeyDownAndUpAtOneFrameIsReadDownAtThatFrameOnly) {
    const std::string path = dir_.Write("tap.pads", "2 key 0x1F down\n2 key 0x1F up\n");
    ASSERT_EQ(PlatInputPadsFileLoad(path.c_str()), 1);
    IDirectInputDevice8A* keyboard = Open(GUID_SysKeyboard, &c_dfDIKeyboard);
    ASSERT_TRUE(keyboard);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // By the time frame 2 is read the key is up again, so the press must be remembered until one
    // read has seen it. Frame 3 then reads 0 with no further line in the file.
    for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(KeyAtNextFrame(keyboard, 0x1F), frame == 2 ? 0x80 : 0) << frame;
    PlatInputNullKeySet(0x1E, 1);
    PlatInputNullKeySet(0x1E, 0);
    EXPECT_EQ(KeyAtNextFrame(keyboard, 0x1E), 0x80);
    EXPECT_EQ(KeyAtNextFrame(keyboard, 0x1E), 0);
    keyboard->Release();
}

// A repeat starts the script again from its frame 0 at its own frame, frame-0 changes included; changes at
// or after the repeat's frame are never reached.
TEST_F(PadsFile, ARepeatPlaysTheScriptAgainFromItsStart) {
    // The repeat comes first in the file, yet governs the lines after it: frames count, not the
    // order of lines. Script frames 0, 1 and 2 play in turn, so frame 3 plays 0 again and frame 4
    // plays 1. The line for frame 5 lies past the repeat.
    const std::string path = dir_.Write("loop.pads",
                                        "3 repeat\n"
                                        "0 key 0x11 down\n"
                                        "1 key 0x11 up\n"
                                        "2 key 0x1f down\n"
                                        "5 key 0x39 down\n");
    ASSERT_EQ(PlatInputPadsFileLoad(path.c_str()), 1);
    IDirectInputDevice8A* keyboard = Open(GUID_SysKeyboard, &c_dfDIKeyboard);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // W down on frames 0, 3, 6, ... and S down from frame 2 on: nothing lifts it.
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        BYTE keys[256];
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        EXPECT_EQ(keys[0x11], frame % 3 == 0 ? 0x80 : 0);
        // Starting again does not clear the keys. S, pressed at frame 2, is still down at frame 3,
        // although the script's own frame 0 has it up.
        EXPECT_EQ(keys[0x1f], frame >= 2 ? 0x80 : 0);
        EXPECT_EQ(keys[0x39], 0);
    }
    keyboard->Release();
}

TEST_F(PadsFile, BadFilesAreReportedAndIgnored) {
    // The zero byte sits inside the second line. The table gives the length by sizeof, less the
    // closing zero, because a string built from the bare pointer would end at that byte and lose
    // the fault.
    static const char kZeroByte[] = "0 key 30 down\n0 key 3\0 down\n";
    struct Case {
        std::string text;
        const char* fault;
    };
    // Each text has one fault, paired with a part of the message it must bring. Where a good line
    // stands before the bad one, the pair also checks the line number and that the good line has
    // no effect.
    const Case cases[] = {
        {"0 key 30 down\nx key 30 down\n", "line 2: the frame is not a number"},
        {"-1 key 30 down\n", "line 1: the frame is not a number"},
        {"99999999999 key 1 down\n", "the frame is not a number"},
        {"0 key 256 down\n", "the key code is not a number from 0 to 255"},
        {"0 key 30 pressed\n", "expected down or up"},
        {"0 key 30\n", "expected FRAME key CODE down|up"},
        {"0 mouse 1 2\n", "expected key or pad"},
        {"0 pad 4 plug\n", "the pad is not a number from 0 to 3"},
        {"0 pad 0 plug wheel\n", "expected gamepad or joystick"},
        {"0 pad 0 axis w 5\n", "the axis is not x, y, z, rx, ry or rz"},
        {"0 pad 0 axis x 65536\n", "the axis value is not a number from 0 to 65535"},
        {"0 pad 0 axis x 12abc\n", "the axis value is not a number"},
        {"0 pad 0 pov 36000\n", "the point of view is not centre or 0 to 35999"},
        {"0 pad 0 button 128 down\n", "the button is not a number from 0 to 127"},
        {"0 pad 0 wiggle\n", "expected plug, unplug, axis, pov or button"},
        {"0 pad 0 unplug now\n", "expected FRAME pad SLOT unplug"},
        {"0 key 1 down 2 3 4 5 6 7 8\n", "too many words"},
        {"0 key 30 down # " + std::string(300, 'x') + "\n", "line 1: the line is longer than 255 characters"},
        {"5\n", "expected FRAME key ..., FRAME pad ... or FRAME repeat"},
        {"0 repeat\n", "a repeat needs a frame from 1"},
        {"4 repeat now\n", "expected FRAME repeat"},
        {"4 repeat\n9 repeat\n", "line 2: a second repeat"},
        {std::string(kZeroByte, sizeof kZeroByte - 1), "line 2: the line holds a zero byte"},
        {"0 key 30 down\n" + std::string(256, ' ') + "\r\n", "line 2: the line is longer than 255 characters"},
    };
    for (const Case& c : cases) {
        const std::string& text = c.text;
        const char* fault = c.fault;
        SCOPED_TRACE(fault);
        // Without the reset, state from the case before could hide a file that was wrongly
        // applied.
        PlatInputNullReset();
        PlatInputNullKeySet(0x10, 1);  // the state before the load stays as it was
        ReportCapture capture;
        std::string path = dir_.Write("bad.pads", text);
        EXPECT_EQ(PlatInputPadsFileLoad(path.c_str()), 0);
        EXPECT_TRUE(capture.Has(fault)) << capture.All();
        EXPECT_TRUE(capture.Has("the file is ignored"));
        IDirectInputDevice8A* keyboard = Open(GUID_SysKeyboard, &c_dfDIKeyboard);
        ASSERT_EQ(keyboard->Acquire(), DI_OK);
        EXPECT_EQ(KeyAtNextFrame(keyboard, 0x10), 0x80);
        // Key 30 is pressed by a valid line in several of these files. It reads up because one bad
        // line rejects the whole file, so no change may be applied until every line has been
        // checked.
        EXPECT_EQ(KeyAtNextFrame(keyboard, 30), 0);
        keyboard->Release();
    }

    ReportCapture capture;
    EXPECT_EQ(PlatInputPadsFileLoad(dir_.File("missing.pads").c_str()), 0);
    EXPECT_TRUE(capture.Has("cannot be opened"));
}

// Only a regular file is read: a FIFO with no writer, or a device, would hold the program before its first
// frame. Each is refused at once.
TEST_F(PadsFile, FilesThatAreNotRegularAreRefusedAtOnce) {
    const std::string fifo = dir_.File("fifo.pads");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here; a wrong
    // order of checks would hang the test rather than fail it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = dir_.File("zero.pads");
    // The name is a link, so the check has to judge what the link leads to. /dev/zero never ends,
    // and a read to its end would not return.
    ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
    for (const std::string& path : {fifo, device, dir_.Path()}) {
        SCOPED_TRACE(path);
        ReportCapture capture;
        EXPECT_EQ(PlatInputPadsFileLoad(path.c_str()), 0);
        EXPECT_TRUE(capture.Has("is not a regular file of at most 16777216 bytes")) << capture.All();
    }
}

// The line limit counts the characters before the line end, whichever line end the file uses, and an
// editor's byte-order mark does not count against the first line.
TEST_F(PadsFile, LinesAtTheLimitLoadWithEitherLineEnd) {
    // The key line is 13 characters, and 242 spaces bring it to exactly 255, the longest line
    // allowed.
    const std::string full = "0 key 30 down" + std::string(255 - 13, ' ');
    ASSERT_EQ(full.size(), 255u);
    // The texts are 256, 257, 255 and 260 bytes long, yet each holds a line of 255: the line ends
    // of one or two bytes and the three bytes of the mark are not counted.
    for (const std::string& text : {full + "\n", full + "\r\n", full, "\xEF\xBB\xBF" + full + "\r\n"}) {
        SCOPED_TRACE(text.size());
        PlatInputNullReset();
        ReportCapture capture;
        ASSERT_EQ(PlatInputPadsFileLoad(dir_.Write("edge.pads", text).c_str()), 1) << capture.All();
        IDirectInputDevice8A* keyboard = Open(GUID_SysKeyboard, &c_dfDIKeyboard);
        ASSERT_EQ(keyboard->Acquire(), DI_OK);
        // The key being down proves that the long line was applied and not merely passed over.
        EXPECT_EQ(KeyAtNextFrame(keyboard, 30), 0x80);
        keyboard->Release();
    }
}

}  // namespace
