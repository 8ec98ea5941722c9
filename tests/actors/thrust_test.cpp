// Thrusters, hover and splash: the debris the draw and animation routines of the thruster types emit from
// their two thruster locators (at their rates, in the states that thrust), type 15's hover debris under
// it, a sinking character's splash at the surface, and the loop sounds they play.
#include <string>
#include <vector>

#include "actors/animselect.h"
#include "actors/charcontent.h"
#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "actors_fixture.h"
#include "engine/core/zemath.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "game/levels/conveyor.h"
#include "game/objects/objectsounds.h"
#include "support/numbered_name.h"
#include "support/ptl_file.h"

namespace {

// Shared by the two recording callbacks, which are plain function pointers and so have no fixture
// to write to. It outlives a case, so it has to be cleared before each stretch whose sounds are
// checked.
std::vector<std::string> s_loops;
void RecordLoop(const char* name, const float*, float) { s_loops.emplace_back(name); }
void RecordVolume(const char* name, const float*, float) { s_loops.emplace_back(name); }
void Ignore(const char*, const float*) {}
void IgnoreSample(int, const float*) {}

class ThrustTest : public ActorsTest {
protected:
    static constexpr int kTypes = 52;  // "d1" to "d51" at their own numbers, then the splash

    void SetUp() override {
        ActorsTest::SetUp();
        // Follows the base set-up, because it ends by resetting the creature level's values, and
        // precedes the sound swap, so that s_loops is cleared last and starts empty.
        DebrisStart();
        savedSounds = ObjectSounds;
        // Both callbacks without a float argument drop their sounds. An entry in s_loops therefore
        // means that a loop was started or its volume was set, and a one-shot effect can't satisfy
        // the checks.
        ObjectSounds = {IgnoreSample, Ignore, RecordVolume, RecordLoop};
        s_loops.clear();
    }
    void TearDown() override {
        ObjectSounds = savedSounds;
        DebrisSys.enabled = 0;  // its tables go with the case
        ActorsTest::TearDown();
    }

    // Fresh debris tables with the types loaded, nothing emitted; the level's values from them.
    void DebrisStart() {
        // Zeroes the whole 4 MiB again on each call, so a test that runs several cases counts the
        // births of each from nothing. The debris system works inside this buffer, which must stay
        // in place until the system is disabled.
        debrisMemory.assign(4u << 20, 0);
        uint8_t* cursor = debrisMemory.data();
        DebrisSetupBuffers(&cursor, &cursor, debrisMemory.data() + debrisMemory.size(), nullptr, 64, 16, 64);
        ParticleListsReset();
        PtlDescription list;
        // The position in the list decides a type's number: i = 25 gives "d25", which the lookup
        // below must find at 25. The last pass, i = 52, adds the splash instead of a "d52".
        for (int i = 1; i <= kTypes; ++i) {
            PtlType t = PtlSparkType(i < kTypes ? NumberedName("d", i) : CharacterContentNames.splash);
            // The longest run is 8.1 seconds, far below 100, so counting the particles still alive
            // gives the number of births.
            t.life = 100.0f;  // every particle lives through the case
            t.onTime = 1.0f;
            t.offTime = 0.0f;
            list.types.push_back(t);
        }
        const PtlFile file = PtlWrite(list);
        ASSERT_EQ(ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()),
                                         static_cast<int>(file.bytes.size()), "test.ptl", 0, nullptr),
                  0);
        ASSERT_EQ(DebrisTypeFind("d25"), 25);
        DebrisCameraPosition = nullptr;
        // Must come after the particle list is loaded: the splash type it leaves in CreatureLevel
        // is expected to be 52, the number the list has just given it.
        CreatureLevelReset();
    }

    // A character of the type whose two thruster locators sit 1.0 either side of it.
    GameObject* Thruster(int type) {
        // A type is loaded just once, although the case table asks for types 7 and 10 several
        // times. Each call still makes a new object.
        if (!APICharacterSlotOf(type)) LoadType(type, {ANIMSLOT_IDLE});
        GameObject* object = Make(type);
        EXPECT_NE(object, nullptr);
        CharacterTypeTable[type].params->rocketLocators[0] = 0;
        CharacterTypeTable[type].params->rocketLocators[1] = 1;
        // The locator matrices are filled by hand, since no pose is evaluated here. With x at -1
        // and +1, the sign of a particle's x tells which locator it came from.
        ZeMtxIdentity(&object->controlPtr->locators[0]);
        ZeMtxIdentity(&object->controlPtr->locators[1]);
        object->controlPtr->locators[0].m[3][0] = -1.0f;
        object->controlPtr->locators[1].m[3][0] = 1.0f;
        object->onScreen = 1;
        return object;
    }

    // Runs the routine for the seconds, one debris frame after each call.
    static void Run(void (*routine)(GameObject*), GameObject* object, float seconds) {
        // The added half rounds to the nearest frame: 4.1 seconds is 246 calls even if the product
        // comes out slightly below 246.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame) {
            routine(object);
            DebrisUpdate(0);
        }
    }

    // The particles of the debris type born so far, and where.
    static std::vector<ZeVec3> Born(int type) {
        std::vector<ZeVec3> born;
        const DebrisType* t = DebrisTypeGet(type);
        // An unknown type gives an empty result, and a negative entry in attached is a slot
        // without an emitter. The result is in slot order, which need not be the order of birth.
        for (int slot = 0; t && slot < DEBRIS_TYPE_EMITTERS; ++slot) {
            const DebrisEmitter* e = t->attached[slot] >= 0 ? &DebrisSys.emitters[t->attached[slot]] : nullptr;
            for (int b = 0; e && b < e->blockCount; ++b) {
                const DebrisParticle* p = e->blocks[b]->Slots();
                // A block also holds slots that are free or taken but not yet born. Both markers
                // must be ruled out, or the count would exceed the births.
                for (int i = 0; i < e->blocks[b]->slotCount; ++i)
                    if (p[i].birth != DEBRIS_FREE_BIRTH && p[i].ageRate != DEBRIS_TAKEN_RATE)
                        born.push_back(p[i].position);
            }
        }
        return born;
    }

    std::vector<uint8_t> debrisMemory;
    ObjectSoundServices savedSounds{};
};

TEST_F(ThrustTest, ThrustersEmitFromBothLocatorsAtTheirRatesOnlyWhileThrusting) {
    // The expected counts cover both locators and include a birth at time 0. One a second over 4.1
    // seconds gives births at 0, 1, 2, 3 and 4, five from each, so 10. One in four seconds gives
    // births at 0 and 4, so 4. The extra 0.1 second keeps the last birth clear of rounding.
    struct Case {
        const char* what;
        int type;
        int8_t action, phase;
        uint32_t held;
        int down;
        float seconds;
        int debris;
        int expected;  // births over both locators
    } cases[] = {
        {"type 7 hovering: the level's rate", 7, -1, 1, 0, 0, 1.0f, 25, 60},
        {"type 7 firing a missile", 7, 24, 1, 0, 0, 1.0f, 25, 60},
        {"type 7 on foot", 7, -1, 0, 0, 0, 1.0f, 25, 0},
        {"type 7 down", 7, -1, 1, 0, 1, 1.0f, 25, 0},
        {"type 10: one a second", 10, -1, 0, 0, 0, 4.1f, 10, 10},
        {"type 10 low in phase 3: one in four seconds", 10, -1, 3, 0x4000, 0, 4.1f, 10, 4},
        {"type 10 operating a panel", 10, 12, 0, 0, 0, 4.1f, 10, 0},
    };
    for (const Case& c : cases) {
        DebrisStart();
        s_loops.clear();
        GameObject* object = Thruster(c.type);
        ASSERT_NE(object, nullptr);
        object->controlPtr->action = c.action;
        object->controlPtr->actionPhase = c.phase;
        object->controlPtr->actionSlot = ANIMSLOT_THRUSTERFIREMISSILE;
        object->controlPtr->pad->held = c.held;
        object->lifeState = static_cast<uint8_t>(c.down);
        Run(CharacterDrawRoutineOf(object->type), object, c.seconds);
        const std::vector<ZeVec3> born = Born(c.debris);
        EXPECT_NEAR(static_cast<int>(born.size()), c.expected, 1) << c.what;
        int left = 0;
        // Each comparison adds 0 or 1. Doubling the left count avoids halving an odd total: of 9
        // births, 4 or 5 on the left give 8 or 10, both within the tolerance of 2.
        for (const ZeVec3& p : born) left += p.x < 0.0f;
        EXPECT_NEAR(left * 2, static_cast<int>(born.size()), 2) << c.what << ": half from each locator";
        EXPECT_EQ(s_loops.empty(), c.expected == 0) << c.what << ": the thrust sound plays while it thrusts";
    }
}

TEST_F(ThrustTest, CraftThrustWhileDrawnAndType15HoversOnItsDebris) {
    GameObject* craft = Thruster(84);
    ASSERT_NE(craft, nullptr);
    Run(CharacterAnimRoutineOf(craft->type), craft, 4.1f);
    EXPECT_NEAR(static_cast<int>(Born(5).size()), 10, 1) << "one a second from each, the first at the start";
    // The earlier particles are still alive, so the total must stay at 10. Had the thrust gone on,
    // births at 5, 6, 7 and 8 seconds would have brought it to 18.
    craft->onScreen = 0;
    Run(CharacterAnimRoutineOf(craft->type), craft, 4.0f);
    EXPECT_NEAR(static_cast<int>(Born(5).size()), 10, 1) << "not drawn: no thrust";

    LoadType(15, {ANIMSLOT_IDLE, ANIMSLOT_IDLE2});
    GameObject* hover = Make(15, {0.0f, 1.0f, 0.0f});
    ASSERT_NE(hover, nullptr);
    hover->groundContact = 1;
    hover->controlPtr->action = -1;
    hover->controlPtr->actionPhase = 1;  // hovering: the idle slot of phase 1
    // Drops whatever the craft recorded, so that the last name checked below can come only from
    // the hovering character.
    s_loops.clear();
    Run(CharacterAnimRoutineOf(hover->type), hover, 0.5f);
    const std::vector<ZeVec3> born = Born(51);
    EXPECT_NEAR(static_cast<int>(born.size()), 48, 1) << "96 a second";
    ASSERT_FALSE(born.empty());
    // The height is measured from the feet, not the ground. With the position at 1.0 and feet at
    // 0, for example, the debris would be expected at 0.25.
    const float feet = hover->pos.y + hover->scale * hover->bottomNow;
    EXPECT_NEAR(born[0].y, hover->pos.y - 0.75f * (hover->pos.y - feet), 1e-3f) << "three quarters of the way down";
    ASSERT_FALSE(s_loops.empty());
    EXPECT_EQ(s_loops.back(), CharacterContentNames.hover);
}

TEST_F(ThrustTest, ASinkingCharacterSplashesAtTheSurfaceThirtyASecond) {
    LoadType(0, {ANIMSLOT_IDLE});
    GameObject* object = Make(0, {2.0f, 0.0f, 3.0f});
    ASSERT_NE(object, nullptr);
    object->controlPtr->fallState = 2;
    // The surface lies 0.75 above the character's own height of 0. The tolerance of 0.3 on the
    // particle's height therefore tells a splash at the surface from one at the character.
    object->surfaceY = 0.75f;
    for (int frame = 0; frame < 60; ++frame) {
        // The movement step itself emits the splash, so no draw or animation routine is run.
        // Thirty births in 60 frames is one every second frame on average.
        MoveCharacter(0, 0, object);
        DebrisUpdate(0);
    }
    const std::vector<ZeVec3> born = Born(CreatureLevel.splashType);
    ASSERT_EQ(CreatureLevel.splashType, kTypes);
    EXPECT_NEAR(static_cast<int>(born.size()), 30, 1);
    ASSERT_FALSE(born.empty());
    EXPECT_NEAR(born[0].y, 0.75f, 0.3f);
}

// Level 66's belt: ground of a kind with flag bit 1 carries a character standing on it along -x at 0.575,
// while the conveyor runs and the belt's special (slot 51) has run its animation to 32.
TEST_F(ThrustTest, Level66sBeltCarriesWhatStandsOnItWhileItRuns) {
    FixtureScene fixture = FixtureThingScene({{"belt", {0.0f, 0.0f, 0.0f}, true}});
    dir.Write("belt.gsc", WriteGsc(fixture).bytes);
    ZeGScn* scene = ZeGScnLoad(&top, end, "belt.gsc");
    ASSERT_NE(scene, nullptr);
    std::vector<WorldSpecialSlot> slots(WORLD_SPECIAL_SLOTS);
    ASSERT_TRUE(ZeSpecialFind(scene, &slots[51].handle, "belt"));
    // This is the animation state of the loaded scene, reached through the handle in slot 51.
    // Writing its time sets the belt's clock directly, without playing the animation.
    ZeGScnInstAnim* anim = ZeSpecialAnimation(&slots[51].handle);
    ASSERT_NE(anim, nullptr);
    struct WorldInfo* savedWorld = WorldInfo;
    const int savedLevel = CurrentLevel;
    WorldInfo = &WorldA;
    WorldA.specialSlots = slots.data();
    LoadType(0, {ANIMSLOT_IDLE});
    GameObject* object = Make(0);
    ASSERT_NE(object, nullptr);
    // The four rows that expect no push each change one condition of the first row. The last row
    // sits on the limits: a clock of exactly 32 is enough, and a conveyor word of 1 still counts
    // as running, while 2 does not.
    struct Case {
        const char* what;
        int level;
        uint8_t kind;
        int conveyor;
        float clock;
        float push;
    } cases[] = {
        {"running", 66, 2, 0, 40.0f, -0.575f},          {"its special not yet up", 66, 2, 0, 20.0f, 0.0f},
        {"the conveyor stands", 66, 2, 2, 40.0f, 0.0f}, {"plain ground", 66, 0, 0, 40.0f, 0.0f},
        {"another level", 65, 2, 0, 40.0f, 0.0f},       {"kind 27 carries too", 66, 27, 1, 32.0f, -0.575f},
    };
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        ConveyorWord = c.conveyor;
        anim->time = c.clock;
        // Contact, kind and stick are set anew for each row because the same object goes through
        // them all. With the stick at 0 the wanted velocity comes from the belt alone, and a row
        // expecting 0 also shows that the previous push was not kept.
        object->groundContact = 1;
        object->groundKind = c.kind;
        object->control.pad->stick = 0.0f;
        MoveCharacter(0, 0, object);
        EXPECT_FLOAT_EQ(object->wantVelocity.x, c.push) << c.what;
    }
    ConveyorWord = 0;
    CurrentLevel = savedLevel;
    // The slots belong to a local vector, so the global world must let go of them before the test
    // returns.
    WorldA.specialSlots = nullptr;
    WorldInfo = savedWorld;
    ZeGScnFree(scene);
}

}  // namespace
