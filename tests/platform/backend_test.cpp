// The layer's one back-end chooser: the order of a name given by call, headless, the interface's
// environment variable and the table's own order; and every interface's table wired to its variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/zeconsole.h"
#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/dinput.h"
#include "platform/dsound.h"
#include "platform/sys/backend_table.h"
#include "platform/video.h"
#include "platform/winuser.h"
#include "support/capture.h"

namespace {

// Sets or clears an environment variable for one scope and puts back what was there.
class EnvironmentSetting {
public:
    // A null value clears the variable. The name is kept as a pointer, so its text has to outlive
    // this object.
    EnvironmentSetting(const char* name, const char* value) : name_(name) {
        const char* old = getenv(name);
        hadOld_ = old != nullptr;
        // Copied before the change below, because the text getenv returns may be altered or freed
        // by setenv and unsetenv.
        if (old) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvironmentSetting() {
        if (hadOld_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was set to an empty text from one that was not set at all, so the
    // destructor can restore either state.
    bool hadOld_ = false;
};

// A table of three back ends whose availability and start the cases set.
int s_firstAvailable, s_firstStarts, s_secondAvailable;
int s_token;  // what create hands back

int FirstAvailable() { return s_firstAvailable; }
// A null return is how a back end says that it could not start, which is a different failure from
// not being available.
void* FirstCreate() { return s_firstStarts ? &s_token : nullptr; }
int SecondAvailable() { return s_secondAvailable; }
void* AlwaysCreate() { return &s_token; }

// The order of the rows is the default order of choice. The null row has no availability function
// and its create succeeds, so it can end the search when the rows before it are passed over.
const PlatBackEnd kRows[] = {
    {"first", FirstAvailable, FirstCreate},
    {"second", SecondAvailable, AlwaysCreate},
    {"null", nullptr, AlwaysCreate},
};
const PlatBackEndTable kTable = {"test", "ZE_TEST_DRIVER", kRows, 3};

// Two kinds of choice fail differently. In the default order a row that cannot run or start is
// passed over, while a back end named by the call or the variable is not replaced and the start
// gives null. An unknown name also ends the start when it comes from the call, but falls back to
// the default order when it comes from the variable.
TEST(BackEndChooser, TakesTheCallsNameThenHeadlessThenTheVariableThenTheTablesOrder) {
    struct Case {
        const char* what;
        const char* selected;  // the name given by call
        const char* variable;  // ZE_TEST_DRIVER
        int headless, display, firstAvailable, firstStarts, secondAvailable;
        const char* expected;  // the back end started; null when none starts
        const char* report;    // a text the start reports, or null
    };
    const Case cases[] = {
        {"the first available", nullptr, nullptr, 0, 1, 1, 1, 1, "first", nullptr},
        {"an unavailable one is passed over", nullptr, nullptr, 0, 1, 0, 1, 1, "second", nullptr},
        {"one that fails to start is passed over", nullptr, nullptr, 0, 1, 1, 0, 1, "second",
         "the first back end failed to start"},
        {"headless: null", nullptr, nullptr, 1, 1, 1, 1, 1, "null", nullptr},
        {"no display: null", nullptr, nullptr, 0, 0, 1, 1, 1, "null", nullptr},
        {"the variable's name", nullptr, "second", 0, 1, 1, 1, 1, "second", nullptr},
        {"the variable names null on a display", nullptr, "null", 0, 1, 1, 1, 1, "null", nullptr},
        {"the variable's name without a display", nullptr, "second", 0, 0, 1, 1, 1, "second", nullptr},
        {"an unknown name in the variable", nullptr, "bogus", 0, 1, 1, 1, 1, "first",
         "ZE_TEST_DRIVER names no back end \"bogus\" (there are: first, second, null); the default order is used"},
        {"headless wins over the variable", nullptr, "second", 1, 1, 1, 1, 1, "null", nullptr},
        {"the variable's back end cannot run", nullptr, "second", 0, 1, 1, 1, 0, nullptr,
         "the second back end named by ZE_TEST_DRIVER cannot run here"},
        {"the variable's back end fails to start", nullptr, "first", 0, 1, 1, 0, 1, nullptr,
         "the first back end named by ZE_TEST_DRIVER failed to start"},
        {"the call's name wins over headless", "second", nullptr, 1, 0, 1, 1, 1, "second", nullptr},
        {"the call's name wins over the variable", "second", "first", 0, 1, 1, 1, 1, "second", nullptr},
        {"the call's back end cannot run", "second", nullptr, 0, 1, 1, 1, 0, nullptr, "cannot run here"},
        {"an unknown name by call", "bogus", nullptr, 0, 1, 1, 1, 1, nullptr,
         "test: there is no back end named \"bogus\""},
    };
    ZeConsoleInstallPlatformHook();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture reports;
        EnvironmentSetting variable("ZE_TEST_DRIVER", c.variable);
        EnvironmentSetting display("DISPLAY", c.display ? ":99" : nullptr);
        // Cleared so that a Wayland session on the machine running the test does not count as a
        // display in the cases without one.
        EnvironmentSetting wayland("WAYLAND_DISPLAY", nullptr);
        PlatHeadlessSet(c.headless);
        s_firstAvailable = c.firstAvailable;
        s_firstStarts = c.firstStarts;
        s_secondAvailable = c.secondAvailable;
        // Starts as a non-null value, so the failing cases prove that the start itself writes
        // null.
        void* created = reinterpret_cast<void*>(1);
        const PlatBackEnd* row = PlatBackEndStartFrom(kTable, c.selected, &created);
        if (c.expected) {
            ASSERT_NE(row, nullptr) << reports.All();
            EXPECT_STREQ(row->name, c.expected);
            EXPECT_EQ(created, &s_token);
        } else {
            EXPECT_EQ(row, nullptr);
            EXPECT_EQ(created, nullptr);
        }
        if (c.report) {
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        }
    }
    PlatHeadlessSet(0);
}

// Every interface reads its own variable: an unknown name there is reported under that variable, and the
// interface still starts (on null here, without a display). The name of what started is kept per interface.
TEST(BackEndChooser, EveryInterfaceReadsItsOwnVariable) {
    ZeConsoleInstallPlatformHook();
    // Without a display an interface that falls back to its default order ends up on null, which
    // makes the expected name the same for each case on any machine.
    EnvironmentSetting display("DISPLAY", nullptr);
    EnvironmentSetting wayland("WAYLAND_DISPLAY", nullptr);
    PlatHeadlessSet(0);
    struct Case {
        PlatInterface which;
        const char* variable;
        void (*start)();
    };
    // Each start function does just enough to make its interface choose a back end. The video one
    // opens a missing file: the open returns null, yet the choice has been made and its name can
    // be read.
    const Case cases[] = {
        {PLAT_WINDOW, "ZE_WINDOW_DRIVER",
         [] {
             WNDCLASSEXA windowClass = {};
             windowClass.cbSize = sizeof windowClass;
             windowClass.lpfnWndProc = DefWindowProcA;
             windowClass.lpszClassName = "chooser test";
             EXPECT_NE(RegisterClassExA(&windowClass), 0);
             // The name is compared after this shutdown, so it has to outlast the window back end
             // itself.
             PlatWindowShutdown();
         }},
        {PLAT_D3D, "ZE_D3D_DRIVER",
         [] {
             IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
             ASSERT_NE(d3d, nullptr);
             d3d->Release();
         }},
        {PLAT_SOUND, "ZE_SOUND_DRIVER",
         [] {
             IDirectSound8* sound = nullptr;
             ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
             sound->Release();
         }},
        {PLAT_INPUT, "ZE_INPUT_DRIVER",
         [] {
             IDirectInput8A* input = nullptr;
             ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &input, nullptr), DI_OK);
             input->Release();
         }},
        {PLAT_VIDEO, "ZE_VIDEO_DRIVER", [] { EXPECT_EQ(BinkOpen("missing.bik", 0), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_STREQ(PlatBackEndVariable(c.which), c.variable);
        // Drops a name given by an earlier call, which would win over the variable under test.
        ASSERT_TRUE(PlatBackEndSelect(c.which, nullptr));
        ReportCapture reports;
        EnvironmentSetting variable(c.variable, "bogus");
        c.start();
        EXPECT_TRUE(reports.Has(std::string(c.variable) + " names no back end \"bogus\"")) << reports.All();
        EXPECT_STREQ(PlatBackEndName(c.which), "null");
    }
}

// A back end that the variable names and that cannot run is not replaced by another one: the start fails.
TEST(BackEndChooser, ADeviceNamedByTheVariableThatCannotRunIsNotReplaced) {
    ZeConsoleInstallPlatformHook();
    EnvironmentSetting display("DISPLAY", nullptr);
    EnvironmentSetting wayland("WAYLAND_DISPLAY", nullptr);
    // The gl back end needs a display, and both display variables are cleared above. Null could
    // run, but a named back end is not exchanged for it.
    EnvironmentSetting variable("ZE_D3D_DRIVER", "gl");
    PlatHeadlessSet(0);
    ASSERT_TRUE(PlatBackEndSelect(PLAT_D3D, nullptr));
    ReportCapture reports;
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    EXPECT_TRUE(reports.Has("Direct3D: the gl back end named by ZE_D3D_DRIVER cannot run here")) << reports.All();
    // Nothing started, so the name is empty rather than that of the back end that was refused.
    EXPECT_STREQ(PlatBackEndName(PLAT_D3D), "");
}

}  // namespace
