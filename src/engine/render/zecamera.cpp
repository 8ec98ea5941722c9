// The renderer's current camera.
#include "engine/render/zecamera.h"

#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemaths.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeviewport.h"

// Advanced whenever the current camera changes, so what was derived from it can tell it is stale. Never
// 0, which a holder of a derived value may keep for "none".
uint32_t ze_cameraSerial = 1;

namespace {

void AdvanceCameraSerial() {
    if (++ze_cameraSerial == 0) ze_cameraSerial = 1;
}

// Everything a set derives; a push saves it whole.
// The box test's six plane functions of view space (z - near, far - z, x + kx z, kx z - x, y + ky z,
// ky z - y) written over world space, so a box needs only its own matrix applied to them: plane k is
// nx[k] x + ny[k] y + nz[k] z + d[k]. The far plane's d leaves out the far distance; farD holds d with
// the camera's far distance added, for the tests that take the camera's (a test may name its own).
// Planes 6 and 7 are always positive, so the eight fill two groups of four lanes, or one of eight.
struct alignas(32) BoxPlanes {
    float nx[8], ny[8], nz[8], d[8];
    float farD[8];
};
enum { kFarBoxPlane = 1 };

const ZeMtx kIdentityMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

struct CameraState {
    ZeCamera record;       // copy of the last record set
    ZeCamera derivedFrom;  // the record the rest was derived from (a secondary view replaces record only)
    ZeMtx mirror;          // the mirror the view was built with (modes other than 0)
    ZeMtx view;            // world to view
    ZeMtx projection;
    ZeMtx viewProj;         // view x projection
    ZeMtx screenA;          // the viewport matrix: clip space to pixels
    ZeMtx screenB;          // the identity
    ZeMtx viewProjA;        // viewProj x A
    ZeMtx full;             // viewProjA x B: world to pixels
    ZeMtx screenAB;         // A x B
    ZeMtx screenABInverse;  // pixels to clip space
    float kx, ky;           // clip slopes: tan(fov / 2) / aspect and tan(fov / 2)
    ZeVec3 position, forward, up;
    int32_t mode;  // the view mode the matrices were built with
    ZeVec4 frustum[ZECAMERA_PLANE_COUNT];
    BoxPlanes boxPlanes;
};

// The secondary view of ZeCameraSetSecondary, tested by ZeCameraClipBoxAlt.
struct SecondaryView {
    ZeMtx view;
    ZeMtx projection;
    ZeMtx viewProj;
};

ZeMtx Identity() {
    ZeMtx m;
    ZeMtxIdentity(&m);
    return m;
}

ZeCamera DefaultRecord() {
    ZeCamera camera{};
    ZeMtxIdentity(&camera.matrix);
    camera.fov = 1.0f;
    camera.aspect = 0.75f;
    camera.nearPlane = 0.1f;
    camera.farPlane = 1000.0f;
    camera.viewScale = {1.0f, 1.0f, 1.0f};
    return camera;
}

ZeVec3 Row(const ZeMtx& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

void SetRow(ZeMtx* m, int row, const ZeVec3& v, float w) {
    m->m[row][0] = v.x;
    m->m[row][1] = v.y;
    m->m[row][2] = v.z;
    m->m[row][3] = w;
}

ZeVec3 Cross(const ZeVec3& a, const ZeVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// m's inverse, or the identity when m is singular.
ZeMtx InverseOrIdentity(const ZeMtx& m) {
    ZeMtx inverse = Identity();
    ZeMtxInvert(&inverse, &m);
    return inverse;
}

void FillPerspective(ZeMtx* out, float sinHalf, float cosHalf, float aspect, float nearPlane, float farPlane) {
    if (std::fabs(farPlane - nearPlane) <= 0.01f) ZE_ERROR("assert");
    if (std::fabs(sinHalf) <= 0.01f) ZE_ERROR("assert");
    const float c = cosHalf / sinHalf;
    const float depth = farPlane / (farPlane - nearPlane);
    memset(out, 0, sizeof *out);
    out->m[0][0] = c * aspect;
    out->m[1][1] = c;
    out->m[2][2] = depth;
    out->m[2][3] = 1.0f;
    out->m[3][2] = -nearPlane * depth;
}

// The view of a record. Plain mode: the inverse of the camera matrix, scaled by the view scale. Other
// modes take a point into the mirror's space, flip its y there (mode 1 only), take it back to the world
// and then into view space: mode 1 sees the world reflected in the mirror's XZ plane.
void BuildView(ZeMtx* view, const ZeCamera& camera, int mode, const ZeMtx& mirror) {
    const ZeMtx inverse = InverseOrIdentity(camera.matrix);
    if (mode == 0) {
        *view = inverse;
        ZeMtxScale(view, &camera.viewScale);
        return;
    }
    *view = InverseOrIdentity(mirror);
    if (mode == 1) {
        ZeMtx flip = Identity();
        flip.m[1][1] = -1.0f;
        ZeMtxMul(view, view, &flip);
    }
    ZeMtxMul(view, view, &mirror);
    ZeMtxMul(view, view, &inverse);
}

// Column j of m as a plane (the clip coordinate j of a world point p is p . column + m[3][j]).
ZeVec4 Column(const ZeMtx& m, int j) { return {m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]}; }

// The plane a + sign b, scaled to a unit normal.
ZeVec4 PlaneOf(const ZeVec4& a, float sign, const ZeVec4& b) {
    ZeVec4 plane = {a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
    const float length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
    if (length > 0.0f) {
        const float inverse = 1.0f / length;
        plane = {plane.x * inverse, plane.y * inverse, plane.z * inverse, plane.w * inverse};
    }
    return plane;
}

// The world-space planes of the clip volume -w <= x, y <= w, 0 <= z <= w.
void BuildFrustum(ZeVec4 planes[ZECAMERA_PLANE_COUNT], const ZeMtx& viewProj) {
    const ZeVec4 x = Column(viewProj, 0), y = Column(viewProj, 1), z = Column(viewProj, 2), w = Column(viewProj, 3);
    planes[ZECAMERA_PLANE_LEFT] = PlaneOf(w, 1.0f, x);
    planes[ZECAMERA_PLANE_RIGHT] = PlaneOf(w, -1.0f, x);
    planes[ZECAMERA_PLANE_BOTTOM] = PlaneOf(w, 1.0f, y);
    planes[ZECAMERA_PLANE_TOP] = PlaneOf(w, -1.0f, y);
    planes[ZECAMERA_PLANE_NEAR] = PlaneOf(z, 0.0f, w);
    planes[ZECAMERA_PLANE_FAR] = PlaneOf(w, -1.0f, z);
}

// A view-space plane function a.v + d over world space: v = w x view, so its world coefficients are the
// view's rows dotted with a.
void SetBoxPlane(BoxPlanes* planes, int k, const ZeMtx& view, float ax, float ay, float az, float d) {
    planes->nx[k] = view.m[0][0] * ax + view.m[0][1] * ay + view.m[0][2] * az;
    planes->ny[k] = view.m[1][0] * ax + view.m[1][1] * ay + view.m[1][2] * az;
    planes->nz[k] = view.m[2][0] * ax + view.m[2][1] * ay + view.m[2][2] * az;
    planes->d[k] = view.m[3][0] * ax + view.m[3][1] * ay + view.m[3][2] * az + d;
}

void BuildBoxPlanes(BoxPlanes* planes, const ZeMtx& view, float nearPlane, float kx, float ky) {
    SetBoxPlane(planes, 0, view, 0.0f, 0.0f, 1.0f, -nearPlane);
    SetBoxPlane(planes, kFarBoxPlane, view, 0.0f, 0.0f, -1.0f, 0.0f);
    SetBoxPlane(planes, 2, view, 1.0f, 0.0f, kx, 0.0f);
    SetBoxPlane(planes, 3, view, -1.0f, 0.0f, kx, 0.0f);
    SetBoxPlane(planes, 4, view, 0.0f, 1.0f, ky, 0.0f);
    SetBoxPlane(planes, 5, view, 0.0f, -1.0f, ky, 0.0f);
    for (int k = 6; k < 8; ++k) {
        planes->nx[k] = planes->ny[k] = planes->nz[k] = 0.0f;
        planes->d[k] = 1.0f;
    }
    for (int k = 0; k < 8; ++k) planes->farD[k] = planes->d[k];
}

// Everything but the device transforms.
void Derive(CameraState* s, const ZeCamera& camera, int mode, const ZeMtx& mirror, const ZeMtx& screenA) {
    s->record = camera;
    s->derivedFrom = camera;
    s->mirror = mirror;
    s->mode = mode;
    BuildView(&s->view, camera, mode, mirror);
    ZeCameraPerspective(&s->projection, camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
    s->screenA = screenA;
    s->screenB = Identity();
    ZeMtxMulFull(&s->viewProj, &s->view, &s->projection);
    ZeMtxMulFull(&s->viewProjA, &s->viewProj, &s->screenA);
    ZeMtxMulFull(&s->full, &s->viewProjA, &s->screenB);
    ZeMtxMulFull(&s->screenAB, &s->screenA, &s->screenB);
    s->screenABInverse = InverseOrIdentity(s->screenAB);
    const float slope = std::tan(camera.fov * 0.5f);
    s->ky = slope;
    s->kx = slope / camera.aspect;
    BuildFrustum(s->frustum, s->viewProj);
    BuildBoxPlanes(&s->boxPlanes, s->view, camera.nearPlane, s->kx, s->ky);
    s->boxPlanes.farD[kFarBoxPlane] = s->boxPlanes.d[kFarBoxPlane] + camera.farPlane;
    s->position = Row(camera.matrix, 3);
    s->forward = Row(camera.matrix, 2);
    s->up = Row(camera.matrix, 1);
}

CameraState InitialState() {
    CameraState s{};
    Derive(&s, DefaultRecord(), 0, Identity(), Identity());
    return s;
}

SecondaryView InitialSecondary(const CameraState& s) { return {s.view, s.projection, s.viewProj}; }

CameraState s_current = InitialState();
ZeCameraMirror s_mirror = {0, Identity(), Identity()};
ZeCamera s_default = DefaultRecord();
ZeCamera* s_selected = &s_default;
int s_clipping = 1;
ZeCamera s_altSaved, s_altRecord;
int s_altOn;
SecondaryView s_secondary = InitialSecondary(s_current);
CameraState s_stack[ZECAMERA_STACK_SIZE];
int s_depth;
ZeVec3 s_refPoint;

// Whether s derives from these inputs and holds the record as well: setting them again would change
// nothing. Compared bit for bit, so only an exact repeat counts.
bool DerivedFrom(const CameraState& s, const ZeCamera& camera, int mode, const ZeMtx& mirror, const ZeMtx& screenA) {
    return s.mode == mode && memcmp(&s.derivedFrom, &camera, sizeof camera) == 0 &&
           memcmp(&s.record, &camera, sizeof camera) == 0 && memcmp(&s.screenA, &screenA, sizeof screenA) == 0 &&
           (mode == 0 || memcmp(&s.mirror, &mirror, sizeof mirror) == 0);
}

void Apply(const ZeCamera& camera, int mode, const ZeMtx& mirror) {
    // The record needs no validation here: every value is used as given. A camera set again unchanged
    // (each frame sets its camera, which mostly has not moved) keeps what was derived and its serial.
    const ZeMtx& screenA = *ZeViewportMatrix();
    if (!DerivedFrom(s_current, camera, mode, mirror, screenA)) {
        Derive(&s_current, camera, mode, mirror, screenA);
        AdvanceCameraSerial();
    }
    D3DMATRIX transform;
    memcpy(&transform, &s_current.view, sizeof transform);
    d3dSetTransform(D3DTS_VIEW, &transform);
    memcpy(&transform, &s_current.projection, sizeof transform);
    d3dSetTransform(D3DTS_PROJECTION, &transform);
    s_mirror.viewProjViewport = s_current.viewProjA;
}

// The clip codes of a view-space point against the current slopes and planes.
inline int ViewCodes(float x, float y, float z, float nearPlane, float farPlane, float kx, float ky) {
    int code = 0;
    if (z < nearPlane) code |= ZECLIP_NEAR;
    if (z > farPlane) code |= ZECLIP_FAR;
    const float xLimit = kx * z, yLimit = ky * z;
    if (x < -xLimit) code |= ZECLIP_LEFT;
    if (x > xLimit) code |= ZECLIP_RIGHT;
    if (y < -yLimit) code |= ZECLIP_BOTTOM;
    if (y > yLimit) code |= ZECLIP_TOP;
    return code;
}

// The object-to-view matrix: matrix x view, or the view.
ZeMtx ObjectView(const ZeMtx* matrix) {
    if (!matrix) return s_current.view;
    ZeMtx m;
    ZeMtxMul(&m, matrix, &s_current.view);
    return m;
}

// matrix x m as a full product, or m.
ZeMtx ObjectThen(const ZeMtx* matrix, const ZeMtx& m) {
    if (!matrix) return m;
    ZeMtx out;
    ZeMtxMulFull(&out, matrix, &m);
    return out;
}

void ProjectAll(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx& m) {
    for (int i = 0; i < count; ++i) ZeVec3MtxProject(&out[i], &points[i], &m);
}

// --- The box test ---
//
// A box is its centre and three half edges in world space, tested against the prepared planes: a plane
// is negative at every corner when its value at the centre plus the half edges' largest reach is
// negative, and at some corner when the value less that reach is. The eight lanes are tested four at a
// time, or all at once where the processor has eight-lane arithmetic; both do the same operations in
// the same order on each lane, so they give the same answers.

bool CpuHasAvx() { return __builtin_cpu_supports("avx"); }
bool s_wideBoxTest = CpuHasAvx();

[[gnu::always_inline]] inline __m128 LoadVec3(const ZeVec3* v) {
    int64_t bits;  // x and y: a vector is only 4-byte aligned
    std::memcpy(&bits, v, sizeof bits);
    const __m128 xy = _mm_castsi128_ps(_mm_cvtsi64_si128(bits));
    return _mm_movelh_ps(xy, _mm_load_ss(&v->z));
}

template <int lane>
__m128 Splat(__m128 v) {
    return _mm_shuffle_ps(v, v, lane * 0x55);
}

// The centre and the half edges along the object's axes, each a row (x, y, z, -), 16-byte aligned for
// the wide test's broadcasts.
struct alignas(16) WorldBox {
    float centre[4], edge0[4], edge1[4], edge2[4];
};

[[gnu::always_inline]] inline WorldBox BoxInWorld(const ZeVec3* min, const ZeVec3* max, const ZeMtx& m) {
    const __m128 lo = LoadVec3(min), hi = LoadVec3(max);
    const __m128 row0 = _mm_loadu_ps(m.m[0]), row1 = _mm_loadu_ps(m.m[1]), row2 = _mm_loadu_ps(m.m[2]);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 middle = _mm_mul_ps(_mm_add_ps(lo, hi), half), size = _mm_mul_ps(_mm_sub_ps(hi, lo), half);
    __m128 centre = _mm_loadu_ps(m.m[3]);
    centre = _mm_add_ps(centre, _mm_mul_ps(Splat<0>(middle), row0));
    centre = _mm_add_ps(centre, _mm_mul_ps(Splat<1>(middle), row1));
    centre = _mm_add_ps(centre, _mm_mul_ps(Splat<2>(middle), row2));
    WorldBox box;
    _mm_store_ps(box.centre, centre);
    _mm_store_ps(box.edge0, _mm_mul_ps(Splat<0>(size), row0));
    _mm_store_ps(box.edge1, _mm_mul_ps(Splat<1>(size), row1));
    _mm_store_ps(box.edge2, _mm_mul_ps(Splat<2>(size), row2));
    return box;
}

// Bit k of outside / partly: plane k is negative at every corner / at some corner.
struct PlaneMasks {
    int outside, partly;
};

int Classify(int outside, int partly) {
    if (outside) return 0;
    return partly ? 2 : 1;
}

// The box's twelve coordinates, each in every lane: the centre's, then each half edge's.
struct BoxSplats {
    __m128 v[12];
};

// Four lanes of planes from the first: value = (nx cx + ny cy) + (nz cz + d), the reach the sum of the
// half edges' |nx ex + ny ey + nz ez|.
[[gnu::always_inline]] inline PlaneMasks FourPlanes(const BoxSplats& b, const BoxPlanes& p, const float* d, int first) {
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), zero = _mm_setzero_ps();
    const __m128 nx = _mm_load_ps(&p.nx[first]), ny = _mm_load_ps(&p.ny[first]), nz = _mm_load_ps(&p.nz[first]);
    const auto dot = [&](int at) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, b.v[at]), _mm_mul_ps(ny, b.v[at + 1])),
                          _mm_mul_ps(nz, b.v[at + 2]));
    };
    const __m128 value = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, b.v[0]), _mm_mul_ps(ny, b.v[1])),
                                    _mm_add_ps(_mm_mul_ps(nz, b.v[2]), _mm_load_ps(&d[first])));
    const __m128 reach =
        _mm_add_ps(_mm_add_ps(_mm_and_ps(dot(3), absMask), _mm_and_ps(dot(6), absMask)), _mm_and_ps(dot(9), absMask));
    return {_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(value, reach), zero)),
            _mm_movemask_ps(_mm_cmplt_ps(_mm_sub_ps(value, reach), zero))};
}

int BoxTestNarrow(const ZeVec3* min, const ZeVec3* max, const ZeMtx& m, const BoxPlanes& p, const float* d) {
    const WorldBox box = BoxInWorld(min, max, m);
    BoxSplats b;
    const float* rows[4] = {box.centre, box.edge0, box.edge1, box.edge2};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k) b.v[r * 3 + k] = _mm_set1_ps(rows[r][k]);
    const PlaneMasks low = FourPlanes(b, p, d, 0), high = FourPlanes(b, p, d, 4);
    return Classify(low.outside | high.outside, low.partly | high.partly);
}

// BoxTestNarrow with all eight lanes at once.
[[gnu::target("avx")]] int BoxTestWide(const ZeVec3* min, const ZeVec3* max, const ZeMtx& m, const BoxPlanes& p,
                                       const float* d) {
    const WorldBox box = BoxInWorld(min, max, m);
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)), zero = _mm256_setzero_ps();
    const __m256 nx = _mm256_load_ps(p.nx), ny = _mm256_load_ps(p.ny), nz = _mm256_load_ps(p.nz);
#define ZE_BOX_DOT(v)                                                             \
    _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, _mm256_broadcast_ss(&(v)[0])),  \
                                _mm256_mul_ps(ny, _mm256_broadcast_ss(&(v)[1]))), \
                  _mm256_mul_ps(nz, _mm256_broadcast_ss(&(v)[2])))
    const __m256 value =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, _mm256_broadcast_ss(&box.centre[0])),
                                    _mm256_mul_ps(ny, _mm256_broadcast_ss(&box.centre[1]))),
                      _mm256_add_ps(_mm256_mul_ps(nz, _mm256_broadcast_ss(&box.centre[2])), _mm256_load_ps(d)));
    const __m256 reach = _mm256_add_ps(
        _mm256_add_ps(_mm256_and_ps(ZE_BOX_DOT(box.edge0), absMask), _mm256_and_ps(ZE_BOX_DOT(box.edge1), absMask)),
        _mm256_and_ps(ZE_BOX_DOT(box.edge2), absMask));
#undef ZE_BOX_DOT
    return Classify(_mm256_movemask_ps(_mm256_cmp_ps(_mm256_add_ps(value, reach), zero, _CMP_LT_OQ)),
                    _mm256_movemask_ps(_mm256_cmp_ps(_mm256_sub_ps(value, reach), zero, _CMP_LT_OQ)));
}

// The box test with the plane offsets d (the far plane's holding the far distance).
[[gnu::always_inline]] inline int ClipBoxAt(const ZeVec3* min, const ZeVec3* max, const ZeMtx* matrix, const float* d) {
    const ZeMtx& m = matrix ? *matrix : kIdentityMatrix;
    const BoxPlanes& planes = s_current.boxPlanes;
    return s_wideBoxTest ? BoxTestWide(min, max, m, planes, d) : BoxTestNarrow(min, max, m, planes, d);
}

// The box test with a far distance of the caller's (0.0: the camera's), and the report of a reserved
// value.
[[gnu::noinline]] int ClipBoxOwnFar(const ZeVec3* min, const ZeVec3* max, const ZeMtx* matrix, float farPlane,
                                    int reserved) {
    if (reserved) ZE_ERROR("Not yet implemented");
    const BoxPlanes& planes = s_current.boxPlanes;
    if (farPlane == 0.0f) return ClipBoxAt(min, max, matrix, planes.farD);
    alignas(32) float d[8];
    std::memcpy(d, planes.d, sizeof d);
    d[kFarBoxPlane] += farPlane;
    return ClipBoxAt(min, max, matrix, d);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Making a camera current.

void ZeCameraSet(const ZeCamera* camera) {
    if (!camera) {
        ZE_ERROR("ZeCameraSet - no camera record");
        return;
    }
    Apply(*camera, 0, s_mirror.mirror);
}

void ZeCameraSetCurrent(ZeCamera* camera) {
    s_selected = camera ? camera : &s_default;
    ZeCameraSet(s_selected);
}

void ZeCameraSetMatrix(const float* matrix) {
    if (matrix)
        memcpy(&s_selected->matrix, matrix, sizeof s_selected->matrix);
    else
        ZeMtxIdentity(&s_selected->matrix);
    ZeCameraSet(s_selected);
}

ZeCamera* ZeCameraSelected() { return s_selected; }
ZeCamera* ZeCameraDefaultRecord() { return &s_default; }

void ZeCameraSetMatrixOf(ZeCamera* record, const float* matrix) {
    ZeCamera* target = record ? record : s_selected;
    if (matrix)
        memcpy(&target->matrix, matrix, sizeof target->matrix);
    else
        ZeMtxIdentity(&target->matrix);
    ZeCameraSet(s_selected);
}

void ZeCameraSetCurrentAspect(float aspect) { s_selected->aspect = aspect; }

void ZeCameraSetWithMirror(const ZeCamera* camera, ZeCameraMirror* block) {
    if (!camera || !block) {
        ZE_ERROR("ZeCameraSetWithMirror - no camera record or mirror block");
        return;
    }
    s_mirror = *block;
    Apply(*camera, s_mirror.mode, s_mirror.mirror);
    *block = s_mirror;
}

ZeCamera* ZeCameraNew() {
    ZeCamera* camera = static_cast<ZeCamera*>(ZE_ALLOC(sizeof(ZeCamera)));
    if (camera) *camera = DefaultRecord();
    return camera;
}

void ZeCameraFree(ZeCamera* camera) {
    if (camera) ZE_FREE(camera);
}

// ---------------------------------------------------------------------------------------------------
// Projections.

void ZeCameraPerspective(ZeMtx* out, float fov, float aspect, float nearPlane, float farPlane) {
    FillPerspective(out, std::sin(fov * 0.5f), std::cos(fov * 0.5f), aspect, nearPlane, farPlane);
}

void ZeCameraPerspectiveTable(ZeMtx* out, float fov, float aspect, float nearPlane, float farPlane) {
    // The binary angle of fov / 2, truncated. Only its low 16 bits count, so the value is reduced first:
    // a float beyond the range of int (or a NaN) has no conversion.
    double units = static_cast<double>(fov) * 0.5 * 10430.378;
    units = std::isfinite(units) ? std::fmod(units, 65536.0) : 0.0;
    const ZeAngle angle = static_cast<ZeAngle>(units);
    FillPerspective(out, ZeSin(angle), ZeCos(angle), aspect, nearPlane, farPlane);
}

// ---------------------------------------------------------------------------------------------------
// Culling.

int ZeCameraClipBox(const ZeVec3* min, const ZeVec3* max, const ZeMtx* matrix, float farPlane, int reserved) {
    if (!s_clipping) return 1;
    // A far distance of ±0.0 is the camera's: the bits less the sign are zero.
    uint32_t farBits;
    memcpy(&farBits, &farPlane, sizeof farBits);
    if ((farBits << 1 | static_cast<uint32_t>(reserved)) != 0)
        return ClipBoxOwnFar(min, max, matrix, farPlane, reserved);
    return ClipBoxAt(min, max, matrix, s_current.boxPlanes.farD);
}

int ZeCameraClipObjectBox(const ZeVec3* min, const ZeVec3* max, const ZeMtx& matrix) {
    if (!s_clipping) return 1;
    return ClipBoxAt(min, max, &matrix, s_current.boxPlanes.farD);
}

void ZeCameraClipBoxWide(int allow) { s_wideBoxTest = allow && CpuHasAvx(); }

int ZeCameraClipCodes(const ZeVec3* points, int count, const ZeMtx* matrix) {
    const CameraState& s = s_current;
    const ZeMtx m = ObjectView(matrix);
    int16_t all = -1;
    for (int i = 0; i < count; ++i) {
        ZeVec3 v;
        ZeVec3MtxTransform(&v, &points[i], &m);
        all &= static_cast<int16_t>(ViewCodes(v.x, v.y, v.z, s.record.nearPlane, s.record.farPlane, s.kx, s.ky));
    }
    return all;
}

int ZeCameraClipBoxAlt(const ZeVec3* min, const ZeVec3* max, const ZeMtx* matrix, float farPlane, int flags,
                       float* nearest) {
    const ZeCamera& record = s_current.record;
    farPlane = farPlane < record.farPlane ? farPlane : record.farPlane;
    // In the secondary clip space w is the view-space depth: the near and far codes test it, the sides
    // compare x and y with it.
    const ZeMtx m = ObjectThen(matrix, s_secondary.viewProj);
    const ZeVec4 minimum = {min->x, min->y, min->z, 1.0f};
    ZeVec4 base;
    ZeVec4MtxTransform(&base, &minimum, &m);
    const float size[3] = {max->x - min->x, max->y - min->y, max->z - min->z};
    int all = ~0, any = 0;
    float depth = FLT_MAX;
    for (int corner = 0; corner < 8; ++corner) {
        float c[4] = {base.x, base.y, base.z, base.w};
        for (int e = 0; e < 3; ++e)
            if (corner & (1 << e))
                for (int j = 0; j < 4; ++j) c[j] += size[e] * m.m[e][j];
        const float w = c[3];
        int code = 0;
        if (!(flags & ZECAMERA_ALT_NO_NEAR) && w < record.nearPlane) code |= ZECLIP_NEAR;
        if (w > farPlane) code |= ZECLIP_FAR;
        if (c[0] < -w) code |= ZECLIP_LEFT;
        if (c[0] > w) code |= ZECLIP_RIGHT;
        if (c[1] < -w) code |= ZECLIP_BOTTOM;
        if (c[1] > w) code |= ZECLIP_TOP;
        all &= code;
        any |= code;
        if (w < depth) depth = w;
    }
    if (nearest) *nearest = depth;
    if (all) return 0;
    return any ? 2 : 1;
}

int ZeCameraSphereVisible(const ZeVec3* centre, float radius, const ZeCamera* camera) {
    const ZeCamera& record = camera ? *camera : s_current.record;
    const ZeMtx inverse = InverseOrIdentity(record.matrix);
    ZeVec3 v;
    ZeVec3MtxTransform(&v, centre, &inverse);
    // The view scale stretches the view; the radius grows by its largest factor, so the test stays
    // on the safe side.
    const ZeVec3& scale = record.viewScale;
    v = {v.x * scale.x, v.y * scale.y, v.z * scale.z};
    const float stretch = std::fmax(std::fabs(scale.x), std::fmax(std::fabs(scale.y), std::fabs(scale.z)));
    const float r = radius * stretch;
    if (v.z < record.nearPlane - r || v.z > record.farPlane + r) return 0;
    // Signed distances from the four side planes through the eye (x = +-kx z, y = +-ky z).
    const float ky = std::tan(record.fov * 0.5f), kx = ky / record.aspect;
    const float xNorm = std::sqrt(1.0f + kx * kx), yNorm = std::sqrt(1.0f + ky * ky);
    if ((kx * v.z + v.x) < -r * xNorm || (kx * v.z - v.x) < -r * xNorm) return 0;
    if ((ky * v.z + v.y) < -r * yNorm || (ky * v.z - v.y) < -r * yNorm) return 0;
    return 1;
}

int ZeCameraPointVisible(const ZeVec3* point) {
    ZeVecClipTestPoint(point, &s_current.viewProj);
    return 1;
}

void ZeCameraSetClipping(int on) { s_clipping = on; }

void ZePlatformNop() {}
int ZePlatformReturnZero() { return 0; }

// ---------------------------------------------------------------------------------------------------
// The current camera.

void ZeCameraGetCurrent(ZeCamera* out) { *out = s_current.record; }
void ZeCameraGetPos(ZeVec3* out) { *out = s_current.position; }
void ZeCameraGetForward(ZeVec3* out) { *out = s_current.forward; }
void ZeCameraGetUp(ZeVec3* out) { *out = s_current.up; }
const ZeVec3* ZeCameraPosPtr() { return &s_current.position; }
void ZeCameraGetMtx(ZeMtx* out) { *out = s_current.record.matrix; }
void ZeCameraGetViewMtx(ZeMtx* out) { *out = s_current.view; }
void ZeCameraGetProjMtx(ZeMtx* out) { *out = s_current.projection; }
void ZeCameraGetViewProjMtx(ZeMtx* out) { *out = s_current.viewProj; }
const ZeMtx* ZeCameraGetScreenMtxA() { return &s_current.screenA; }
const ZeMtx* ZeCameraGetScreenMtxB() { return &s_current.screenB; }
const ZeVec4* ZeCameraGetFrustum() { return s_current.frustum; }

float ZeCameraDistSqr(const ZeVec3* point) { return ZeVec3DistSqr(point, &s_current.position, nullptr); }
float ZeCameraDist(const ZeVec3* point) { return ZeVec3Dist(point, &s_current.position, nullptr); }

void ZeCameraFaceOnAxes(const ZeVec3* point, ZeVec3* right, ZeVec3* up, ZeVec3* centre) {
    const ZeVec3 r = Row(s_current.record.matrix, 0), u = Row(s_current.record.matrix, 1);
    *centre = *point;
    ZeVec3Normalise(right, &r);
    ZeVec3Normalise(up, &u);
}

// ---------------------------------------------------------------------------------------------------
// Transforms.

void ZeCameraToView(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx* matrix) {
    ProjectAll(out, points, count, ObjectThen(matrix, s_current.view));
}

void ZeCameraToClip(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx* matrix) {
    ProjectAll(out, points, count, ObjectThen(matrix, s_current.viewProj));
}

void ZeCameraToViewport(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx* matrix) {
    ProjectAll(out, points, count, ObjectThen(matrix, s_current.viewProjA));
}

void ZeCameraToScreen(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx* matrix) {
    ProjectAll(out, points, count, ObjectThen(matrix, s_current.full));
}

void ZeCameraToScreen4(ZeVec4* out, const ZeVec3* points, int count, const ZeMtx* matrix) {
    const ZeMtx m = ObjectThen(matrix, s_current.full);
    for (int i = 0; i < count; ++i) {
        const ZeVec4 point = {points[i].x, points[i].y, points[i].z, 1.0f};
        ZeVec4MtxTransform(&out[i], &point, &m);
    }
}

void ZeCameraToScreenV4(ZeVec4* out, const ZeVec4* points, int count, const ZeMtx* matrix) {
    const ZeMtx m = ObjectThen(matrix, s_current.full);
    for (int i = 0; i < count; ++i) ZeVec4MtxTransform(&out[i], &points[i], &m);
}

void ZeCameraScreenToWorld(ZeVec3* out, const ZeVec3* points, int count) {
    const CameraState& s = s_current;
    const ZeMtx& p = s.projection;
    for (int i = 0; i < count; ++i) {
        ZeVec3 clip;
        ZeVec3MtxProject(&clip, &points[i], &s.screenABInverse);
        // The projection leaves depth z / w = P[2][2] + P[3][2] / z after the divide, so
        // z = P[3][2] / (depth - P[2][2]); only a point at infinity has depth P[2][2].
        const float denominator = clip.z - p.m[2][2];
        const float z = denominator != 0.0f ? p.m[3][2] / denominator : s.record.farPlane;
        const ZeVec3 view = {z * clip.x / p.m[0][0], z * clip.y / p.m[1][1], z};
        ZeVec3MtxTransform(&out[i], &view, &s.record.matrix);
    }
}

void ZeCameraScreenRay(ZeVec3* out, float sx, float sy) {
    const ZeVec3 direction = {s_current.kx * sx, s_current.ky * sy, 1.0f};
    ZeVec3MtxRotate(out, &direction, &s_current.record.matrix);
}

// ---------------------------------------------------------------------------------------------------
// Camera matrices.

void ZeCameraLookAt(ZeMtx* out, const ZeVec3* eye, const ZeVec3* target) {
    ZeVec3 forward;
    ZeVec3Sub(&forward, target, eye);
    if (ZeVec3Normalise(&forward, &forward) <= 0.0f) forward = {0.0f, 0.0f, 1.0f};
    const ZeVec3 worldUp = {0.0f, 1.0f, 0.0f};
    ZeVec3 right = Cross(worldUp, forward);
    if (ZeVec3Normalise(&right, &right) <= 0.0f) right = {1.0f, 0.0f, 0.0f};
    const ZeVec3 up = Cross(forward, right);
    SetRow(out, 0, right, 0.0f);
    SetRow(out, 1, up, 0.0f);
    SetRow(out, 2, forward, 0.0f);
    SetRow(out, 3, *eye, 1.0f);
}

void ZeCameraFacingMtx(ZeMtx* out, const ZeVec3* position) {
    const ZeMtx& camera = s_current.record.matrix;
    ZeVec3 up = Row(camera, 1), forward = Row(camera, 2);
    ZeVec3Normalise(&up, &up);
    ZeVec3 right = Cross(up, forward);
    ZeVec3Normalise(&right, &right);
    forward = Cross(right, up);
    SetRow(out, 0, right, 0.0f);
    SetRow(out, 1, up, 0.0f);
    SetRow(out, 2, forward, 0.0f);
    SetRow(out, 3, *position, 1.0f);
}

void ZeCameraFacingPointMtx(ZeMtx* out, const ZeVec3* position) {
    ZeVec3 up = Row(s_current.record.matrix, 1);
    ZeVec3Normalise(&up, &up);
    ZeVec3 forward;
    ZeVec3Sub(&forward, &s_current.position, position);
    ZeVec3 along;
    ZeVec3Scale(&along, &up, ZeVec3Dot(&forward, &up));
    ZeVec3Sub(&forward, &forward, &along);
    if (ZeVec3Normalise(&forward, &forward) <= 0.0f) {
        // Straight above or below the camera: face back along its view.
        ZeVec3Scale(&forward, &s_current.forward, -1.0f);
        ZeVec3Normalise(&forward, &forward);
    }
    ZeVec3 right = Cross(up, forward);
    ZeVec3Normalise(&right, &right);
    SetRow(out, 0, right, 0.0f);
    SetRow(out, 1, up, 0.0f);
    SetRow(out, 2, forward, 0.0f);
    SetRow(out, 3, *position, 1.0f);
}

// ---------------------------------------------------------------------------------------------------
// Other cameras.

void ZeCameraAltEnable(int on) {
    if (on && !s_altOn) s_altSaved = s_current.record;
    if (on) {
        s_altRecord = s_current.record;
        ZeCameraSet(&s_altSaved);
    }
    s_altOn = on;
}

void ZeCameraAltReapply(const ZeCamera*) {
    if (s_altOn) ZeCameraSet(&s_altRecord);
}

void ZeCameraSetSecondary(const ZeCamera* camera, int keepViewport) {
    if (!camera) {
        ZE_ERROR("ZeCameraSetSecondary - no camera record");
        return;
    }
    s_current.record = *camera;
    if (!keepViewport) ZeViewportReset();
    // Nothing selects a mirror for the secondary view: it is always the plain one.
    BuildView(&s_secondary.view, *camera, 0, Identity());
    if (!keepViewport)
        ZeCameraPerspectiveTable(&s_secondary.projection, camera->fov, camera->aspect, camera->nearPlane,
                                 camera->farPlane);
    ZeMtxMulFull(&s_secondary.viewProj, &s_secondary.view, &s_secondary.projection);
}

void ZeCameraStackReset() { s_depth = 0; }

int ZeCameraPush() {
    if (s_depth >= ZECAMERA_STACK_SIZE) return -1;
    s_stack[s_depth++] = s_current;
    return s_depth;
}

static_assert(sizeof(CameraState) <= ZECAMERA_STATE_BYTES && alignof(CameraState) <= 32,
              "a saved camera state holds the whole state");

void ZeCameraStateSave(ZeCameraState* out) { memcpy(out->bytes, &s_current, sizeof s_current); }

void ZeCameraStateLoad(const ZeCameraState* state) {
    memcpy(&s_current, state->bytes, sizeof s_current);
    AdvanceCameraSerial();
    D3DMATRIX transform;
    memcpy(&transform, &s_current.view, sizeof transform);
    d3dSetTransform(D3DTS_VIEW, &transform);
    memcpy(&transform, &s_current.projection, sizeof transform);
    d3dSetTransform(D3DTS_PROJECTION, &transform);
    s_mirror.viewProjViewport = s_current.viewProjA;
}

void ZeCameraRestore(int entry) {
    if (entry < 1 || entry > s_depth) return;
    s_current = s_stack[entry - 1];
    AdvanceCameraSerial();
}

void ZeCameraModuleReset() {
    s_current = InitialState();
    s_mirror = {0, Identity(), Identity()};
    s_default = DefaultRecord();
    s_selected = &s_default;
    s_clipping = 1;
    s_altSaved = s_altRecord = ZeCamera{};
    s_altOn = 0;
    s_secondary = InitialSecondary(s_current);
    s_depth = 0;
    s_refPoint = ZeVec3{};
    s_wideBoxTest = CpuHasAvx();
    AdvanceCameraSerial();
}

void ZeCameraSetRefPoint(const ZeVec3* point) { s_refPoint = *point; }
void ZeCameraGetRefPoint(ZeVec3* out) { *out = s_refPoint; }
