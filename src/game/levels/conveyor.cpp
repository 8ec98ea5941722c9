// Level 66's conveyor (see conveyor.h).
#include "game/levels/conveyor.h"

#include <cmath>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/scene/zespecial.h"
#include "game/levels/levelcontent.h"
#include "game/levels/storyhelpers.h"
#include "game/world/gameflow.h"

// Carries items along a spline by keeping one distance per item and turning it into a position
// only when drawing. ConveyorInit finds the spline and measures it, and ConveyorUpdate advances
// the distances, drops those at the end and adds new ones at 0. ConveyorDraw places the item
// special at each. Without a usable spline, update and draw do nothing.
int32_t ConveyorWord;

namespace {

struct ConveyorState {
    const ZeSpline* spline;
    float length;
    ZeSpecial item;
    float distances[CONVEYOR_ITEMS];
    int count;
    float sinceLast;
    uint8_t fullReported;
};
ConveyorState s;

// Adds up the straight pieces between neighbouring points, the same measure that PointAt walks. A
// null spline gives 0.
float SplineLength(const ZeSpline* spline) {
    float length = 0.0f;
    for (int i = 1; spline && i < spline->count; ++i) {
        const ZeVec3 a = ZeSplinePoint(spline, i - 1), b = ZeSplinePoint(spline, i);
        length += ZeVec3Dist(&a, &b, nullptr);
    }
    return length;
}

// The point at a distance along the spline's polyline.
ZeVec3 PointAt(const ZeSpline* spline, float distance) {
    // The spline must not be null. With pieces of 3 and 4 units, a distance of 5 leaves 2 for the
    // second piece, so t is 0.5.
    ZeVec3 a = ZeSplinePoint(spline, 0);
    for (int i = 1; i < spline->count; ++i) {
        const ZeVec3 b = ZeSplinePoint(spline, i);
        const float span = ZeVec3Dist(&a, &b, nullptr);
        if (distance <= span && span > 0.0f) {
            const float t = distance / span;
            return ZeVec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        }
        distance -= span;
        a = b;
    }
    return a;
}

}  // namespace

void ConveyorClear() {
    memset(&s, 0, sizeof s);
    ConveyorWord = 0;
}

void ConveyorInit() {
    ConveyorClear();
    s.spline = WorldInfo && WorldInfo->scene ? ZeSplineFind(WorldInfo->scene, StoryContent.level66Spline) : nullptr;
    if (s.spline && (s.spline->count < 2 || !s.spline->points)) s.spline = nullptr;
    s.length = SplineLength(s.spline);
    SpecialFind(StoryContent.level66Item, &s.item);
}

void ConveyorReset() {
    s.count = 0;
    s.sinceLast = 0.0f;
}

void ConveyorUpdate() {
    if (!s.spline || ConveyorWord == CONVEYOR_STANDS) return;
    const float step = StoryContent.level66Speed * FrameTime;
    int kept = 0;
    for (int i = 0; i < s.count; ++i) {
        const float distance = s.distances[i] + step;
        // The kept distances close up in place; kept never passes i, so no unread entry is
        // overwritten.
        if (distance < s.length) s.distances[kept++] = distance;
    }
    s.count = kept;
    s.sinceLast += FrameTime;
    if (s.sinceLast < StoryContent.level66Interval) return;
    // The interval restarts even when the belt is full, so the next try comes one interval later.
    s.sinceLast = 0.0f;
    if (s.count >= CONVEYOR_ITEMS) {
        if (!s.fullReported) ZE_WARNING("ConveyorUpdate - all %d items ride the belt; no more joins", CONVEYOR_ITEMS);
        s.fullReported = 1;
        return;
    }
    s.distances[s.count++] = 0.0f;
}

void ConveyorDraw() {
    if (!s.spline || !ZeSpecialValid(&s.item)) return;
    for (int i = 0; i < s.count; ++i) {
        const ZeVec3 at = PointAt(s.spline, s.distances[i]);
        ZeMtx matrix;
        ZeMtxIdentity(&matrix);
        matrix.m[3][0] = at.x, matrix.m[3][1] = at.y, matrix.m[3][2] = at.z;
        ZeSpecialDraw(&s.item, &matrix);
    }
}

int ConveyorItemCount() { return s.count; }

float ConveyorItemDistance(int item) { return item >= 0 && item < s.count ? s.distances[item] : -1.0f; }
