// A two-joint character for the window tests that draw one: the sample scene's two quads (red and green,
// unlit, drawn on both faces), a model whose joint 1 sits three units along x of joint 0 in the bind pose
// with the red quad rigid on joint 0 and the green one on joint 1, and a packed clip that holds both joints
// still at given values. Header-only: it stands on the scene tier, which the support library does not
// link.
#pragma once

#include <cstring>
#include <string>

#include "engine/core/zecarve.h"
#include "engine/core/zemath.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zegscn.h"
#include "support/anim_files.h"
#include "support/scene_files.h"

// The sample scene's two quads only, their materials unlit (lighting field 2 at bit 16, so they show their
// textures' colours whatever the lights) and drawing both faces.
inline FixtureScene TwoQuadScene() {
    FixtureScene s = FixtureSampleScene();
    const uint32_t word1 = 2u << 12 | 2u << 16;
    s.materials = {{-1, int16_t(0x8000), 0, word1}, {-1, int16_t(0x8001), 0, word1}, {-1, 0, 0, word1}};
    s.instances.resize(2);
    s.specials.clear();
    s.texAnims.clear();
    s.instanceAnims.clear();
    s.portals.present = false;
    return s;
}

// The model over a scene of TwoQuadScene, carved from [*top, end); null when it does not fit.
inline ZeHGobj* TwoJointModel(uint8_t** top, uint8_t* end, ZeGScn* scene) {
    auto* model = static_cast<ZeHGobj*>(ZeCarve(top, end, sizeof(ZeHGobj), 16));
    auto* joints = static_cast<ZeJoint*>(ZeCarve(top, end, 2 * sizeof(ZeJoint), 16));
    auto* layer = static_cast<ZeHGobjLayer*>(ZeCarve(top, end, sizeof(ZeHGobjLayer), 16));
    auto* rigid = static_cast<ZePtr32<ZeGobj>*>(ZeCarve(top, end, 2 * sizeof(ZePtr32<ZeGobj>), 16));
    if (!model || !joints || !layer || !rigid) return nullptr;
    std::memset(model, 0, sizeof(ZeHGobj));
    std::memset(joints, 0, 2 * sizeof(ZeJoint));
    std::memset(layer, 0, sizeof(ZeHGobjLayer));
    for (int j = 0; j < 2; ++j) ZeMtxIdentity(&joints[j].local);
    joints[0].parent = 255;
    joints[1].local.m[3][0] = 3.0f;
    rigid[0] = scene->objects.get()[0].get();
    rigid[1] = scene->objects.get()[1].get();
    layer->rigid1 = rigid;
    model->joints = joints;
    model->layers = layer;
    model->jointCount = 2;
    model->layerCount = 1;
    model->locatorsOff = 1;
    return model;
}

// A packed clip of one ten-frame record over the two joints, each held at its nine values (translation,
// rotation, scale), carved from [*top, end) and fixed up; its root, or null (reported) when it does not fit
// or is refused.
inline const ZeAnimDataRoot* TwoJointClip(uint8_t** top, uint8_t* end, const float (&values)[2][9]) {
    PackedRecord record;
    record.frames = 10.0f;
    record.joints = 2;
    for (const auto& joint : values)
        for (float v : joint) record.slots.push_back({0, v, -1});
    record.jointFlags = {0x01, 0x01};
    const std::string clip = AnimDataFile(ZE_ANIMDATA_FORMAT_NEW, {record}, {}).bytes;
    auto* header = static_cast<ZeAnimDataHeader*>(ZeCarve(top, end, int(clip.size()), 16));
    if (!header) return nullptr;
    std::memcpy(header, clip.data(), clip.size());
    return ZeAnimDataFixNew(int(clip.size()), &header);
}
