// The animated scenery's parameter file (".anm") from the fuzzer's bytes, decoded from memory for a scene
// of four animated objects: what loaded is walked (counts, objects, names, type ids), encoded again and
// decoded again, and must come back the same. The input is copied into a block of exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editors/objects/animparams.h"
#include "editors/objects/animparamsfile.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/zerndrrec.h"
#include "engine/scene/zegscn.h"

namespace {

constexpr int OBJECTS = 4;
ZeGScn* s_scene;
uint8_t s_first[ANIM_FILE_MAX];
uint8_t s_second[ANIM_FILE_MAX];

// A scene of four instances, each animated.
ZeGScn* SceneMake() {
    auto* scene = static_cast<ZeGScn*>(ZE_ALLOC(int(sizeof(ZeGScn))));
    auto* instances = static_cast<ZeGScnInst*>(ZE_ALLOC(OBJECTS * int(sizeof(ZeGScnInst))));
    auto* anims = static_cast<ZeGScnInstAnim*>(ZE_ALLOC(OBJECTS * int(sizeof(ZeGScnInstAnim))));
    if (!scene || !instances || !anims) abort();
    memset(static_cast<void*>(scene), 0, sizeof *scene);
    memset(static_cast<void*>(anims), 0, OBJECTS * sizeof(ZeGScnInstAnim));
    for (int i = 0; i < OBJECTS; ++i) {
        memset(static_cast<void*>(&instances[i]), 0, sizeof(ZeGScnInst));
        ZeMtxIdentity(&instances[i].matrix);
        ZeMtxIdentity(&anims[i].matrix);
        anims[i].instance = i;
        anims[i].time = 1.0f;
    }
    scene->instances = instances;
    scene->instanceCount = OBJECTS;
    scene->instanceAnims = anims;
    scene->instanceAnimCount = OBJECTS;
    return scene;
}

void Walk() {
    bool named[OBJECTS] = {};
    int count = 0;
    for (const AnimObjectParams& r : AnimParamsTable) {
        if (r.object == -1) continue;
        ++count;
        if (r.object < 0 || r.object >= OBJECTS || named[r.object]) abort();
        named[r.object] = true;
        if (r.switchType < 0 || r.switchType >= SCENERY_SWITCH_TYPES) abort();
        const SceneryAttachments& a = r.attachments;
        if (a.particleCount < 0 || a.particleCount > SCENERY_ATTACHMENTS) abort();
        if (a.soundCount < 0 || a.soundCount > SCENERY_ATTACHMENTS) abort();
        for (int i = 0; i < a.particleCount; ++i)
            if (a.particleTypes[i] != -1) abort();
    }
    if (count != AnimParamsCount) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    s_scene = SceneMake();
    AnimParamsSceneSet(0, s_scene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > ANIM_FILE_MAX + 64) return 0;
    std::vector<uint8_t> exact(data, data + size);
    AnimParamsClear();
    const int read = AnimParamsDecode(exact.data(), int(exact.size()), "fuzz.anm", s_scene);
    if (read < 0) return 0;
    Walk();
    // The records come back in record order: the file's order, since the table was empty.
    const int first = AnimParamsEncode(s_first, int(sizeof s_first));
    if (first != int(size) || memcmp(s_first, data, size) != 0) abort();
    if (AnimParamsDecode(s_first, first, "again.anm", s_scene) != read) abort();
    const int second = AnimParamsEncode(s_second, int(sizeof s_second));
    if (second != first || memcmp(s_first, s_second, size_t(first)) != 0) abort();
    return 0;
}
