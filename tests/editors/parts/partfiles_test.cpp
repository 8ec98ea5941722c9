// Saving and loading the PART Editor's two files: the seven result messages over the two writes and their
// backups, the no-backup flag, files only in the data folder, one path for both lists, refused slots; and
// loading both files with one bad, one missing, and another world's slot.
#include "editors/parts/parteditor.h"
#include "editors/parts/partfiles.h"
#include "editors/toolkit/edmode.h"
#include "parts_editor_fixture.h"

namespace {

// Both paths are relative to a root, so the same constant names a list's copy in the user folder
// and in the data folder. They must agree with the locations given in SetUp.
constexpr const char* GENERAL = "stuff/general.par";
constexpr const char* LEVEL = "levels/chapter01/c01_a.par";

// Builds the two lists in memory and reads a save's or load's outcome back from the captured
// reports. Tests that loop over cases swap in a fresh user folder and call Lists() again each
// time, so no case sees the files or slots of the one before.
class PartFiles : public PartEditorTest {
protected:
    void SetUp() override {
        PartEditorTest::SetUp();
        EditorFileLocationsSet("chapter01", "c01_a", nullptr);
    }
    // General types g0, g1 in slot 0 and the played world's level types l0 in slot 1.
    void Lists() {
        // The reset makes the slot numbers predictable: the general list lands in slot 0 and the
        // level list in slot 1, which the asserts check and the tests index directly.
        PartTypesReset();
        ASSERT_EQ(Read(Types(2, "g"), 0), 0);
        ASSERT_EQ(Read(Types(1, "l"), 1), 1);
        WorldA.emitterSet = 1;
        PartFileSlotEnable(1);  // the played level runs its list
    }
    // Returns the text of the first editor message in the reports, cut after "): " and before " -
    // File: ". Thus "Editor message (x): Saved OK - File: y" gives "Saved OK", while "Saved OK -
    // Level Backup Failed" keeps its own dash. Since the first match wins, tests clear the reports
    // before an action whose message they check, if an earlier one may have left its own.
    std::string Message() const {
        for (const std::string& line : reports.Lines()) {
            const size_t at = line.find("Editor message (");
            if (at == std::string::npos) continue;
            const size_t colon = line.find("): ", at);
            const std::string text = line.substr(colon + 3);
            return text.substr(0, text.find(" - File: "));
        }
        return "(none)";
    }
};

TEST_F(PartFiles, SavesReportEachOutcomeAndWriteOnlyWhatTheySay) {
    struct Case {
        const char* what;
        bool generalOld, levelOld;  // an old file to back up
        bool spoilGeneral, spoilLevel;
        int failing;  // file operations made to fail
        const char* message;
    };
    const Case cases[] = {
        {"both backed up", true, true, false, false, 0, "Saved OK"},
        {"no old level file", true, false, false, false, 0, "Saved OK - Level Backup Failed"},
        {"no old general file", false, true, false, false, 0, "Saved OK - General Backup Failed"},
        {"no old files", false, false, false, false, 0, "Saved OK - Both Backups Failed"},
        {"level refused", true, true, false, true, 0, "Level Save Failed"},
        {"general refused", true, true, true, false, 0, "General Save Failed"},
        {"both refused", true, true, true, true, 0, "Both Saves Failed"},
        {"every write fails", true, true, false, false, ZE_PC_FAIL_WRITE, "Both Saves Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fresh;
        PlatUserRootSet(fresh.Path().c_str());
        if (c.generalOld) fresh.Write(GENERAL, "old general");
        if (c.levelOld) fresh.Write(LEVEL, "old level");
        Lists();
        // Type 1 is g1, as Lists() reads the general types first. An empty name gets the general
        // list refused, and the dropped mark below does the same for the level list.
        if (c.spoilGeneral) PartTablesGet()->types[1].name[0] = '\0';
        if (c.spoilLevel) PartTablesGet()->slots[1].dropped = 1;
        reports.Clear();
        // The count of -1 keeps the failure on for the whole save; 0 afterwards lifts it before
        // the next case.
        if (c.failing) ZePcFileFailSet(c.failing, -1);
        PartFilesSave();
        if (c.failing) ZePcFileFailSet(c.failing, 0);
        EXPECT_EQ(Message(), c.message) << reports.All();
        const bool generalWritten = !c.spoilGeneral && !c.failing;
        const bool levelWritten = !c.spoilLevel && !c.failing;
        ParDescription level = Types(1, "l");
        // The two files are judged separately: a refused or failed list leaves its old bytes, or
        // no file (read as ""), while the other is still written.
        EXPECT_EQ(TempDir::Read(fresh.File(GENERAL)),
                  generalWritten ? ParWrite(Types(2, "g")).bytes : std::string(c.generalOld ? "old general" : ""));
        EXPECT_EQ(TempDir::Read(fresh.File(LEVEL)),
                  levelWritten ? ParWrite(level).bytes : std::string(c.levelOld ? "old level" : ""));
        // A backup is expected wherever an old file existed, even when its list is then refused:
        // "level refused" still leaves "old level" in the .bak. With failing writes the backups
        // are not checked.
        if (!c.failing) {
            EXPECT_EQ(TempDir::Read(fresh.File("stuff/general.par.bak")), c.generalOld ? "old general" : "");
            EXPECT_EQ(TempDir::Read(fresh.File("levels/chapter01/c01_a.par.bak")), c.levelOld ? "old level" : "");
        }
    }
}

TEST_F(PartFiles, TheNoBackupFlagDataFolderFilesAndOnePathForBoth) {
    Lists();
    // There is no old file here, which would otherwise add "Both Backups Failed" to the message;
    // with the flag set the result is a plain "Saved OK".
    EditorNoBackup = 1;
    PartFilesSave();
    EXPECT_EQ(Message(), "Saved OK");
    EXPECT_EQ(TempDir::Read(user.File("stuff/general.par.bak")), "");

    // Files only in the data folder: backed up into the user folder, the new files written there.
    TempDir fresh;
    // A new user folder hides the files just saved, leaving the data folder's copies as the only
    // ones to back up.
    PlatUserRootSet(fresh.Path().c_str());
    EditorNoBackup = 0;
    data.Write(GENERAL, "installed general");
    data.Write(LEVEL, "installed level");
    reports.Clear();
    PartFilesSave();
    EXPECT_EQ(Message(), "Saved OK") << reports.All();
    EXPECT_EQ(TempDir::Read(fresh.File("stuff/general.par.bak")), "installed general");
    EXPECT_EQ(TempDir::Read(fresh.File("levels/chapter01/c01_a.par.bak")), "installed level");
    EXPECT_EQ(TempDir::Read(fresh.File(GENERAL)), ParWrite(Types(2, "g")).bytes);
    // The data folder is only read from: its file keeps its bytes after the save.
    EXPECT_EQ(TempDir::Read(data.File(GENERAL)), "installed general");

    // Empty location records: both lists would be ".\part.par"; neither is written.
    for (EditorFileLocation& where : EditorFileLocations) where = EditorFileLocation{};
    reports.Clear();
    PartFilesSave();
    EXPECT_EQ(Message(), "Both Saves Failed");
    EXPECT_TRUE(reports.Has("neither is saved")) << reports.All();
    EXPECT_EQ(TempDir::Read(fresh.File("part.par")), "");
}

TEST_F(PartFiles, LoadAllReloadsEachFileThatIsGoodAndKeepsTheRest) {
    // The new names differ from those of Lists(), so finding a name tells which version of a list
    // is loaded.
    ParDescription general = Types(3, "newg");
    ParDescription level = Types(2, "newl");
    level.emitters = {ParEmitter{}};
    level.emitters[0].type = "newl1";
    const std::string generalBytes = ParWrite(general).bytes;
    const std::string levelBytes = ParWrite(level).bytes;
    struct Case {
        const char* what;
        std::string generalFile, levelFile;  // "" none
        const char* message;
        bool generalNew, levelNew;
    };
    // Dropping the last byte makes the general file unreadable, which is an error although the
    // level file still loads. One missing file is no error if the other loads; two missing files
    // are.
    const Case cases[] = {
        {"both good", generalBytes, levelBytes, "Loaded OK", true, true},
        {"general cut", generalBytes.substr(0, generalBytes.size() - 1), levelBytes, "File Load Error", false, true},
        {"level missing", generalBytes, "", "Loaded OK", true, false},
        {"neither", "", "", "File Load Error", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir fresh;
        PlatUserRootSet(fresh.Path().c_str());
        if (!c.generalFile.empty()) fresh.Write(GENERAL, c.generalFile);
        if (!c.levelFile.empty()) fresh.Write(LEVEL, c.levelFile);
        Lists();
        // Slots 0 and 1 are taken, so this second level list goes to slot 2, where the load must
        // leave it alone.
        ASSERT_EQ(Read(Types(1, "other"), 1), 2);  // another world's slot
        WorldB.emitterSet = 2;
        // Starting from 0 shows that the load clears the current type and the selection, even in
        // the case where neither file is loaded.
        PartEditor.type = 0;
        PartEditor.selected = 0;
        reports.Clear();
        PartFilesLoad();
        EXPECT_EQ(Message(), c.message) << reports.All();
        // Each list holds either its new types or its old ones, never both: g1 is gone exactly
        // when newg2 is there.
        EXPECT_EQ(PartTypeFind("newg2", 0) >= 0, c.generalNew);
        EXPECT_EQ(PartTypeFind("g1", 0) >= 0, !c.generalNew);
        EXPECT_EQ(PartTypeFind("newl1", 1) >= 0, c.levelNew);
        EXPECT_EQ(PartTypeFind("l0", 1) >= 0, !c.levelNew);
        EXPECT_NE(PartTypeFind("other0", 2), -1);
        // The level list stays in slot 1, still enabled and tied to its world, whether it was
        // replaced or kept.
        EXPECT_EQ(WorldA.emitterSet, 1);
        EXPECT_EQ(PartTablesGet()->slots[1].enabled, 1);
        EXPECT_EQ(PartEditor.type, -1);
        EXPECT_EQ(PartEditor.selected, -1);
    }
    // Unties the world from slot 2, so the setting does not carry over into later tests.
    WorldB.emitterSet = -1;
}

}  // namespace
