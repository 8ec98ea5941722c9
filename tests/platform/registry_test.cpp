// The registry stand-in: a key/value file in the user folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "engine/core/zeconsole.h"
#include "platform/paths.h"
#include "platform/winreg.h"
#include "support/capture.h"
#include "support/file_calls.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatUserRootSet(dir.Path().c_str());
    }
    void TearDown() override { PlatUserRootSet(nullptr); }
    void Write(const std::string& text) { dir.Write(PlatRegistryFileName(), text); }
    std::string FilePath() const { return dir.File(PlatRegistryFileName()); }
    TempDir dir;
};

// Opens the game's key on another thread: its result, or -1 when the open has not returned within five
// seconds (a reader stuck on the file).
LONG OpenGameKeyWithin5Seconds() {
    auto result = std::make_shared<std::promise<LONG>>();
    std::future<LONG> done = result->get_future();
    std::thread([result] {
        HKEY key = nullptr;
        const LONG status = RegOpenKeyExA(HKEY_CLASSES_ROOT, "TAMOQuorvex", 0, KEY_READ, &key);
        if (key) RegCloseKey(key);
        result->set_value(status);
    }).detach();
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return -1;
    return done.get();
}

// Reads the game's language value, or 0 when it cannot be read.
uint32_t LanguageValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "TAMOQuorvex", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    uint32_t number = 0;
    DWORD type = 0, size = sizeof number;
    const LONG status =
        RegQueryValueExA(key, "LanguageVal", nullptr, &type, reinterpret_cast<uint8_t*>(&number), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? number : 0;
}

TEST_F(RegistryTest, ReadsNumbersAndTextsOfAnOpenKey) {
    Write("; the game's keys\n[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:0000040c\n"
          "Name=\"some text\"\n\n[HKEY_CLASSES_ROOT\\Other]\nLanguageVal=dword:1\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "tamoquorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
    uint32_t number = 0;
    DWORD type = 0, size = sizeof number;
    ASSERT_EQ(RegQueryValueExA(key, "LanguageVal", nullptr, &type, reinterpret_cast<uint8_t*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(number, 0x40Cu);
    char text[32];
    size = sizeof text;
    ASSERT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<uint8_t*>(text), &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "some text");
    EXPECT_EQ(size, 10u);
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<uint8_t*>(text), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, reinterpret_cast<uint8_t*>(text), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, MissingFileKeyOrMalformedValueIsNotFound) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "TAMOQuorvex", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    Write("[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:zz\nbroken line\n");
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "TAMOQuorvex", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "TAMOQuorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
    uint32_t number = 0;
    DWORD type = 0, size = sizeof number;
    EXPECT_EQ(RegQueryValueExA(key, "LanguageVal", nullptr, &type, reinterpret_cast<uint8_t*>(&number), &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// A number value is read only when it is a 32-bit hexadecimal number: a longer one (a damaged file's)
// would otherwise be cut to some other value and used without a word. It is reported with the file and
// not read; up to eight digits after any leading zeros fit.
TEST_F(RegistryTest, ANumberThatIsNoThirtyTwoBitValueIsReportedAndNotRead) {
    struct Case {
        const char* digits;
        LONG status;
        uint32_t value;
    } cases[] = {
        {"99999999999999999999", ERROR_FILE_NOT_FOUND, 0},
        {"100000000", ERROR_FILE_NOT_FOUND, 0},
        {"zz", ERROR_FILE_NOT_FOUND, 0},
        {"40c z", ERROR_FILE_NOT_FOUND, 0},
        {"", ERROR_FILE_NOT_FOUND, 0},
        {"ffffffff", ERROR_SUCCESS, 0xFFFFFFFFu},
        {"0000000000000407", ERROR_SUCCESS, 0x407u},
        {"0", ERROR_SUCCESS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        Write(std::string("[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:") + c.digits + "\n");
        ReportCapture capture;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "TAMOQuorvex", 0, KEY_READ, &key), ERROR_SUCCESS);
        uint32_t number = 0;
        DWORD type = 0, size = sizeof number;
        EXPECT_EQ(RegQueryValueExA(key, "LanguageVal", nullptr, &type, reinterpret_cast<uint8_t*>(&number), &size),
                  c.status);
        RegCloseKey(key);
        EXPECT_EQ(number, c.value);
        const bool refused = c.status != ERROR_SUCCESS;
        EXPECT_EQ(capture.Has("is not a 32-bit hexadecimal number"), refused) << capture.All();
        if (refused) {
            EXPECT_TRUE(capture.Has(FilePath())) << capture.All();
        }
    }
}


// Only a regular file of bounded size is read: a FIFO or a device would hold start-up for ever.
TEST_F(RegistryTest, FilesThatAreNotSmallRegularFilesAreRefusedAtOnce) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
        {"a file over 64 KiB",
         [](const std::string& path) {
             FILE* file = fopen(path.c_str(), "wb");
             ASSERT_NE(file, nullptr);
             const std::string text = "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\n" + std::string(64 * 1024, '\n');
             fwrite(text.data(), 1, text.size(), file);
             fclose(file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(FilePath().c_str());
        c.make(FilePath());
        ReportCapture capture;
        EXPECT_EQ(OpenGameKeyWithin5Seconds(), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(capture.Count("is not a regular file of at most 65536 bytes"), 1) << capture.All();
    }
    unlink(FilePath().c_str());
}

// A line longer than the reader takes is skipped whole: its tail is never read as a line of its own.
TEST_F(RegistryTest, LongLinesAreReadWholeOrNotAtAll) {
    const std::string section = "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\n";
    const std::string value = "LanguageVal=dword:00000407";
    struct Case {
        const char* what;
        std::string text;
        uint32_t language;
        int reports;
    };
    const Case cases[] = {
        {"a comment whose tail past 511 characters looks like a value", "; " + std::string(509, 'x') + value, 0, 1},
        {"a value line of 512 characters", value + std::string(512 - value.size(), '0'), 0, 1},
        {"a value line of 511 characters", "LanguageVal=dword:" + std::string(511 - 18 - 3, '0') + "407", 0x407, 0},
        {"a long line before a good one", std::string(2000, ';') + "\n" + value, 0x407, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(section + c.text + "\n");
        ReportCapture capture;
        EXPECT_EQ(LanguageValue(), c.language);
        EXPECT_EQ(capture.Count("is longer than 511 characters; it is skipped"), c.reports) << capture.All();
    }
}

// Sets the game's language value through a created key; the status of the set.
LONG SetLanguageValue(uint32_t value) {
    HKEY key = nullptr;
    const LONG opened = RegCreateKeyExA(HKEY_CLASSES_ROOT, "TAMOQuorvex", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_WRITE, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS) return opened;
    const LONG status =
        RegSetValueExA(key, "LanguageVal", 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), sizeof value);
    RegCloseKey(key);
    return status;
}

TEST_F(RegistryTest, SettingANumberRewritesItsLineAndKeepsEveryOtherLine) {
    const std::string longLine = "Long=\"" + std::string(600, 'x') + "\"\n";
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"no file", "", "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:00000407\n"},
        {"value replaced",
         "; kept\n[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nName=\"a\"\nlanguageval=dword:1\nAfter=dword:2\n" + longLine,
         "; kept\n[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nName=\"a\"\nLanguageVal=dword:00000407\nAfter=dword:2\n" +
             longLine},
        {"added to its section", "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nName=\"a\"\n[Other]\nX=dword:1",
         "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nName=\"a\"\nLanguageVal=dword:00000407\n[Other]\nX=dword:1"},
        {"section added", "[Other]\nX=dword:1", "[Other]\nX=dword:1\n[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:00000407\n"},
    };
    for (const Case& c : cases) {
        unlink(FilePath().c_str());
        if (!c.before.empty()) Write(c.before);
        EXPECT_EQ(SetLanguageValue(0x407), ERROR_SUCCESS) << c.what;
        EXPECT_EQ(TempDir::Read(FilePath()), c.after) << c.what;
        EXPECT_EQ(LanguageValue(), 0x407u) << c.what;
    }
    // No temporary is left beside the file.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) entries += entry.path() != FilePath();
    EXPECT_EQ(entries, 0);
}

// A set returns only once the new file is in place for good: its bytes synced, renamed over the old
// file, then the folder synced (a power cut before that could lose the rename).
TEST_F(RegistryTest, ASetReturnsOnlyAfterItsRenameAndTheFolderAreSynced) {
    for (const char* before : {"", "[HKEY_CLASSES_ROOT\\TAMOQuorvex]\nLanguageVal=dword:1\n"}) {
        SCOPED_TRACE(before);
        if (before[0]) Write(before);
        FileCallRecorder calls;
        EXPECT_EQ(SetLanguageValue(0x407), ERROR_SUCCESS);
        calls.Note("set");
        EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"sync registry.txt.tmp", "rename registry.txt.tmp registry.txt",
                                                           "sync folder " + dir.Path(), "set"}));
    }
}

TEST_F(RegistryTest, ASetThatCannotWriteIsReportedAndChangesNothing) {
    ReportCapture capture;
    // A user folder that is a plain file cannot hold the registry.
    const std::string plain = dir.Write("plain", "x");
    PlatUserRootSet(plain.c_str());
    EXPECT_EQ(SetLanguageValue(0x407), ERROR_ACCESS_DENIED);
    EXPECT_EQ(TempDir::Read(plain), "x");
    // A registry that is no regular file is not replaced.
    PlatUserRootSet(dir.Path().c_str());
    ASSERT_EQ(mkfifo(FilePath().c_str(), 0600), 0);
    EXPECT_EQ(SetLanguageValue(0x407), ERROR_ACCESS_DENIED);
    struct stat info;
    ASSERT_EQ(lstat(FilePath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(capture.Count("LanguageVal is not set"), 2) << capture.All();
    // Only numbers are set.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "TAMOQuorvex", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char text[] = "abc";
    EXPECT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const uint8_t*>(text), 4),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

}  // namespace
