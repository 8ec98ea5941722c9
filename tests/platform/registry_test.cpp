// The registry stand-in: a key/value file in the user folder.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/winreg.h"
#include "support/capture.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { PlatUserRootSet(dir.Path().c_str()); }
    void TearDown() override { PlatUserRootSet(nullptr); }
    void Write(const std::string& text) { dir.Write(PlatRegistryFileName(), text); }
    TempDir dir;
};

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

}  // namespace
