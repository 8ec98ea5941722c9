// The force objects' frame: movers stacking and leaving, returns to rest, clusters, decals, partners,
// the steps the characters code drives, and the hits of weapons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/zespecial.h"
#include "force_fixture.h"
#include "game/camera/gamecamera.h"
#include "game/objects/forcesteps.h"
#include "game/objects/levelextras.h"
#include "support/capture.h"
#include "support/flowrecorder.h"

namespace {

bool Playing(const ForceObject* object) { return object->anim && (object->anim->flags & 0x1); }
bool Backward(const ForceObject* object) { return object->anim && (object->anim->flags & 0x2); }

// Three blocks of heights 1, 2 and 0.5 worked in turn slide up onto group 0's stack, each landing on
// those before it; the top one, let go, slides back down and leaves the stack.
TEST_F(ForceTest, MoversSlideOntoTheirGroupsStackAndOffAgain) {
    Load({{"low", BOX_ONE, 0, 0, 0, true}, {"tall", BOX_TWO, 2, 0, 0, true}, {"thin", BOX_HALF, 4, 0, 0, true}},
         {ForceEntry("low", FORCE_MOVER_UP), ForceEntry("tall", FORCE_MOVER_UP), ForceEntry("thin", FORCE_MOVER_UP)});
    const ForceGroup& group = Arena().groups[0];
    struct Step {
        const char* name;
        float landsAt, heightAfter;
    };
    const Step steps[] = {{"low", 0.0f, 1.0f}, {"tall", 1.0f, 3.0f}, {"thin", 3.0f, 3.5f}};
    for (int i = 0; i < 3; ++i) {
        ForceObject* block = Find(steps[i].name);
        block->flags |= FOF_WORKED | FOF_HELD;  // the characters code works and holds it
        float scale = 0.0f, highest = 0.0f;
        bool lawKept = true, movedWhilePlaying = false;
        const int frames = FramesUntil([&] {
            if (block->speedScale != scale) {
                // The speed scale moves toward +1.0 by 5 x FrameTime a frame and never passes it.
                const float expected = std::min(1.0f, scale + 5.0f * FrameTime);
                lawKept = lawKept && std::abs(block->speedScale - expected) < 1e-5f;
                scale = block->speedScale;
            }
            if (Playing(block)) {
                movedWhilePlaying = movedWhilePlaying || group.state == FORCE_GROUP_MOVING;
                EXPECT_LE(Y(block), steps[i].landsAt + 1e-5f);
                EXPECT_GE(Y(block), highest - 1e-5f) << "it only climbs";
                highest = Y(block);
            }
            return (block->flags & FOF_COMPLETED) != 0;
        });
        EXPECT_LT(frames, 100) << steps[i].name;
        EXPECT_TRUE(lawKept) << steps[i].name;
        EXPECT_TRUE(movedWhilePlaying) << steps[i].name;
        EXPECT_EQ(scale, 1.0f) << steps[i].name;
        EXPECT_FLOAT_EQ(Y(block), steps[i].landsAt) << steps[i].name;
        EXPECT_EQ(block->stackPosition, i) << steps[i].name;
        EXPECT_FALSE(block->flags & FOF_HELD) << steps[i].name;
        EXPECT_EQ(group.memberCount, i + 1);
        EXPECT_EQ(group.head, block);
        EXPECT_FLOAT_EQ(group.stackHeight, steps[i].heightAfter);
        EXPECT_EQ(group.state, FORCE_GROUP_IDLE) << "every mover of the group is still";
        for (int f = 0; f < 5; ++f) Frame();
        EXPECT_FLOAT_EQ(Y(block), steps[i].landsAt) << steps[i].name << " stays on the stack";
    }

    // Let go, the top block slides back from the height it landed at, and leaves the stack at its start.
    ForceObject* thin = Find("thin");
    thin->flags &= ~(FOF_WORKED | FOF_COMPLETED);
    Frame();
    EXPECT_TRUE(Playing(thin) && Backward(thin));
    EXPECT_EQ(thin->speedScale, -1.0f);
    float last = Y(thin);
    FramesUntil([&] {
        EXPECT_LE(Y(thin), last + 1e-5f) << "it only sinks";
        last = Y(thin);
        return !Playing(thin);
    });
    Frame();
    EXPECT_EQ(Y(thin), 0.0f);
    EXPECT_EQ(thin->stackPosition, -1);
    EXPECT_TRUE(thin->flags & FOF_RETURN_SOUND_PLAYED);
    EXPECT_EQ(group.memberCount, 2);
    EXPECT_EQ(group.head, Find("tall"));
    EXPECT_FLOAT_EQ(group.stackHeight, 3.0f);
    EXPECT_EQ(group.state, FORCE_GROUP_IDLE);
    EXPECT_FLOAT_EQ(Y(Find("tall")), 1.0f);
}

// Animated objects at rest and after their work: a type-9 object returns after its return time, a type 5
// stays, an object resting at its end (0x80) starts forward by itself, and an ordinary one stopped past its
// first frame and not held plays back to it.
TEST_F(ForceTest, AnimatedObjectsReturnOrRestByTheirKind) {
    Load({{"lever", BOX_ONE, 0, 0, 0, true},
          {"hatch", BOX_ONE, 2, 0, 0, true},
          {"fan", BOX_ONE, 4, 0, 0, true},
          {"flap", BOX_ONE, 6, 0, 0, true}},
         {ForceEntry("lever", FORCE_RETURNING, 0, 0.5f), ForceEntry("hatch", FORCE_ANIMATED, 0, 0.5f),
          ForceEntry("fan", FORCE_ANIMATED), ForceEntry("flap", FORCE_ANIMATED)});
    ForceObject* lever = Find("lever");
    ForceObject* hatch = Find("hatch");
    ForceObject* fan = Find("fan");
    ForceObject* flap = Find("flap");
    FlowRecorder recorder;
    for (ForceObject* worked : {lever, hatch}) worked->flags |= FOF_WORKED | FOF_HELD;
    fan->flags |= FOF_RESTS_AT_END;
    flap->anim->time = 5.0f;
    Frame();
    EXPECT_TRUE(Playing(flap) && Backward(flap)) << "back toward its first frame";
    EXPECT_TRUE(Playing(fan) && !Backward(fan)) << "forward by itself";

    FramesUntil([&] { return (lever->flags & FOF_COMPLETED) && (hatch->flags & FOF_COMPLETED); });
    for (const ForceObject* worked : {lever, hatch}) {
        EXPECT_EQ(worked->anim->time, kForceClipFrames) << worked->name;
        EXPECT_FALSE(worked->flags & (FOF_HELD | FOF_WORK)) << worked->name;
    }
    EXPECT_EQ(recorder.Count("ForceObjectCompleted"), 2);

    // The lever waits its return time, then plays back; the hatch stays.
    const int waited = FramesUntil([&] { return Playing(lever); });
    EXPECT_NEAR(waited, 30, 1);
    EXPECT_TRUE(Backward(lever));
    EXPECT_FALSE(lever->flags & FOF_COMPLETED);
    FramesUntil([&] { return (lever->flags & FOF_RETURN_SOUND_PLAYED) != 0; });
    EXPECT_LE(lever->anim->time, 1.0f);
    EXPECT_TRUE(hatch->flags & FOF_COMPLETED);
    EXPECT_EQ(hatch->anim->time, kForceClipFrames);

    FramesUntil([&] { return (fan->flags & FOF_COMPLETED) != 0; });
    EXPECT_EQ(fan->anim->time, kForceClipFrames);
    EXPECT_TRUE(fan->flags & FOF_REST_SOUND_PLAYED);
    EXPECT_LE(flap->anim->time, 1.0f);
    EXPECT_FALSE(Playing(flap));
}

// A cluster's members move as one: worked through one member (the holder holds them all) they all play;
// with a return time of 0 they all return in the frame after they complete, with a return time after it,
// together.
TEST_F(ForceTest, ClusterMembersReturnTogether) {
    std::vector<ForcePiece> pieces;
    std::vector<SpecialListEntry> list;
    for (const char* cluster : {"a", "b"})
        for (int m = 1; m <= 3; ++m) {
            pieces.push_back({std::string(cluster) + std::to_string(m), BOX_ONE, float(pieces.size()), 0, 0, true});
            list.push_back(ForceEntry(pieces.back().name, FORCE_CLUSTER_MEMBER, cluster[0] == 'a' ? 4 : 5,
                                      cluster[0] == 'a' ? 0.0f : 0.5f, 0, FORCE_C_CLUSTER_IDLE));
        }
    Load(pieces, list);
    ForceObject* a[] = {Find("a1"), Find("a2"), Find("a3")};
    ForceObject* b[] = {Find("b1"), Find("b2"), Find("b3")};
    for (ForceObject* member : {a[0], a[1], a[2], b[0], b[1], b[2]}) member->flags |= FOF_HELD;
    a[1]->flags |= FOF_WORKED;
    b[2]->flags |= FOF_WORKED;
    Frame();
    for (ForceObject* member : {a[0], a[1], a[2], b[0], b[1], b[2]}) EXPECT_TRUE(Playing(member)) << member->name;
    FramesUntil([&] { return (a[0]->flags & FOF_COMPLETED) && (b[0]->flags & FOF_COMPLETED); });
    for (ForceObject* member : {a[0], a[1], a[2], b[0], b[1], b[2]}) {
        EXPECT_TRUE(member->flags & FOF_COMPLETED) << member->name;
        EXPECT_FALSE(member->flags & (FOF_HELD | FOF_WORK)) << member->name;
    }
    EXPECT_EQ(FramesUntil([&] { return Playing(a[0]); }), 1);
    for (ForceObject* member : a) {
        EXPECT_TRUE(Playing(member) && Backward(member)) << member->name;
        EXPECT_FALSE(member->flags & FOF_DONE) << member->name;
    }
    EXPECT_FALSE(Playing(b[0]));
    EXPECT_NEAR(FramesUntil([&] { return Playing(b[0]); }), 29, 1);
    for (ForceObject* member : b) EXPECT_TRUE(Playing(member) && Backward(member)) << member->name;
    FramesUntil([&] { return !Playing(a[0]) && !Playing(b[0]); });
    for (ForceObject* member : {a[0], a[1], a[2], b[0], b[1], b[2]})
        EXPECT_LE(member->anim->time, 1.0f) << member->name;
    EXPECT_TRUE(a[0]->flags & FOF_RETURN_SOUND_PLAYED);
    // The cluster's centre is the mean of its members' centres.
    Frame();
    EXPECT_NEAR(Arena().clusters[4].centre.x, (a[0]->centre.x + a[1]->centre.x + a[2]->centre.x) / 3.0f, 1e-5f);
}

// A breakable finished with effects grows its decal from nothing to full size over 0.1 s; a partnered
// object used vanishes, shows its partner, and comes back after its return time.
TEST_F(ForceTest, DecalsGrowAndPartneredObjectsComeBack) {
    Load({{"vase", BOX_TWO}, {"vase_decal", BOX_HALF, 3, 0, 0}, {"door_a"}, {"door_b"}},
         {ForceEntry("vase", FORCE_BREAKABLE), ForceEntry("door_a", FORCE_PARTNERED, 0, 0.25f)});
    ForceObject* vase = Find("vase");
    FlowRecorder recorder;
    vase->flags |= FOF_WORKED;
    Frame();
    const ZeGScnInst* decal = ZeSpecialGetInstance(&vase->decal);
    EXPECT_FALSE(Shown(vase->instance));
    EXPECT_TRUE(Shown(decal));
    EXPECT_EQ(vase->flags & FOF_DONE, FOF_DONE);
    EXPECT_EQ(recorder.Count("ForceObjectCompleted"), 1);
    float scale = decal->matrix.m[0][0];
    EXPECT_LT(scale, 0.2f);
    EXPECT_EQ(decal->matrix.m[3][0], 3.0f) << "the translation is kept";
    const int frames = FramesUntil([&] {
        EXPECT_GE(decal->matrix.m[0][0], scale);
        scale = decal->matrix.m[0][0];
        return (vase->flags & FOF_DECAL_GROWN) != 0;
    });
    EXPECT_NEAR(frames, 6, 1);
    EXPECT_FLOAT_EQ(decal->matrix.m[0][0], 1.0f);

    ForceObject* door = Find("door_a");
    const ZeGScnInst* partner = ZeSpecialGetInstance(&door->partner);
    door->flags |= FOF_WORKED;
    Frame();
    EXPECT_FALSE(Shown(door->instance));
    EXPECT_TRUE(Shown(partner));
    EXPECT_TRUE(door->flags & FOF_USED_UP);
    const int back = FramesUntil([&] { return Shown(door->instance); });
    EXPECT_NEAR(back, 15, 1);
    EXPECT_FALSE(Shown(partner));
    EXPECT_FALSE(door->flags & (FOF_USED_UP | FOF_WORKED | FOF_WORKED_LIGHT));
}

// A used-up object runs only its decal fade and, for type 11, its return countdown: a used-up type-9
// object does not return, and a disabled object is not touched at all.
TEST_F(ForceTest, UsedUpAndDisabledObjectsStayAsTheyAre) {
    Load({{"lever", BOX_ONE, 0, 0, 0, true}, {"wheel", BOX_ONE, 2, 0, 0, true}},
         {ForceEntry("lever", FORCE_RETURNING, 0, 0.1f), ForceEntry("wheel", FORCE_ANIMATED)});
    ForceObject* lever = Find("lever");
    ForceObject* wheel = Find("wheel");
    lever->flags |= FOF_USED_UP | FOF_COMPLETED;
    lever->anim->time = kForceClipFrames;
    wheel->flags |= FOF_DISABLED;
    wheel->anim->time = 5.0f;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(Playing(lever));
    EXPECT_EQ(lever->anim->time, kForceClipFrames);
    EXPECT_FALSE(Playing(wheel));
    EXPECT_EQ(wheel->anim->time, 5.0f);
}

// The steps the characters code and the restore drive, each with the flags it gains and loses.
TEST_F(ForceTest, TheDecidedStepsSetAndClearTheirFlags) {
    Load({{"block", BOX_ONE, 0, 0, 0, true},
          {"base", BOX_TWO, 2, 0, 0, true},
          {"vase", BOX_ONE, 4},
          {"vase_decal", BOX_HALF, 4},
          {"pot", BOX_ONE, 6},
          {"jar", BOX_ONE, 7},
          {"rock", BOX_ONE, 8}},
         {ForceEntry("block", FORCE_MOVER_UP), ForceEntry("base", FORCE_MOVER_UP), ForceEntry("vase", FORCE_BREAKABLE),
          ForceEntry("pot", FORCE_BREAKABLE_HELD), ForceEntry("jar", FORCE_BREAKABLE_HELD),
          ForceEntry("rock", FORCE_PLAIN)});
    ForceObject* block = Find("block");
    ForceObject* base = Find("base");
    ForceObject* vase = Find("vase");
    ForceObject* pot = Find("pot");
    ForceObject* jar = Find("jar");
    ForceObject* rock = Find("rock");
    Character holder(0, 0, 0, 1);
    FlowRecorder recorder;
    struct Case {
        const char* step;
        ForceObject* object;
        uint16_t before;
        std::function<void()> run;
        uint16_t gained, lost;
        int completionPlayer;  // the player of its completion note, -2 none
    };
    Arena().groups[0].stackHeight = 2.0f;  // the base is on the stack
    const Case cases[] = {
        {"used", block, FOF_IN_USE, [&] { ForceUsedStep(block, 0); }, FOF_DONE, FOF_IN_USE, -2},
        {"finish", vase, FOF_IN_USE, [&] { ForceObjectFinish(vase, 1, 1); }, FOF_DONE, FOF_IN_USE | FOF_DECAL_GROWN, 1},
        {"finish restored", pot, FOF_IN_USE, [&] { ForceObjectFinish(pot, 0, -1); }, FOF_DONE, FOF_IN_USE, -2},
        {"held breakable", jar, FOF_HELD,
         [&] {
             jar->holder = &holder.object;
             holder.object.control.objectHoldTimer = FrameTime / 2;
             Frame();
         },
         FOF_DONE, FOF_IN_USE, 1},
        {"plain hold", rock, FOF_HELD | FOF_IN_USE,
         [&] {
             rock->holder = &holder.object;
             holder.object.control.objectHoldTimer = FrameTime / 2;
             ForceObjectStep(rock);
         },
         FOF_USED_UP, 0, -1},
        {"member", base, 0, [&] { ForceMemberStep(base); }, 0, 0, -2},
    };
    for (const Case& c : cases) {
        c.object->flags = c.before;
        recorder.Clear();
        c.run();
        EXPECT_EQ(c.object->flags & c.gained, c.gained) << c.step;
        EXPECT_EQ(c.object->flags & c.lost, 0) << c.step;
        const int note = recorder.Find("ForceObjectCompleted");
        EXPECT_EQ(note >= 0 ? recorder.steps[note].second : -2, c.completionPlayer) << c.step;
        EXPECT_LE(recorder.Count("ForceObjectCompleted"), 1) << c.step;
    }
    EXPECT_EQ(Y(block), 2.0f) << "the used step puts a mover at its full offset";
    EXPECT_EQ(block->anim->time, kForceClipFrames);
    EXPECT_EQ(base->anim->time, kForceClipFrames);
    EXPECT_EQ(base->active, 0);
    EXPECT_FALSE(Shown(vase->instance));
    EXPECT_FALSE(Shown(pot->instance));
    EXPECT_FALSE(Shown(jar->instance));
}

// An effects burst plays each of its set sounds once (with no audio configured each play is traced by its
// index) and reads no more parts than the record holds, however large its count byte; a spread without a
// character stays at the position.
TEST_F(ForceTest, AnEffectsBurstPlaysItsSetSoundsAndReadsOnlyItsParts) {
    const ZeVec3 at{1.0f, 2.0f, 3.0f};
    GameObject character{};
    character.pos = {1.0f, 0.0f, 3.0f};
    character.radius = 0.5f;
    character.height = 2.0f;
    struct Case {
        const char* name;
        int32_t sounds[3];
        uint8_t partCount;
        float spread;
        const GameObject* character;
    } cases[] = {
        {"all three sounds", {7, 8, 9}, 0, 0.0f, nullptr},
        {"unset sounds skipped", {-1, 41, -1}, 1, 0.0f, nullptr},
        {"count past the parts", {-1, -1, -1}, 255, 0.0f, nullptr},
        {"spread over the character", {12, -1, -1}, FORCE_EFFECT_PARTS, 1.0f, &character},
        {"spread without a character", {-1, -1, 13}, 2, 0.5f, nullptr},
    };
    for (const Case& c : cases) {
        // On the heap at its own size, so a part read past the record is caught.
        auto effect = std::make_unique<ForceEffect>();
        memcpy(effect->sounds, c.sounds, sizeof effect->sounds);
        effect->spread = c.spread;
        effect->lifetime = 0.5f;
        effect->partCount = c.partCount;
        for (int p = 0; p < FORCE_EFFECT_PARTS; ++p) effect->parts[p].flag = static_cast<uint8_t>(p & 1);
        ReportCapture capture;
        ForceObjectEffects(effect.get(), &at, c.character);
        for (int32_t sound : c.sounds) {
            if (sound == -1) continue;
            EXPECT_EQ(capture.Count("no sample " + std::to_string(sound)), 1) << c.name << ": " << sound;
        }
        EXPECT_EQ(capture.Count("no sample"), 3 - int(std::count(c.sounds, c.sounds + 3, -1))) << c.name;
    }
    // Without a record or a position there is nothing to play.
    ForceEffect effect{};
    ReportCapture capture;
    ForceObjectEffects(nullptr, &at, &character);
    ForceObjectEffects(&effect, nullptr, &character);
    EXPECT_FALSE(capture.Has("no sample"));
}

// A blow-up the object heads holds its hits back until its prerequisite force object is done.
class ForceHitTest : public ForceTest {
protected:
    struct HitCase {
        const char* name;
        int type;
        uint8_t flagsB, flagsC;
        int heavy, mode;
        bool attackByPlayer;
        bool soft;
        // Expected: a sound, the flags gained, a completion note for this player (-2 none), a shake.
        bool sound;
        uint16_t gained;
        int completionPlayer;
        bool shake;
    };
};

TEST_F(ForceHitTest, HitsWorkObjectsByTheirFlagsAndTheBlow) {
    const HitCase cases[] = {
        {"mode 2", FORCE_ANIMATED, 0, FORCE_C_LIGHT_HIT, 0, 2, false, false, true, FOF_HELD | FOF_WORKED, -1, true},
        {"heavy", FORCE_ANIMATED, 0, FORCE_C_HEAVY_HIT, 1, 0, true, false, true, FOF_HELD | FOF_WORKED, 1, true},
        {"heavy soft", FORCE_ANIMATED, 0, FORCE_C_HEAVY_HIT, 1, 0, true, true, true, FOF_HELD | FOF_WORKED, 1, true},
        {"heavy no attack", FORCE_ANIMATED, 0, FORCE_C_HEAVY_HIT, 1, 0, false, false, true, FOF_HELD | FOF_WORKED, -1,
         true},
        {"heavy on light only", FORCE_ANIMATED, 0, FORCE_C_LIGHT_HIT, 1, 0, false, false, true, FOF_HELD, -2, false},
        {"light", FORCE_ANIMATED, 0, FORCE_C_LIGHT_HIT, 0, 0, false, false, true, FOF_HELD | FOF_WORKED_LIGHT, -1,
         true},
        {"light on type 0", FORCE_PLAIN, 0, FORCE_C_LIGHT_HIT, 0, 0, false, false, true,
         FOF_HELD | FOF_WORKED_LIGHT | FOF_USED_UP, -1, true},
        {"B bit 5", FORCE_ANIMATED, FORCE_B_FINISH_ON_STRIKE, FORCE_C_LIGHT_HIT, 0, 0, false, false, true,
         FOF_HELD | FOF_WORKED_LIGHT | FOF_FINISH_ON_STRIKE | FOF_DONE, -1, true},
        {"type 25 unworked", FORCE_BREAKABLE, 0, 0, 0, 0, false, false, true, FOF_HELD, -2, false},
        {"not strikable", FORCE_ANIMATED, 0, 0, 1, 2, false, false, false, 0, -2, false},
    };
    std::vector<ForcePiece> pieces;
    std::vector<SpecialListEntry> list;
    for (const HitCase& c : cases) {
        pieces.push_back({c.name, BOX_ONE, float(pieces.size()), 0, 0, true});
        list.push_back(ForceEntry(c.name, c.type, 0, 0.0f, c.flagsB, c.flagsC));
    }
    Load(pieces, list);
    Character striker(0, 0, 0), player(0, 0, 0, 1);
    FlowRecorder recorder;
    for (const HitCase& c : cases) {
        ForceObject* object = Find(c.name);
        ForceAttack attack{&player.object, uint8_t(c.soft ? 1 : 0)};
        recorder.Clear();
        GameCamera->shakeMultiplier = 0.0f;
        ForceObjectHit(&striker.object, object, c.heavy, c.attackByPlayer ? &attack : nullptr, c.mode);
        EXPECT_EQ(recorder.Count("PlaySfxByName"), c.sound ? 1 : 0) << c.name;
        EXPECT_EQ(object->flags & ~FOF_RETURN_SOUND_PLAYED, c.gained) << c.name;
        EXPECT_EQ(object->delay, c.sound ? 0.5f : 0.0f) << c.name;
        const int note = recorder.Find("ForceObjectCompleted");
        EXPECT_EQ(note >= 0 ? recorder.steps[note].second : -2, c.completionPlayer) << c.name;
        EXPECT_EQ(GameCamera->shakeMultiplier, c.shake ? -0.2f : 0.0f) << c.name;
    }
    EXPECT_FALSE(Shown(Find("B bit 5")->instance)) << "struck, it finishes";

    // The strong-shake switch; character 113 plays its own sound.
    ForceLevel.strongShake = 1;
    Find("light")->flags = 0;
    ForceObjectHit(&striker.object, Find("light"), 0, nullptr, 0);
    EXPECT_EQ(GameCamera->shakeMultiplier, -0.4f);
    EXPECT_STREQ(ForceHitSound(&striker.object), "SaberSmack01");
    striker.object.typeNumber = 113;
    EXPECT_STREQ(ForceHitSound(&striker.object), ForceGuardImpactSound);
    CharacterIdWords[1] = 113;
    EXPECT_STREQ(ForceHitSound(&player.object), ForceGuardImpactSound) << "a player's chosen id";
    CharacterIdWords[1] = -1;
}

TEST_F(ForceHitTest, AHitWaitsForItsBlowUpsPrerequisites) {
    Load({{"pillar", BOX_ONE, 0, 0, 0, true}, {"switch", BOX_ONE, 2, 0, 0, true}},
         {ForceEntry("pillar", FORCE_ANIMATED, 0, 0.0f, 0, FORCE_C_LIGHT_HIT), ForceEntry("switch", FORCE_ANIMATED)});
    ForceObject* pillar = Find("pillar");
    ForceObject* trigger = Find("switch");
    alignas(BlowUp) uint8_t record[sizeof(BlowUp) + sizeof(BlowUpTarget)] = {};
    auto* blowUp = reinterpret_cast<BlowUp*>(record);
    blowUp->forceObject = pillar;
    blowUp->debrisType = blowUp->partEffect = blowUp->sound = -1;
    blowUp->recordSize = sizeof record;
    blowUp->targetCount = 1;
    BlowUpTargets(blowUp)[0].kind = BLOWUP_TARGET_FORCE_OBJECT;
    BlowUpTargets(blowUp)[0].forceObject = trigger;
    WorldA.blowUps = blowUp;
    WorldA.blowUpCount = 1;
    Character striker(0, 0, 0);
    FlowRecorder recorder;
    const uint16_t before = pillar->flags;
    ForceObjectHit(&striker.object, pillar, 0, nullptr, 0);
    EXPECT_EQ(pillar->flags, before) << "nothing at all";
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 0);
    trigger->flags |= FOF_COMPLETED;
    ForceObjectHit(&striker.object, pillar, 0, nullptr, 0);
    EXPECT_TRUE(pillar->flags & FOF_WORKED_LIGHT);
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 1);
    WorldA.blowUps = nullptr;
    WorldA.blowUpCount = 0;
}

}  // namespace
