// Camera rails from the fuzzer's bytes: a few socks' scene splines (any floats, NaN and infinities
// included) and a sock-block text, built in a bounded level buffer, then snapped, re-placed, moved along
// and aimed at. After the build the buffer past the rails is off limits to the address sanitizer, so the
// queries may read only what the build kept.
//
// Input layout: a byte, the sock count - 1 (mod 4); per sock a byte for its number (mod 32), a byte for
// its point count (mod 12), two bytes of the spline kinds present (bit k: kind k of SockSplinePrefixes)
// and a byte whose bit k gives kind k one point fewer; then the points of each present spline as floats
// (missing bytes read as 0); then a byte, the query count (mod 16), each query 4 floats; the rest is the
// level text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/core/zesanitize.h"
#include "engine/scene/zegscn.h"
#include "game/camera/socksys.h"
#include "game/camera/splinefollow.h"
#include "game/config/configlevel.h"

namespace {

constexpr int BUFFER_BYTES = 256 << 10;
constexpr int SCENE_BYTES = 64 << 10;
constexpr int MAX_SOCKS = 4;
constexpr int MAX_SPLINES = MAX_SOCKS * SOCK_SPLINE_KINDS;

uint8_t* s_buffer;
uint8_t* s_scene;

struct Reader {
    const uint8_t* p;
    size_t left;
    uint8_t Byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
    float Float() {
        float value = 0.0f;
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        memcpy(&value, bytes, 4);
        return value;
    }
};

// Carves from the scene area (all of it is arena memory).
template <class T>
T* Take(uint8_t** cursor, int count) {
    T* at = reinterpret_cast<T*>(*cursor);
    *cursor += (sizeof(T) * count + 15) & ~size_t(15);
    return at;
}

// A float as a small index (0 for what is not finite or not small).
int Index(float value, int modulus) {
    if (!(value > -1e6f && value < 1e6f)) return 0;
    return static_cast<int>(value) % modulus;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    s_buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
    s_scene = static_cast<uint8_t*>(ZE_ALLOC(SCENE_BYTES));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    ZeAsanUnpoison(s_buffer, BUFFER_BYTES);
    memset(s_scene, 0, SCENE_BYTES);
    uint8_t* sceneCursor = s_scene;
    ZeGScn* scene = Take<ZeGScn>(&sceneCursor, 1);
    ZeSpline* splines = Take<ZeSpline>(&sceneCursor, MAX_SPLINES);
    int splineCount = 0;
    const int socks = in.Byte() % MAX_SOCKS + 1;
    for (int s = 0; s < socks; ++s) {
        const int number = in.Byte() % SOCK_COUNT;
        const int points = in.Byte() % 12;
        const int kinds = in.Byte() | in.Byte() << 8;
        const int shorter = in.Byte();
        for (int k = 0; k < SOCK_SPLINE_KINDS; ++k) {
            if (!(kinds & (1 << k))) continue;
            const int count = (k < 8 && (shorter & (1 << k)) && points) ? points - 1 : points;
            char* name = Take<char>(&sceneCursor, 32);
            snprintf(name, 32, "%s%.2i", SockSplinePrefixes[k], number);
            float* xyz = Take<float>(&sceneCursor, count * 3);
            for (int i = 0; i < count * 3; ++i) xyz[i] = in.Float();
            ZeSpline& spline = splines[splineCount++];
            spline.count = static_cast<uint16_t>(count);
            spline.stride = 12;
            spline.name = name;
            spline.points = count ? reinterpret_cast<uint8_t*>(xyz) : nullptr;
        }
    }
    scene->splines = splines;
    scene->splineCount = splineCount;
    const int queries = in.Byte() % 16;
    float query[16][4];
    for (int q = 0; q < queries; ++q)
        for (float& value : query[q]) value = in.Float();
    const char* text = reinterpret_cast<const char*>(in.p);
    const int textLength = static_cast<int>(in.left);

    uint8_t* cursor = s_buffer;
    uint8_t* end = s_buffer + BUFFER_BYTES;
    SockSys* rails = SockSysCreate(&cursor, end, scene);
    if (!rails) return 0;
    SockSysReadBlocks(rails, ConfigTextRange(text, textLength), SockPlayTypeKeys);
    SockSysBuildInfo(rails, &cursor, end);
    ZeAsanPoison(cursor, size_t(end - cursor));

    SockPos positions[16];
    SockRailListClear();
    for (int q = 0; q < queries; ++q) {
        SockPos& position = positions[q];
        const int sock = Index(query[q][3], 40);
        SockSnap(rails, &position, sock, Index(query[q][0], 80), query[q][1]);
        SockMoveAlong(rails, &position, query[q][2], &position);
        SockDistanceAlong(rails, &position);
        const ZeVec3 point = {query[q][0], query[q][1], query[q][2]};
        SockPosUpdate(rails, &point, sock, Index(query[q][1], 80), &position);
        SockRailListAdd(&position);
        if (const Sock* record = SockGet(rails, position.sock)) SockSegmentLerp(record, &position, nullptr);
    }
    for (int q = 0; q + 1 < queries; q += 2) {
        const ZeVec3 targets[2] = {{query[q][0], query[q][1], query[q][2]},
                                   {query[q + 1][0], query[q + 1][1], query[q][3]}};
        const ZeVec3 eye = {query[q + 1][1], query[q + 1][2], query[q + 1][3]};
        SockPos camera{};
        camera.sock = -1;
        SockCameraResult result;
        SockCameraTarget(rails, &eye, q & 2, targets, targets, 1 + (q & 1), &camera, &result);
    }
    for (int i = 0; i < splineCount; ++i) {
        SplineFollower follower;
        SplineFollowerStart(&follower, &splines[i], queries ? query[0][0] : 0.0f, i & 1);
        SplineFollowerAdvance(&follower, queries ? query[0][1] : 1.0f);
        ZeVec3 point;
        int32_t yaw;
        SplinePointAt(&splines[i], queries ? query[0][2] : 0.5f, &point, &yaw, 0, 0);
    }
    SockRailListClear();
    return 0;
}
