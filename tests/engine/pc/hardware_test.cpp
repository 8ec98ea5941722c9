// The hardware start-up: the token list and the fixed order of the set-up steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/pc/d3dinput.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zesound.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zerndr.h"
#include "platform/backend.h"
#include "support/capture.h"
#include "support/flowrecorder.h"

namespace {

ZeHardwareSettings Parse(std::vector<intptr_t> tokens) {
    // Adds the terminator, so the lists in the cases leave it out. The vector is taken by value
    // and the caller's list stays unchanged.
    tokens.push_back(0);
    ZeHardwareSettings settings;
    ZeHardwareTokensParse(tokens.data(), &settings);
    return settings;
}

TEST(HardwareTokens, ValuesAreReadPerCodeAndUnknownCodesAreReported) {
    ReportCapture capture;
    // Codes with 1, 2, 3 and 4 values around the unknown codes 9, 21 and 31.
    const ZeHardwareSettings settings =
        Parse({1, 5, 9, 6, 1, 2, 21, 13, 1, 2, 3, 31, 16, 77, 17, 88, 25, 320, 240, 8, 1, 2});
    // An unknown code is stepped over alone: after 9, reading goes on at 6. A known code that took
    // one value too many or too few would shift the rest of the list, and the values checked below
    // would land elsewhere.
    EXPECT_EQ(settings.unknownTokens, 3);
    EXPECT_TRUE(capture.Has("Unknown token 9 in ZeInitHardware"));
    EXPECT_TRUE(capture.Has("Unknown token 21 in ZeInitHardware"));
    EXPECT_TRUE(capture.Has("Unknown token 31 in ZeInitHardware"));
    EXPECT_EQ(settings.platformWord16, 77);
    EXPECT_EQ(settings.platformWord17, 88);
    EXPECT_EQ(settings.screenWidth, 320);
    EXPECT_EQ(settings.screenHeight, 240);
}

TEST(HardwareTokens, VideoModeRaisesTheHeightOnlyFrom224) {
    struct Case {
        std::vector<intptr_t> tokens;
        int height;
    };
    // The first two and the last start from the default height of 224, which mode 3 leaves alone.
    // In the fourth, code 25 has already set 480, so mode 2 changes nothing. In the last, the
    // second mode finds 256 and keeps it.
    const Case cases[] = {
        {{12, 2}, 256},
        {{12, 4}, 256},
        {{12, 3}, 224},
        {{25, 640, 480, 12, 2}, 480},
        {{12, 2, 12, 4}, 256},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.tokens).screenHeight, c.height);
}

TEST(HardwareTokens, StreamReservationsStopAtEight) {
    ReportCapture capture;
    std::vector<intptr_t> tokens;
    for (int i = 0; i < 9; ++i) tokens.insert(tokens.end(), {27, i, 100 + i});
    const ZeHardwareSettings settings = Parse(tokens);
    EXPECT_EQ(settings.streamReservationCount, 8);
    // The entry at index 7 holds 100 + 7. A ninth reservation written over it would show 108.
    EXPECT_EQ(settings.streamReservations[7][1], 107);
    EXPECT_EQ(capture.Count("Too many soundstreams reserved maximum = 8"), 1);
}

// Runs the hardware start-up and returns its steps, then releases what it made as the program does at its
// end (the device layer, the render queue, input and sound), so that no later start-up or case finds this
// one's device objects.
std::vector<std::string> RunInitHardware(std::vector<intptr_t> tokens) {
    tokens.push_back(0);
    PlatHeadlessSet(1);
    std::vector<std::string> steps;
    {
        // The recorder lives only in this block, so the releases below are not recorded. Its names
        // must be copied out before the block ends.
        FlowRecorder recorder;
        uint8_t buffer[64];
        uint8_t* cursor = buffer;
        EXPECT_EQ(ZeInitHardware(&cursor, buffer + sizeof buffer, tokens.data()), 0);
        steps = recorder.Names();
    }
    ZeD3DCoreRelease();
    ZeD3DShutdown();
    ZeRndrRelease();
    ZeInputRelease();
    ZeSoundShutdown();
    return steps;
}

TEST(InitHardware, SetsUpInTheFixedOrder) {
    // Both start as 1, which is neither null nor a real record, so a store through either address
    // shows, and the two are equal until the start-up tells them apart.
    ZePad* pads[2] = {reinterpret_cast<ZePad*>(1), reinterpret_cast<ZePad*>(1)};
    // The four values after code 7 are what bring ZeSoundStreamListSetup into the expected steps;
    // the cases of the next test leave it out when one of them is 0.
    const std::vector<std::string> steps =
        RunInitHardware({10, reinterpret_cast<intptr_t>(&pads[0]), 11, reinterpret_cast<intptr_t>(&pads[1]), 7, 1, 0, 2,
                      3});
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "ZeSoundSetup", "ZePlatformSetup", "Tokens", "ZeD3DCoreInit", "SetCursor", "ZeRndrNopInit",
                         "ZeRndrStartupStep", "ZeViewportInit", "ZeMtlInit", "ZeTexInit", "ZeRndrInit", "ZeGobjInit",
                         "ZeFontInit", "ZeJointTableInit", "ZeSoundStreamListSetup", "ZeSoundUpdate", "ZeInputCreate",
                         "Pads"}));
    // The pad set-up's records were stored through both addresses.
    EXPECT_EQ(ZeHardware.player1PadAddress, &pads[0]);
    EXPECT_EQ(ZeHardware.player2PadAddress, &pads[1]);
    // Relies on ZePadSetup giving the same record again when called a second time for the same
    // pad.
    EXPECT_EQ(pads[0], ZePadSetup(0, 0));
    EXPECT_EQ(pads[1], ZePadSetup(1, 0));
    EXPECT_NE(pads[0], pads[1]);
}

TEST(InitHardware, StreamListNeedsItsValuesAndIsCancelledByCode20) {
    struct Case {
        std::vector<intptr_t> tokens;
        int applied;
    };
    // The first, third and fourth values of code 7 must not be 0, while the second is 0 even in
    // the case that applies. Code 20 follows a complete code 7 in the last case and undoes it.
    const Case cases[] = {
        {{7, 1, 0, 2, 3}, 1},
        {{7, 0, 0, 2, 3}, 0},
        {{7, 1, 0, 0, 3}, 0},
        {{7, 1, 0, 2, 0}, 0},
        {{7, 1, 0, 2, 3, 20, 1, 2, 3, 4}, 0},
    };
    for (const Case& c : cases) {
        // These lists carry no pad addresses, so every run reports them missing; the capture takes
        // those reports in.
        ReportCapture quiet;
        const std::vector<std::string> steps = RunInitHardware(c.tokens);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "ZeSoundStreamListSetup"), c.applied);
    }
}

TEST(InitHardware, MissingPadAddressesAreReportedNotStoredThrough) {
    ReportCapture capture;
    // The list holds nothing but its terminator. RunInitHardware still expects the start-up to
    // return 0, so missing addresses are reported without making it fail.
    RunInitHardware({});
    EXPECT_TRUE(capture.Has("no address was given for player 1's pad record (token 10)"));
    EXPECT_TRUE(capture.Has("no address was given for player 2's pad record (token 11)"));
}

}  // namespace
