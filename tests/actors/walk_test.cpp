// A level start's party walking by its pad through the frame's object update: idle at the start point,
// running along +z at the run speed while the stick is pushed up, idle again after it is let go.
#include "actors_fixture.h"
#include "engine/pc/d3dinput.h"

namespace {

using Walk = ActorsTest;

TEST_F(Walk, ThePartyLeaderRunsByItsPadAndStopsWhenLetGo) {
    LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_WALK, ANIMSLOT_RUN, ANIMSLOT_TIPTOE, ANIMSLOT_FALL});
    CharacterTypeTable[0].params->acceleration = 8.0f;
    Ground({{TerFloor(-10, -10, 10, 40, 0.0f)}});
    LevelInfo level{};
    level.settings.start[0] = 1.0f;
    level.settings.start[1] = 0.5f;
    level.settings.start[2] = -5.0f;
    struct WorldInfo* world = WorldInfo;
    world->levelNumber = 1;
    world->levelInfo = &level;
    for (int32_t& carried : CarriedPlayerBytes) carried = -1;
    for (uint8_t& t : PlayerStatusArrays.type) t = 0xff;
    CreaturesLevelStart(world);
    GameObject* leader = PlayerSlots[0];
    ASSERT_NE(leader, nullptr) << reports.All();
    ASSERT_EQ(leader->control.pad->device, 1);

    ZePad* pad = ZePadSetup(0, 0);
    const ZePad saved = *pad;
    pad->analog[2] = pad->analog[3] = 128;
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) GameObjectsUpdate();
    };
    frames(30);
    EXPECT_EQ(leader->anim.curSlot, ANIMSLOT_IDLE);
    EXPECT_TRUE(leader->groundContact & 1);
    EXPECT_NEAR(leader->pos.x, 1.0f, 1e-3f);
    EXPECT_NEAR(leader->pos.z, -5.0f, 1e-3f);

    // Stick up: forward is +z with the camera at yaw 0.
    pad->analog[3] = 0;
    frames(60);
    const float run = leader->type->params->runSpeed;
    const float z0 = leader->pos.z;
    frames(30);
    const float speed = (leader->pos.z - z0) / (30 * DT);
    EXPECT_NEAR(speed, run, 0.1f * run);
    EXPECT_EQ(leader->anim.curSlot, ANIMSLOT_RUN);
    EXPECT_NEAR(leader->pos.x, 1.0f, 1e-3f);
    EXPECT_NEAR(leader->pos.y + leader->scale * leader->bottomNow, 0.0f, 0.02f);
    EXPECT_EQ(static_cast<uint16_t>(leader->yaw), 0);

    // Let go: it slows to a stop and stands idle.
    pad->analog[3] = 128;
    frames(90);
    EXPECT_EQ(leader->anim.curSlot, ANIMSLOT_IDLE);
    EXPECT_LT(leader->vel.z, 0.05f);
    *pad = saved;
}

}  // namespace
