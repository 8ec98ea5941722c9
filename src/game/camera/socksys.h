// The camera rails (socks) of a level: up to 32 tubes through the level, each built from named splines of
// the level scene. The players move along them; the game camera takes its eye, look-at point, seek rates
// and blend time from the socks the players are on, and creatures on rails place themselves and measure
// distances through the same records.
//
// Sock n (0 to 31) uses the scene splines "sock_cam_NN", "sock_a_NN", "sock_b_NN" (required, the same
// point count, at least 2 points) and "sock_c_NN", "sock_d_NN", "sock_mid_NN", "sock_left_NN",
// "sock_right_NN", "sock_look_NN", "sock_lateral_NN" (optional; one with another point count is dropped,
// and without both c and d the sock is a thin rail). The rails live in the level memory of the world
// being loaded, so the loader-side routines (create, read blocks, build) touch only that world's memory,
// its scene and its settings text.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "game/config/config.h"
#include "game/camera/sockpos.h"

struct ZeGScn;
struct ZeSpline;
struct SockPlayTypeKey;

enum {
    SOCK_COUNT = 32,
    SOCK_NUMBER_TEXT = 16,
    // The positions on rails that SockCameraTarget visits (the characters and objects riding the socks).
    SOCK_RAIL_LIST_SIZE = 64,
};

// A sock's splines, in the order of Sock::splines, and their name prefixes (SockSplinePrefixes).
enum SockSplineKind {
    SOCK_SPLINE_CAMERA,
    SOCK_SPLINE_A,
    SOCK_SPLINE_B,
    SOCK_SPLINE_C,
    SOCK_SPLINE_D,
    SOCK_SPLINE_MID,
    SOCK_SPLINE_LEFT,
    SOCK_SPLINE_RIGHT,
    SOCK_SPLINE_LOOK,
    SOCK_SPLINE_LATERAL,
    SOCK_SPLINE_KINDS
};
extern const char* const SockSplinePrefixes[SOCK_SPLINE_KINDS];

// Sock flags.
enum : uint8_t {
    SOCKF_THIN = 0x1,           // no c and d splines: mid points from a and b, no face normals
    SOCKF_HEIGHT_CLAMP = 0x20,  // the eye stays between the rail point's and the mid point's heights
    SOCKF_ORIENTATION = 0x80,   // the camera offsets turn with the position's angles
};

// The faces of a segment's tube, in the order of SockSegment::normals.
enum SockFace { SOCK_FACE_START, SOCK_FACE_AB, SOCK_FACE_BC, SOCK_FACE_CD, SOCK_FACE_DA, SOCK_FACE_END, SOCK_FACES };

// One segment of a sock: from camera-spline point i to point j = (i + 1) modulo the point count.
struct SockSegment {
    ZeVec3 boxMin, boxMax;
    ZeVec3 normals[SOCK_FACES];  // unit normals of the tube's faces; zero on a thin rail
    ZeVec3 midStart;             // the average of a, b, c, d at i (of a and b on a thin rail)
    ZeVec3 midEnd;               // the same at j
    float length;                // the mid spline's step when the sock has one, else mid start to mid end
    float distanceAlong;         // the sum of the lengths before this segment
};
static_assert(sizeof(SockSegment) == 128, "a segment is 128 bytes");

// The camera placement values of a sock, read by SockCameraTarget.
struct SockPlacement {
    float turnIn[2];     // orientation mode: the turned offset's horizontal and vertical scales
    float sideScale;     // the lateral factor when the sock has no lateral spline
    float offset[3];     // x, y, z
    float sideOffset;    // moves the eye along the position's facing
    float axisBlend[3];  // per axis: toward the players' point plus the offset (1.0 or more takes it)
    float pullBack;      // the eye's distance back from the look-at point along the look direction
    float lookBlend;     // without a pull-back: the fraction the eye moves toward the look-at point
    float approachOne;   // one player: how far the eye moves toward the look-at point
    float approachTwo;   // two players: the same, divided by 1 + the players' distance
    float clearance;     // the eye stays this far above the ground (0: no probe)
    float extra;         // averaged into SockCameraTarget's value output
};

struct Sock {
    ZeSpline* splines[SOCK_SPLINE_KINDS];
    uint16_t segmentCount;  // camera-spline points - 1
    uint8_t enabled;
    uint8_t looped;
    SockSegment* segments;   // one per camera-spline point (the last closes a looped sock)
    uint16_t* cameraAngles;  // pitch and yaw per camera-spline point
    uint16_t* midAngles;     // pitch and yaw per mid-spline point, null without a mid spline
    ZeVec3 boxMin, boxMax;
    ZeVec3 centre;
    float radius;   // the larger of the box's half sizes in x and z
    uint8_t flags;  // SOCKF_*
    uint8_t playType;
    uint8_t flagByte;    // non-zero: the look-at point never takes the players' point outright
    uint8_t built;       // set by SockSysBuildInfo: only built socks can be enabled again
    float currentSpeed;  // the world's rail speed table is the socks' current speeds
    float values[2];
    float factors[5];  // the last two blend the look-at point with the players' (x and z, y)
    float positionSeek, angleSeek;
    float totalLength;
    SockPlacement placement;
    uint32_t disjointMask;  // bit n: sock n touches this one nowhere
    char numberText[SOCK_NUMBER_TEXT];
    float blendTime;
    float burnOut[3];  // threshold, intensity, flare
};

struct SockSys {
    Sock* socks;  // SOCK_COUNT records
    int32_t enabledCount;
};

// ---------------------------------------------------------------------------------------------------
// Building (the level loader: the world's memory, its scene and its text only).

// Carves the header and the 32 socks from *cursor (aligned to 4) and finds every sock's splines in the
// scene (none without a scene). Null after "Not enough memory to create SOCK system. Eejit." when the
// records would reach end; nothing is written then.
SockSys* SockSysCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene);

// The per-sock keys of the level text's "sock_start" ... "sock_end" blocks. A block names its sock with
// "sock=" (0 to 31; a block without it, or with another number, is skipped); every other key is searched
// inside the block. The play type comes from playTypes ("playtype=in" and the rest).
#define SOCK_KEY_NUMBER "sock="
#define SOCK_KEY_LOOPED "looped"
#define SOCK_KEY_HEIGHT_CLAMP "height_clamp"
#define SOCK_KEY_ORIENTATION "orientation"
struct SockBlockKey {
    const char* key;
    int field;  // SockBlockField
};
enum SockBlockField {
    SOCK_FIELD_CURRENT_SPEED,
    SOCK_FIELD_VALUE_A,
    SOCK_FIELD_VALUE_B,
    SOCK_FIELD_FACTOR_1,
    SOCK_FIELD_FACTOR_2,
    SOCK_FIELD_FACTOR_3,
    SOCK_FIELD_FACTOR_4,
    SOCK_FIELD_FACTOR_5,
    SOCK_FIELD_POSITION_SEEK,
    SOCK_FIELD_ANGLE_SEEK,
    SOCK_FIELD_TURN_IN_A,
    SOCK_FIELD_TURN_IN_B,
    SOCK_FIELD_SIDE_SCALE,
    SOCK_FIELD_OFFSET_X,
    SOCK_FIELD_OFFSET_Y,
    SOCK_FIELD_OFFSET_Z,
    SOCK_FIELD_SIDE_OFFSET,
    SOCK_FIELD_AXIS_BLEND_X,
    SOCK_FIELD_AXIS_BLEND_Y,
    SOCK_FIELD_AXIS_BLEND_Z,
    SOCK_FIELD_PULL_BACK,
    SOCK_FIELD_LOOK_BLEND,
    SOCK_FIELD_APPROACH_ONE,
    SOCK_FIELD_APPROACH_TWO,
    SOCK_FIELD_CLEARANCE,
    SOCK_FIELD_EXTRA,
    SOCK_FIELD_BLEND_TIME,
    SOCK_FIELD_BURN_OUT_THRESHOLD,
    SOCK_FIELD_BURN_OUT_INTENSITY,
    SOCK_FIELD_BURN_OUT_FLARE,
    SOCK_FIELD_COUNT
};
// The float keys of a sock block ("position_seek=", "blend_time=", "pull_back=", ...), one per field.
extern const SockBlockKey SockBlockKeys[SOCK_FIELD_COUNT];
// The address of a sock's float field.
float* SockFieldAddress(Sock* sock, int field);

// Reads the blocks of the level text into the per-sock fields. Null rails or an empty text do nothing.
void SockSysReadBlocks(SockSys* rails, ConfigRange text, const SockPlayTypeKey* playTypes);

// Builds every enabled sock's angle tables and segments from *cursor, then the disjoint masks. Each
// carve is checked first: "Buffer too small to generate SOCK information." stops the build (the socks
// not yet built are disabled). A sock whose points are not all finite stays disabled.
void SockSysBuildInfo(SockSys* rails, uint8_t** cursor, uint8_t* end);

// The Sock fields that take the level text's level-wide values.
enum SockLevelField {
    SOCK_LEVEL_CURRENT_SPEED,
    SOCK_LEVEL_PLAY_TYPE,
    SOCK_LEVEL_POSITION_SEEK,
    SOCK_LEVEL_ANGLE_SEEK,
    SOCK_LEVEL_BURN_OUT_THRESHOLD,
    SOCK_LEVEL_BURN_OUT_INTENSITY,
    SOCK_LEVEL_BURN_OUT_FLARE,
};

// Copies a level-wide value into that field of every one of the 32 socks (nothing for null rails).
void SockSysLevelValueSet(SockSys* rails, SockLevelField field, float value);

// ---------------------------------------------------------------------------------------------------
// Positions on the rails. Every routine that takes a sock number treats null rails, a number outside
// 0 to 31 and a disabled sock as no sock.

// The sock record when it is enabled, else null.
Sock* SockGet(const SockSys* rails, int sock);
// 1 when the sock is enabled (0 for null rails: the level-object blocks' "trigger_sock=" reads it).
int SockIsEnabled(const SockSys* rails, int sock);
// Switch a built sock on or off, keeping the enabled count.
void SockEnable(SockSys* rails, int sock);
void SockDisable(SockSys* rails, int sock);
// A sock's current speed (0 for no sock): the world's rail speed table.
float SockRailSpeed(const SockSys* rails, int sock);

// Places a position on a sock: segment clamped (an open sock 0 .. count - 1; a looped one 0 .. count,
// above that 0), fraction clamped to 0..1; rail point from the camera spline, mid point from
// SockSegmentLerp, angles from the mid spline's table (the camera spline's without one). No sock: -1.
void SockSnap(const SockSys* rails, SockPos* position, int sock, int segment, float fraction);
// The point at the position's fraction between its segment's two mid points (the mid spline's points
// when the sock has one). Returns the point (out, or a module scratch vector when out is null).
const ZeVec3* SockSegmentLerp(const Sock* sock, const SockPos* position, ZeVec3* out);
// Re-places a position for a point: the segment whose mid line passes nearest the point, searched near
// the current sock and segment first, then in every enabled sock whose box holds the point in x and z;
// the fraction is the projection on that mid line clamped to 0..1. Sock -1 when no segment holds it.
void SockPosUpdate(const SockSys* rails, const ZeVec3* point, int sock, int segment, SockPos* out);
// A character's rail-following state starts again: on no sock, not valid.
struct CharacterControl;
void SockFollowReset(CharacterControl* control);
// The distance along the sock: the segment's distance along + fraction x its length (0 on no sock).
float SockDistanceAlong(const SockSys* rails, const SockPos* position);
// Moves a position along its sock by distance: clamped at an open sock's ends, wrapped on a looped one.
// The result may be the position itself; on no sock the result is on no sock.
void SockMoveAlong(const SockSys* rails, const SockPos* position, float distance, SockPos* result);
// The sock's span across at a position: its a and b splines' points there. 0 (nothing written) on no sock.
int SockSpanAt(const SockSys* rails, const SockPos* position, ZeVec3* a, ZeVec3* b);
// Holds a point on the sock of its last position: along an open sock, between its ends; across, within
// the sock's span (seen from above), margin inside either side (a narrower span holds it at its middle).
// The point is measured on the position's segment, so it may have moved a segment's length from it. moved
// (when given) takes the correction. 0 (the point as it was) on no sock.
int SockHoldInside(const SockSys* rails, const SockPos* position, float margin, ZeVec3* point, ZeVec3* moved);

// ---------------------------------------------------------------------------------------------------
// The camera target.

// The positions on rails of the frame (built by the game camera from the game objects each update).
void SockRailListClear();
// Adds a position; 0 (reported once per run) when the list's SOCK_RAIL_LIST_SIZE entries are taken.
int SockRailListAdd(const SockPos* position);
int SockRailListCount();

struct SockCameraResult {
    ZeVec3 eye;
    ZeVec3 lookAt;
    float blendTime;
    float positionSeek;
    float angleSeek;
    float value;
    float burnOut[3];
};

// The eye and look-at point of the rails for the players' target points and positions (count of them):
// the camera's position (camera) is re-placed near the players' averaged position; every position of the
// rail list on a sock not disjoint from the camera's (any, when the mode just changed) gives a candidate
// from its sock's placement values, and the result is their average. 1 when a target was made; 0 (eye =
// current eye, the rest zero) when the camera is on no sock, no position was visited or there is no
// player.
int SockCameraTarget(const SockSys* rails, const ZeVec3* currentEye, int modeChanged, const ZeVec3* targets,
                     const ZeVec3* positions, int count, SockPos* camera, SockCameraResult* result);
