#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <iterator>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zedir.h"
#include "engine/core/zefile.h"
#include "engine/core/zefile_pc.h"
#include "platform/paths.h"
#include "platform/report.h"
#include "support/blocks.h"
#include "support/capture.h"
#include "support/file_calls.h"

namespace {

std::string Pattern(int size, int seed) {
    std::string bytes(size, 0);
    for (int i = 0; i < size; ++i) bytes[i] = (char)((i * 7 + seed * 31 + i / 251) & 0xFF);
    return bytes;
}

// Data and user folders of their own, reports captured, the layer's settings back at their defaults.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        ZeConsoleEchoSet(0);
        ZeConsoleInstallPlatformHook();
    }
    void TearDown() override {
        ZePcFileFailSet(ZE_PC_FAIL_READ | ZE_PC_FAIL_SEEK | ZE_PC_FAIL_CLOSE | ZE_PC_FAIL_WRITE, 0);
        ZeFileSetBufferedReads(0);
        ZeFileSetCurrentDir("");
        PlatReportHookSet(nullptr);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    std::string Load(const char* name, int bufferSize = 1 << 16) {
        std::string buffer(bufferSize, 0);
        int loaded = ZeFileLoadBuffer(name, buffer.data(), bufferSize);
        return buffer.substr(0, loaded);
    }
    TempDir data;
    TempDir user;
    ReportCapture capture;
};

TEST_F(FilesTest, PathBuildingTable) {
    struct Case {
        const char* currentDir;
        const char* name;
        const char* expected;  // null: refused
    } cases[] = {
        {"", "levels/Hub/hub.ai2", "levels\\Hub\\hub.ai2"},
        {"", "A\\B\\..\\C", "A\\C"},
        {"", "A/B/../../C", "C"},
        {"", "A\\B\\..", "A\\"},
        {"", "A\\\\B\\..\\..\\C", "C"},
        {"saves", "tqv.bin", "saves\\tqv.bin"},
        {"saves/", "..\\tqv.bin", "tqv.bin"},
        {"", "\\abs\\name", "\\abs\\name"},
        {"", "..\\X", nullptr},
        {"", "A\\..\\..\\X", nullptr},
        {"", "C:\\..\\X", nullptr},
        {"saves", "..\\..\\X", nullptr},
    };
    for (const Case& c : cases) {
        ZeFileSetCurrentDir(c.currentDir);
        capture.Clear();
        char out[ZE_FILE_PATH_MAX];
        int built = ZeFileBuildPath(c.name, out, sizeof out);
        EXPECT_EQ(built, c.expected ? 1 : 0) << c.name;
        if (c.expected && built) {
            EXPECT_STREQ(out, c.expected);
        }
        if (!c.expected) {
            EXPECT_TRUE(capture.Has("\\..\\ without prior \\")) << c.name;
        }
    }
    ZeFileSetCurrentDir("");
    char out[ZE_FILE_PATH_MAX];
    EXPECT_EQ(ZeFileBuildPath(std::string(ZE_FILE_PATH_MAX, 'a').c_str(), out, sizeof out), 0);
    EXPECT_EQ(ZeFileBuildPath(std::string(ZE_FILE_PATH_MAX - 1, 'a').c_str(), out, sizeof out), 1);
}

TEST_F(FilesTest, NamesOpenTheSameFileWhateverTheirSeparatorsAndCase) {
    data.Write("Levels/Hub/Hub.txt", "hub");
    EXPECT_EQ(Load("levels/hub/hub.txt"), "hub");
    EXPECT_EQ(Load("LEVELS\\HUB\\HUB.TXT"), "hub");
    ZeFileSetCurrentDir("LEVELS");
    EXPECT_EQ(Load("hub\\Hub.txt"), "hub");
}

TEST_F(FilesTest, EscapingNamesAreRefusedWithAReport) {
    for (const char* name : {"..\\secret.txt", "/etc/passwd", "C:\\secret.txt"}) {
        capture.Clear();
        EXPECT_EQ(ZeFileOpen(name, ZE_FILE_READ), 0) << name;
        EXPECT_EQ(ZeFileOpen(name, ZE_FILE_WRITE), 0) << name;
        EXPECT_TRUE(capture.Has("ZEERROR")) << name;
    }
}

TEST_F(FilesTest, CurrentDirectoryRoundTrips) {
    char text[ZE_FILE_PATH_MAX];
    ZeFileSetCurrentDir("saves");
    ZeFileGetCurrentDir(text);
    EXPECT_STREQ(text, "saves\\");
    ZeFileSetCurrentDir(text);
    ZeFileGetCurrentDir(text);
    EXPECT_STREQ(text, "saves\\");
    EXPECT_TRUE(capture.Has("Current directory set to: "));
    ZeFileSetCurrentDir("");
    ZeFileGetCurrentDir(text);
    EXPECT_STREQ(text, "");
}

TEST_F(FilesTest, EmptyMemoryFileWithNoBytesReadsAndWritesNothing) {
    ZeFileHandle h = ZeMemFileOpen(nullptr, 0);
    ASSERT_NE(h, 0);
    char out[4] = {};
    EXPECT_EQ(ZeFileRead(h, out, 4), 0);
    EXPECT_EQ(ZeFileWrite(h, out, 4), 0);
    ZeFileClose(h);
}

TEST_F(FilesTest, MemoryFileReadsWritesAndSeeks) {
    char bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ZeFileHandle h = ZeMemFileOpen(bytes, sizeof bytes);
    ASSERT_GE(h, ZE_FILE_MEMORY_FIRST);
    ASSERT_LT(h, ZE_FILE_ARCHIVE_FIRST);
    EXPECT_EQ(ZeFileSize(h), 10);
    EXPECT_EQ(ZeFileSeek(h, 0, 2), 10);
    EXPECT_EQ(ZeFileSeek(h, 3, 2), 7);
    EXPECT_EQ(ZeFileSeek(h, 3, 9), 7);  // any other whence counts as 2
    EXPECT_EQ(ZeFileSeek(h, 5, 0), 5);
    char out[20] = {};
    EXPECT_EQ(ZeFileRead(h, out, 20), 5);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(ZeFilePos(h), 10);
    EXPECT_EQ(ZeFileSeek(h, -4, 1), 6);

    // Outside [start, end] is refused and the cursor stays.
    for (auto [offset, whence] : {std::pair{11, 0}, {-1, 0}, {5, 1}, {-7, 1}, {-1, 2}, {11, 2}, {INT_MIN, 2}}) {
        capture.Clear();
        EXPECT_LT(ZeFileSeek(h, offset, whence), 0) << offset << " " << whence;
        EXPECT_TRUE(capture.Has("outside the memory file"));
        EXPECT_EQ(ZeFilePos(h), 6);
    }
    EXPECT_EQ(ZeFileWrite(h, "abcdefgh", 8), 4);
    EXPECT_EQ(std::string(bytes + 6, 4), "abcd");
    EXPECT_EQ(ZeFileClose(h), 1);
    EXPECT_EQ(ZeFileRead(h, out, 1), -1);
}

TEST_F(FilesTest, WhenceTwoMeansBackFromTheEndForHostFilesToo) {
    data.Write("ten.bin", "0123456789");
    for (int buffered : {0, 1}) {
        ZeFileSetBufferedReads(buffered);
        ZeFileHandle h = ZeFileOpen("ten.bin", ZE_FILE_READ);
        ASSERT_NE(h, 0);
        EXPECT_EQ(ZeFileSeek(h, 3, 2), 7) << buffered;
        char tail[4] = {};
        EXPECT_EQ(ZeFileRead(h, tail, 4), 3) << buffered;
        EXPECT_STREQ(tail, "789");
        EXPECT_EQ(ZeFileSeek(h, 4, 0), 4);
        EXPECT_EQ(ZeFileSeek(h, 2, 1), 6);
        EXPECT_EQ(ZeFilePos(h), 6);
        char c = 0;
        EXPECT_EQ(ZeFileRead(h, &c, 1), 1);
        EXPECT_EQ(c, '6');
        ZeFileClose(h);
    }
}

TEST_F(FilesTest, EveryHostSlotMeasuresItsSizeAndRunningOutIsReported) {
    std::vector<ZeFileHandle> handles;
    for (int i = 0; i < ZE_FILE_HOST_RECORDS; ++i) {
        std::string name = std::string("f").append(std::to_string(i));
        data.Write(name, std::string(i + 1, 'x'));
        handles.push_back(ZeFileOpen(name.c_str(), ZE_FILE_READ));
        ASSERT_NE(handles.back(), 0);
        EXPECT_EQ(ZeFileSize(handles.back()), i + 1) << "slot " << i;
    }
    EXPECT_EQ(ZeFileOpen("f0", ZE_FILE_READ), 0);
    EXPECT_TRUE(capture.Has("No free file slots"));
    for (ZeFileHandle h : handles) EXPECT_EQ(ZeFileClose(h), 1);
}

TEST_F(FilesTest, BufferedFilesShareFourReadBuffersLeastRecentlyTakenFirst) {
    ZeFileSetBufferedReads(1);
    const int kFiles = 5, kSize = 5000;
    ZeFileHandle handles[kFiles];
    for (int i = 0; i < kFiles; ++i) {
        std::string name = std::string("b").append(std::to_string(i));
        data.Write(name, Pattern(kSize, i));
        handles[i] = ZeFileOpen(name.c_str(), ZE_FILE_READ);
        ASSERT_NE(handles[i], 0);
    }
    std::string got[kFiles];
    char chunk[700];
    for (int round = 0; round * 700 < kSize + 700; ++round) {
        for (int i = 0; i < kFiles; ++i) {
            int n = ZeFileRead(handles[i], chunk, sizeof chunk);
            ASSERT_GE(n, 0);
            got[i].append(chunk, n);
        }
    }
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(got[i], Pattern(kSize, i)) << "file " << i;
    // A seek back inside a window whose buffer was taken away refills it.
    EXPECT_EQ(ZeFileSeek(handles[0], 100, 0), 100);
    EXPECT_EQ(ZeFileRead(handles[0], chunk, 10), 10);
    EXPECT_EQ(std::string(chunk, 10), Pattern(kSize, 0).substr(100, 10));
    for (ZeFileHandle h : handles) ZeFileClose(h);
}

TEST_F(FilesTest, TwoThreadsShareTheHandleTablesAndReadBuffers) {
    ZeFileSetBufferedReads(1);
    for (int i = 0; i < 6; ++i) data.Write(std::string("t").append(std::to_string(i)), Pattern(3000, i));
    auto reader = [](int first, int* failures) {
        for (int round = 0; round < 40; ++round) {
            int i = first + round % 3;
            std::string name = std::string("t").append(std::to_string(i));
            ZeFileHandle h = ZeFileOpen(name.c_str(), ZE_FILE_READ);
            std::string got(3000, 0);
            for (int at = 0; h && at < 3000; at += 500) ZeFileRead(h, got.data() + at, 500);
            char bytes[16];
            ZeFileHandle memory = ZeMemFileOpen(bytes, sizeof bytes);
            if (!h || !memory || got != Pattern(3000, i)) ++*failures;
            ZeFileClose(memory);
            ZeFileClose(h);
        }
    };
    int failures[2] = {0, 0};
    std::thread other(reader, 3, &failures[1]);
    reader(0, &failures[0]);
    other.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
}

TEST_F(FilesTest, TaggedBlocksNest) {
    std::string image = Block("ROOT", Block("CHLD", "abcd") + Block("CHLD", "0123456789", true, -18) +
                                          Block("LAST", "")) +
                        Block("NEXT", "zz");
    ZeFileHandle h = ZeMemFileOpen(image.data(), (int)image.size());
    EXPECT_EQ(ZeFileBeginBlkRead(h, BlockTag("ROOT")), BlockTag("ROOT"));
    EXPECT_EQ(ZeFileBeginBlkRead(h, BlockTag("CHLD")), BlockTag("CHLD"));
    ZeFileendBlockRead(h);  // nothing of it read: skipped
    EXPECT_EQ(ZeFilePos(h), 20);
    EXPECT_EQ(ZeFileBeginBlkRead(h, 0), BlockTag("CHLD"));  // size -18 is read as 18
    char bytes[12];
    ZeFileRead(h, bytes, 12);  // two bytes past its end
    capture.Clear();
    ZeFileendBlockRead(h);
    EXPECT_TRUE(capture.Has("ZeFileendBlockRead : read past end of block"));
    EXPECT_EQ(ZeFilePos(h), 38);
    capture.Clear();
    EXPECT_EQ(ZeFileBeginBlkRead(h, BlockTag("CHLD")), BlockTag("LAST"));  // entered, with a report
    EXPECT_TRUE(capture.Has("ZeFileBeginBlkRead : Block header mismatch!"));
    ZeFileendBlockRead(h);
    EXPECT_EQ(ZeFileBeginBlkRead(h, 0), 0);  // the end of ROOT: nothing pushed
    ZeFileendBlockRead(h);                   // so this ends ROOT
    EXPECT_EQ(ZeFilePos(h), 46);
    EXPECT_EQ(ZeFileBeginBlkRead(h, 0), BlockTag("NEXT"));
    ZeFileendBlockRead(h);
    EXPECT_EQ(ZeFileBeginBlkRead(h, 0), 0);  // the end of the file
    capture.Clear();
    ZeFileendBlockRead(h);
    EXPECT_TRUE(capture.Has("no block is open"));
    ZeFileClose(h);
}

TEST_F(FilesTest, InconsistentBlocksAreRefused) {
    struct Case {
        const char* what;
        std::string image;
        int depth;  // blocks begun before the bad one
        const char* report;
    } cases[] = {
        {"size below 8", Block("ROOT", "abcd", true, 4), 0, "Bad block size 4"},
        {"negative below 8", Block("ROOT", "abcd", true, -7), 0, "Bad block size -7"},
        {"INT_MIN", Block("ROOT", "abcd", true, INT_MIN), 0, "Bad block size"},
        {"past the file", Block("ROOT", "abcd", true, 400), 0, "runs past its file"},
        {"child past parent", Block("ROOT", Block("CHLD", "abcdefgh", true, 24)), 1, "runs past its parent"},
        {"truncated header", Block("ROOT", "abcd"), 1, "Truncated block header"},
        {"no tag", std::string(4, 0) + Block("ROOT", "").substr(4), 0, "Block without a tag"},
    };
    for (Case& c : cases) {
        ZeFileHandle h = ZeMemFileOpen(c.image.data(), (int)c.image.size());
        for (int i = 0; i < c.depth; ++i) ASSERT_NE(ZeFileBeginBlkRead(h, 0), 0) << c.what;
        capture.Clear();
        EXPECT_EQ(ZeFileBeginBlkRead(h, 0), 0) << c.what;
        EXPECT_TRUE(capture.Has(c.report)) << c.what << ": " << capture.All();
        for (int i = 0; i < c.depth; ++i) ZeFileendBlockRead(h);
        capture.Clear();
        ZeFileendBlockRead(h);  // nothing of the bad block stayed on the stack
        EXPECT_TRUE(capture.Has("no block is open")) << c.what;
        ZeFileClose(h);
    }
}

TEST_F(FilesTest, BlockStackDepthIsChecked) {
    const int kNested = ZE_FILE_BLOCK_STACK + 4;
    std::string image;
    for (int i = 0; i < kNested; ++i) {
        int32_t header[2] = {BlockTag("NEST"), 8 * (kNested - i)};
        image.append(reinterpret_cast<const char*>(header), 8);
    }
    ZeFileHandle h = ZeMemFileOpen(image.data(), (int)image.size());
    int entered = 0;
    while (ZeFileBeginBlkRead(h, 0)) ++entered;
    EXPECT_EQ(entered, ZE_FILE_BLOCK_STACK - 1);
    EXPECT_TRUE(capture.Has("Block stack full"));
    for (int i = 0; i < entered; ++i) ZeFileendBlockRead(h);
    EXPECT_EQ(ZeFilePos(h), (int)image.size());
    ZeFileClose(h);
}

TEST_F(FilesTest, WholeFileLoads) {
    data.Write("a.bin", Pattern(3000, 1));
    data.Write("empty.bin", "");
    EXPECT_EQ(Load("a.bin", 3000), Pattern(3000, 1));
    EXPECT_TRUE(capture.Has("ZeFileLoadBuffer \"a.bin\" to"));
    EXPECT_EQ(Load("empty.bin"), "");
    capture.Clear();
    EXPECT_EQ(Load("missing.bin"), "");
    EXPECT_FALSE(capture.Has("ZEERROR"));
    // One byte short: nothing loaded, reported, and the file is closed again (else the slots run out).
    for (int i = 0; i < ZE_FILE_HOST_RECORDS + 4; ++i) EXPECT_EQ(Load("a.bin", 2999), "");
    EXPECT_TRUE(capture.Has("too small"));
    EXPECT_EQ(Load("a.bin", 3000).size(), 3000u);
}

TEST_F(FilesTest, RetriesEndInTheFailureResult) {
    data.Write("a.bin", "abcdef");
    ZePcFileFailSet(ZE_PC_FAIL_READ, 2);  // recovers
    EXPECT_EQ(Load("a.bin"), "abcdef");
    EXPECT_EQ(capture.Count("ZeFileLoadBuffer - recoverable read failure - retrying"), 2);

    capture.Clear();
    ZePcFileFailSet(ZE_PC_FAIL_READ, -1);  // never recovers
    EXPECT_EQ(Load("a.bin"), "");
    EXPECT_EQ(capture.Count("ZeFileLoadBuffer - recoverable read failure - retrying"), ZE_FILE_RETRIES);
    EXPECT_TRUE(capture.Has("ZeFileLoadBuffer - cannot read \"a.bin\""));
    ZePcFileFailSet(ZE_PC_FAIL_READ, 0);

    capture.Clear();
    ZePcFileFailSet(ZE_PC_FAIL_SEEK, -1);
    EXPECT_EQ(ZeFileOpen("a.bin", ZE_FILE_READ), 0);
    EXPECT_EQ(capture.Count("ZeFileOpen - size seek failed - retrying"), ZE_FILE_RETRIES);
    ZePcFileFailSet(ZE_PC_FAIL_SEEK, 0);

    capture.Clear();
    ZeFileHandle h = ZeFileOpen("out.bin", ZE_FILE_WRITE);
    ASSERT_NE(h, 0);
    ZePcFileFailSet(ZE_PC_FAIL_CLOSE, -1);
    EXPECT_EQ(ZeFileClose(h), 0);
    EXPECT_EQ(capture.Count("ZEERROR: File: src/engine/core/zefile.cpp"), ZE_FILE_RETRIES);
    ZePcFileFailSet(ZE_PC_FAIL_CLOSE, 0);
    EXPECT_FALSE(std::filesystem::exists(user.File("out.bin")));
    // The slot was given back.
    for (int i = 0; i < ZE_FILE_HOST_RECORDS + 1; ++i) {
        h = ZeFileOpen("a.bin", ZE_FILE_READ);
        ASSERT_NE(h, 0);
        ZeFileClose(h);
    }
}

TEST_F(FilesTest, WritesReplaceTheOldFileOnlyWhenComplete) {
    user.Write("saves/tqv.bin", "old");
    ZeFileHandle h = ZeFileOpen("saves\\tqv.bin", ZE_FILE_WRITE);
    ASSERT_NE(h, 0);
    EXPECT_EQ(ZeFileSize(h), 0);
    EXPECT_EQ(ZeFileWrite(h, "new!", 4), 4);
    EXPECT_EQ(TempDir::Read(user.File("saves/tqv.bin")), "old");
    EXPECT_EQ(ZeFileClose(h), 1);
    EXPECT_EQ(TempDir::Read(user.File("saves/tqv.bin")), "new!");

    h = ZeFileOpen("saves\\tqv.bin", ZE_FILE_WRITE);
    ZeFileWrite(h, "ne", 2);
    ZePcFileFailSet(ZE_PC_FAIL_WRITE, 1);
    EXPECT_EQ(ZeFileWrite(h, "w2", 2), 0);
    EXPECT_EQ(ZeFileClose(h), 0);
    EXPECT_TRUE(capture.Has("the old file is kept"));
    EXPECT_EQ(TempDir::Read(user.File("saves/tqv.bin")), "new!");
    int entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(user.File("saves"))) entries += entry.exists();
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

// A level load opens hundreds of files: their opens and closes are traced only when asked for, so that a
// load where nothing went wrong says little. A failed open is always traced.
TEST_F(FilesTest, OpensAndClosesAreTracedOnlyWhenAskedForAndFailedOpensAlways) {
    user.Write("a.bin", "a");
    for (int traced : {0, 1}) {
        SCOPED_TRACE(traced);
        ZeFileSetOpenTraces(traced);
        capture.Clear();
        ZeFileClose(ZeFileOpen("a.bin", ZE_FILE_READ));
        EXPECT_EQ(ZeFileOpen("missing.bin", ZE_FILE_READ), 0);
        EXPECT_EQ(capture.Count("opening file a.bin ok!"), traced) << capture.All();
        EXPECT_EQ(capture.Count("closing file"), traced) << capture.All();
        EXPECT_EQ(capture.Count("opening file missing.bin failed"), 1) << capture.All();
    }
    ZeFileSetOpenTraces(0);
}

// A replacing write is complete only once its rename has reached the disk: the bytes synced, the rename,
// then the folder synced. A folder that cannot be synced fails the close with a report, the new file in
// place (the rename is done and cannot be taken back).
TEST_F(FilesTest, AReplacingWriteSyncsTheFolderAfterItsRename) {
    const std::string folder = user.File("saves");
    user.Write("saves/tqv.bin", "old");
    for (int error : {0, EIO}) {
        SCOPED_TRACE(error);
        FileCallRecorder calls;
        calls.FailFolderSyncs(error);
        ZeFileHandle h = ZeFileOpen("saves\\tqv.bin", ZE_FILE_WRITE);
        ASSERT_NE(h, 0);
        ZeFileWrite(h, error ? "two" : "one", 3);
        EXPECT_EQ(ZeFileClose(h), error ? 0 : 1);
        calls.Note("closed");
        EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"sync tqv.bin.tmp", "rename tqv.bin.tmp tqv.bin",
                                                           "sync folder " + folder, "closed"}));
        EXPECT_EQ(TempDir::Read(user.File("saves/tqv.bin")), error ? "two" : "one");
        EXPECT_EQ(capture.Has("its folder cannot be synced"), error != 0);
    }
}

// A replacing write whose program is stopped before the close leaves its temporary file; the next write
// of the same file removes it, and leaves other files and the temporaries of writes in progress alone.
TEST_F(FilesTest, TemporariesOfUnfinishedWritesAreRemovedAtTheNextWrite) {
    user.Write("saves/tqv.bin", "old");
    user.Write("saves/tqv.bin.backup", "a file of the player's");
    user.Write("saves/other.bin.tmp-Ab12Cd", "another file's temporary");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZeFileHandle h = ZeFileOpen("saves\\tqv.bin", ZE_FILE_WRITE);
        ZeFileWrite(h, "unfinished", 10);
        _exit(h ? 0 : 1);  // stopped before the close
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    auto names = [&] {
        std::vector<std::string> found;
        for (auto& entry : std::filesystem::directory_iterator(user.File("saves")))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    ASSERT_EQ(names().size(), 4u);  // the unfinished write's temporary is there
    EXPECT_EQ(TempDir::Read(user.File("saves/tqv.bin")), "old");

    ZeFileHandle first = ZeFileOpen("saves\\tqv.bin", ZE_FILE_WRITE);
    ASSERT_NE(first, 0);
    ZeFileHandle second = ZeFileOpen("saves\\tqv.bin", ZE_FILE_WRITE);  // keeps the first one's temporary
    ASSERT_NE(second, 0);
    EXPECT_EQ(ZeFileWrite(first, "new", 3), 3);
    EXPECT_EQ(ZeFileClose(first), 1);
    EXPECT_EQ(ZeFileClose(second), 1);
    EXPECT_EQ(TempDir::Read(user.File("saves/tqv.bin")), "");  // the second write replaced the first
    EXPECT_EQ(names(), (std::vector<std::string>{"other.bin.tmp-Ab12Cd", "tqv.bin", "tqv.bin.backup"}));
}

// A named pipe, a folder or a link that leads nowhere where a file should be is never opened, in any mode:
// it is reported with its path and left as it is, and the open fails at once (a pipe opened the blocking
// way would wait for a writer, or a reader, for good).
TEST_F(FilesTest, WhatIsNotARegularFileIsReportedAndNotOpened) {
    const struct {
        const char* kind;
        mode_t type;
        int (*make)(const char* path);
    } kinds[] = {
        {"a named pipe", S_IFIFO, [](const char* path) { return mkfifo(path, 0644); }},
        {"a folder", S_IFDIR, [](const char* path) { return mkdir(path, 0755); }},
        // Its target would be made beside it (the check below sees it) if the link were followed.
        {"a link that leads nowhere", S_IFLNK, [](const char* path) { return symlink("target.bin", path); }},
    };
    const struct {
        const char* what;
        ZeFileHandle (*open)(const char* name);
    } opens[] = {
        {"read", [](const char* name) { return ZeFileOpenHost(name, ZE_FILE_READ); }},
        {"read from the user folder", [](const char* name) { return ZeFileOpenUserRead(name); }},
        {"replace", [](const char* name) { return ZeFileOpenHost(name, ZE_FILE_WRITE); }},
        {"write in place", [](const char* name) { return ZeFileOpenHost(name, ZE_FILE_WRITE_IN_PLACE); }},
        {"append", [](const char* name) { return ZeFileOpenHost(name, ZE_FILE_APPEND); }},
    };
    const std::string path = user.File("placed.bin");
    for (const auto& kind : kinds) {
        for (const auto& open : opens) {
            SCOPED_TRACE(std::string(kind.kind) + ", " + open.what);
            std::filesystem::remove_all(path);
            ASSERT_EQ(kind.make(path.c_str()), 0);
            capture.Clear();
            const ZeFileHandle handle = open.open("placed.bin");
            EXPECT_EQ(handle, 0);
            if (handle) ZeFileClose(handle);
            EXPECT_EQ(capture.Count(path + " is " + kind.kind + ", not a regular file"), 1) << capture.All();
            struct stat info;
            ASSERT_EQ(lstat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & S_IFMT, kind.type) << "left as it is";
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user.Path()), {}), 1) << "nothing made beside it";
        }
    }
}

// What the kernel says a process waits in (its "wait channel"): "wait_for_partner" while it waits in the
// open of a named pipe for the other end.
std::string WaitChannel(pid_t process) {
    std::string text = TempDir::Read("/proc/" + std::to_string(process) + "/wchan");
    return text;
}

// Waits until the process waits in a named pipe's open, for at most ten seconds; -> whether it does.
bool WaitsForPartner(pid_t process) {
    for (int i = 0; i < 10000; ++i) {
        if (WaitChannel(process) == "wait_for_partner") return true;
        usleep(1000);
    }
    return false;
}

// A program with a named pipe open the blocking way waits for the other end. The file layer's refusal
// of the pipe, in every mode, must not be that other end: a reader it connected to and left would read
// the end of the file, a writer would find its pipe broken. Here a child process waits at the pipe, first
// to read, then to write; every open of the file layer is refused while it waits, and it still waits
// afterwards, then takes the test's own bytes (or gives them) as the first at its end.
TEST_F(FilesTest, ARefusedNamedPipesReaderAndWriterKeepWaiting) {
    const std::string path = user.File("pipe.bin");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    const std::string word = "the test's own bytes";
    const struct {
        const char* waiting;
        int childMode, ownMode;
    } ends[] = {
        {"a reader", O_RDONLY, O_WRONLY | O_NONBLOCK},
        {"a writer", O_WRONLY, O_RDONLY | O_NONBLOCK},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.waiting);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The blocking open, then the first bytes through the pipe: the test's word, or an exit that
            // tells what was found instead (3: the end of the file; 4: a broken pipe; 5: another failure).
            const int pipe = open(path.c_str(), end.childMode);
            if (pipe < 0) _exit(5);
            if (end.childMode == O_WRONLY) {
                signal(SIGPIPE, SIG_IGN);
                const ssize_t wrote = write(pipe, word.data(), word.size());
                _exit(wrote == (ssize_t)word.size() ? 0 : errno == EPIPE ? 4 : 5);
            }
            char got[64] = {};
            const ssize_t read = ::read(pipe, got, sizeof got - 1);
            _exit(read == 0 ? 3 : word == got ? 0 : 5);
        }
        ASSERT_TRUE(WaitsForPartner(child)) << "the child never waited at the pipe: " << WaitChannel(child);
        for (const int mode : {ZE_FILE_READ, ZE_FILE_WRITE, ZE_FILE_WRITE_IN_PLACE, ZE_FILE_APPEND}) {
            const ZeFileHandle handle = ZeFileOpenHost("pipe.bin", mode);
            EXPECT_EQ(handle, 0) << mode;
            if (handle) ZeFileClose(handle);
        }
        EXPECT_EQ(ZeFileOpenUserRead("pipe.bin"), 0);
        EXPECT_EQ(WaitChannel(child), "wait_for_partner") << "the child's open was answered";
        const int own = open(path.c_str(), end.ownMode);
        if (own >= 0 && (end.ownMode & O_WRONLY)) {
            EXPECT_EQ(write(own, word.data(), word.size()), (ssize_t)word.size());
        }
        int status = -1;
        if (own >= 0 && !(end.ownMode & O_WRONLY)) {
            // The child's write comes once its open is answered by this one.
            std::string got;
            char buffer[64];
            for (int i = 0; i < 10000 && got.size() < word.size(); ++i) {
                const ssize_t read = ::read(own, buffer, sizeof buffer);
                if (read > 0) got.append(buffer, size_t(read));
                else usleep(1000);
            }
            EXPECT_EQ(got, word);
        }
        if (own >= 0) close(own);
        else kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child's end saw " << (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : "a signal");
    }
}

// Writers in several processes replace one file at once, each many times. Each write sweeps away the
// temporaries that killed writes left and must never take the one of a write in progress, whichever point
// of its course that write is at: no write fails, and the file is one writer's whole at the end.
TEST_F(FilesTest, ConcurrentWritersOfOneFileLoseNoWrite) {
    enum { kWriters = 3, kWrites = 3000 };
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string text = Pattern(100, writer);
            int failed = 0;
            for (int i = 0; i < kWrites; ++i) {
                const ZeFileHandle handle = ZeFileOpen("shared.bin", ZE_FILE_WRITE);
                const bool written = handle && ZeFileWrite(handle, text.data(), (int)text.size()) == (int)text.size();
                failed += !(handle && ZeFileClose(handle) == 1 && written);
            }
            _exit(failed < 255 ? failed : 255);
        }
        children.push_back(child);
    }
    int failed = 0;
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        failed += WEXITSTATUS(status);
    }
    EXPECT_EQ(failed, 0) << "failed writes of " << kWriters * kWrites;
    const std::string last = TempDir::Read(user.File("shared.bin"));
    bool whole = false;
    for (int writer = 0; writer < kWriters; ++writer) whole = whole || last == Pattern(100, writer);
    EXPECT_TRUE(whole);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user.Path()), {}), 1) << "temporaries left";
}

TEST_F(FilesTest, InPlaceAndAppendModes) {
    ZeFileHandle h = ZeFileOpen("Log.txt", ZE_FILE_WRITE_IN_PLACE);
    ZeFileWrite(h, "line1\n", 6);
    EXPECT_EQ(TempDir::Read(user.File("Log.txt")), "line1\n");  // visible before the close
    ZeFileClose(h);
    h = ZeFileOpen("Log.txt", ZE_FILE_APPEND);
    EXPECT_EQ(ZeFileSize(h), 6);
    ZeFileWrite(h, "line2\n", 6);
    ZeFileClose(h);
    EXPECT_EQ(TempDir::Read(user.File("Log.txt")), "line1\nline2\n");
}

TEST_F(FilesTest, UserReadsNeverTakeTheDataFolderOrTheArchive) {
    data.Write("tqv_0", "installed");
    EXPECT_EQ(ZeFileOpenUserRead("tqv_0"), 0);
    EXPECT_EQ(ZeFileOpenUserRead("..\\tqv_0"), 0);
    user.Write("TQV_1", "mine");
    const ZeFileHandle h = ZeFileOpenUserRead("tqv_1");
    ASSERT_NE(h, 0);
    char bytes[8] = {};
    EXPECT_EQ(ZeFileSize(h), 4);
    EXPECT_EQ(ZeFileRead(h, bytes, 8), 4);
    EXPECT_STREQ(bytes, "mine");
    EXPECT_EQ(ZeFileClose(h), 1);
}

TEST_F(FilesTest, ExistsAndCopy) {
    data.Write("stuff/general.par", "general");
    data.Write("stuff/folder/x", "");
    EXPECT_EQ(ZeFileExists("STUFF\\General.par"), 1);
    EXPECT_EQ(ZeFileExists("stuff\\missing.par"), 0);
    EXPECT_EQ(ZeFileExists("stuff\\folder"), 0);

    user.Write("stuff/general.bak", "older backup");
    EXPECT_EQ(ZeFileCopy("stuff\\general.par", "stuff\\general.bak"), 1);
    EXPECT_EQ(TempDir::Read(user.File("stuff/general.bak")), "general");
    EXPECT_EQ(ZeFileCopy("stuff\\missing.par", "stuff\\general.bak"), 0);
    EXPECT_EQ(TempDir::Read(user.File("stuff/general.bak")), "general");

    data.Write("big.bin", Pattern(10000, 3));
    EXPECT_EQ(ZeFileCopy("big.bin", "copy\\big.bin"), 1);
    EXPECT_EQ(TempDir::Read(user.File("copy/big.bin")), Pattern(10000, 3));
}

TEST_F(FilesTest, DeleteRemovesOnlyAUserFolderFile) {
    user.Write("CardTest/Slot0", "user");
    data.Write("cardtest/slot1", "data");
    data.Write("cardtest/slot0", "data copy");
    user.Write("CardTest/folder/x", "");
    EXPECT_EQ(ZeFileDelete("cardtest\\slot0"), 1) << "any letter case";
    EXPECT_FALSE(std::filesystem::exists(user.File("CardTest/Slot0")));
    EXPECT_EQ(TempDir::Read(data.File("cardtest/slot0")), "data copy") << "the data folder is never touched";
    EXPECT_FALSE(capture.Has("ZEERROR"));

    capture.Clear();
    EXPECT_EQ(ZeFileDelete("cardtest\\slot1"), 0) << "only in the data folder";
    EXPECT_EQ(TempDir::Read(data.File("cardtest/slot1")), "data");
    EXPECT_EQ(ZeFileDelete("cardtest\\slot0"), 0) << "gone already";
    EXPECT_EQ(ZeFileDelete("cardtest\\folder"), 0) << "a folder is not a file";
    EXPECT_TRUE(capture.Has("ZeFileDelete - no file cardtest\\slot1"));
    EXPECT_EQ(ZeFileDelete("..\\outside"), 0);
    EXPECT_EQ(ZeFileDelete(nullptr), 0);
}

TEST_F(FilesTest, DeviceRangeDoesNothingAndBadHandlesAreReported) {
    char byte = 0;
    ZeFileHandle device = ZE_FILE_DEVICE_FIRST + 5;
    EXPECT_EQ(ZeFileRead(device, &byte, 1), 0);
    EXPECT_EQ(ZeFileWrite(device, &byte, 1), 0);
    EXPECT_EQ(ZeFileSize(device), 0);
    EXPECT_EQ(ZeFileSeek(device, 4, 0), 0);
    EXPECT_EQ(ZeFilePos(device), 0);
    EXPECT_EQ(ZeFileClose(device), 0);
    EXPECT_FALSE(capture.Has("ZEERROR"));
    // Every operation on a handle that is out of range or not open fails with its own failure value and
    // an error that names the call.
    struct Operation {
        const char* name;
        int (*call)(ZeFileHandle handle);
        int failure;
    };
    const Operation operations[] = {
        {"ZeFileRead", [](ZeFileHandle h) { char c; return ZeFileRead(h, &c, 1); }, -1},
        {"ZeFileWrite", [](ZeFileHandle h) { return ZeFileWrite(h, "c", 1); }, 0},
        {"ZeFileSize", ZeFileSize, 0},
        {"ZeFilePos", ZeFilePos, -1},
        {"ZeFileSeek", [](ZeFileHandle h) { return ZeFileSeek(h, 0, 0); }, -1},
        {"ZeFileClose", ZeFileClose, 0},
    };
    for (ZeFileHandle bad : {0, -3, 7, ZE_FILE_MEMORY_FIRST + 3, ZE_FILE_MEMORY_FIRST + ZE_FILE_MEMORY_RECORDS}) {
        for (const Operation& operation : operations) {
            capture.Clear();
            SCOPED_TRACE(std::string(operation.name) + " " + std::to_string(bad));
            EXPECT_EQ(operation.call(bad), operation.failure);
            EXPECT_TRUE(capture.Has(std::string("Description: ") + operation.name + " - "));
        }
    }
    EXPECT_EQ(ZeFileOpen("x", 4), 0);
    EXPECT_TRUE(capture.Has("Description: assert"));
}

TEST_F(FilesTest, DirectoryOpenTellsWhetherAFolderExists) {
    data.Write("levels/hub/ai_freeplay/x.ai2", "");
    int d = ZeFileOpenDir("LEVELS\\hub\\AI_FREEPLAY");
    EXPECT_NE(d, 0);
    EXPECT_EQ(ZePcDirOpenCount(), 1);
    ZeFileCloseDir(d);
    EXPECT_EQ(ZePcDirOpenCount(), 0);
    EXPECT_EQ(ZeFileOpenDir("levels\\hub\\ai"), 0);
    EXPECT_TRUE(capture.Has("ZeFileOpenDir - failed to open dir levels\\hub\\ai"));
    ZeFileCloseDir(d);
    EXPECT_TRUE(capture.Has("ZeFileCloseDir - close failed!"));
}

}  // namespace
