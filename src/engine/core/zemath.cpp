#include "engine/core/zemath.h"

#include <emmintrin.h>

#include <cmath>

// ---------------------------------------------------------------------------------------------------
// The sine table is computed by the compiler and lands in read-only data: no start-up call to forget,
// no dependence on the order of static initialisation, and the same values on every build. A quarter
// wave is evaluated with Taylor series in double (sine up to an eighth of a turn, cosine of the
// complement beyond, both converging to far below float precision there) and mirrored into the other
// three quarters, so that the quarter and half turns hold exactly 1, 0 and -1.
namespace {

constexpr int kQuarter = ZE_SIN_TABLE_SIZE / 4;
constexpr double kStep = 6.283185307179586476925286766559 / ZE_SIN_TABLE_SIZE;

// |x| <= pi / 4.
constexpr double SineSeries(double x) {
    const double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n < 12; ++n) {
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

constexpr double CosineSeries(double x) {
    const double x2 = x * x;
    double term = 1.0, sum = 1.0;
    for (int n = 1; n < 12; ++n) {
        term *= -x2 / ((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

constexpr std::array<float, ZE_SIN_TABLE_SIZE> BuildSinTable() {
    std::array<double, kQuarter + 1> quarter{};
    for (int i = 0; i <= kQuarter; ++i)
        quarter[i] = i <= kQuarter / 2 ? SineSeries(i * kStep) : CosineSeries((kQuarter - i) * kStep);
    std::array<float, ZE_SIN_TABLE_SIZE> table{};
    for (int i = 0; i < ZE_SIN_TABLE_SIZE; ++i) {
        const int r = i % kQuarter;
        double v = 0.0;
        switch (i / kQuarter) {
            case 0: v = quarter[r]; break;
            case 1: v = quarter[kQuarter - r]; break;
            case 2: v = 0.0 - quarter[r]; break;  // 0.0 - x keeps the half turn at +0
            default: v = 0.0 - quarter[kQuarter - r]; break;
        }
        table[i] = static_cast<float>(v);
    }
    return table;
}

}  // namespace

constexpr std::array<float, ZE_SIN_TABLE_SIZE> ze_sin_table = BuildSinTable();

// ---------------------------------------------------------------------------------------------------
// Angles.

// The first-quadrant angle (0 to 0x4000) of u / v for u, v > 0, rounded to the nearest unit, so that
// q(1, 1) is exactly 0x2000 and q reaches 0x4000 as v goes to 0.
static ZeAngle FirstQuadrantAngle(float u, float v) {
    const double unitsPerRadian = 32768.0 / 3.14159265358979323846;
    return static_cast<ZeAngle>(std::lround(std::atan2(static_cast<double>(u), static_cast<double>(v)) *
                                            unitsPerRadian));
}

ZeAngle ZeAtan2Angle(float s, float c) {
    if (s == 0.0f) return c >= 0.0f ? 0 : 0x8000;
    if (c == 0.0f) return s < 0.0f ? 0xC000 : 0x4000;
    if (s > 0.0f) {
        if (c > 0.0f) return FirstQuadrantAngle(s, c);
        if (c < 0.0f) return 0x8000 - FirstQuadrantAngle(s, -c);
    } else if (s < 0.0f) {
        if (c > 0.0f) return (0x10000 - FirstQuadrantAngle(-s, c)) & 0xFFFF;
        if (c < 0.0f) return FirstQuadrantAngle(-s, -c) + 0x8000;
    }
    return 0;  // NaN
}

ZeAngle ZeAsinAngle(float s) {
    if (s > 1.0f) s = 1.0f;
    if (s < -1.0f) s = -1.0f;
    return ZeAtan2Angle(s, std::sqrt(1.0f - s * s));
}

// ---------------------------------------------------------------------------------------------------
// Float helpers.

float ZeFSqrt(float x) {
    return x <= 0.0f ? 0.0f : std::sqrt(x);
}

float ZeFAbs(float x) {
    return std::fabs(x);
}

float ZeFMod(float a, float b) {
    return a - b * std::trunc(a / b);
}

float MoveScale(float length, float distance) {
    return distance <= 0.0f ? 0.0f : length / distance;
}

// ---------------------------------------------------------------------------------------------------
// Vectors.

float ZeVec3Normalise(ZeVec3* out, const ZeVec3* v) {
    const float x = v->x, y = v->y, z = v->z;
    const float length = std::sqrt(x * x + y * y + z * z);
    const float factor = length <= 0.0f ? 0.0f : 1.0f / length;
    out->x = x * factor;
    out->y = y * factor;
    out->z = z * factor;
    return length;
}

float ZeVec3DistSqr(const ZeVec3* a, const ZeVec3* b, ZeVec3* diff) {
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    if (diff) {
        diff->x = dx;
        diff->y = dy;
        diff->z = dz;
    }
    return dx * dx + dy * dy + dz * dz;
}

float ZeVec3Dist(const ZeVec3* a, const ZeVec3* b, ZeVec3* diff) {
    return ZeFSqrt(ZeVec3DistSqr(a, b, diff));
}

float ZeVec3DistSqrXZ(const ZeVec3* a, const ZeVec3* b, ZeVec3* diff) {
    const float dx = a->x - b->x, dz = a->z - b->z;
    if (diff) {
        diff->x = dx;
        diff->y = 0.0f;
        diff->z = dz;
    }
    return dx * dx + dz * dz;
}

float ZeVec3DistXZ(const ZeVec3* a, const ZeVec3* b, ZeVec3* diff) {
    return ZeFSqrt(ZeVec3DistSqrXZ(a, b, diff));
}

float ZeSegmentDistSqr(const ZeVec3* a, const ZeVec3* b, const ZeVec3* p) {
    ZeVec3 along, toPoint;
    ZeVec3Sub(&along, b, a);
    ZeVec3Sub(&toPoint, p, a);
    const float lengthSqr = ZeVec3Dot(&along, &along);
    float t = lengthSqr > 0.0f ? ZeVec3Dot(&toPoint, &along) / lengthSqr : 0.0f;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const ZeVec3 nearest = {a->x + along.x * t, a->y + along.y * t, a->z + along.z * t};
    return ZeVec3DistSqr(p, &nearest, nullptr);
}

void ZeVec3RotateY(ZeVec3* out, const ZeVec3* v, ZeAngle angle) {
    const float c = ZeCos(angle), s = ZeSin(angle);
    const float x = v->x * c + v->z * s;
    const float z = v->z * c - v->x * s;
    out->x = x;
    out->y = v->y;
    out->z = z;
}

void ZeVec3RotateZ(ZeVec3* out, const ZeVec3* v, ZeAngle angle) {
    const float c = ZeCos(angle), s = ZeSin(angle);
    const float x = v->x * c - v->y * s;
    const float y = v->y * c + v->x * s;
    out->x = x;
    out->y = y;
    out->z = v->z;
}

void ZeVec3MtxTransform(ZeVec3* out, const ZeVec3* v, const ZeMtx* m) {
    const float vx = v->x, vy = v->y, vz = v->z;
    const float x = vx * m->m[0][0] + vy * m->m[1][0] + vz * m->m[2][0] + m->m[3][0];
    const float y = vx * m->m[0][1] + vy * m->m[1][1] + vz * m->m[2][1] + m->m[3][1];
    const float z = vx * m->m[0][2] + vy * m->m[1][2] + vz * m->m[2][2] + m->m[3][2];
    out->x = x;
    out->y = y;
    out->z = z;
}

void ZeVec4MtxTransform(ZeVec4* out, const ZeVec4* v, const ZeMtx* m) {
    const float in[4] = {v->x, v->y, v->z, v->w};
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
    out->w = r[3];
}

void ZeVec3MtxProject(ZeVec3* out, const ZeVec3* v, const ZeMtx* m) {
    const float vx = v->x, vy = v->y, vz = v->z;
    float x = vx * m->m[0][0] + vy * m->m[1][0] + vz * m->m[2][0] + m->m[3][0];
    float y = vx * m->m[0][1] + vy * m->m[1][1] + vz * m->m[2][1] + m->m[3][1];
    float z = vx * m->m[0][2] + vy * m->m[1][2] + vz * m->m[2][2] + m->m[3][2];
    const float w = vx * m->m[0][3] + vy * m->m[1][3] + vz * m->m[2][3] + m->m[3][3];
    if (w != 0.0f) {
        const float inverse = 1.0f / w;
        x *= inverse;
        y *= inverse;
        z *= inverse;
    }
    out->x = x;
    out->y = y;
    out->z = z;
}

// ---------------------------------------------------------------------------------------------------
// Matrices.

void ZeMtxIdentity(ZeMtx* m) {
    // A copy of a constant: four stores where a loop of 16 tests took 45 instructions, and the per-frame
    // paths reset matrices often.
    static constexpr ZeMtx kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    *m = kIdentity;
}

void ZeMtxTranslate(ZeMtx* m, const ZeVec3* p) {
    const float x = p->x, y = p->y, z = p->z;
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
    m->m[3][3] = 1.0f;
}

// The affine products run on SSE rows: row i of the result is a[i][0] b0 + a[i][1] b1 + a[i][2] b2,
// summed in the same order as the scalar formula, and then cut to x, y and z (lane 3 is masked rather
// than computed, so no infinity in a row can leave a NaN there) before column 3 is set. All rows are
// computed before the first store, so out may be a or b.
static inline __m128 XyzOnly(__m128 row) {
    return _mm_and_ps(row, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}

static inline __m128 RowTimes3x3(const float* aRow, __m128 b0, __m128 b1, __m128 b2) {
    const __m128 x = _mm_mul_ps(_mm_set1_ps(aRow[0]), b0);
    const __m128 y = _mm_mul_ps(_mm_set1_ps(aRow[1]), b1);
    const __m128 z = _mm_mul_ps(_mm_set1_ps(aRow[2]), b2);
    return XyzOnly(_mm_add_ps(_mm_add_ps(x, y), z));
}

static void MulAffine(ZeMtx* out, const ZeMtx* a, const ZeMtx* b, bool keepTranslation) {
    const __m128 b0 = _mm_loadu_ps(b->m[0]);
    const __m128 b1 = _mm_loadu_ps(b->m[1]);
    const __m128 b2 = _mm_loadu_ps(b->m[2]);
    const __m128 w = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    const __m128 r0 = RowTimes3x3(a->m[0], b0, b1, b2);
    const __m128 r1 = RowTimes3x3(a->m[1], b0, b1, b2);
    const __m128 r2 = RowTimes3x3(a->m[2], b0, b1, b2);
    __m128 r3 = w;
    if (keepTranslation) {
        const __m128 moved = _mm_add_ps(RowTimes3x3(a->m[3], b0, b1, b2), XyzOnly(_mm_loadu_ps(b->m[3])));
        r3 = _mm_or_ps(moved, w);  // lane 3 of moved is +0
    }
    _mm_storeu_ps(out->m[0], r0);
    _mm_storeu_ps(out->m[1], r1);
    _mm_storeu_ps(out->m[2], r2);
    _mm_storeu_ps(out->m[3], r3);
}

static void Store(ZeMtx* out, const float r[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = r[i][j];
}

void ZeMtxMul(ZeMtx* out, const ZeMtx* a, const ZeMtx* b) {
    MulAffine(out, a, b, true);
}

void ZeMtxMulRot(ZeMtx* out, const ZeMtx* a, const ZeMtx* b) {
    MulAffine(out, a, b, false);
}

// Row i of the product is a[i][0] b0 + a[i][1] b1 + a[i][2] b2 + a[i][3] b3; all four rows are computed
// before the first store, so out may be a or b.
void ZeMtxMulFull(ZeMtx* out, const ZeMtx* a, const ZeMtx* b) {
    const __m128 b0 = _mm_loadu_ps(b->m[0]);
    const __m128 b1 = _mm_loadu_ps(b->m[1]);
    const __m128 b2 = _mm_loadu_ps(b->m[2]);
    const __m128 b3 = _mm_loadu_ps(b->m[3]);
    __m128 rows[4];
    for (int i = 0; i < 4; ++i) {
        const float* r = a->m[i];
        const __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(r[0]), b0), _mm_mul_ps(_mm_set1_ps(r[1]), b1));
        const __m128 zw = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(r[2]), b2), _mm_mul_ps(_mm_set1_ps(r[3]), b3));
        rows[i] = _mm_add_ps(xy, zw);
    }
    for (int i = 0; i < 4; ++i) _mm_storeu_ps(out->m[i], rows[i]);
}

void ZeMtxScale(ZeMtx* m, const ZeVec3* s) {
    const float sx = s->x, sy = s->y, sz = s->z;
    for (int i = 0; i < 4; ++i) {
        m->m[i][0] *= sx;
        m->m[i][1] *= sy;
        m->m[i][2] *= sz;
    }
}

void ZeMtxPreScale(ZeMtx* m, const ZeVec3* s) {
    const float factor[3] = {s->x, s->y, s->z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m->m[i][j] *= factor[i];
}

void ZeMtxFromAngles(ZeMtx* out, const int angles[3]) {
    float r[3][3];
    ZeRotationFromAngles(r, angles);
    const float m[4][4] = {
        {r[0][0], r[0][1], r[0][2], 0.0f},
        {r[1][0], r[1][1], r[1][2], 0.0f},
        {r[2][0], r[2][1], r[2][2], 0.0f},
        {0.0f, 0.0f, 0.0f, 1.0f},
    };
    Store(out, m);
}

// A turn applied after m: each row (u, v) of the two columns it mixes becomes (u c - v s, u s + v c).
static void RotateColumns(ZeMtx* m, int u, int v, float c, float s) {
    for (int i = 0; i < 4; ++i) {
        const float a = m->m[i][u], b = m->m[i][v];
        m->m[i][u] = a * c - b * s;
        m->m[i][v] = a * s + b * c;
    }
}

// m x Rx mixes columns y and z, m x Ry columns z and x, m x Rz columns x and y.
void ZeMtxRotateA(ZeMtx* m, ZeAngle angle) {
    RotateColumns(m, 1, 2, ZeCos(angle), ZeSin(angle));
}

void ZeMtxRotateB(ZeMtx* m, ZeAngle angle) {
    RotateColumns(m, 2, 0, ZeCos(angle), ZeSin(angle));
}

void ZeMtxRotateC(ZeMtx* m, ZeAngle angle) {
    RotateColumns(m, 0, 1, ZeCos(angle), ZeSin(angle));
}

// Gauss-Jordan elimination in place on a copy, with scaled partial pivoting: for column k the pivot is
// the row from k on whose |entry in column k| is largest against the sum of its |entries| from column k
// on. A row with nothing left (sum 0) has ratio 0 rather than 0 / 0. When the best ratio is 0 the matrix
// is singular and the output is left alone. The in-place method leaves the inverse with its columns in
// the order of the row swaps, which are undone in reverse at the end.
int ZeMtxInvert(ZeMtx* out, const ZeMtx* m) {
    float a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a[i][j] = m->m[i][j];
    int swappedWith[4];

    for (int k = 0; k < 4; ++k) {
        int pivotRow = -1;
        float bestRatio = 0.0f;
        for (int i = k; i < 4; ++i) {
            float sum = 0.0f;
            for (int j = k; j < 4; ++j) sum += std::fabs(a[i][j]);
            const float ratio = sum > 0.0f ? std::fabs(a[i][k]) / sum : 0.0f;
            if (ratio > bestRatio) {
                bestRatio = ratio;
                pivotRow = i;
            }
        }
        if (pivotRow < 0) return 0;

        swappedWith[k] = pivotRow;
        if (pivotRow != k)
            for (int j = 0; j < 4; ++j) {
                const float t = a[k][j];
                a[k][j] = a[pivotRow][j];
                a[pivotRow][j] = t;
            }

        const float inversePivot = 1.0f / a[k][k];
        a[k][k] = 1.0f;
        for (int j = 0; j < 4; ++j) a[k][j] *= inversePivot;
        for (int i = 0; i < 4; ++i) {
            if (i == k) continue;
            const float factor = a[i][k];
            a[i][k] = 0.0f;
            for (int j = 0; j < 4; ++j) a[i][j] -= a[k][j] * factor;
        }
    }

    for (int k = 3; k >= 0; --k) {
        const int other = swappedWith[k];
        if (other == k) continue;
        for (int i = 0; i < 4; ++i) {
            const float t = a[i][k];
            a[i][k] = a[i][other];
            a[i][other] = t;
        }
    }
    Store(out, a);
    return 1;
}
