// Matrix helpers of the tests that check the engine's matrix and camera arithmetic: the identity as a
// value, a full 4 by 4 product independent of the engine's affine one, and an element-wise comparison.
// Header-only.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/zemath.h"

inline ZeMtx Identity() {
    ZeMtx m;
    ZeMtxIdentity(&m);
    return m;
}

// The full 4 by 4 product a * b, summed in double.
inline ZeMtx FullProduct(const ZeMtx& a, const ZeMtx& b) {
    ZeMtx r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a.m[i][k]) * b.m[k][j];
            r.m[i][j] = float(sum);
        }
    return r;
}

inline void ExpectMtxNear(const ZeMtx& actual, const ZeMtx& expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "at [" << i << "][" << j << "]";
}
