// Flight-path splines: the paths of the game's flying things, read from the level's ".FSP" file into a
// table of FlightSpline records held by the level. Catmull-Rom through the points, with the ends
// extrapolated 10 units straight on, and an arc-length table per spline.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"

enum {
    FLIGHT_SPLINE_POINTS = 64,
    FLIGHT_SPLINE_VERSION_MIN = 1,
    FLIGHT_SPLINE_VERSION_MAX = 5,
};

struct FlightSpline {
    ZeVec4 points[FLIGHT_SPLINE_POINTS];  // w is interpolated linearly
    int32_t pointCount;
    float currentValue;                   // copied from configuredValue by SplineCopyCurrent
    float configuredValue;
    float secondValue;                    // version 2 and up, else 0
    float totalLength;
    float cumulative[FLIGHT_SPLINE_POINTS];  // entry i: arc length to parameter (i + 1) / pointCount
    int32_t configuredInt;                // version 2 and up, else 0
    int32_t currentInt;
    int32_t link;                         // version 3 and up, else -1
    int32_t identifier;                   // version 3 and up, else the spline's index in the file
    int32_t kind;
    int32_t active;                       // 1 once loaded
    int32_t further;
};
static_assert(sizeof(FlightSpline) == 1328, "flight spline is 1328 bytes");
static_assert(offsetof(FlightSpline, pointCount) == 1024 && offsetof(FlightSpline, totalLength) == 1040);
static_assert(offsetof(FlightSpline, cumulative) == 1044 && offsetof(FlightSpline, identifier) == 1312);

// Loads "<path>.FSP" of the world being loaded (WorldInfoNext) into the table. A file that does not open
// leaves the table unchanged.
void FspLoadSplines(FlightSpline* table, int tableSize);
// The same from a file name. A bad version (outside 1-5), a point count outside 0-64 or a short file is
// an error naming the file and leaves the table as it was; more splines than the table is the error
// "Too many splines in %s" and the first tableSize are read. Splines from the file's count to the end of
// the table get a point count of 0. -> 1 when the table was filled, else 0.
int FspLoadSplinesFile(const char* name, FlightSpline* table, int tableSize);
// The same from a file's bytes (name is for the reports).
int FspLoadSplinesImage(const uint8_t* bytes, int size, const char* name, FlightSpline* table, int tableSize);

// The point at t (clamped to 0..1): Catmull-Rom in x, y and z, w linear. No points give zeros, one point
// that point.
void SplineEvaluate(const FlightSpline* spline, ZeVec4* out, float t);
// Fills the cumulative lengths (10 steps per point) and returns the total.
float SplineMeasureSegments(FlightSpline* spline);
// For each spline: current value := configured value, current int := configured int.
void SplineCopyCurrent(FlightSpline* table, int count);
