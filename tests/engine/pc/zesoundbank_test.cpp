#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/datsys.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zefile.h"
#include "engine/core/zefile_pc.h"
#include "engine/pc/zesoundbank.h"
#include "platform/paths.h"
#include "support/archive_builder.h"
#include "support/capture.h"

namespace {

const char kBank[] = "Audio\\_SoundFX\\sfx.dat";

class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.File("user").c_str());
        ZeConsoleEchoSet(0);
        dir.Write("probe.bin", "probe");
        dir.Write("levels/probe.bin", "probe");  // for the tests that set the current directory
    }
    void TearDown() override {
        ZeSoundBankClose();
        ZePcFileFailSet(ZE_PC_FAIL_READ, 0);
        ZeFileSetCurrentDir("");
        ZeConsoleEchoSet(~0u);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    // How many host files can still be opened (every slot free: ZE_FILE_HOST_RECORDS).
    int FreeHostSlots() {
        ReportCapture quiet;
        std::vector<ZeFileHandle> open;
        for (int i = 0; i < ZE_FILE_HOST_RECORDS; ++i) {
            ZeFileHandle h = ZeFileOpenHost("probe.bin", ZE_FILE_READ);
            if (!h) break;
            open.push_back(h);
        }
        for (ZeFileHandle h : open) ZeFileClose(h);
        return int(open.size());
    }
    std::string ReadMember(const char* name) {
        ZeSoundBankMember member = {};
        int index = ZeSoundBankFind(name);
        if (index < 0 || !ZeSoundBankMemberGet(index, &member)) return "<absent>";
        std::string bytes(size_t(member.storedSize), '\0');
        if (ZeSoundBankRead(member.offset, bytes.data(), member.storedSize) != member.storedSize) return "<unread>";
        return bytes;
    }
    TempDir dir;
};

// The directory and the member bytes come from one open of one file, the one the file layer names: here
// the bank under the current directory, not the one of the same name at the top of the data folder.
TEST_F(SoundBankTest, TheBankIsOpenedOnceAndServesItsDirectoryAndBytesFromThatFile) {
    dir.Write("Audio/_SoundFX/sfx.dat", BuildArchive({{"Top.wav", std::string(40, 't')}}).bytes);
    dir.Write("levels/Audio/_SoundFX/sfx.dat",
              BuildArchive({{"Pad.wav", std::string(100, 'p')}, {"Here.wav", "the bytes of here"}}).bytes);
    ZeFileSetCurrentDir("levels");
    ReportCapture capture;
    ZeFileSetOpenTraces(1);
    const int opened = ZeSoundBankOpen(kBank);
    ZeFileSetOpenTraces(0);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(capture.Count("opening file"), 1) << capture.All();
    EXPECT_EQ(ReadMember("HERE.WAV"), "the bytes of here");
    EXPECT_EQ(ReadMember("Top.wav"), "<absent>");
    EXPECT_EQ(FreeHostSlots(), ZE_FILE_HOST_RECORDS - 1);
    ZeSoundBankClose();
    EXPECT_EQ(DatFileBankFile(), 0);
    EXPECT_EQ(FreeHostSlots(), ZE_FILE_HOST_RECORDS);
    EXPECT_EQ(ReadMember("Here.wav"), "<absent>");
}

// A bank that cannot be loaded is reported and leaves no file open.
TEST_F(SoundBankTest, AFailedOpenLeavesNothingOpen) {
    const ArchiveImage good = BuildArchive({{"Boom.wav", "boom"}});
    struct Case {
        const char* what;
        bool present;
        int nameCount;     // written over the directory's name count when not 0
        int offset;        // written over the directory's offset when not 0
        int readFailures;  // injected host read failures
        const char* report;
    };
    const Case cases[] = {
        {"no bank", false, 0, 0, 0, "ZeSoundBankOpen - cannot open \"Audio\\_SoundFX\\sfx.dat\""},
        {"bad name count", true, 1 << 20, 0, 0, "name references do not fit"},
        {"directory outside the file", true, 0, 1 << 20, 0, "DatFileOpen - Audio\\_SoundFX\\sfx.dat: the directory"},
        {"reads fail", true, 0, 0, -1, "DatFileOpen - Audio\\_SoundFX\\sfx.dat: the directory (0 bytes at 0) lies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveImage image = good;
        if (c.nameCount) image.PutWord(image.nameCountAt, c.nameCount);
        if (c.offset) image.PutWord(0, c.offset);
        std::filesystem::remove(dir.File("Audio/_SoundFX/sfx.dat"));
        if (c.present) dir.Write("Audio/_SoundFX/sfx.dat", image.bytes);
        ReportCapture capture;
        ZePcFileFailSet(ZE_PC_FAIL_READ, c.readFailures);
        EXPECT_EQ(ZeSoundBankOpen(kBank), 0);
        ZePcFileFailSet(ZE_PC_FAIL_READ, 0);
        EXPECT_TRUE(capture.Has(c.report)) << capture.All();
        EXPECT_EQ(DatFileBankFile(), 0);
        EXPECT_EQ(ZeSoundBankFind("Boom.wav"), -1);
        EXPECT_EQ(FreeHostSlots(), ZE_FILE_HOST_RECORDS);
    }
}

}  // namespace
