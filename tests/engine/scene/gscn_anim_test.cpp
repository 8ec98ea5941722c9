// Scene-instance animation: the clock rule over a loaded scene's animated instance and the pose it gives.
#include "engine/scene/zegscn.h"
#include "engine/core/zemath.h"
#include "engine/scene/zeanim.h"
#include "scene_fixture.h"

namespace {

// The sample scene animates instance 1 with a clip of length 10 whose one channel (translation x) runs
// from 0 at frame 1 to 1 at frame 5 (Hermite, flat ends).
struct AnimCase {
    const char* name;
    uint32_t flags;
    float speed;
    float delay;
    std::vector<float> steps;
    float time;
    uint32_t flagsAfter;
    float x;
};

}  // namespace

TEST_F(SceneTest, InstanceAnimationsFollowTheClockRuleAndPoseTheirInstance) {
    const AnimCase cases[] = {
        {"the start delay is waited out first", 0x9, 0.5f, 2.0f, {2.0f, 4.0f}, 3.0f, 0x9, 0.5f},
        {"a loop restarts at 1", 0x9, 1.0f, 0.0f, {8.0f, 2.0f}, 1.0f, 0x9, 0.0f},
        {"a stop holds the end and clears running", 0x1, 1.0f, 0.0f, {20.0f, 5.0f}, 10.0f, 0x0, 1.0f},
        {"ping-pong turns round at the end", 0x11, 1.0f, 0.0f, {8.0f, 3.0f}, 10.0f, 0x13, 1.0f},
        {"ping-pong runs back", 0x11, 1.0f, 0.0f, {8.0f, 3.0f, 6.0f}, 4.0f, 0x13, 27.0f / 32.0f},
        {"a stopped animation is only posed", 0x8, 1.0f, 0.0f, {4.0f}, 1.0f, 0x8, 0.0f},
        {"frames 0 poses the level start", 0x9, 1.0f, 0.0f, {0.0f}, 1.0f, 0x9, 0.0f},
    };
    for (const AnimCase& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureScene sample = FixtureSampleScene();
        sample.instanceAnims = {{1, 0, c.flags, c.speed, c.delay}};
        ZeGScn* scene = LoadGsc(WriteGsc(sample).bytes);
        ASSERT_NE(scene, nullptr) << reports.All();
        ZeGScnInstAnim* anim = ZeGScnInstanceAnim(scene, 1);
        ASSERT_NE(anim, nullptr);
        for (float step : c.steps) ZeGScnAnimate(step);
        EXPECT_FLOAT_EQ(anim->time, c.time);
        EXPECT_EQ(anim->flags, c.flagsAfter);
        EXPECT_NEAR(anim->matrix.m[3][0], c.x, 1e-5f);
        EXPECT_EQ(scene->instances.get()[1].overrideMatrix.get(), &anim->matrix);
        ZeGScnFree(scene);
        top = buffer;
    }
}

// A scene loaded while its thread holds new scenes is listed but not animated until released (a level
// loaded ahead on the worker); scenes loaded before or after are animated as usual.
TEST_F(SceneTest, AHeldSceneIsAnimatedOnlyOnceReleased) {
    FixtureScene sample = FixtureSampleScene();
    sample.instanceAnims = {{1, 0, 0x9, 1.0f, 0.0f}};  // running, looping, a frame a frame, no delay
    ZeGScn* before = LoadGsc(WriteGsc(sample).bytes, "before.gsc");
    ZeGScnHoldNewScenes(1);
    ZeGScn* held = LoadGsc(WriteGsc(sample).bytes, "held.gsc");
    ZeGScnHoldNewScenes(0);
    ASSERT_TRUE(before && held) << reports.All();
    EXPECT_EQ(ZeGScnLiveCount(), 2);
    ZeGScnAnimate(2.0f);
    EXPECT_FLOAT_EQ(ZeGScnInstanceAnim(before, 1)->time, 3.0f);
    EXPECT_FLOAT_EQ(ZeGScnInstanceAnim(held, 1)->time, 1.0f);
    ZeGScnReleaseHeld();
    ZeGScnAnimate(2.0f);
    EXPECT_FLOAT_EQ(ZeGScnInstanceAnim(before, 1)->time, 5.0f);
    EXPECT_FLOAT_EQ(ZeGScnInstanceAnim(held, 1)->time, 3.0f);
    ZeGScnFree(held);
    ZeGScnFree(before);
}

TEST_F(SceneTest, AnimatingOneSceneLeavesTheOthers) {
    ZeGScn* first = LoadGsc(WriteGsc(FixtureSampleScene()).bytes, "first.gsc");
    ZeGScn* second = LoadGsc(WriteGsc(FixtureSampleScene()).bytes, "second.gsc");
    ASSERT_TRUE(first && second) << reports.All();
    ZeGScnAnimateScene(first, 2.0f);
    ZeGScnAnimateScene(first, 4.0f);
    EXPECT_FLOAT_EQ(ZeGScnInstanceAnim(first, 1)->time, 3.0f);
    EXPECT_FLOAT_EQ(ZeGScnInstanceAnim(second, 1)->time, 1.0f);
    ZeGScnAnimateScene(nullptr, 1.0f);
}

// The pose reads the first six channels (a clip of two nodes spreads them); a clip of more channels than
// the pose's scratch holds is reported and leaves the matrix alone instead of writing past it.
TEST_F(SceneTest, PoseTakesSixChannelsAndRefusesClipsBeyondItsScratch) {
    auto clipOf = [](std::initializer_list<int> setSizes) {
        ZeAnim* clip = ZeAnimSetCreate(int(setSizes.size()));
        int n = 0, channel = 0;
        for (int size : setSizes) {
            ZeAnimNode* node = ZeAnimNodeCreate(1);
            ZeAnimChannelSet* set = ZeAnimChannelsCreate(size);
            for (int c = 0; c < size; ++c) set->values.get()[c] = channel++ < 3 ? float(channel) : 0.0f;
            node->sets.get()[0] = set;
            clip->nodes.get()[n++] = node;
        }
        return clip;
    };
    ZeAnim* small = clipOf({2, 4});
    ZeMtx out;
    ZeMtxIdentity(&out);
    ZeGScnAnimPose(small, 1.0f, &out);
    EXPECT_EQ(out.m[3][0], 1.0f);
    EXPECT_EQ(out.m[3][1], 2.0f);
    EXPECT_EQ(out.m[3][2], 3.0f);
    EXPECT_EQ(out.m[0][0], 1.0f);
    ZeAnim* large = clipOf({40, 40});
    ZeMtxIdentity(&out);
    ZeGScnAnimPose(large, 1.0f, &out);
    EXPECT_EQ(out.m[3][0], 0.0f);
    EXPECT_TRUE(reports.Has("is not posed"));
    ZeAnimFree(small);
    ZeAnimFree(large);
}
