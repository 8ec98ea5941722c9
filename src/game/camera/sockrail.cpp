// Positions on the rails (snap, nearest position, moving along) and the rails' camera target.
#include <cmath>

#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/scene/zespecial.h"
#include "game/camera/socksys.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"

namespace {

// A point counts as inside a box in x and z within this margin, so that a rail whose corners line up
// vertically still holds the points on it.
constexpr float SOCK_REACH_MARGIN = 0.05f;
// The local search looks this many segments either side of the current one before searching every sock.
constexpr int SOCK_LOCAL_SEGMENTS = 2;
// The look direction of a sock without a look spline turns this far from the rail's facing (30 degrees).
constexpr int SOCK_LOOK_YAW_TURN = 5461;
// The clearance probe starts this far above the eye and looks this far down.
constexpr float SOCK_PROBE_RISE = 5.0f;
constexpr float SOCK_PROBE_RANGE = 100.0f;

// Borrowed pointers, not copies: a listed position must stay alive, and keep its address, until
// the list is cleared, because SockCameraTarget reads through it.
const SockPos* s_railList[SOCK_RAIL_LIST_SIZE];
int s_railCount;
// Latch that keeps a full list from reporting an error on each refused add; an add that leaves a
// free slot arms it again.
int s_railListFullReported;

// A sock of 5 points has segments 0 to 3; looped, it also has segment 4, which closes the rail
// from point 4 back to point 0.
int SegmentsUsed(const Sock* sock) { return sock->segmentCount + (sock->looped ? 1 : 0); }

// The point at fraction between points i and j of a spline.
ZeVec3 SplineLerp(const ZeSpline* spline, int i, int j, float fraction) {
    const ZeVec3 p = ZeSplinePoint(spline, i), q = ZeSplinePoint(spline, j);
    return {p.x + (q.x - p.x) * fraction, p.y + (q.y - p.y) * fraction, p.z + (q.z - p.z) * fraction};
}

// Neither the spline nor the indices are checked here, so the caller must know that this kind
// exists on the sock and that both indices are in range. Taking nextSegment from the position, not
// segment + 1, is what makes the closing segment of a loop work.
ZeVec3 PositionSplinePoint(const Sock* sock, int kind, const SockPos* position) {
    return SplineLerp(sock->splines[kind], position->segment, position->nextSegment, position->fraction);
}

// Interpolates through the signed difference, so a step across the wrap of the 16-bit circle stays
// small. From 65000 with a difference of 2000, half way is 66000, which the cast wraps to 464.
uint16_t AngleLerp(uint16_t a, uint16_t b, float fraction) {
    return static_cast<uint16_t>(a + static_cast<int>(ZeAngleDiff(b, a) * fraction));
}

// The unit direction of a pitch and yaw in the camera's convention (yaw 0 along +z, pitch down positive).
ZeVec3 AngleDirection(int pitch, int yaw) {
    const float cp = ZeCos(pitch);
    return {cp * ZeSin(yaw), -ZeSin(pitch), cp * ZeCos(yaw)};
}

// Height is left out, so a point far above or below the rail still counts as on it. A NaN
// coordinate fails the comparisons and is held by no box.
bool BoxHoldsXZ(const ZeVec3& boxMin, const ZeVec3& boxMax, const ZeVec3& p) {
    return p.x >= boxMin.x - SOCK_REACH_MARGIN && p.x <= boxMax.x + SOCK_REACH_MARGIN &&
           p.z >= boxMin.z - SOCK_REACH_MARGIN && p.z <= boxMax.z + SOCK_REACH_MARGIN;
}

// The projection of p on a segment's mid line as a fraction of it, unclamped (0 for a line of no length).
float MidLineProjection(const SockSegment& segment, const ZeVec3& p) {
    // On a line from x = 0 to x = 10, a point at x = 4 gives 40 / 100 = 0.4 and one at x = -5
    // gives -0.5. Callers use the values outside 0 to 1 to tell that the point lies before or past
    // the segment.
    ZeVec3 line, offset;
    ZeVec3Sub(&line, &segment.midEnd, &segment.midStart);
    ZeVec3Sub(&offset, &p, &segment.midStart);
    const float lengthSqr = ZeVec3Dot(&line, &line);
    return lengthSqr > 0.0f ? ZeVec3Dot(&offset, &line) / lengthSqr : 0.0f;
}

// Running best of a search. The infinite distance lets the first candidate win, and a sock still
// at -1 afterwards means that no segment's box held the point.
struct NearestSegment {
    int sock = -1;
    int segment = -1;
    float distanceSqr = INFINITY;
};

// abreast: only a segment the point lies abreast of (its projection within the segment) counts.
void SegmentConsider(const Sock* sock, int n, int i, const ZeVec3& p, bool abreast, NearestSegment* best) {
    const SockSegment& segment = sock->segments[i];
    if (!BoxHoldsXZ(segment.boxMin, segment.boxMax, p)) return;
    if (abreast) {
        const float t = MidLineProjection(segment, p);
        // Written as a negated range test so that a NaN projection is rejected too.
        if (!(t >= 0.0f && t <= 1.0f)) return;
    }
    const float d = ZeSegmentDistSqr(&segment.midStart, &segment.midEnd, &p);
    // Strictly less, so on a tie the segment considered first stays the best.
    if (d < best->distanceSqr) *best = {n, i, d};
}

}  // namespace

// The gate for the position functions: a record that comes back is switched on and has its
// segments, so callers may index them without a further test. A sock number of -1, the mark for
// "not on a rail", gives null here like any other number out of range.
Sock* SockGet(const SockSys* rails, int sock) {
    if (!rails || !rails->socks || sock < 0 || sock >= SOCK_COUNT) return nullptr;
    Sock* record = &rails->socks[sock];
    return record->enabled && record->segments ? record : nullptr;
}

// Looks at the switch alone. Between SockSysCreate and SockSysBuildInfo this can give 1 for a sock
// that SockGet still refuses, since its segments are not there yet.
int SockIsEnabled(const SockSys* rails, int sock) {
    if (!rails || !rails->socks || sock < 0 || sock >= SOCK_COUNT) return 0;
    return rails->socks[sock].enabled ? 1 : 0;
}

void SockEnable(SockSys* rails, int sock) {
    if (!rails || !rails->socks || sock < 0 || sock >= SOCK_COUNT) return;
    Sock& record = rails->socks[sock];
    // An unbuilt sock has no segments to stand on and cannot be switched on. Leaving early when it
    // is on already keeps enabledCount equal to the number of enabled socks.
    if (!record.built || record.enabled) return;
    record.enabled = 1;
    ++rails->enabledCount;
}

// Switches the sock off but keeps its splines, tables and segments, so SockEnable can bring it
// back without a rebuild. Before the sock is built this does nothing.
void SockDisable(SockSys* rails, int sock) {
    if (!rails || !rails->socks || sock < 0 || sock >= SOCK_COUNT) return;
    Sock& record = rails->socks[sock];
    if (!record.built || !record.enabled) return;
    record.enabled = 0;
    --rails->enabledCount;
}

// With sock at -1, a SockPosUpdate that starts from this state finds no current sock, skips the
// local window and searches all the rails.
void SockFollowReset(CharacterControl* control) {
    if (!control) return;
    control->railState.sock = -1;
    control->railState.valid = 0;
}

float SockRailSpeed(const SockSys* rails, int sock) {
    const Sock* record = SockGet(rails, sock);
    return record ? record->currentSpeed : 0.0f;
}

// Puts a position at a given place and refills what derives from it: next segment, rail point, mid
// point and angles. When the sock is off or unknown, sock becomes -1 and the other fields keep
// their old values, so readers must test sock first.
void SockSnap(const SockSys* rails, SockPos* position, int sock, int segment, float fraction) {
    if (!position) return;
    position->sock = -1;
    const Sock* record = SockGet(rails, sock);
    if (!record) return;
    const int count = record->segmentCount;
    // With a segmentCount of 4, an open sock turns segment 4 or more into 3. A looped one keeps 4,
    // its closing segment, and turns 5 or more into 0.
    if (segment > count || (segment == count && !record->looped)) segment = record->looped ? 0 : count - 1;
    if (segment < 0) segment = 0;
    // The negated test sends NaN to 0 along with negative fractions.
    if (!(fraction > 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    const int next = segment == count ? 0 : segment + 1;
    position->sock = static_cast<int8_t>(sock);
    position->segment = static_cast<int16_t>(segment);
    position->nextSegment = static_cast<int16_t>(next);
    position->fraction = fraction;
    position->valid = 1;
    // The same bit numbering as disjointMask. The shift is in range because SockGet has already
    // bounded the sock number.
    position->sockBit = 1u << sock;
    // Must come after segment, nextSegment and fraction are stored, as both lookups below read
    // them from the position.
    const ZeVec3 rail = PositionSplinePoint(record, SOCK_SPLINE_CAMERA, position);
    position->rail[0] = rail.x;
    position->rail[1] = rail.y;
    position->rail[2] = rail.z;
    ZeVec3 mid;
    SockSegmentLerp(record, position, &mid);
    position->mid[0] = mid.x;
    position->mid[1] = mid.y;
    position->mid[2] = mid.z;
    // The tables hold two values per point, pitch then yaw, hence the factor 2 in the index.
    // Without a mid spline there is no mid table and the camera spline's facing serves instead.
    const uint16_t* angles = record->midAngles ? record->midAngles : record->cameraAngles;
    position->angles[0] = AngleLerp(angles[2 * segment], angles[2 * next], fraction);
    position->angles[1] = AngleLerp(angles[2 * segment + 1], angles[2 * next + 1], fraction);
    // EyeCandidate adds angles[3] to the yaw, so a snap also drops any extra turn the position
    // carried.
    position->angles[2] = 0;
    position->angles[3] = 0;
}

const ZeVec3* SockSegmentLerp(const Sock* sock, const SockPos* position, ZeVec3* out) {
    // With no out, the result lands in this one shared vector, and the next such call overwrites
    // it: copy it before calling again.
    static ZeVec3 scratch;
    if (!out) out = &scratch;
    *out = {0.0f, 0.0f, 0.0f};
    if (!sock || !sock->segments || !position) return out;
    const int points = sock->segmentCount + 1;
    // Indices are checked against the points, not the segments, because nextSegment may name the
    // last point. A position out of range yields the zero vector set above.
    if (position->segment < 0 || position->segment >= points || position->nextSegment < 0 ||
        position->nextSegment >= points)
        return out;
    if (sock->splines[SOCK_SPLINE_MID]) {
        *out = PositionSplinePoint(sock, SOCK_SPLINE_MID, position);
    } else {
        // Without a mid spline the line runs between the averaged corners. The segment holds both
        // of its ends, so nextSegment plays no part here, not even on the closing segment.
        const ZeVec3& p = sock->segments[position->segment].midStart;
        const ZeVec3& q = sock->segments[position->segment].midEnd;
        *out = {p.x + (q.x - p.x) * position->fraction, p.y + (q.y - p.y) * position->fraction,
                p.z + (q.z - p.z) * position->fraction};
    }
    return out;
}

// Finds the rail place nearest to a point in two stages: first a window of segments around the
// last known one, then, if that gives nothing, all enabled socks. Passing the previous sock and
// segment keeps a moving point on its rail where rails overlap.
void SockPosUpdate(const SockSys* rails, const ZeVec3* point, int sock, int segment, SockPos* out) {
    if (!out) return;
    NearestSegment best;
    if (!point || !rails || !rails->socks) {
        out->sock = -1;
        return;
    }
    const ZeVec3& p = *point;
    if (const Sock* current = SockGet(rails, sock)) {
        const int used = SegmentsUsed(current);
        // At most 5 segments, and no more than the sock has, so that a wrapping window on a short
        // loop does not visit a segment twice.
        const int span = 2 * SOCK_LOCAL_SEGMENTS + 1 < used ? 2 * SOCK_LOCAL_SEGMENTS + 1 : used;
        // A looped sock's window wraps; an open sock's stays inside it. A point abreast of none of the
        // window's segments may be nearer another part of the rails: the full search decides.
        int first = segment - SOCK_LOCAL_SEGMENTS;
        // With 10 segments and segment 9, first would be 7; it is pulled back to 5, so the window
        // is 5 to 9. At segment 0 it is raised from -2 to 0.
        if (!current->looped) first = first < 0 ? 0 : first > used - span ? used - span : first;
        // The double modulo turns a negative index into a valid one: with 10 segments, -2 % 10 is
        // -2, and adding 10 gives 8.
        for (int k = 0; k < span; ++k)
            SegmentConsider(current, sock, (((first + k) % used) + used) % used, p, true, &best);
    }
    if (best.sock < 0) {
        for (int n = 0; n < SOCK_COUNT; ++n) {
            const Sock* record = SockGet(rails, n);
            // The box round the whole sock is tested first, so the segments of a distant rail are
            // not visited. In this stage a point beyond a segment's end still counts, by its
            // distance.
            if (!record || !BoxHoldsXZ(record->boxMin, record->boxMax, p)) continue;
            for (int i = 0; i < SegmentsUsed(record); ++i) SegmentConsider(record, n, i, p, false, &best);
        }
    }
    if (best.sock < 0) {
        out->sock = -1;
        return;
    }
    // The projection may fall outside 0 to 1 after the full search; SockSnap clamps it to the
    // segment's end.
    const float t = MidLineProjection(rails->socks[best.sock].segments[best.segment], p);
    SockSnap(rails, out, best.sock, best.segment, t);
}

float SockDistanceAlong(const SockSys* rails, const SockPos* position) {
    const Sock* record = position ? SockGet(rails, position->sock) : nullptr;
    if (!record || position->segment < 0 || position->segment >= SegmentsUsed(record)) return 0.0f;
    const SockSegment& segment = record->segments[position->segment];
    // A segment that starts at 12 with length 4 gives 13 at fraction 0.25. The 0 returned for a
    // position off the rails equals the rail's start, so callers that care must test sock
    // themselves.
    return segment.distanceAlong + position->fraction * segment.length;
}

// Turns the position into a distance from the rail's start, adds the step and turns the sum back
// into segment and fraction. The position is read completely before the result is written, so both
// may be the same object.
void SockMoveAlong(const SockSys* rails, const SockPos* position, float distance, SockPos* result) {
    if (!result) return;
    const Sock* record = position ? SockGet(rails, position->sock) : nullptr;
    if (!record) {
        result->sock = -1;
        return;
    }
    const int sock = position->sock;
    const int used = SegmentsUsed(record);
    const SockSegment* segments = record->segments;
    const float railLength = segments[used - 1].distanceAlong + segments[used - 1].length;
    float along = SockDistanceAlong(rails, position) + distance;
    if (record->looped && railLength > 0.0f) {
        // fmod keeps the sign of its first argument, hence the correction. On a loop of length
        // 100, 95 + 10 gives 5, and 3 - 10 gives -7, which becomes 93.
        along = std::fmod(along, railLength);
        if (along < 0.0f) along += railLength;
    }
    if (!(along > 0.0f)) along = 0.0f;
    if (along > railLength) along = railLength;
    // The last segment that starts at or before the distance.
    int low = 0, high = used - 1;
    // Segment low starts at or before the distance throughout, as segment 0 starts at 0. The
    // middle is rounded up, or low = middle would not advance when two are left. With starts 0,
    // 10, 20, 30 and a distance of 25 the search ends on 2.
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (segments[middle].distanceAlong <= along)
            low = middle;
        else
            high = middle - 1;
    }
    const SockSegment& segment = segments[low];
    const float fraction = segment.length > 0.0f ? (along - segment.distanceAlong) / segment.length : 0.0f;
    SockSnap(rails, result, sock, low, fraction);
}

// Gives the two sides of the rail at a position. On a return of 0 both outputs are left as they
// were; either may be null when not wanted.
int SockSpanAt(const SockSys* rails, const SockPos* position, ZeVec3* a, ZeVec3* b) {
    const Sock* record = position ? SockGet(rails, position->sock) : nullptr;
    const int points = record ? record->segmentCount + 1 : 0;
    if (!record || position->segment < 0 || position->segment >= points || position->nextSegment < 0 ||
        position->nextSegment >= points)
        return 0;
    if (a) *a = PositionSplinePoint(record, SOCK_SPLINE_A, position);
    if (b) *b = PositionSplinePoint(record, SOCK_SPLINE_B, position);
    return 1;
}

// Pushes a point back between the ends of an open rail and between its sides, changing it in
// place. The return value says that the position was on a rail, not that the point moved; moved
// tells by how much, and is zero on failure.
int SockHoldInside(const SockSys* rails, const SockPos* position, float margin, ZeVec3* point, ZeVec3* moved) {
    if (moved) *moved = {0.0f, 0.0f, 0.0f};
    const Sock* record = position ? SockGet(rails, position->sock) : nullptr;
    if (!record || !point || position->segment < 0 || position->segment >= SegmentsUsed(record)) return 0;
    const ZeVec3 before = *point;
    const SockSegment& segment = record->segments[position->segment];
    float t = MidLineProjection(segment, *point);
    // Along: an open sock begins at its first segment's start and ends at its last segment's end.
    const bool beforeStart = position->segment == 0 && t < 0.0f;
    const bool pastEnd = position->segment == SegmentsUsed(record) - 1 && t > 1.0f;
    if (!record->looped && (beforeStart || pastEnd)) {
        const float end = beforeStart ? 0.0f : 1.0f;
        ZeVec3 line;
        ZeVec3Sub(&line, &segment.midEnd, &segment.midStart);
        ZeVec3Scale(&line, &line, end - t);
        ZeVec3Add(point, point, &line);
        t = end;
    }
    // Across: between the a and b splines at the point's place, seen from above.
    SockPos place;
    SockSnap(rails, &place, position->sock, position->segment, t);
    ZeVec3 a, b;
    SockSpanAt(rails, &place, &a, &b);
    const float acrossX = b.x - a.x, acrossZ = b.z - a.z;
    const float span = std::sqrt(acrossX * acrossX + acrossZ * acrossZ);
    if (span > 0.0f) {
        const float from = ((point->x - a.x) * acrossX + (point->z - a.z) * acrossZ) / span;
        // The margin is cut to half the width so the two limits cannot cross. With a width of 4
        // and a margin of 3, the point is held at the middle, 2 from either side.
        const float inner = margin < span / 2.0f ? margin : span / 2.0f;
        const float held = from < inner ? inner : from > span - inner ? span - inner : from;
        // Width 10, margin 1 and a point at 12 give held = 9, a shift of -3 along the a to b
        // direction. Height is not touched here.
        point->x += (held - from) * acrossX / span;
        point->z += (held - from) * acrossZ / span;
    }
    if (moved) ZeVec3Sub(moved, point, &before);
    return 1;
}

// Resets the count and leaves the old pointers in place; they are not read, since readers stop at
// s_railCount.
void SockRailListClear() { s_railCount = 0; }

// Adds without looking for duplicates: a position listed twice weighs double in SockCameraTarget's
// average. It must not be null, as that function dereferences the entries.
int SockRailListAdd(const SockPos* position) {
    if (s_railCount >= SOCK_RAIL_LIST_SIZE) {
        if (!s_railListFullReported) {
            ZE_ERROR("SockRailListAdd - the %d positions on rails are taken", SOCK_RAIL_LIST_SIZE);
            s_railListFullReported = 1;
        }
        return 0;
    }
    s_railList[s_railCount++] = position;
    if (s_railCount < SOCK_RAIL_LIST_SIZE) s_railListFullReported = 0;
    return 1;
}

int SockRailListCount() { return s_railCount; }

namespace {

// Totals over the positions that count. SockCameraTarget starts it at zero and scales by 1 / count
// at the end.
struct TargetSums {
    ZeVec3 eye, lookAt;
    float blendTime, positionSeek, angleSeek, value, approachOne, approachTwo, clearance;
    float burnOut[3];
    int count;
};

// A vector turned by a pitch about x, then by a yaw about y (row vectors).
ZeVec3 TurnByAngles(const ZeVec3& v, int pitch, int yaw) {
    const float c = ZeCos(pitch), s = ZeSin(pitch);
    const ZeVec3 pitched = {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
    ZeVec3 out;
    ZeVec3RotateY(&out, &pitched, yaw);
    return out;
}

// The eye candidate of one position on sock S.
ZeVec3 EyeCandidate(const Sock& sock, const SockPos& position, const ZeVec3& players, const ZeVec3& lookAt) {
    // The steps below each work on the eye left by the one before, so their order is part of the
    // result: offset, facing, side splines, player blend, height clamp, then the move relative to
    // the look-at point.
    const SockPlacement& placement = sock.placement;
    const ZeVec3 rail = {position.rail[0], position.rail[1], position.rail[2]};
    const ZeVec3 offset = {placement.offset[0], placement.offset[1], placement.offset[2]};
    const int yaw = position.angles[1] + position.angles[3];
    ZeVec3 eye = rail;
    if (sock.flags & SOCKF_ORIENTATION) {
        ZeVec3 turned = TurnByAngles(offset, position.angles[0], yaw);
        // Applied after the turn, so these scale world axes: turnIn[0] the horizontal part of the
        // offset, turnIn[1] its height.
        turned.x *= placement.turnIn[0];
        turned.z *= placement.turnIn[0];
        turned.y *= placement.turnIn[1];
        ZeVec3Add(&eye, &eye, &turned);
    }
    if (placement.sideOffset != 0.0f) {
        // The shift runs along the horizontal direction of the yaw, the same as AngleDirection
        // gives at pitch 0.
        const ZeVec3 facing = {ZeSin(yaw) * placement.sideOffset, 0.0f, ZeCos(yaw) * placement.sideOffset};
        ZeVec3Add(&eye, &eye, &facing);
    }
    float lateral = placement.sideScale;
    if (sock.splines[SOCK_SPLINE_LATERAL]) {
        const ZeVec3 reach = PositionSplinePoint(&sock, SOCK_SPLINE_LATERAL, &position);
        // The lateral spline replaces sideScale by how far the eye has already left the rail. An
        // eye 2 from the rail with the spline 8 away gives 0.25; past the spline it stays at 1.
        const float full = ZeVec3DistXZ(&reach, &rail, nullptr);
        lateral = full > 0.0f ? ZeVec3DistXZ(&eye, &rail, nullptr) / full : 0.0f;
        if (lateral > 1.0f) lateral = 1.0f;
    }
    const ZeSpline* left = sock.splines[SOCK_SPLINE_LEFT];
    const ZeSpline* right = sock.splines[SOCK_SPLINE_RIGHT];
    if (lateral != 0.0f && (left || right)) {
        ZeVec3 side = left ? PositionSplinePoint(&sock, SOCK_SPLINE_LEFT, &position)
                           : PositionSplinePoint(&sock, SOCK_SPLINE_RIGHT, &position);
        if (left && right) {
            const ZeVec3 other = PositionSplinePoint(&sock, SOCK_SPLINE_RIGHT, &position);
            // With both side splines present, the eye is drawn to whichever is nearer as seen from
            // above.
            if (ZeVec3DistSqrXZ(&other, &eye, nullptr) < ZeVec3DistSqrXZ(&side, &eye, nullptr)) side = other;
        }
        eye.x += (side.x - eye.x) * lateral;
        eye.y += (side.y - eye.y) * lateral;
        eye.z += (side.z - eye.z) * lateral;
    }
    const float* blend = placement.axisBlend;
    // Each axis is mixed toward the players' average plus the unturned offset. An eye x of 10 with
    // 20 as the goal and a blend of 0.25 becomes 12.5; a blend of 1 or more takes the goal
    // outright.
    if (blend[0] != 0.0f || blend[1] != 0.0f || blend[2] != 0.0f) {
        const float second[3] = {players.x + offset.x, players.y + offset.y, players.z + offset.z};
        float* axes[3] = {&eye.x, &eye.y, &eye.z};
        for (int k = 0; k < 3; ++k)
            *axes[k] = blend[k] >= 1.0f ? second[k] : *axes[k] + (second[k] - *axes[k]) * blend[k];
    } else if (offset.y != 0.0f && offset.x == 0.0f && offset.z == 0.0f) {
        // A sock with a height offset alone follows the players' height instead of the rail's:
        // players at 3 with an offset of 8 put the eye at 11, whatever the steps above gave.
        eye.y = players.y + offset.y;
    }
    if (sock.flags & SOCKF_HEIGHT_CLAMP) {
        if (eye.y < rail.y) eye.y = rail.y;
        // Tested after the lower limit, so where the mid point lies below the rail, the mid height
        // wins.
        if (sock.splines[SOCK_SPLINE_MID] && eye.y > position.mid[1]) eye.y = position.mid[1];
    }
    // pullBack is a distance away from the look-at point, lookBlend a fraction of the way toward
    // it. They exclude each other: a pullBack other than 0 leaves lookBlend unused.
    if (placement.pullBack != 0.0f) {
        ZeVec3 look;
        ZeVec3Sub(&look, &lookAt, &eye);
        ZeVec3Normalise(&look, &look);
        ZeVec3Scale(&look, &look, placement.pullBack);
        ZeVec3Sub(&eye, &eye, &look);
    } else if (placement.lookBlend != 0.0f) {
        eye.x += (lookAt.x - eye.x) * placement.lookBlend;
        eye.y += (lookAt.y - eye.y) * placement.lookBlend;
        eye.z += (lookAt.z - eye.z) * placement.lookBlend;
    }
    return eye;
}

ZeVec3 LookCandidate(const Sock& sock, const SockPos& position, const ZeVec3& eye, const ZeVec3& lookAt) {
    const float blendXZ = sock.factors[3], blendY = sock.factors[4];
    // Both factors start at 1 in SockDefaults, so a sock that does not change them looks straight
    // at the target. At 0 the rail's own look is kept.
    if (blendXZ == 1.0f && blendY == 1.0f && !sock.flagByte) return lookAt;
    ZeVec3 look;
    if (sock.splines[SOCK_SPLINE_LOOK]) {
        look = PositionSplinePoint(&sock, SOCK_SPLINE_LOOK, &position);
    } else {
        const uint16_t* at = &sock.cameraAngles[2 * position.segment];
        const uint16_t* next = &sock.cameraAngles[2 * position.nextSegment];
        const int pitch = AngleLerp(at[0], next[0], position.fraction);
        const int yaw = AngleLerp(at[1], next[1], position.fraction) - SOCK_LOOK_YAW_TURN;
        const ZeVec3 direction = AngleDirection(pitch, yaw);
        // The point is just 1 unit from the eye, so blending toward a distant target turns the
        // view quickly. From (0, 0, 1) toward (10, 0, 0), a blend of 0.5 already gives (5, 0,
        // 0.5).
        ZeVec3Add(&look, &eye, &direction);
    }
    look.x += (lookAt.x - look.x) * blendXZ;
    look.z += (lookAt.z - look.z) * blendXZ;
    look.y += (lookAt.y - look.y) * blendY;
    return look;
}

// Moves the eye toward the look-at point by amount, leaving at least 1.0 between them.
void Approach(ZeVec3* eye, const ZeVec3& lookAt, float amount) {
    ZeVec3 toward;
    const float distance = ZeVec3Dist(&lookAt, eye, &toward);
    if (!(distance > 1.0f) || !(amount != 0.0f)) return;
    // At distance 10 an amount of 4 moves the eye by 4, while an amount of 20 is cut to 9. A
    // negative amount backs the eye away and is not limited.
    const float step = amount < distance - 1.0f ? amount : distance - 1.0f;
    ZeVec3Scale(&toward, &toward, step / distance);
    ZeVec3Add(eye, eye, &toward);
}

}  // namespace

// Averages the eye and look-at candidates of the positions in the rail list, so that list must be
// filled first. A return of 0 means no rail target: the result then holds the current eye and
// defaults. The camera position is both input and output, and should be kept between calls for the
// local search.
int SockCameraTarget(const SockSys* rails, const ZeVec3* currentEye, int modeChanged, const ZeVec3* targets,
                     const ZeVec3* positions, int count, SockPos* camera, SockCameraResult* result) {
    *result = SockCameraResult{};
    result->eye = *currentEye;
    if (count <= 0 || !targets || !positions || !camera) return 0;
    ZeVec3 target = {0.0f, 0.0f, 0.0f}, players = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        ZeVec3Add(&target, &target, &targets[i]);
        ZeVec3Add(&players, &players, &positions[i]);
    }
    ZeVec3Scale(&target, &target, 1.0f / static_cast<float>(count));
    ZeVec3Scale(&players, &players, 1.0f / static_cast<float>(count));
    // Two players: the midpoint of their targets, which is the average already.
    const ZeVec3 lookAt = target;

    SockPosUpdate(rails, &players, camera->sock, camera->segment, camera);
    const Sock* cameraSock = SockGet(rails, camera->sock);
    if (!cameraSock) return 0;

    TargetSums sums{};
    for (int i = 0; i < s_railCount; ++i) {
        const SockPos& position = *s_railList[i];
        const Sock* sock = SockGet(rails, position.sock);
        if (!sock || position.segment < 0 || position.segment >= SegmentsUsed(sock) || position.nextSegment < 0 ||
            position.nextSegment > sock->segmentCount)
            continue;
        // Positions on rails that nowhere overlap the camera's rail are left out, so a player
        // elsewhere does not drag the camera off. After a mode change they count as well.
        if (!modeChanged && (cameraSock->disjointMask & (1u << position.sock))) continue;
        const ZeVec3 eye = EyeCandidate(*sock, position, players, lookAt);
        const ZeVec3 look = LookCandidate(*sock, position, eye, lookAt);
        ZeVec3Add(&sums.eye, &sums.eye, &eye);
        ZeVec3Add(&sums.lookAt, &sums.lookAt, &look);
        sums.blendTime += sock->blendTime;
        sums.positionSeek += sock->positionSeek;
        sums.angleSeek += sock->angleSeek;
        sums.value += sock->placement.extra;
        sums.approachOne += sock->placement.approachOne;
        sums.approachTwo += sock->placement.approachTwo;
        sums.clearance += sock->placement.clearance;
        for (int k = 0; k < 3; ++k) sums.burnOut[k] += sock->burnOut[k];
        ++sums.count;
    }
    if (sums.count == 0) return 0;

    // The weight goes by position, not by sock: blend times of 0.5, 0.5 and 2.0 average to 1.0,
    // even when the first two come from the same rail.
    const float share = 1.0f / static_cast<float>(sums.count);
    ZeVec3Scale(&result->eye, &sums.eye, share);
    ZeVec3Scale(&result->lookAt, &sums.lookAt, share);
    result->blendTime = sums.blendTime * share;
    result->positionSeek = sums.positionSeek * share;
    result->angleSeek = sums.angleSeek * share;
    result->value = sums.value * share;
    for (int k = 0; k < 3; ++k) result->burnOut[k] = sums.burnOut[k] * share;
    const float clearance = sums.clearance * share;
    if (clearance > 0.0f) {
        // Starting above the eye lets the probe find ground that is slightly higher than the eye
        // itself.
        const ZeVec3 probe = {result->eye.x, result->eye.y + SOCK_PROBE_RISE, result->eye.z};
        const float ground = TerrainHeightProbe(&probe, nullptr, SOCK_PROBE_RANGE, -1);
        // This lifts and does not lower: ground at 10 with a clearance of 2 raises an eye at 11 to
        // 12 and leaves one at 15 alone.
        if (ground != TERRAIN_NO_GROUND && result->eye.y < ground + clearance) result->eye.y = ground + clearance;
    }
    if (count == 1) {
        Approach(&result->eye, result->lookAt, sums.approachOne * share);
    } else {
        // The further apart the first two players are, the weaker the approach, which keeps both
        // in view: a share of 8 at distance 3 becomes 8 / 4 = 2.
        const float apart = ZeVec3Dist(&positions[0], &positions[1], nullptr);
        Approach(&result->eye, result->lookAt, sums.approachTwo * share / (1.0f + apart));
    }
    return 1;
}
