#include "game/camera/gamecamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/pc/zepad.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/zespecial.h"
#include "frontend/menus/menu.h"
#include "game/camera/socksys.h"
#include "game/camera/splinefollow.h"
#include "game/cutscene/gcutscn.h"
#include "game/levels/hub.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"
#include "game/world/worldportals.h"

const char* const CameraSplineNames[CAMERA_SPLINE_COUNT] = {"titles_cam", "timed_cam_eye", "timed_cam_look",
                                                              "second_cam"};

CameraLevelState CameraLevel;
float CameraBurnOut[3];
ZeMtx CameraLastView;
ZePad* CameraFreePad;
int32_t CameraSnapFlag;

namespace {

// The one record, its engine camera taking the engine's default lens until the first update.
struct GameCamera s_camera;
ZeMtx s_fallback;  // the matrices while the world is faded (the identity)

constexpr float DEFAULT_BLEND_TIME = 0.5f;
constexpr float SEEK_STEP = 3.0f;          // the seeks move toward the frame's by this per second
constexpr float SEEK_RAMP_GROWTH = 0.1f;   // per second
constexpr float SHAKE_AMPLITUDE = 546.0f;  // 16-bit angle units per second of shake time left
constexpr float SHAKE_CYCLE = 0.333f;      // seconds per shake cycle
constexpr float AREA_CAMERA_BLEND = 1.5f;
constexpr float IDLE_BLEND = 1.0f;
constexpr float RAIL_CHANGE_BLEND = 1.0f;  // a blend onto or off the rails
constexpr float TIMED_SPLINE_SECONDS = 10.0f;
constexpr float CHASE_NEAR = 2.0f, CHASE_FAR = 3.0f, CHASE_RATE = 1.0f;
constexpr float CHASE_RISE = 1.0f, CHASE_CLEARANCE = 1.0f, CHASE_LOOK_DROP = 0.5f;
constexpr float PROBE_RISE = 5.0f, PROBE_RANGE = 100.0f;
constexpr int LEVEL_SIDE_RAIL = 76;
constexpr int LEVEL_EYE_SHIFT = 77;
constexpr float EYE_SHIFT = 0.0625f;
constexpr int AREA_RACES = 3;
constexpr int STEERING_TURN = 5461;
constexpr ZeVec3 SIDE_RAIL_OFFSET = {12.0f, 22.5f, -12.0f};
constexpr float FREE_SPEED_START = 2.66f, FREE_SPEED_MIN = 0.1f;
// The default eye: this far behind and above the player's camera target.
constexpr ZeVec3 DEFAULT_EYE_OFFSET = {0.0f, 2.5f, -5.0f};
constexpr float DEFAULT_FAR = 1000.0f, DEFAULT_NEAR = 0.1f, DEFAULT_FOV = 1.0f;
// The far plane stays between these multiples of the near one: past the most, the depth buffer's steps grow
// too coarse to keep far surfaces apart; under the least, the projection has no depth left to hold.
constexpr float FAR_NEAR_RATIO_MIN = 2.0f, FAR_NEAR_RATIO_MAX = 100000.0f;

// Two players on the rails: both stay within this share of the picture's half-width and half-height, the
// eye drawing back for it at most this far past where the rails put it.
constexpr float TWO_PLAYER_FRAME_SHARE = 0.75f;
constexpr float TWO_PLAYER_FRAME_REACH = 8.0f;
// Two craft: neither comes nearer the eye than this share of the distance the rails put the eye at, so that
// the craft behind never fills the picture (or hides the other) as the one ahead draws away.
constexpr float TWO_CRAFT_NEAREST_SHARE = 0.75f;

float s_seekRamp = 1.0f;
int s_blendPhase;  // 0 none, 1 in a cut or fixed view, 2 blending into one, 3 blending out of one
float s_chaseDistance = CHASE_FAR;
float s_farClipFactor = LEVEL_FAR_CLIP_FACTOR_DEFAULT;  // the level's, copied each frame
float s_clock;  // seconds of camera updates, for the idle sway

struct CutRequest {
    int active;
    ZeVec3 eye, target;  // the request's two-point spline
    float duration, start, blendIn, blendOut, timer;
    int follow, borders;
};
CutRequest s_cut;

struct FixedViewRequest {
    int requested, follow;  // the request's two flags
    ZeVec3 eye, lookAt;
    float timer, blendOut;
};
FixedViewRequest s_fixed;

struct FreeCamera {
    ZeVec3 position;
    int pitch, yaw;
    float speed;
};
FreeCamera s_free = {{0.0f, 0.0f, 0.0f}, 0, 0, FREE_SPEED_START};

// The camera module's move (CameraModuleMove): the next first mode start blends from the default view.
struct ModuleMove {
    int pending;
    float seconds, delay;
};
ModuleMove s_move;

// The level splines of the scene the camera last saw.
const ZeGScn* s_splineScene;
const ZeSpline* s_levelSplines[CAMERA_SPLINE_COUNT];

// What a mode asks of the frame.
struct CameraFrame {
    ZeVec3 eye, lookAt;
    float positionSeek, angleSeek, blendTime;
    bool pitchOverride, yawOverride;
    int pitch, yaw, roll;
    float rollSeek;
};

int PointCount(const ZeSpline* spline) { return spline && spline->points ? spline->count : 0; }

bool PlayerActive(const GameObject* character) { return character && (character->stateFlags & GOS_PLAYER); }

void LevelSplinesFind() {
    ZeGScn* scene = WorldInfo ? WorldInfo->scene : nullptr;
    if (scene == s_splineScene) return;
    s_splineScene = scene;
    for (int i = 0; i < CAMERA_SPLINE_COUNT; ++i) s_levelSplines[i] = ZeSplineFind(scene, CameraSplineNames[i]);
}

const ZeSpline* AreaSpline() {
    // In the hub the chapter its pages are about lends its camera.
    const AreaInfo* row = CurrentArea == AREA_HUB ? AreaInfoGet(HubSelectedArea()) : nullptr;
    if (!row) row = CurrentAreaInfo;
    return row ? row->cameraSpline : nullptr;
}

SockSys* Rails() { return WorldInfo ? WorldInfo->rails : nullptr; }

const LevelSettings* Settings() {
    return WorldInfo && WorldInfo->levelInfo ? &WorldInfo->levelInfo->settings : nullptr;
}

// The positions on rails of the frame: every used object that is player-controlled or keeps its rail
// position, while it is on a sock.
void RailListBuild() {
    SockRailListClear();
    if (!GameObjectTable) return;
    for (int i = 0; i < GameObjectsUsed && i < GAME_OBJECT_COUNT; ++i) {
        const GameObject& object = GameObjectTable[i];
        if (!(object.stateFlags & GOS_USED) || object.railPos.sock < 0) continue;
        if ((object.stateFlags & GOS_PLAYER) || (object.flagsA & GOA_UPDATE_SOCK_POS)) SockRailListAdd(&object.railPos);
    }
}

int ChooseMode(struct GameCamera* camera, const GameObject* player, float* blendTime) {
    CameraLevelState& level = CameraLevel;
    const bool haveTimed = s_levelSplines[CAMERA_SPLINE_TIMED_EYE] && s_levelSplines[CAMERA_SPLINE_TIMED_LOOK];
    if (level.timedSplines) {
        level.timedTimer += FrameTime;
        if (level.timedTimer < TIMED_SPLINE_SECONDS && haveTimed) return CAMERA_MODE_TIMED;
        level.timedSplines = 0;
    }
    if (level.idle[0] && level.idle[1] && level.idle[2]) return CAMERA_MODE_IDLE;
    if (GameModeQuery() == 13 && PointCount(AreaSpline()) >= 2) return CAMERA_MODE_AREA;
    if (s_cut.active) {
        s_cut.timer += FrameTime;
        if (s_cut.timer >= s_cut.duration) {
            s_cut.active = 0;
            if (s_cut.blendOut > 0.0f)
                *blendTime = s_cut.blendOut;
            else
                CameraSnap(camera);
        } else if (s_cut.timer >= s_cut.start) {
            return CAMERA_MODE_CUT;
        }
    }
    if (s_fixed.requested && s_fixed.follow && s_fixed.timer > 0.0f) {
        s_fixed.timer -= FrameTime;
        return CAMERA_MODE_FIXED;
    }
    if (CameraFreePad) return CAMERA_MODE_FREE;
    if (s_fixed.requested && CurrentMode == 0) return CAMERA_MODE_FIXED;
    if (LevelIsStatus(CurrentLevel)) return CAMERA_MODE_STATUS;
    if (CurrentLevel == LEVEL_TITLES && PointCount(s_levelSplines[CAMERA_SPLINE_TITLES]) >= 2)
        return CAMERA_MODE_TITLES;
    SockSys* rails = Rails();
    if (player && rails) {
        const Sock* sock = SockGet(rails, 0);
        if (CurrentLevel == LEVEL_SIDE_RAIL && level.sideRail && sock && sock->splines[SOCK_SPLINE_MID])
            return CAMERA_MODE_SIDE_RAIL;
        return CAMERA_MODE_RAILS;
    }
    return CAMERA_MODE_DEFAULT;
}

void ModeChangeBlend(struct GameCamera* camera, int mode, int previous, float frameBlend) {
    camera->blendFromMode = static_cast<int8_t>(previous);
    if (previous == CAMERA_MODE_NONE) {
        CameraSnapFlag = 1;
        return;
    }
    float time = frameBlend, delay = 0.0f;
    if (previous == CAMERA_MODE_FIXED) {
        time = s_fixed.blendOut;
        delay = s_fixed.follow ? 0.0f : (s_fixed.timer > 0.0f ? s_fixed.timer : 0.0f);
        s_fixed = FixedViewRequest{};
    } else if (mode == CAMERA_MODE_CUT) {
        time = s_cut.blendIn;
    } else if (mode == CAMERA_MODE_IDLE || previous == CAMERA_MODE_IDLE) {
        time = IDLE_BLEND;
    } else if (mode == CAMERA_MODE_AREA || previous == CAMERA_MODE_AREA) {
        time = AREA_CAMERA_BLEND;
    }
    CameraBlendStart(camera, time, delay);
}

// Two players: the eye draws back from the look-at point, along the line it looks, until both players' feet
// and heads lie within the middle share of the picture (and, for a nearest share above 0, neither nearer the
// eye than that share of its distance from the look-at point), by at most the reach past where the rails put
// it. Players further apart than that leave the picture, and the two-player leash brings one back.
void TwoPlayerFrame(CameraFrame* frame, const GameObject* const players[2], float nearestShare) {
    const ZeVec3 look = {frame->lookAt.x - frame->eye.x, frame->lookAt.y - frame->eye.y, frame->lookAt.z - frame->eye.z};
    const float distance = ZeFSqrt(ZeVec3Dot(&look, &look));
    const float across = ZeFSqrt(look.x * look.x + look.z * look.z);
    if (!(distance > 0.0f) || !(across > 0.0f)) return;
    const ZeVec3 ahead = {look.x / distance, look.y / distance, look.z / distance};
    const ZeVec3 right = {look.z / across, 0.0f, -look.x / across};
    const ZeVec3 up = {ahead.y * right.z - ahead.z * right.y, ahead.z * right.x - ahead.x * right.z,
                       ahead.x * right.y - ahead.y * right.x};
    // The lens's slopes: the height's from the field of view, the width's by the window's shape.
    const float slopeY = tanf(DEFAULT_FOV * 0.5f);
    const float shape = ZeScreenWidth > 0 && ZeScreenHeight > 0
                            ? static_cast<float>(ZeScreenWidth) / static_cast<float>(ZeScreenHeight)
                            : 4.0f / 3.0f;
    const float slopeX = slopeY * shape;
    float needed = distance;
    for (int p = 0; p < 2; ++p) {
        const GameObject* player = players[p];
        for (float lift : {0.0f, player->height}) {
            const ZeVec3 point = {player->pos.x - frame->lookAt.x, player->pos.y + lift - frame->lookAt.y,
                                  player->pos.z - frame->lookAt.z};
            const float depth = ZeVec3Dot(&point, &ahead);
            const float wide = fabsf(ZeVec3Dot(&point, &right)) / (slopeX * TWO_PLAYER_FRAME_SHARE) - depth;
            const float high = fabsf(ZeVec3Dot(&point, &up)) / (slopeY * TWO_PLAYER_FRAME_SHARE) - depth;
            const float near = nearestShare * distance - depth;
            needed = fmaxf(needed, fmaxf(near, fmaxf(wide, high)));
        }
    }
    needed = fminf(needed, distance + TWO_PLAYER_FRAME_REACH);
    frame->eye = {frame->lookAt.x - ahead.x * needed, frame->lookAt.y - ahead.y * needed,
                  frame->lookAt.z - ahead.z * needed};
}

void RailsWork(struct GameCamera* camera, CameraFrame* frame, bool modeChanged) {
    ZeVec3 targets[2], positions[2];
    const GameObject* players[2] = {nullptr, nullptr};
    int leans[2] = {0, 0};
    int count = 0;
    const bool races = CurrentArea == AREA_RACES;
    for (int slot = 0; slot < 2; ++slot) {
        const GameObject* player = PlayerSlots[slot];
        if (!PlayerActive(player)) continue;
        players[count] = player;
        if (races) {
            const ZeVec3 ahead = {0.0f, 0.0f, 2.0f};
            const int turn = player->yaw + static_cast<int>(CameraLevel.raceSteering[slot] * STEERING_TURN);
            ZeVec3RotateY(&targets[count], &ahead, turn);
            ZeVec3Add(&targets[count], &targets[count], &player->pos);
        } else {
            PlayerCameraTarget(player, &targets[count]);
        }
        positions[count] = player->pos;
        leans[count] = CharacterLeanAngle(player);
        ++count;
    }
    SockCameraResult result;
    if (SockCameraTarget(Rails(), &camera->eye, modeChanged, targets, positions, count, &camera->railPos, &result)) {
        frame->eye = result.eye;
        frame->lookAt = result.lookAt;
        frame->blendTime = result.blendTime;
        frame->positionSeek = result.positionSeek;
        frame->angleSeek = result.angleSeek;
        for (int k = 0; k < 3; ++k) CameraBurnOut[k] = result.burnOut[k];
        if (count == 2 && !races) TwoPlayerFrame(frame, players, VehicleLevel ? TWO_CRAFT_NEAREST_SHARE : 0.0f);
    } else {
        frame->eye = camera->eye;
    }
    if (count == 0) return;
    if (races) {
        const CameraLevelState& level = CameraLevel;
        float goal = CHASE_FAR;
        if (level.raceSpeedRatio >= 1.0f) {
            goal = CHASE_NEAR;
        } else if (level.raceSpeedRatio > level.raceSpeedThreshold && level.raceSpeedThreshold < 1.0f) {
            const float t = (level.raceSpeedRatio - level.raceSpeedThreshold) / (1.0f - level.raceSpeedThreshold);
            goal = CHASE_FAR + (CHASE_NEAR - CHASE_FAR) * t;
        }
        const float step = CHASE_RATE * FrameTime;
        if (s_chaseDistance < goal)
            s_chaseDistance = fminf(s_chaseDistance + step, goal);
        else if (s_chaseDistance > goal)
            s_chaseDistance = fmaxf(s_chaseDistance - step, goal);
        ZeVec3 eye = {0.0f, 0.0f, 0.0f};
        for (int slot = 0, i = 0; slot < 2; ++slot) {
            const GameObject* player = PlayerSlots[slot];
            if (!PlayerActive(player)) continue;
            eye.x += player->pos.x - s_chaseDistance * ZeSin(player->yaw);
            eye.y += player->pos.y;
            eye.z += player->pos.z - s_chaseDistance * ZeCos(player->yaw);
            ++i;
        }
        ZeVec3Scale(&eye, &eye, 1.0f / static_cast<float>(count));
        eye.y += CHASE_RISE;
        const ZeVec3 probe = {eye.x, eye.y + PROBE_RISE, eye.z};
        float ground = TerrainHeightProbe(&probe, nullptr, PROBE_RANGE, -1);
        const float second = TerrainSecondHeight();
        if (ground == TERRAIN_NO_GROUND || (second != TERRAIN_NO_GROUND && second > ground)) ground = second;
        if (ground != TERRAIN_NO_GROUND && eye.y < ground + CHASE_CLEARANCE) eye.y = ground + CHASE_CLEARANCE;
        frame->eye = eye;
        frame->lookAt.y = eye.y - CHASE_LOOK_DROP;
        frame->positionSeek = frame->angleSeek = 10.0f;
        // Two craft: the chase eye between them draws back until both are in the picture.
        if (count == 2) TwoPlayerFrame(frame, players, TWO_CRAFT_NEAREST_SHARE);
    }
    if (CurrentLevel == LEVEL_EYE_SHIFT) {
        frame->eye.x += EYE_SHIFT * frame->lookAt.x;
        frame->eye.z += EYE_SHIFT * frame->lookAt.z;
    }
    const LevelSettings* settings = Settings();
    if (settings && settings->cameraTilt != 0.0f) {
        frame->roll = static_cast<int>(-static_cast<float>(leans[0] + leans[1]) * settings->cameraTilt / count);
        frame->rollSeek = 1.0f;
    }
    if (CameraLevel.flowState == 4) {
        frame->yawOverride = true;
        frame->yaw = 0;
    }
}

void SideRailWork(CameraFrame* frame) {
    CameraLevelState& level = CameraLevel;
    const Sock* sock = SockGet(Rails(), 0);
    if (!sock) return;
    // The progress: 100 x the players' mean distance along sock 0 / its length (kept while no player is on
    // it).
    float along = 0.0f;
    int onRail = 0;
    for (int slot = 0; slot < 2; ++slot) {
        const GameObject* player = PlayerSlots[slot];
        if (!PlayerActive(player) || player->railPos.sock != 0) continue;
        along += SockDistanceAlong(Rails(), &player->railPos);
        ++onRail;
    }
    if (onRail && sock->totalLength > 0.0f)
        level.sideRailProgress = 100.0f * along / static_cast<float>(onRail) / sock->totalLength;
    float p = ((level.sideRailState == 2 ? 51.0f : 6.0f) + level.sideRailProgress) / 100.0f;
    if (p >= 0.95f) {
        p = 0.95f;
        level.sideRailEnd = 1;
    }
    int32_t yaw = 0;
    SplinePointAt(sock->splines[SOCK_SPLINE_MID], p, &frame->lookAt, &yaw, 0, 0);
    // The players' average offset across the rail: their offset from the point, along the rail's
    // horizontal normal.
    ZeVec3 players = {0.0f, 0.0f, 0.0f};
    int count = 0;
    for (int slot = 0; slot < 2; ++slot)
        if (PlayerActive(PlayerSlots[slot])) {
            ZeVec3Add(&players, &players, &PlayerSlots[slot]->pos);
            ++count;
        }
    frame->eye = frame->lookAt;
    ZeVec3Add(&frame->eye, &frame->eye, &SIDE_RAIL_OFFSET);
    if (count) {
        ZeVec3Scale(&players, &players, 1.0f / static_cast<float>(count));
        const ZeVec3 across = {ZeCos(yaw), 0.0f, -ZeSin(yaw)};
        ZeVec3 offset;
        ZeVec3Sub(&offset, &players, &frame->lookAt);
        ZeVec3Scale(&offset, &across, ZeVec3Dot(&offset, &across));
        ZeVec3Add(&frame->eye, &frame->eye, &offset);
    }
    frame->yawOverride = true;
    frame->yaw = yaw;
    frame->positionSeek = 8.0f;
}

ZeVec3 Direction(int pitch, int yaw) {
    const float cp = ZeCos(pitch);
    return {cp * ZeSin(yaw), -ZeSin(pitch), cp * ZeCos(yaw)};
}

void LeadTarget(ZeVec3* target) {
    const GameObject* lead = PlayerActive(PlayerSlots[0]) ? PlayerSlots[0] : PlayerSlots[1];
    PlayerCameraTarget(lead, target);
}

// A cut's or a fixed view's eye and look-at point (the lead player's target when following); the camera's
// rail position is re-placed near the eye.
void RequestedView(struct GameCamera* camera, const ZeVec3& eye, const ZeVec3& lookAt, int follow, CameraFrame* frame) {
    frame->eye = eye;
    frame->lookAt = lookAt;
    if (follow) LeadTarget(&frame->lookAt);
    SockPosUpdate(Rails(), &frame->eye, camera->railPos.sock, camera->railPos.segment, &camera->railPos);
}

void ModeWork(struct GameCamera* camera, int mode, bool modeChanged, CameraFrame* frame) {
    switch (mode) {
        case CAMERA_MODE_RAILS: RailsWork(camera, frame, modeChanged); break;
        case CAMERA_MODE_CUT: RequestedView(camera, s_cut.eye, s_cut.target, s_cut.follow, frame); break;
        case CAMERA_MODE_TITLES:
            frame->eye = ZeSplinePoint(s_levelSplines[CAMERA_SPLINE_TITLES], 0);
            frame->lookAt = ZeSplinePoint(s_levelSplines[CAMERA_SPLINE_TITLES], 1);
            break;
        case CAMERA_MODE_SECOND:
            frame->eye = ZeSplinePoint(s_levelSplines[CAMERA_SPLINE_SECOND], 0);
            frame->lookAt = ZeSplinePoint(s_levelSplines[CAMERA_SPLINE_SECOND], 1);
            break;
        case CAMERA_MODE_FIXED: RequestedView(camera, s_fixed.eye, s_fixed.lookAt, s_fixed.follow, frame); break;
        case CAMERA_MODE_SIDE_RAIL: SideRailWork(frame); break;
        case CAMERA_MODE_FREE: {
            frame->eye = s_free.position;
            const ZeVec3 ahead = Direction(s_free.pitch, s_free.yaw);
            ZeVec3Add(&frame->lookAt, &frame->eye, &ahead);
            break;
        }
        case CAMERA_MODE_STATUS:
            frame->eye = {0.0f, 0.0f, 0.0f};
            frame->lookAt = {0.0f, 0.0f, 1.0f};
            break;
        case CAMERA_MODE_IDLE: {
            const float t = s_clock * 6.2831855f;
            frame->eye = CameraLevel.idlePosition;
            frame->eye.x += 0.1f * sinf(t / 9.321f);
            frame->eye.y += 0.05f * sinf(t / 5.792f);
            frame->eye.z += 0.05f * sinf(t / 7.183f);
            frame->lookAt = CameraLevel.idleLookAt;
            break;
        }
        case CAMERA_MODE_AREA:
            frame->eye = ZeSplinePoint(AreaSpline(), 0);
            frame->lookAt = ZeSplinePoint(AreaSpline(), 1);
            frame->positionSeek = frame->angleSeek = 10.0f;
            break;
        case CAMERA_MODE_TIMED: {
            const float at = CameraLevel.timedTimer / TIMED_SPLINE_SECONDS;
            SplinePointAt(s_levelSplines[CAMERA_SPLINE_TIMED_EYE], at, &frame->eye, nullptr, 0, 0);
            SplinePointAt(s_levelSplines[CAMERA_SPLINE_TIMED_LOOK], at, &frame->lookAt, nullptr, 0, 0);
            break;
        }
        default: break;
    }
}

// The desired angles toward the look-at point from an eye, with the frame's overrides.
void DesiredAngles(struct GameCamera* camera, const CameraFrame& frame, const ZeVec3& eye) {
    ZeVec3 d;
    ZeVec3Sub(&d, &frame.lookAt, &eye);
    camera->desiredPitch =
        static_cast<uint16_t>(frame.pitchOverride ? frame.pitch : -ZeAtan2Angle(d.y, ZeFSqrt(d.x * d.x + d.z * d.z)));
    camera->desiredYaw = static_cast<uint16_t>(frame.yawOverride ? frame.yaw : ZeAtan2Angle(d.x, d.z));
    camera->desiredRoll = static_cast<uint16_t>(frame.roll);
}

float SeekToward(float current, float wanted) {
    const float step = SEEK_STEP * FrameTime;
    if (current < wanted) return fminf(current + step, wanted);
    return fmaxf(current - step, wanted);
}

uint16_t BlendAngle(uint16_t start, uint16_t desired, float f) {
    return static_cast<uint16_t>(start + static_cast<int>(static_cast<float>(AngleDelta(start, desired)) * f));
}

// The frame's default view (the look-at point the player's camera target, the eye behind and above it).
void DefaultView(const GameObject* followed, CameraFrame* frame) {
    PlayerCameraTarget(followed, &frame->lookAt);
    ZeVec3Add(&frame->eye, &frame->lookAt, &DEFAULT_EYE_OFFSET);
}

// A first mode start after the camera module's move: the camera stands at the default view and blends
// from there to the mode's view over the move's time, after its delay.
void ModuleMoveStart(struct GameCamera* camera, const GameObject* followed) {
    CameraFrame view{};
    DefaultView(followed, &view);
    camera->eye = camera->desiredEye = view.eye;
    DesiredAngles(camera, view, view.eye);
    camera->pitch = camera->desiredPitch;
    camera->yaw = camera->desiredYaw;
    camera->roll = camera->desiredRoll;
    camera->blendFromMode = CAMERA_MODE_NONE;
    CameraBlendStart(camera, s_move.seconds, s_move.delay);
    s_move = ModuleMove{};
}

void MatrixBuild(struct GameCamera* camera) {
    ZeMtx& view = camera->view;
    const GameObject* lead = PlayerActive(PlayerSlots[0]) ? PlayerSlots[0] : PlayerSlots[1];
    if (lead && CharacterCameraState(lead) == CHARACTER_CAMERA_MODEL_AXES) {
        // The average of the axes the players' models give, normalised, turned by the roll about the view
        // axis.
        ZeVec3 axes[3] = {};
        for (int slot = 0; slot < 2; ++slot) {
            if (!PlayerActive(PlayerSlots[slot])) continue;
            ZeVec3 model[3];
            CharacterModelAxes(PlayerSlots[slot], model);
            for (int k = 0; k < 3; ++k) ZeVec3Add(&axes[k], &axes[k], &model[k]);
        }
        ZeMtxIdentity(&view);
        for (int k = 0; k < 3; ++k) {
            ZeVec3Normalise(&axes[k], &axes[k]);
            view.m[k][0] = axes[k].x;
            view.m[k][1] = axes[k].y;
            view.m[k][2] = axes[k].z;
        }
        ZeMtx roll;
        ZeMtxIdentity(&roll);
        ZeMtxRotateC(&roll, camera->roll);
        ZeMtxMul(&view, &roll, &view);
    } else {
        ZeMtxIdentity(&view);
        ZeMtxRotateC(&view, camera->roll);
        ZeMtxRotateA(&view, camera->pitch);
        ZeMtxRotateB(&view, camera->yaw);
    }
    ZeMtxTranslate(&view, &camera->eye);
    camera->matrix = view;
}

void ShakeApply(struct GameCamera* camera) {
    if (camera->shakeTime <= 0.0f) return;
    camera->shakeTime -= FrameTime;
    if (camera->shakeTime <= 0.0f) return;
    float angle = CameraShakeAngle(camera->shakeTime, camera->shakeLength, camera->shakeMultiplier, camera->shakeSpeed);
    if (camera->shakeSign) angle = -angle;
    ZeMtx turn;
    ZeMtxIdentity(&turn);
    const int units = static_cast<int>(angle);
    if (camera->shakeAxis == 0)
        ZeMtxRotateA(&turn, units);
    else if (camera->shakeAxis == 1)
        ZeMtxRotateB(&turn, units);
    else
        ZeMtxRotateC(&turn, units);
    ZeMtxMul(&camera->matrix, &turn, &camera->view);
}

// The projection: the engine's default lens, near and far from the level's clips (0: the default), aspect
// height / width. A level whose text gives a far-clip factor sees that many times its far clip (1 as far,
// under 1 nearer); one that gives none sees as far as its clip. The far plane keeps within its bounds
// against the near one.
void LensSet(ZeCamera* engine) {
    const int level = WorldInfo ? WorldInfo->levelNumber : -1;
    const LevelClip clip = level >= 0 && level < LEVEL_COUNT ? LevelClips[level] : LevelClip{};
    engine->fov = DEFAULT_FOV;
    const float nearPlane = clip.nearClip > 0.0f ? clip.nearClip : DEFAULT_NEAR;
    const float factor = clip.farClipFactorSet ? s_farClipFactor : 1.0f;
    const float farPlane = (clip.farClip > 0.0f ? clip.farClip : DEFAULT_FAR) * factor;
    engine->nearPlane = nearPlane;
    engine->farPlane = std::clamp(farPlane, nearPlane * FAR_NEAR_RATIO_MIN, nearPlane * FAR_NEAR_RATIO_MAX);
    engine->aspect = ZeScreenWidth > 0 && ZeScreenHeight > 0
                         ? static_cast<float>(ZeScreenHeight) / static_cast<float>(ZeScreenWidth)
                         : 0.75f;
    engine->viewScale = {1.0f, 1.0f, 1.0f};
}

void EngineCameraSet(struct GameCamera* camera) { ZeCameraSet(&camera->engine); }

ZeVec3 Row(const ZeMtx& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// The end of the frame: the engine camera takes the matrix, then the two end-of-frame routines keep the
// last view and the fields the characters read.
void FrameEnd(struct GameCamera* camera) {
    LensSet(&camera->engine);
    for (int k = 0; k < 3; ++k) camera->axes[k] = Row(camera->matrix, k);
    camera->engine.matrix = camera->matrix;
    EngineCameraSet(camera);
    // The first end-of-frame routine: what the view sees through the played world's portals.
    if (WorldInfo && WorldInfo->scene) WorldPortalsWalk(WorldInfo->portals);
    CameraLastView = camera->matrix;
    camera->position = Row(camera->matrix, 3);
    camera->forward = Row(camera->matrix, 2);
    camera->miniCut = camera->mode == CAMERA_MODE_CUT || camera->mode == CAMERA_MODE_FIXED ? 1 : 0;
}

void MatricesTake(struct GameCamera* camera, const ZeMtx& matrix) {
    camera->view = camera->matrix = camera->engine.matrix = matrix;
    EngineCameraSet(camera);
}

void RecordReset(struct GameCamera* camera) {
    const ZeCamera engine = camera->engine;
    *camera = {};
    camera->engine = engine;
    ZeMtxIdentity(&camera->view);
    ZeMtxIdentity(&camera->matrix);
    camera->mode = camera->previousMode = camera->blendFromMode = CAMERA_MODE_NONE;
    camera->railPos.sock = -1;
    camera->positionSeek = camera->angleSeek = 5.0f;
    camera->shakeMultiplier = camera->shakeSpeed = 1.0f;
}

// The module as the program starts it: the record at rest with the engine's default lens, the identity
// fallback, no cut, fixed view or free flight asked for, no level splines, the clock at zero.
void StartState() {
    ZeMtxIdentity(&s_fallback);
    ZeMtxIdentity(&CameraLastView);
    s_camera.engine = ZeCamera{};
    ZeMtxIdentity(&s_camera.engine.matrix);
    s_camera.engine.fov = DEFAULT_FOV;
    s_camera.engine.aspect = 0.75f;
    s_camera.engine.nearPlane = DEFAULT_NEAR;
    s_camera.engine.farPlane = DEFAULT_FAR;
    s_camera.engine.viewScale = {1.0f, 1.0f, 1.0f};
    RecordReset(&s_camera);
    s_seekRamp = 1.0f;
    s_blendPhase = 0;
    s_chaseDistance = CHASE_FAR;
    s_farClipFactor = LEVEL_FAR_CLIP_FACTOR_DEFAULT;
    s_clock = 0.0f;
    s_cut = CutRequest{};
    s_fixed = FixedViewRequest{};
    s_move = ModuleMove{};
    s_free = FreeCamera{{0.0f, 0.0f, 0.0f}, 0, 0, FREE_SPEED_START};
    s_splineScene = nullptr;
    for (const ZeSpline*& spline : s_levelSplines) spline = nullptr;
    CameraLevel = CameraLevelState{};
    for (float& value : CameraBurnOut) value = 0.0f;
    CameraSnapFlag = 0;
}

struct Startup {
    Startup() { StartState(); }
} s_startup;

}  // namespace

struct GameCamera* GameCamera = &s_camera;

void GameCameraStartup() {
    // A run after another in this process starts from the same camera as the first: its matrix lights
    // the characters made before the first update, and its clock sways the idle view. The engine camera's
    // saved cameras, alternate and secondary views start empty too.
    ZeCameraModuleReset();
    StartState();
    ZeCameraSetCurrent(&s_camera.engine);
}

void GameCameraRenderSet() {
    // The game camera writes its own record only; the frame is drawn from the selected one (a dump camera
    // selected for a while keeps its view). Usually the update's set is still current; the engine camera
    // then keeps what it derived and its serial, so this costs only the compare.
    // A view left on the default record (the start-up screens leave it so) goes back to the game's.
    if (ZeCameraSelected() == ZeCameraDefaultRecord()) ZeCameraSetCurrent(&s_camera.engine);
    ZeCameraSetMatrixOf(&s_camera.engine, GameCameraMatrix());
}

GameObject* GameCameraFollowed() {
    return PlayerActive(PlayerSlots[1]) && !PlayerActive(PlayerSlots[0]) ? PlayerSlots[1] : PlayerSlots[0];
}

void GameCameraUpdate(struct GameCamera* camera, GameObject* followed) {
    if (!camera) return;
    // The frame's far-clip factor; no blend phase yet.
    const LevelSettings* settings = Settings();
    s_farClipFactor =
        settings && settings->farClipFactor > 0.0f ? settings->farClipFactor : LEVEL_FAR_CLIP_FACTOR_DEFAULT;
    s_blendPhase = 0;
    s_clock += FrameTime;
    // A faded world shows the fallback matrix.
    if (WorldFade < 1.0f) {
        MatricesTake(camera, s_fallback);
        return;
    }
    // A cut scene's camera, once per new matrix; nothing else while a cut scene runs.
    if (ZeGCutCameraValid) {
        ZeGCutCameraValid = 0;
        MatricesTake(camera, ZeGCutCameraMatrix);
        CameraLastView = ZeGCutCameraMatrix;
        if (WorldInfo && WorldInfo->scene) WorldPortalsWalk(WorldInfo->portals);
        return;
    }
    if (CutScenePlaying()) return;
    // Frozen during a change.
    if (NextMode != -1 || NextLevel != -1) return;

    // The mode.
    LevelSplinesFind();
    RailListBuild();
    const int previous = camera->mode;
    const SockPos previousRail = camera->railPos;
    float frameBlend = DEFAULT_BLEND_TIME;
    const int mode = ChooseMode(camera, followed, &frameBlend);
    camera->previousMode = static_cast<int8_t>(previous);
    camera->mode = static_cast<int8_t>(mode);
    const bool modeChanged = mode != previous;
    // A new mode starts a blend.
    if (modeChanged) {
        if (previous == CAMERA_MODE_NONE && s_move.pending)
            ModuleMoveStart(camera, followed);
        else
            ModeChangeBlend(camera, mode, previous, frameBlend);
    }
    // The blend phase.
    const bool blendingNow = camera->blendElapsed < camera->blendDuration;
    if (mode == CAMERA_MODE_CUT || mode == CAMERA_MODE_FIXED)
        s_blendPhase = blendingNow ? 2 : 1;
    else if (blendingNow && (camera->blendFromMode == CAMERA_MODE_CUT || camera->blendFromMode == CAMERA_MODE_FIXED))
        s_blendPhase = 3;
    if (modeChanged && mode == CAMERA_MODE_SECOND && previous == CAMERA_MODE_TITLES) CameraSnap(camera);
    // The frame's defaults.
    CameraFrame frame{};
    frame.positionSeek = settings ? settings->cameraPositionSeek : 5.0f;
    frame.angleSeek = settings ? settings->cameraAngleSeek : 5.0f;
    frame.blendTime = frameBlend;
    DefaultView(followed, &frame);
    // The mode's work.
    ModeWork(camera, mode, modeChanged, &frame);
    // The same mode on another rail blends.
    if (!modeChanged) {
        const bool wasOn = previousRail.sock >= 0, isOn = camera->railPos.sock >= 0;
        if (wasOn && isOn && (previousRail.sock != camera->railPos.sock || previousRail.valid != camera->railPos.valid))
            CameraBlendStart(camera, frame.blendTime, 0.0f);
        else if ((!wasOn || !isOn) && previousRail.sock != camera->railPos.sock)
            CameraBlendStart(camera, RAIL_CHANGE_BLEND, 0.0f);
    }
    // The blend clock.
    if (camera->blendElapsed < camera->blendDuration) {
        if (camera->blendDelay > 0.0f)
            camera->blendDelay -= FrameTime;
        else
            camera->blendElapsed = fminf(camera->blendElapsed + FrameTime, camera->blendDuration);
    }
    const bool blending = camera->blendElapsed < camera->blendDuration;
    const float f = blending ? camera->blendElapsed / camera->blendDuration : 0.0f;
    camera->lookAt = frame.lookAt;
    if (modeChanged && !blending) {
        // Snap.
        camera->positionSeek = frame.positionSeek;
        camera->angleSeek = frame.angleSeek;
        camera->eye = camera->desiredEye = frame.eye;
        DesiredAngles(camera, frame, camera->eye);
        camera->pitch = camera->desiredPitch;
        camera->yaw = camera->desiredYaw;
        camera->roll = camera->desiredRoll;
    } else {
        // Seeks.
        camera->positionSeek = SeekToward(camera->positionSeek, frame.positionSeek);
        camera->angleSeek = SeekToward(camera->angleSeek, frame.angleSeek);
        // The eye.
        ZeVec3 desired = frame.eye;
        if (blending) {
            desired.x = camera->blendStartEye.x + (frame.eye.x - camera->blendStartEye.x) * f;
            desired.y = camera->blendStartEye.y + (frame.eye.y - camera->blendStartEye.y) * f;
            desired.z = camera->blendStartEye.z + (frame.eye.z - camera->blendStartEye.z) * f;
        }
        float move = camera->positionSeek * s_seekRamp * FrameTime;
        if (move > 1.0f) move = 1.0f;
        camera->eye.x += (desired.x - camera->eye.x) * move;
        camera->eye.y += (desired.y - camera->eye.y) * move;
        camera->eye.z += (desired.z - camera->eye.z) * move;
        camera->desiredEye = desired;
        // The angles.
        DesiredAngles(camera, frame, camera->eye);
        if (blending) {
            camera->desiredPitch = BlendAngle(camera->blendStartPitch, camera->desiredPitch, f);
            camera->desiredYaw = BlendAngle(camera->blendStartYaw, camera->desiredYaw, f);
            camera->desiredRoll = BlendAngle(camera->blendStartRoll, camera->desiredRoll, f);
        }
        if (frame.pitchOverride) {
            camera->pitch = camera->desiredPitch;
        } else {
            if (AngleCompare(camera->pitch, camera->desiredPitch) < 0) s_seekRamp = fminf(s_seekRamp + FrameTime, 1.0f);
            camera->pitch =
                AngleSeek(camera->pitch, camera->desiredPitch, ZeFSqrt(s_seekRamp) * camera->angleSeek) & 0xFFFF;
        }
        camera->yaw = frame.yawOverride
                          ? camera->desiredYaw
                          : AngleSeek(camera->yaw, camera->desiredYaw, s_seekRamp * camera->angleSeek) & 0xFFFF;
        const float rollSeek = frame.rollSeek > 0.0f ? frame.rollSeek : camera->angleSeek;
        camera->roll = AngleSeek(camera->roll, camera->desiredRoll, s_seekRamp * rollSeek) & 0xFFFF;
    }
    // The seek ramp.
    s_seekRamp = fminf(s_seekRamp + SEEK_RAMP_GROWTH * FrameTime, 1.0f);
    // The matrix, the shake, the lens and the end of the frame.
    MatrixBuild(camera);
    ShakeApply(camera);
    FrameEnd(camera);
}

void CameraSnap(struct GameCamera* camera) {
    if (!camera) return;
    camera->blendElapsed = camera->blendDuration;
    camera->eye = camera->desiredEye;
    camera->pitch = camera->desiredPitch;
    camera->yaw = camera->desiredYaw;
    camera->roll = camera->desiredRoll;
}

void CameraModuleReset(int, int) {
    s_cut = CutRequest{};
    s_fixed = FixedViewRequest{};
    s_camera.shakeTime = 0.0f;
    s_camera.mode = s_camera.previousMode = CAMERA_MODE_NONE;
    s_seekRamp = 1.0f;
    s_chaseDistance = CHASE_FAR;
    s_splineScene = nullptr;
    for (const ZeSpline*& spline : s_levelSplines) spline = nullptr;
}

void CameraModuleStep() { CameraSnapFlag = 0; }

void CameraInputStep(int, int, int paused, int, int, int) {
    const ZePad* pad = CameraFreePad;
    if (!pad || paused) return;
    const float frames = FrameTime * 60.0f;
    const float step = s_free.speed * 0.005f * FrameTime;
    const ZeVec3 ahead = Direction(s_free.pitch, s_free.yaw);
    const ZeVec3 right = {ZeCos(s_free.yaw), 0.0f, -ZeSin(s_free.yaw)};
    const float forward = -static_cast<float>(pad->stick[ZE_PAD_STICK1_Y]) * step;
    const float sideways = static_cast<float>(pad->stick[ZE_PAD_STICK1_X]) * step;
    s_free.position.x += ahead.x * forward + right.x * sideways;
    s_free.position.y += ahead.y * forward;
    s_free.position.z += ahead.z * forward + right.z * sideways;
    s_free.yaw = (s_free.yaw + static_cast<int>(pad->stick[ZE_PAD_STICK2_X] * 4 * frames)) & 0xFFFF;
    int pitch = s_free.pitch + static_cast<int>(pad->stick[ZE_PAD_STICK2_Y] * 4 * frames);
    s_free.pitch = pitch < -16384 ? -16384 : pitch > 16384 ? 16384 : pitch;
    s_free.speed -= 0.1f / 120.0f * pad->pressure[ZE_PAD_PRESSURE_L2];
    s_free.speed += 0.1f / 120.0f * pad->pressure[ZE_PAD_PRESSURE_R2];
    if (s_free.speed < FREE_SPEED_MIN) s_free.speed = FREE_SPEED_MIN;
}

const float* GameCameraMatrix() { return &s_camera.matrix.m[0][0]; }

void CameraModuleMove(float seconds, float delay) {
    s_move.pending = 1;
    s_move.seconds = seconds;
    s_move.delay = delay;
}

void CameraBlendStart(struct GameCamera* camera, float time, float delay) {
    if (!camera) return;
    if (!(time > 0.0f)) {
        camera->blendDuration = camera->blendElapsed = 0.0f;
        CameraSnap(camera);
        return;
    }
    camera->blendStartEye = camera->eye;
    camera->blendStartPitch = static_cast<uint16_t>(camera->pitch);
    camera->blendStartYaw = static_cast<uint16_t>(camera->yaw);
    camera->blendStartRoll = static_cast<uint16_t>(camera->roll);
    camera->blendDuration = time;
    camera->blendElapsed = 0.0f;
    camera->blendDelay = delay > 0.0f ? delay : 0.0f;
}

void GameCameraCut(const ZeVec3* position, const ZeVec3* target, float start, float end, float blendIn, float blendOut,
                   int follow, int borders) {
    if (!position || !target) {
        s_cut = CutRequest{};
        return;
    }
    s_cut = CutRequest{1, *position, *target, end, start, blendIn, blendOut, 0.0f, follow, borders};
}

int GameCameraCutRequest(ZeVec3* position, ZeVec3* target, float* start, float* end) {
    if (!s_cut.active) return 0;
    if (position) *position = s_cut.eye;
    if (target) *target = s_cut.target;
    if (start) *start = s_cut.start;
    if (end) *end = s_cut.duration;
    return 1;
}

void GameCameraFixedView(const ZeVec3* eye, const ZeVec3* lookAt, float time, float blendOut, int follow) {
    if (!eye || !lookAt) {
        s_fixed = FixedViewRequest{};
        return;
    }
    s_fixed = FixedViewRequest{1, follow ? 1 : 0, *eye, *lookAt, time, blendOut};
}

void GameCameraShake(struct GameCamera* camera, float multiplier, float time, float speed) {
    if (!camera) return;
    camera->shakeTime = camera->shakeLength = time > 0.0f ? time : 0.0f;
    camera->shakeMultiplier = multiplier;
    camera->shakeSpeed = speed;
    camera->shakeAxis = 0;
    camera->shakeSign = 0;
}

void GameCameraJudder(struct GameCamera* camera, float value, int, int) {
    if (!camera) return;
    camera->shakeTime = camera->shakeLength = fabsf(value);
    camera->shakeSign = value < 0.0f ? 1 : 0;
    camera->shakeAxis = 1;
    camera->shakeMultiplier = camera->shakeSpeed = 1.0f;
}

void GameCameraReset(struct GameCamera* camera) {
    if (!camera) return;
    s_cut = CutRequest{};
    s_fixed = FixedViewRequest{};
    camera->shakeTime = 0.0f;
    CameraSnap(camera);
}

struct GameCamera* GameCameraGet() {
    return GameCamera;
}

int GameCameraYaw() { return GameCamera->yaw & 0xFFFF; }

void GameCameraBlend(struct GameCamera* camera, float time, float delay) { CameraBlendStart(camera, time, delay); }

int ZeCameraStickStep(const int32_t*, const ZeVec3*, int, int) { return CameraFreePad ? 1 : 0; }

const ZeVec3* EditorFocusPosition() { return PlayerSlots[0] ? &PlayerSlots[0]->pos : nullptr; }

int AngleDelta(int from, int to) { return ZeAngleDiff(to, from); }

int AngleCompare(int a, int b) {
    const int d = ZeAngleDiff(a, b);
    return (d > 0) - (d < 0);
}

void PlayerCameraTarget(const GameObject* player, ZeVec3* target) {
    if (!player) {
        *target = {0.0f, 0.0f, 0.0f};
        return;
    }
    *target = player->pos;
    target->y += player->height * 0.5f;
}

float CameraShakeAngle(float timeLeft, float length, float multiplier, float speed) {
    if (!(length > 0.0f)) return 0.0f;
    const float cycles = fmaxf(1.0f, roundf(length / SHAKE_CYCLE)) * speed;
    const float elapsed = length - timeLeft;
    return SHAKE_AMPLITUDE * multiplier * timeLeft * sinf(6.2831855f * cycles * elapsed / length);
}
