// The game camera record, and what the level objects ask of the camera.
//
// The type and the global pointer share the system's name, so code names the type "struct GameCamera".
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/render/zecamera.h"
#include "game/camera/sockpos.h"

// Camera modes.
enum {
    CAMERA_MODE_NONE = -1,
    CAMERA_MODE_DEFAULT = 0,
    CAMERA_MODE_RAILS = 1,
    CAMERA_MODE_CUT = 2,
    CAMERA_MODE_TITLES = 3,
    CAMERA_MODE_FIXED = 5,
    CAMERA_MODE_SIDE_RAIL = 6,
    CAMERA_MODE_FREE = 8,
    CAMERA_MODE_STATUS = 10,
    CAMERA_MODE_IDLE = 11,
    CAMERA_MODE_AREA = 12,
    CAMERA_MODE_TIMED = 13,
};

// pending: the game camera builds and updates the record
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

// The game camera record (the global names the one record; null until the camera is started).
extern struct GameCamera* GameCamera;

// A shake of time seconds about x: amplitude times multiplier, cycles times speed.
void GameCameraShake(struct GameCamera* camera, float multiplier, float time, float speed);
