// The camera on the null device: projections, what a set derives and hands the device, box and point
// culling, the frustum planes, screen round trips, saved cameras, the mirror, the secondary view and the
// alternate camera.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeviewport.h"
#include "support/d3d_fixture.h"
#include "support/mtx_check.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class CameraTest : public SharedD3DCoreTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SharedD3DCoreTest::SetUp());
        ZeViewportInit();
        ZeCameraStackReset();
        ZeCameraSetClipping(1);
        reports.Clear();
    }
};

// A camera at position turned by yaw about y and pitch about x (binary angles).
ZeCamera MakeCamera(ZeVec3 position, int pitch = 0, int yaw = 0, float fov = kPi / 2, float aspect = 1.0f,
                    float nearPlane = 1.0f, float farPlane = 100.0f) {
    ZeCamera c{};
    const int angles[3] = {pitch, yaw, 0};
    ZeMtxFromAngles(&c.matrix, angles);
    ZeMtxTranslate(&c.matrix, &position);
    c.fov = fov;
    c.aspect = aspect;
    c.nearPlane = nearPlane;
    c.farPlane = farPlane;
    c.viewScale = {1, 1, 1};
    return c;
}

void ExpectVecNear(const ZeVec3& actual, const ZeVec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

ZeVec3 Transform(const ZeVec3& v, const ZeMtx& m) {
    ZeVec3 out;
    ZeVec3MtxTransform(&out, &v, &m);
    return out;
}

ZeVec3 ToScreen(const ZeVec3& p) {
    ZeVec3 out;
    ZeCameraToScreen(&out, &p, 1, nullptr);
    return out;
}

ZeMtx DeviceTransform(D3DTRANSFORMSTATETYPE state) {
    D3DMATRIX m{};
    ZeD3DDevice->GetTransform(state, &m);
    ZeMtx out;
    memcpy(&out, &m, sizeof out);
    return out;
}

// ---------------------------------------------------------------------------------------------------

TEST_F(CameraTest, PerspectiveOfTheWorkedExampleAndItsTableTwin) {
    ZeMtx expected{};
    expected.m[0][0] = expected.m[1][1] = 1.0f;
    expected.m[2][2] = 1.01f;
    expected.m[2][3] = 1.0f;
    expected.m[3][2] = -1.01f;
    ZeMtx m;
    ZeCameraPerspective(&m, kPi / 2, 1.0f, 1.0f, 101.0f);
    ExpectMtxNear(m, expected, 1e-6f);
    // The table's angle is truncated to a whole binary unit (8,191 of the 8,192 here).
    ZeCameraPerspectiveTable(&m, kPi / 2, 1.0f, 1.0f, 101.0f);
    ExpectMtxNear(m, expected, 1e-3f);
    EXPECT_EQ(reports.Lines().size(), 0u) << reports.All();

    // The table's angle wraps like any binary angle: a negative field of view and one of many turns
    // read the table inside its bounds and agree with the library functions.
    for (float fov : {-1.0f, 1.0f + 2 * kPi * 1000, 0.6f}) {
        ZeMtx library, table;
        ZeCameraPerspective(&library, fov, 0.75f, 0.5f, 50.0f);
        ZeCameraPerspectiveTable(&table, fov, 0.75f, 0.5f, 50.0f);
        EXPECT_NEAR(table.m[0][0], library.m[0][0], 2e-2f) << fov;
        EXPECT_NEAR(table.m[1][1], library.m[1][1], 2e-2f) << fov;
    }
    // No angle for a NaN or an out-of-range float: still a matrix, and no undefined conversion.
    ZeCameraPerspectiveTable(&m, NAN, 1.0f, 1.0f, 2.0f);
    ZeCameraPerspectiveTable(&m, 1e30f, 1.0f, 1.0f, 2.0f);
    EXPECT_EQ(m.m[2][3], 1.0f);
}

TEST_F(CameraTest, DegenerateProjectionsReportAssertAndStillComputeTheMatrix) {
    struct Case {
        float fov, nearPlane, farPlane;
        int asserts;
    };
    const Case cases[] = {
        {1.0f, 5.0f, 5.005f, 1},  // planes 0.005 apart
        {0.01f, 1.0f, 10.0f, 1},  // sin(fov / 2) = 0.005
        {0.0f, 3.0f, 3.0f, 2},
    };
    for (const Case& c : cases) {
        reports.Clear();
        ZeMtx m{};
        ZeCameraPerspective(&m, c.fov, 1.0f, c.nearPlane, c.farPlane);
        EXPECT_EQ(reports.Count("assert"), c.asserts) << c.fov << " " << c.nearPlane << " " << c.farPlane;
        EXPECT_EQ(reports.Count("ZEERROR"), c.asserts);
        EXPECT_EQ(m.m[2][3], 1.0f);
    }
}

TEST_F(CameraTest, SetDerivesTheMatricesAndHandsTheDeviceViewAndProjection) {
    ZeCamera camera = MakeCamera({1, 2, 3}, 0x0800, 0x2000, 1.2f, 0.75f, 0.5f, 300.0f);
    ZeCameraSet(&camera);
    EXPECT_EQ(reports.Lines().size(), 0u) << reports.All();

    ZeMtx view, projection, viewProj, matrix, expectedProjection;
    ZeCameraGetViewMtx(&view);
    ZeCameraGetProjMtx(&projection);
    ZeCameraGetViewProjMtx(&viewProj);
    ZeCameraGetMtx(&matrix);
    ExpectMtxNear(FullProduct(camera.matrix, view), Identity());
    ZeCameraPerspective(&expectedProjection, 1.2f, 0.75f, 0.5f, 300.0f);
    ExpectMtxNear(projection, expectedProjection, 0.0f);
    // The projective column survives the product.
    ExpectMtxNear(viewProj, FullProduct(view, projection));
    EXPECT_EQ(memcmp(&matrix, &camera.matrix, sizeof matrix), 0);
    ExpectMtxNear(DeviceTransform(D3DTS_VIEW), view, 0.0f);
    ExpectMtxNear(DeviceTransform(D3DTS_PROJECTION), projection, 0.0f);

    ZeVec3 position, forward, up;
    ZeCameraGetPos(&position);
    ZeCameraGetForward(&forward);
    ZeCameraGetUp(&up);
    ExpectVecNear(position, {1, 2, 3}, 0.0f);
    ExpectVecNear(forward, {camera.matrix.m[2][0], camera.matrix.m[2][1], camera.matrix.m[2][2]}, 0.0f);
    ExpectVecNear(up, {camera.matrix.m[1][0], camera.matrix.m[1][1], camera.matrix.m[1][2]}, 0.0f);
    ExpectVecNear(*ZeCameraPosPtr(), {1, 2, 3}, 0.0f);
    ExpectMtxNear(*ZeCameraGetScreenMtxA(), *ZeViewportMatrix(), 0.0f);
    ExpectMtxNear(*ZeCameraGetScreenMtxB(), Identity(), 0.0f);
    EXPECT_NEAR(ZeCameraDistSqr(&forward), 1 + 4 + 9 + 1 - 2 * (forward.x + 2 * forward.y + 3 * forward.z), 1e-4f);

    // The view scale scales the view's columns.
    camera.viewScale = {2, 3, 4};
    ZeCameraSet(&camera);
    ZeMtx scaled;
    ZeCameraGetViewMtx(&scaled);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(scaled.m[i][j], view.m[i][j] * (j + 2), 1e-4f);

    ZeCameraSet(nullptr);
    EXPECT_EQ(reports.Count("ZeCameraSet - no camera record"), 1);
}

// A set repeated unchanged keeps what was derived and the serial that tells it is current, but still
// hands the device its view; a change of anything the derive reads derives again.
TEST_F(CameraTest, ASetDerivesAgainOnlyWhenWhatItReadsChanged) {
    const ZeCamera main = MakeCamera({1, 2, 3}, 0x0800, 0x2000, 1.2f, 0.75f, 0.5f, 300.0f);
    struct Case {
        const char* change;
        bool derives;
        void (*between)(ZeCamera* next);
    };
    const Case cases[] = {
        {"nothing", false, [](ZeCamera*) {}},
        {"the position", true, [](ZeCamera* next) { next->matrix.m[3][0] += 0.25f; }},
        {"the field of view", true, [](ZeCamera* next) { next->fov *= 0.5f; }},
        {"the view scale", true, [](ZeCamera* next) { next->viewScale.y = 2.0f; }},
        {"the viewport", true,
         [](ZeCamera*) {
             ZeViewportSetSize(320, 200);
             ZeViewportFlush();
         }},
        {"a secondary view set in between", true,
         [](ZeCamera*) {
             const ZeCamera other = MakeCamera({0, 0, 20}, 0, 0x8000);
             ZeCameraSetSecondary(&other, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ZeViewportInit();
        ZeCameraSet(&main);
        const uint32_t serial = ZeCameraSerial();
        ZeCamera next = main;
        c.between(&next);
        // Something else takes the device's view meanwhile.
        const D3DMATRIX zero{};
        ZeD3DDevice->SetTransform(D3DTS_VIEW, &zero);
        ZeCameraSet(&next);
        EXPECT_EQ(ZeCameraSerial() != serial, c.derives);

        ZeMtx view, projection, matrix;
        ZeCameraGetViewMtx(&view);
        ZeCameraGetProjMtx(&projection);
        ZeCameraGetMtx(&matrix);
        EXPECT_EQ(memcmp(&matrix, &next.matrix, sizeof matrix), 0);
        ExpectMtxNear(DeviceTransform(D3DTS_VIEW), view, 0.0f);
        ExpectMtxNear(*ZeCameraGetScreenMtxA(), *ZeViewportMatrix(), 0.0f);
        // What a set from scratch derives from the same record.
        ZeCamera fresh = next;
        fresh.farPlane += 1.0f;
        ZeCameraSet(&fresh);
        ZeCameraSet(&next);
        ZeMtx freshView, freshProjection;
        ZeCameraGetViewMtx(&freshView);
        ZeCameraGetProjMtx(&freshProjection);
        ExpectMtxNear(view, freshView, 0.0f);
        ExpectMtxNear(projection, freshProjection, 0.0f);
    }
    ZeViewportInit();
}

TEST_F(CameraTest, ClipBoxAnswersOutsideInsideAndPartly) {
    // At the origin looking along +z with 90 degrees both ways: the side planes are x = +-z, y = +-z.
    const ZeCamera camera = MakeCamera({0, 0, 0});
    ZeCameraSet(&camera);
    ZeMtx moved = Identity();
    const ZeVec3 aside = {50, 0, 0};
    ZeMtxTranslate(&moved, &aside);
    struct Case {
        const char* name;
        ZeVec3 min, max;
        const ZeMtx* matrix;
        float farPlane;
        int expected;
    };
    const Case cases[] = {
        {"inside", {-1, -1, 9}, {1, 1, 11}, nullptr, 0.0f, 1},
        {"wholly behind the near plane", {-1, -1, -5}, {1, 1, 0.5f}, nullptr, 0.0f, 0},
        {"straddling the left plane", {-20, -1, 9}, {-5, 1, 11}, nullptr, 0.0f, 2},
        {"straddling the near plane", {-1, -1, 0}, {1, 1, 5}, nullptr, 0.0f, 2},
        {"right of the view", {20, -1, 9}, {30, 1, 11}, nullptr, 0.0f, 0},
        {"above the view", {-1, 20, 9}, {1, 30, 11}, nullptr, 0.0f, 0},
        {"beyond the far plane", {-1, -1, 150}, {1, 1, 160}, nullptr, 0.0f, 0},
        {"within a farther far", {-1, -1, 150}, {1, 1, 160}, nullptr, 200.0f, 1},
        {"moved out by its matrix", {-1, -1, 9}, {1, 1, 11}, &moved, 0.0f, 0},
        {"each corner outside another plane", {-30, -30, 9}, {30, 30, 11}, nullptr, 0.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeCameraClipBox(&c.min, &c.max, c.matrix, c.farPlane, 0), c.expected) << c.name;

    ZeCameraSetClipping(0);
    for (const Case& c : cases) EXPECT_EQ(ZeCameraClipBox(&c.min, &c.max, c.matrix, c.farPlane, 0), 1) << c.name;
    ZeCameraSetClipping(1);
    EXPECT_EQ(reports.Lines().size(), 0u) << reports.All();
    EXPECT_EQ(ZeCameraClipBox(&cases[0].min, &cases[0].max, nullptr, 0.0f, 1), 1);
    EXPECT_EQ(reports.Count("Not yet implemented"), 1);
}

// The eight-lane and the four-lane box tests give the same answer for every box: random boxes and
// matrices, boxes whose faces lie on a plane, empty and inverted boxes, a far distance of the caller's,
// huge and not-a-number matrix entries.
TEST_F(CameraTest, ClipBoxGivesTheSameAnswersAtEitherWidth) {
    const ZeCamera camera = MakeCamera({3, -2, 1}, 0x0400, 0x3000, 1.0f, 0.75f, 0.5f, 60.0f);
    ZeCameraSet(&camera);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coordinate(-80.0f, 80.0f), size(0.0f, 30.0f), unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> angle(0, 0xFFFF), pick(0, 9);
    const float specials[] = {0.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()};
    int seen[3] = {};
    for (int trial = 0; trial < 4000; ++trial) {
        ZeVec3 min = {coordinate(rng), coordinate(rng), coordinate(rng)};
        ZeVec3 max = {min.x + size(rng), min.y + size(rng), min.z + size(rng)};
        if (pick(rng) == 0) std::swap(min, max);
        if (pick(rng) == 0) min.z = max.z = 0.5f;  // a face on the near plane of an unmoved box
        ZeMtx matrix;
        const int angles[3] = {angle(rng), angle(rng), angle(rng)};
        ZeMtxFromAngles(&matrix, angles);
        const ZeVec3 t = {coordinate(rng), coordinate(rng), coordinate(rng)};
        ZeMtxTranslate(&matrix, &t);
        if (pick(rng) == 0) matrix.m[pick(rng) % 4][pick(rng) % 3] = specials[pick(rng) % 5];
        if (pick(rng) == 0) matrix.m[0][0] *= unit(rng);
        const ZeMtx* used = trial % 3 ? &matrix : nullptr;
        const float farPlane = pick(rng) == 0 ? 20.0f : 0.0f;
        ZeCameraClipBoxWide(0);
        const int narrow = ZeCameraClipBox(&min, &max, used, farPlane, 0);
        ZeCameraClipBoxWide(1);
        const int either = ZeCameraClipBox(&min, &max, used, farPlane, 0);
        ++seen[narrow];
        EXPECT_EQ(either, narrow) << "trial " << trial;
    }
    for (int answer = 0; answer < 3; ++answer) EXPECT_GT(seen[answer], 0) << answer;
}

// The box test's corners, built from one corner and three edges, agree with the codes of the eight
// corners transformed one by one.
TEST_F(CameraTest, ClipBoxAgreesWithTheCodesOfItsEightCorners) {
    const ZeCamera camera = MakeCamera({3, -2, 1}, 0x0400, 0x3000, 1.0f, 0.75f, 0.5f, 60.0f);
    ZeCameraSet(&camera);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f), size(0.1f, 30.0f);
    std::uniform_int_distribution<int> angle(0, 0xFFFF);
    int seen[3] = {};
    for (int trial = 0; trial < 2000; ++trial) {
        const ZeVec3 min = {coordinate(rng), coordinate(rng), coordinate(rng)};
        const ZeVec3 max = {min.x + size(rng), min.y + size(rng), min.z + size(rng)};
        ZeMtx matrix;
        const int angles[3] = {angle(rng), angle(rng), angle(rng)};
        ZeMtxFromAngles(&matrix, angles);
        const ZeVec3 t = {coordinate(rng), coordinate(rng), coordinate(rng)};
        ZeMtxTranslate(&matrix, &t);
        const ZeMtx* used = trial % 2 ? &matrix : nullptr;
        int all = ~0, any = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const ZeVec3 p = {corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
            const int code = ZeCameraClipCodes(&p, 1, used);
            all &= code;
            any |= code;
        }
        const int expected = all ? 0 : any ? 2 : 1;
        const int result = ZeCameraClipBox(&min, &max, used, 0.0f, 0);
        ++seen[result];
        EXPECT_EQ(result, expected) << "trial " << trial;
    }
    for (int answer = 0; answer < 3; ++answer) EXPECT_GT(seen[answer], 0) << answer;
}

TEST_F(CameraTest, ClipCodesAndTheirAnd) {
    const ZeCamera camera = MakeCamera({0, 0, 0});
    ZeCameraSet(&camera);
    EXPECT_EQ(ZeCameraClipCodes(nullptr, 0, nullptr), -1);
    struct Case {
        const char* name;
        ZeVec3 points[2];
        int expected;
    };
    const Case cases[] = {
        {"inside", {{0, 0, 10}, {1, 1, 5}}, 0},
        {"both left", {{-20, 0, 10}, {-9, 0, 5}}, ZECLIP_LEFT},
        {"both right and one above", {{20, 0, 10}, {9, 8, 5}}, ZECLIP_RIGHT},
        {"both above", {{0, 20, 10}, {0, 6, 5}}, ZECLIP_TOP},
        {"both below", {{0, -20, 10}, {0, -6, 5}}, ZECLIP_BOTTOM},
        {"both behind, one to the left", {{-1, 0, -1}, {0, 0, 0.5f}}, ZECLIP_NEAR},
        {"both beyond far", {{0, 0, 101}, {0, 0, 500}}, ZECLIP_FAR},
        {"left and right", {{-20, 0, 10}, {20, 0, 10}}, 0},
        {"behind near and left", {{-5, 0, 0.5f}, {-5, 0, 0.5f}}, ZECLIP_NEAR | ZECLIP_LEFT},
    };
    for (const Case& c : cases) EXPECT_EQ(ZeCameraClipCodes(c.points, 2, nullptr), c.expected) << c.name;
}

// A point inside all six planes the set leaves is exactly a point with no clip code.
TEST_F(CameraTest, FrustumPlanesHoldWhatTheClipCodesLetThrough) {
    const ZeCamera camera = MakeCamera({5, 1, -3}, 0x0C00, 0xA000, 1.0f, 0.75f, 0.5f, 60.0f);
    ZeCameraSet(&camera);
    const ZeVec4* planes = ZeCameraGetFrustum();
    for (int i = 0; i < ZECAMERA_PLANE_COUNT; ++i)
        EXPECT_NEAR(planes[i].x * planes[i].x + planes[i].y * planes[i].y + planes[i].z * planes[i].z, 1.0f, 1e-4f);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> coordinate(-70.0f, 70.0f);
    int inside = 0;
    for (int trial = 0; trial < 5000; ++trial) {
        const ZeVec3 p = {coordinate(rng), coordinate(rng), coordinate(rng)};
        float nearest = INFINITY;
        bool in = true;
        for (int i = 0; i < ZECAMERA_PLANE_COUNT; ++i) {
            const float d = planes[i].x * p.x + planes[i].y * p.y + planes[i].z * p.z + planes[i].w;
            nearest = std::fmin(nearest, std::fabs(d));
            in = in && d >= 0.0f;
        }
        if (nearest < 1e-3f) continue;  // too close to a plane to call
        inside += in;
        EXPECT_EQ(in, ZeCameraClipCodes(&p, 1, nullptr) == 0) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(inside, 20);
    // The near plane faces along the view, through the point near units ahead.
    ExpectVecNear({planes[ZECAMERA_PLANE_NEAR].x, planes[ZECAMERA_PLANE_NEAR].y, planes[ZECAMERA_PLANE_NEAR].z},
                  {camera.matrix.m[2][0], camera.matrix.m[2][1], camera.matrix.m[2][2]});
}

TEST_F(CameraTest, ScreenToWorldUndoesToScreenAtEveryDepth) {
    const ZeCamera camera = MakeCamera({2, 3, -4}, 0x0600, 0x5000, 1.1f, 0.75f, 0.5f, 200.0f);
    ZeCameraSet(&camera);
    // Straight ahead lands on the screen's centre; up and right of it lands up (smaller y) and right.
    const ZeVec3 ahead = Transform({0, 0, 10}, camera.matrix);
    ExpectVecNear(ToScreen(ahead), {512, 384, ToScreen(ahead).z}, 1e-3f);
    const ZeVec3 upRight = ToScreen(Transform({1, 1, 10}, camera.matrix));
    EXPECT_GT(upRight.x, 512.0f);
    EXPECT_LT(upRight.y, 384.0f);
    // The near plane is depth 0 and the far plane depth 1.
    EXPECT_NEAR(ToScreen(Transform({0, 0, 0.5f}, camera.matrix)).z, 0.0f, 1e-5f);
    EXPECT_NEAR(ToScreen(Transform({0, 0, 200.0f}, camera.matrix)).z, 1.0f, 1e-5f);

    // Depth resolution falls with the square of the distance, so the far points are taken no deeper
    // than 90 of the 200.
    for (const ZeVec3 local : {ZeVec3{0, 0, 0.5f}, ZeVec3{-1, 2, 5}, ZeVec3{0, 0, 40}, ZeVec3{30, -10, 90}}) {
        const ZeVec3 world = Transform(local, camera.matrix);
        ZeVec3 screen = ToScreen(world), back;
        ZeCameraScreenToWorld(&back, &screen, 1);
        ExpectVecNear(back, world, 2e-3f * (1 + local.z));
    }

    // The four transforms of one point agree with each other.
    const ZeVec3 p = Transform({3, -1, 20}, camera.matrix);
    ZeVec3 view, clip, viewport, screen;
    ZeVec4 screen4, screenV4;
    const ZeVec4 p4 = {p.x, p.y, p.z, 1.0f};
    ZeCameraToView(&view, &p, 1, nullptr);
    ZeCameraToClip(&clip, &p, 1, nullptr);
    ZeCameraToViewport(&viewport, &p, 1, nullptr);
    ZeCameraToScreen(&screen, &p, 1, nullptr);
    ZeCameraToScreen4(&screen4, &p, 1, nullptr);
    ZeCameraToScreenV4(&screenV4, &p4, 1, nullptr);
    ExpectVecNear(view, {3, -1, 20}, 1e-3f);
    EXPECT_NEAR(clip.x, 3 / 20.0f * std::cos(0.55f) / std::sin(0.55f) * 0.75f, 1e-4f);
    ExpectVecNear(viewport, screen, 1e-3f);
    EXPECT_NEAR(screen4.w, 20.0f, 1e-3f);
    ExpectVecNear({screen4.x / screen4.w, screen4.y / screen4.w, screen4.z / screen4.w}, screen, 1e-3f);
    EXPECT_EQ(memcmp(&screen4, &screenV4, sizeof screen4), 0);
    // With an object matrix the points are taken to the world first; out may be the input.
    ZeMtx object = Identity();
    object.m[3][0] = 1.0f;
    ZeVec3 shifted = {p.x - 1.0f, p.y, p.z};
    ZeCameraToScreen(&shifted, &shifted, 1, &object);
    ExpectVecNear(shifted, screen, 1e-3f);
}

TEST_F(CameraTest, LookAtAndScreenRaysAimWhereTheScreenSays) {
    const ZeVec3 eye = {4, 5, 6}, target = {-3, 1, 20};
    ZeCamera camera = MakeCamera({0, 0, 0}, 0, 0, 1.0f, 0.75f, 0.5f, 100.0f);
    ZeCameraLookAt(&camera.matrix, &eye, &target);
    ZeCameraSet(&camera);
    ExpectVecNear(ToScreen(target), {512, 384, ToScreen(target).z}, 1e-2f);
    // The rows are orthonormal and right-up-forward is left-handed.
    const ZeMtx& m = camera.matrix;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float dot = m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
        }
    EXPECT_NEAR(m.m[0][1], 0.0f, 1e-6f);  // no roll: right stays level

    // The ray through the top-right corner (1, 1) reaches the screen's top-right pixel.
    ZeVec3 ray;
    ZeCameraScreenRay(&ray, 1.0f, 1.0f);
    ZeVec3 along;
    ZeVec3Scale(&along, &ray, 10.0f);
    ZeVec3Add(&along, &along, &eye);
    const ZeVec3 corner = ToScreen(along);
    EXPECT_NEAR(corner.x, 1024.0f, 1e-2f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-2f);

    // Looking straight down, or at the eye itself, still gives a usable matrix.
    ZeMtx down;
    const ZeVec3 below = {4, -5, 6};
    ZeCameraLookAt(&down, &eye, &below);
    ExpectVecNear({down.m[0][0], down.m[0][1], down.m[0][2]}, {1, 0, 0});
    ExpectVecNear({down.m[2][0], down.m[2][1], down.m[2][2]}, {0, -1, 0});
    ZeCameraLookAt(&down, &eye, &eye);
    ExpectVecNear({down.m[2][0], down.m[2][1], down.m[2][2]}, {0, 0, 1});
    ExpectVecNear({down.m[3][0], down.m[3][1], down.m[3][2]}, eye);
}

TEST_F(CameraTest, FaceOnAndFacingMatricesUseTheCameraAxes) {
    ZeCamera camera = MakeCamera({0, 10, 0}, 0x0800, 0x1000);
    ZeVec3 scale = {2, 2, 2};
    ZeMtxPreScale(&camera.matrix, &scale);  // the axes need not be unit length
    ZeCameraSet(&camera);
    const ZeVec3 point = {3, 4, 5};
    ZeVec3 right, up, centre;
    ZeCameraFaceOnAxes(&point, &right, &up, &centre);
    ExpectVecNear(centre, point, 0.0f);
    ExpectVecNear(right, {camera.matrix.m[0][0] / 2, camera.matrix.m[0][1] / 2, camera.matrix.m[0][2] / 2});
    ExpectVecNear(up, {camera.matrix.m[1][0] / 2, camera.matrix.m[1][1] / 2, camera.matrix.m[1][2] / 2});

    ZeMtx facing;
    ZeCameraFacingMtx(&facing, &point);
    ZeMtx expected = camera.matrix;
    const ZeVec3 half = {0.5f, 0.5f, 0.5f};
    ZeMtxPreScale(&expected, &half);
    ZeMtxTranslate(&expected, &point);
    ExpectMtxNear(facing, expected);

    // Towards the camera, level with the camera's up axis.
    ZeCameraFacingPointMtx(&facing, &point);
    const ZeVec3 forward = {facing.m[2][0], facing.m[2][1], facing.m[2][2]};
    EXPECT_NEAR(ZeVec3Dot(&forward, &up), 0.0f, 1e-5f);
    ZeVec3 toCamera;
    ZeVec3Sub(&toCamera, ZeCameraPosPtr(), &point);
    EXPECT_GT(ZeVec3Dot(&forward, &toCamera), 0.0f);
    ExpectVecNear({facing.m[1][0], facing.m[1][1], facing.m[1][2]}, up);
    ExpectVecNear({facing.m[3][0], facing.m[3][1], facing.m[3][2]}, point, 0.0f);
}

TEST_F(CameraTest, SphereVisibilityAgainstAGivenRecord) {
    const ZeCamera camera = MakeCamera({0, 0, 0});
    const float side = 10.0f / std::sqrt(2.0f);  // distance of (-10 - d, 0, 10) from the left plane per d
    struct Case {
        const char* name;
        ZeVec3 centre;
        float radius;
        int visible;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 10}, 1.0f, 1},
        {"behind", {0, 0, -5}, 1.0f, 0},
        {"behind but reaching past the near plane", {0, 0, -1}, 2.5f, 1},
        {"beyond far", {0, 0, 103}, 2.0f, 0},
        {"touching far", {0, 0, 101}, 2.0f, 1},
        {"just left of the view, reaching in", {-10 - 1.0f, 0, 10}, side / 10 * 1.0f + 0.01f, 1},
        {"left of the view", {-10 - 1.0f, 0, 10}, side / 10 * 1.0f - 0.01f, 0},
        {"below the view", {0, -30, 10}, 5.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ZeCameraSphereVisible(&c.centre, c.radius, &camera), c.visible) << c.name;
    // Without a record the current camera is asked; it looks the other way.
    const ZeCamera back = MakeCamera({0, 0, 0}, 0, 0x8000);
    ZeCameraSet(&back);
    const ZeVec3 ahead = {0, 0, 10};
    EXPECT_EQ(ZeCameraSphereVisible(&ahead, 1.0f, nullptr), 0);
    EXPECT_EQ(ZeCameraPointVisible(&ahead), 1);
}

TEST_F(CameraTest, TheSeventeenthPushIsRefusedAndRestoreBringsBackAnEntry) {
    for (int i = 1; i <= ZECAMERA_STACK_SIZE; ++i) {
        const ZeCamera camera = MakeCamera({float(i), 0, 0});
        ZeCameraSet(&camera);
        EXPECT_EQ(ZeCameraPush(), i);
    }
    const ZeCamera last = MakeCamera({99, 0, 0}, 0, 0x4000);
    ZeCameraSet(&last);
    EXPECT_EQ(ZeCameraPush(), -1);

    ZeMtx viewBefore;
    ZeCameraGetViewMtx(&viewBefore);
    for (int entry : {0, -3, 17, 100}) {
        ZeCameraRestore(entry);
        ZeMtx view;
        ZeCameraGetViewMtx(&view);
        EXPECT_EQ(memcmp(&view, &viewBefore, sizeof view), 0) << entry;
    }
    ZeCameraRestore(3);
    ZeVec3 position;
    ZeCameraGetPos(&position);
    ExpectVecNear(position, {3, 0, 0}, 0.0f);
    ZeMtx view;
    ZeCameraGetViewMtx(&view);
    EXPECT_NEAR(view.m[3][0], -3.0f, 1e-6f);
    const ZeVec3 ahead = {3, 0, 10}, aside = {99, 0, 10};
    EXPECT_EQ(ZeCameraClipCodes(&ahead, 1, nullptr), 0);
    EXPECT_NE(ZeCameraClipCodes(&aside, 1, nullptr), 0);

    ZeCameraStackReset();
    EXPECT_EQ(ZeCameraPush(), 1);
    ZeCameraRestore(2);
    ZeCameraGetPos(&position);
    ExpectVecNear(position, {3, 0, 0}, 0.0f);
}

// Mode 1 sees the world reflected in the mirror's XZ plane; other non-zero modes the plain view through
// the mirror, without the view scale.
TEST_F(CameraTest, MirrorModes) {
    ZeCamera camera = MakeCamera({0, 5, 0}, 0x0400, 0x1000);
    ZeCameraMirror block{};
    block.mode = 1;
    block.mirror = Identity();
    const ZeVec3 surface = {0, 1, 0};  // the mirror lies in the plane y = 1
    ZeMtxTranslate(&block.mirror, &surface);
    ZeCameraSetWithMirror(&camera, &block);
    const ZeVec3 p = {2, 3, 10}, reflected = {2, -1, 10};
    ZeVec3 mirrored;
    ZeCameraToView(&mirrored, &p, 1, nullptr);
    ZeMtx view, projection;
    ZeCameraGetViewMtx(&view);
    ZeCameraGetProjMtx(&projection);
    const ZeMtx viewProjA = FullProduct(FullProduct(view, projection), *ZeCameraGetScreenMtxA());
    ExpectMtxNear(block.viewProjViewport, viewProjA, 1e-2f);

    ZeCameraSet(&camera);
    ZeVec3 plain;
    ZeCameraToView(&plain, &reflected, 1, nullptr);
    ExpectVecNear(mirrored, plain);
    ZeCameraToView(&plain, &p, 1, nullptr);
    EXPECT_GT(std::fabs(plain.y - mirrored.y), 1.0f);

    camera.viewScale = {2, 2, 2};
    block.mode = 2;
    ZeCameraSetWithMirror(&camera, &block);
    ZeVec3 through;
    ZeCameraToView(&through, &p, 1, nullptr);
    ExpectVecNear(through, plain);
}

TEST_F(CameraTest, TheSelectedRecordTakesMatricesAndTheScreenAspect) {
    ZeCamera* fresh = ZeCameraNew();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->fov, 1.0f);
    EXPECT_EQ(fresh->aspect, 0.75f);
    EXPECT_EQ(fresh->nearPlane, 0.1f);
    EXPECT_EQ(fresh->farPlane, 1000.0f);
    ExpectVecNear(fresh->viewScale, {1, 1, 1}, 0.0f);
    ExpectMtxNear(fresh->matrix, Identity(), 0.0f);
    ZeCameraFree(fresh);
    ZeCameraFree(nullptr);

    // The default record: the identity until a matrix is written into it.
    ZeCameraSetCurrent(nullptr);
    ZeCamera current;
    ZeCameraGetCurrent(&current);
    ExpectMtxNear(current.matrix, Identity(), 0.0f);
    EXPECT_EQ(current.aspect, 0.75f);
    EXPECT_EQ(current.farPlane, 1000.0f);

    ZeCamera mine = MakeCamera({0, 0, 0});
    mine.aspect = 0.5f;
    ZeCameraSetCurrent(&mine);
    ZeMtx moved = Identity();
    moved.m[3][2] = -7.0f;
    ZeCameraSetMatrix(&moved.m[0][0]);
    EXPECT_EQ(mine.matrix.m[3][2], -7.0f);
    ZeVec3 position;
    ZeCameraGetPos(&position);
    ExpectVecNear(position, {0, 0, -7}, 0.0f);
    ZeMtx projection;
    ZeCameraGetProjMtx(&projection);
    EXPECT_NEAR(projection.m[0][0], 0.5f, 1e-6f);

    // Drawing to the screen again restores the screen's aspect in the selected record, for its next set.
    ZedxFw_SetRenderTargetTexture(ZE_TID_SCREEN, nullptr);
    EXPECT_EQ(mine.aspect, 0.75f);
    ZeCameraGetProjMtx(&projection);
    EXPECT_NEAR(projection.m[0][0], 0.5f, 1e-6f);
    ZeCameraSetMatrix(nullptr);
    ExpectMtxNear(mine.matrix, Identity(), 0.0f);
    ZeCameraGetProjMtx(&projection);
    EXPECT_NEAR(projection.m[0][0], 0.75f, 1e-6f);
    ZeCameraSetCurrent(nullptr);
}

TEST_F(CameraTest, TheSecondaryViewCullsWithoutTouchingTheCurrentMatrices) {
    const ZeCamera main = MakeCamera({0, 0, 0});
    ZeCameraSet(&main);
    ZeMtx viewBefore, viewProjBefore;
    ZeCameraGetViewMtx(&viewBefore);
    ZeCameraGetViewProjMtx(&viewProjBefore);
    // The secondary camera looks back along -z from z = 20.
    const ZeCamera other = MakeCamera({0, 0, 20}, 0, 0x8000, kPi / 2, 1.0f, 1.0f, 50.0f);
    ZeCameraSetSecondary(&other, 0);
    ZeMtx view, viewProj;
    ZeCameraGetViewMtx(&view);
    ZeCameraGetViewProjMtx(&viewProj);
    EXPECT_EQ(memcmp(&view, &viewBefore, sizeof view), 0);
    EXPECT_EQ(memcmp(&viewProj, &viewProjBefore, sizeof view), 0);

    const ZeVec3 behindMin = {-1, -1, -10}, behindMax = {1, 1, -8};  // behind the main camera
    float nearest = 0.0f;
    EXPECT_EQ(ZeCameraClipBox(&behindMin, &behindMax, nullptr, 0.0f, 0), 0);
    EXPECT_EQ(ZeCameraClipBoxAlt(&behindMin, &behindMax, nullptr, 1000.0f, 0, &nearest), 1);
    EXPECT_NEAR(nearest, 28.0f, 1e-3f);
    // Its far plane is the smaller of the call's and the record's.
    EXPECT_EQ(ZeCameraClipBoxAlt(&behindMin, &behindMax, nullptr, 25.0f, 0, nullptr), 0);
    const ZeVec3 farMin = {-1, -1, -40}, farMax = {1, 1, -35};
    EXPECT_EQ(ZeCameraClipBoxAlt(&farMin, &farMax, nullptr, 1000.0f, 0, nullptr), 0);
    // Straddling its near plane: partly in, or wholly in without the near code.
    const ZeVec3 nearMin = {-0.1f, -0.1f, 18}, nearMax = {0.1f, 0.1f, 19.5f};
    EXPECT_EQ(ZeCameraClipBoxAlt(&nearMin, &nearMax, nullptr, 1000.0f, 0, &nearest), 2);
    EXPECT_NEAR(nearest, 0.5f, 1e-4f);
    EXPECT_EQ(ZeCameraClipBoxAlt(&nearMin, &nearMax, nullptr, 1000.0f, ZECAMERA_ALT_NO_NEAR, nullptr), 1);
    // An object matrix moves the box first.
    ZeMtx aside = Identity();
    aside.m[3][0] = 100.0f;
    EXPECT_EQ(ZeCameraClipBoxAlt(&behindMin, &behindMax, &aside, 1000.0f, 0, nullptr), 0);
}

// What one run leaves (saved cameras, the alternate camera on, a secondary view, a selected record,
// clipping off, a kept point) is gone after the module reset: the next run starts as a fresh process.
TEST_F(CameraTest, TheModuleResetForgetsWhatARunLeft) {
    auto state = [] {
        ZeMtx view, proj;
        ZeCameraGetViewMtx(&view);
        ZeCameraGetProjMtx(&proj);
        std::vector<float> all(&view.m[0][0], &view.m[0][0] + 16);
        all.insert(all.end(), &proj.m[0][0], &proj.m[0][0] + 16);
        const ZeVec3 behind = {0, 0, -50};
        all.push_back(float(ZeCameraPointVisible(&behind)));
        return all;
    };
    ZeCameraModuleReset();
    const std::vector<float> fresh = state();

    ZeCamera selected = MakeCamera({5, 0, 0});
    ZeCameraSetCurrent(&selected);
    const ZeCamera a = MakeCamera({1, 0, 0}), b = MakeCamera({2, 0, 0}, 0, 0x4000);
    ZeCameraSet(&a);
    ZeCameraPush();
    ZeCameraPush();
    ZeCameraAltEnable(1);
    ZeCameraSetSecondary(&b, 0);
    ZeCameraSetClipping(0);
    const ZeVec3 point = {7, 8, 9};
    ZeCameraSetRefPoint(&point);

    ZeCameraModuleReset();
    EXPECT_EQ(state(), fresh);
    ZeCameraAltReapply(nullptr);  // the alternate camera is off: nothing is set
    EXPECT_EQ(state(), fresh);
    ZeCameraRestore(1);  // nothing was saved since
    EXPECT_EQ(state(), fresh);
    EXPECT_EQ(ZeCameraPush(), 1);
    ZeVec3 kept{1, 1, 1};
    ZeCameraGetRefPoint(&kept);
    ExpectVecNear(kept, {0, 0, 0}, 0.0f);
    // The matrix set goes to the default record again, not the one selected before the reset.
    ZeMtx moved;
    ZeMtxIdentity(&moved);
    moved.m[3][0] = 3.0f;
    ZeCameraSetMatrix(&moved.m[0][0]);
    EXPECT_EQ(selected.matrix.m[3][0], 5.0f);
    const ZeVec3 farAway = {1000, 0, 0};
    EXPECT_EQ(ZeCameraClipBox(&farAway, &farAway, nullptr, 100.0f, 0), 0) << "clipping is on";
    ZeCameraModuleReset();
}

TEST_F(CameraTest, TheAlternateCameraKeepsItsSavedRecord) {
    const ZeCamera a = MakeCamera({1, 0, 0}), b = MakeCamera({2, 0, 0});
    auto position = [] {
        ZeVec3 p;
        ZeCameraGetPos(&p);
        return p.x;
    };
    ZeCameraSet(&a);
    ZeCameraAltEnable(1);  // saves a
    EXPECT_EQ(position(), 1.0f);
    ZeCameraSet(&b);
    ZeCameraAltEnable(1);  // keeps b as the alternate record, sets a again
    EXPECT_EQ(position(), 1.0f);
    ZeCameraAltReapply(nullptr);
    EXPECT_EQ(position(), 2.0f);
    ZeCameraAltEnable(0);
    ZeCameraSet(&a);
    ZeCameraAltReapply(nullptr);
    EXPECT_EQ(position(), 1.0f);

    const ZeVec3 point = {7, 8, 9};
    ZeVec3 kept;
    ZeCameraSetRefPoint(&point);
    ZeCameraGetRefPoint(&kept);
    ExpectVecNear(kept, point, 0.0f);
}

TEST_F(CameraTest, ASavedStateLoadsBackWithItsMatricesAndTheDevicesTransforms) {
    const ZeCamera first = MakeCamera({1, 2, 3}, 0x0800, 0x2000, 1.2f, 0.75f, 0.5f, 300.0f);
    const ZeCamera second = MakeCamera({-4, 0, 9}, 0, 0x8000);
    ZeCameraSet(&first);
    ZeCameraState saved;
    ZeCameraStateSave(&saved);
    ZeMtx viewProj;
    ZeCameraGetViewProjMtx(&viewProj);
    const ZeMtx deviceView = DeviceTransform(D3DTS_VIEW);
    ZeCameraSet(&second);
    const uint32_t serial = ZeCameraSerial();
    ZeCameraStateLoad(&saved);
    EXPECT_NE(ZeCameraSerial(), serial);
    ZeMtx loaded;
    ZeCameraGetViewProjMtx(&loaded);
    EXPECT_EQ(memcmp(&loaded, &viewProj, sizeof loaded), 0);
    const ZeMtx nowView = DeviceTransform(D3DTS_VIEW);
    EXPECT_EQ(memcmp(&nowView, &deviceView, sizeof nowView), 0);
    ZeVec3 position;
    ZeCameraGetPos(&position);
    ExpectVecNear(position, {1, 2, 3});
    // A set of the same record after the load derives nothing new.
    const uint32_t afterLoad = ZeCameraSerial();
    ZeCameraSet(&first);
    EXPECT_EQ(ZeCameraSerial(), afterLoad);
}

}  // namespace
