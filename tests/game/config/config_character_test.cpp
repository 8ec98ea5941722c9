// ConfigureCharacter: the type row and parameter keys, layers and locators, animation and effect blocks,
// the jumps, and the effect lists in level memory.
#include <cmath>
#include <functional>

#include "actors/gameobject_record.h"
#include "config_support.h"
#include "engine/core/zecarve.h"
#include "support/capture.h"

namespace {

using ConfigureCharacterTest = CharacterConfigTest;

// Each row configures the OWN type from a short text and checks the fields it should reach. The
// rows mix plain values with out-of-range ones, because the keys differ in how they treat those:
// some limit the value, some drop the sign, some keep what was there.
TEST_F(ConfigureCharacterTest, TypeAndParameterKeysTable) {
    struct Case {
        std::string text;
        std::function<void(const CharacterType&, const CharacterParams&)> check;
    };
    // Coin values are not stored as written: 12345 comes down to 10000, 57 to 50 and -3 up to 0. A
    // min_speed of 5 or a max_speed of 0.5 given alone is not taken, as the two speeds have to
    // stay in order.
    const std::vector<Case> cases = {
        {"coinvalue=12345", [](auto&, auto& p) { EXPECT_EQ(p.coinValue, 10000); }},
        {"coinvalue=57", [](auto&, auto& p) { EXPECT_EQ(p.coinValue, 50); }},
        {"coinvalue=-3", [](auto&, auto& p) { EXPECT_EQ(p.coinValue, 0); }},
        {"min_speed=5", [](auto&, auto& p) { EXPECT_FLOAT_EQ(p.minSpeed, 1.0f); }},
        {"max_speed=0.5", [](auto&, auto& p) { EXPECT_FLOAT_EQ(p.maxSpeed, 3.0f); }},
        {"max_speed=4 min_speed=2",
         [](auto&, auto& p) {
             // Here the pair is in order, 2 below 4, so both are stored although the maximum comes
             // first in the text.
             EXPECT_FLOAT_EQ(p.minSpeed, 2.0f);
             EXPECT_FLOAT_EQ(p.maxSpeed, 4.0f);
         }},
        {"mediumres_swapdist=8",
         [](auto& t, auto&) {
             // The low distance starts at 5.5, below the new medium distance of 8, and is raised
             // to match it.
             EXPECT_FLOAT_EQ(t.mediumSwapDistance, 8.0f);
             EXPECT_FLOAT_EQ(t.lowSwapDistance, 8.0f);
         }},
        {"mediumres_swapdist=-4 lowres_swapdist=4",
         [](auto& t, auto&) {
             // The medium distance loses its sign. The low distance of 4 is not above it, so the
             // 5.5 set before the call stays.
             EXPECT_FLOAT_EQ(t.mediumSwapDistance, 4.0f);
             EXPECT_FLOAT_EQ(t.lowSwapDistance, 5.5f);
         }},
        {"lowres_swapdist=9", [](auto& t, auto&) { EXPECT_FLOAT_EQ(t.lowSwapDistance, 9.0f); }},
        {"radius=-0.75 scale=2 mass=3",
         [](auto& t, auto&) {
             // The radius loses its sign and also sets the vertical extent to -0.75 and 0.75. The
             // scale of 2 is stored separately and does not multiply them.
             EXPECT_FLOAT_EQ(t.radius, 0.75f);
             EXPECT_FLOAT_EQ(t.minY, -0.75f);
             EXPECT_FLOAT_EQ(t.maxY, 0.75f);
             EXPECT_FLOAT_EQ(t.scale, 2.0f);
             EXPECT_FLOAT_EQ(t.mass, 3.0f);
         }},
        {"baddie vantor heavy_robot no_offpath_respawn",
         [](auto& t, auto&) {
             // The flags start at 0 and are compared whole, so a stray bit fails too.
             // CHARF_CONFIGURED comes from the call itself, not from a key.
             EXPECT_EQ(t.flags,
                       CHARF_CONFIGURED | CHARF_BADDIE | CHARF_VANTOR | CHARF_HEAVY_ROBOT | CHARF_NO_OFFPATH_RESPAWN);
         }},
        {"hit_points=300 shield_hit_points=0 streak_r=-5 blobshadow_alpha=7",
         [](auto&, auto& p) {
             // Values are limited to 0 to 255 rather than wrapped: 300 becomes 255, where a
             // wrapped byte would read 44.
             EXPECT_EQ(p.shieldHitPoints, 0);
             EXPECT_EQ(p.hitPoints, 255);
             EXPECT_EQ(p.streakColour[0], 0);
             EXPECT_EQ(p.blobShadowAlpha, 7);
         }},
        {"shield_hit_points=300", [](auto&, auto& p) { EXPECT_EQ(p.shieldHitPoints, 255); }},
        {"weapon_locator=3 weapon_locator_2=16 weapon_shoot_locator_2=0 podengine_damage_2=15 head_joint=-1",
         [](auto&, auto& p) {
             // Locator 0 is a real index and 15 is still accepted, while 16 and -1 are stored as
             // 255. Code that tests for a missing locator must therefore compare with 255, not
             // with 0.
             EXPECT_EQ(p.weaponLocators[0], 3);
             EXPECT_EQ(p.weaponLocators[1], 255);
             EXPECT_EQ(p.weaponShootLocators[1], 0);
             EXPECT_EQ(p.podEngineDamage[1], 15);
             EXPECT_EQ(p.headJoint, 255);
         }},
        {"variant=cedar", [](auto&, auto& p) { EXPECT_EQ(p.variant, 2); }},
        {"maxheadturn=90 cloak_up_angle=-180",
         [](auto&, auto& p) {
             // Angles are written in degrees and stored in radians with their sign kept: 90
             // becomes pi / 2 and -180 becomes -pi.
             EXPECT_FLOAT_EQ(p.maxHeadTurn, 3.1415927f / 2);
             EXPECT_FLOAT_EQ(p.cloakUpAngle, -3.1415927f);
         }},
        {"stop_speed=-0.5 streak_time=-1 hover_time=-2 turn_rate=0 blobshadow_size=4",
         [](auto&, auto& p) {
             // Each key has its own answer to a bad value: stop_speed drops the sign,
             // streak_time=-1 gives 0.25, hover_time=-2 gives 0 and turn_rate=0 gives 1.
             EXPECT_FLOAT_EQ(p.stopSpeed, 0.5f);
             EXPECT_FLOAT_EQ(p.streakTime, 0.25f);
             EXPECT_FLOAT_EQ(p.hoverTime, 0.0f);
             EXPECT_FLOAT_EQ(p.turnRate, 1.0f);
             EXPECT_FLOAT_EQ(p.blobShadowSize, 4.0f);
         }},
        {"sfx_die=\"Boom\" sfx_hurt=\"Quiet\"",
         [](auto&, auto& p) {
             EXPECT_EQ(p.dieSound, 5);
             EXPECT_EQ(p.hurtSound, -1);
         }},
        // Jumps: t = -speed / gravity, time 2t, height speed t + gravity t^2 / 2.
        {"jump_speed=2 air_gravity=-5",
         [](auto&, auto& p) {
             // With speed 2 and gravity -5, t = 0.4, so the time is 0.8 and the height 2 * 0.4 - 5
             // * 0.16 / 2 = 0.4. The lunge gravity takes the air gravity too.
             EXPECT_FLOAT_EQ(p.jumpTime, 0.8f);
             EXPECT_FLOAT_EQ(p.jumpHeight, 0.4f);
             EXPECT_FLOAT_EQ(p.lungeGravity, -5.0f);
         }},
        {"jump_2_speed=4 air_gravity=-10",
         [](auto&, auto& p) {
             // Here t = 4 / 10 = 0.4 again, and the height is 1.6 - 0.8 = 0.8. The slam gravity
             // follows the air gravity in the same way.
             EXPECT_FLOAT_EQ(p.jump2Time, 0.8f);
             EXPECT_FLOAT_EQ(p.jump2Height, 0.8f);
             EXPECT_FLOAT_EQ(p.slamGravity, -10.0f);
         }},
        // An air gravity that does not pull down keeps the previous jump values.
        {"air_gravity=0",
         [](auto&, auto& p) {
             // With gravity 0 the division in t has no finite result, and a speed of 0 as well
             // would give NaN, which the last check rules out.
             EXPECT_FLOAT_EQ(p.jumpTime, 0.5f);
             EXPECT_FLOAT_EQ(p.jumpHeight, 1.0f);
             EXPECT_FALSE(std::isnan(p.jump2Height));
         }},
        // Locators.
        {"shadow_locators=1,3,20", [](auto&, auto& p) { EXPECT_EQ(p.shadowLocators, 0b1010); }},
        {"anim_start=\"walk\" shadow_locators=1 anim_end shadow_locators=2",
         [](auto&, auto& p) { EXPECT_EQ(p.shadowLocators, 0); }},
        {"streak_1_locators=2,3 streak_2_locators=4 streak_3_locators=5,99",
         [](auto&, auto& p) {
             // The third list does hold two values, so it counts as a pair: 5 is kept and just the
             // out-of-range 99 turns into 255. The second list has one value, which is dropped.
             EXPECT_EQ(p.streakLocators[0][0], 2);
             EXPECT_EQ(p.streakLocators[0][1], 3);
             EXPECT_EQ(p.streakLocators[1][0], 255);  // exactly two values or none
             EXPECT_EQ(p.streakLocators[2][0], 5);
             EXPECT_EQ(p.streakLocators[2][1], 255);
         }},
        // Keys inside an animation block are not the type's.
        {"anim_start=\"walk\" mass=9 anim_end", [](auto& t, auto&) { EXPECT_FLOAT_EQ(t.mass, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears CHARF_CONFIGURED from the case before. Without this the next call would count as
        // a repeat, which rebuilds the effects and leaves the keys unread.
        Type(OWN).flags = 0;
        *params_ = CHARACTER_PARAMS_DEFAULT;
        // The swap distance rows rely on these starting values of 2.75 and 5.5, and the last row
        // on a mass of 1.
        Type(OWN).mediumSwapDistance = 2.75f;
        Type(OWN).lowSwapDistance = 5.5f;
        Type(OWN).mass = Type(OWN).scale = 1.0f;
        Configure(OWN, c.text);
        c.check(Type(OWN), *params_);
    }
}

// The shared block serves types that have no parameters of their own, so a write through one type
// would show up in the others. Keys of the type row, such as mass and vantor, still apply, and the
// parameter keys are dropped.
TEST_F(ConfigureCharacterTest, ATypeWithTheSharedBlockTakesOnlyRowKeys) {
    Configure(SHARED, "mass=3 vantor walk_speed=9 jump_speed=4 coinvalue=100");
    EXPECT_FLOAT_EQ(Type(SHARED).mass, 3.0f);
    EXPECT_TRUE(Type(SHARED).flags & CHARF_VANTOR);
    EXPECT_EQ(Type(SHARED).params.get(), CharacterParamsShared);
    // Compares the whole block, so a write by a key that this text does not name would be noticed
    // as well.
    EXPECT_EQ(memcmp(CharacterParamsShared, &CHARACTER_PARAMS_DEFAULT, sizeof(CharacterParams)), 0);
}

// A layer list becomes a bit mask, and a layer without its own key takes the mask of the one
// above: high, then medium, then low. The dead layer follows special instead, so layers_special=2
// with layers_high=1,3 gives 4 for special and dead but 10 for the three between.
TEST_F(ConfigureCharacterTest, LayersCascadeDownward) {
    struct Case {
        const char* text;
        uint32_t special, high, medium, low, dead;
    };
    // A list without a number, as in layers_medium=x, leaves the masks alone. A number beyond the
    // 32 bits, as in layers_low=40, still counts as given and leaves an empty mask of 0.
    const Case cases[] = {
        {"layers_special=2", 4, 4, 4, 4, 4},
        {"layers_special=2 layers_high=1,3", 4, 10, 10, 10, 4},
        {"layers_special=2 layers_high=1 layers_medium=4 layers_low=0 layers_dead=31", 4, 2, 16, 1, 0x80000000u},
        {"layers_medium=x", 1, 1, 1, 1, 1},
        {"layers_low=40", 1, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(OWN).flags = 0;
        // Starts each mask at 1, which tells an untouched layer from one that was set to 0.
        for (uint32_t& layer : Type(OWN).layers) layer = 1;
        Configure(OWN, c.text);
        const uint32_t* l = Type(OWN).layers;
        EXPECT_EQ(l[CHARACTER_LAYER_SPECIAL], c.special);
        EXPECT_EQ(l[CHARACTER_LAYER_HIGH], c.high);
        EXPECT_EQ(l[CHARACTER_LAYER_MEDIUM], c.medium);
        EXPECT_EQ(l[CHARACTER_LAYER_LOW], c.low);
        EXPECT_EQ(l[CHARACTER_LAYER_DEAD], c.dead);
    }
}

// One text holds several blocks, so the checks also show that a block's keys stay with its own
// animation. An unknown name is skipped, and names and keys match in either case, as the RUN block
// shows.
TEST_F(ConfigureCharacterTest, AnimationBlocks) {
    Configure(OWN,
              "bsa_default=on "
              "anim_start=\"walk\" fpsec=24 blend_in=-0.3 bsa=off speedmul_speed=2 speed=3 cycle=on type=idle "
              "footsteps no_headturn minreps=2 maxreps=400 priority=300 frame1=0.5 frame_hit=7 frame2=4 frame4=0.5 "
              "effect_start frame=9 effect_end anim_end "
              "anim_start=\"Unknown\" fpsec=99 anim_end "
              "anim_start=\"run fpsec=11 anim_end "
              "anim_start=\"RUN\" SPEEDMUL_SPEED=2 SPEED=3 translate anim_end "
              "anim_start=\"attack\" speedmul_speed=-1 type=normal translate frame=0.25 frame_end=6 anim_end");
    const CharacterAnimEntry& walk = Anim(0);
    EXPECT_FLOAT_EQ(walk.framesPerSecond, 24.0f);
    EXPECT_FLOAT_EQ(walk.blendIn, 0.3f);
    EXPECT_FLOAT_EQ(walk.speedMulSpeed, 2.0f);
    EXPECT_FLOAT_EQ(walk.speed, 3.0f);
    // No blend shape flag here: the block's bsa=off overrides the bsa_default=on at the head of
    // the text. The run and attack entries give no bsa key and do get the flag.
    EXPECT_EQ(walk.flags, ANIMF_STATIC_DEFAULT | ANIMF_CYCLE | ANIMF_IDLE | ANIMF_FOOTSTEPS | ANIMF_NO_HEAD_TURN);
    EXPECT_EQ(walk.minRepeats, 2);
    // Repeats and priority are limited to 255, so 400 and 300 do not wrap.
    EXPECT_EQ(walk.maxRepeats, 255);
    EXPECT_EQ(walk.priority, 255);
    // "frame=" lies in the effect block; "frame1=" decides and is below 1.
    EXPECT_FLOAT_EQ(walk.frames[0], 0.0f);
    EXPECT_FLOAT_EQ(walk.frames[1], 4.0f);
    EXPECT_FLOAT_EQ(walk.frames[3], 0.0f);
    const CharacterAnimEntry& run = Anim(1);
    EXPECT_FLOAT_EQ(run.framesPerSecond, 30.0f);  // the block whose name has no closing quote is skipped
    // "speed=" is also the tail of "speedmul_speed=", so a plain substring search would read 2 for
    // both. The two fields have to come out as 2 and 3.
    EXPECT_FLOAT_EQ(run.speedMulSpeed, 2.0f);
    EXPECT_FLOAT_EQ(run.speed, 3.0f);
    EXPECT_EQ(run.flags, ANIMF_STATIC_DEFAULT | ANIMF_LOAD_BLEND_SHAPES | ANIMF_TRANSLATE);
    const CharacterAnimEntry& attack = Anim(2);
    EXPECT_FLOAT_EQ(attack.speedMulSpeed, 0.0f);
    EXPECT_FLOAT_EQ(attack.speed, 0.0f);                                      // the multiplier's tail is not "speed="
    EXPECT_EQ(attack.flags, ANIMF_STATIC_DEFAULT | ANIMF_LOAD_BLEND_SHAPES);  // "type=normal" wins over "translate"
    // The plain frame key keeps a value below 1, whereas frame1=0.5 in the walk block ended as 0.
    EXPECT_FLOAT_EQ(attack.frames[0], 0.25f);
    EXPECT_FLOAT_EQ(attack.frames[1], 6.0f);
}

// Each row puts its keys into one effect block of the walk animation and checks the first stored
// record. Several rows give keys that exclude each other, to fix which one wins.
TEST_F(ConfigureCharacterTest, EffectKeysTable) {
    struct Case {
        const char* keys;
        std::function<void(const CharacterAnimEffect&)> check;
    };
    // The random chance is scaled to a byte and cut, not rounded: 0.5 * 255 = 127.5 gives 127. It
    // is limited first, so 7 gives 255 and -1 gives 0.
    const std::vector<Case> cases = {
        {"",
         [](auto& e) {
             // A block without keys still makes a record. It carries the type that owns it, a slot
             // that depends on its animation, and -1 for a missing sound or debris type.
             EXPECT_EQ(e.type, OWN);
             EXPECT_EQ(e.slot, 10);
             EXPECT_EQ(e.debrisType, -1);
             EXPECT_FLOAT_EQ(e.frame, 1.0f);
             EXPECT_FLOAT_EQ(e.frame2, 1.0f);
             EXPECT_FLOAT_EQ(e.particleRate, 0.0f);
             EXPECT_EQ(e.sound, -1);
             EXPECT_EQ(e.surfaces, 0xFFFF);
             EXPECT_EQ(e.flags, 0u);
         }},
        {"deb_name=\"dust\"", [](auto& e) { EXPECT_EQ(e.debrisType, -1); }},  // no debris system yet
        {"condition=on_ground condition=above_water condition=under_water not_in in_only player_only",
         [](auto& e) {
             // Underwater replaces above water and in_only replaces not_in, while on_ground is
             // independent of both and stays.
             EXPECT_EQ(e.flags, EFFECTF_ON_GROUND | EFFECTF_UNDER_WATER | EFFECTF_IN_ONLY | EFFECTF_PLAYER_ONLY);
         }},
        {"num_particles=3",
         [](auto& e) {
             // A count above 0 also sets the particle flag; the next row shows that a count of 0
             // does not.
             EXPECT_EQ(e.particleCount, 3);
             EXPECT_EQ(e.flags, EFFECTF_PARTICLES);
         }},
        {"num_particles=0", [](auto& e) { EXPECT_EQ(e.flags, 0u); }},
        {"frame=0.5 frame2=3",
         [](auto& e) {
             // Frames are raised to at least 1, so 0.5 becomes 1 while 3 is kept.
             EXPECT_FLOAT_EQ(e.frame, 1.0f);
             EXPECT_FLOAT_EQ(e.frame2, 3.0f);
         }},
        {"random=0.5", [](auto& e) { EXPECT_EQ(e.random, 127); }},
        {"random=7", [](auto& e) { EXPECT_EQ(e.random, 255); }},
        {"random=-1", [](auto& e) { EXPECT_EQ(e.random, 0); }},
        {"rumble=-3 buzz=-2 judder=-1",
         [](auto& e) {
             // The three strengths treat a negative value differently: rumble=-3 ends at 1,
             // buzz=-2 becomes 2, and judder keeps its sign.
             EXPECT_FLOAT_EQ(e.rumble, 1.0f);
             EXPECT_FLOAT_EQ(e.buzz, 2.0f);
             EXPECT_FLOAT_EQ(e.judder, -1.0f);
         }},
        {"timing=between timing=constant", [](auto& e) { EXPECT_EQ(e.flags, EFFECTF_TIMING_CONSTANT); }},
        {"particles_per_frame=2 particles_per_second=5",
         [](auto& e) {
             // Both rates share one field. The rate per second wins, and its flag tells the reader
             // of the record which unit applies.
             EXPECT_FLOAT_EQ(e.particleRate, 5.0f);
             EXPECT_EQ(e.flags, EFFECTF_PARTICLES | EFFECTF_RATE_PER_SECOND);
         }},
        {"locators=1,15,16,-1", [](auto& e) { EXPECT_EQ(e.locators, (1 << 1) | (1 << 15)); }},
        {"sfx=\"Boom\" volume=0.5",
         [](auto& e) {
             // A sound is 3D unless sfx_2d is given. Its volume goes into minValue, with a flag to
             // mark that use.
             EXPECT_EQ(e.sound, 5);
             EXPECT_EQ(e.flags, EFFECTF_SOUND_3D | EFFECTF_VOLUME);
             EXPECT_FLOAT_EQ(e.minValue, 0.5f);
         }},
        {"sfx=\"Boom\" sfx_2d",
         [](auto& e) {
             EXPECT_EQ(e.sound, 5);
             EXPECT_EQ(e.flags, 0u);
         }},
        {"sfx=\"Bell two\"", [](auto& e) { EXPECT_EQ(e.sound, 9); }},
        {"sfx=\"Nothing\" volume=0.5",
         [](auto& e) {
             // With no sound found, the volume is not read either, so neither the flag nor
             // minValue changes.
             EXPECT_EQ(e.sound, -1);
             EXPECT_EQ(e.flags, 0u);
             EXPECT_FLOAT_EQ(e.minValue, 0.0f);
         }},
        {"surfaces=non_solid", [](auto& e) { EXPECT_EQ(e.surfaces, 0xFF00); }},
        {"at_ter_layer at_obj_bottom min_mode=xyz_speed max_mode=xz_speed",
         [](auto& e) { EXPECT_EQ(e.flags, EFFECTF_AT_OBJECT_BOTTOM | EFFECTF_MIN_XYZ_SPEED | EFFECTF_MAX_XZ_SPEED); }},
        {"sfx=\"Boom\" volume=2 min_val=0.25 max_val=3 at_obj_speed right_footprint left_footprint use_locator_matrix",
         [](auto& e) {
             // The volume and min_val share this field, and min_val wins with 0.25, though the
             // volume flag stays set. Of the two footprint keys the left one wins.
             EXPECT_FLOAT_EQ(e.minValue, 0.25f);
             EXPECT_FLOAT_EQ(e.maxValue, 3.0f);
             EXPECT_EQ(e.flags, EFFECTF_SOUND_3D | EFFECTF_VOLUME | EFFECTF_AT_OBJECT_SPEED | EFFECTF_LEFT_FOOTPRINT |
                                    EFFECTF_USE_LOCATOR_MATRIX);
         }},
        {"bits_on=0,7,8 bits_off=3",
         [](auto& e) {
             EXPECT_EQ(e.bitsOn, 0x81);
             EXPECT_EQ(e.bitsOff, 0x08);
         }},
    };
    // The non_solid row expects the 16-bit complement of this mask: 0x00FF gives 0xFF00.
    SolidSurfaceMask = 0x00FF;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        uint8_t* before = WorldA.memCursor;
        // No flag reset is needed here, unlike in the key table: a repeated call on a configured
        // type still rebuilds its effects.
        Configure(OWN, std::string("anim_start=\"walk\" effect_start ") + c.keys + " effect_end anim_end");
        const CharacterAnimEffect* effects = Type(OWN).effects.get();
        ASSERT_NE(effects, nullptr);
        // The list has to begin exactly where the cursor stood, with nothing carved ahead of it.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(effects), before);
        c.check(effects[0]);
        // Readers find the end of a list by this record, as no count is stored beside it in these
        // checks.
        EXPECT_EQ(effects[1].type, CHARACTER_EFFECT_END);
    }
    // The start-up's mask: every kind 0 to 15 solid but the deadly ones.
    SolidSurfaceMask = 0;
    ASSERT_EQ(CharacterTypeTableInit(), 1);
    // 0xF7FD has bits 1 and 11 clear and the other fourteen set.
    EXPECT_EQ(SolidSurfaceMask, 0xF7FD);
}

// Writes 40 effects, 20 in each of two animations, against a limit of 32 across the whole type.
// The last eight are dropped, and the terminator takes a 33rd record, so a full list still ends
// properly.
TEST_F(ConfigureCharacterTest, ThirtyTwoEffectsAndTheTerminatorAreKept) {
    std::string text = "anim_start=\"walk\" ";
    // Effect i gets frame2 = i + 1, which identifies it later: index 31 holds effect 32, so its
    // frame2 is 33. The values start at 2, clear of the default of 1.
    for (int i = 1; i <= 20; ++i) text += "effect_start frame2=" + std::to_string(i + 1) + " effect_end ";
    text += "anim_end anim_start=\"run\" ";
    for (int i = 21; i <= 40; ++i) text += "effect_start frame2=" + std::to_string(i + 1) + " effect_end ";
    text += "anim_end";
    uint8_t* before = WorldA.memCursor;
    Configure(OWN, text);
    const CharacterAnimEffect* effects = Type(OWN).effects.get();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects[19].slot, 10);
    // Index 20 is the first effect of the second animation. The slot moves on with the animation
    // while the list runs through without a break.
    EXPECT_EQ(effects[20].slot, 11);
    EXPECT_FLOAT_EQ(effects[31].frame2, 33.0f);
    EXPECT_EQ(effects[32].type, CHARACTER_EFFECT_END);
    EXPECT_EQ(WorldA.memCursor - before, 33 * static_cast<int>(sizeof(CharacterAnimEffect)));
}

// A type keeps its row, parameters and animation entries across level loads, but its effects live
// in level memory and have to be made again for each load.
TEST_F(ConfigureCharacterTest, ASecondCallRebuildsOnlyTheEffects) {
    const std::string text = "mass=3 walk_speed=4 anim_start=\"walk\" fpsec=24 effect_start effect_end anim_end";
    Configure(OWN, text);
    const CharacterAnimEffect* first = Type(OWN).effects.get();
    ASSERT_NE(first, nullptr);
    // These values differ from the text's, so a key that was applied again would be noticed.
    Type(OWN).mass = 1.0f;
    params_->walkSpeed = 2.0f;
    Anim(0).framesPerSecond = 30.0f;
    // Uses the other world's memory, so the new list must lie at a different address from the
    // first.
    Configure(OWN, text, &WorldB.memCursor, WorldB.memEnd);
    EXPECT_FLOAT_EQ(Type(OWN).mass, 1.0f);
    EXPECT_FLOAT_EQ(params_->walkSpeed, 2.0f);
    EXPECT_FLOAT_EQ(Anim(0).framesPerSecond, 30.0f);
    ASSERT_NE(Type(OWN).effects.get(), nullptr);
    EXPECT_NE(Type(OWN).effects.get(), first);
    EXPECT_EQ(Type(OWN).effects->type, OWN);
}

TEST_F(ConfigureCharacterTest, EffectsAreStoredOnlyWithLevelMemoryThatHoldsThem) {
    ReportCapture capture;
    const std::string text = "anim_start=\"walk\" effect_start effect_end effect_start effect_end anim_end";
    // No level memory given: nothing stored.
    ConfigureCharacter(OWN, nullptr, nullptr, nullptr, animations_, 1, text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(Type(OWN).effects.get(), nullptr);
    // Room for less than the three records: reported, nothing carved, no effects.
    uint8_t* cursor = WorldA.memCursor;
    // The text needs three records, two effects and the terminator, and this leaves room for two.
    // A list without its terminator could not be walked, so nothing is stored at all.
    uint8_t* end = cursor + 2 * sizeof(CharacterAnimEffect);
    Configure(OWN, text, &cursor, end);
    EXPECT_EQ(Type(OWN).effects.get(), nullptr);
    // Configure advances the local copy of the cursor, so it can be compared with the world's own,
    // which has not moved.
    EXPECT_EQ(cursor, WorldA.memCursor);
    EXPECT_TRUE(capture.Has("Buffer overflow - please save at least")) << capture.All();
}

// The lists are dropped by the memory they lie in, not by type: freeing world A clears the pointer
// into its share and leaves the one into world B. Otherwise the type would keep pointing at memory
// that a later level reuses.
TEST_F(ConfigureCharacterTest, FreeingAWorldDropsTheEffectListsInItsShare) {
    const std::string text = "anim_start=\"walk\" effect_start effect_end anim_end";
    Configure(OWN, text, &WorldA.memCursor, WorldA.memEnd);
    Configure(SHARED, text, &WorldB.memCursor, WorldB.memEnd);
    ASSERT_NE(Type(OWN).effects.get(), nullptr);
    ASSERT_NE(Type(SHARED).effects.get(), nullptr);
    WorldFree(&WorldA, -1);
    EXPECT_EQ(Type(OWN).effects.get(), nullptr);
    EXPECT_NE(Type(SHARED).effects.get(), nullptr);
    LevelMemoryClear();
    EXPECT_EQ(Type(SHARED).effects.get(), nullptr);
}

// A category matches when the type has the full mask: category 1 needs both CHARF_VANTOR and
// CHARF_BADDIE, so the first flag alone gives 0. Categories 8 and -1 give 0 rather than reading
// outside the table.
TEST_F(ConfigureCharacterTest, CategoriesNeedEveryBitOfTheirMask) {
    GameObject character{};
    character.type = &Type(OWN);
    struct Case {
        uint32_t flags;
        int category;
        int expected;
    };
    const Case cases[] = {
        {CHARF_VANTOR, 0, 1}, {CHARF_VANTOR, 1, 0},   {CHARF_VANTOR | CHARF_BADDIE, 1, 1},
        {CHARF_COGWEN, 6, 0}, {CHARF_GEARLING, 6, 1}, {CHARF_PROTOCOL, 7, 1},
        {CHARF_ZIPUP, 3, 1},  {CHARF_ZIPUP, 8, 0},    {CHARF_ZIPUP, -1, 0},
    };
    for (const Case& c : cases) {
        Type(OWN).flags = c.flags;
        EXPECT_EQ(CharacterInCategory(&character, c.category), c.expected) << c.flags << " " << c.category;
    }
    // A character without a type belongs to no category, so the type pointer must be tested before
    // its flags are read.
    character.type = nullptr;
    EXPECT_EQ(CharacterInCategory(&character, 0), 0);
}

// The table ends with a null key and its size is also kept as a constant. A row added without
// raising the constant fails here.
TEST_F(ConfigureCharacterTest, KeyTableHasItsRowCount) {
    int rows = 0;
    while (CharacterSettingsKeys[rows].key) ++rows;
    EXPECT_EQ(rows, CHARACTER_SETTINGS_KEY_COUNT);
}

}  // namespace
