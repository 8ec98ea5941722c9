/*
 * Measures the line of straight segments through a scene spline's points and finds places on it,
 * either once for a fraction or step by step with a follower. Both ways bring the distance onto
 * the line first, then Locate finds the segment holding it and PlacePoint interpolates there. A
 * follower remembers its last segment with that segment's start and length, so an advance searches
 * from there and not from the first point. SplineFollowerStart must come before
 * SplineFollowerAdvance, as it measures the lengths that later steps rely on.
 */
#include "game/camera/splinefollow.h"

#include <cmath>

#include "engine/core/zemath.h"
#include "engine/scene/zespecial.h"

namespace {

int PointCount(const ZeSpline* spline) { return spline && spline->points ? spline->count : 0; }

// Segments of the line: one per point pair, plus the closing one when looped.
int SegmentCount(int points, int looped) {
    if (points < 2) return 0;
    // Four points give 3 segments when open and 4 when looped.
    return looped ? points : points - 1;
}

float SegmentLength(const ZeSpline* spline, int points, int segment) {
    // The modulo closes a looped line: with 4 points, segment 3 runs from point 3 back to point 0.
    const ZeVec3 a = ZeSplinePoint(spline, segment), b = ZeSplinePoint(spline, (segment + 1) % points);
    return ZeVec3Dist(&b, &a, nullptr);
}

// Where a distance lies: the segment, its start along the line and its length. The walk starts from the
// given segment and goes at most once over the line, so non-finite lengths cannot keep it going.
struct SplinePlace {
    int segment;
    float start;
    float length;
};

void Locate(const ZeSpline* spline, int points, int segments, float distance, SplinePlace* place) {
    // With lengths 2, 3 and 4 from segment 0, distance 4 moves on once, to segment 1 starting at
    // 2, and stops because 4 is not beyond 5. The last segment is never left, whatever the
    // distance.
    for (int steps = 0; steps < segments && distance > place->start + place->length && place->segment + 1 < segments;
         ++steps) {
        place->start += place->length;
        ++place->segment;
        place->length = SegmentLength(spline, points, place->segment);
    }
    for (int steps = 0; steps < segments && distance < place->start && place->segment > 0; ++steps) {
        --place->segment;
        // The earlier segment's length is needed before its start, which is the current start
        // minus that length.
        place->length = SegmentLength(spline, points, place->segment);
        place->start -= place->length;
    }
}

// The point of a place at a distance and its segment's yaw (kept when the segment has no length).
void PlacePoint(const ZeSpline* spline, int points, const SplinePlace& place, float distance, ZeVec3* point,
                int32_t* yaw) {
    const ZeVec3 a = ZeSplinePoint(spline, place.segment);
    const ZeVec3 b = ZeSplinePoint(spline, (place.segment + 1) % points);
    float t = place.length > 0.0f ? (distance - place.start) / place.length : 0.0f;
    // Written as a negated test so that a NaN fraction also becomes 0.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    point->x = a.x + (b.x - a.x) * t;
    point->y = a.y + (b.y - a.y) * t;
    point->z = a.z + (b.z - a.z) * t;
    if (place.length > 0.0f) *yaw = ZeAtan2Angle(b.x - a.x, b.z - a.z);
}

// A distance kept on the line: wrapped on a looped line of some length, else clamped; NaN becomes 0.
float KeepOnLine(float distance, float length, int looped) {
    if (looped && length > 0.0f) {
        // fmod keeps the sign of the distance: on a length of 10, -3 stays -3 and becomes 7 below,
        // while 23 becomes 3.
        distance = std::fmod(distance, length);
        if (distance < 0.0f) distance += length;
    }
    if (!(distance > 0.0f)) return 0.0f;
    return distance > length ? length : distance;
}

void FollowerPlace(SplineFollower* follower) {
    const int points = PointCount(follower->spline);
    if (points == 0) {
        follower->point = {0.0f, 0.0f, 0.0f};
        return;
    }
    if (points == 1) {
        follower->point = ZeSplinePoint(follower->spline, 0);
        return;
    }
    // The remembered segment seeds the search and the result is stored back, so small steps cost
    // few length measurements.
    SplinePlace place{follower->segment, follower->segmentStart, follower->segmentLength};
    Locate(follower->spline, points, SegmentCount(points, follower->looped), follower->distance, &place);
    follower->segment = static_cast<int16_t>(place.segment);
    follower->segmentStart = place.start;
    follower->segmentLength = place.length;
    PlacePoint(follower->spline, points, place, follower->distance, &follower->point, &follower->yaw);
}

}  // namespace

float SplineLength(const ZeSpline* spline, int looped) {
    const int points = PointCount(spline);
    const int segments = SegmentCount(points, looped);
    float length = 0.0f;
    for (int i = 0; i < segments; ++i) length += SegmentLength(spline, points, i);
    return length;
}

int SplinePointAt(const ZeSpline* spline, float fraction, ZeVec3* point, int32_t* yaw, int, int) {
    ZeVec3 scratch;
    int32_t scratchYaw;
    if (!point) point = &scratch;
    if (!yaw) yaw = &scratchYaw;
    *yaw = 0;
    const int points = PointCount(spline);
    if (points < 2) {
        *point = points ? ZeSplinePoint(spline, 0) : ZeVec3{0.0f, 0.0f, 0.0f};
        return 0;
    }
    if (!(fraction > 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    // Measured as an open line, so fraction 1 is the last point and no closing segment counts.
    const float distance = fraction * SplineLength(spline, 0);
    SplinePlace place{0, 0.0f, SegmentLength(spline, points, 0)};
    Locate(spline, points, points - 1, distance, &place);
    PlacePoint(spline, points, place, distance, point, yaw);
    return place.segment;
}

void SplineFollowerStart(SplineFollower* follower, const ZeSpline* spline, float distance, int looping) {
    if (!follower) return;
    *follower = SplineFollower{};
    if (!spline) return;
    follower->spline = spline;
    follower->looped = looping ? 1 : 0;
    follower->length = SplineLength(spline, follower->looped);
    follower->distance = KeepOnLine(distance, follower->length, follower->looped);
    // Segment 0 with start 0 is the seed; FollowerPlace walks from it to the starting distance.
    if (PointCount(spline) >= 2) follower->segmentLength = SegmentLength(spline, PointCount(spline), 0);
    if (!(follower->length > 0.0f) && !follower->looped) follower->finished = 1;
    FollowerPlace(follower);
}

void SplineFollowerAdvance(SplineFollower* follower, float distance) {
    if (!follower || !follower->spline) return;
    // The unclamped distance is kept for the end tests: at 9 of 10, an advance of 2 wants 11, so
    // the follower stops at 10 and is finished. Moving away from the end leaves finished set; a
    // new start clears it.
    const float wanted = follower->distance + distance;
    follower->distance = KeepOnLine(wanted, follower->length, follower->looped);
    if (!follower->looped) {
        if (distance > 0.0f && !(wanted < follower->length)) follower->finished = 1;
        if (distance < 0.0f && !(wanted > 0.0f)) follower->finished = 1;
    }
    FollowerPlace(follower);
}
