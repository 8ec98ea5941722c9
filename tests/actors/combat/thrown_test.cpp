// Thrown pieces and shock waves: who a piece hits by its flags, pickups collected by age, health and rule,
// deflection by players and the AI, the knock-back, landings by level, the release of holders, and the
// waves' growth, hits, knock-back, amounts and sides.
#include <cmath>

#include "actors/combat/forcefx.h"
#include "actors/combat/thrown.h"
#include "actors/parts/effects.h"
#include "actors/parts/partservices.h"
#include "combat_fixture.h"
#include "engine/render/zegeom.h"
#include "game/objects/force.h"

namespace {

// Tests what a flying piece does to the characters it touches and what a shock wave does as it
// spreads. Piece writes a live piece into a chosen slot of the pool, and the tests then hand it
// straight to ThrownPieceHitTest or another handler; the result shows in the character's health
// and velocity and in the piece's alive bit. Waves reuses the fixture but steps the wave slots
// through TimedRampSlotsUpdate or calls a wave's callback itself. Fighters start with 3 health
// unless a test sets it, so 2 means one point lost.
class Thrown : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE});
        // Type 3 also gets a block clip, because the deflection tests use it for their blockers.
        LoadType(3, {ANIMSLOT_IDLE, ANIMSLOT_BLOCK1});
    }
    // A live piece of the pool at a position, moving along +x, hurting what it hits.
    Part* Piece(ZeVec3 at, uint32_t flags = PARTF_DAMAGE_CHARACTERS, GameObject* thrower = nullptr, int slot = 0) {
        // The slot is taken even if a piece is already in it, so a second call with the same slot
        // replaces the first piece; two pieces at once need different slots.
        Part& part = PartPool()[slot];
        part = Part{};
        part.state = PARTS_ALIVE;
        part.radius = 0.2f;
        part.flags = flags;
        part.damage = 1;
        part.thrower = thrower;
        part.velocity = {3.0f, 0.0f, 0.0f};
        part.rumbleMask = 255;
        // -1 stands for no pickup; the pickup test writes an object number here afterwards.
        part.objectType = -1;
        ZeMtxIdentity(&part.matrix);
        PartSetPosition(&part, at);
        return &part;
    }
    static int LivePieces() {
        int count = 0;
        for (int p = 0; p < PART_POOL_SIZE; ++p) count += (PartPool()[p].state & PARTS_ALIVE) != 0;
        return count;
    }
};

TEST_F(Thrown, ThePiecesFlagsChooseWhomItHits) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool player, thrower, sameType;
        // Health and the piece's end are checked apart, because a piece can be spent without
        // hurting: with flags 0 the health stays 3 and the piece is gone, while a character that
        // the piece ignores leaves it alive.
        int healthAfter;
        bool killed;
    } cases[] = {
        {"hurts", PARTF_DAMAGE_CHARACTERS, false, false, false, 2, true},
        {"touches without hurting", 0, false, false, false, 3, true},
        {"players only: not an AI character", PARTF_DAMAGE_CHARACTERS | PARTF_ACTIVE_CHARS_ONLY, false, false, false, 3,
         false},
        {"players only: a player", PARTF_DAMAGE_CHARACTERS | PARTF_ACTIVE_CHARS_ONLY, true, false, false, 2, true},
        {"its own type is spared", PARTF_DAMAGE_CHARACTERS | PARTF_IGNORE_CREATURE, false, false, true, 3, false},
        {"the thrower is spared", PARTF_DAMAGE_CHARACTERS, false, true, false, 3, false},
        {"unless it may be hit", PARTF_DAMAGE_CHARACTERS | PARTF_THROWN, false, true, false, 2, true},
        {"player characters only are hurt", PARTF_DAMAGE_CHARACTERS | PARTF_PLAYERS_ONLY_HURT, false, false, false, 3,
         true},
        {"player characters only are hurt: a player", PARTF_DAMAGE_CHARACTERS | PARTF_PLAYERS_ONLY_HURT, true, false,
         false, 2, true},
    };
    for (const Case& c : cases) {
        GameObject* object = Fighter(0, {0, 0.5f, 0}, c.player);
        // A bystander 6 units away serves as the thrower, so the rule that spares the thrower
        // touches the target just in the cases that ask for it.
        GameObject* other = Fighter(0, {6, 0.5f, 0});
        Part* part = Piece({0.2f, 0.5f, 0}, c.flags, c.thrower ? object : other);
        // The target is of type 0, so a charType of 0 matches it and 9 does not.
        part->charType = static_cast<uint8_t>(c.sameType ? 0 : 9);
        ThrownPieceHitTest(part);
        EXPECT_EQ(object->health, c.healthAfter) << c.name;
        EXPECT_EQ(!(part->state & PARTS_ALIVE), c.killed) << c.name;
        // Both fighters leave play and player slot 0 is emptied, so the next piece meets its own
        // case's target alone.
        object->stateFlags &= ~GOS_ACTIVE;
        other->stateFlags &= ~GOS_ACTIVE;
        PlayerSlots[0] = nullptr;
    }
    // A piece that misses touches nothing.
    GameObject* object = Fighter(0, {0, 0.5f, 0});
    Part* far = Piece({2.0f, 0.5f, 0});
    ThrownPieceHitTest(far);
    EXPECT_TRUE(far->state & PARTS_ALIVE);
    EXPECT_EQ(object->health, 3);
}

TEST_F(Thrown, AHurtCharacterIsKnockedAlongThePiecesFlight) {
    // The push is the type's run speed, a quarter of it in stance 2.
    const struct {
        uint8_t stance;
        float runShare;
    } cases[] = {{4, 1.0f}, {2, 0.25f}, {1, 1.0f}};
    for (const auto& c : cases) {
        // The stance also spreads the fighters out, to z 24, 12 and 6; they stay in play, and this
        // keeps them out of reach of one another's pieces.
        const float z = 6.0f * c.stance;
        GameObject* object = Fighter(0, {0, 0.5f, z});
        object->control.stanceByte = c.stance;
        object->vel = {0, 0, 0};
        ThrownPieceHitTest(Piece({0.2f, 0.5f, z}));
        const float run = object->type->params->runSpeed;
        // The piece flies along +x, so the whole push must show in x and none in z. In stance 2 it
        // is the run speed times 0.25.
        EXPECT_NEAR(object->vel.x, run * c.runShare, 1e-4f) << "stance " << int(c.stance);
        EXPECT_NEAR(object->vel.z, 0.0f, 1e-4f) << "stance " << int(c.stance);
    }
    // Not pushable: no knock-back; a shield takes the blow.
    GameObject* solid = Fighter(0, {3, 0.5f, 3});
    solid->stateFlags |= GOS_DONT_PUSH;
    solid->vel = {0, 0, 0};
    // The params hang on the type and not on this one fighter, so the shield is set back to 0 at
    // the end of the test.
    solid->type->params->shieldHitPoints = 1;
    ThrownPieceHitTest(Piece({3.2f, 0.5f, 3}));
    EXPECT_EQ(solid->vel.x, 0.0f);
    EXPECT_EQ(solid->health, 3);
    solid->type->params->shieldHitPoints = 0;
}

TEST_F(Thrown, PickupsAreCollectedByAgeHealthAndRule) {
    // The cases other than hearts fit a wait of 0.75 plus 0.05 for each slot, counted modulo
    // eleven: slot 5 waits 0.75 + 0.25 = 1.0, and slot 12 counts as slot 1 and waits 0.8. A heart
    // in slot 0 is ready at 0.5, but at full health it is taken only under the rule.
    struct Case {
        const char* name;
        int objectType;
        float age;
        int health, maxHealth;
        int slot;
        uint8_t rule;
        bool collected;
    } cases[] = {
        {"a heart too young", 232, 0.4f, 2, 4, 0, 0, false},
        {"a heart for the hurt", 232, 0.5f, 2, 4, 0, 0, true},
        {"a heart at full health", 232, 0.6f, 4, 4, 0, 0, false},
        {"a heart at full health with the rule", 232, 0.6f, 4, 4, 0, 1, true},
        {"a coin at its age", 220, 0.75f, 4, 4, 0, 0, true},
        {"a coin too young", 220, 0.74f, 4, 4, 0, 0, false},
        {"a later slot waits longer", 224, 0.9f, 4, 4, 5, 0, false},
        {"a later slot at its age", 224, 1.0f, 4, 4, 5, 0, true},
        {"the slots repeat every eleven", 228, 0.8f, 4, 4, 12, 0, true},
    };
    for (const Case& c : cases) {
        GameCombatTuning.healthPickupRule = c.rule;
        GameObject* object = Fighter(0, {0, 0.5f, 0});
        object->health = static_cast<int8_t>(c.health);
        object->maxHealth = static_cast<uint8_t>(c.maxHealth);
        // The pool slot is part of the case, since the wait depends on it. The object number and
        // the age are set after this call because Piece clears the whole part.
        Part* part = Piece({0.2f, 0.5f, 0}, PARTF_COLLECTIBLE, nullptr, c.slot);
        part->objectType = static_cast<int16_t>(c.objectType);
        part->age = c.age;
        ThrownPieceHitTest(part);
        EXPECT_EQ(!(part->state & PARTS_ALIVE), c.collected) << c.name;
        EXPECT_EQ(object->health, c.health) << c.name;  // a pickup never hurts
        object->stateFlags &= ~GOS_ACTIVE;
    }
}

TEST_F(Thrown, ABlockerSendsThePieceBack) {
    // A player blocking an enemy's piece aims it back at the owner.
    GameObject* owner = Fighter(0, {6, 0.5f, 0});
    GameObject* player = Fighter(3, {0, 0.5f, 0}, true);
    player->control.action = ACTION_DEFLECT;
    Part* part = Piece({0.2f, 0.5f, 0}, PARTF_DAMAGE_CHARACTERS | PARTF_COLLIDE_CHARACTERS, owner, 5);
    ThrownPieceHitTest(part);
    EXPECT_EQ(player->health, 3);
    // The blocked piece ends and a new one is thrown, so the search goes by the thrower and not by
    // the old slot 5.
    const Part* back = nullptr;
    for (int p = 0; p < PART_POOL_SIZE; ++p)
        if ((PartPool()[p].state & PARTS_ALIVE) && PartPool()[p].thrower == player) back = &PartPool()[p];
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->callbacks.charCollision, ThrownPieceHitTest);
    EXPECT_EQ(back->flags & PARTF_DAMAGE_CHARACTERS, PARTF_DAMAGE_CHARACTERS);
    ZeVec3 aimed;
    const ZeVec3 from = PartPosition(back);
    // The expected velocity comes from the same aiming call, made from the new piece's position,
    // so the check follows the tuning values instead of fixed numbers.
    PartAimAt(&aimed, &from, owner, GameCombatTuning.aimSpeed, GameCombatTuning.aimGravity);
    EXPECT_NEAR(back->velocity.x, aimed.x, 1e-3f);
    EXPECT_NEAR(back->velocity.y, aimed.y, 1e-3f);
    EXPECT_GT(back->velocity.x, 0.0f);

    // An AI blocker throws it up and ahead, within 30 degrees of its facing.
    PartsReset();
    GameObject* guard = Fighter(3, {0, 0.5f, 10});
    // The recovery strike blocks a piece too, not just ACTION_DEFLECT.
    guard->control.action = ACTION_RECOVERY;
    guard->yaw = 16384;
    // Six throws are held to the same bounds. The reset at the end of each round leaves no older
    // piece of the guard's for the search to find.
    for (int i = 0; i < 6; ++i) {
        Part* piece = Piece({0.2f, 0.5f, 10}, PARTF_DAMAGE_CHARACTERS, owner, 7);
        ThrownPieceHitTest(piece);
        const Part* up = nullptr;
        for (int p = 0; p < PART_POOL_SIZE; ++p)
            if ((PartPool()[p].state & PARTS_ALIVE) && PartPool()[p].thrower == guard) up = &PartPool()[p];
        ASSERT_NE(up, nullptr);
        const float horizontal = std::sqrt(up->velocity.x * up->velocity.x + up->velocity.z * up->velocity.z);
        EXPECT_NEAR(std::sqrt(horizontal * horizontal + up->velocity.y * up->velocity.y), 2.0f, 1e-3f);
        EXPECT_GE(up->velocity.y, 0.0f);
        // The guard faces +x, so x over the horizontal speed is the cosine of the angle to its
        // facing: about 0.866 at 30 degrees, and more for a smaller angle.
        EXPECT_GE(up->velocity.x / horizontal, std::cos(30.0f * 3.14159265f / 180.0f) - 1e-3f);
        PartsReset();
    }
    EXPECT_EQ(guard->health, 3);
}

TEST_F(Thrown, TheHitTestStopsAtTheKillWhenTheDeflectionTakesTheSlot) {
    // Two characters overlap the piece; the first deflects it, and the piece thrown back takes the same
    // slot: the test must not go on to the second with the new piece.
    GameObject* first = Fighter(3, {0, 0.5f, 0});
    first->control.action = ACTION_DEFLECT;
    GameObject* second = Fighter(0, {0.1f, 0.5f, 0});
    // With the other slots busy, slot 0 is the one place left for the piece thrown back, and it
    // comes free when the hit piece is killed. The fillers are tiny and sit at 50, 50, 50, far
    // from both fighters.
    for (int p = 1; p < PART_POOL_SIZE; ++p) {
        Part& busy = PartPool()[p];
        busy = Part{};
        busy.state = PARTS_ALIVE;
        busy.flags = PARTF_SLOT_KEPT;
        busy.radius = 0.01f;
        ZeMtxIdentity(&busy.matrix);
        PartSetPosition(&busy, {50, 50, 50});
    }
    Part* part = Piece({0.1f, 0.5f, 0}, PARTF_DAMAGE_CHARACTERS, nullptr, 0);
    ThrownPieceHitTest(part);
    // Had the test gone on with the piece now in slot 0, this fighter, which overlaps it, could
    // have lost a point.
    EXPECT_EQ(second->health, 3);
    EXPECT_EQ(first->health, 3);
    EXPECT_EQ(PartPool()[0].thrower, first);  // the slot now holds the piece thrown back
}

TEST_F(Thrown, LandingsRumbleAndStartARingByLevel) {
    GameObject* thrower = Fighter(0, {0, 0.5f, 0}, true);
    // Level 2 emits no effect or debris in the next test, yet its landing starts the same ring as
    // the other three levels.
    for (int level : {45, 81, 49, 2}) {
        WorldInfo->levelNumber = level;
        ShockWavesReset();
        Part* part = Piece({1, 0.5f, 1});
        part->thrower = thrower;
        ForceObjectPartLanded(part);
        const ShockWave& ring = ShockWaveSlots()[0];
        EXPECT_EQ(ring.owner, thrower) << level;
        EXPECT_EQ(ring.callback, ShockWaveRingHit) << level;
        EXPECT_EQ(ring.radius, 1.5f) << level;
        EXPECT_NEAR(ring.duration, 0.4f, 1e-6f) << level;
    }
    // Without a thrower in play no ring starts.
    ShockWavesReset();
    Part* part = Piece({1, 0.5f, 1});
    part->thrower = nullptr;
    ForceObjectPartLanded(part);
    EXPECT_EQ(ShockWaveSlots()[0].callback, nullptr);
}

namespace {
// The list is a function's static and not a fixture member, because RecordOnce is a plain function
// with no fixture object to reach.
std::vector<int>& Emitted() {
    static std::vector<int> types;
    return types;
}
// Takes the place of the emit-once service: it notes the type and hands back -1 as the handle
// without starting an effect.
void RecordOnce(int32_t* handle, int type, const ZeVec3*, int) {
    *handle = -1;
    Emitted().push_back(type);
}
}  // namespace

TEST_F(Thrown, LandingsEmitTheirLevelsEffectAndDebris) {
    // Each list entry emits a debris type of its own number: effect e emits 100 + e, debris kind k 200 + k.
    static EffectList effects, debris;
    effects = EffectList{};
    debris = EffectList{};
    effects.count = debris.count = EFFECT_LIST_SIZE;
    for (int i = 0; i < EFFECT_LIST_SIZE; ++i) {
        effects.entries[i].debrisType = 100 + i;
        debris.entries[i].debrisType = 200 + i;
    }
    EffectList* const savedEffects = WorldInfo->effects;
    EffectList* const savedDebris = WorldInfo->levelDebris;
    WorldInfo->effects = &effects;
    WorldInfo->levelDebris = &debris;
    // A copy of the default services with one entry replaced, so the others work as before. It is
    // a local, so it has to be unset again before the test returns.
    PartServices recorder = PartServicesDefault;
    recorder.emitOnce = RecordOnce;
    PartServicesSet(&recorder);
    // The models matter by address alone; models[3] is in none of the three breakable slots and so
    // plays the unknown model.
    static ZeGobj models[4];
    ForceLandingModels[0] = &models[0];
    ForceLandingModels[1] = &models[1];
    ForceLandingModels[2] = &models[2];
    struct Case {
        const char* name;
        int level;
        ZeGobj* model;
        // The emitted types in order: {146, 201} is effect 46 and then debris kind 1. Level 49
        // emits a debris kind alone: 4 for the second breakable, 5 for the third and 3 otherwise.
        std::vector<int> emitted;
    } cases[] = {
        {"level 45", 45, nullptr, {146, 201}},
        {"level 81", 81, nullptr, {153, 202}},
        {"level 49, no model", 49, nullptr, {203}},
        {"level 49, the first breakable", 49, &models[0], {203}},
        {"level 49, the second breakable", 49, &models[1], {204}},
        {"level 49, the third breakable", 49, &models[2], {205}},
        {"level 49, another model", 49, &models[3], {203}},
        {"a breakable elsewhere", 45, &models[2], {146, 201}},
        {"any other level", 2, &models[0], {}},
    };
    for (const Case& c : cases) {
        WorldInfo->levelNumber = c.level;
        Part* part = Piece({1, 0.5f, 1});
        part->object = c.model;
        Emitted().clear();
        ForceObjectPartLanded(part);
        EXPECT_EQ(Emitted(), c.emitted) << c.name;
    }
    // The level start forgets the breakable models.
    CombatLevelReset(WorldInfo);
    EXPECT_EQ(ForceLandingModels[1], nullptr);
    PartServicesSet(nullptr);
    // The world goes back to its own lists, or later tests would emit from the ones filled here.
    WorldInfo->effects = savedEffects;
    WorldInfo->levelDebris = savedDebris;
}

TEST_F(Thrown, AReleasedPieceLetsItsHoldersGo) {
    GameObject* holder = Fighter(0, {0, 0.5f, 0});
    // The piece is far from the holder, so the release has to find its holders by heldPiece and
    // not by distance.
    Part* part = Piece({5, 5, 5});
    holder->control.heldPiece = part;
    holder->control.action = ACTION_HOLDING;
    ThrownPieceRelease(part, 1);
    EXPECT_EQ(holder->control.heldPiece, nullptr);
    EXPECT_EQ(holder->control.action, ACTION_NONE);
}

// --- Shock waves ---

class Waves : public Thrown {};

TEST_F(Waves, AWaveGrowsToItsDurationAndIsThenLeftAlone) {
    // A static can be counted up by a lambda without captures, which is what converts to a plain
    // function pointer. It is set to 0 separately because it keeps its value if the test runs
    // again.
    static int calls;
    calls = 0;
    const ZeVec3 centre = {0, 0.5f, 0};
    const int slot = ShockWaveStart(
        nullptr, [](ShockWave*) { ++calls; }, &centre, 2.0f, 0.1f, 0, 0, 0);
    ASSERT_EQ(slot, 0);
    ShockWave& wave = ShockWaveSlots()[slot];
    TimedRampSlotsUpdate();
    EXPECT_EQ(calls, 1);
    // The radius grows in proportion to time: one step of DT out of 0.1 gives that share of the
    // full 2.0.
    EXPECT_NEAR(ShockWaveRadius(&wave), 2.0f * DT / 0.1f, 1e-4f);
    for (int i = 0; i < 20; ++i) TimedRampSlotsUpdate();
    // The time stops at the duration exactly, so equality marks a finished wave.
    EXPECT_EQ(wave.time, wave.duration);
    const int after = calls;
    EXPECT_LT(after, 7);  // the frame that reaches the duration calls nothing
    TimedRampSlotsUpdate();
    EXPECT_EQ(calls, after);
    // Four busy slots refuse a fifth; a finished one is taken again.
    for (int i = 0; i < SHOCK_WAVE_SLOTS; ++i) EXPECT_GE(ShockWaveStart(nullptr, nullptr, &centre, 1, 1, 0, 0, 0), 0);
    // The finished wave's slot counts as free, so the four starts above succeed and this fifth one
    // gets -1.
    EXPECT_EQ(ShockWaveStart(nullptr, nullptr, &centre, 1, 1, 0, 0, 0), -1);
    EXPECT_TRUE(reports.Has("all 4 shock waves are busy"));
}

TEST_F(Waves, ASphereWaveHurtsEachCharacterOnceAndPushesWithKnockback) {
    GameObject* near = Fighter(0, {1.0f, 0.5f, 0});
    GameObject* far = Fighter(0, {4.0f, 0.5f, 0});
    const ZeVec3 centre = {0, 0.5f, 0};
    // The full radius of 3 passes the fighter at 1.0 but never gets to the one at 4.0.
    ShockWaveStart(nullptr, ShockWaveHit, &centre, 3.0f, 0.5f, 0, 0, 0);
    for (int i = 0; i < 40; ++i) {
        near->hitTimer = 0.0f;  // the hit timer would spare it anyway: the mask must
        TimedRampSlotsUpdate();
    }
    EXPECT_EQ(near->lifeState, LIFE_DYING);  // -1: the whole health
    EXPECT_EQ(far->health, 3);
    // With knockback: a point, and the push away from the centre.
    GameObject* pushed = Fighter(0, {0, 0.5f, 1.0f});
    ShockWavesReset();
    // The last argument turns the knockback on: the hit then costs one point instead of the whole
    // health, and a fighter at z 1 is pushed along +z, away from the centre.
    ShockWaveStart(nullptr, ShockWaveHit, &centre, 2.0f, 0.2f, 0, 0, 1);
    for (int i = 0; i < 20; ++i) TimedRampSlotsUpdate();
    EXPECT_EQ(pushed->health, 2);
    EXPECT_NEAR(pushed->push.z, 2.0f, 1e-4f);
    EXPECT_NEAR(pushed->push.x, 0.0f, 1e-4f);
}

TEST_F(Waves, TheSphereWavesAmountByRuleAndArea) {
    struct Case {
        const char* name;
        bool player;
        uint8_t rule;
        int area;
        // 0 means the hit took all 3 points, 2 that it took one.
        int healthAfter;
    } cases[] = {
        {"takes all", false, 0, 1, 0},
        {"a player, one-point rule", true, 1, 1, 2},
        {"a player without it", true, 0, 1, 0},
        {"area 10", false, 0, 10, 2},
    };
    for (const Case& c : cases) {
        GameCombatTuning.onePointRule = c.rule;
        WorldInfo->areaNumber = c.area;
        GameObject* object = Fighter(0, {0.5f, 0.5f, 0}, c.player);
        // The fighter starts out moving, so that the stop expected in area 10 can be seen.
        object->vel = {1, 0, 1};
        ShockWavesReset();
        const ZeVec3 centre = {0, 0.5f, 0};
        ShockWaveStart(nullptr, ShockWaveHit, &centre, 2.0f, 0.2f, 0, 0, 0);
        // Calling the hit directly gives exactly one, apart from the wave's growth over time.
        ShockWaveHit(&ShockWaveSlots()[0]);
        EXPECT_EQ(object->health, c.healthAfter) << c.name;
        if (c.area == 10) {
            EXPECT_EQ(object->vel.x, 0.0f) << c.name;
        }
        object->stateFlags &= ~GOS_ACTIVE;
        PlayerSlots[0] = nullptr;
    }
}

TEST_F(Waves, ARingHitsTheOwnersOpponentsOneAFrame) {
    GameObject* owner = Fighter(0, {0, 0.5f, 0}, true);
    struct Case {
        const char* name;
        bool party;
        bool neutral;
        int type;
        int level;
        bool hit;
    } cases[] = {
        {"an enemy", false, false, 0, 2, true},
        {"a party member", true, false, 0, 2, false},
        {"a party member in level 114", true, false, 0, 114, true},
        {"a neutral", false, true, 0, 2, false},
        {"a neutral of type 43", false, true, 43, 2, true},
    };
    for (const Case& c : cases) {
        WorldInfo->levelNumber = c.level;
        GameObject* object = Fighter(0, {1.0f, 0.5f, 0});
        if (c.party) object->partySlot = 3;
        if (c.neutral) object->kindFlags |= GOK_NEUTRAL;
        // The number is changed after the fighter is made, so type 43 need not be loaded; the rest
        // of the character stays that of type 0.
        object->typeNumber = static_cast<int16_t>(c.type);
        ShockWavesReset();
        const ZeVec3 centre = {0, 0.5f, 0};
        ShockWaveStart(owner, ShockWaveRingHit, &centre, 2.0f, 0.2f, 0, 0, 0);
        // The ring runs its full course and still costs a single point, so one ring does not
        // strike the same character twice.
        for (int i = 0; i < 20; ++i) TimedRampSlotsUpdate();
        EXPECT_EQ(object->health, c.hit ? 2 : 3) << c.name;
        object->stateFlags &= ~GOS_ACTIVE;
    }
    // Two enemies in reach: one a frame.
    WorldInfo->levelNumber = 2;
    GameObject* a = Fighter(0, {1.0f, 0.5f, 0});
    GameObject* b = Fighter(0, {-1.0f, 0.5f, 0});
    ShockWavesReset();
    const ZeVec3 centre = {0, 0.5f, 0};
    ShockWaveStart(owner, ShockWaveRingHit, &centre, 2.0f, 0.2f, 0, 0, 0);
    ShockWave& ring = ShockWaveSlots()[0];
    // At 0.19 of 0.2 the radius is 1.9, well past both enemies at 1.0. The time stands still
    // between the two calls, so it is the limit of one hit per call that takes the sum from 6 to 5
    // and then to 4.
    ring.time = 0.19f;
    ShockWaveRingHit(&ring);
    EXPECT_EQ(a->health + b->health, 5);
    ShockWaveRingHit(&ring);
    EXPECT_EQ(a->health + b->health, 4);
    // A ring without an owner tests nothing; no ring count, no ring effects (and no division).
    ring.owner = nullptr;
    // The hit timers and the mask are cleared so that neither can spare the enemies; the missing
    // owner is then what keeps the sum at 4.
    a->hitTimer = b->hitTimer = 0.0f;
    ring.hitMask = 0;
    ShockWaveRingHit(&ring);
    EXPECT_EQ(a->health + b->health, 4);
    ring.owner = owner;
    // The ring count governs the effects and not the hit: at 0 one more enemy still loses a point,
    // from 4 to 3.
    GameCombatTuning.ringCount = 0;
    ShockWaveRingHit(&ring);
    EXPECT_EQ(a->health + b->health, 3);
}

}  // namespace
