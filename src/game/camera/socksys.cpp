// The rails' build (SockSysCreate, SockSysReadBlocks, SockSysBuildInfo) and the positions on them.
#include "game/camera/socksys.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/scene/zespecial.h"
#include "game/camera/splinefollow.h"
#include "game/config/config.h"
#include "game/config/configlevel.h"

// Indexed by spline kind. SockNameNumber hands the index of the matching prefix out as the kind,
// so the order here must follow the SOCK_SPLINE_ constants.
const char* const SockSplinePrefixes[SOCK_SPLINE_KINDS] = {
    "sock_cam_", "sock_a_",    "sock_b_",     "sock_c_",    "sock_d_",
    "sock_mid_", "sock_left_", "sock_right_", "sock_look_", "sock_lateral_",
};

// Ties each key of a sock block to a field number. A new field needs a row here and a case in
// SockFieldAddress, which gives null for a number it does not know.
const SockBlockKey SockBlockKeys[SOCK_FIELD_COUNT] = {
    {"current_speed=", SOCK_FIELD_CURRENT_SPEED},
    {"value_a=", SOCK_FIELD_VALUE_A},
    {"value_b=", SOCK_FIELD_VALUE_B},
    {"factor_1=", SOCK_FIELD_FACTOR_1},
    {"factor_2=", SOCK_FIELD_FACTOR_2},
    {"factor_3=", SOCK_FIELD_FACTOR_3},
    {"factor_4=", SOCK_FIELD_FACTOR_4},
    {"factor_5=", SOCK_FIELD_FACTOR_5},
    {"position_seek=", SOCK_FIELD_POSITION_SEEK},
    {"angle_seek=", SOCK_FIELD_ANGLE_SEEK},
    {"turn_in_a=", SOCK_FIELD_TURN_IN_A},
    {"turn_in_b=", SOCK_FIELD_TURN_IN_B},
    {"side_scale=", SOCK_FIELD_SIDE_SCALE},
    {"offset_x=", SOCK_FIELD_OFFSET_X},
    {"offset_y=", SOCK_FIELD_OFFSET_Y},
    {"offset_z=", SOCK_FIELD_OFFSET_Z},
    {"side_offset=", SOCK_FIELD_SIDE_OFFSET},
    {"axis_blend_x=", SOCK_FIELD_AXIS_BLEND_X},
    {"axis_blend_y=", SOCK_FIELD_AXIS_BLEND_Y},
    {"axis_blend_z=", SOCK_FIELD_AXIS_BLEND_Z},
    {"pull_back=", SOCK_FIELD_PULL_BACK},
    {"look_blend=", SOCK_FIELD_LOOK_BLEND},
    {"approach_one=", SOCK_FIELD_APPROACH_ONE},
    {"approach_two=", SOCK_FIELD_APPROACH_TWO},
    {"clearance=", SOCK_FIELD_CLEARANCE},
    {"average_value=", SOCK_FIELD_EXTRA},
    {"blend_time=", SOCK_FIELD_BLEND_TIME},
    {"burnout_threshold=", SOCK_FIELD_BURN_OUT_THRESHOLD},
    {"burnout_intensity=", SOCK_FIELD_BURN_OUT_INTENSITY},
    {"burnout_flare=", SOCK_FIELD_BURN_OUT_FLARE},
};

namespace {

constexpr const char* SOCK_BLOCK_START = "sock_start";
constexpr const char* SOCK_BLOCK_END = "sock_end";

// A missing spline counts as 0 points, so a single comparison of counts covers both "absent" and
// "wrong length".
int PointCount(const ZeSpline* spline) { return spline && spline->points ? spline->count : 0; }

// The carve of the rails: aligned, and refused before anything is handed out when the block would reach
// end.
void* RailsCarve(uint8_t** cursor, uint8_t* end, size_t size, uintptr_t align) {
    // Takes a piece from the shared buffer and moves the cursor past it; on refusal the cursor
    // stays where it was. The alignment must be a power of two for the mask to work: 0x1003
    // aligned to 16 becomes 0x1010.
    if (!cursor || !*cursor || !end) return nullptr;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + align - 1) & ~(align - 1);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(end);
    // Compares with the room left instead of adding size to the address, which could wrap. A block
    // that would fill the buffer to the last byte is refused as well: 64 bytes do not fit in 64.
    if (at >= limit || size >= limit - at) return nullptr;
    *cursor = reinterpret_cast<uint8_t*>(at + size);
    return reinterpret_cast<void*>(at);
}

// The sock number of a spline name "<prefix>NN" for one of the sock prefixes, -1 for any other name.
int SockNameNumber(const char* name, int* kind) {
    // Letter case is ignored but the number must be exactly two digits: "sock_cam_07" gives 7,
    // while "sock_cam_7" and "sock_cam_007" give -1. The result can reach 99, so the caller still
    // has to check it against SOCK_COUNT.
    if (!name || strncasecmp(name, "sock_", 5) != 0) return -1;
    for (int k = 0; k < SOCK_SPLINE_KINDS; ++k) {
        const size_t length = strlen(SockSplinePrefixes[k]);
        if (strncasecmp(name, SockSplinePrefixes[k], length) != 0) continue;
        const char* digits = name + length;
        // Evaluated left to right, so a short name stops at its terminator and nothing beyond it
        // is read. Giving up here is enough, as no prefix is the beginning of another.
        if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9' || digits[2] != 0) return -1;
        *kind = k;
        return (digits[0] - '0') * 10 + (digits[1] - '0');
    }
    return -1;
}

// True for a missing spline, which has no points to fail, so SockSplinesCheck can run it over all
// the slots.
bool SplineFinite(const ZeSpline* spline) {
    for (int i = 0; i < PointCount(spline); ++i) {
        const ZeVec3 p = ZeSplinePoint(spline, i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
}

// The box must already hold a real point; starting from a zeroed one would stretch it to the
// origin.
void BoxWiden(ZeVec3* boxMin, ZeVec3* boxMax, const ZeVec3& p) {
    boxMin->x = fminf(boxMin->x, p.x);
    boxMin->y = fminf(boxMin->y, p.y);
    boxMin->z = fminf(boxMin->z, p.z);
    boxMax->x = fmaxf(boxMax->x, p.x);
    boxMax->y = fmaxf(boxMax->y, p.y);
    boxMax->z = fmaxf(boxMax->z, p.z);
}

// Boxes that only touch overlap; y is compared only when both rails have a full tube.
bool BoxesOverlap(const ZeVec3& minA, const ZeVec3& maxA, const ZeVec3& minB, const ZeVec3& maxB, bool testY) {
    // Strict comparisons, so boxes that share just a face or an edge count as overlapping and the
    // rails they belong to as connected.
    if (minA.x > maxB.x || minB.x > maxA.x || minA.z > maxB.z || minB.z > maxA.z) return false;
    return !testY || !(minA.y > maxB.y || minB.y > maxA.y);
}

// Keeps the sock's required and optional splines and decides its kind; false when it cannot be a sock.
bool SockSplinesCheck(Sock* sock) {
    ZeSpline** s = sock->splines;
    const int points = PointCount(s[SOCK_SPLINE_CAMERA]);
    // Camera, a and b are required, with at least 2 points and equal counts, because one segment
    // index is used on all of them.
    if (points < 2 || PointCount(s[SOCK_SPLINE_A]) != points || PointCount(s[SOCK_SPLINE_B]) != points) return false;
    if (PointCount(s[SOCK_SPLINE_C]) != points || PointCount(s[SOCK_SPLINE_D]) != points) {
        // c and d count as a pair: if either is missing or of another length, both are dropped and
        // the sock is thin, with a and b alone.
        sock->flags |= SOCKF_THIN;
        s[SOCK_SPLINE_C] = s[SOCK_SPLINE_D] = nullptr;
    }
    // An optional spline of another length is dropped rather than failing the sock, since reading
    // it by the camera's indices would run out of step or out of range.
    for (int k = SOCK_SPLINE_MID; k < SOCK_SPLINE_KINDS; ++k)
        if (PointCount(s[k]) != points) s[k] = nullptr;
    // Runs after the drops, so bad numbers in a spline that is not used do not cost the sock.
    for (ZeSpline* spline : sock->splines)
        if (!SplineFinite(spline)) return false;
    sock->segmentCount = static_cast<uint16_t>(points - 1);
    return true;
}

// The box covers the tube splines alone, a and b or a to d; the camera and mid splines may lie
// outside it. The radius is half the longer horizontal side: 20 by 8 gives 10.
void SockBoxBuild(Sock* sock) {
    const int points = sock->segmentCount + 1;
    const int last = sock->flags & SOCKF_THIN ? SOCK_SPLINE_B : SOCK_SPLINE_D;
    sock->boxMin = sock->boxMax = ZeSplinePoint(sock->splines[SOCK_SPLINE_A], 0);
    // Walks the kinds from A to D by number, which relies on their constants being consecutive, as
    // SegmentBuild does too.
    for (int k = SOCK_SPLINE_A; k <= last; ++k)
        for (int i = 0; i < points; ++i) BoxWiden(&sock->boxMin, &sock->boxMax, ZeSplinePoint(sock->splines[k], i));
    ZeVec3Add(&sock->centre, &sock->boxMin, &sock->boxMax);
    ZeVec3Scale(&sock->centre, &sock->centre, 0.5f);
    sock->radius = fmaxf(sock->boxMax.x - sock->boxMin.x, sock->boxMax.z - sock->boxMin.z) * 0.5f;
}

void SockDefaults(Sock* sock, int n) {
    // Values not set here stay 0 from the memset in SockSysCreate. Factors of 1 make the look-at
    // point the target itself.
    for (float& factor : sock->factors) factor = 1.0f;
    sock->positionSeek = sock->angleSeek = 5.0f;
    sock->blendTime = 0.5f;
    // Two digits with a leading zero, so 7 becomes "07", the same form as in the spline names.
    snprintf(sock->numberText, sizeof sock->numberText, "%.2i", n);
}

// The plane normal through three points.
void FaceNormal(ZeVec3* out, const ZeVec3& p0, const ZeVec3& p1, const ZeVec3& p2) {
    // The order of the points decides which way the normal faces: (0,0,0), (1,0,0), (0,1,0) give
    // (0,0,1), and swapping the last two turns it round.
    ZeVec3 u, v;
    ZeVec3Sub(&u, &p1, &p0);
    ZeVec3Sub(&v, &p2, &p0);
    const ZeVec3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    ZeVec3Normalise(out, &n);
}

// Pitch and yaw (16-bit angles) of a direction, in the camera's convention.
void DirectionAngles(const ZeVec3& d, uint16_t* pitch, uint16_t* yaw) {
    *pitch = static_cast<uint16_t>(-ZeAtan2Angle(d.y, ZeFSqrt(d.x * d.x + d.z * d.z)));
    *yaw = static_cast<uint16_t>(ZeAtan2Angle(d.x, d.z));
}

// Two angles per point: the facing from point i to i + 1. The last point keeps its incoming facing, or
// faces point 0 on a looped sock; a step of no length keeps the facing before it.
void AngleTableBuild(uint16_t* table, const ZeSpline* spline, int looped) {
    const int points = PointCount(spline);
    // Kept outside the loop so that a step without length, or the last point of an open rail,
    // repeats the values before it. They are 0 while no step has had a length.
    uint16_t pitch = 0, yaw = 0;
    for (int i = 0; i < points; ++i) {
        // With 4 points, point 3 faces point 0 on a looped sock; on an open one next is -1 and
        // nothing is computed.
        const int next = i + 1 < points ? i + 1 : looped ? 0 : -1;
        if (next >= 0) {
            const ZeVec3 a = ZeSplinePoint(spline, i), b = ZeSplinePoint(spline, next);
            ZeVec3 d;
            ZeVec3Sub(&d, &b, &a);
            if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) DirectionAngles(d, &pitch, &yaw);
        }
        table[2 * i] = pitch;
        table[2 * i + 1] = yaw;
    }
}

ZeVec3 Average(const ZeVec3* points, int count) {
    ZeVec3 sum = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i) ZeVec3Add(&sum, &sum, &points[i]);
    ZeVec3Scale(&sum, &sum, 1.0f / static_cast<float>(count));
    return sum;
}

// Builds one segment from the cross-sections at points i and i + 1. It also serves for the last
// point, where the result is the closing segment, which SegmentsUsed hides on an open sock.
void SegmentBuild(Sock* sock, int i) {
    const int points = sock->segmentCount + 1;
    // Wraps at the end: with 5 points, i = 4 gives j = 0.
    const int j = (i + 1) % points;
    const bool thin = sock->flags & SOCKF_THIN;
    const int corners = thin ? 2 : 4;
    ZeVec3 at[4], next[4];
    for (int k = 0; k < corners; ++k) {
        at[k] = ZeSplinePoint(sock->splines[SOCK_SPLINE_A + k], i);
        next[k] = ZeSplinePoint(sock->splines[SOCK_SPLINE_A + k], j);
    }
    SockSegment* segment = &sock->segments[i];
    *segment = SockSegment{};
    // A thin sock has two corners per end and so no faces; its normals stay zero.
    if (!thin) {
        const ZeVec3 &a = at[0], &b = at[1], &c = at[2], &d = at[3];
        FaceNormal(&segment->normals[SOCK_FACE_START], a, b, d);
        FaceNormal(&segment->normals[SOCK_FACE_AB], next[0], next[1], a);
        FaceNormal(&segment->normals[SOCK_FACE_BC], next[1], next[2], b);
        FaceNormal(&segment->normals[SOCK_FACE_CD], next[2], next[3], c);
        FaceNormal(&segment->normals[SOCK_FACE_DA], next[3], next[0], d);
        FaceNormal(&segment->normals[SOCK_FACE_END], next[1], next[0], next[2]);
    }
    // Taken from the corners even when there is a mid spline, so the projection of a point follows
    // the tube, whereas lengths below follow the mid spline.
    segment->midStart = Average(at, corners);
    segment->midEnd = Average(next, corners);
    segment->boxMin = segment->boxMax = at[0];
    for (int k = 0; k < corners; ++k) {
        BoxWiden(&segment->boxMin, &segment->boxMax, at[k]);
        BoxWiden(&segment->boxMin, &segment->boxMax, next[k]);
    }
    if (const ZeSpline* mid = sock->splines[SOCK_SPLINE_MID]) {
        const ZeVec3 p = ZeSplinePoint(mid, i), q = ZeSplinePoint(mid, j);
        segment->length = ZeVec3Dist(&q, &p, nullptr);
    } else {
        segment->length = ZeVec3Dist(&segment->midEnd, &segment->midStart, nullptr);
    }
}

// The segments a position may be on: the segment count, plus the closing one on a looped sock.
int SegmentsUsed(const Sock* sock) { return sock->segmentCount + (sock->looped ? 1 : 0); }

// True when no segment box of one sock overlaps one of the other. Height is ignored as soon as
// either sock is thin, because such a sock has no full tube to compare.
bool SocksDisjoint(const Sock& a, const Sock& b) {
    const bool testY = !(a.flags & SOCKF_THIN) && !(b.flags & SOCKF_THIN);
    if (!BoxesOverlap(a.boxMin, a.boxMax, b.boxMin, b.boxMax, testY)) return true;
    for (int i = 0; i < SegmentsUsed(&a); ++i) {
        const SockSegment& sa = a.segments[i];
        // Segments of a outside b's whole box cannot meet any of its segments, which saves the
        // inner loop.
        if (!BoxesOverlap(sa.boxMin, sa.boxMax, b.boxMin, b.boxMax, testY)) continue;
        for (int k = 0; k < SegmentsUsed(&b); ++k)
            if (BoxesOverlap(sa.boxMin, sa.boxMax, b.segments[k].boxMin, b.segments[k].boxMax, testY)) return false;
    }
    return true;
}

// Carves the tables and segments of one sock. On failure the sock's own fields are still unset, so
// SockGet goes on refusing it, but the cursor keeps what had been carved before the piece that
// failed.
bool SockBuild(Sock* sock, uint8_t** cursor, uint8_t* end) {
    const int points = sock->segmentCount + 1;
    const ZeSpline* mid = sock->splines[SOCK_SPLINE_MID];
    auto* cameraAngles = static_cast<uint16_t*>(RailsCarve(cursor, end, size_t(points) * 4, 4));
    if (!cameraAngles) return false;
    AngleTableBuild(cameraAngles, sock->splines[SOCK_SPLINE_CAMERA], sock->looped);
    uint16_t* midAngles = nullptr;
    if (mid) {
        midAngles = static_cast<uint16_t*>(RailsCarve(cursor, end, size_t(points) * 4, 4));
        if (!midAngles) return false;
        AngleTableBuild(midAngles, mid, sock->looped);
    }
    // One record per point, not per segment, so there is room for the closing segment whether or
    // not the sock is looped.
    auto* segments = static_cast<SockSegment*>(RailsCarve(cursor, end, size_t(points) * sizeof(SockSegment), 16));
    if (!segments) return false;
    sock->cameraAngles = cameraAngles;
    sock->midAngles = midAngles;
    // Must be set before the loop, as SegmentBuild writes through sock->segments.
    sock->segments = segments;
    float along = 0.0f;
    for (int i = 0; i < points; ++i) {
        SegmentBuild(sock, i);
        // Running start of each segment: lengths 4, 6, 5 give 0, 4, 10. SockMoveAlong's search
        // depends on these values not decreasing.
        segments[i].distanceAlong = along;
        along += segments[i].length;
    }
    if (mid) {
        sock->totalLength = SplineLength(mid, sock->looped);
    } else {
        sock->totalLength = 0.0f;
        for (int i = 0; i < SegmentsUsed(sock); ++i) sock->totalLength += segments[i].length;
    }
    // Set last. From here on SockEnable and SockDisable take effect, and SockSysBuildInfo passes
    // the sock over.
    sock->built = 1;
    return true;
}

}  // namespace

// First of the three build steps: this finds the splines, SockSysReadBlocks fills in the settings,
// SockSysBuildInfo makes the segments. Without a scene the system comes back with its socks zeroed
// and off. It returns null when the buffer is too small.
SockSys* SockSysCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene) {
    // Header and sock array share one carve; the array starts right behind the header, so neither
    // can be released or moved alone.
    auto* rails = static_cast<SockSys*>(RailsCarve(cursor, end, sizeof(SockSys) + SOCK_COUNT * sizeof(Sock), 8));
    if (!rails) {
        ZE_ERROR("Not enough memory to create SOCK system. Eejit.");
        return nullptr;
    }
    Sock* socks = reinterpret_cast<Sock*>(rails + 1);
    memset(static_cast<void*>(socks), 0, SOCK_COUNT * sizeof(Sock));
    rails->socks = socks;
    rails->enabledCount = 0;
    if (!scene) return rails;
    for (int n = 0; n < SOCK_COUNT; ++n) SockDefaults(&socks[n], n);
    // One pass over the scene's splines; the first spline of a name counts, as a find by name gives it.
    ZeSpline* splines = scene->splines.get();
    for (int i = 0; splines && i < scene->splineCount; ++i) {
        int kind = 0;
        const int n = SockNameNumber(splines[i].name.get(), &kind);
        if (n >= 0 && n < SOCK_COUNT && !socks[n].splines[kind]) socks[n].splines[kind] = &splines[i];
    }
    for (int n = 0; n < SOCK_COUNT; ++n) {
        Sock* sock = &socks[n];
        if (!SockSplinesCheck(sock)) {
            // A refused sock may have been marked thin or kept some splines during the check; both
            // are undone so it reads as empty.
            memset(sock->splines, 0, sizeof sock->splines);
            sock->flags = 0;
            continue;
        }
        SockBoxBuild(sock);
        // Enabled but not yet built: SockGet still gives null until SockSysBuildInfo has made the
        // segments.
        sock->enabled = 1;
        ++rails->enabledCount;
    }
    return rails;
}

float* SockFieldAddress(Sock* sock, int field) {
    SockPlacement& p = sock->placement;
    switch (field) {
        case SOCK_FIELD_CURRENT_SPEED: return &sock->currentSpeed;
        case SOCK_FIELD_VALUE_A: return &sock->values[0];
        case SOCK_FIELD_VALUE_B: return &sock->values[1];
        case SOCK_FIELD_FACTOR_1: return &sock->factors[0];
        case SOCK_FIELD_FACTOR_2: return &sock->factors[1];
        case SOCK_FIELD_FACTOR_3: return &sock->factors[2];
        case SOCK_FIELD_FACTOR_4: return &sock->factors[3];
        case SOCK_FIELD_FACTOR_5: return &sock->factors[4];
        case SOCK_FIELD_POSITION_SEEK: return &sock->positionSeek;
        case SOCK_FIELD_ANGLE_SEEK: return &sock->angleSeek;
        case SOCK_FIELD_TURN_IN_A: return &p.turnIn[0];
        case SOCK_FIELD_TURN_IN_B: return &p.turnIn[1];
        case SOCK_FIELD_SIDE_SCALE: return &p.sideScale;
        case SOCK_FIELD_OFFSET_X: return &p.offset[0];
        case SOCK_FIELD_OFFSET_Y: return &p.offset[1];
        case SOCK_FIELD_OFFSET_Z: return &p.offset[2];
        case SOCK_FIELD_SIDE_OFFSET: return &p.sideOffset;
        case SOCK_FIELD_AXIS_BLEND_X: return &p.axisBlend[0];
        case SOCK_FIELD_AXIS_BLEND_Y: return &p.axisBlend[1];
        case SOCK_FIELD_AXIS_BLEND_Z: return &p.axisBlend[2];
        case SOCK_FIELD_PULL_BACK: return &p.pullBack;
        case SOCK_FIELD_LOOK_BLEND: return &p.lookBlend;
        case SOCK_FIELD_APPROACH_ONE: return &p.approachOne;
        case SOCK_FIELD_APPROACH_TWO: return &p.approachTwo;
        case SOCK_FIELD_CLEARANCE: return &p.clearance;
        case SOCK_FIELD_EXTRA: return &p.extra;
        case SOCK_FIELD_BLEND_TIME: return &sock->blendTime;
        case SOCK_FIELD_BURN_OUT_THRESHOLD: return &sock->burnOut[0];
        case SOCK_FIELD_BURN_OUT_INTENSITY: return &sock->burnOut[1];
        case SOCK_FIELD_BURN_OUT_FLARE: return &sock->burnOut[2];
        default: return nullptr;
    }
}

// Applies the config blocks to the socks they number. Call it before SockSysBuildInfo, because
// looped decides the last entry of the angle tables, the total length and which segments take part
// in the overlap test.
void SockSysReadBlocks(SockSys* rails, ConfigRange scope, const SockPlayTypeKey* playTypes) {
    if (!rails || !rails->socks || !scope.begin) return;
    const char* cursor = scope.begin;
    ConfigRange block;
    while (ConfigNextBlock(scope, &cursor, SOCK_BLOCK_START, SOCK_BLOCK_END, &block)) {
        int32_t n = -1;
        // A block without a number, or with one out of range, is skipped as a whole.
        if (!ConfigBlockInt(block, SOCK_KEY_NUMBER, &n) || n < 0 || n >= SOCK_COUNT) continue;
        Sock* sock = &rails->socks[n];
        for (const SockBlockKey& key : SockBlockKeys)
            ConfigBlockFloat(block, key.key, SockFieldAddress(sock, key.field));
        // Seek rates are stored absolute, as the level-wide ones are.
        sock->positionSeek = fabsf(sock->positionSeek);
        sock->angleSeek = fabsf(sock->angleSeek);
        // The table ends at a row with a null key. If a block holds several of the keys, the one
        // latest in the table wins.
        for (const SockPlayTypeKey* row = playTypes; row && row->key; ++row)
            if (ConfigFind(block, row->key)) sock->playType = static_cast<uint8_t>(row->playType);
        // These settings can be turned on by a block but not off: a second block for the same sock
        // adds to the first.
        if (ConfigFind(block, SOCK_KEY_LOOPED)) sock->looped = 1;
        if (ConfigFind(block, SOCK_KEY_HEIGHT_CLAMP)) sock->flags |= SOCKF_HEIGHT_CLAMP;
        if (ConfigFind(block, SOCK_KEY_ORIENTATION)) sock->flags |= SOCKF_ORIENTATION;
    }
}

// Builds the enabled socks from the buffer, then works out which pairs of rails are apart. A
// second call does not carve built socks again but does redo the masks.
void SockSysBuildInfo(SockSys* rails, uint8_t** cursor, uint8_t* end) {
    if (!rails || !rails->socks) return;
    Sock* socks = rails->socks;
    for (int n = 0; n < SOCK_COUNT; ++n) {
        if (!socks[n].enabled || socks[n].built) continue;
        if (!SockBuild(&socks[n], cursor, end)) {
            ZE_ERROR("Buffer too small to generate SOCK information.");
            // The socks left unbuilt have no segments: they stay off.
            for (int k = n; k < SOCK_COUNT; ++k) {
                // Socks built before the buffer ran out stay usable; those after are switched off
                // and taken out of the count, so that enabled again implies built.
                if (socks[k].enabled && !socks[k].built) {
                    socks[k].enabled = 0;
                    --rails->enabledCount;
                }
            }
            break;
        }
    }
    if (cursor && *cursor) ZeCarveAlign(cursor, end, 16);
    for (int a = 0; a < SOCK_COUNT; ++a) {
        // Bit b is set when rails a and b do not meet. If rail 0 touches rail 1 but not rail 2,
        // its mask is 4. A rail's own bit stays clear, so SockCameraTarget does not leave out
        // positions on the camera's own rail.
        socks[a].disjointMask = 0;
        if (!socks[a].enabled) continue;
        for (int b = 0; b < SOCK_COUNT; ++b)
            if (b != a && socks[b].enabled && SocksDisjoint(socks[a], socks[b])) socks[a].disjointMask |= 1u << b;
    }
}

// Writes one value to all the socks, whether enabled or not. It replaces what is there, so called
// after SockSysReadBlocks it wipes the settings of single socks, and called before SockSysCreate's
// defaults it would be lost.
void SockSysLevelValueSet(SockSys* rails, SockLevelField field, float value) {
    if (!rails || !rails->socks) return;
    for (int n = 0; n < SOCK_COUNT; ++n) {
        Sock& sock = rails->socks[n];
        switch (field) {
            case SOCK_LEVEL_CURRENT_SPEED: sock.currentSpeed = value; break;
            // The cast drops the fraction, so 2.7 is stored as 2.
            case SOCK_LEVEL_PLAY_TYPE: sock.playType = static_cast<uint8_t>(value); break;
            case SOCK_LEVEL_POSITION_SEEK: sock.positionSeek = value; break;
            case SOCK_LEVEL_ANGLE_SEEK: sock.angleSeek = value; break;
            case SOCK_LEVEL_BURN_OUT_THRESHOLD: sock.burnOut[0] = value; break;
            case SOCK_LEVEL_BURN_OUT_INTENSITY: sock.burnOut[1] = value; break;
            case SOCK_LEVEL_BURN_OUT_FLARE: sock.burnOut[2] = value; break;
        }
    }
}
