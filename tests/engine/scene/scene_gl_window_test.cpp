// Scenes drawn through the material system and the OpenGL back end into the program's window (run under
// Xvfb by ctest; skipped without a display), read back from the window: a scene of a red and a green
// textured quad, loaded as ".gsc" and as ".zep", drawn by the instance pass (the quads share one vertex
// and one index buffer, so the second is drawn from its base vertex and start index: red left, green
// right, the clear colour in the corners); a scenery slot's copies; a special drawn at a given matrix; a
// two-joint character posed by a packed clip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/zecarve.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zescenery.h"
#include "engine/scene/zespecial.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "support/anim_files.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/scene_files.h"
#include "support/two_joint_model.h"

namespace {

constexpr int kWidth = kGlWindowWidth, kHeight = kGlWindowHeight;
constexpr uint32_t kClear = 0xFF404040u;

}  // namespace

// The program's window on the OpenGL back end, the render tier set up over it and a camera at z = -10
// looking along +z; the test is skipped without a display.
class SceneGlWindow : public GlWindowSuite {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        ASSERT_NO_FATAL_FAILURE(GlWindowOpenKept(true, &window));
        device = true;
        GlWindowRenderStart(dir.Path().c_str());
        ZeGScnModuleReset(0);
        GlWindowCameraAlongZ(-10.0f);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(1 << 20));
    }
    void TearDown() override {
        if (buffer) {
            ZeGScnFreeAll();
            ZE_FREE(buffer);
        }
        if (device) GlWindowRenderStop();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // Presents the frame and reads back from the window's back buffer.
    void Present() {
        ZeRndrEndFrame();
        ASSERT_EQ(ZeRndrPresentFrame(1), 1);
        GlWindowReadBackBuffer();
    }

    HWND window = nullptr;
    bool device = false;
    ReportCapture reports;
    TempDir dir;
    uint8_t* buffer = nullptr;
};

TEST_F(SceneGlWindow, RedAndGreenQuadsFromBothForms) {
    const FixtureScene description = TwoQuadScene();
    dir.Write("quads.gsc", WriteGsc(description).bytes);
    dir.Write("quads.zep", WriteZep(description).bytes);
    for (const char* form : {"gsc", "zep"}) {
        SCOPED_TRACE(form);
        uint8_t* top = buffer;
        ZeGScn* scene = std::string(form) == "gsc" ? ZeGScnLoad(&top, buffer + (1 << 20), "quads.gsc")
                                                   : ZeGScnRead("quads.zes");
        ASSERT_NE(scene, nullptr) << reports.All();
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrClear(3, kClear, 1.0f);
        ZeGScnDrawInstances(scene);
        Present();
        EXPECT_TRUE(ShowsAt({-2.0f, 0.0f, 0.0f}, 255, 0, 0)) << "red quad";
        EXPECT_TRUE(ShowsAt({2.0f, 0.0f, 0.0f}, 0, 255, 0)) << "green quad";
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_TRUE(Shows(corner & 1 ? kWidth - 3 : 2, corner & 2 ? kHeight - 3 : 2, 0x40, 0x40, 0x40)) << corner;
        EXPECT_EQ(scene->instances.get()[0].flags & ZE_GSCN_INST_VISIBLE, ZE_GSCN_INST_VISIBLE);
        ZeGScnFree(scene);
    }
}

// A scenery slot of the red quad with copies 5, 30 and 60 units from the camera, near 10 and far 50: the
// first two show, the third does not.
TEST_F(SceneGlWindow, ScenerySlotShowsItsCopiesInsideFar) {
    dir.Write("quads.gsc", WriteGsc(TwoQuadScene()).bytes);
    uint8_t* top = buffer;
    ZeGScn* scene = ZeGScnLoad(&top, buffer + (1 << 20), "quads.gsc");
    ASSERT_NE(scene, nullptr) << reports.All();
    const ZeVec3 places[3] = {{0.0f, -2.0f, -5.0f}, {10.0f, 0.0f, 20.0f}, {-20.0f, 0.0f, 46.0f}};
    ZeMtx copies[3];
    for (int c = 0; c < 3; ++c) {
        ZeMtxIdentity(&copies[c]);
        ZeMtxTranslate(&copies[c], &places[c]);
    }
    std::vector<ZeSceneryDrawSlot> slots(ZE_SCENERY_SLOTS, ZeSceneryDrawSlot{});
    slots[3] = ZeSceneryDrawSlot{1, scene->objects.get()[0].get(), copies, 0, 1, 3, 10.0f, 50.0f};
    ZeSceneryInstInstall(nullptr, slots.data());
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrClear(3, kClear, 1.0f);
    ZeSceneryInstDraw();
    Present();
    ZeSceneryInstInstall(nullptr, nullptr);
    EXPECT_TRUE(ShowsAt(places[0], 255, 0, 0)) << "the copy at 5";
    EXPECT_TRUE(ShowsAt(places[1], 255, 0, 0)) << "the copy at 30";
    EXPECT_TRUE(ShowsAt(places[2], 0x40, 0x40, 0x40)) << "the copy at 60";
    EXPECT_EQ(slots[3].drawn, 1);
}

// A special drawn at a matrix of the caller's shows there, not at its instance's place.
TEST_F(SceneGlWindow, SpecialDrawsAtTheGivenMatrix) {
    FixtureScene description = TwoQuadScene();
    description.specials = {{0, "Door_A"}};
    dir.Write("quads.gsc", WriteGsc(description).bytes);
    uint8_t* top = buffer;
    ZeGScn* scene = ZeGScnLoad(&top, buffer + (1 << 20), "quads.gsc");
    ASSERT_NE(scene, nullptr) << reports.All();
    ZeSpecial door{};
    ASSERT_EQ(ZeSpecialFind(scene, &door, "door_a"), 1);
    ZeMtx at;
    ZeMtxIdentity(&at);
    const ZeVec3 place{3.0f, 2.0f, 0.0f};
    ZeMtxTranslate(&at, &place);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrClear(3, kClear, 1.0f);
    EXPECT_NE(ZeSpecialDraw(&door, &at), 0);
    Present();
    EXPECT_TRUE(ShowsAt(place, 255, 0, 0)) << "the special at the matrix";
    EXPECT_TRUE(ShowsAt({-2.0f, 0.0f, 0.0f}, 0x40, 0x40, 0x40)) << "its instance's place";
}

// A two-joint character, the red quad on joint 0 and the green one on joint 1 (3 units along x in the
// bind pose), drawn by the character interface posed by a packed clip that turns joint 0 a quarter turn
// about z: the green quad shows where the pose puts joint 1, (0, 3), not at its bind place.
TEST_F(SceneGlWindow, CharacterShowsItsJointsWhereThePosePutsThem) {
    dir.Write("quads.gsc", WriteGsc(TwoQuadScene()).bytes);
    uint8_t* top = buffer;
    uint8_t* const end = buffer + (1 << 20);
    ZeGScn* scene = ZeGScnLoad(&top, end, "quads.gsc");
    ASSERT_NE(scene, nullptr) << reports.All();

    ZeHGobj* model = TwoJointModel(&top, end, scene);
    ASSERT_NE(model, nullptr);
    const float values[2][9] = {{0, 0, 0, 0, 0, 1.5707964f, 1, 1, 1}, {3, 0, 0, 0, 0, 0, 1, 1, 1}};
    const ZeAnimDataRoot* root = TwoJointClip(&top, end, values);
    ASSERT_NE(root, nullptr) << reports.All();

    APICharacterSysReset();
    APICharacterSysInit(&top, end, 4, 1, 4, 0, nullptr);
    ASSERT_NE(APICharacterSysGet(), nullptr);
    APICharacterModel* slot = &APICharacterSysGet()->slots[0];
    CharacterAnimEntry entry{};
    entry.flags = CHARANIMENTRY_PACKED;
    slot->model = model;
    slot->clips[1] = ZeAnimDataRecord(root, 0);
    slot->entries[1] = &entry;
    CharacterAnimState anim{};
    anim.pairB = -1;
    anim.fallbackSlot = 1;
    anim.fallbackTime = 1.0f;
    APICharacterDrawState draw{};
    ZeMtx at, posed[2];
    ZeMtxIdentity(&at);
    APICharacterDrawArgs args{};
    args.matrix = &at;
    args.noViewTest = 1;

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrClear(3, kClear, 1.0f);
    EXPECT_NE(APICharacterDraw(slot, &draw, &anim, args, posed), 0);
    Present();
    slot->model = nullptr;  // the model is this test's own memory
    APICharacterSysReset();
    EXPECT_TRUE(ShowsAt({0.0f, 0.0f, 0.0f}, 255, 0, 0)) << "joint 0";
    EXPECT_TRUE(ShowsAt({0.0f, 3.0f, 0.0f}, 0, 255, 0)) << "joint 1 where the pose puts it";
    EXPECT_TRUE(ShowsAt({3.0f, 0.0f, 0.0f}, 0x40, 0x40, 0x40)) << "joint 1's bind place";
}
