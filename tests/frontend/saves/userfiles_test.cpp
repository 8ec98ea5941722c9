// The files of the user folder that are replaced whole, each by its own writer: a save slot, the controls,
// the registry and the font files remembered. All of them go through the one replacing write. The font
// files need the system's fonts, which the set-up installs: without them the tests fail.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "frontend/menus/controlmaps.h"
#include "frontend/saves/savelayer.h"
#include "platform/glyphs.h"
#include "platform/paths.h"
#include "platform/winreg.h"
#include "support/capture.h"

namespace {

struct Writer {
    const char* file;
    // Writes the file; -> false when the writer found nothing to write (the font files: no system fonts,
    // which the set-up installs).
    bool (*write)();
};

#define ASSERT_WRITTEN(writer) \
    ASSERT_TRUE((writer).write()) << (writer).file << ": no system fonts (tools/setup.sh installs them)"

const Writer kWriters[] = {
    {"tqv_0",
     [] {
         uint8_t block[64] = {1, 2, 3};
         SaveFileDevice.write(0, block, sizeof block, 7);
         return true;
     }},
    {"controls.txt",
     [] {
         ControlMapsStore();
         return true;
     }},
    {"registry.txt",
     [] {
         HKEY key = nullptr;
         if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "TAMOQuorvex", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
             ERROR_SUCCESS) {
             const uint32_t english = 0x409;
             RegSetValueExA(key, "LanguageVal", 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&english), 4);
             RegCloseKey(key);
         }
         return true;
     }},
    {"font_files.txt",
     [] {
         PlatGlyphForgetFaceFiles();
         PlatGlyphFace* face = PlatGlyphFaceOpen("Arial");
         const bool found = !PlatGlyphFaceIsBuiltin(face);
         PlatGlyphFaceClose(face);
         return found;
     }},
};

class UserFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatGlyphForceBuiltin(0);
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        // The font cache's record is kept in the cache folder: here the same folder as the other files.
        PlatCacheRootSet(user.Path().c_str());
        SaveDeviceSet(nullptr);
    }
    void TearDown() override {
        umask(oldMask);
        PlatGlyphForgetFaceFiles();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
        PlatCacheRootSet(nullptr);
    }
    // The names in the user folder that start with the file's name and ".tmp-".
    std::vector<std::string> Temporaries(const std::string& file) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(user.Path()))
            if (entry.path().filename().string().rfind(file + ".tmp-", 0) == 0)
                found.push_back(entry.path().filename().string());
        return found;
    }
    TempDir data, user;
    ReportCapture capture;
    const mode_t oldMask = umask(022);
};

// The new file has the mode the umask leaves of 0666, as every file the program makes: 0644 under 022,
// 0600 under 077. A write killed before its end leaves its temporary beside the file (its name, ".tmp-" and
// six letters or digits); the next write of the file removes it.
TEST_F(UserFiles, EveryReplacedFileTakesItsModeFromTheUmaskAndSweepsAKilledWritesTemporary) {
    for (const Writer& writer : kWriters) {
        for (const mode_t mask : {mode_t(022), mode_t(077)}) {
            SCOPED_TRACE(std::string(writer.file) + ", umask 0" + std::to_string(mask / 8) + std::to_string(mask % 8));
            umask(mask);
            std::filesystem::remove(user.File(writer.file));
            const std::string killed = user.Write(std::string(writer.file) + ".tmp-K1lled", "cut sho");
            ASSERT_WRITTEN(writer);
            struct stat info;
            ASSERT_EQ(stat(user.File(writer.file).c_str(), &info), 0) << capture.All();
            EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
            EXPECT_EQ(Temporaries(writer.file), std::vector<std::string>{}) << "the killed write's temporary";
        }
    }
}

// A named pipe where the file should be is reported with its path and left as it is: a rename would have
// put the new file in its place.
TEST_F(UserFiles, ANamedPipeInAReplacedFilesPlaceIsReportedAndLeftAsItIs) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.file);
        const std::string path = user.File(writer.file);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        capture.Clear();
        ASSERT_WRITTEN(writer);
        EXPECT_TRUE(capture.Has(path + " is")) << capture.All();
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_EQ(Temporaries(writer.file), std::vector<std::string>{});
    }
}

// A file that is there keeps its permissions when it is replaced (a save the player made private stays
// private), whatever the umask; only a new file takes them from the umask.
TEST_F(UserFiles, AReplacedFileKeepsItsMode) {
    for (const Writer& writer : kWriters) {
        for (const mode_t mode : {mode_t(0600), mode_t(0664), mode_t(0400)}) {
            SCOPED_TRACE(std::string(writer.file) + ", mode 0" + std::to_string(mode / 64) +
                         std::to_string(mode / 8 % 8) + std::to_string(mode % 8));
            const std::string path = user.Write(writer.file, "the player's earlier file");
            ASSERT_EQ(chmod(path.c_str(), mode), 0);
            ASSERT_WRITTEN(writer);
            struct stat info;
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_NE(TempDir::Read(path), "the player's earlier file") << capture.All();
            EXPECT_EQ(info.st_mode & 0777, mode);
            std::filesystem::remove(path);
        }
    }
}

// A user file that is a symbolic link is written through: the file it leads to is replaced (keeping its
// mode) and the link stays. A link that leads nowhere is reported by name and left as it is, nothing made
// where it points.
TEST_F(UserFiles, AUserFileThatIsALinkIsWrittenThroughAndOneThatLeadsNowhereIsRefused) {
    TempDir elsewhere;
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.file);
        const std::string path = user.File(writer.file);
        const std::string target = elsewhere.Write(std::string("kept/") + writer.file, "the player's earlier file");
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        ASSERT_WRITTEN(writer);
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays";
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_NE(TempDir::Read(target), "the player's earlier file") << capture.All();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.File("kept")), {}), 1)
            << "a temporary left beside the target";
        std::filesystem::remove(path);
        std::filesystem::remove(target);

        const std::string nowhere = elsewhere.File(std::string(writer.file) + ".gone");
        ASSERT_EQ(symlink(nowhere.c_str(), path.c_str()), 0);
        capture.Clear();
        writer.write();
        EXPECT_TRUE(capture.Has(path + " is")) << capture.All();
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is left as it is";
        EXPECT_FALSE(std::filesystem::exists(nowhere)) << "nothing made where it points";
        EXPECT_EQ(Temporaries(writer.file), std::vector<std::string>{});
        std::filesystem::remove(path);
    }
}

}  // namespace
