// The checks after the gaps between a look at a file and what is done to it: another program puts something
// else under the name in the gap (a hook at the gap does it here), and what was looked at is checked again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/filegap.h"
#include "platform/filereplace.h"
#include "platform/paths.h"
#include "support/capture.h"

namespace {

// What the hook does in its gap, once: the gap it waits for and the step it takes there.
struct GapAction {
    PlatFileGap gap;
    void (*act)(const char* path);
    int taken;
};
GapAction s_action;

void ActOnce(PlatFileGap gap, const char* path) {
    if (gap != s_action.gap || s_action.taken++) return;
    s_action.act(path);
}

class FileGaps : public ::testing::Test {
protected:
    void TearDown() override {
        PlatFileGapHookSet(nullptr);
        for (int descriptor : s_held) close(descriptor);
        s_held.clear();
    }
    static void ActAt(PlatFileGap gap, void (*act)(const char* path)) {
        s_action = {gap, act, 0};
        PlatFileGapHookSet(ActOnce);
    }
    // Descriptors the hook keeps open (a live write's lock, a pipe's reader) until the case ends.
    static inline std::vector<int> s_held;
    TempDir dir;
};

bool IsPipe(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A regular file swapped for a named pipe between the look and the open: the open sees through its own
// descriptor what it opened, and refuses it without doing anything to it (no read from it, no truncation),
// for reading and for a replacing write alike (a reader waits at the pipe, so that the write's open
// succeeds).
TEST_F(FileGaps, AFileSwappedForANamedPipeAfterTheLookIsRefused) {
    const struct {
        const char* what;
        int flags;
        void (*swap)(const char* path);
    } cases[] = {
        {"read", O_RDONLY,
         [](const char* path) {
             ASSERT_EQ(unlink(path), 0);
             ASSERT_EQ(mkfifo(path, 0600), 0);
         }},
        {"write", O_WRONLY | O_CREAT | O_TRUNC,
         [](const char* path) {
             ASSERT_EQ(unlink(path), 0);
             ASSERT_EQ(mkfifo(path, 0600), 0);
             const int reader = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             ASSERT_GE(reader, 0);
             s_held.push_back(reader);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write(std::string(c.what) + ".bin", "a regular file");
        ActAt(PLAT_GAP_OPEN_LOOKED, c.swap);
        int descriptor = 7;
        EXPECT_EQ(PlatOpenRegular(path.c_str(), c.flags, &descriptor), PLAT_OPEN_NOT_REGULAR);
        EXPECT_EQ(descriptor, -1);
        if (descriptor >= 0) close(descriptor);
        EXPECT_EQ(s_action.taken, 1) << "the gap was not reached";
        EXPECT_TRUE(IsPipe(path)) << "left as it is";
    }
}

// A killed write's temporary, swept by the next write of its file: between the sweep's lock and its unlink,
// another sweep removes the temporary and a live write makes its own under the same name and locks it. The
// sweep sees that the name no longer leads to the file it locked, and leaves the live write's temporary.
TEST_F(FileGaps, ALiveTemporaryTakingASweptNameAfterTheLockIsKept) {
    const std::string path = dir.Write("save.bin", "old");
    const std::string killed = dir.Write("save.bin.tmp-K1lled", "cut sho");
    ActAt(PLAT_GAP_SWEEP_LOCKED, [](const char* name) {
        ASSERT_EQ(unlink(name), 0);
        const int live = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(live, 0);
        s_held.push_back(live);
        ASSERT_EQ(flock(live, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(write(live, "live", 4), 4);
    });
    PlatReplacing replacing;
    ASSERT_EQ(PlatReplaceBegin(path.c_str(), &replacing), PLAT_REPLACED);
    EXPECT_EQ(PlatReplaceEnd(&replacing, 0), PLAT_REPLACE_NOT_WRITTEN);
    EXPECT_EQ(s_action.taken, 1) << "the gap was not reached";
    EXPECT_EQ(TempDir::Read(killed), "live") << "the live write's temporary was removed";
    EXPECT_EQ(TempDir::Read(path), "old");
}

}  // namespace
