// Music tracks and the level's music choice, over the null sound device with its sound thread running:
// streamed pairs whose left and right files hold different constant levels.
#include <cmath>

#include "actors/gameobject.h"
#include "frontend/audio/audio_fixture.h"
#include "game/world/worldinfo.h"

namespace {

// Checks how music pieces start, cross-fade, return and give way to one another, and which piece a
// level's rules choose. The fixture writes left and right files of constant level for a few
// pieces, so the mean of the mix tells which piece sounds and how loud. A test starts a piece,
// lets its stream open with PassOpens, steps MusicUpdate by hand, then reads MusicState, the
// device's streams or the mix. The music state, options, player slots and world are globals, so
// what one test changes has to be put back before the next.
struct PairLevels {
    // Row of the left file in MusicTrackTable; the right file is the row after it. Piece 2 takes
    // rows 2 and 3, which is why the pieces have even numbers.
    int piece;
    int16_t left, right;
};
// The pieces the tests play, each with levels of its own.
constexpr PairLevels kPairs[] = {{0, 8000, 4000},  {2, 2000, 6000},  {4, 3000, 3000},  {14, 5000, 1000},
                                 {16, 1000, 5000}, {18, 7000, 7000}, {118, 4000, 2000}};

// The helpers from Frames on are static, so the captureless lambdas in the case tables can call
// them without a fixture object.
class MusicTest : public AudioTest {
protected:
    // The base goes first because the files are written below dir_, and they must be there before
    // a test lets a stream open.
    void SetUp() override {
        AudioTest::SetUp();
        for (const PairLevels& pair : kPairs)
            AudioStreamPairWrite(dir_.Path(), MusicTrackTable[pair.piece].name, MusicTrackTable[pair.piece + 1].name,
                                 pair.left, pair.right);
        ASSERT_EQ(Start({{"Plain", "plain", ""}}), 1);
    }
    void TearDown() override {
        // The hook and the world outlive the fixture object, so both are reset here; a FakeQuery
        // left in place would answer the next test's level rules.
        DynamicMusicQuerySet(nullptr);
        WorldsReset();
        AudioTest::TearDown();
    }

    // Steps the music only. It opens no stream itself, so a test calls PassOpens first when the
    // piece has files.
    static void Frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) MusicUpdate(dt);
    }
    // Plays a piece from cold until it is steady and settled (past the hold of new starts).
    static void Settled(int piece) {
        // The order matters: the stream has to open before the frames can bring the piece to
        // steady. A failed ASSERT leaves only this helper, not the test that called it.
        MusicPlayNow(piece, 0);
        ASSERT_TRUE(PassOpens(MusicState.track));
        Frames(MUSIC_SETTLE_FRAMES + 2);
        ASSERT_EQ(MusicState.state, MUSIC_STEADY);
        ASSERT_EQ(MusicState.current, piece);
    }
    // The sound thread works on the same streams, so the field is copied out under the device's
    // lock. A volume of 0 is full volume here, not silence.
    static int StreamVolume(int track) {
        EnterCriticalSection(&ZeSoundDevice.lock);
        const int volume = ZeSoundDevice.streams[track].volume;
        LeaveCriticalSection(&ZeSoundDevice.lock);
        return volume;
    }
    static int StreamEntry(int track) {
        EnterCriticalSection(&ZeSoundDevice.lock);
        // A stream without a buffer may hold an old entry, so it reads as -1, meaning that nothing
        // is loaded on the track.
        const int entry = ZeSoundDevice.streams[track].buffer ? ZeSoundDevice.streams[track].entry : -1;
        LeaveCriticalSection(&ZeSoundDevice.lock);
        return entry;
    }
    static float StreamOffset(int track) {
        EnterCriticalSection(&ZeSoundDevice.lock);
        const float offset = ZeSoundDevice.streams[track].startOffset;
        LeaveCriticalSection(&ZeSoundDevice.lock);
        return offset;
    }
    // The mixer's output once the sound thread's pass has set the tracks' volumes.
    static std::pair<double, double> Mix() {
        // Running the pass on the test's own thread makes the measured volumes independent of when
        // the sound thread next wakes.
        ZeSoundUpdateStreams();
        return MixMeans();
    }
    static PairLevels Levels(int piece) {
        for (const PairLevels& pair : kPairs)
            if (pair.piece == piece) return pair;
        // A piece outside kPairs has no files, so its expected levels are silence.
        return {piece, 0, 0};
    }
    // Plays frames until the music is steady and past its settle count.
    static void SettleDown() {
        // Both conditions are needed: a steady piece still holds back new starts until its settle
        // count has passed. The 400 frame limit, 40 seconds of music time, ends the loop if the
        // music never settles; the slow fade needs about 50 of them.
        for (int i = 0; i < 400 && !(MusicState.state == MUSIC_STEADY && MusicState.settle > MUSIC_SETTLE_FRAMES);
             ++i) {
            PassOpens(MusicState.track);
            MusicUpdate(0.1f);
        }
    }
    // Puts the world on a level (its row, its number) as the level start finds it.
    static void OnLevel(int level) {
        // The number and its row are set before the reset, so that the dynamic music starts over
        // for the new level. Values a test wants in DynamicMusicLevel must be written after this
        // call.
        WorldInfo->levelNumber = level;
        WorldInfo->levelInfo = LevelInfoGet(level);
        DynamicMusicReset();
    }
};

TEST_F(MusicTest, ALevelStartsItsPieceFromCold) {
    MusicLevelStart(0);
    ASSERT_EQ(MusicState.state, MUSIC_WAIT_SLOW);
    ASSERT_TRUE(PassOpens(MusicState.track));
    // With nothing playing there is nothing to fade from, so a single frame takes the slow wait
    // straight to steady at full volume.
    MusicUpdate(1.0f / 60.0f);
    EXPECT_EQ(MusicCurrentState(), MUSIC_STEADY);
    EXPECT_EQ(MusicCurrentPiece(), 0);
    EXPECT_EQ(StreamVolume(MusicState.track), 0);
    auto [left, right] = Mix();
    EXPECT_NEAR(left, 8000, 80);
    EXPECT_NEAR(right, 4000, 40);
}

TEST_F(MusicTest, StartsWithinTheSettleFramesPlayOnlyTheLast) {
    MusicPlayNow(0, 0);
    ASSERT_TRUE(PassOpens(MusicState.track));
    MusicUpdate(1.0f / 60.0f);  // steady, the settle count starting again
    // There are two tracks, 0 and 1, so 1 - track is the one a following piece would use.
    const int other = 1 - MusicState.track;
    MusicStart(2);
    MusicStart(4);
    // Only one request is kept: 4 overwrites 2, and piece 2 never gets a stream.
    EXPECT_EQ(MusicState.pending, 1);
    EXPECT_EQ(MusicState.requested, 4);
    // The boundary is exact: after MUSIC_SETTLE_FRAMES frames the other track is still empty, and
    // one frame more starts piece 4.
    Frames(MUSIC_SETTLE_FRAMES);
    EXPECT_EQ(StreamEntry(other), -1);
    Frames(1);
    EXPECT_EQ(StreamEntry(other), 4);
    EXPECT_EQ(MusicCurrentPiece(), 4);
    EXPECT_EQ(MusicState.state, MUSIC_WAIT_SLOW);
}

TEST_F(MusicTest, ASlowCrossFadeFollowsTheFade) {
    Settled(0);
    const int from = MusicState.track, to = 1 - from;
    MusicStart(2);
    // The new piece is current from the moment it starts, on the other track, while the old one is
    // still heard.
    ASSERT_EQ(MusicState.track, to);
    ASSERT_TRUE(PassOpens(to));
    const PairLevels a = Levels(0), b = Levels(2);
    const float dt = 0.1f;
    int frames = 0;
    while (MusicState.state != MUSIC_STEADY && frames < 100) {
        const float before = MusicState.fade;
        MusicUpdate(dt);
        ++frames;
        // The frame that completes the fade also changes the state, so the end is taken as 1
        // instead of being read from the fade field.
        const float fade = MusicState.state == MUSIC_STEADY ? 1.0f : MusicState.fade;
        // The slow fade gains 0.2 a second, so 0.1 seconds adds 0.02 and 50 frames reach 1.
        // Rounding may cost one frame more, hence the range of 50 to 51 below.
        EXPECT_NEAR(fade, std::fmin(1.0f, before + dt * 0.2f), 1e-5f);
        EXPECT_EQ(StreamVolume(to), ZeSoundVolume(static_cast<int>(16383 * fade))) << frames;
        if (MusicState.state == MUSIC_STEADY) break;
        EXPECT_EQ(StreamVolume(from), ZeSoundVolume(static_cast<int>((1.0f - fade) * 16383))) << frames;
        auto [left, right] = Mix();
        // The two tracks add up. At a fade of 0.5 the left side is 8000 * 0.5 + 2000 * 0.5 = 5000,
        // and the right 4000 * 0.5 + 6000 * 0.5 = 5000.
        EXPECT_NEAR(left, a.left * (1.0f - fade) + b.left * fade, 82) << frames;
        EXPECT_NEAR(right, a.right * (1.0f - fade) + b.right * fade, 82) << frames;
    }
    EXPECT_GE(frames, 50);  // five seconds
    EXPECT_LE(frames, 51);
    EXPECT_EQ(ZeSoundStreamStatus(from), 0);
    EXPECT_EQ(MusicState.other, -1);
    EXPECT_EQ(MusicCurrentPiece(), 2);
    auto [left, right] = Mix();
    EXPECT_NEAR(left, b.left, 60);
    EXPECT_NEAR(right, b.right, 60);
}

TEST_F(MusicTest, AFastFadeTakesHalfASecond) {
    Settled(0);
    MusicPlayNowEx(2, 1);
    EXPECT_EQ(MusicState.state, MUSIC_WAIT_FAST);
    ASSERT_TRUE(PassOpens(MusicState.track));
    // The fast fade gains 0.2 in each 0.1 second frame: four frames reach 0.8 and are still
    // fading, the fifth reaches 1.
    Frames(4, 0.1f);
    EXPECT_EQ(MusicState.state, MUSIC_FADE_FAST);
    Frames(1, 0.1f);
    EXPECT_EQ(MusicState.state, MUSIC_STEADY);
    EXPECT_EQ(MusicCurrentPiece(), 2);
}

TEST_F(MusicTest, AReturnDuringAReturnTurnsBack) {
    Settled(0);
    MusicStart(2);
    ASSERT_TRUE(PassOpens(MusicState.track));
    Frames(10, 0.1f);  // the new piece at 0.2
    MusicReturn(0);    // back to piece 0, slowly from nothing
    EXPECT_EQ(MusicCurrentPiece(), 0);
    EXPECT_EQ(MusicState.other, 2);
    EXPECT_EQ(MusicState.state, MUSIC_RETURN_SLOW);
    EXPECT_FLOAT_EQ(MusicState.fade, 0.0f);
    // 15 frames at 0.02 each.
    Frames(15, 0.1f);  // 0.3 of the way back
    EXPECT_NEAR(MusicState.fade, 0.3f, 1e-5f);
    MusicReturn(3);  // and back again, fast, from where it was
    EXPECT_EQ(MusicCurrentPiece(), 2);
    EXPECT_EQ(MusicState.state, MUSIC_RETURN_FAST);
    // Turning back swaps the roles of the tracks, so the fade becomes 1 - 0.3 = 0.7 and neither
    // volume jumps. The fast rate then gives 0.9 and ends on the next frame.
    EXPECT_NEAR(MusicState.fade, 0.7f, 1e-5f);
    Frames(1, 0.1f);
    EXPECT_NEAR(MusicState.fade, 0.9f, 1e-5f);
    Frames(1, 0.1f);
    EXPECT_EQ(MusicState.state, MUSIC_STEADY);
    EXPECT_EQ(ZeSoundStreamStatus(1 - MusicState.track), 0);  // paused, not stopped
    // The paused piece stays on record as the other one; that is what the immediate return below
    // goes back to.
    EXPECT_EQ(MusicState.other, 0);
    // At once: the paused piece plays at full volume.
    MusicReturn(1);
    EXPECT_EQ(MusicCurrentPiece(), 0);
    EXPECT_EQ(MusicState.state, MUSIC_STEADY);
    EXPECT_EQ(StreamVolume(MusicState.track), 0);
}

TEST_F(MusicTest, RequestsThatChangeNothing) {
    Settled(0);
    // The cases run one after another on the same music, each compared with this copy, so a case
    // that changed something would make later ones fail too. Cases that set a global switch put it
    // back themselves.
    const MusicStateRecord steady = MusicState;
    struct Case {
        const char* label;
        void (*act)();
    } cases[] = {
        {"frame time 0", [] { Frames(5, 0.0f); }},
        {"the current piece again", [] { MusicStart(0); }},
        {"the level's piece again", [] { MusicLevelStart(0); }},
        {"a negative piece", [] { MusicStart(-1); }},
        {"rows past the end",
         [] {
             MusicStart(AUDIO_STREAMED_ROWS);
             MusicPlayNow(500, 0);
         }},
        {"sound off",
         [] {
             SoundDisabled = 1;
             MusicStart(2);
             MusicPlayNowEx(2, 1);
             MusicReturn(1);
             SoundDisabled = 0;
         }},
        {"music off",
         [] {
             MusicDisabled = 1;
             MusicStart(2);
             MusicPlayNow(2, 0);
             MusicDisabled = 0;
         }},
        {"a return with nothing to return to", [] { MusicReturn(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.act();
        EXPECT_EQ(MusicState.state, steady.state);
        EXPECT_EQ(MusicState.current, steady.current);
        EXPECT_EQ(MusicState.track, steady.track);
        EXPECT_EQ(MusicState.pending, 0);
        // The settle count must not move either: requests that are ignored do not restart the
        // hold, and frames of no length do not count towards it.
        EXPECT_EQ(MusicState.settle, steady.settle);
        // An empty second track shows that no request got as far as loading a stream.
        EXPECT_EQ(StreamEntry(1 - steady.track), -1);
    }
    // Frozen mid-fade too.
    MusicStart(2);
    ASSERT_TRUE(PassOpens(MusicState.track));
    Frames(3, 0.1f);
    const float fade = MusicState.fade;
    Frames(10, 0.0f);
    EXPECT_EQ(MusicState.fade, fade);
}

TEST_F(MusicTest, AMissingPieceIsReportedOnceAndPlaysOnAsSilence) {
    ReportCapture reports;
    // Pieces 6 and 8 are not in kPairs, so they have no files. The music still counts them as
    // playing and becomes steady without an opened stream.
    MusicPlayNow(6, 0);
    MusicUpdate(0.1f);
    EXPECT_EQ(MusicCurrentState(), MUSIC_STEADY);
    EXPECT_EQ(MusicCurrentPiece(), 6);
    MusicPlayNow(8, 0);
    MusicPlayNow(6, 0);
    // Piece 6 is started twice but reported once, even with another missing piece in between.
    EXPECT_EQ(reports.Count("cannot open \"Audio\\_Music\\music006_L.wav\""), 1);
    EXPECT_EQ(reports.Count("cannot open \"Audio\\_Music\\music008_L.wav\""), 1);
    EXPECT_EQ(ZeSoundStreamStatus(0) + ZeSoundStreamStatus(1), 0);
}

TEST_F(MusicTest, CutSceneMusicIsReadyOncePlaying) {
    Settled(0);
    CutSceneMusicStart(118, MUSIC_START, nullptr);
    EXPECT_EQ(MusicCurrentState(), MUSIC_START);
    EXPECT_EQ(MusicCurrentPiece(), 118);
    EXPECT_EQ(CutSceneMusicReady(), 0);
    ASSERT_TRUE(PassOpens(MusicState.track));
    EXPECT_EQ(ZeSoundStreamStatus(MusicState.track), 0);  // opened paused
    EXPECT_EQ(CutSceneMusicStatus(), 0);
    int frames = 0;
    // The question is asked before each frame, so frames counts the updates needed until the first
    // yes. The limit of 20 keeps a piece that never gets ready from hanging the test.
    while (!CutSceneMusicReady() && frames < 20) {
        MusicUpdate(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, MUSIC_HOLD_FRAMES + 1);
    EXPECT_EQ(ZeSoundStreamStatus(MusicState.track), 1);
    EXPECT_EQ(MusicState.requested, -1);

    // Mode 13 on the piece that plays waits for the ready question, then completes.
    Frames(MUSIC_SETTLE_FRAMES + 2);
    CutSceneMusicStart(118, MUSIC_START_HELD, nullptr);
    EXPECT_EQ(MusicCurrentState(), MUSIC_START_HELD);
    Frames(20);
    EXPECT_EQ(MusicCurrentState(), MUSIC_START_HELD);
    // This call is not a plain query: it answers 0 but moves the held start on to
    // MUSIC_START_READY, and only then do the frames count towards the hold.
    EXPECT_EQ(CutSceneMusicReady(), 0);
    EXPECT_EQ(MusicCurrentState(), MUSIC_START_READY);
    Frames(MUSIC_HOLD_FRAMES + 1);
    EXPECT_EQ(CutSceneMusicReady(), 1);

    // Without music the level's piece plays on.
    CutSceneNoMusicStart(nullptr, MUSIC_START);
    EXPECT_EQ(MusicCurrentState(), MUSIC_STEADY);
    EXPECT_EQ(MusicCurrentPiece(), 118);
}

TEST_F(MusicTest, AFightEntersTheActionPieceAtTheNextCue) {
    OnLevel(2);
    EXPECT_EQ(DynamicMusicLevel.dynamicRow, 0);
    MusicLevelStart(14);
    SettleDown();
    ASSERT_EQ(MusicCurrentPiece(), 14);
    // Each new fight enters at the next cue of the list; the fifth fight wraps round to the first
    // cue at 0.
    const float cues[] = {0.0f, 18.47f, 33.9f, 60.85f, 0.0f};
    for (float cue : cues) {
        DynamicMusicActionApply(1);
        EXPECT_EQ(MusicCurrentPiece(), 16);
        EXPECT_EQ(MusicState.state, MUSIC_WAIT_FAST);
        EXPECT_EQ(StreamEntry(MusicState.track), 16);
        EXPECT_FLOAT_EQ(StreamOffset(MusicState.track), cue);
        DynamicMusicActionApply(1);  // no change: nothing new
        SettleDown();
        DynamicMusicActionApply(1);
        EXPECT_EQ(MusicCurrentPiece(), 16);
        EXPECT_EQ(MusicState.state, MUSIC_STEADY);
        DynamicMusicActionApply(0);
        EXPECT_EQ(MusicCurrentPiece(), 14);
        EXPECT_FLOAT_EQ(StreamOffset(MusicState.track), 0.0f);
        // Without this the next fight would fall into the settle time and be ignored, as the last
        // lines of the test show.
        SettleDown();
    }
    // No switch while the last start settles.
    DynamicMusicActionApply(1);
    DynamicMusicActionApply(0);
    EXPECT_EQ(MusicCurrentPiece(), 16);
}

TEST_F(MusicTest, TheMusicOptionSwitchesToTheAmbienceAtOnce) {
    OnLevel(2);
    // Marks the option as last seen on, so that setting it to 0 below counts as a change.
    DynamicMusicLevel.cachedOption = 1;
    MusicLevelStart(14);
    SettleDown();
    MusicOption = 0;
    MusicOptionChanged();
    EXPECT_EQ(MusicCurrentPiece(), 18);
    EXPECT_EQ(MusicState.state, MUSIC_WAIT_SLOW);  // a cut once open
    SettleDown();
    const MusicStateRecord ambience = MusicState;
    MusicOptionChanged();  // unchanged: nothing restarts
    EXPECT_EQ(MusicState.current, ambience.current);
    EXPECT_EQ(MusicState.state, MUSIC_STEADY);
    EXPECT_EQ(MusicState.track, ambience.track);
    // A level started with the option off plays its ambience.
    MusicStop();
    MusicLevelStart(14);
    EXPECT_EQ(MusicCurrentPiece(), 18);
    SettleDown();
    MusicOption = 1;
    MusicOptionChanged();
    EXPECT_EQ(MusicCurrentPiece(), 14);
}

// The rows lie on both sides of the distance limit: 2.9 is a fight, 3.1 is not. The player is
// tried in each slot with the other one null, so the test may not rely on slot 0 being filled.
TEST_F(MusicTest, APlayerFightsAnOpponentCloseByOrOneTheLevelNames) {
    GameObject player{}, opponent{};
    player.pos = {0.0f, 0.0f, 0.0f};
    struct Case {
        const char* label;
        bool third;
        bool nearest;
        float distance;
        uint8_t life;
        int fights;
    } cases[] = {
        {"nobody", false, false, 0.0f, LIFE_ALIVE, 0},
        {"the level's opponent", true, false, 0.0f, LIFE_ALIVE, 1},
        {"an opponent close by", false, true, 2.9f, LIFE_ALIVE, 1},
        {"an opponent at 3", false, true, 3.1f, LIFE_ALIVE, 0},
        {"a dying opponent", false, true, 1.0f, LIFE_DYING, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        opponent.pos = {c.distance, 0.0f, 0.0f};
        opponent.lifeState = c.life;
        player.ai.opponent3 = c.third ? &opponent : nullptr;
        player.ai.nearestOpponent = c.nearest ? &opponent : nullptr;
        for (int slot = 0; slot < 2; ++slot) {
            PlayerSlots[slot] = &player;
            PlayerSlots[1 - slot] = nullptr;
            EXPECT_EQ(DynamicMusicActionTest(), c.fights);
        }
    }
    // The fight step switches to the action piece on a story level.
    OnLevel(2);
    MusicLevelStart(14);
    SettleDown();
    // The last row left the opponent dying and set as the nearest one, which was no fight above;
    // opponent3 is what makes it one now.
    player.ai.opponent3 = &opponent;
    PlayerSlots[0] = &player;
    DynamicMusicFightStep();
    EXPECT_EQ(MusicCurrentPiece(), 16);
    // The player is a local object, so the global slots must not keep pointing at it.
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
}

// The hook is a plain function without a context argument, so its answers sit at file scope. Tests
// outside 0 to 7 get 0.
int s_answers[8];
int FakeQuery(int test) { return test >= 0 && test < 8 ? s_answers[test] : 0; }

// Each row starts from piece 0, settled, so an expected piece of 0 means that the update left the
// music alone. Pieces such as 136 have no files here but still become current, which is all that
// is compared.
TEST_F(MusicTest, TheSpecialLevelsRules) {
    struct Case {
        const char* label;
        int level;
        int option;
        int test, answer;  // the query hook's answer to one test
        void (*setup)();
        int answer_;  // DynamicMusicUpdate's answer
        int piece;    // the piece playing after it
        int action;
    } cases[] = {
        {"race, second event", 28, 1, DYNAMIC_MUSIC_RACE_EVENT, 2, nullptr, 0, 136, 0},
        {"race, no event", 27, 1, 0, 0, nullptr, 0, 140, 0},
        {"level 47 keeps its music", 47, 1, 0, 0, [] { DynamicMusicLevel.marker = -1; }, 1, 0, 0},
        {"level 47, two opponents left", 47, 1, DYNAMIC_MUSIC_OPPONENTS_LEFT, 2,
         [] { DynamicMusicLevel.lastAction = 1; }, 1, 0, 1},
        {"level 47, the last opponent", 47, 1, DYNAMIC_MUSIC_OPPONENTS_LEFT, 1,
         [] { DynamicMusicLevel.lastAction = 1; }, 1, 0, 0},
        {"level 48", 48, 1, 0, 0, [] { DynamicMusicLevel.action = 1; }, 1, 0, 0},
        {"level 54 early, music on", 54, 1, DYNAMIC_MUSIC_LEVEL54_PROGRESS, 1,
         [] { DynamicMusicLevel.level54Music = 1; }, 0, 54, 0},
        {"level 54 early, music off", 54, 0, DYNAMIC_MUSIC_LEVEL54_PROGRESS, 1,
         [] { DynamicMusicLevel.level54Music = 1; }, 0, 58, 0},
        {"level 54 late", 54, 1, 0, 0, [] { DynamicMusicLevel.level54Steps = 15; }, 0, 48, 0},
        {"level 66 falling", 66, 1, 0, 0, nullptr, 1, 64, 0},
        {"level 76", 76, 1, 0, 0, nullptr, 0, 188, 0},
        {"level 88 fighting", 88, 1, 0, 0, [] { DynamicMusicLevel.flag = 1; }, 1, 0, 1},
        {"hub outside", LEVEL_HUB, 1, DYNAMIC_MUSIC_HUB_OUTSIDE, 1, nullptr, 0, 8, 0},
        {"hub outside, ambience", LEVEL_HUB, 0, DYNAMIC_MUSIC_HUB_OUTSIDE, 1, nullptr, 0, 10, 0},
        {"hub inside", LEVEL_HUB, 1, 0, 0, nullptr, 0, 4, 0},
        {"any other level", 3, 1, 0, 0, nullptr, 0, 0, 0},
    };
    GameObject player{};
    player.stateFlags = GOS_PLAYER;
    player.pos.y = -1.0f;
    DynamicMusicQuerySet(FakeQuery);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MusicStop();
        Settled(0);
        // OnLevel resets the dynamic music record, so it has to come before the row's setup, which
        // writes into that record.
        OnLevel(c.level);
        MusicOption = static_cast<uint8_t>(c.option);
        for (int& answer : s_answers) answer = 0;
        s_answers[c.test] = c.answer;
        // Level 66 looks at the player's height; y is -1 here, which gives the falling case.
        PlayerSlots[0] = c.level == 66 ? &player : nullptr;
        if (c.setup) c.setup();
        EXPECT_EQ(DynamicMusicUpdate(), c.answer_);
        EXPECT_EQ(MusicCurrentPiece(), c.piece);
        EXPECT_EQ(DynamicMusicLevel.action, c.action);
    }
    PlayerSlots[0] = nullptr;
    // The last row's reset cleared the marker. On level 66 the first update then sets it to -1,
    // and the next one answers 1.
    EXPECT_EQ(DynamicMusicLevel.marker, 0);
    OnLevel(66);
    PlayerSlots[0] = &player;
    DynamicMusicUpdate();
    EXPECT_EQ(DynamicMusicLevel.marker, -1);
    EXPECT_EQ(DynamicMusicUpdate(), 1);
    PlayerSlots[0] = nullptr;
}

}  // namespace
