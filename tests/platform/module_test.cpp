// The module and folder stand-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/module.h"

namespace {

// Checks the path, program-name and folder calls of platform/module.h against fixed results. Each
// test stands alone, but the folder test changes the current folder of the whole process, so it
// saves the old one first and sets it again before its last checks.
TEST(Module, PathRemoveFileSpecCutsTheLastComponent) {
    struct Case {
        const char* in;
        const char* out;
        BOOL result;
    };
    const Case cases[] = {
        {"/usr/games/tamoquorvex", "/usr/games", 1},
        {"C:\\Games\\Tamo\\game.exe", "C:\\Games\\Tamo", 1},
        {"/tamoquorvex", "/", 1},
        {"/", "/", 0},
        {"game", "", 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        char path[64];
        strcpy(path, c.in);
        EXPECT_EQ(PathRemoveFileSpecA(path), c.result) << c.in;
        EXPECT_STREQ(path, c.out) << c.in;
    }
}

TEST(Module, ModuleFileNameIsTheProgramAndIsCutToFit) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(GetModuleHandleA(nullptr), path, MAX_PATH);
    ASSERT_GT(length, 0u);
    // The path has to end in the program's name: the place where the name is found must equal the
    // path's length less the name's.
    EXPECT_EQ(std::string(path).find("test_platform"), std::string(path).size() - strlen("test_platform"));
    char small[8];
    // A name that does not fit is cut: the call returns the whole buffer size, 8, and the text
    // keeps 7 characters and its terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(strlen(small), sizeof small - 1);
}

TEST(Module, CurrentFolderRoundTrips) {
    char before[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, before), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA("/"));
    char now[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, now);
    EXPECT_STREQ(now, "/");
    ASSERT_TRUE(SetCurrentDirectoryA(before));
    EXPECT_FALSE(SetCurrentDirectoryA("/no/such/folder"));
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
}

}  // namespace
