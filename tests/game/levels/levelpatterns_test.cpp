// The tests the level logic is built on: goals over force slots, beaten bosses, declared variables, the
// exit record, the latched sound patterns and the level table's story rows.
#include <cmath>

#include "game/levels/episode1.h"
#include "game/levels/episode2.h"
#include "game/levels/episode3.h"
#include "game/levels/story_fixture.h"
#include "game/levels/storyhelpers.h"
#include "game/world/levelinfo.h"

namespace {

class LevelPatterns : public StoryTest {};

// Force objects standing in the slots, their flags set by frame.
TEST_F(LevelPatterns, AGoalHoldsWhenEverySetSlotIsDoneAndAnswersAfterItsDelay) {
    struct Case {
        const char* label;
        int count, first, slot;
        float delay;
        std::vector<int> present;  // the slots that hold an object
        int doneFrame;             // frame from which every present object is done (-1 never)
        int partlyDoneFrame;       // frame from which only the first present one is done (-1 never)
        int firstYes;              // the first frame answering 1 (-1 never)
    };
    const Case cases[] = {
        {"six slots done at frame 3", 6, 0, 0, 0.0f, {0, 1, 2, 3, 4, 5}, 3, -1, 3},
        {"a missing object does not count", 6, 6, 1, 0.0f, {6, 8, 11}, 2, -1, 2},
        {"one done of two", 2, 0, 0, 0.0f, {0, 1}, -1, 1, -1},
        {"no object at all never holds", 4, 0, 0, 0.0f, {}, 0, -1, -1},
        {"count 0 runs to the first empty slot", 0, 0, 0, 0.0f, {0, 1, 2, 5}, -1, 1, -1},
        {"count 0 with the run done", 0, 3, 2, 0.0f, {3, 4}, 1, -1, 1},
        {"two seconds after the goal holds", 2, 0, 3, 2.0f, {0, 1}, 10, -1, 130},
        {"a range past slot 31", 4, 30, 0, 0.0f, {30, 31}, 0, -1, -1},
        {"a record past 3", 1, 0, 4, 0.0f, {0}, 0, -1, -1},
    };
    ForceObject objects[LEVEL_FORCE_SLOTS];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LevelStateClear();
        GameTimerReset(&LevelClock);
        for (ForceObject& object : objects) object = ForceObject{};
        for (int slot : c.present) LevelForceSlots[slot] = &objects[slot];
        int firstYes = -1;
        for (int frame = 0; frame < 200 && firstYes < 0; ++frame) {
            if (c.doneFrame >= 0 && frame >= c.doneFrame)
                for (int slot : c.present) objects[slot].flags |= slot % 2 ? FOF_USED_UP : FOF_COMPLETED;
            if (c.partlyDoneFrame >= 0 && frame >= c.partlyDoneFrame && !c.present.empty())
                objects[c.present[0]].flags |= FOF_COMPLETED;
            if (LevelGoalReached(c.count, c.first, c.slot, c.delay)) firstYes = frame;
            GameTimerUpdate(&LevelClock);
        }
        EXPECT_EQ(firstYes, c.firstYes);
    }
}

TEST_F(LevelPatterns, AGoalStaysReachedOnceItHeldAndABadRangeIsReportedOnce) {
    ForceObject object{};
    LevelForceSlots[0] = &object;
    object.flags = FOF_COMPLETED;
    EXPECT_EQ(LevelGoalReached(1, 0, 0, 0.0f), 1);
    object.flags = 0;  // the object was reset: the goal was reached
    EXPECT_EQ(LevelGoalReached(1, 0, 0, 0.0f), 1);
    ReportCapture reports;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LevelGoalReached(8, 28, 0, 0.0f), 0);
    EXPECT_EQ(reports.Count("LevelGoalReached"), 1);
    // The level start clears the records.
    LevelStateClear();
    LevelForceSlots[0] = &object;
    EXPECT_EQ(LevelGoalReached(1, 0, 0, 0.0f), 0);
}

TEST_F(LevelPatterns, ABossIsBeatenWhenItFallsOrWhenItIsGoneAfterItWasSeen) {
    Load(2, {});
    // Never seen: not beaten.
    EXPECT_EQ(BossDefeated(7, 0), 0);
    // Alive, then dying: beaten, and it stays so.
    GameObject* boss = Character(7);
    EXPECT_EQ(BossDefeated(7, 0), 0);
    boss->lifeState = LIFE_DYING;
    EXPECT_EQ(LevelBossCheck(7), 1);
    boss->lifeState = LIFE_ALIVE;
    EXPECT_EQ(BossDefeated(7, 0), 1);
    // Seen, then gone from the table: beaten.
    GameObject* other = Character(14);
    EXPECT_EQ(BossDefeated(14, 0), 0);
    other->stateFlags = 0;
    EXPECT_EQ(BossDefeated(14, 0), 1);
    // No health left counts as down; a party member of the type is no boss.
    GameObject* hurt = Character(74);
    hurt->health = 0;
    EXPECT_EQ(BossDefeated(74, 0), 1);
    GameObject* friendly = Character(8);
    friendly->partySlot = 2;
    friendly->lifeState = LIFE_DEAD;
    EXPECT_EQ(BossDefeated(8, 0), 0);
    // The latches are the level's: the next level start forgets them.
    LevelStateClear();
    boss->lifeState = LIFE_ALIVE;
    EXPECT_EQ(BossDefeated(7, 0), 0);
}

TEST_F(LevelPatterns, AVariableIsDeclaredOnceAtZeroAndFoundAfterwards) {
    EXPECT_EQ(Var("Stage"), nullptr);
    ScriptMessage* stage = LevelVarDeclare("Stage");
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->value, 0.0f);
    stage->value = 3.0f;
    EXPECT_EQ(LevelVarDeclare("stage"), stage);
    EXPECT_EQ(stage->value, 3.0f);
    AIBuffer = nullptr;
    EXPECT_EQ(LevelVarDeclare("Stage"), nullptr);
}

// The rows that choose their exit from the lead's rail section, its distance along it and the flags.
TEST_F(LevelPatterns, TheExitRecordRowsChooseByTheLeadsRailPlace) {
    Load(89, {});
    struct Case {
        int level;
        int section;
        float value;
        uint8_t flags;
        int expected;
    };
    const Case cases[] = {
        {2, 255, 0.0f, 0, -1},  {2, 3, 0.0f, 0, 4},     {2, 8, 0.0f, 0, 4},      {2, 5, 0.0f, 0, 3},
        {89, 6, 0.0f, 0, 94},   {89, 2, 8.0f, 0, 94},   {89, 2, 8.125f, 0, 90},  {89, 9, 0.0f, 0, 90},
        {90, 5, 0.0f, 0, 89},   {90, 6, 2.5f, 0, 91},   {90, 6, 2.6f, 0, 89},    {92, 2, 5.0f, 0, 91},
        {92, 2, 5.25f, 0, 93},  {92, 4, 0.0f, 0, 93},   {109, 255, 0.0f, 0, -1}, {109, 12, 0.0f, 0, 110},
        {120, 3, 0.0f, 1, 122}, {120, 3, 0.0f, 0, 121}, {120, 255, 0.0f, 1, -1},
    };
    // Inside the back-exit box: row 2's sections 3, 7 and 8 choose by it (4 inside).
    WorldA.hasBackExit = 1;
    WorldA.backExitMin = {-1.0f, -1.0f, -1.0f};
    WorldA.backExitMax = {1.0f, 1.0f, 1.0f};
    const ZeVec3 inside = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " section " << c.section << " value " << c.value);
        ExitLevelChoice = -1;
        const LevelExitRecord record = {static_cast<uint8_t>(c.section), c.flags, c.value};
        ExitChooseByRecord(c.level, record, inside);
        EXPECT_EQ(ExitLevelChoice, c.expected);
    }
    // The query gives the lead's sock (255 off a rail) and its position's valid byte.
    GameObject* lead = Member(0, {1.0f, 2.0f, 3.0f});
    lead->railPos.sock = -1;
    LevelExitRecord record;
    ZeVec3 position;
    ASSERT_EQ(LevelExitQuery(&position, &record), 1);
    EXPECT_EQ(record.section, 255);
    lead->railPos.sock = 4;
    lead->railPos.valid = 1;
    ASSERT_EQ(LevelExitQuery(&position, &record), 1);
    EXPECT_EQ(record.section, 4);
    EXPECT_EQ(record.flags, 1);
    EXPECT_EQ(position.z, 3.0f);
}

// The latched patterns on an animated special: which frames play the sound.
TEST_F(LevelPatterns, TheFourSoundPatternsPlayByTheFramesOfTheirSpecial) {
    Load(2, {{"gate", BOX_ONE, 0, 0, 0, true}});
    const ZeSpecial gate = Special("gate");
    ZeGScnInstAnim* anim = Anim("gate", 40.0f);
    const int sound = SfxFindByName("PortcullisEnd");
    const char* loop = "PortcullisLoop";
    struct Frame {
        float frame;
        bool playing;
    };
    const std::vector<Frame> run = {{1, false},  {1, true},  {5, true}, {39, true}, {40, false},
                                    {40, false}, {1, false}, {1, true}, {20, true}, {40, false}};
    struct Case {
        const char* pattern;
        std::vector<int> plays;  // 1 where the frame plays the sound
    };
    const Case cases[] = {
        {"start", {0, 1, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"loop", {0, 1, 1, 1, 0, 0, 0, 1, 1, 0}},
        {"end", {0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"window 5..20", {0, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        uint32_t latches = 0;
        std::vector<int> plays;
        for (const Frame& f : run) {
            Play(anim, f.frame, f.playing);
            recorder.Clear();
            const std::string name = c.pattern;
            if (name == "start") LevelSoundStart(&gate, sound, &latches, 4u);
            if (name == "loop") LevelSoundLoop(&gate, loop);
            if (name == "end") LevelSoundEnd(&gate, sound, &latches, 4u);
            if (name == "window 5..20") LevelSoundWindow(&gate, 5.0f, 20.0f, loop);
            plays.push_back(static_cast<int>(Heard().size()));
        }
        EXPECT_EQ(plays, c.plays);
    }
}

TEST_F(LevelPatterns, TheStoryRowsCarryTheSlotsOfTheirLevels) {
    // I init, M mode start, U update, L late update, R 3D render, D 2D draw.
    const std::pair<int, const char*> rows[] = {
        {2, "IUL"},    {3, "IL"},    {4, "IL"},     {8, "IU"},      {9, "IMUL"},   {10, "L"},      {11, "IL"},
        {17, ""},      {18, "L"},    {19, "IL"},    {20, "IL"},     {36, ""},      {37, "IMUL"},   {38, "IL"},
        {39, "IUL"},   {40, "IML"},  {41, "IMULD"}, {45, "IUD"},    {46, "IUL"},   {47, "IL"},     {48, "IUL"},
        {49, "IUD"},   {54, "IUL"},  {55, "IMUL"},  {56, "IUL"},    {57, "IMULD"}, {58, "UL"},     {65, ""},
        {66, "IMULR"}, {67, "IUL"},  {68, "L"},     {69, "IL"},     {70, "IMUL"},  {76, "IMU"},    {77, "IMUD"},
        {80, ""},      {81, "MULD"}, {88, "IU"},    {89, "L"},      {90, "MULD"},  {91, "IMUL"},   {92, "L"},
        {93, "IUL"},   {94, "IUL"},  {98, "IMUD"},  {100, "IMULD"}, {101, "IUL"},  {102, "IUL"},   {103, "IUL"},
        {107, ""},     {108, "IL"},  {109, "IUL"},  {112, "IMUD"},  {113, "MU"},   {114, "IMULD"}, {120, "MUL"},
        {121, "IU"},   {124, "IUR"},
    };
    for (const auto& [level, slots] : rows) {
        const LevelInfo& row = LevelTable[level];
        std::string have;
        if (row.init) have += 'I';
        if (row.modeStart) have += 'M';
        if (row.update) have += 'U';
        if (row.lateUpdate) have += 'L';
        if (row.render3D) have += 'R';
        if (row.draw2D) have += 'D';
        EXPECT_EQ(have, slots) << "level " << level;
    }
    // The cut scenes the rows start or test are in their lists.
    const std::pair<int, std::vector<int>> lists[] = {{49, {37}},  {57, {45}}, {66, {51}},         {70, {52}},
                                                      {77, {59}},  {88, {69}}, {98, {75, 76, 77}}, {100, {80}},
                                                      {103, {81}}, {109, {84}}};
    for (const auto& [level, ids] : lists) {
        std::vector<int> have;
        for (const uint8_t* id = LevelTable[level].cutScenes; id && *id != 255; ++id) have.push_back(*id);
        EXPECT_EQ(have, ids) << "level " << level;
    }
}

}  // namespace
