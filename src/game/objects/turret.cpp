// Turrets (see turret.h). A turret's angles are relative to its locator's orientation at creation: the x
// angle pitches (positive lowers the aim), the y angle yaws; the locator's matrix is the base turned by
// the x angle, then the y angle.
#include "game/objects/turret.h"

#include <cmath>
#include <cstring>

#include "actors/combat/bolts.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "frontend/audio/audio.h"
#include "game/objects/objectsounds.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

// Runs a world's turrets frame by frame. TurretsUpdate hands those not destroyed to TurretStep,
// which picks a target, converts its position into angles relative to the base matrix, turns
// toward them, writes the result to the locator and fires when timer and range allow. The
// locator's matrix is rebuilt each step from the fixed base and the current angles, so rounding
// errors do not pile up in it. TurretsStart and the resets put state, angles and fire timer at
// their starting values.
constexpr float TURN_RATE = 4.0f;
// The bolts turrets fire (content values of this module).
constexpr float BOLT_SPEED = 30.0f;
constexpr float BOLT_LIFE = 2.0f;
constexpr int BOLT_TYPE = 1;

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// A 16-bit angle as a signed turn, -32768 .. 32767.
int Signed(int angle) { return ZeAngleDiff(angle, 0); }

ZeVec3 BasePosition(const Turret& turret) {
    return {turret.baseMatrix.m[3][0], turret.baseMatrix.m[3][1], turret.baseMatrix.m[3][2]};
}

// The nearest living player-controlled character within the view range, null none.
GameObject* TurretTarget(const Turret& turret, const ZeVec3& position) {
    GameObject* best = nullptr;
    // Distances are compared squared, which saves the square roots. A character exactly at the
    // view range still counts, and of two equally near ones the later slot wins.
    float bestDistance = turret.viewRange * turret.viewRange;
    for (GameObject* character : PlayerSlots) {
        if (!character || !(character->stateFlags & GOS_PLAYER) || character->lifeState != LIFE_ALIVE) continue;
        const float d2 = ZeVec3DistSqr(&character->pos, &position, nullptr);
        if (d2 <= bestDistance) {
            bestDistance = d2;
            best = character;
        }
    }
    return best;
}

// The angles (relative to the base) that point the turret's forward axis at the point.
void AimAngles(const Turret& turret, const ZeVec3& position, const ZeVec3& point, int* x, int* y) {
    ZeVec3 world;
    ZeVec3Sub(&world, &point, &position);
    const ZeMtx& base = turret.baseMatrix;
    ZeVec3 local;  // the direction in the base's axes
    // The dot products with the base's axis rows undo its rotation, provided the rows are
    // perpendicular and equally long. A target as far below as ahead, local (0, -1, 1), gives a
    // pitch of 45 degrees, 8192.
    local.x = world.x * base.m[0][0] + world.y * base.m[0][1] + world.z * base.m[0][2];
    local.y = world.x * base.m[1][0] + world.y * base.m[1][1] + world.z * base.m[1][2];
    local.z = world.x * base.m[2][0] + world.y * base.m[2][1] + world.z * base.m[2][2];
    *y = Signed(ZeAtan2Angle(local.x, local.z));
    *x = Signed(ZeAtan2Angle(-local.y, ZeFSqrt(local.x * local.x + local.z * local.z)));
}

void Turn(Turret& turret, int targetX, int targetY) {
    // Clears the target, not the angle, so a pitched turret levels out by the usual turning; this
    // overrides disabledX too.
    if (turret.flags & TURRETF_NO_X_ROT) targetX = 0;
    if (turret.flags & TURRETF_SNAP_ROT) {
        turret.angleX = targetX;
        turret.angleY = targetY;
    } else {
        turret.angleX = AngleSeek(turret.angleX, targetX, TURN_RATE);
        turret.angleY = AngleSeek(turret.angleY, targetY, TURN_RATE);
    }
    // Keeps the stored angles signed whichever branch set them: 61440 becomes -4096.
    turret.angleX = Signed(turret.angleX);
    turret.angleY = Signed(turret.angleY);
}

void TurretMatrix(const Turret& turret, ZeMtx* out) {
    const int angles[3] = {turret.angleX, turret.angleY, 0};
    ZeMtx turn;
    ZeMtxFromAngles(&turn, angles);
    // The turn comes before the base in the product, so it acts in the base's own axes and leaves
    // its position alone.
    ZeMtxMul(out, &turn, &turret.baseMatrix);
}

void Fire(Turret& turret, const ZeMtx& matrix) {
    // nextOffset is 0 after a start, so the first shot leaves from fireOffset and, with the flag
    // set, later ones alternate.
    const bool second = (turret.flags & TURRETF_SECOND_OFFSET) && turret.nextOffset;
    ZeVec3 muzzle;
    ZeVec3MtxTransform(&muzzle, second ? &turret.fireOffset2 : &turret.fireOffset, &matrix);
    BoltFire(nullptr, &muzzle, &matrix, BOLT_SPEED, BOLT_LIFE, 0, 0, BOLT_TYPE, 0);
    if (turret.fireSound >= 0) ObjectSounds.playAt(turret.fireSound, &muzzle.x);
    if (turret.flags & TURRETF_SECOND_OFFSET) turret.nextOffset ^= 1;
}

void TurretStep(Turret& turret, float frameTime) {
    const ZeVec3 position = BasePosition(turret);
    GameObject* target = nullptr;
    // The disabled pose is not held to the turning limits. The target stays null on this path,
    // which ends the step before firing.
    if (turret.state & 1) {
        Turn(turret, turret.disabledX, turret.disabledY);
    } else if ((target = TurretTarget(turret, position))) {
        ZeVec3 point = target->pos;
        // Leads the target by the bolt's flight time to its present position: at 60 units that is
        // 2 seconds, so a target moving at 5 units a second is aimed at 10 units ahead.
        if (turret.flags & TURRETF_PREDICTIVE) {
            const float flight = ZeFSqrt(ZeVec3DistSqr(&point, &position, nullptr)) / BOLT_SPEED;
            ZeVec3 lead;
            ZeVec3Scale(&lead, &target->vel, flight);
            ZeVec3Add(&point, &point, &lead);
        }
        int x, y;
        AimAngles(turret, position, point, &x, &y);
        // The limits need signed angles: -4096 passes below a maximum of 8192, while the same
        // angle as 61440 would be clamped to it.
        Turn(turret, Clamp(x, turret.minX, turret.maxX), Clamp(y, turret.minY, turret.maxY));
    }
    ZeMtx matrix;
    TurretMatrix(turret, &matrix);
    ZeSpecialSetMatrix(&turret.locator, &matrix);
    // The timer also runs down without a target, so a turret that has waited long enough can fire
    // in the frame it finds one.
    if (turret.fireTimer > 0.0f) turret.fireTimer -= frameTime;
    if (!target || turret.fireTimer > 0.0f) return;
    // Measured to where the target is now, not to the led point. Returning here leaves the timer
    // run out, so the shot follows once the target is near enough.
    if (ZeVec3DistSqr(&target->pos, &position, nullptr) > turret.fireRange * turret.fireRange) return;
    Fire(turret, matrix);
    turret.fireTimer = turret.fireInterval;
}

}  // namespace

namespace {

// Derives the state from the current flags and leaves hit points alone. The full interval in the
// timer delays the first shot.
void TurretStart(Turret& turret) {
    turret.state = (turret.flags & TURRETF_INACTIVE) ? 1 : 0;
    turret.angleX = turret.angleY = 0;
    turret.fireTimer = turret.fireInterval;
    turret.nextOffset = 0;
}

}  // namespace

void TurretsStart(struct WorldInfo* world) {
    if (!world || !world->turrets) return;
    for (int i = 0; i < world->turrets->count; ++i) TurretStart(world->turrets->turrets[i]);
}

void TurretReset(Turret* turret) {
    if (!turret) return;
    turret->hitPoints = turret->savedHitPoints;
    // Has to come before TurretStart, which reads the inactive flag.
    turret->flags = turret->savedFlags;
    TurretStart(*turret);
}

void TurretsLevelReset(struct WorldInfo* world) {
    if (!world || !world->turrets) return;
    for (int i = 0; i < world->turrets->count; ++i) TurretReset(&world->turrets->turrets[i]);
}

void TurretsUpdate(struct WorldInfo* world, float frameTime) {
    if (!world || !world->turrets) return;
    for (int i = 0; i < world->turrets->count; ++i) {
        Turret& turret = world->turrets->turrets[i];
        // The sign is tested first because -1 also has bit 0 set and would otherwise be handled as
        // merely switched off.
        if (turret.state >= 0) TurretStep(turret, frameTime);
    }
}
