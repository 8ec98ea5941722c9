/*
 * Runs the archive reader and the packed-file loaders on small images that are built in memory and
 * written to a temporary folder. A test usually passes an image to Open, which stores it as
 * game.dat and opens it into one of the fixture's archive records, then looks up names, reads
 * through a member handle or loads a whole member, and compares the result with the bytes the
 * image was built from. Bad input is made by changing single words or bytes of a good image, and
 * ReportCapture shows which check refused it. An archive has one open member at a time, so tests
 * check that openMember is back to 0 after a load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/datsys.h"
#include "engine/core/rnc.h"
#include "engine/core/zefile.h"
#include "engine/core/zefile_pc.h"
#include "platform/paths.h"
#include "support/archive_builder.h"
#include "support/capture.h"
#include "support/rnc_pack.h"

namespace {

std::string Pattern(size_t size, int seed) {
    std::string data;
    for (size_t i = 0; data.size() < size; ++i) data += "member " + std::to_string(seed) + " line " + std::to_string(i) + "\r\n";
    data.resize(size);
    return data;
}

class ArchiveTest : public ::testing::Test {
protected:
    // Both roots name the same folder, so a file written through dir is found whichever root a
    // path is resolved against.
    void SetUp() override {
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
    }
    // This also runs after a failed ASSERT, which can leave failures switched on or archives open.
    // The failures are cleared first so that they cannot reach the closing or the next test.
    void TearDown() override {
        ZePcFileFailSet(ZE_PC_FAIL_READ | ZE_PC_FAIL_SEEK, 0);
        for (ZeDatArchive& archive : archives)
            if (archive.file) ZeDatArchiveClose(&archive);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    // Writes the image as "game.dat" and opens it as archive number slot.
    ZeDatArchive* Open(const ArchiveImage& image, int slot = 0) {
        dir.Write("game.dat", image.bytes);
        ZeFileHandle file = ZeFileOpen("game.dat", 0);
        EXPECT_NE(file, 0);
        // A refused archive does not take over the file handle, so it is closed here. After
        // success the handle belongs to the archive record, and TearDown closes it through that.
        if (!ZeDatArchiveOpen(&archives[size_t(slot)], file)) {
            ZeFileClose(file);
            return nullptr;
        }
        return &archives[size_t(slot)];
    }
    // The loop ends on 0 at the member's end and on -1 for an error alike, so an error shows up as
    // a result that is too short. With 300 bytes and a chunk of 7 it makes 42 full reads and one
    // of 6.
    std::string ReadAll(ZeFileHandle handle, int chunk) {
        std::string out;
        std::vector<char> buffer(static_cast<size_t>(chunk));
        int got;
        while ((got = ZeDatFileRead(handle, buffer.data(), chunk)) > 0) out.append(buffer.data(), size_t(got));
        return out;
    }

    TempDir dir;
    // One archive more than there are member records, so that MemberRecordsRunOut can open a
    // member with every record taken.
    std::vector<ZeDatArchive> archives = std::vector<ZeDatArchive>(ZE_DAT_MAX_MEMBERS + 1);
    // The position in this list is the member index the tests expect, from 0 to 3. The names mix
    // case and separators on purpose, and the third member is stored packed.
    const std::vector<ArchiveMember> members = {
        {"levels/Hub/hub.gsc", Pattern(5000, 1)},
        {"STUFF\\general.par", Pattern(300, 2)},
        {"chars/charstxt.fpk", Pattern(1000, 3), true},
        {"empty.txt", ""},
    };
};

TEST_F(ArchiveTest, NamesAreFoundInAnyCaseWithEitherSeparator) {
    ZeDatArchive* archive = Open(BuildArchive(members));
    ASSERT_NE(archive, nullptr);
    const ZeDatDirectory& d = archive->directory;
    // This takes a reference number, not a member index: reference 1 carries the name of member 0,
    // stored in capitals with backslashes, and reference 0 has no name.
    EXPECT_STREQ(ZeDatRefName(&d, 1), "LEVELS\\HUB\\HUB.GSC");
    EXPECT_EQ(ZeDatRefName(&d, 0), nullptr);
    // A name must match as a whole. The folder part alone, the empty name and a name one character
    // too long all give -1.
    struct {
        const char* name;
        int member;
    } cases[] = {
        {"levels\\hub\\HUB.gsc", 0}, {"LEVELS/HUB/HUB.GSC", 0}, {"stuff/general.par", 1},
        {"Chars\\CharsTxt.fpk", 2},  {"levels\\hub", -1},       {"", -1},
        {"levels/hub/hub.gsc2", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ZeDatFindName(&d, c.name), c.member) << c.name;
}

TEST_F(ArchiveTest, MemberReadsSeeksAndStopsAtItsEnd) {
    ZeDatArchive* archive = Open(BuildArchive(members));
    ASSERT_NE(archive, nullptr);
    ZeFileHandle h = ZeDatFileOpen(archive, "stuff/general.par", 0);
    ASSERT_GE(h, ZE_DAT_FIRST_HANDLE);
    EXPECT_EQ(ZeDatFileSize(h), 300);
    EXPECT_EQ(ReadAll(h, 7), members[1].data);
    EXPECT_EQ(ZeDatFilePos(h), 300);
    char c;
    EXPECT_EQ(ZeDatFileRead(h, &c, 1), 0);

    // ZeDatFileSeek returns the position in the archive file, while ZeDatFilePos counts from the
    // member's start, so the two differ by this offset.
    const int start = archive->directory.entries[1].offset;
    struct {
        int offset, whence, position;
    } seeks[] = {{10, 0, 10}, {5, 1, 15}, {-15, 1, 0}, {20, 2, 280}, {0, 2, 300}, {300, 0, 300}};
    // The rows depend on their order, since whence 1 moves from the position the last row left:
    // 10, then 10 + 5 = 15, then 15 - 15 = 0. Whence 2 counts back from the end, so 20 gives 300 -
    // 20 = 280. The end itself, 300, is a valid position.
    for (const auto& s : seeks) {
        EXPECT_EQ(ZeDatFileSeek(h, s.offset, s.whence), start + s.position);
        EXPECT_EQ(ZeDatFilePos(h), s.position);
    }
    // Outside the member: refused, the position stays.
    EXPECT_EQ(ZeDatFileSeek(h, -1, 0), -1);
    EXPECT_EQ(ZeDatFileSeek(h, 301, 0), -1);
    // Counting back from the end, -1 would be position 301.
    EXPECT_EQ(ZeDatFileSeek(h, -1, 2), -1);
    EXPECT_EQ(ZeDatFilePos(h), 300);
    ZeDatFileSeek(h, 290, 0);
    char tail[20];
    // From 290 there are 10 bytes left, so a read of 20 is cut to 10 instead of running on into
    // the bytes that follow in the archive.
    EXPECT_EQ(ZeDatFileRead(h, tail, 20), 10);
    EXPECT_EQ(std::string(tail, 10), members[1].data.substr(290));
    ZeDatFileClose(h);
    // A closed handle gives -1, which keeps it apart from the 0 of a read at the end.
    EXPECT_EQ(ZeDatFileRead(h, tail, 1), -1);
}

TEST_F(ArchiveTest, OneOpenMemberPerArchive) {
    ZeDatArchive* archive = Open(BuildArchive(members));
    ASSERT_NE(archive, nullptr);
    ReportCapture capture;
    EXPECT_EQ(ZeDatFileOpen(archive, "empty.txt", 0), 0);  // stored with size 0
    EXPECT_EQ(ZeDatFileOpen(archive, "nothing.txt", 0), 0);
    EXPECT_TRUE(capture.Has("ZeDatFileOpen - File nothing.txt not found in datfile"));
    EXPECT_EQ(ZeDatFileOpen(archive, "stuff/general.par", 1), 0);  // only reading is served
    // A missing name is reported, but opening an empty member fails without a message.
    EXPECT_EQ(capture.Count("empty.txt"), 0);

    ZeFileHandle first = ZeDatFileOpen(archive, "stuff/general.par", 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(archive->openMember, first);
    EXPECT_EQ(ZeDatFileOpen(archive, "levels/hub/hub.gsc", 0), 0);
    EXPECT_EQ(ZeDatFileLoadBuffer(archive, "levels/hub/hub.gsc", std::vector<char>(6000).data(), 6000), 0);
    // Closing is refused while a member is open, and the archive stays usable: the second open
    // below works on it.
    EXPECT_EQ(ZeDatArchiveClose(archive), 0);
    ZeDatFileClose(first);
    EXPECT_EQ(archive->openMember, 0);
    ZeFileHandle second = ZeDatFileOpen(archive, "levels/hub/hub.gsc", 0);
    EXPECT_NE(second, 0);
    // Reading one member after another moved the archive file reads the right bytes.
    char head[6];
    EXPECT_EQ(ZeDatFileRead(second, head, 6), 6);
    EXPECT_EQ(std::string(head, 6), members[0].data.substr(0, 6));
    ZeDatFileClose(second);
}

// Member records are shared by the archives. A handle is ZE_DAT_FIRST_HANDLE plus the number of
// the first free record, so each new archive here gets the next number.
TEST_F(ArchiveTest, MemberRecordsRunOut) {
    ArchiveImage image = BuildArchive(members);
    std::vector<ZeFileHandle> open;
    for (int i = 0; i < ZE_DAT_MAX_MEMBERS; ++i) {
        ZeDatArchive* archive = Open(image, i);
        ASSERT_NE(archive, nullptr);
        ZeFileHandle h = ZeDatFileOpen(archive, "stuff/general.par", 0);
        EXPECT_EQ(h, ZE_DAT_FIRST_HANDLE + i);
        open.push_back(h);
    }
    ZeDatArchive* last = Open(image, ZE_DAT_MAX_MEMBERS);
    ASSERT_NE(last, nullptr);
    ReportCapture capture;
    EXPECT_EQ(ZeDatFileOpen(last, "stuff/general.par", 0), 0);
    EXPECT_TRUE(capture.Has("ZeDatFileOpen - No free dat handles"));
    ZeDatFileClose(open[5]);
    // Record 5 has just been freed and is given out again, this time to the extra archive. The
    // loop at the end must close it too, because an archive with an open member cannot be closed.
    EXPECT_EQ(ZeDatFileOpen(last, "stuff/general.par", 0), ZE_DAT_FIRST_HANDLE + 5);
    open[5] = ZE_DAT_FIRST_HANDLE + 5;
    for (ZeFileHandle h : open) ZeDatFileClose(h);
}

TEST_F(ArchiveTest, WholeMemberLoadsNeedTheirBufferSize) {
    ZeDatArchive* archive = Open(BuildArchive(members));
    ASSERT_NE(archive, nullptr);
    std::vector<char> buffer(2000);
    // A packed member of 1,000 bytes needs 1,256 bytes of buffer.
    EXPECT_EQ(ZeDatFileLoadBuffer(archive, "chars/charstxt.fpk", buffer.data(), 1255), 0);
    // The limit is the unpacked size plus 256, here 1000 + 256. The packed bytes are read into the
    // same buffer they are unpacked in, which is why the unpacked size alone is not enough.
    EXPECT_EQ(ZeDatFileLoadBuffer(archive, "chars/charstxt.fpk", buffer.data(), 1256), 1000);
    EXPECT_EQ(std::string(buffer.data(), 1000), members[2].data);
    // A plain one needs its stored size.
    EXPECT_EQ(ZeDatFileLoadBuffer(archive, "stuff/general.par", buffer.data(), 299), 0);
    EXPECT_EQ(ZeDatFileLoadBuffer(archive, "stuff/general.par", buffer.data(), 300), 300);
    EXPECT_EQ(std::string(buffer.data(), 300), members[1].data);
    // An empty member gives 0, the same as a refused load.
    EXPECT_EQ(ZeDatFileLoadBuffer(archive, "empty.txt", buffer.data(), 2000), 0);
    EXPECT_EQ(archive->openMember, 0);
}

// Directories are outside input: every count, offset and name is checked before it is used.
TEST_F(ArchiveTest, BadDirectoriesAreRefused) {
    const ArchiveImage good = BuildArchive(members);
    struct Case {
        const char* what;
        int at;  // offset in the image, -1 for none
        int value;
        const char* report;
    };
    // Name offsets count from the start of the names, not of the directory. The value dirSize -
    // names is therefore the length of the names, an offset one byte past the last of them.
    const int names = good.namesAt - good.directoryAt;
    // This holds because the directory is the last thing in the image. The header before it is two
    // words, the directory's offset at 0 and its size at 4.
    const int dirSize = int(good.bytes.size()) - good.directoryAt;
    const Case cases[] = {
        {"member count beyond the directory", good.directoryAt + 4, 1000, "entries do not fit"},
        {"negative member count", good.directoryAt + 4, -1, "entries do not fit"},
        {"huge member count", good.directoryAt + 4, 0x7FFFFFFF, "entries do not fit"},
        {"name count beyond the directory", good.nameCountAt, 500, "name references do not fit"},
        {"negative name count", good.nameCountAt, -5, "name references do not fit"},
        {"name offset past the names", good.refsAt + 8 + 4, dirSize - names, "does not end inside"},
        {"negative name offset", good.refsAt + 8 + 4, -100, "does not end inside"},
        {"name pointing into the refs", good.refsAt + 8 + 4, -8, "does not end inside"},
        {"member index out of range", good.refsAt + 16, 4, "names member 4 of 4"},
        {"directory outside the file", 0, 1 << 30, "lies outside"},
        {"directory size past the file end", 4, dirSize + 1, "lies outside"},
        {"directory overlapping the header", 0, 4, "lies outside"},
        {"directory too short for its counts", 4, 12, "directory of 12 bytes is too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes one word of a new copy, so the expected report can come from that word
        // alone. A reference is two words, the member index and then the name offset, so refsAt +
        // 8 + 4 is the name offset of reference 1.
        ArchiveImage image = good;
        image.PutWord(c.at, c.value);
        ReportCapture capture;
        EXPECT_EQ(Open(image), nullptr);
        EXPECT_TRUE(capture.Has(c.report)) << capture.All();
    }
    {
        // The last name loses its terminator.
        ArchiveImage image = good;
        image.bytes.pop_back();
        // The size word has to shrink with the file. Otherwise the directory would reach past the
        // file's end and be refused for that, before the names are looked at.
        image.PutWord(4, image.Word(4) - 1);
        ReportCapture capture;
        EXPECT_EQ(Open(image), nullptr);
        EXPECT_TRUE(capture.Has("does not end inside")) << capture.All();
    }
    // The header has 8 bytes, so 7 is the longest file that is still too short for it.
    for (int size : {0, 7}) {
        ReportCapture capture;
        ArchiveImage cut = good;
        cut.bytes.resize(size_t(size));
        EXPECT_EQ(Open(cut), nullptr);
        EXPECT_TRUE(capture.Has("ZeDatArchiveOpen - cannot read the archive header"));
    }
}

TEST_F(ArchiveTest, BadMembersFailTheirLoad) {
    // The buffer is larger than the 7900 bytes of the longest case, so that load fails in the read
    // and not for lack of room.
    std::vector<char> buffer(8000);
    struct Case {
        const char* what;
        int member;
        int field;  // 0 offset, 1 stored size, 2 unpacked size
        int value;
        const char* report;
    };
    const Case cases[] = {
        // A stored size past unpacked + 256 would place the packed bytes before the buffer.
        {"packed size beyond unpacked + 256", 2, 1, 1257, "exceeds its unpacked size 1000 + 256"},
        {"unpacked size other than the packed data says", 2, 2, 1100, "bad packed member"},
        {"member past the archive's end", 0, 1, 7900, "reading 7900 bytes failed"},
        {"negative offset", 0, 0, -8, "bad directory entry"},
        {"negative size", 1, 1, -8, "bad directory entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveImage image = BuildArchive(members);
        // An entry is 16 bytes long. The stored size of member 2 is thus at entriesAt + 16 * 2 + 4
        // * 1, or 36 bytes in.
        image.PutWord(image.entriesAt + 16 * c.member + 4 * c.field, c.value);
        ZeDatArchive* archive = Open(image);
        // These archives still open: an entry's offset and sizes are checked when its member is
        // loaded, not with the directory.
        ASSERT_NE(archive, nullptr);
        ReportCapture capture;
        EXPECT_EQ(ZeDatFileLoadBuffer(archive, members[size_t(c.member)].name.c_str(), buffer.data(), 8000), 0);
        EXPECT_TRUE(capture.Has(c.report)) << capture.All();
        EXPECT_EQ(archive->openMember, 0);
        ZeDatArchiveClose(archive);
    }
    {
        // A packed member whose bytes were damaged in the archive.
        ArchiveImage image = BuildArchive(members);
        // The word at entriesAt + 32 is the offset of member 2. Byte 40 from there lies behind the
        // 18-byte packing header, so the sizes stay right and the checksum has to catch the
        // change.
        image.bytes[size_t(image.Word(image.entriesAt + 32) + 40)] ^= 0x55;
        ZeDatArchive* archive = Open(image);
        ASSERT_NE(archive, nullptr);
        ReportCapture capture;
        EXPECT_EQ(ZeDatFileLoadBuffer(archive, "chars/charstxt.fpk", buffer.data(), 8000), 0);
        EXPECT_TRUE(capture.Has("packed data checksum failed"));
    }
}

// Failing host reads and seeks under the loaders are retried a bounded number of times, each retry traced.
TEST_F(ArchiveTest, FailingReadsAndSeeksAreRetriedABoundedNumberOfTimes) {
    ZeDatArchive* archive = Open(BuildArchive(members));
    ASSERT_NE(archive, nullptr);
    dir.Write("plain.bin", members[1].data);
    std::vector<char> buffer(8000);
    // Case keeps references to this function and the next, so both are named objects that live
    // longer than the table.
    const std::function<int()> member = [&] {
        return ZeDatFileLoadBuffer(archive, "stuff/general.par", buffer.data(), 8000);
    };
    const std::function<int()> hostFile = [&] {
        ZeFileHandle h = ZeFileOpen("plain.bin", 0);
        int loaded = ZePPLoadBuffer(h, buffer.data(), 8000);
        ZeFileClose(h);
        return loaded;
    };
    // failures is how many operations in a row fail, with -1 for no end. Two failed reads give two
    // traces and then the full 300 bytes; without an end the loader stops after ZE_FILE_RETRIES
    // traces and returns 0.
    struct Case {
        const char* what;
        const std::function<int()>& load;
        int operation;
        int failures;
        int result;
        const char* trace;
        int traces;
    };
    const Case cases[] = {
        {"member read recovers", member, ZE_PC_FAIL_READ, 2, 300,
         "ZeDatFileLoadBuffer - recoverable read error, retrying", 2},
        {"member read never recovers", member, ZE_PC_FAIL_READ, -1, 0,
         "ZeDatFileLoadBuffer - recoverable read error, retrying", ZE_FILE_RETRIES},
        {"member seek never recovers", member, ZE_PC_FAIL_SEEK, -1, 0,
         "ZeDatFileOpen - recoverable seek error - retrying", ZE_FILE_RETRIES},
        // The header read is cut short without failing; the whole-file read is retried.
        {"host file read never recovers", hostFile, ZE_PC_FAIL_READ, -1, 0,
         "ZePPLoadBuffer6 - recoverable read failure, retrying", ZE_FILE_RETRIES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportCapture capture;
        // Switched on after the archive was opened, so the failures hit the load alone, and
        // switched off again before the results are checked.
        ZePcFileFailSet(c.operation, c.failures);
        EXPECT_EQ(c.load(), c.result);
        ZePcFileFailSet(c.operation, 0);
        EXPECT_EQ(capture.Count(c.trace), c.traces) << capture.All();
        if (c.result) {
            EXPECT_EQ(std::string(buffer.data(), size_t(c.result)), members[1].data);
        }
        EXPECT_EQ(archive->openMember, 0);
    }
}

TEST_F(ArchiveTest, SoundBankDirectory) {
    ArchiveImage image = BuildArchive(members);
    dir.Write("Audio/_SoundFX/sfx.dat", image.bytes);
    ASSERT_EQ(DatFileOpen("Audio\\_SoundFX\\sfx.dat"), 1);
    ZeDatDirectory* bank = DatFileBank();
    EXPECT_STREQ(bank->path, "Audio\\_SoundFX\\sfx.dat");
    int index = ZeDatFindName(bank, "Stuff/General.par");
    ASSERT_EQ(index, 1);
    // Member 1 is stored plain, so its bytes in the image can be compared with its data directly.
    EXPECT_EQ(image.bytes.substr(size_t(bank->entries[index].offset), size_t(bank->entries[index].storedSize)),
              members[1].data);
    DatFileClose();
    // The bank is one shared directory. The pointer from DatFileBank stays usable after closing,
    // and the directory then counts no entries.
    EXPECT_EQ(bank->entryCount, 0);

    ReportCapture capture;
    EXPECT_EQ(DatFileOpen("Audio\\_SoundFX\\missing.dat"), 0);
    EXPECT_TRUE(capture.Has("Unable to open datfile Audio\\_SoundFX\\missing.dat"));
    image.PutWord(image.nameCountAt, 1 << 20);
    dir.Write("Audio/_SoundFX/sfx.dat", image.bytes);
    EXPECT_EQ(DatFileOpen("Audio\\_SoundFX\\sfx.dat"), 0);
    // A refused directory must not leave a count behind from the part already read.
    EXPECT_EQ(DatFileBank()->entryCount, 0);
}

TEST_F(ArchiveTest, PackedHostFilesLoadInPlace) {
    const std::string data = Pattern(1000, 9);
    const std::string image = RncPack(data);
    struct Case {
        const char* what;
        std::string file;
        int bufferSize;
        int result;
        const char* report;
    };
    std::string lying = image;
    // The header now promises 10 bytes while the data unpacks to 1000, so unpacking must stop
    // instead of trusting the larger output to fit.
    RncPutBigEndian32(lying, RNC_AT_UNPACKED_SIZE, 10);
    std::string noise(1000, '\0');
    // Scrambled bytes pack badly, so the packed form stays long. With the unpacked size then set
    // to 500, the limit is 500 + 256 = 756, and the packed bytes exceed it.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char(i * 7919 >> 3 ^ i * 31);
    std::string noisy = RncPack(noise);
    RncPutBigEndian32(noisy, RNC_AT_UNPACKED_SIZE, 500);
    const Case cases[] = {
        {"packed, room for unpacked + 256", image, 1256, 1000, nullptr},
        {"packed, one byte short", image, 1255, 0, "too small"},
        {"packed file cut short", image.substr(0, image.size() - 1), 1256, 0, "does not fit"},
        {"unpacked size smaller than the data", lying, 1256, 0, "bad packed file"},
        {"packed size beyond unpacked + 256", noisy, 1256, 0, "does not fit"},
        {"plain file", data, 1000, 1000, nullptr},
        {"plain file, buffer too small", data, 999, 0, "given buffer (999) too small for (1000)"},
        {"plain file shorter than a header", "RNC", 10, 3, nullptr},
        {"packed file cut to its signature", image.substr(0, 4), 1256, 0, "shorter than its 18-byte header"},
        {"packed file cut inside the sizes", image.substr(0, 11), 1256, 0, "shorter than its 18-byte header"},
        {"packed file cut before the chunk count", image.substr(0, 17), 1256, 0, "shorter than its 18-byte header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("file.rnc", c.file);
        ZeFileHandle h = ZeFileOpen("file.rnc", 0);
        ASSERT_NE(h, 0);
        // The buffer has exactly the size the loader is told, with no spare bytes to hide a write
        // past the end.
        std::vector<char> buffer(static_cast<size_t>(c.bufferSize));
        ReportCapture capture;
        EXPECT_EQ(ZePPLoadBuffer(h, buffer.data(), c.bufferSize), c.result);
        if (c.result) {
            // The whole packed image must come back unpacked; the other files that load are plain
            // and come back as they are. That includes the 3-byte "RNC", which is too short to
            // hold the 4-byte signature.
            EXPECT_EQ(std::string(buffer.data(), size_t(c.result)), c.file == image ? data : c.file);
        }
        if (c.report) {
            EXPECT_TRUE(capture.Has(c.report)) << capture.All();
        }
        ZeFileClose(h);
    }
}

// The main thread and the worker load from two archives at once: member records are never shared.
TEST_F(ArchiveTest, TwoThreadsLoadFromTwoArchives) {
    ZeDatArchive* a = Open(BuildArchive(members), 0);
    ZeDatArchive* b = Open(BuildArchive(members), 1);
    ASSERT_TRUE(a && b);
    // Each call has its own buffer and its own counter, so the threads share no data of the test
    // that changes. Failures are counted here and checked on the main thread.
    auto load = [&](ZeDatArchive* archive, int* failures) {
        std::vector<char> buffer(6000);
        for (int i = 0; i < 300; ++i) {
            // The remainder by 3 leaves out the empty member, whose load gives 0, and takes each
            // of the others 100 times.
            const ArchiveMember& m = members[size_t(i % 3)];
            int n = ZeDatFileLoadBuffer(archive, m.name.c_str(), buffer.data(), 6000);
            if (n != int(m.data.size()) || std::string(buffer.data(), size_t(n)) != m.data) ++*failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread worker(load, b, &failuresB);
    load(a, &failuresA);
    // The counters may be read only after the join, when the worker has finished writing its own.
    worker.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
}

}  // namespace
