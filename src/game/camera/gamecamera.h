// The game camera: once per unpaused frame GameCameraUpdate chooses the frame's camera mode (rails, camera
// cut, titles, fixed view, free camera and the rest), computes the mode's eye and look-at point, moves the
// eye and angles toward them with seek rates and timed blends, adds the shake, builds the camera matrix
// and makes it current. Scripts request cuts, shakes, judders and resets through the routines below.
//
// The type and the global pointer share the system's name, so code names the type "struct GameCamera".
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/render/zecamera.h"
#include "game/camera/sockpos.h"

struct GameObject;
struct ZePad;
struct ZeSpline;

// Camera modes.
enum {
    CAMERA_MODE_NONE = -1,
    CAMERA_MODE_DEFAULT = 0,
    CAMERA_MODE_RAILS = 1,
    CAMERA_MODE_CUT = 2,
    CAMERA_MODE_TITLES = 3,
    CAMERA_MODE_SECOND = 4,  // the level's second camera spline; no mode choice starts it
    CAMERA_MODE_FIXED = 5,
    CAMERA_MODE_SIDE_RAIL = 6,
    CAMERA_MODE_FREE = 8,
    CAMERA_MODE_STATUS = 10,
    CAMERA_MODE_IDLE = 11,
    CAMERA_MODE_AREA = 12,
    CAMERA_MODE_TIMED = 13,
};

struct GameCamera {
    ZeMtx view;       // before the shake
    ZeMtx matrix;     // the one handed to the engine camera
    SockPos railPos;  // the camera's position on the rails
    ZeVec3 axes[3];   // the camera matrix's axes as kept at the end of the frame
    ZeVec3 eye;       // current eye
    ZeVec3 blendStartEye;
    ZeVec3 desiredEye;
    ZeVec3 lookAt;
    float shakeTime, shakeLength;
    float blendElapsed, blendDuration, blendDelay;
    float positionSeek, angleSeek;
    int32_t pitch, yaw, roll;  // 16-bit angles
    uint16_t blendStartPitch, desiredPitch;
    uint16_t blendStartYaw, desiredYaw;
    uint16_t blendStartRoll, desiredRoll;
    int8_t mode;  // CAMERA_MODE_*
    int8_t previousMode;
    uint8_t shakeSign;
    uint8_t shakeAxis;  // 0 x, 1 y, other z
    int8_t blendFromMode;
    uint8_t miniCut;        // non-zero while a camera cut or a fixed view runs (modes 2 and 5)
    float shakeMultiplier;  // scales the shake's amplitude
    float shakeSpeed;       // scales its cycle count
    ZeVec3 position;        // rows 3 and 2 of the camera matrix at the end of the frame
    ZeVec3 forward;
    ZeCamera engine;  // the engine camera record: the matrix and the level's lens
};

// The game camera record (the global names the one record).
extern struct GameCamera* GameCamera;

// What level logic sets for the camera; every field rests at zero until the levels' code sets it.
struct CameraLevelState {
    float raceSpeedRatio;  // area 3: the chase distance follows it against the threshold
    float raceSpeedThreshold;
    float raceSteering[2];  // area 3: each player's steering value (x 5,461 turns the target)
    int32_t sideRail;       // level 76: the side rail is wanted
    int32_t sideRailState;  // 2: the second state (the rail parameter starts at 51 instead of 6)
    float sideRailProgress;  // 100 x the players' mean distance along sock 0 / its length (the camera keeps it)
    int32_t sideRailEnd;  // set when the rail parameter reaches 0.95
    int32_t idle[3];      // all three set: the idle sway
    ZeVec3 idlePosition;  // the idle sway's eye and look-at point
    ZeVec3 idleLookAt;
    int32_t timedSplines;  // the timed splines run while set (cleared when their 10 seconds end)
    float timedTimer;
    int32_t flowState;  // 4: the yaw is held at 0
};
extern CameraLevelState CameraLevel;

// The level splines the camera looks up by name (content names).
enum {
    CAMERA_SPLINE_TITLES,
    CAMERA_SPLINE_TIMED_EYE,
    CAMERA_SPLINE_TIMED_LOOK,
    CAMERA_SPLINE_SECOND,
    CAMERA_SPLINE_COUNT
};
extern const char* const CameraSplineNames[CAMERA_SPLINE_COUNT];

// The globals of the camera that other modules read.
extern float CameraBurnOut[3];  // the rails' averaged burn-out values (threshold, intensity, flare)
extern ZeMtx CameraLastView;    // the last view matrix
extern ZePad* CameraFreePad;    // the free camera runs while set (never in normal play)
extern int32_t CameraSnapFlag;  // set by a frame that snapped from no mode; cleared by CameraModuleStep

// ---------------------------------------------------------------------------------------------------
// The frame.

// Puts the module back to its state at program start and makes the camera's engine record the one the
// engine camera writes to (start-up).
void GameCameraStartup();
// The frame's update; followed is the lead player (either may be absent).
void GameCameraUpdate(struct GameCamera* camera, GameObject* followed);
// The lead player the camera follows: player 2 when player 2 is player-controlled and player 1 is absent or
// not, else player 1 (null when the slot is empty).
GameObject* GameCameraFollowed();
// Ends any blend: the current eye and angles take the desired ones.
void CameraSnap(struct GameCamera* camera);
// At each mode end: the requests end and the next update starts from no mode (the arguments are 0).
void CameraModuleReset(int a, int b);
// After the update each frame.
void CameraModuleStep();
// The camera-input step of each frame: the free camera's sticks while it runs.
void CameraInputStep(int padResult, int level, int paused, int optionA, int optionB, int zero);
// The game camera's current matrix (16 floats).
const float* GameCameraMatrix();
// Makes the game camera's matrix current for drawing (ZeCameraSetMatrix); when the update's set of it
// is still current, the engine camera derives nothing again.
void GameCameraRenderSet();

// ---------------------------------------------------------------------------------------------------
// Requests.

// The camera module's move (a level start's and the hub's return): the camera's next first mode start
// blends over seconds, after delay, from that frame's default view instead of snapping to the mode's.
void CameraModuleMove(float seconds, float delay);
// Starts a blend from the current eye and angles over time seconds after delay; 0 or less snaps.
void CameraBlendStart(struct GameCamera* camera, float time, float delay);
// A scripted camera cut (mode 2) from position looking at target, shown from start until end seconds
// after the call, blending in and out; follow makes the look-at point the lead player's target; borders
// is kept. Null positions cancel the cut.
void GameCameraCut(const ZeVec3* position, const ZeVec3* target, float start, float end, float blendIn, float blendOut,
                   int follow, int borders);
// The scripted cut's request: 1 while one is set (its positions and times copied to the outputs given).
int GameCameraCutRequest(ZeVec3* position, ZeVec3* target, float* start, float* end);
// A fixed view (mode 5) for time seconds; follow makes the look-at point the lead player's target.
void GameCameraFixedView(const ZeVec3* eye, const ZeVec3* lookAt, float time, float blendOut, int follow);
// A shake of time seconds about x: amplitude times multiplier, cycles times speed.
void GameCameraShake(struct GameCamera* camera, float multiplier, float time, float speed);
// A judder about y for |value| seconds, the other way for a negative value.
void GameCameraJudder(struct GameCamera* camera, float value, int unusedA, int unusedB);
// Back to normal: the cut, the fixed view and the shake end, and the camera snaps.
void GameCameraReset(struct GameCamera* camera);

// ---------------------------------------------------------------------------------------------------
// For the characters, AI and editors.

struct GameCamera* GameCameraGet();
// The camera's yaw (a 16-bit angle): the characters' stick directions turn with it.
int GameCameraYaw();
// CameraBlendStart under the scripts' name.
void GameCameraBlend(struct GameCamera* camera, float time, float delay);
// The per-character camera step: 1 when the free camera takes the sticks, else nothing happens (0).
int ZeCameraStickStep(const int32_t* sticks, const ZeVec3* point, int one, int zero);
// Where an editor's cursor starts: player 1's position, or null.
const ZeVec3* EditorFocusPosition();

// ---------------------------------------------------------------------------------------------------
// Helpers of the update, for their tests.

// ZeAngleDiff(to, from): the turn from one angle to the other.
int AngleDelta(int from, int to);
// The sign of ZeAngleDiff(a, b).
int AngleCompare(int a, int b);
// A character's camera target: its position raised by half its height.
void PlayerCameraTarget(const GameObject* player, ZeVec3* target);
// The shake's turn (16-bit angle units) with time left of length seconds: 546 x multiplier x time left x
// sin(2 pi c e / length), e the elapsed part and c = speed x max(1, round(length / 0.333)); 0 for a
// length of 0.
float CameraShakeAngle(float timeLeft, float length, float multiplier, float speed);
