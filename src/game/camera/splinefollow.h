// Spline followers and spline measures on the scene's splines (ZeSpline): the line through a spline's
// points, walked by distance. A character follows a spline with a SplineFollower (its game object's
// splineFollower); the camera's timed splines and the creature makers read points at fractions.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct ZeSpline;

// A character's follower. Empty while spline is null.
struct SplineFollower {
    const ZeSpline* spline;
    float distance;  // along the spline, 0 .. length
    float length;    // SplineLength(spline, looped)
    uint8_t looped;
    uint8_t finished;    // set when an open spline's end is reached in the direction of travel
    int16_t segment;     // the segment holding distance (a cache for the next advance)
    float segmentStart;  // its distance along
    float segmentLength;
    ZeVec3 point;  // the point at distance
    int32_t yaw;   // the segment's yaw (a 16-bit angle)
};

// The length of the line through the spline's points, with the closing segment when looped. 0 for null,
// no points or one point.
float SplineLength(const ZeSpline* spline, int looped);
// The point at fraction (clamped to 0..1) x the spline's length along it, and its segment's yaw
// (ZeAtan2Angle(dx, dz)). No points: zeros; one point: that point, yaw 0. The last two arguments are not
// read. Returns the point's segment (0 with fewer than two points).
int SplinePointAt(const ZeSpline* spline, float fraction, ZeVec3* point, int32_t* yaw, int unusedA, int unusedB);

// Starts a follower on a spline at a distance along it (wrapped when looping, else clamped). A spline of
// no length finishes at once unless it loops. A null spline empties the follower.
void SplineFollowerStart(SplineFollower* follower, const ZeSpline* spline, float distance, int looping);
// Moves the follower on by distance (negative: backwards): wrapped when looped; otherwise clamped at the
// ends, setting finished on reaching the end it moves toward. An empty follower does nothing.
void SplineFollowerAdvance(SplineFollower* follower, float distance);
