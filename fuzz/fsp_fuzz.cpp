// A ".FSP" flight-spline file from the fuzzer's bytes, read from a buffer of its exact size, then every
// spline read is evaluated and measured.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "game/terrain/flightspline.h"

// Reports are formatted but not shown; traces are filtered out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (size) memcpy(bytes, data, size);
    static FlightSpline table[8];
    if (FspLoadSplinesImage(bytes, int(size), "fuzz.FSP", table, 8)) {
        for (FlightSpline& spline : table) {
            ZeVec4 out;
            for (float t : {0.0f, 0.3f, 1.0f}) SplineEvaluate(&spline, &out, t);
            SplineMeasureSegments(&spline);
        }
        SplineCopyCurrent(table, 8);
    }
    free(bytes);
    return 0;
}
