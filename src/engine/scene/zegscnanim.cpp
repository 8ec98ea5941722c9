// The scene instances' animation: each live scene's animated instances advance their clocks by the render
// queue's instance clock rule and are posed by their clips.
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/render/zerndrstore.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"

namespace {

// The clip's six values (translation x, y, z, rotation x, y, z) are its first channels; a clip with fewer
// leaves the rest at 0, one with more than the scratch holds is not evaluated.
constexpr int CHANNEL_SCRATCH = 64;

int ChannelCount(const ZeAnim* clip) {
    int count = 0;
    if (!clip->nodes) return 0;  // a clip without its node table has no channels (as the pose builder reads it)
    for (int n = 0; n < clip->nodeCount; ++n) {
        const ZeAnimNode* node = clip->nodes.get()[n].get();
        for (int s = 0; node && node->sets && s < node->setCount; ++s) {
            const ZeAnimChannelSet* set = node->sets.get()[s].get();
            if (set) count += set->count;
        }
    }
    return count;
}

// One running animation's clock: its flags become the clock rule's direction (bit 1 backwards) and end
// mode (bit 4 ping-pong, bit 3 loop, else stop); the delay timer is the start delay (bit 2 while it runs).
// A clock that ran out in the stop mode clears the running bit.
void Advance(ZeGScnInstAnim& anim, float frames) {
    ZeRndrInstanceAnim clock{};
    clock.anim = anim.clip;
    clock.length = anim.clip->length;
    clock.clock = anim.time;
    clock.speed = anim.speed;
    clock.delay = anim.delayTimer;
    clock.endMode = (anim.flags & 0x10)  ? ZE_INSTANIM_PINGPONG
                    : (anim.flags & 0x8) ? ZE_INSTANIM_LOOP
                                         : ZE_INSTANIM_STOP;
    clock.direction = (anim.flags & 0x2) ? -1 : 1;
    const bool moves = clock.delay <= 0.0f;
    const float unclamped = anim.time + frames * anim.speed * static_cast<float>(clock.direction);
    ZeRndrInstanceClockStep(&clock, frames);
    anim.time = clock.clock;
    anim.delayTimer = clock.delay > 0.0f ? clock.delay : 0.0f;
    anim.flags = anim.delayTimer > 0.0f ? anim.flags | 0x4u : anim.flags & ~0x4u;
    anim.flags = clock.direction < 0 ? anim.flags | 0x2u : anim.flags & ~0x2u;
    if (moves && clock.endMode == ZE_INSTANIM_STOP && (unclamped > clock.length || unclamped < 1.0f))
        anim.flags &= ~0x1u;
}

}  // namespace

void ZeGScnAnimPose(const ZeAnim* clip, float time, ZeMtx* out) {
    if (!clip || !out) return;
    if (ChannelCount(clip) > CHANNEL_SCRATCH) {
        ZE_ERROR("ZeGScnAnimPose - a clip of more than %d channels is not posed", CHANNEL_SCRATCH);
        return;
    }
    float values[CHANNEL_SCRATCH] = {};
    ZeAnimNodeEvaluate(clip, time, values);
    ZeAnimChannelsToMatrix(values, out);
}

void ZeGScnAnimateScene(ZeGScn* scene, float frames) {
    if (!scene || !scene->instanceAnims) return;
    ZeGScnInstAnim* anims = scene->instanceAnims.get();
    for (int i = 0; i < scene->instanceAnimCount; ++i) {
        ZeGScnInstAnim& anim = anims[i];
        if (!anim.clip) continue;
        if (anim.flags & 0x1) Advance(anim, frames);
        ZeGScnAnimPose(anim.clip, anim.time, &anim.matrix);
        anim.matrix.m[3][0] += anim.poseOffset.x;
        anim.matrix.m[3][1] += anim.poseOffset.y;
        anim.matrix.m[3][2] += anim.poseOffset.z;
    }
}

void ZeGScnAnimate(float frames) {
    ZeGScn* scenes[ZE_GSCN_LIVE_SCENES];
    const int count = ZeGScnLiveScenes(scenes);
    for (int i = 0; i < count; ++i) ZeGScnAnimateScene(scenes[i], frames);
}
