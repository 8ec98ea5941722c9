// The renderer's one current camera. ZeCameraSet takes a camera record and derives everything the rest of
// the engine reads during the frame: the view, projection and view-projection matrices, the screen
// matrices and their inverses, the clip slopes, six world-space frustum planes, copies of the position
// and axes, and the device's view and projection transforms. The render queue culls with ZeCameraClipBox
// and snapshots the matrix getters into every item, so items queued under one camera keep it after
// another is set.
//
// Matrices follow the row-vector convention of VuMath.h. View space is left-handed: x right, y up,
// z forward. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"

// The camera record. Its layout is kept to the byte (the game camera and cut scenes hold it in their own
// records).
struct ZeCamera {
    ZeMtx matrix;     // camera to world: row 0 right, row 1 up, row 2 forward, row 3 position
    float fov;        // vertical field of view in radians
    float aspect;     // multiplies the projection's horizontal scale (0.75 for a 4:3 screen)
    float nearPlane;  // near and far plane distances
    float farPlane;
    uint32_t words[3];  // the owner's; not read by the camera
    ZeVec3 viewScale;   // the view matrix is scaled by it; (1, 1, 1) for a plain camera
};
static_assert(sizeof(ZeCamera) == 104, "ZeCamera is 104 bytes");
static_assert(offsetof(ZeCamera, fov) == 64, "the lens values follow the matrix");
static_assert(offsetof(ZeCamera, farPlane) == 76, "far plane at 76");
static_assert(offsetof(ZeCamera, viewScale) == 92, "view scale at 92");

// A mirror block, handed to ZeCameraSetWithMirror: how to build the view, the mirror matrix, and on
// return the view-projection-viewport matrix of that set.
struct ZeCameraMirror {
    int32_t mode;  // 0 plain; 1 the world reflected in the mirror's XZ plane; other values the plain
                   // view taken through the mirror matrix, without the view scale
    ZeMtx mirror;
    ZeMtx viewProjViewport;
};

// Clip codes of a view-space point (x, y, z); kx and ky are the clip slopes.
enum {
    ZECLIP_LEFT = 0x01,    // x < -kx z
    ZECLIP_RIGHT = 0x02,   // x > kx z
    ZECLIP_TOP = 0x04,     // y > ky z
    ZECLIP_BOTTOM = 0x08,  // y < -ky z
    ZECLIP_FAR = 0x10,     // z > far
    ZECLIP_NEAR = 0x20,    // z < near
};

// The frustum planes the set leaves, in this order. Each is (normal, distance) with a unit normal
// pointing inwards: a world point p is inside when normal . p + distance >= 0.
enum ZeCameraPlane {
    ZECAMERA_PLANE_LEFT,
    ZECAMERA_PLANE_RIGHT,
    ZECAMERA_PLANE_BOTTOM,
    ZECAMERA_PLANE_TOP,
    ZECAMERA_PLANE_NEAR,
    ZECAMERA_PLANE_FAR,
    ZECAMERA_PLANE_COUNT
};

// Saved cameras (ZeCameraPush).
inline constexpr int ZECAMERA_STACK_SIZE = 16;
// ZeCameraClipBoxAlt's flag: no near-plane code.
inline constexpr int ZECAMERA_ALT_NO_NEAR = 0x2;

// ---------------------------------------------------------------------------------------------------
// Making a camera current.

// Makes the record current and derives the frame's matrices from it; the device gets the view and the
// projection. A null record is reported and changes nothing.
void ZeCameraSet(const ZeCamera* camera);
// Selects the record that ZeCameraSetMatrix and ZeCameraSetCurrentAspect write to (null: the default
// record, at first the identity, fov 1.0, aspect 0.75, near 0.1, far 1000, view scale 1) and sets it.
void ZeCameraSetCurrent(ZeCamera* camera);
// Copies the 16 floats (null: the identity) into the selected record's matrix and sets the record.
void ZeCameraSetMatrix(const float* matrix);
// The record ZeCameraSetCurrent selected (the default record when it was given null).
ZeCamera* ZeCameraSelected();
// The default record itself.
ZeCamera* ZeCameraDefaultRecord();
// Copies the 16 floats (null: the identity) into record's matrix, then sets the selected record: an owner
// writes only its own record, and the frame is drawn from whichever record is selected (a dump camera
// selected for a while keeps its view while the game camera goes on writing its own).
void ZeCameraSetMatrixOf(ZeCamera* record, const float* matrix);
// The selected record's aspect, used from its next set on.
void ZeCameraSetCurrentAspect(float aspect);
// Sets the camera with the block's mode and mirror matrix; on return the block holds the set's
// view-projection-viewport matrix.
void ZeCameraSetWithMirror(const ZeCamera* camera, ZeCameraMirror* block);

// A new record from the engine heap holding the default record's values; ZeCameraFree returns it (a
// null pointer does nothing).
ZeCamera* ZeCameraNew();
void ZeCameraFree(ZeCamera* camera);

// ---------------------------------------------------------------------------------------------------
// Projections.

// The left-handed perspective projection with the aspect as a multiplier of the horizontal scale:
// c = cos(fov / 2) / sin(fov / 2); m[0][0] = c aspect, m[1][1] = c, m[2][2] = far / (far - near),
// m[2][3] = 1, m[3][2] = -near far / (far - near), the rest 0. |far - near| <= 0.01 and
// |sin(fov / 2)| <= 0.01 each report "assert"; the matrix is still computed.
void ZeCameraPerspective(ZeMtx* out, float fov, float aspect, float nearPlane, float farPlane);
// The same with sine and cosine from the engine's sine table, at the binary angle fov / 2.
void ZeCameraPerspectiveTable(ZeMtx* out, float fov, float aspect, float nearPlane, float farPlane);

// ---------------------------------------------------------------------------------------------------
// Culling.

// The box (min, max) at the object matrix (null: the world) against the current camera: 0 outside,
// 1 wholly inside, 2 partly inside. far 0.0 takes the camera's far plane. Always 1 while clipping is
// off. reserved must be 0 (anything else is reported and ignored).
int ZeCameraClipBox(const ZeVec3* min, const ZeVec3* max, const ZeMtx* matrix, float farPlane, int reserved);
// ZeCameraClipBox at an object matrix and the camera's far plane: the render queue's test of each object.
int ZeCameraClipObjectBox(const ZeVec3* min, const ZeVec3* max, const ZeMtx& matrix);
// The box test runs eight lanes at once where the processor has eight-lane arithmetic, else four at a
// time, with the same answers. allow 0 keeps it to four lanes (for comparing the two); 1 restores the
// choice.
void ZeCameraClipBoxWide(int allow);
// The AND of the clip codes of the points at the object matrix (null: the world): 0 when they are not
// all outside one plane. -1 (all bits) when count <= 0.
int ZeCameraClipCodes(const ZeVec3* points, int count, const ZeMtx* matrix);
// The box test against the secondary view (ZeCameraSetSecondary), far being the smaller of the given
// far and the record's. nearest, when given, receives the smallest view-space depth of the eight
// corners. ZECAMERA_ALT_NO_NEAR in flags skips the near-plane code.
int ZeCameraClipBoxAlt(const ZeVec3* min, const ZeVec3* max, const ZeMtx* matrix, float farPlane, int flags,
                       float* nearest);
// Whether the sphere lies (at least partly) in the record's view (null: the current record): nonzero
// when it does.
int ZeCameraSphereVisible(const ZeVec3* centre, float radius, const ZeCamera* camera);
// 1: the vector unit's point test is missing on this platform, so every point counts as visible.
int ZeCameraPointVisible(const ZeVec3* point);
// The two platform hooks of the console-compatibility layer: nothing to do, and an answer of 0.
void ZePlatformNop();
int ZePlatformReturnZero();
// The clipping switch: while it is 0 every box counts as visible (it starts at 1).
void ZeCameraSetClipping(int on);

// ---------------------------------------------------------------------------------------------------
// The current camera.

void ZeCameraGetCurrent(ZeCamera* out);
// Rows 3, 2 and 1 of the record's matrix as stored by the last set.
void ZeCameraGetPos(ZeVec3* out);
void ZeCameraGetForward(ZeVec3* out);
void ZeCameraGetUp(ZeVec3* out);
// The stored position itself, for code that measures from the camera every frame (debris).
const ZeVec3* ZeCameraPosPtr();
// A number that changes whenever the current camera does (a set, a mirror set or a restore); never 0.
// Read inline by the render queue for every item it takes; only zecamera.cpp writes it.
extern uint32_t ze_cameraSerial;
inline uint32_t ZeCameraSerial() { return ze_cameraSerial; }
void ZeCameraGetMtx(ZeMtx* out);
void ZeCameraGetViewMtx(ZeMtx* out);
void ZeCameraGetProjMtx(ZeMtx* out);
void ZeCameraGetViewProjMtx(ZeMtx* out);
// Screen matrix A (the viewport matrix: clip space to pixels) and B (the identity).
const ZeMtx* ZeCameraGetScreenMtxA();
const ZeMtx* ZeCameraGetScreenMtxB();
// The six planes of ZeCameraPlane.
const ZeVec4* ZeCameraGetFrustum();
float ZeCameraDistSqr(const ZeVec3* point);
float ZeCameraDist(const ZeVec3* point);

// For a face-on quad at a world point: the camera's unit right and up axes and the quad's centre.
void ZeCameraFaceOnAxes(const ZeVec3* point, ZeVec3* right, ZeVec3* up, ZeVec3* centre);

// ---------------------------------------------------------------------------------------------------
// Transforms of count points (out may be points). The object matrix, when given, is applied first.

// By the view, divided by w.
void ZeCameraToView(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx* matrix);
// By the view-projection, divided by w.
void ZeCameraToClip(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx* matrix);
// By the view-projection and screen matrix A, divided by w.
void ZeCameraToViewport(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx* matrix);
// To pixels (x, y) and depth (z) by the full screen transform, divided by w.
void ZeCameraToScreen(ZeVec3* out, const ZeVec3* points, int count, const ZeMtx* matrix);
// By the full screen transform, undivided (x, y, z, w).
void ZeCameraToScreen4(ZeVec4* out, const ZeVec3* points, int count, const ZeMtx* matrix);
void ZeCameraToScreenV4(ZeVec4* out, const ZeVec4* points, int count, const ZeMtx* matrix);
// The inverse of ZeCameraToScreen for a plain camera: pixels and depth back to world points.
void ZeCameraScreenToWorld(ZeVec3* out, const ZeVec3* points, int count);
// The world direction through a screen point given in -1 to 1 units (y up): (kx sx, ky sy, 1) turned
// by the camera matrix.
void ZeCameraScreenRay(ZeVec3* out, float sx, float sy);

// ---------------------------------------------------------------------------------------------------
// Camera matrices.

// A camera matrix at eye looking at target, up (0, 1, 0). Looking straight up or down takes the x axis
// as right; an eye on the target looks along z.
void ZeCameraLookAt(ZeMtx* out, const ZeVec3* eye, const ZeVec3* target);
// A matrix at position whose axes are the camera's (unit length).
void ZeCameraFacingMtx(ZeMtx* out, const ZeVec3* position);
// A matrix at position whose up axis is the camera's and whose forward axis points from the position
// towards the camera (perpendicular to up).
void ZeCameraFacingPointMtx(ZeMtx* out, const ZeVec3* position);

// ---------------------------------------------------------------------------------------------------
// Other cameras.

// The alternate camera. Switching on from off saves the current record; while on, each call keeps the
// current record as the alternate one and sets the saved record again.
void ZeCameraAltEnable(int on);
// While the alternate camera is on, sets the alternate record again (the argument is not read).
void ZeCameraAltReapply(const ZeCamera* camera);
// A second view and projection from a record, leaving the current matrices alone (the record does
// become the current record). With keepViewport 0 the full viewport is restored and the projection
// rebuilt; otherwise the previous secondary projection stays. ZeCameraClipBoxAlt tests against it.
void ZeCameraSetSecondary(const ZeCamera* camera, int keepViewport);

// Saved cameras: a push copies the whole current state (record, matrices, mode, slopes, frustum) into
// the next of ZECAMERA_STACK_SIZE entries and returns the new depth, or -1 when full. A restore copies
// entry n (counted from 1) back when it was pushed; any other n changes nothing.
void ZeCameraStackReset();
int ZeCameraPush();
void ZeCameraRestore(int entry);

// Puts the module back to its state at program start: the default record current and selected, no
// mirror, clipping on, the alternate camera off with empty records, the secondary view of the default
// record, no saved cameras and the kept point at the origin (each run of the game starts from it).
void ZeCameraModuleReset();

// A copy of the whole current camera state (record, matrices, slopes, frustum), so that a caller that
// switches between two cameras again and again (the HUD's icons under their own camera) pays a copy, not
// a derivation, for each switch. Loading makes the copy current, as a set of its record would.
enum { ZECAMERA_STATE_BYTES = 2048 };
struct ZeCameraState {
    alignas(32) unsigned char bytes[ZECAMERA_STATE_BYTES];
};
void ZeCameraStateSave(ZeCameraState* out);
void ZeCameraStateLoad(const ZeCameraState* state);

// A point kept for other modules.
void ZeCameraSetRefPoint(const ZeVec3* point);
void ZeCameraGetRefPoint(ZeVec3* out);
