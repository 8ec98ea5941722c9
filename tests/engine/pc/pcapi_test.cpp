// The entry point: the command-line split, the language map, the window procedure and the pump, and
// the entry sequence with its failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zehooks.h"
#include "engine/pc/pcapi.h"
#include "engine/render/d3dcore.h"
#include "engine/pc/zeoptions.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/winreg.h"
#include "program_window.h"
#include "support/capture.h"

namespace {

// Gives the words that ZeCommandLineSplit finds. The split gets a writable copy that ends in a
// zero. Its count includes entry 0, which is kept for the program folder, so the words are read
// from entry 1: "one" gives a count of 2 and one word. They are copied into strings before the
// buffer goes out of scope.
std::vector<std::string> Split(const std::string& text, int capacity = ZE_ARG_LIST_SIZE) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    std::vector<char*> list(capacity, nullptr);
    const int count = ZeCommandLineSplit(buffer.data(), list.data(), capacity);
    std::vector<std::string> words;
    for (int i = 1; i < count; ++i) words.emplace_back(list[i]);
    return words;
}

TEST(CommandLine, SplitsAtSpacesWithoutQuoting) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Runs of spaces count as one break and trailing spaces add nothing, but a leading space gives
    // an empty first word. Quotes stay in the words as plain characters, and a tab does not
    // separate.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"-frames 300", {"-frames", "300"}},
        {"a  b", {"a", "b"}},
        {" a", {"", "a"}},
        {"a b  ", {"a", "b"}},
        {"\"two words\"", {"\"two", "words\""}},
        {"a\tb", {"a\tb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.words) << "\"" << c.text << "\"";
}

TEST(CommandLine, MoreWordsThanTheListHoldsAreCutWithOneWarning) {
    std::string text;
    // Makes w0 to w149. The list takes 107 of them, so the last one kept is w106, and the 43 that
    // are dropped share a single warning.
    for (int i = 0; i < 150; ++i) text += std::string("w").append(std::to_string(i)) + " ";
    ReportCapture capture;
    const std::vector<std::string> words = Split(text);
    ASSERT_EQ(words.size(), static_cast<size_t>(ZE_ARG_MAX));
    EXPECT_EQ(words.back(), "w106");
    EXPECT_EQ(capture.Count("more than 107 arguments"), 1);
}

TEST(Language, WindowsLanguageIdsMapToTheSevenLanguages) {
    // The whole id is compared, not just its primary language part: 0x406 is Danish, but a bare 6
    // falls back to 0, English. British English, 0x809, gets 0 too.
    const std::pair<uint32_t, int> cases[] = {
        {0x409, 0}, {0x40C, 1}, {0x407, 2}, {0x410, 3}, {0x40A, 4}, {0x406, 5}, {0x413, 6},
        {0x809, 0}, {0, 0},     {6, 0},     {0xFFFFFFFF, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ZeLanguageFromId(c.first), c.second) << std::hex << c.first;
}

// The window procedure writes the globals ze_quit_flag and WindowActive, so they are set to their
// running values before each test and put back after it, and no test sees what another one left.
class WindowProcedureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramWindowCreate(&window));
        ze_quit_flag = 0;
        WindowActive = 1;
    }
    void TearDown() override {
        PlatWindowShutdown();
        ze_quit_flag = 0;
        WindowActive = 1;
    }
    HWND window = nullptr;
};

TEST_F(WindowProcedureTest, MessagesSetTheStateTheLoopsRead) {
    struct Case {
        UINT message;
        WPARAM wParam;
        LRESULT result;
        int active;
    };
    // The order of the rows matters, since WindowActive carries over from one to the next. The
    // fourth row leaves it at 1, and the rows after it show that their messages do not touch it.
    const Case cases[] = {
        {WM_ACTIVATE, WA_INACTIVE, 0, 0},
        {WM_ACTIVATE, WA_ACTIVE, 0, 1},
        {WM_ACTIVATE, 0x00010000, 0, 0},  // only the low word counts
        {WM_ACTIVATE, 2, 0, 1},
        {WM_SIZE, 0, 0, 1},
        {WM_KEYDOWN, VK_SPACE, 0, 1},
        {WM_SYSKEYDOWN, VK_F10, 1, 1},  // Alt and F10 open no system menu
        {WM_SETCURSOR, 0, 0, 1},
        {WM_CREATE, 0, 0, 1},  // anything else: the default procedure
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeWndProc(window, c.message, c.wParam, 0), c.result) << std::hex << c.message;
        EXPECT_EQ(WindowActive, c.active) << std::hex << c.message;
    }
    // SetCursor returns the cursor it replaces, so a null result means that none was set.
    EXPECT_EQ(SetCursor(nullptr), nullptr);  // WM_SETCURSOR hid the cursor
    EXPECT_EQ(ze_quit_flag, 0);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(WindowProcedureTest, CloseSetsTheQuitFlagAndThePumpReportsQuitOnce) {
    // The pump returns 1 for "go on" and 0 when it has met the quit message.
    EXPECT_EQ(ZePumpMessages(), 1);  // empty queue
    // The activation is posted ahead of the close, so its effect on WindowActive shows that the
    // pump works through the queue in order before it reports the quit.
    PostMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ZePumpMessages(), 0);
    EXPECT_EQ(WindowActive, 0);  // the messages before the quit were dispatched
    EXPECT_EQ(ze_quit_flag, 1);
    EXPECT_FALSE(IsWindow(window));
    // The pass before took the quit message off the queue, so this one finds nothing and returns 1
    // again. A loop gets the 0 only once and must act on it then.
    EXPECT_EQ(ZePumpMessages(), 1);
}

TEST_F(WindowProcedureTest, DestroyAloneAlsoQuits) {
    // The procedure is called directly, without a close before it: the destroy message is enough
    // to set the flag and to queue the quit that the pump then reports.
    EXPECT_EQ(ZeWndProc(window, WM_DESTROY, 0, 0), 0);
    EXPECT_EQ(ze_quit_flag, 1);
    EXPECT_EQ(ZePumpMessages(), 0);
}

// The entry sequence against a main routine that looks at what it was given.
struct EntryObservation {
    int calls = 0;
    std::vector<std::string> arguments;
    std::string folder;
    int clientWidth = 0, clientHeight = 0;
    // -1 is neither a language index nor a value of the given flag, so a main routine that never
    // ran cannot pass for one that saw 0.
    int language = -1;
    int languageGiven = -1;
    int status = 0;  // what the main routine returns
};
EntryObservation g_entry;

// Notes the state as the game's main routine would find it. This has to happen during the run,
// because the window is gone once the entry point returns. The arguments are appended and the
// calls counted up, so a test with several runs sees the sum of them.
int ObservingMain(int count, char** list) {
    ++g_entry.calls;
    // A std::string must not be made from a null pointer, so a null entry is noted as text.
    for (int i = 0; i < count; ++i) g_entry.arguments.emplace_back(list[i] ? list[i] : "(null)");
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    g_entry.folder = folder;
    RECT client = {};
    GetClientRect(ze_hwnd, &client);
    g_entry.clientWidth = client.right;
    g_entry.clientHeight = client.bottom;
    g_entry.language = LanguageIndex;
    g_entry.languageGiven = LanguageGiven;
    return g_entry.status;
}

// Gives each test a user folder of its own, where the registry file is read and written, and
// ObservingMain as the main routine. SetUp only prepares the options member; a test changes it as
// it needs and then hands it over with ZeOptionsSet before the run.
class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_entry = EntryObservation{};
        ZeConsoleInstallPlatformHook();
        PlatUserRootSet(dir.Path().c_str());
        GetCurrentDirectoryA(MAX_PATH, startFolder);
        ZeOptionsDefaults(&options);
        options.headless = 1;
        ZeHookIndex hooks{};
        hooks.entry.gameMain = ObservingMain;
        ZeHooksInstall(hooks);
        LanguageIndex = 0;
    }
    void TearDown() override {
        // A run makes the program folder the current one, so the folder noted in SetUp is put
        // back.
        SetCurrentDirectoryA(startFolder);
        PlatUserRootSet(nullptr);
        PlatDataRootSet(nullptr);
        ZeOptionsDefaults(&options);
        // The options are global as well: without this, the headless setting and a test's language
        // would reach later tests.
        ZeOptionsSet(&options);
        ZeHooksReset();
        LanguageIndex = 0;
    }
    TempDir dir;
    char startFolder[MAX_PATH];
    ZeOptions options;
};

TEST_F(EntryTest, HandsTheArgumentsWithTheProgramFolderFirst) {
    // 0x407 is the Windows id for German, which maps to language 2.
    dir.Write(PlatRegistryFileName(), "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:00000407\n");
    options.windowWidth = 640;
    options.windowHeight = 480;
    ZeOptionsSet(&options);
    char commandLine[] = "-frames  5 extra";
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT), 0);
    ASSERT_EQ(g_entry.calls, 1);
    // Entry 0 is the program folder, not the name of the program. The doubled space after -frames
    // adds no empty word.
    EXPECT_EQ(g_entry.arguments, (std::vector<std::string>{ZeProgramPath, "-frames", "5", "extra"}));
    EXPECT_EQ(g_entry.folder, ZeProgramPath);
    // rfind with position 0 looks only at the start of the string, so this checks that the
    // module's name begins with the program folder and a slash.
    EXPECT_EQ(std::string(ZeModuleFileName).rfind(std::string(ZeProgramPath) + "/", 0), 0u);
    EXPECT_EQ(g_entry.clientWidth, 640);
    EXPECT_EQ(g_entry.clientHeight, 480);
    EXPECT_EQ(g_entry.language, 2);  // German from the registry
    EXPECT_EQ(ze_hwnd, nullptr);     // the window is gone after the clean-up
}

TEST_F(EntryTest, TheMainRoutinesResultIsTheProgramsStatus) {
    ZeOptionsSet(&options);
    char program[] = "prog";
    char* argv[] = {program};
    for (int status : {0, 1, 3}) {
        // The status travels through g_entry: ObservingMain returns it and ZeEntryRun must hand it
        // on unchanged.
        g_entry.status = status;
        EXPECT_EQ(ZeEntryRun(1, argv, SW_SHOWDEFAULT), status);
    }
    ReportCapture capture;
    // With the hooks reset there is no main routine to call. The run then reports that and returns
    // 1.
    ZeHooksReset();
    EXPECT_EQ(ZeEntryRun(1, argv, SW_SHOWDEFAULT), 1);
    EXPECT_TRUE(capture.Has("no main routine was handed to the entry point"));
}

TEST_F(EntryTest, LanguageOptionOverridesTheRegistry) {
    dir.Write(PlatRegistryFileName(), "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:00000407\n");
    // The registry asks for 2 and the option for 6; the option wins.
    options.language = 6;
    ZeOptionsSet(&options);
    char program[] = "prog";
    char* argv[] = {program};
    ZeEntryRun(1, argv, SW_SHOWDEFAULT);
    EXPECT_EQ(g_entry.language, 6);
    EXPECT_EQ(g_entry.arguments.size(), 1u);
}

TEST_F(EntryTest, ARunKnowsWhetherItWasGivenItsLanguage) {
    char program[] = "prog";
    char* argv[] = {program};
    struct Case {
        const char* registry;
        int option, language, given;
    } cases[] = {
        {nullptr, -1, 0, 0},
        {"[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:00000410\n", -1, 3, 1},
        {"[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=\"x\"\n", -1, 0, 0},
        // A number that does not fit 32 bits is not read: the language is chosen as on a first run.
        {"[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:99999999999999999999\n", -1, 0, 0},
        // An id the game does not know plays English, and says so.
        {"[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:00000999\n", -1, 0, 1},
        {nullptr, 4, 4, 1},
    };
    // The given flag is 1 when an option or a stored number decided the language, even a number
    // that falls back to English, like 0x999. A value of the wrong type or one too large counts as
    // no value at all.
    for (const Case& c : cases) {
        // Takes away the file of the row before, so that a row without registry text really runs
        // without one.
        unlink(dir.File(PlatRegistryFileName()).c_str());
        if (c.registry) dir.Write(PlatRegistryFileName(), c.registry);
        options.language = c.option;
        ZeOptionsSet(&options);
        // No row expects 5, so a run that failed to set the index afresh would show up.
        LanguageIndex = 5;  // what an earlier run left
        ReportCapture capture;
        ZeEntryRun(1, argv, SW_SHOWDEFAULT);
        EXPECT_EQ(g_entry.language, c.language) << (c.registry ? c.registry : "no registry");
        EXPECT_EQ(g_entry.languageGiven, c.given) << (c.registry ? c.registry : "no registry");
        // Only the row with 0x999 may bring the warning. The values that cannot be read are passed
        // over without it.
        EXPECT_EQ(capture.Has("is no language id the game knows"), c.registry && strstr(c.registry, "dword:00000999"))
            << capture.All();
    }
}

TEST_F(EntryTest, AStoredLanguageIsTheNextRunsLanguage) {
    for (int index = 0; index < 7; ++index) {
        // The language option stays at its default of -1, so the run has nothing but the stored
        // value to go by.
        ASSERT_EQ(ZeLanguageStore(index), 1);
        ZeOptionsSet(&options);
        char program[] = "prog";
        char* argv[] = {program};
        ZeEntryRun(1, argv, SW_SHOWDEFAULT);
        EXPECT_EQ(g_entry.language, index);
    }
    // The last index, 6, is stored as 0x413. The file holds a single value after seven stores, so
    // each store replaced the one before.
    EXPECT_EQ(TempDir::Read(dir.File(PlatRegistryFileName())),
              "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:00000413\n");
    ReportCapture capture;
    EXPECT_EQ(ZeLanguageStore(7), 0);
    // The user folder is now a plain file, so no registry file can be made below it and the store
    // fails with a report. The 7 above is refused for its range.
    PlatUserRootSet(dir.Write("plain", "x").c_str());
    EXPECT_EQ(ZeLanguageStore(1), 0);
    EXPECT_TRUE(capture.Has("language 1 was not stored"));
}

TEST_F(EntryTest, RegistrationAndCreationFailuresShowTheirBoxAndSkipTheGame) {
    ZeOptionsSet(&options);
    struct Case {
        int failure;
        const char* text;
    };
    for (const Case& c : {Case{PLAT_WINDOW_FAIL_REGISTER, "Window Registration Failed!"},
                          Case{PLAT_WINDOW_FAIL_CREATE, "Window Creation Failed!"}}) {
        ReportCapture capture;
        PlatWindowShutdown();
        // The failure is asked for again in each pass, after the window layer was shut down, and
        // hits the next registration or creation.
        PlatWindowFailNext(c.failure);
        char commandLine[] = "";
        EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOWDEFAULT), 1);  // the program failed
        // The count runs over both passes, so 0 means that neither failure reached the main
        // routine.
        EXPECT_EQ(g_entry.calls, 0);
        EXPECT_TRUE(capture.Has(std::string("Error! - ") + c.text)) << capture.All();
    }
}

}  // namespace

// The entry point installs the window fit: a windowed resolution of 800 x 600 moves the window to that
// client area, and the device's back buffer takes its size from the window.
struct ResolutionObservation {
    RECT client;
    UINT backBufferWidth, backBufferHeight;
};
ResolutionObservation g_resolution;

// Runs as the game's main routine, when the window exists. The sizes are noted before the core is
// released, and a failed start of the device gives 1, which the test sees as the status of the
// run.
int ResolutionMain(int, char**) {
    if (!ZeD3DCoreInit()) return 1;
    ZeD3DSetResolution(800, 600, 0, 1);
    GetClientRect(ze_hwnd, &g_resolution.client);
    g_resolution.backBufferWidth = ZeD3DCoreGet()->presentation.BackBufferWidth;
    g_resolution.backBufferHeight = ZeD3DCoreGet()->presentation.BackBufferHeight;
    ZeD3DCoreRelease();
    return 0;
}

TEST_F(EntryTest, AWindowedResolutionGivesItsClientAreaAndBackBuffer) {
    ZeOptionsSet(&options);
    ZeHookIndex hooks{};
    hooks.entry.gameMain = ResolutionMain;
    // Replaces the fixture's ObservingMain, so g_entry stays as SetUp left it.
    ZeHooksInstall(hooks);
    g_resolution = ResolutionObservation{};
    char program[] = "prog";
    char* argv[] = {program};
    ReportCapture quiet;
    ASSERT_EQ(ZeEntryRun(1, argv, SW_SHOWDEFAULT), 0) << quiet.All();
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    EXPECT_EQ(g_resolution.client.right, 800);
    EXPECT_EQ(g_resolution.client.bottom, 600);
    EXPECT_EQ(g_resolution.backBufferWidth, 800u);
    EXPECT_EQ(g_resolution.backBufferHeight, 600u);
}
