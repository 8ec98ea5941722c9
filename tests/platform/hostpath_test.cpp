#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/hostpath.h"
#include "platform/paths.h"
#include "platform/report.h"
#include "support/capture.h"

namespace {

std::vector<std::string> s_errors;

void CollectErrors(int level, const char*, int, const char* message) {
    if (level == PLAT_REPORT_ERROR) s_errors.emplace_back(message);
}

// A data folder and a user folder, both made the roots for the test.
class HostPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        s_errors.clear();
        PlatReportHookSet(CollectErrors);
    }
    void TearDown() override {
        PlatReportHookSet(nullptr);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    // -> the resolved path, or "" when refused or missing.
    std::string Resolve(const char* name, int mode) {
        char out[1024];
        return PlatPathResolve(name, mode, out, sizeof out) ? out : "";
    }
    TempDir data;
    TempDir user;
};

TEST_F(HostPathTest, ReadsMapSeparatorsAndLetterCase) {
    data.Write("Levels/Hub/Hub.ai2", "x");
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Levels/Hub/Hub.ai2", "Levels/Hub/Hub.ai2"},
        {"Levels\\Hub\\Hub.ai2", "Levels/Hub/Hub.ai2"},
        {"LEVELS\\HUB\\HUB.AI2", "Levels/Hub/Hub.ai2"},
        {"levels//hub/./HUB.ai2", "Levels/Hub/Hub.ai2"},
        {"levels\\other\\..\\hub\\hub.ai2", "Levels/Hub/Hub.ai2"},
        {"levels\\hub\\missing.ai2", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.name, PLAT_PATH_READ), c.expected[0] ? data.File(c.expected) : "") << c.name;
    EXPECT_TRUE(s_errors.empty());
}

TEST_F(HostPathTest, UserFolderIsSearchedBeforeDataFolder) {
    data.Write("stuff/general.par", "data");
    data.Write("stuff/only_data.par", "data");
    user.Write("Stuff/General.par", "user");
    EXPECT_EQ(Resolve("stuff\\general.par", PLAT_PATH_READ), user.File("Stuff/General.par"));
    EXPECT_EQ(Resolve("stuff\\only_data.par", PLAT_PATH_READ), data.File("stuff/only_data.par"));
}

// A file added to the user folder, or taken away, between two reads is seen by the second: with the
// folder just made (its change may share the clock's tick with the one that follows) and settled.
TEST_F(HostPathTest, AFileAddedOrRemovedBetweenReadsIsSeen) {
    data.Write("stuff/general.par", "data");
    for (bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled folder" : "folder just changed");
        TempDir fresh;
        PlatUserRootSet(fresh.Path().c_str());
        if (settled) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(Resolve("stuff\\general.par", PLAT_PATH_READ), data.File("stuff/general.par"));
        fresh.Write("STUFF/General.par", "user");
        EXPECT_EQ(Resolve("stuff\\general.par", PLAT_PATH_READ), fresh.File("STUFF/General.par"));
        ASSERT_EQ(remove(fresh.File("STUFF/General.par").c_str()), 0);
        ASSERT_EQ(remove(fresh.File("STUFF").c_str()), 0);
        EXPECT_EQ(Resolve("stuff\\general.par", PLAT_PATH_READ), data.File("stuff/general.par"));
    }
}

TEST_F(HostPathTest, EscapesAndAbsoluteNamesAreRefusedWithAReport) {
    data.Write("a/b.txt", "x");
    const char* refused[] = {"/etc/passwd", "\\etc\\passwd",    "C:\\game\\a.txt",
                             "..\\b.txt",   "a\\..\\..\\b.txt", "a/../../../etc/passwd"};
    for (const char* name : refused) {
        s_errors.clear();
        EXPECT_EQ(Resolve(name, PLAT_PATH_READ), "") << name;
        EXPECT_EQ(Resolve(name, PLAT_PATH_WRITE), "") << name;
        EXPECT_EQ(s_errors.size(), 2u) << name;
    }
}

TEST_F(HostPathTest, WritesGoToTheUserFolderAndMakeItsFolders) {
    data.Write("saves/tqv.bin", "old");
    EXPECT_EQ(Resolve("saves\\tqv.bin", PLAT_PATH_WRITE), user.File("saves/tqv.bin"));
    struct stat info;
    EXPECT_EQ(stat(user.File("saves").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    EXPECT_EQ(Resolve("dump\\deep\\er\\cub000_0.bmp", PLAT_PATH_WRITE), user.File("dump/deep/er/cub000_0.bmp"));
    EXPECT_EQ(stat(user.File("dump/deep/er").c_str(), &info), 0);

    // Existing folders and files are matched in any case rather than made twice.
    user.Write("Editor/Objects.dat", "x");
    EXPECT_EQ(Resolve("EDITOR\\objects.DAT", PLAT_PATH_WRITE), user.File("Editor/Objects.dat"));
    EXPECT_EQ(Resolve("editor\\new.dat", PLAT_PATH_WRITE), user.File("Editor/new.dat"));
}

// A data folder that is missing and one that is a plain file are each named for what they are; a user
// folder that is a plain file, or under one, cannot be written, and the reason says why.
TEST_F(HostPathTest, FoldersThatAreNotFoldersAreSaidToBeSo) {
    data.Write("plain", "x");
    struct Case {
        std::string data;
        const char* said;
    } cases[] = {{data.File("missing"), "does not exist"}, {data.File("plain"), "is not a folder"}};
    static std::string s_said;
    PlatReportHookSet([](int, const char*, int, const char* message) { s_said += message; });
    for (const Case& c : cases) {
        s_said.clear();
        PlatDataRootSet(c.data.c_str());
        PlatRootsReport();
        EXPECT_NE(s_said.find(c.said), std::string::npos) << s_said;
    }
    std::string reason;
    EXPECT_EQ(PlatUserRootWritable(&reason), 1);
    PlatUserRootSet(data.File("plain").c_str());
    EXPECT_EQ(PlatUserRootWritable(&reason), 0);
    EXPECT_EQ(reason, "it is not a folder");
    PlatUserRootSet(data.File("plain/under").c_str());
    EXPECT_EQ(PlatUserRootWritable(&reason), 0);
    EXPECT_NE(reason.find("cannot be made"), std::string::npos) << reason;
}

TEST_F(HostPathTest, SeveralCaseMatchesPickTheFirstInByteOrder) {
    data.Write("Tex/a.dds", "1");
    data.Write("TEX/a.dds", "2");
    EXPECT_EQ(Resolve("tex\\a.dds", PLAT_PATH_READ), data.File("TEX/a.dds"));
}

// Below a folder found in another letter case, a file named exactly as written is taken before its case
// variants; without one, the first in byte order.
TEST_F(HostPathTest, AFileAsWrittenWinsBelowAFolderFoundInAnotherCase) {
    data.Write("Maps/Hub.map", "1");
    data.Write("Maps/hub.map", "2");
    EXPECT_EQ(Resolve("maps\\hub.map", PLAT_PATH_READ), data.File("Maps/hub.map"));
    EXPECT_EQ(Resolve("maps\\HUB.map", PLAT_PATH_READ), data.File("Maps/Hub.map"));
}

TEST_F(HostPathTest, APathLongerThanTheOutputIsRefused) {
    data.Write("a.txt", "x");
    char small[8];
    EXPECT_EQ(PlatPathResolve("a.txt", PLAT_PATH_READ, small, sizeof small), 0);
    EXPECT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(PlatPathResolve(nullptr, PLAT_PATH_READ, small, sizeof small), 0);
    EXPECT_EQ(PlatPathResolve("", PLAT_PATH_READ, small, sizeof small), 0);
}

// Names from the command line are made absolute against the current folder before anything changes it.
TEST_F(HostPathTest, RelativeNamesAreMadeAbsoluteAgainstTheCurrentFolder) {
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = cwd;
    const struct {
        const char* name;
        std::string absolute;
    } cases[] = {
        {"mydata", here + "/mydata"},
        {"../up/pads.txt", here + "/../up/pads.txt"},
        {"/already/absolute", "/already/absolute"},
    };
    for (const auto& c : cases) {
        char out[1024];
        ASSERT_EQ(PlatPathAbsolute(c.name, out, sizeof out), 1) << c.name;
        EXPECT_EQ(out, c.absolute);
    }
    char small[8];
    EXPECT_EQ(PlatPathAbsolute("mydata", small, sizeof small), 0);
    EXPECT_EQ(PlatPathAbsolute("/already/absolute", small, sizeof small), 0);
    EXPECT_EQ(s_errors.size(), 2u);
}

// A whole regular file is read up to the limit, whatever size the look at it gave: files at and around the
// limit, and a file that reports no size but holds lines (as the kernel's own files do), which is read on
// until its end unless that passes the limit.
TEST_F(HostPathTest, RegularFilesAreReadWholeUpToTheLimit) {
    const size_t limit = 4096;
    const struct {
        size_t bytes;
        PlatReadResult result;
    } cases[] = {{0, PLAT_READ_OK},
                 {1, PLAT_READ_OK},
                 {limit - 1, PLAT_READ_OK},
                 {limit, PLAT_READ_OK},
                 {limit + 1, PLAT_READ_NOT_REGULAR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string bytes(c.bytes, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + i % 26);
        const std::string path = data.Write("file.bin", bytes);
        std::string text = "left over";
        EXPECT_EQ(PlatReadRegularFile(path.c_str(), limit, &text), c.result);
        EXPECT_EQ(text, c.result == PLAT_READ_OK ? bytes : "");
    }
    struct stat info;
    ASSERT_EQ(stat("/proc/self/status", &info), 0);
    ASSERT_EQ(info.st_size, 0) << "the kernel's file gives a size after all";
    std::string text;
    EXPECT_EQ(PlatReadRegularFile("/proc/self/status", limit, &text), PLAT_READ_OK);
    EXPECT_NE(text.find("Name:"), std::string::npos) << text;
    EXPECT_NE(text.find("VmPeak:"), std::string::npos) << "read only in part: " << text;
    EXPECT_EQ(PlatReadRegularFile("/proc/self/status", 16, &text), PLAT_READ_FAILED);
    EXPECT_EQ(text, "");
}

}  // namespace
