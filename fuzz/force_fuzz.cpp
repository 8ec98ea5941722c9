// Force objects from the fuzzer's bytes over a small scene of every kind of force object: the bytes are a
// 16-bit length, a special-object list image of that length (read as the level loader reads it), a level
// progress record (448 bytes, zero-filled when short), then three bytes a frame for 60 frames choosing an
// object and what happens to it (work bits set or cleared, a hit, a hold, a release, a restart). The
// arena and the list live in a memory share just large enough for them: everything past it is off limits
// to the address sanitizer. The frames run the update and the scene's clocks, then the state is saved.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "actors/gameobject_record.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/core/zesanitize.h"
#include "engine/scene/zegscn.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/movies.h"
#include "game/world/worldinfo.h"
#include "scene_fuzz_common.h"
#include "support/force_scene.h"

namespace {

constexpr int SHARE_BYTES = 1 << 20;
constexpr int SLACK = 4096;
constexpr int FRAMES = 60;
uint8_t* s_share;
scenefuzz::KeptScene s_scene;
LevelSaveRecord s_save;

std::vector<ForcePiece> Pieces() {
    return {{"crate_a", BOX_ONE, 0, 0, 0, true},
            {"crate_b", BOX_TWO, 2, 0, 0, true},
            {"crate_c", BOX_HALF, 4, 0, 0, true},
            {"crate_a_shadow", BOX_HALF, 0, 0, 0, true},
            {"lever", BOX_ONE, 0, 0, 4, true},
            {"vase", BOX_TWO, 2, 0, 4},
            {"vase_decal", BOX_HALF, 2, 0, 4},
            {"door_a", BOX_ONE, 4, 0, 4},
            {"door_b", BOX_ONE, 4, 0, 4},
            {"cog1", BOX_ONE, 0, 0, 8, true},
            {"cog2", BOX_ONE, 1, 0, 8, true},
            {"rock", BOX_ONE, 2, 0, 8},
            {"pot", BOX_ONE, 4, 0, 8},
            {"slider", BOX_ONE, 6, 0, 8, true}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scenefuzz::Init();
    uint8_t* top = scenefuzz::s_buffer;
    s_scene.Load("force.gsc", WriteGsc(ForceScene(Pieces())).bytes, &top);
    s_share = static_cast<uint8_t*>(ZE_ALLOC(SHARE_BYTES + SLACK));
    if (!s_share) abort();
    FrameTime = 1.0f / 30.0f;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    s_scene.Restore();
    ForceModuleReset();
    struct WorldInfo& world = WorldA;
    memset(static_cast<void*>(&world), 0, sizeof world);
    world.levelNumber = -1;
    world.scene = s_scene.scene;
    world.memCursor = s_share;
    world.memEnd = s_share + SHARE_BYTES;
    ZeAsanPoison(world.memEnd, SLACK);

    // The list image in a block of its own size, so a read past its end is caught.
    size_t listSize = data[0] | (size_t(data[1]) << 8);
    data += 2;
    size -= 2;
    if (listSize > size) listSize = size;
    uint8_t* image = static_cast<uint8_t*>(malloc(listSize ? listSize : 1));
    if (!image) abort();
    memcpy(image, data, listSize);
    data += listSize;
    size -= listSize;
    memset(&s_save, 0, sizeof s_save);
    const size_t saveBytes = size < sizeof s_save ? size : sizeof s_save;
    memcpy(&s_save, data, saveBytes);
    data += saveBytes;
    size -= saveBytes;

    ForceArenaInit(&world);
    SpecialObjectsReadImage(&world, image, static_cast<int>(listSize), "fuzz.bin");
    free(image);
    ForceObjectsReset(&world);
    world.saveRecord = &s_save;
    ForceObjectsRestart(&world);

    GameObject holder{};
    CharacterPad pad{};
    holder.controlPtr = &holder.control;
    holder.control.pad = &pad;
    holder.control.action = ACTION_NONE;
    holder.partySlot = 0;
    int count = 0;
    ForceObjectList(&world, &count);
    for (int frame = 0; frame < FRAMES && size >= 3 && count > 0; ++frame, data += 3, size -= 3) {
        ForceObject* object = ForceObjectAt(&world, data[0] % count);
        const uint8_t value = data[2];
        switch (data[1] & 7) {
            case 1: object->flags |= value & (FOF_COMPLETED | FOF_HELD | FOF_WORK); break;
            case 2: object->flags &= ~(value & (FOF_COMPLETED | FOF_HELD | FOF_WORK)); break;
            case 3: {
                ForceAttack attack{&holder, uint8_t(value & 1)};
                ForceObjectHit(&holder, object, value & 2, (value & 4) ? &attack : nullptr, (value >> 3) & 3);
                break;
            }
            case 4:
                object->holder = &holder;
                object->flags |= FOF_HELD | FOF_IN_USE;
                holder.control.action = ACTION_FORCE;
                holder.control.forceObject = object;
                holder.control.objectHoldTimer = float(value) / 64.0f;
                break;
            case 5: ForceObjectRelease(object); break;
            case 6: CharacterActionCancel(&holder, 0); break;
            case 7:
                if (value & 1)
                    object->flags ^= FOF_RESTS_AT_END;
                else
                    ForceObjectRestart(&world, object);
                break;
            default: break;
        }
        ForceObjectsUpdate(&world);
        ZeGScnAnimateScene(s_scene.scene, FrameTime * 60.0f);
    }
    CharacterActionCancel(&holder, 0);
    SaveForceObjectStates(&world);
    world.forceArena = nullptr;
    ZeAsanUnpoison(world.memEnd, SLACK);
    return 0;
}
