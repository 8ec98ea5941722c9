// Flight-path splines: the ".FSP" reader, evaluation, arc lengths and the copy of configured values.
#include "game/terrain/flightspline.h"

#include <cmath>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"

namespace {

// Loads flight splines from a file image into a caller's table and evaluates them as Catmull-Rom
// curves. Loading parses the image twice, first to check it and then to fill the table, so a bad
// file leaves the table untouched. Lengths are then measured along the evaluated curve unless the
// file's version brings its own. Loading clears the current values of the slots it fills, so
// SplineCopyCurrent has to run afterwards to set them from the configured ones.
constexpr float END_REACH = 10.0f;
// Straight chords per measured stretch; more of them bring the sum closer to the true curve
// length, at more evaluations.
constexpr int MEASURE_STEPS = 10;

// Reads the image front to back; a read past the end marks it short and gives 0.
struct Reader {
    // Borrowed, not owned: the image has to outlive the reader.
    const uint8_t* bytes;
    int size;
    int at = 0;
    // Stays set once raised, so a caller can read a whole header and test once at the end.
    bool shortRead = false;

    template <class T>
    T Next() {
        T value{};
        if (shortRead || size - at < int(sizeof value)) {
            shortRead = true;
            return value;
        }
        // Copied bytewise because a value in the image need not be aligned for its type.
        memcpy(&value, bytes + at, sizeof value);
        at += int(sizeof value);
        return value;
    }
    // Takes 64 bits so that a large byte count is compared before it is narrowed. On failure the
    // assignment raises the flag and its negation returns false.
    bool Skip(int64_t bytesToSkip) {
        if (shortRead || bytesToSkip > size - at) return !(shortRead = true);
        at += int(bytesToSkip);
        return true;
    }
};

// Not an image of the file: the stored header is 12 bytes in version 1, 20 in version 2 and 28
// from version 3 on.
struct SplineHeader {
    int32_t points;
    float value;
    int32_t kind;
    float second;
    int32_t configuredInt;
    int32_t link;
    int32_t identifier;
};

// A spline's fields in the version's layout (absent ones take their defaults); the points follow.
SplineHeader ReadHeader(Reader& in, int version, int index) {
    SplineHeader header;
    // The order of these reads is the file's field order and must not change.
    header.points = in.Next<int32_t>();
    header.value = in.Next<float>();
    header.kind = in.Next<int32_t>();
    header.second = version >= 2 ? in.Next<float>() : 0.0f;
    header.configuredInt = version >= 2 ? in.Next<int32_t>() : 0;
    header.link = version >= 3 ? in.Next<int32_t>() : -1;
    header.identifier = version >= 3 ? in.Next<int32_t>() : index;
    return header;
}

// One pass over the file. Without a table it checks and reports; with one it writes the first kept
// splines (their points, and for versions 4 and 5 the lengths that follow all the splines).
bool Parse(const uint8_t* bytes, int size, const char* name, FlightSpline* table, int kept) {
    Reader in{bytes, size};
    const int version = in.Next<int32_t>();
    const int count = in.Next<int32_t>();
    if (in.shortRead || version < FLIGHT_SPLINE_VERSION_MIN || version > FLIGHT_SPLINE_VERSION_MAX || count < 0) {
        // Errors are reported only in the checking pass, so none appears twice.
        if (!table) ZE_ERROR("FspLoadSplines - %s: bad header (version %d, %d splines)", name, version, count);
        return false;
    }
    // A copy of the reader at the first header, kept for the second walk over the headers below.
    const Reader first = in;
    for (int i = 0; i < count && !in.shortRead; ++i) {
        const SplineHeader header = ReadHeader(in, version, i);
        if (in.shortRead) break;
        // Bounds the copy into points and, in version 5, the writes to cumulative.
        if (header.points < 0 || header.points > FLIGHT_SPLINE_POINTS) {
            if (!table)
                ZE_ERROR("FspLoadSplines - %s: spline %d has %d points (at most %d)", name, i, header.points,
                         FLIGHT_SPLINE_POINTS);
            return false;
        }
        const int64_t pointBytes = int64_t(header.points) * int64_t(sizeof(ZeVec4));
        // Splines beyond kept are still stepped over, because the lengths start after the last
        // one. The size test keeps the copy inside the image; when it fails, the Skip below marks
        // the read short.
        if (table && i < kept && pointBytes <= size - in.at) {
            FlightSpline& spline = table[i];
            // Clears what an earlier load left in the slot, current values and lengths included.
            memset(&spline, 0, sizeof spline);
            spline.pointCount = header.points;
            spline.configuredValue = header.value;
            spline.kind = header.kind;
            spline.secondValue = header.second;
            spline.configuredInt = header.configuredInt;
            spline.link = header.link;
            spline.identifier = header.identifier;
            spline.active = 1;
            memcpy(spline.points, bytes + in.at, size_t(pointBytes));
        }
        in.Skip(pointBytes);
    }
    // Two readers run side by side here: one on the lengths, the other back over the headers. In
    // version 5, splines of 3 and 2 points are followed by a total, 3 lengths, a total and 2
    // lengths, 7 floats in all.
    if (version >= 4) {
        // Each spline's total length, and for version 5 its point count of cumulative lengths; the point
        // counts are read again from the headers.
        Reader headers = first;
        for (int i = 0; i < count && !in.shortRead; ++i) {
            const int points = ReadHeader(headers, version, i).points;
            headers.Skip(int64_t(points) * int64_t(sizeof(ZeVec4)));
            const float total = in.Next<float>();
            if (table && i < kept) table[i].totalLength = total;
            for (int p = 0; version == 5 && p < points; ++p) {
                const float length = in.Next<float>();
                if (table && i < kept) table[i].cumulative[p] = length;
            }
        }
    }
    if (in.shortRead) {
        if (!table) ZE_ERROR("FspLoadSplines - %s is truncated", name);
        return false;
    }
    return true;
}

// Makes up the missing neighbour of an end point, a fixed distance beyond it on the line from the
// inner point: an end at x 5 with its inner point at x 2 gives x 15.
ZeVec4 Extrapolated(const ZeVec4& end, const ZeVec4& inner) {
    ZeVec3 direction{end.x - inner.x, end.y - inner.y, end.z - inner.z};
    ZeVec3Normalise(&direction, &direction);
    return ZeVec4{end.x + END_REACH * direction.x, end.y + END_REACH * direction.y, end.z + END_REACH * direction.z,
                  end.w};
}

float CatmullRom(float p0, float p1, float p2, float p3, float u) {
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u * u +
                   (3.0f * (p1 - p2) - p0 + p3) * u * u * u);
}

}  // namespace

int FspLoadSplinesImage(const uint8_t* bytes, int size, const char* name, FlightSpline* table, int tableSize) {
    if (!bytes || size < 0 || !table || tableSize < 0) {
        ZE_ERROR("FspLoadSplines - bad arguments");
        return 0;
    }
    // Checked whole before the table is touched.
    if (!Parse(bytes, size, name, nullptr, 0)) return 0;
    int32_t count;
    // The count follows the 4-byte version; the checking pass has proved that both are there.
    memcpy(&count, bytes + 4, 4);
    if (count > tableSize) ZE_ERROR("Too many splines in %s", name);
    // Too many splines is not a failure: with 12 in the file and room for 10, the first 10 are
    // loaded and the result is still 1.
    const int kept = count < tableSize ? count : tableSize;
    Parse(bytes, size, name, table, kept);
    int32_t version;
    memcpy(&version, bytes, 4);
    // Versions 1 to 4 measure their lengths here (version 4's stored total is replaced); 5 keeps its own.
    if (version != 5)
        for (int i = 0; i < kept; ++i) table[i].totalLength = SplineMeasureSegments(&table[i]);
    // Marks the unused slots empty, so splines of an earlier load do not linger there.
    for (int i = kept; i < tableSize; ++i) table[i].pointCount = 0;
    return 1;
}

int FspLoadSplinesFile(const char* name, FlightSpline* table, int tableSize) {
    const ZeFileHandle file = name ? ZeFileOpen(name, ZE_FILE_READ) : 0;
    if (!file) return 0;
    const int size = ZeFileSize(file);
    // An empty file gets no buffer and ends in the same error as a failed read.
    uint8_t* bytes = size > 0 ? static_cast<uint8_t*>(ZE_ALLOC(size)) : nullptr;
    const int read = bytes ? ZeFileRead(file, bytes, size) : 0;
    ZeFileClose(file);
    int loaded = 0;
    if (bytes && read == size)
        loaded = FspLoadSplinesImage(bytes, size, name, table, tableSize);
    else
        ZE_ERROR("FspLoadSplines - cannot read %s", name);
    // The table holds copies of the points, so the image can go.
    if (bytes) ZE_FREE(bytes);
    return loaded;
}

void SplineEvaluate(const FlightSpline* spline, ZeVec4* out, float t) {
    const int n = spline->pointCount < 0 ? 0 : (spline->pointCount > FLIGHT_SPLINE_POINTS ? FLIGHT_SPLINE_POINTS
                                                                                           : spline->pointCount);
    if (n == 0) {
        *out = ZeVec4{0, 0, 0, 0};
        return;
    }
    // A single point has no segment, and the index limit n - 2 below would be -1.
    if (n == 1) {
        *out = spline->points[0];
        return;
    }
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // The n - 1 segments share t equally, whatever their length: with 5 points, t = 0.6 gives f =
    // 2.4, so segment 2 at u = 0.4.
    const float f = float(n - 1) * t;
    int i = int(f);
    // At t = 1 the index would be the last point, which starts no segment; the last segment at u =
    // 1 is used instead.
    if (i > n - 2) i = n - 2;
    const float u = f - float(i);
    const ZeVec4* p = spline->points;
    const ZeVec4 p1 = p[i], p2 = p[i + 1];
    // The first and last segments lack an outer neighbour, so one is extrapolated.
    const ZeVec4 p0 = i == 0 ? Extrapolated(p[0], p[1]) : p[i - 1];
    const ZeVec4 p3 = i < n - 2 ? p[i + 2] : Extrapolated(p[n - 1], p[n - 2]);
    *out = ZeVec4{CatmullRom(p0.x, p1.x, p2.x, p3.x, u), CatmullRom(p0.y, p1.y, p2.y, p3.y, u),
                  CatmullRom(p0.z, p1.z, p2.z, p3.z, u), p1.w + (p2.w - p1.w) * u};
}

float SplineMeasureSegments(FlightSpline* spline) {
    const int n = spline->pointCount < 0 ? 0 : (spline->pointCount > FLIGHT_SPLINE_POINTS ? FLIGHT_SPLINE_POINTS
                                                                                           : spline->pointCount);
    float total = 0.0f;
    // Splits t into n equal stretches, not the n - 1 segments between points. cumulative[i] is
    // therefore the length up to t = (i + 1) / n: with 4 points, cumulative[0] ends at t = 0.25,
    // three quarters into the first segment, and cumulative[3] equals the total.
    for (int i = 0; i < n; ++i) {
        ZeVec4 from;
        SplineEvaluate(spline, &from, float(i) / float(n));
        for (int j = 1; j <= MEASURE_STEPS; ++j) {
            ZeVec4 to;
            SplineEvaluate(spline, &to, (float(i) + float(j) / float(MEASURE_STEPS)) / float(n));
            const ZeVec3 a{from.x, from.y, from.z}, b{to.x, to.y, to.z};
            total += ZeVec3Dist(&a, &b, nullptr);
            from = to;
        }
        spline->cumulative[i] = total;
    }
    // Only returned; storing it in totalLength is left to the caller.
    return total;
}

// Overwrites the current values in all count slots, empty ones included, so changes made to them
// since the last copy are lost.
void SplineCopyCurrent(FlightSpline* table, int count) {
    for (int i = 0; i < count; ++i) {
        table[i].currentValue = table[i].configuredValue;
        table[i].currentInt = table[i].configuredInt;
    }
}
