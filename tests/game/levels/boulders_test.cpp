// Level 103's rolling boulders and the script action that makes a character attack them.
#include "actors/gameai/gameaiactions.h"
#include "actors/parts/parts.h"
#include "game/config/chartype.h"
#include "game/levels/boulder.h"
#include "game/levels/story_fixture.h"

namespace {

class Boulders : public StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        PartsReset();
    }
    void LoadBalls() {
        Load(103,
             {{"ball1", BOX_ONE, 0, 0, 0, true}, {"ball2", BOX_ONE, 4, 0, 0, true}, {"ball3", BOX_ONE, 8, 0, 0, true}});
        for (const char* name : {"ball1", "ball2", "ball3"}) Anim(name, 200.0f);
        LevelTable[103].init();
    }
    // One frame: the level's update, the parts, the scene's clocks.
    void Step() {
        Frame(LevelTable[103]);
        PartUpdate(FrameTime);
        ZeGScnAnimateScene(WorldA.scene, FrameTime * 60.0f);
    }
    static int Rolling() {
        int count = 0;
        for (int i = 0; i < BOULDERS; ++i) count += BoulderPart(i) != nullptr;
        return count;
    }
};

TEST_F(Boulders, ABoulderStartsEveryEightSecondsAndNeverMoreThanThree) {
    LoadBalls();
    std::vector<int> starts;
    int before = 0;
    for (int frame = 0; frame < 40 * 60; ++frame) {
        Step();
        const int now = Rolling();
        EXPECT_LE(now, BOULDERS);
        if (now > before) starts.push_back(frame);
        before = now;
    }
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[0], 0);
    EXPECT_NEAR(starts[1] - starts[0], 8 * 60, 2);
    EXPECT_NEAR(starts[2] - starts[1], 8 * 60, 2);
    // The stop, when open, holds the next.
    LevelObject* stop = Object("ball_stop");
    stop->flags |= LOF_TRIGGERED;
    LevelObjectSlots[0] = stop;
    for (int i = 0; i < BOULDERS; ++i)
        if (Part* part = BoulderPart(i)) BoulderHit(part);
    for (int frame = 0; frame < 20 * 60; ++frame) Step();
    EXPECT_EQ(Rolling(), 0);
}

// Balls that roll for longer than three starts: when the first one's turn comes again it still rolls, and
// it is neither started again nor given a second part; the next start waits until it is done.
TEST_F(Boulders, ABoulderStillRollingIsNotStartedAgain) {
    LoadBalls();
    for (const char* name : {"ball1", "ball2", "ball3"}) Anim(name, 100000.0f);
    Step();
    Part* first = BoulderPart(0);
    ASSERT_NE(first, nullptr);
    ZeGScnInstAnim* ball = Anim("ball1");
    float before = ball->time;
    for (int frame = 0; frame < 30 * 60; ++frame) {
        Step();
        ASSERT_EQ(BoulderPart(0), first) << "frame " << frame;
        ASSERT_GT(ball->time, before) << "frame " << frame << ": the rolling ball started over";
        before = ball->time;
    }
    EXPECT_EQ(Rolling(), BOULDERS);
    // Its roll ends: it starts again at its next chance.
    BoulderHit(first);
    Step();
    EXPECT_NE(BoulderPart(0), nullptr);
    EXPECT_LT(ball->time, before);
}

TEST_F(Boulders, APartFollowsItsBallTakesItsVelocityFromAgeOneAndDiesWithTheBall) {
    LoadBalls();
    Step();
    Part* part = BoulderPart(0);
    ASSERT_NE(part, nullptr);
    ZeGScnInstAnim* ball = Anim("ball1");
    EXPECT_EQ(ball->time, 1.0f + FrameTime * 60.0f * ball->speed);
    // Before an age of 1.0 the velocity is zero; afterwards it follows the ball's motion.
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(part->velocity.x, 0.0f);
    EXPECT_EQ(part->velocity.y, 0.0f);
    for (int i = 0; i < 40; ++i) Step();
    // The part stands where its ball is drawn, which the ball's clip has moved off its special's own place.
    EXPECT_EQ(part->matrix.m[3][0], ball->matrix.m[3][0]);
    EXPECT_NE(part->matrix.m[3][0], ZeSpecialMatrix(&LevelSpecials[0])->m[3][0]);
    // A frame without time gives no velocity and divides by nothing.
    FrameTime = 0.0f;
    BoulderObjectCallback(part);
    EXPECT_EQ(part->velocity.x, 0.0f);
    FrameTime = DT;
    // The ball's animation ran out: the part is killed and its place is free.
    Play(ball, 150.0f, false);
    Step();
    EXPECT_EQ(BoulderPart(0), nullptr);
}

TEST_F(Boulders, AForeignPartIsKilledAndAHitBoulderStopsHidesAndFreesItsPlace) {
    LoadBalls();
    const ZeVec3 at = {0, 0, 0};
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.positionSource = &at;
    desc.callbacks.perFrame = BoulderObjectCallback;
    Part* stranger = PartSpawn(&desc);
    ASSERT_NE(stranger, nullptr);
    BoulderObjectCallback(stranger);
    EXPECT_FALSE(stranger->state & PARTS_ALIVE);
    Step();
    Part* part = BoulderPart(0);
    ASSERT_NE(part, nullptr);
    BoulderHit(stranger);  // not a boulder: nothing
    BoulderHit(part);
    EXPECT_EQ(BoulderPart(0), nullptr);
    EXPECT_FALSE(part->state & PARTS_ALIVE);
    EXPECT_FALSE(ZeSpecialVisible(&LevelSpecials[0]));
    EXPECT_FALSE(Anim("ball1")->flags & 0x1u);
}

class BoulderSection : public Boulders {
protected:
    int Run(std::vector<const char*> words, int started) {
        std::vector<char*> texts;
        for (const char* word : words) texts.push_back(const_cast<char*>(word));
        return GameAIActBoulderSection(WorldA.ai, &character_->ai.instance, &character_->ai, texts.data(),
                                       static_cast<int>(texts.size()), started, FrameTime);
    }
    GameObject* character_ = nullptr;
    CharacterPad pad_{};
};

TEST_F(BoulderSection, ItsWordsSetTheRangeTheAttackTimeAndTheSpeed) {
    LoadBalls();
    character_ = Character(40);
    character_->ai.gameObject = character_;
    EXPECT_EQ(GameAIActBoulderSection(nullptr, nullptr, nullptr, nullptr, 0, 1, DT), 1);
    struct Case {
        std::vector<const char*> words;
        float range, attack, speed;
    };
    const Case cases[] = {
        {{}, 1.0f, 1.0f, 0.0f},
        {{"boulder_range=4"}, 4.0f, 1.0f, 0.0f},
        {{"attack_time=2.5", "3"}, 1.0f, 2.5f, 3.0f},
        {{"2", "boulder_range=6", "attack_time=0.5"}, 6.0f, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        character_->ai.speedOverride = 0.0f;
        EXPECT_EQ(Run(c.words, 1), 0);
        EXPECT_EQ(character_->ai.actionFloats[0], c.range);
        EXPECT_EQ(character_->ai.actionFloats[1], c.attack);
        EXPECT_EQ(character_->ai.speedOverride, c.speed);
        EXPECT_TRUE(character_->flagsA & GOA_KEEP_WEAPON_OUT);
    }
}

TEST_F(BoulderSection, ItAttacksTheNearestBoulderInRangeAndOtherwiseFollowsItsPath) {
    LoadBalls();
    character_ = Character(40, {0.5f, 0.0f, 0.0f});
    character_->ai.gameObject = character_;
    character_->control.pad = &pad_;
    Run({"boulder_range=2", "3"}, 1);
    EXPECT_EQ(pad_.pressed & PAD_ACTION, 0u);  // no boulder yet
    EXPECT_EQ(character_->ai.flags & AIF_STEER_MASK, uint32_t(AIF_STEER_FOLLOW_PATH));
    Step();
    ASSERT_NE(BoulderPart(0), nullptr);
    pad_.pressed = 0;
    Run({}, 0);
    EXPECT_EQ(pad_.pressed & PAD_ACTION, uint32_t(PAD_ACTION));
    EXPECT_EQ(character_->ai.lookAt, &character_->ai.actionPoint);
}

TEST_F(BoulderSection, InFreePlayACharacterWithoutWeaponsJumpsEveryHalfSecondAndNeverAttacks) {
    LoadBalls();
    Step();
    character_ = Character(40, {0.5f, 0.0f, 0.0f});
    character_->ai.gameObject = character_;
    character_->control.pad = &pad_;
    FreePlay = 1;
    Run({"boulder_range=5"}, 1);
    int jumps = 0, attacks = 0;
    for (int i = 0; i < 120; ++i) {
        pad_.pressed = 0;
        Run({}, 0);
        jumps += (pad_.pressed & 0x05u) == 0x05u;
        attacks += (pad_.pressed & PAD_ACTION) != 0;
    }
    FreePlay = 0;
    EXPECT_NEAR(jumps, 4, 1);
    EXPECT_EQ(attacks, 0);
}

}  // namespace
