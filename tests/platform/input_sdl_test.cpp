#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/core/zeconsole.h"
#include "platform/backend.h"
#include "platform/dinput.h"
#include "platform/input/input_null.h"
#include "platform/input/input_sdl_keys.h"

namespace {

TEST(SdlKeys, CommonKeysHaveTheirScanCodes) {
    struct Key {
        SDL_Scancode sdl;
        int code;
    };
    const Key keys[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},      {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F}, {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_S, 0x1F},      {SDL_SCANCODE_D, 0x20},      {SDL_SCANCODE_W, 0x11},
        {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},  {SDL_SCANCODE_F1, 0x3B},     {SDL_SCANCODE_F2, 0x3C},
        {SDL_SCANCODE_F10, 0x44},    {SDL_SCANCODE_F11, 0x57},    {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_7, 0x47},   {SDL_SCANCODE_KP_8, 0x48},   {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_4, 0x4B},   {SDL_SCANCODE_KP_5, 0x4C},   {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_1, 0x4F},   {SDL_SCANCODE_KP_2, 0x50},   {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_0, 0x52},   {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_END, 0xCF},    {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    };
    for (const Key& key : keys) EXPECT_EQ(PlatSdlScancodeToKey(key.sdl), key.code) << SDL_GetScancodeName(key.sdl);

    // Every key of a full-size keyboard has a code, and no two of them share one.
    std::set<int> codes;
    int sdlKeys = 0;
    for (int sdl = SDL_SCANCODE_A; sdl <= SDL_SCANCODE_RGUI; ++sdl) {
        bool mainKey = sdl <= SDL_SCANCODE_KP_PERIOD || sdl >= SDL_SCANCODE_LCTRL;
        if (!mainKey || sdl == SDL_SCANCODE_NONUSHASH) continue;  // the ISO "#" sits where "\" does
        int code = PlatSdlScancodeToKey(sdl);
        EXPECT_GT(code, 0) << SDL_GetScancodeName((SDL_Scancode)sdl);
        codes.insert(code);
        ++sdlKeys;
    }
    EXPECT_EQ((int)codes.size(), sdlKeys);

    EXPECT_EQ(PlatSdlScancodeToKey(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(PlatSdlScancodeToKey(SDL_SCANCODE_KP_HEXADECIMAL), 0);
    EXPECT_EQ(PlatSdlScancodeToKey(-1), 0);
    EXPECT_EQ(PlatSdlScancodeToKey(SDL_NUM_SCANCODES), 0);
}

// The SDL back end on SDL's dummy video driver: it starts the subsystems it needs itself, leaves them
// as it found them, and reads an idle keyboard and no pads.
TEST(SdlInput, RunsAloneAndBesideAnotherUserOfSdl) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ZeConsoleInstallPlatformHook();
    if (!PlatBackEndSelect(PLAT_INPUT, "sdl")) GTEST_SKIP() << "SDL video is not available here";
    for (int othersFirst = 0; othersFirst < 2; ++othersFirst) {
        SCOPED_TRACE(othersFirst ? "SDL video started by someone else" : "SDL started by the input layer");
        if (othersFirst) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        }
        IDirectInput8A* input = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &input, nullptr), DI_OK);
        IDirectInputDevice8A* keyboard = nullptr;
        ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
        ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(keyboard->Acquire(), DI_OK);
        BYTE keys[256];
        memset(keys, 0xAA, sizeof keys);
        ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        for (BYTE key : keys) ASSERT_EQ(key, 0);
        int pads = 0;
        auto count = [](const DIDEVICEINSTANCEA*, void* counter) -> BOOL {
            ++*static_cast<int*>(counter);
            return DIENUM_CONTINUE;
        };
        EXPECT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, count, &pads, DIEDFL_ATTACHEDONLY), DI_OK);
        EXPECT_GE(pads, 0);
        input->Release();
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // the keyboard device keeps the back end up
        keyboard->Release();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, othersFirst != 0);
        if (othersFirst) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    PlatBackEndSelect(PLAT_INPUT, "null");
}

// A key pressed and let go between two reads of the keyboard (both its events taken by one pump of a slow
// frame) reads down at the next read only. The events are pushed into SDL's queue as its event pump puts
// a keyboard's there; SDL's own key state never saw the key down.
TEST(SdlInput, AKeyTappedBetweenTwoReadsReadsDownAtTheNextReadOnly) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ZeConsoleInstallPlatformHook();
    if (!PlatBackEndSelect(PLAT_INPUT, "sdl")) GTEST_SKIP() << "SDL video is not available here";
    IDirectInput8A* input = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &input, nullptr), DI_OK);
    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    auto key = [](Uint32 type, SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        return SDL_PushEvent(&event) == 1;
    };
    BYTE keys[256];
    auto downKeys = [&] {
        std::set<int> down;
        EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
        for (int code = 0; code < 256; ++code)
            if (keys[code]) down.insert(code);
        return down;
    };
    EXPECT_EQ(downKeys(), std::set<int>{});
    // S tapped, and W tapped twice, between two reads.
    ASSERT_TRUE(key(SDL_KEYDOWN, SDL_SCANCODE_S) && key(SDL_KEYUP, SDL_SCANCODE_S));
    ASSERT_TRUE(key(SDL_KEYDOWN, SDL_SCANCODE_W) && key(SDL_KEYUP, SDL_SCANCODE_W));
    ASSERT_TRUE(key(SDL_KEYDOWN, SDL_SCANCODE_W) && key(SDL_KEYUP, SDL_SCANCODE_W));
    EXPECT_EQ(downKeys(), (std::set<int>{0x11, 0x1F}));
    EXPECT_EQ(downKeys(), std::set<int>{}) << "once";
    // A tap before the keyboard is acquired is not reported.
    keyboard->Unacquire();
    ASSERT_TRUE(key(SDL_KEYDOWN, SDL_SCANCODE_A) && key(SDL_KEYUP, SDL_SCANCODE_A));
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(downKeys(), std::set<int>{});
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    keyboard->Release();
    input->Release();
    PlatBackEndSelect(PLAT_INPUT, "null");
}

}  // namespace
