// Reading "Audio\Audio.cfg": keys and their clamps, names and files, groups, capacities and damage.
#include <cstring>

#include "engine/core/zefpar.h"
#include "frontend/audio/audio_fixture.h"

namespace {

using AudioConfig = AudioTest;

// The tests write a configuration through the fixture's Start, let AudioInit read it, and then
// look at the global tables it fills: samples, their file rows, groups and the name lookup. Start
// lists samples in order, so a sample's place in a test's list is also its index in
// AudioSampleTable, and many checks rest on that. Later tests leave Start behind to hand over too
// little memory, to rerun AudioInit on one device with lists that pass a limit, and to parse
// broken text straight from memory.
std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

TEST_F(AudioConfig, EveryKeyIsReadAndClamped) {
    // Each row is the key text of one sample with a check of the record it gives. The lambdas
    // capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* keys;
        void (*check)(const AudioSample& s);
    } cases[] = {
        {"pitch 44100", [](const AudioSample& s) { EXPECT_EQ(s.pitch, 44100); }},
        {"pan 0.25", [](const AudioSample& s) { EXPECT_FLOAT_EQ(s.pan, 0.25f); }},
        {"pan 2", [](const AudioSample& s) { EXPECT_FLOAT_EQ(s.pan, 1.0f); }},
        {"pan -3", [](const AudioSample& s) { EXPECT_FLOAT_EQ(s.pan, -1.0f); }},
        {"pri 300", [](const AudioSample& s) { EXPECT_EQ(s.priority, 127); }},
        {"pri -200", [](const AudioSample& s) { EXPECT_EQ(s.priority, -128); }},
        {"pitch_rnd -0.5", [](const AudioSample& s) { EXPECT_FLOAT_EQ(s.pitchRandom, 0.0f); }},
        {"pitch_rnd 2", [](const AudioSample& s) { EXPECT_FLOAT_EQ(s.pitchRandom, 1.0f); }},
        {"volume 20000", [](const AudioSample& s) { EXPECT_EQ(s.volume, 16383); }},
        {"volume -5", [](const AudioSample& s) { EXPECT_EQ(s.volume, 0); }},
        {"volume_rnd -2", [](const AudioSample& s) { EXPECT_FLOAT_EQ(s.volumeRandom, -1.0f); }},
        {"volume_rnd 0.5", [](const AudioSample& s) { EXPECT_FLOAT_EQ(s.volumeRandom, 0.0f); }},
        {"near 300 far -1",
         [](const AudioSample& s) {
             // One row tests both ends of the range: 300 comes down to 250 and -1 comes up to 0.
             EXPECT_FLOAT_EQ(s.nearScale, 250.0f);
             EXPECT_FLOAT_EQ(s.farScale, 0.0f);
         }},
        {"rumble 9 300 -1 2.5",
         [](const AudioSample& s) {
             // The key takes four values in this order: 9 is cut to 5, 300 to 255, -1 is raised to
             // 0, and 2.5 lies in range and stays.
             EXPECT_FLOAT_EQ(s.vibrationTime, 5.0f);
             EXPECT_EQ(s.vibrationStrength, 255);
             EXPECT_FLOAT_EQ(s.vibration2, 0.0f);
             EXPECT_FLOAT_EQ(s.vibration3, 2.5f);
         }},
        {"fcat 70000", [](const AudioSample& s) { EXPECT_EQ(s.category, 65535); }},
        {"LOOP Global bogus 7",
         [](const AudioSample& s) { EXPECT_EQ(s.flags & (SFX_LOOP | SFX_GLOBAL), SFX_LOOP | SFX_GLOBAL); }},
        {"",
         [](const AudioSample& s) {  // the starting values
             EXPECT_EQ(s.pitch, 22050);
             EXPECT_EQ(s.volume, 16383);
             // No group is -1, not 0, because 0 is the index of the first group.
             EXPECT_EQ(s.group, -1);
             EXPECT_FLOAT_EQ(s.nearScale, 0.0f);
             EXPECT_EQ(s.priority, 0);
         }},
    };
    std::vector<AudioCfgSample> samples;
    // The size is read before the push, so the names run S0, S1 and so on and match the row
    // numbers in cases. All samples name the same file, so the number of rows here puts no load on
    // the file table.
    for (const Case& c : cases) samples.push_back({std::string("S").append(std::to_string(samples.size())), "fx", c.keys});
    ASSERT_EQ(Start(samples), 1);
    // This has to stop the test on failure, since the loop below uses AudioSampleCount to index
    // cases and a larger count would read past its end.
    ASSERT_EQ(AudioSampleCount, static_cast<int>(std::size(cases)));
    for (int i = 0; i < AudioSampleCount; ++i) {
        SCOPED_TRACE(cases[i].keys);
        const AudioSample& sample = AudioSampleTable[i];
        cases[i].check(sample);
        // Both section bits are masked together, so the check fails if the section is still marked
        // open as well as if it was never marked done.
        EXPECT_EQ(sample.flags & (SFX_SECTION_OPEN | SFX_SECTION_DONE), SFX_SECTION_DONE);
        const AudioSample& configured = AudioSampleConfigured[i];
        EXPECT_EQ(configured.flags, sample.flags);
        // Comparing two C strings with EXPECT_EQ compares their addresses: both records must point
        // to the same stored name, not just to equal text.
        EXPECT_EQ(configured.name, sample.name);
        EXPECT_EQ(configured.volume, sample.volume);
        EXPECT_EQ(SfxFindByName(std::string("S").append(std::to_string(i)).c_str()), i);
    }
}

TEST_F(AudioConfig, NamesFilesAndFlags) {
    // The indices used below follow this order: the two "Twice" are 0 and 1, "Boom" 2, "BoomToo"
    // 3, and the two long names 8 and 9. Samples that need "disable" or "comment" ahead of "fname"
    // leave the file field empty and put the whole order in their keys. Insert new samples at the
    // end, or the fixed indices shift.
    ASSERT_EQ(Start({
                  {"Twice", "first", ""},
                  {"Twice", "second", ""},
                  {"Boom", "Boom", ""},
                  {"BoomToo", "BOOM", ""},
                  {"Off", "", "disable fname offfile"},
                  {"OffLate", "late", "disable"},
                  {"Note", "", "comment fname boom"},
                  {"Foo", "foo", "Volume 100"},
                  {Repeat('a', 32), "a", ""},
                  {Repeat('b', 33), "b", ""},
              }),
              1);
    // The later of two equal names is found; both records stay.
    EXPECT_EQ(SfxFindByName("Twice"), 1);
    // The configuration says only "first"; the extension is added while reading.
    EXPECT_STREQ(AudioSampleTable[0].fileName, "first.wav");
    // Effect files follow the streamed rows in the order they are first named, with ids 4096 + n.
    EXPECT_EQ(RowOf("Twice"), AUDIO_STREAMED_ROWS + 1);
    EXPECT_EQ(AudioFileTable[AUDIO_STREAMED_ROWS].id, 4096);
    EXPECT_EQ(AudioFileTable[AUDIO_STREAMED_ROWS + 1].id, 4097);
    EXPECT_EQ(AudioFileTable[AUDIO_STREAMED_ROWS].rate, 1882);
    EXPECT_STREQ(AudioFileTable[0].name, "Audio\\_Music\\music000_L.wav");
    // A streamed row's id equals its row number. Row 245 is the last of them, as the 555-file case
    // below shows: effect file 553 lands in row 799, so effects begin at row 246.
    EXPECT_EQ(AudioFileTable[245].id, 245);
    // A file named in any case shares its row, counted for every sample that names it.
    const int boom = RowOf("Boom");
    EXPECT_EQ(RowOf("BoomToo"), boom);
    // "Note" is a comment: it names the row's file but takes no row; it still counts.
    EXPECT_EQ(AudioFileRefCount[boom], 3);
    // This compares addresses again: the sample points at the name held by the file row instead of
    // keeping a copy of its own.
    EXPECT_EQ(AudioSampleTable[SfxFindByName("Note")].fileName, AudioFileTable[boom].name);
    // Disabled before "fname": no row, the name kept in a copy. After it: the row is taken.
    const AudioSample& off = AudioSampleTable[SfxFindByName("Off")];
    // The low bits of flags hold the file row, and SFX_FILE_NONE is the value in those bits that
    // stands for no row.
    EXPECT_EQ(off.flags & SFX_FILE_MASK, static_cast<uint32_t>(SFX_FILE_NONE));
    EXPECT_STREQ(off.fileName, "offfile.wav");
    EXPECT_NE(RowOf("OffLate"), SFX_FILE_NONE);
    EXPECT_TRUE(AudioSampleTable[SfxFindByName("OffLate")].flags & SFX_DISABLED);
    const int effectRows = AudioFileRowCount - AUDIO_STREAMED_ROWS;
    // Ten samples give seven rows: "BoomToo" shares the row of "Boom", while "Off" and "Note" take
    // none.
    EXPECT_EQ(effectRows, 7);  // first, second, Boom, late, foo, a, b
    // The row behind the last used one carries id -1, which marks the end of the table.
    EXPECT_EQ(AudioFileTable[AudioFileRowCount].id, -1);
    // Names are looked up in the case they were configured in; keys in any case.
    EXPECT_EQ(SfxFindByName("foo"), -1);
    EXPECT_EQ(AudioSampleTable[SfxFindByName("Foo")].volume, 100);
    // A name keeps 32 characters and is found by them.
    EXPECT_EQ(SfxFindByName(Repeat('a', 32).c_str()), 8);
    EXPECT_EQ(SfxFindByName(Repeat('b', 33).c_str()), 9);
    // The lookup cuts its argument to 32 characters too, so 33 and 32 letters reach the same
    // sample. The 31-letter search below fails, which shows that a shorter name is not taken as a
    // prefix.
    EXPECT_EQ(SfxFindByName(Repeat('b', 32).c_str()), 9);
    EXPECT_EQ(strlen(AudioSampleTable[9].name), 32u);
    EXPECT_EQ(SfxFindByName(Repeat('a', 31).c_str()), -1);
    // "Boom" and "BoomToo" both begin this way; the one with the lower index is returned.
    EXPECT_EQ(SfxFindByPrefix("Boo", 3), 2);
}

TEST_F(AudioConfig, GroupsSkipWhatIsNotConfigured) {
    ASSERT_EQ(
        Start({{"A", "a", ""}, {"B", "b", ""}, {"C", "c", ""}}, {{"Nope", {"A", "B"}}, {"A", {"Nope", "B", "C"}}}), 1);
    // The first group is dropped as a whole because its head is not configured, although both its
    // members are. The second loses only its unknown member, and takes index 0.
    ASSERT_EQ(SfxGroupCount, 1);
    EXPECT_EQ(SfxGroups[0].first, 0);
    // The head counts as a member and comes first, so A with B and C makes three entries.
    EXPECT_EQ(SfxGroups[0].count, 3);
    EXPECT_EQ(SfxGroupMembers[0], 0);
    EXPECT_EQ(SfxGroupMembers[1], 1);
    EXPECT_EQ(SfxGroupMembers[2], 2);
    EXPECT_EQ(AudioSampleTable[0].group, 0);
    // Only the head carries the group's index. B is a member but keeps -1.
    EXPECT_EQ(AudioSampleTable[1].group, -1);
}

TEST_F(AudioConfig, GlobalSamplesAreLoadedAtTheFirstRequest) {
    AudioRequestPending = 1;  // as the program starts: the first request is pending
    ASSERT_EQ(Start({{"Everywhere", "ever", "global"}, {"Level", "level", ""}, {"OffGlobal", "", "disable global"}}),
              1);
    const int row = RowOf("Everywhere");
    EXPECT_TRUE(SfxSampleSetHas(&SfxLoadedSet, row));
    EXPECT_FALSE(SfxSampleSetHas(&SfxLoadedSet, RowOf("Level")));
    // Reading the configuration only marks the row as wanted. The device holds nothing until
    // AudioRequestStep runs, so this check must come before that call.
    EXPECT_EQ(ZeSoundDevice.samples[row].loaded, 0);
    ASSERT_EQ(AudioRequestPending, 1);
    AudioRequestStep();
    EXPECT_EQ(AudioRequestPending, 0);
    EXPECT_EQ(ZeSoundDevice.samples[row].loaded, 1);
    EXPECT_EQ(ZeSoundDevice.samples[RowOf("Level")].loaded, 0);
}

TEST_F(AudioConfig, AMissingFileLeavesTheStreamedRows) {
    ReportCapture reports;
    // StartDevice is called without Start, so the data folder holds no configuration.
    EXPECT_EQ(StartDevice(), 0);
    EXPECT_EQ(reports.Count("cannot open \"Audio\\Audio.cfg\""), 1);
    EXPECT_EQ(AudioSampleCount, 0);
    EXPECT_EQ(AudioFileRowCount, AUDIO_STREAMED_ROWS);
    EXPECT_EQ(SfxFindByName("Anything"), -1);
}

TEST_F(AudioConfig, AFailedCarveFindsAndPlaysNothing) {
    // The tables are filled properly first, so that the failing call below has an earlier "A"
    // which it must make unreachable.
    Start({{"A", "a", ""}});
    ReportCapture reports;
    uint8_t small[100];
    uint8_t* cursor = small;
    EXPECT_EQ(AudioInit(&cursor, small + sizeof small, "Audio\\Audio.cfg"), 0);
    EXPECT_TRUE(reports.Has("assert"));
    // A failed start takes no memory: the caller's cursor stays where it was.
    EXPECT_EQ(cursor, small);
    EXPECT_EQ(SfxFindByName("A"), -1);
    PlaySfxByName("A", nullptr);
    // Index 0 belonged to a sample before the failure, so playing by index must be refused as well
    // as playing by name.
    PlaySfxEx(0, nullptr, 1.0f, 1.0f);
    EXPECT_EQ(LiveVoices(), 0);
}

// Each table's limit: what passes it is reported with the limit and left out; what came before stays.
TEST_F(AudioConfig, CapacitiesAreReportedAndKept) {
    struct Case {
        const char* label;
        std::vector<AudioCfgSample> samples;
        std::vector<AudioCfgGroup> groups;
        const char* report;
        void (*check)();
    };
    std::vector<Case> cases;
    {
        Case c{"801 samples", {}, {}, "more than 800 samples", [] {
                   EXPECT_EQ(AudioSampleCount, 800);
                   EXPECT_EQ(SfxFindByName("s799"), 799);
                   EXPECT_EQ(SfxFindByName("s800"), -1);
               }};
        // The loop runs to 800 inclusive, which makes 801 samples. They share one file, so the
        // file table cannot fill up before the sample limit is reached.
        for (int i = 0; i <= 800; ++i) c.samples.push_back({std::string("s").append(std::to_string(i)), "shared", ""});
        cases.push_back(c);
    }
    {
        Case c{"555 effect files", {}, {}, "the file table is full (800 rows)", [] {
                   EXPECT_EQ(AudioFileRowCount, 800);
                   // The 246 streamed rows leave 554 of 800 for effects. Sample 553 takes the
                   // last, row 799; sample 554 is still kept as a sample, but without a row.
                   EXPECT_EQ(AudioSampleTable[554].flags & SFX_FILE_MASK, static_cast<uint32_t>(SFX_FILE_NONE));
                   EXPECT_EQ(AudioSampleTable[553].flags & SFX_FILE_MASK, 799u);
               }};
        for (int i = 0; i < 555; ++i) c.samples.push_back({std::string("s").append(std::to_string(i)), std::string("f").append(std::to_string(i)), ""});
        cases.push_back(c);
    }
    {
        // Disabled samples take name slots without rows: the store fills before the table.
        Case c{"a full name store", {}, {}, "the file name store is full (801 names)", [] {
                   EXPECT_EQ(AudioFileRowCount, AUDIO_STREAMED_ROWS + 1);
                   EXPECT_EQ(AudioSampleTable[556].fileName, nullptr);
               }};
        for (int i = 0; i < 554; ++i)
            c.samples.push_back({std::string("d").append(std::to_string(i)), "", std::string("disable fname g").append(std::to_string(i))});
        // The 246 streamed names and 554 disabled ones make 800, so this name is the 801st. It is
        // also the only effect here that takes a row, hence the single row expected above.
        c.samples.push_back({"last", "last", ""});
        c.samples.push_back({"nomore", "", "disable fname nomore"});
        c.samples.push_back({"nomore2", "", "disable fname nomore2"});
        cases.push_back(c);
    }
    {
        Case c{"101 groups", {{"a", "a", ""}, {"b", "b", ""}}, {}, "more than 100 groups", [] {
                   EXPECT_EQ(SfxGroupCount, 100);
                   // Each group stores its head and one member. The refused group adds nothing, so
                   // 100 groups give 200 entries, below the separate limit of 256 members.
                   EXPECT_EQ(SfxGroupMemberCount, 200);
               }};
        for (int i = 0; i < 101; ++i) c.groups.push_back({"a", {"b"}});
        cases.push_back(c);
    }
    {
        // Three groups of 100 (a line holds 511 characters): the third keeps 56.
        Case c{"257 members", {{"a", "a", ""}}, {}, "more than 256 group members", [] {
                   EXPECT_EQ(SfxGroupMemberCount, 256);
                   EXPECT_EQ(SfxGroupCount, 3);
                   // Two full groups use 200 of the 256 places, which leaves 56 for the third. It
                   // is shortened, not dropped.
                   EXPECT_EQ(SfxGroups[2].count, 56);
               }};
        for (int i = 0; i < 3; ++i) c.groups.push_back({"a", std::vector<std::string>(99, "a")});
        cases.push_back(c);
    }
    {
        Case c{"a long file name",
               {{"ok", Repeat('k', 44), ""}, {"long", Repeat('l', 45), ""}},
               {},
               "is longer than 48 characters",
               [] {
                   EXPECT_NE(RowOf("ok"), SFX_FILE_NONE);
                   EXPECT_EQ(RowOf("long"), SFX_FILE_NONE);
               }};
        cases.push_back(c);
    }
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture for each case keeps a report from an earlier case from satisfying this
        // one.
        ReportCapture reports;
        config_ = AudioConfigText(c.samples, c.groups);
        dir_.Write("Audio/Audio.cfg", config_.text);
        // The device is started once and serves every case; only the audio tables are read anew.
        if (first) ZeSoundInit(0, 0);
        first = false;
        MusicTrackTableSet(MusicTrackTable);
        // Going back to the start of the block lays each case's tables over those of the case
        // before.
        uint8_t* cursor = carve_.data();
        // Passing a limit is not a failure: the call still returns 1.
        EXPECT_EQ(AudioInit(&cursor, carve_.data() + carve_.size(), "Audio\\Audio.cfg"), 1);
        EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        c.check();
    }
}

// A damaged configuration gives the samples read before the damage and no read outside the text.
TEST_F(AudioConfig, DamagedTextKeepsWhatWasRead) {
    Start({});
    // The damage is a quote that is never closed, odd bytes in a file name, a "pan" with no value,
    // and a last line that ends after "name". The sample and the group between the damage must
    // survive.
    const std::string text =
        "Sample name Good fname good volume 9\r\nSample name \"Open fname x\x01\xff pan\r\n"
        "Group Good Good Good\r\nSample name";
    std::vector<char> exact(text.begin(), text.end());  // no terminator behind it
    ZeFPar* parser = ZeFParOpenMemory(exact.data(), static_cast<int>(exact.size()));
    ASSERT_NE(parser, nullptr);
    MusicTrackTableSet(MusicTrackTable);
    uint8_t* cursor = carve_.data();
    // The tables have to be set up before the text is parsed. No file name is given, because the
    // text comes from the parser on the next line.
    AudioInit(&cursor, carve_.data() + carve_.size(), nullptr);
    AudioLoadConfigFrom(parser);
    ZeFParClose(parser);
    // Each of the three "Sample" lines makes a record, even the last one, which has no name.
    EXPECT_EQ(AudioSampleCount, 3);
    EXPECT_EQ(AudioSampleTable[SfxFindByName("Good")].volume, 9);
    EXPECT_EQ(SfxGroupCount, 1);
}

}  // namespace
