// Event sounds (countdown, jumps, landings, deaths) and the level's sound set.
#include <algorithm>

#include "actors/gameobject.h"
#include "engine/scene/apiobject.h"
#include "frontend/audio/audio_fixture.h"
#include "game/config/chartype.h"
#include "game/world/worldinfo.h"

namespace {

// Every name of the module's table is configured except this one.
constexpr GameSound kMissing = GAME_SOUND_ForceFieldOff;

// These tests call the game's event functions and identify the sound by mapping the played voice's
// file row back to a sample name. SetUp configures the module's names, each with a file of its
// own, and joins a world, a copied level record and a character that the tests then alter. The
// event tests load all files first. The level tests fill the world's sound list, let
// LevelSfxListBuild turn it into a list of samples and a set of wanted files, and use
// AudioRequestStep to carry out the loading.
class GameSounds : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        std::vector<AudioCfgSample> samples;
        for (int i = 0; i < GAME_SOUND_COUNT; ++i)
            if (i != kMissing) samples.push_back({GameSoundNames[i], GameSoundNames[i], ""});
        // These three come after the module's own sounds: one for the global flag, and a group
        // head with its member.
        samples.push_back({"Global", "global", "global"});
        samples.push_back({"Head", "head", ""});
        samples.push_back({"Member", "member", ""});
        ASSERT_EQ(Start(samples, {{"Head", {"Member"}}}), 1);
        // The first load request is carried out here, so that a test does not start with it still
        // waiting.
        AudioRequestStep();
        world_ = WorldInfo;
        // The level record is copied, so tests can change its flags without touching the shared
        // table.
        level_ = *LevelInfoGet(5);
        world_->levelInfo = &level_;
        world_->levelNumber = 5;
        world_->areaNumber = 0;
        type_.number = 1;
        character_.type = &type_;
        // The three positions differ only in z, 1, 2 and 3, so the z of a voice tells which of
        // them the sound was played at.
        character_.soundPos = {0.0f, 0.0f, 1.0f};
        character_.at = {0.0f, 0.0f, 2.0f};
        character_.pos = {0.0f, 0.0f, 3.0f};
    }
    void TearDown() override {
        // The world points to this fixture's level record and the character system may use its
        // memory, so both are reset while the fixture still exists.
        WorldsReset();
        APICharacterSysReset();
        AudioTest::TearDown();
    }

    // Holds every file in memory, as the level's request would.
    static void LoadAll() {
        SfxSampleSet all{};
        for (int row = 0; row < AUDIO_FILE_ROWS; ++row) SfxSampleSetAdd(&all, row);
        ZeSoundLoadSampleSet(all.words, SFX_SAMPLE_SET_WORDS);
    }
    // The name of the sound the last play started, or "" when none plays.
    static std::string Played() {
        const ZeSoundVoice* voice = LastVoice();
        if (!voice) return "";
        // The voice knows only its file row. This search gives one clear answer because each
        // configured sample has its own file; "?" means that a voice plays a row no sample uses.
        for (int i = 0; i < AudioSampleCount; ++i)
            if (RowOf(AudioSampleTable[i].name) == voice->sample) return AudioSampleTable[i].name;
        return "?";
    }
    static std::vector<std::string> ListNames() {
        std::vector<std::string> names;
        // The list ends with -1, and its order is kept, so tests compare the order as well as the
        // contents.
        for (const int16_t* entry = LevelSfxList(); *entry != -1; ++entry)
            names.push_back(AudioSampleTable[*entry].name);
        return names;
    }

    struct WorldInfo* world_ = nullptr;
    LevelInfo level_{};
    CharacterType type_{};
    GameObject character_{};
    std::vector<uint8_t> characters_ = std::vector<uint8_t>(1 << 16);
};

TEST_F(GameSounds, TheCountdownBeatsTockFirstAndAlternatesAcrossLevels) {
    LoadAll();
    const char* expected[] = {"CountdownTimerTock", "CountdownTimerTick", "CountdownTimerTock", "CountdownTimerTick"};
    // Four beats, an even number, end the alternation where it began.
    for (int beat = 0; beat < 4; ++beat) {
        if (beat == 2) LevelSfxListBuild(world_);  // a new level: the toggle runs on
        StopVoices();
        CountdownTickSound();
        EXPECT_EQ(Played(), expected[beat]) << beat;
        EXPECT_FALSE(LastVoice()->positional);
    }
}

TEST_F(GameSounds, JumpAndLandingSounds) {
    LoadAll();
    // Where: 1 the sound position, 2 the contact position, 3 the character's position.
    struct Case {
        const char* label;
        bool jump;
        // Bit 0x40 silences jumps, even together with 0x8, but not a lunge landing. Either 0x8 or
        // 0x2000000 selects the jump sounds that depend on the kind; without them each kind plays
        // "Jump". Bit 0x10 selects the heavy landing and does not affect jumps.
        uint32_t flags;
        // The number matters only for jumps with the special sounds: type 74 has its own for kinds
        // 2 to 4, but shares the sound of kind 0.
        int type;
        // For landings, kinds 1 to 3 have sounds of their own whatever the flags. The other kinds
        // play the floor sounds, where a heavy type accepts kind 4 and a plain type does not.
        int kind;
        uint32_t levelFlags;
        // Area 7 acts like hard floors for the plain landing, which becomes "FS_JLandM", but the
        // heavy landing keeps "FS_DLandS" there.
        int area;
        const char* sound;  // "" none
        float z;
        // This stands last with a default of 0, so rows that suppress nothing can leave it out.
        uint8_t suppressed = 0;
    } cases[] = {
        {"silent type", true, 0x40, 1, 0, 0, 0, "", 0},
        {"silent vantor", true, 0x48, 1, 1, 0, 0, "", 0},
        {"plain jump, any kind", true, 0, 1, 3, 0, 0, "Jump", 3},
        {"heavy type jumps plainly", true, 0x10, 1, 1, 0, 0, "Jump", 3},
        {"vantor jump", true, 0x8, 1, 0, 0, 0, "VantorJump", 1},
        {"vantor double", true, 0x2000000, 1, 1, 0, 0, "VantorDoubleJump", 1},
        {"vantor back flip", true, 0x8, 1, 2, 0, 0, "VantorBackFlip", 1},
        {"vantor lunge", true, 0x8, 1, 3, 0, 0, "JumpLunge", 1},
        {"vantor slam", true, 0x8, 1, 4, 0, 0, "JumpSlam", 1},
        {"vantor kind 5", true, 0x8, 1, 5, 0, 0, "", 0},
        {"brute jump", true, 0x8, 74, 0, 0, 0, "VantorJump", 1},
        {"brute roll back", true, 0x8, 74, 2, 0, 0, "T74RollBack", 1},
        {"brute jump slam", true, 0x8, 74, 3, 0, 0, "T74JumpSlam", 1},
        {"brute double slam", true, 0x8, 74, 4, 0, 0, "T74DoubleSlam", 1},
        {"lunge landing", false, 0x40, 1, 1, 0, 0, "VantorLunge", 2, 1},
        {"slam landing", false, 0, 1, 2, 0, 0, "VantorSlam", 2},
        {"angry landing", false, 0, 1, 3, 0, 0, "T74AngryJump", 2},
        {"heavy landing", false, 0x10, 1, 0, 0, 0, "FS_DLandS", 1},
        {"heavy landing, any kind", false, 0x10, 1, 4, 0, 0, "FS_DLandS", 1},
        {"heavy landing, hard floors", false, 0x10, 1, 0, LEVELF_HARD_FLOORS, 0, "FS_DLandM", 1},
        {"heavy landing, area 7", false, 0x10, 1, 0, 0, 7, "FS_DLandS", 1},
        {"heavy landing suppressed", false, 0x10, 1, 0, 0, 0, "", 0, 2},
        {"landing", false, 0, 1, 0, 0, 0, "FS_JLandS", 1},
        {"landing, other kinds", false, 0, 1, 4, 0, 0, "", 0},
        {"landing, hard floors", false, 0, 1, 0, LEVELF_HARD_FLOORS, 0, "FS_JLandM", 1},
        {"landing, area 7", false, 0, 1, 0, 0, 7, "FS_JLandM", 1},
        {"landing suppressed", false, 0, 1, 0, 0, 7, "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StopVoices();
        type_.flags = c.flags;
        type_.number = c.type;
        level_.flags = c.levelFlags;
        world_->areaNumber = c.area;
        // Bit 0 silences the plain landing and bit 1 the heavy one. A row with 1 sets only the
        // first switch, 2 only the second; the lunge landing ignores the first.
        character_.landSuppress[0] = c.suppressed & 1;
        character_.landSuppress[1] = c.suppressed >> 1;
        if (c.jump)
            PlayJumpSound(&character_, c.kind);
        else
            PlayLandSound(&character_, c.kind);
        EXPECT_EQ(Played(), c.sound);
        // Rows that expect silence have no voice, and so no position to compare.
        if (LastVoice()) {
            EXPECT_EQ(LastVoice()->position.z, c.z);
        }
    }
    // A null character must be accepted by both functions; returning at all is the test.
    PlayJumpSound(nullptr, 0);
    PlayLandSound(nullptr, 0);
}

TEST_F(GameSounds, ADeathPlaysTheTypesDieSound) {
    LoadAll();
    ASSERT_EQ(CharacterTypeTableInit(), 1);
    CharacterParams* params = CharacterParamsShared;
    // These parameters are shared beyond this test, so the old value is kept here and put back at
    // the end.
    const int16_t saved = params->dieSound;
    type_.params = params;
    params->dieSound = static_cast<int16_t>(SfxFindByName("GuardDie"));
    CharacterDeathSound(&character_);
    EXPECT_EQ(Played(), "GuardDie");
    EXPECT_TRUE(LastVoice()->positional);
    StopVoices();
    // An index of -1 means the type has no death sound.
    params->dieSound = -1;
    CharacterDeathSound(&character_);
    EXPECT_EQ(LiveVoices(), 0);
    params->dieSound = saved;
}

TEST_F(GameSounds, ALevelAddsEachSoundOnce) {
    const float at[3] = {1.0f, 2.0f, 3.0f};
    const int head = SfxFindByName("Head");
    LevelSfxAdd(world_, at, 0, head);
    // The second add names the same sample without a position. It is dropped, and the first entry
    // keeps its position.
    LevelSfxAdd(world_, nullptr, 0, head);
    LevelSfxAdd(world_, nullptr, 0, -1);
    // The two bad indices lie just outside both ends of the valid range, which runs from 0 to
    // AudioSampleCount - 1.
    LevelSfxAdd(world_, nullptr, 0, AudioSampleCount);
    ASSERT_EQ(world_->soundListCount, 1);
    EXPECT_EQ(world_->soundList[0].sample, head);
    EXPECT_EQ(world_->soundList[0].positioned, 1);
    EXPECT_EQ(world_->soundList[0].position[2], 3.0f);
    EXPECT_TRUE(SfxSampleSetHas(&world_->sampleSet, RowOf("Head")));
    for (int i = 0; i < AudioSampleCount; ++i) LevelSfxAdd(world_, nullptr, 0, i);
    // "Head" was already in the list, so adding every sample once more gives AudioSampleCount
    // entries, not one more.
    EXPECT_EQ(world_->soundListCount, AudioSampleCount);
    // A full list takes no more.
    ReportCapture reports;
    world_->soundListCount = WORLD_SOUND_LIST_SIZE;
    // The entries are blanked so that sample 0 is not found as a duplicate. Otherwise the add
    // would end there and never reach the check for a full list.
    for (WorldSoundEntry& entry : world_->soundList) entry.sample = -1;
    LevelSfxAdd(world_, nullptr, 0, 0);
    EXPECT_EQ(world_->soundListCount, WORLD_SOUND_LIST_SIZE);
    EXPECT_EQ(reports.Count("the level's sound list is full (512 sounds)"), 1);
    // Freeing the world empties both the list and its set of file rows.
    WorldFree(world_, -1);
    EXPECT_EQ(world_->soundListCount, 0);
    EXPECT_FALSE(SfxSampleSetHas(&world_->sampleSet, RowOf("Head")));
}

TEST_F(GameSounds, LevelSoundLists) {
    struct Case {
        const char* label;
        // The area selects a list by kind of level and the level number selects a set of its own.
        // Area 8 gives its sounds on level 66 but not on 65, so some lists need both to match. The
        // first status row uses level 3 and area 3, which each have a list above, to show that
        // neither is added.
        int level, area;
        uint32_t flags;
        std::vector<std::string> expected;
    } cases[] = {
        {"a level with no lists", 5, 0, 0, {}},
        {"a kind out of range", 5, 20, 0, {}},
        {"a kind below the table", 5, 1, 0, {}},
        {"a kind without a list", 5, 9, 0, {}},
        {"a race",
         5,
         3,
         0,
         {"RaiderBlast", "RaiderHit", "RacerEngine1", "RacerEngine2", "RacerEngine3", "RacerEnginePlayer",
          "RacerStartUp1", "RacerStartUp2", "RacerStartUp3", "RaceStartSignal", "RaceStartLights", "RacerCollide",
          "RacerCrash", "RacerBooster", "CountdownTimerTick", "CountdownTimerTock"}},
        {"machinery elsewhere", 65, 8, 0, {}},
        {"machinery on level 66",
         66,
         8,
         0,
         {"Machine1", "Machine2", "Machine3", "BeltLoop", "ConveyorDrop", "ConveyorClank"}},
        {"a level's own set", 3, 0, 0, {"ForceFieldLoop"}},
        {"levels sharing a set", 94, 0, 0, {"CoinDoorRise", "CutWeapon"}},
        {"the hub", LEVEL_HUB, 21, 0, {"Shop_BuyCheat", "Shop_NotEnufMuny", "RobotWaitLoop"}},
        // A status level: the fixed sounds (the one the configuration lacks left out), no kind or number list.
        {"a status level",
         3,
         3,
         LEVELF_STATUS,
         {"StatusAward", "StatusRank", "TurretOn", "ZD-Panel", "CrystalHit", "WallLight", "TamoClicks", "Shop_BuyCheat",
          "Explode1", "Jump", "PickupCoin"}},
        {"the breathing status level",
         122,
         0,
         LEVELF_STATUS,
         {"StatusAward", "StatusRank", "TurretOn", "ZD-Panel", "CrystalHit", "WallLight", "TamoClicks", "Shop_BuyCheat",
          "Explode1", "Jump", "PickupCoin", "BreathLoop"}},
    };
    ReportCapture reports;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        world_->levelNumber = c.level;
        world_->areaNumber = c.area;
        level_.flags = c.flags;
        LevelSfxListBuild(world_);
        // The world is not cleared between cases, so an exact match also shows that each build
        // starts its list afresh.
        EXPECT_EQ(ListNames(), c.expected);
    }
    // Both status rows want the sound that is not configured, yet one report is expected for the
    // whole run of cases. The capture is therefore made before the loop.
    EXPECT_EQ(reports.Count("no sound \"ForceFieldOff\""), 1);
}

TEST_F(GameSounds, TheLevelsFilesAreLoadedAtTheNextModeStart) {
    // The level's own sounds (a group head brings its members), the fixed lists and the loaded models'.
    LevelSfxAdd(world_, nullptr, 0, SfxFindByName("Head"));
    world_->levelNumber = 3;
    uint8_t* cursor = characters_.data();
    APICharacterSysInit(&cursor, characters_.data() + characters_.size(), CHARACTER_TYPE_COUNT, 4, 4, 16, nullptr);
    APICharacterSys* sys = APICharacterSysGet();
    ASSERT_NE(sys, nullptr);
    // The map is indexed by character type; a value of 0 or more means that the type's model is
    // loaded and -1 that it is not. Type 15 brings the hover sounds and type 74 those with its
    // number.
    sys->idMap[15] = 0;
    sys->idMap[74] = 1;
    // The flag is cleared so that the 1 checked below can only come from the build.
    AudioRequestPending = 0;
    LevelSfxListBuild(world_);
    // The order is the world's own sounds, then the level's set, then those of the loaded models.
    EXPECT_EQ(ListNames(),
              (std::vector<std::string>{"Head", "ForceFieldLoop", "T74RollBack", "T74JumpSlam", "T74DoubleSlam",
                                        "T74AngryJump", "T74SpinBlock", "HoverIn", "HoverOut", "HoverLoop"}));
    EXPECT_EQ(AudioRequestPending, 1);
    // "Member" and "Global" are not in the list above but must be in the set to load: one comes
    // with its group head, the other is wanted on every level.
    const char* loaded[] = {"Head", "Member", "ForceFieldLoop", "T74SpinBlock", "HoverLoop", "Global"};
    const char* notLoaded[] = {"Jump", "CutWeapon", "T63Voice1"};
    for (const char* name : loaded) EXPECT_TRUE(SfxSampleSetHas(&SfxLoadedSet, RowOf(name))) << name;
    for (const char* name : notLoaded) EXPECT_FALSE(SfxSampleSetHas(&SfxLoadedSet, RowOf(name))) << name;
    AudioRequestStep();
    // The set says what is wanted and the device what is held. They agree only after the request
    // step.
    for (const char* name : loaded) EXPECT_EQ(ZeSoundDevice.samples[RowOf(name)].loaded, 1) << name;
    for (const char* name : notLoaded) EXPECT_EQ(ZeSoundDevice.samples[RowOf(name)].loaded, 0) << name;
    // The next level drops what only this one used; the global sample stays.
    world_->levelNumber = 5;
    sys->idMap[15] = sys->idMap[74] = -1;
    // Setting the count to 0 empties the world's own list, so "Head" does not carry over to the
    // next level.
    world_->soundListCount = 0;
    LevelSfxListBuild(world_);
    AudioRequestStep();
    EXPECT_EQ(ZeSoundDevice.samples[RowOf("ForceFieldLoop")].loaded, 0);
    EXPECT_EQ(ZeSoundDevice.samples[RowOf("Global")].loaded, 1);
    // Only the world's own rows stay in the level set after the build.
    EXPECT_FALSE(SfxSampleSetHas(&SfxLevelSet, RowOf("ForceFieldLoop")));
}

}  // namespace
