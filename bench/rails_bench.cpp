// The game camera and its rails on their hot paths: the camera's frame in rails mode (2 players and 16
// positions on rails among 32 socks), the nearest position of an object moving along a rail and the full
// search of 32 socks of 64 points, the rails' build inside a level load, and the spline followers.
// Goals: the camera's frame under 10 us, a moving position under 0.3 us, a full search under 20 us, a build
// of 32 socks of 64 points under 2 ms, a follower's advance under 50 ns, a point of a 64-point spline
// under 1 us.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "actors/gameobject.h"
#include "bench_device.h"
#include "bench_splines.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/scene/zegscn.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/camera/splinefollow.h"
#include "game/world/gameflow.h"

namespace {

constexpr int SOCKS = 32;
constexpr int POINTS = 64;
constexpr float STEP = 2.0f;
constexpr float SPACING = 10.0f;  // between the socks in z
constexpr int RAIL_BYTES = 1 << 20;
constexpr int POSITIONS = 16;

// A scene of 32 straight socks along x, made in the arena as a loaded scene's splines are.
std::vector<BenchSpline> SockSplines() {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    std::vector<BenchSpline> splines;
    for (int n = 0; n < SOCKS; ++n) BenchSockSplines(n, POINTS, STEP, SPACING * float(n), 0.3f, &splines);
    return splines;
}

struct RailScene {
    RailScene() : splines(SockSplines()), scene(splines.scene) {
        rails = static_cast<uint8_t*>(ZE_ALLOC(RAIL_BYTES));
    }
    ~RailScene() { ZE_FREE(rails); }
    SockSys* Build() {
        uint8_t* cursor = rails;
        SockSys* built = SockSysCreate(&cursor, rails + RAIL_BYTES, scene);
        SockSysBuildInfo(built, &cursor, rails + RAIL_BYTES);
        return built;
    }
    BenchSplineScene splines;
    ZeGScn* scene;
    uint8_t* rails;
};

RailScene& Scene() {
    static RailScene scene;
    return scene;
}

void BM_RailsCreateAndBuild(benchmark::State& state) {
    RailScene& scene = Scene();
    for (auto _ : state) benchmark::DoNotOptimize(scene.Build());
}
BENCHMARK(BM_RailsCreateAndBuild);

// An object walking sock 5 at 5 units a second, 60 frames a second.
void BM_SockPosUpdateMoving(benchmark::State& state) {
    SockSys* rails = Scene().Build();
    SockPos position{};
    position.sock = -1;
    float x = 1.0f;
    for (auto _ : state) {
        x += 5.0f / 60.0f;
        if (x > STEP * (POINTS - 1) - 1.0f) x = 1.0f;
        const ZeVec3 point = {x, 1.0f, SPACING * 5};
        SockPosUpdate(rails, &point, position.sock, position.segment, &position);
    }
    if (position.sock != 5) state.SkipWithError("off the rail");
}
BENCHMARK(BM_SockPosUpdateMoving);

// A point on the last sock's last segment with no current sock: every sock's box is tried and the one
// holding it searched in full.
void BM_SockPosUpdateFullSearch(benchmark::State& state) {
    SockSys* rails = Scene().Build();
    SockPos position{};
    const ZeVec3 point = {STEP * (POINTS - 1.5f), 1.0f, SPACING * (SOCKS - 1)};
    for (auto _ : state) SockPosUpdate(rails, &point, -1, 0, &position);
    if (position.sock != SOCKS - 1) state.SkipWithError("not found");
}
BENCHMARK(BM_SockPosUpdateFullSearch);

void BM_SplineFollowerAdvance(benchmark::State& state) {
    RailScene& scene = Scene();
    SplineFollower follower;
    SplineFollowerStart(&follower, scene.scene->splines.get(), 0.0f, 1);
    for (auto _ : state) {
        SplineFollowerAdvance(&follower, 5.0f / 60.0f);
        benchmark::DoNotOptimize(follower.point);
    }
}
BENCHMARK(BM_SplineFollowerAdvance);

void BM_SplinePointAt(benchmark::State& state) {
    const ZeSpline* spline = Scene().scene->splines.get();
    float fraction = 0.0f;
    ZeVec3 point;
    int32_t yaw;
    for (auto _ : state) {
        fraction += 0.013f;
        if (fraction > 1.0f) fraction -= 1.0f;
        SplinePointAt(spline, fraction, &point, &yaw, 0, 0);
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_SplinePointAt);

// The camera's frame in rails mode: two players walking sock 0 and 14 more objects on it, kept on the
// rails as the characters code keeps them.
void BM_GameCameraUpdateRails(benchmark::State& state) {
    BenchNullDeviceStart();
    GameFlowReset();
    WorldsReset();
    WorldSetLevel(&WorldA, 1);
    WorldInfo = &WorldA;
    CurrentLevel = 1;
    WorldFade = 1.0f;
    FrameTime = 1.0f / 60.0f;
    WorldA.rails = Scene().Build();
    static GameObject objects[POSITIONS];
    for (int i = 0; i < POSITIONS; ++i) {
        objects[i] = GameObject{};
        objects[i].stateFlags = GOS_USED | (i < 2 ? uint32_t(GOS_PLAYER) : 0u);
        objects[i].flagsA = GOA_UPDATE_SOCK_POS;
        objects[i].height = 1.0f;
        objects[i].pos = {10.0f + 3.0f * float(i), 1.0f, 0.0f};
        SockPosUpdate(WorldA.rails, &objects[i].pos, -1, 0, &objects[i].railPos);
    }
    PlayerSlots[0] = &objects[0];
    PlayerSlots[1] = &objects[1];
    GameObjectTable = objects;
    GameObjectsUsed = POSITIONS;
    CameraModuleReset(0, 0);
    GameCameraStartup();
    GameCameraUpdate(GameCamera, &objects[0]);
    for (auto _ : state) GameCameraUpdate(GameCamera, &objects[0]);
    if (GameCamera->mode != CAMERA_MODE_RAILS || GameCamera->railPos.sock != 0) state.SkipWithError("not on rails");
    ZeCameraSetCurrent(nullptr);
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    GameObjectTable = nullptr;
    GameObjectsUsed = 0;
    WorldsReset();
    ZeD3DCoreRelease();
}
BENCHMARK(BM_GameCameraUpdateRails);

}  // namespace

BENCHMARK_MAIN();
