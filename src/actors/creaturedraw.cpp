// Placing and drawing the characters: matrices, the model draw with its weapons, blob-shadow probes and
// the level's vehicle models.
#include "actors/creaturedraw.h"

#include <cstring>

#include "actors/animselect.h"
#include "actors/chartypes.h"
#include "actors/combat/forcefx.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemissing.h"
#include "engine/render/zeportalroom.h"
#include "engine/render/zerndr.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zeghg.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "game/world/worldportals.h"

namespace {

// Angles are 16-bit, with 0x10000 a full turn, so 0x8000 is half of one.
constexpr int HALF_TURN = 0x8000;
// Lifts the matrix laid on the ground slightly, so that what is drawn with it does not share the
// ground's own plane.
constexpr float GROUND_MATRIX_LIFT = 0.005f;
constexpr float SHADOW_PROBE_RANGE = 5.0f;
// Tolerance for ground found above a locator: with the locator at y 1.0, ground up to 1.075 still
// takes a shadow.
constexpr float SHADOW_ABOVE_LOCATOR = 0.075f;
// One record per bit tested in the shadow mask, bits 0 to 15.
constexpr int SHADOW_LOCATORS = 16;
constexpr int VEHICLE_MARK_VEHICLE = 8;

// Only the low 16 bits count, so a sum that comes to a whole turn is skipped: a yaw of 0x8000 plus
// HALF_TURN gives 0x10000, which masks to 0. The two helpers below work the same way.
void RotateX(ZeMtx* m, int angle) {
    if (angle & 0xFFFF) ZeMtxRotateA(m, angle);
}
void RotateY(ZeMtx* m, int angle) {
    if (angle & 0xFFFF) ZeMtxRotateB(m, angle);
}
void RotateZ(ZeMtx* m, int angle) {
    if (angle & 0xFFFF) ZeMtxRotateC(m, angle);
}

// The weapon of a type: the plain number (glow + 40) of its handle and, for a blade, the blade's K.
struct Weapon {
    // A negative handle means the type carries no weapon, and CharacterWeaponPieces then returns
    // no pieces. A blade of 0 means a handle without a blade.
    int handle = -1;
    int blade = 0;
};

// Maps the type number to its pieces. Only type 117 also looks at the object's flags, and only
// type 74 at the weapon slot: its slots 0 and 3 take blade 27, its slots 1 and 2 blade 25.
Weapon WeaponOf(const GameObject* object, int weaponSlot) {
    switch (object->typeNumber) {
        case 0:
        case 98:
        case 101:
        case 102:
        case 103:
        case 104:
        case 105: return {34, 0};
        case 7: return {6, 0};
        case 18:
        case 22:
        case 28:
        case 33:
        case 95:
        case 124: return {2, 0};
        case 21:
        case 23:
        case 24:
        case 25: return {7, 0};
        case 72:
        case 99: return {33, 0};
        case 6:
        case 78: return {8, 23};
        case 8: return {9, 31};
        case 14: return {32, 23};
        case 35:
        case 83: return {8, 29};
        case 3:
        case 15:
        case 109:
        case 112: return {8, 25};
        case 4:
        case 5:
        case 13:
        case 91:
        case 92:
        case 97:
        case 110:
        case 111: return {8, 27};
        case 117: return (object->flagsB & GOB_OBJECT_CHOICE) ? Weapon{8, 25} : Weapon{8, 27};
        case 74: return weaponSlot == 0 || weaponSlot == 3 ? Weapon{8, 27} : Weapon{8, 25};
        default: return {};
    }
}

// The world's vehicle slot of each vehicle type.
struct VehicleSlot {
    int type, slot;
};
// Types 57 and 121 share slot 3, so a world holds one model for both.
constexpr VehicleSlot VEHICLE_SLOTS[] = {{27, 0}, {36, 1}, {56, 2}, {57, 3}, {121, 3}, {90, 4}};

// Decides whether an object gets a matrix this frame. The two control tests come first because
// they hide the object whatever its life state. After them a lifeState of 0 is enough. Any other
// state needs either a respawn timer that has run out together with a non-zero downDuration, or a
// vehicle-marked type whose control record has fallState set.
bool Placed(const GameObject* object) {
    const CharacterControl* control = object->controlPtr;
    if (control && (control->frameFlags & CTLF_NOT_CONTROLLED) && control->action <= 0) return false;
    if (control && control->action == 18 && control->drawState == 2) return false;
    if (object->lifeState == 0) return true;
    if (object->respawnTimer <= 0.0f && object->downDuration != 0.0f) return true;
    return CharacterTypeExtraOf(object->typeNumber)->vehicleMark == VEHICLE_MARK_VEHICLE && control &&
           control->fallState;
}

}  // namespace

// Builds the matrix in a local and writes out last. The rotation order picks the sequence of
// turns, and since turns about different axes do not commute, swapping two calls within a case
// changes the pose. Each angle-built case includes a half turn about y, either as a separate step
// or added to the yaw.
void CreatureMatrixBuild(const GameObject* object, const ZeVec3* point, ZeMtx* out) {
    ZeMtx m;
    ZeMtxIdentity(&m);
    const ZeVec3 scale = {object->scale, object->scale, object->scale};
    const int order = object->rotationOrder;
    const CharacterControl* control = object->controlPtr;
    // Orders 4 and 5 take their orientation from heldMatrix, which lives in the control record. An
    // object without that record falls through to the angles and is turned as order 2 is.
    if ((order == 4 || order == 5) && control) {
        m = control->heldMatrix;
        ZeMtxPreScale(&m, &scale);
        RotateY(&m, HALF_TURN);
    } else {
        ZeMtxPreScale(&m, &scale);
        switch (order) {
            case 0:
                RotateY(&m, HALF_TURN);
                RotateX(&m, object->pitch);
                RotateY(&m, object->yaw);
                RotateZ(&m, object->roll);
                break;
            case 1:
                RotateY(&m, object->yaw + HALF_TURN);
                RotateX(&m, object->pitch);
                RotateZ(&m, object->roll);
                break;
            case 3:
                RotateY(&m, HALF_TURN);
                RotateZ(&m, object->roll);
                RotateX(&m, object->pitch);
                RotateY(&m, object->yaw);
                break;
            default:  // 2, and any order above 5
                RotateY(&m, object->yaw + HALF_TURN);
                RotateZ(&m, object->roll);
                RotateX(&m, object->pitch);
                break;
        }
    }
    if (control) {
        // The extra angles turn the object in place.
        const ZeVec3 keep = {m.m[3][0], m.m[3][1], m.m[3][2]};
        // These turns also swing the translation row when it is not zero, as it can be with a held
        // matrix, which is why the position was saved beforehand.
        RotateZ(&m, control->extraAngles[0]);
        RotateX(&m, control->extraAngles[1]);
        RotateY(&m, control->extraAngles[2]);
        ZeMtxTranslate(&m, &keep);
    }
    // Order 5 does not use point: its position comes from the held matrix.
    if (order != 5) ZeMtxTranslate(&m, point);
    *out = m;
}

// Returns 0 and leaves out untouched when there is no reflection kind or no reflecting height, so
// the caller must test the result before using out.
int CreatureReflectionBuild(const ZeMtx* matrix, int kind, float reflectY, ZeMtx* out) {
    if (!kind || reflectY == TERRAIN_NO_GROUND) return 0;
    // Mirror about the plane y = reflectY: y' = 2 reflectY - y.
    ZeMtx mirror;
    ZeMtxIdentity(&mirror);
    mirror.m[1][1] = -1.0f;
    // With reflectY at 2, a point at y 5 lands at -5 + 4 = -1, as far below the plane as it was
    // above.
    mirror.m[3][1] = 2.0f * reflectY;
    // The mirror is applied after the object's own matrix, so the plane lies at a world height and
    // does not tilt with the object.
    ZeMtxMul(out, matrix, &mirror);
    return 1;
}

// A character placed by a held matrix (rotation orders 4 and 5) hands the camera its model's axes.
int CharacterCameraState(const GameObject* character) {
    return character && (character->rotationOrder == 4 || character->rotationOrder == 5) ? CHARACTER_CAMERA_MODEL_AXES
                                                                                          : 0;
}

// Each axis is first set to its unit vector, so a null character yields the world axes. Otherwise
// the matrix rows are normalised, which takes the character's scale out of them.
void CharacterModelAxes(const GameObject* character, ZeVec3 axes[3]) {
    for (int k = 0; k < 3; ++k) {
        axes[k] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f};
        if (!character) continue;
        const ZeVec3 row = {character->matrix.m[k][0], character->matrix.m[k][1], character->matrix.m[k][2]};
        // A row scaled to nothing keeps the unit axis.
        if (ZeVec3Dot(&row, &row) > 1e-12f) ZeVec3Normalise(&axes[k], &row);
    }
}

int CharacterLeanAngle(const GameObject* character) { return character ? character->roll : 0; }

namespace {

// With flagsA bit 25 the portal walk decides: an object whose room the walk did not reach this frame is
// not placed. With bit 26 a moving object's room is found again first. Room -1 (none) counts as seen.
bool PortalRoomSeen(GameObject* object) {
    // Without this flag the portal walk has no say, and the object counts as seen.
    if (!(object->flagsA & GOA_PORTAL_VISIBILITY)) return true;
    const struct WorldInfo* world = WorldInfo;
    // An object at rest keeps the roomId it has, since its position is not changing; only moving
    // ones pay for the search.
    if ((object->flagsA & GOA_ROOM_EVERY_FRAME) && !(object->stateFlags & GOS_AT_REST))
        object->roomId = ScenePortalRoom(world ? world->scene : nullptr, object->at);
    return WorldPortalRoomSeen(world ? world->portals : nullptr, object->roomId) != 0;
}

}  // namespace

// First half of the frame's drawing: it decides who is placed and builds the matrices that
// GameObjectsDraw then uses, so it must run before that function.
void CreaturesMatrixUpdate() {
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        // Set on every slot up front and cleared only once a usable matrix exists. Each early
        // continue below therefore leaves the object out of GameObjectsDraw.
        object->kindFlags |= GOK_NOT_PLACED;
        if ((object->stateFlags & (GOS_USED | GOS_ACTIVE)) != (GOS_USED | GOS_ACTIVE) || !Placed(object)) continue;
        if (CharacterControl* control = object->controlPtr) {
            // GameObjectsDraw sets the object's drawnFlag to 1. Moving it to the control record
            // before clearing it keeps the answer from the previous draw available while this
            // frame's is still open.
            control->drawnFlag = object->drawnFlag;
            object->drawnFlag = 0;
        }
        ZeVec3 point = object->pos;
        // With this flag pos is at the feet, so the model's scaled bottom offset is added to the
        // matrix position: a bottomNow of 0.5 at scale 2 adds 1.0. The object's pos itself stays
        // unchanged.
        if (object->kindFlags & GOK_AT_FEET) point.y += object->bottomNow * object->scale;
        // Provisional: GameObjectsDraw replaces it with the result of the model draw.
        object->onScreen = 1;
        if (!PortalRoomSeen(object)) {
            object->onScreen = 0;
            continue;
        }
        CreatureMatrixBuild(object, &point, &object->matrix);
        // A scale of zero leaves nothing to draw, so the object stays marked as not placed
        // although its matrix was written.
        if (object->scale == 0.0f) {
            object->onScreen = 0;
            continue;
        }
        object->kindFlags &= ~GOK_NOT_PLACED;
        // Both second-matrix marks are cleared for this frame, so that a ground or reflection
        // matrix left from an earlier one is not drawn when its conditions no longer hold.
        object->flagsB &= ~GOB_MATRIX2_DRAWN;
        object->reflectFlag = 0;
        // A reflection needs a kind, a known reflecting height, and that height below the level's
        // reflectionHeight. The flag takes the build's result, so it is 1 only when reflectMatrix
        // was filled.
        if (object->reflectKind && object->reflectY != TERRAIN_NO_GROUND &&
            object->reflectY < CreatureLevel.reflectionHeight)
            object->reflectFlag = static_cast<uint8_t>(CreatureReflectionBuild(
                &object->matrix, object->reflectKind, object->reflectY, &object->reflectMatrix));
        if (object->lifeState == 0 && (object->kindFlags & GOK_GROUND_MATRIX) && object->groundY != TERRAIN_NO_GROUND &&
            CharacterTypeExtraOf(object->typeNumber)->groundMatrixWord == 0) {
            ZeMtx& ground = object->matrix2;
            ZeMtxIdentity(&ground);
            RotateZ(&ground, object->groundRoll);
            RotateX(&ground, object->groundPitch);
            // The ground matrix takes x and z from pos but its height from the ground, so it stays
            // on the floor when the character is above it.
            const ZeVec3 at = {object->pos.x, object->groundY + GROUND_MATRIX_LIFT, object->pos.z};
            ZeMtxTranslate(&ground, &at);
            object->flagsB |= GOB_MATRIX2_DRAWN;
        }
    }
}

void GameObjectsDraw() {
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (object->kindFlags & GOK_NOT_PLACED) continue;
        CharacterControl* control = object->controlPtr;
        // Optional matrices are passed as null unless CreaturesMatrixUpdate marked them valid this
        // frame. The locators handed over here are the ones the weapon draw and the shadow probes
        // read.
        const int visible = APICharacterDrawObject(object->typeNumber, &object->anim, &object->draw, &object->matrix,
                                                   (object->flagsB & GOB_MATRIX2_DRAWN) ? &object->matrix2 : nullptr,
                                                   object->reflectFlag ? &object->reflectMatrix : nullptr,
                                                   control ? control->locators : nullptr, object, object->perTypeWord,
                                                   (object->kindFlags & GOK_NO_VIEW_TEST) ? 1 : 0);
        object->onScreen = visible ? 1 : 0;
        // Weapons and the vehicle model follow the body's visibility, and neither is drawn while
        // the editor is open.
        if (visible && !EditorOpen) {
            CharacterWeaponsDraw(object, object->reflectFlag);
            LevelVehicleModelDraw(WorldInfo, object->typeNumber, &object->matrix.m[0][0],
                                  object->reflectFlag ? &object->reflectMatrix.m[0][0] : nullptr);
        }
        // Set for each placed object, even one the model draw reported as not visible. The flagsB
        // bit on the next line is set only for a visible one.
        object->drawnFlag = 1;
        if (visible) object->flagsB |= GOB_DRAWN_LAST_FRAME;
        // The type's own draw routine runs for placed objects whether visible or not, but stops
        // while the game is paused.
        if (!GamePaused)
            if (CharacterRoutine draw = CharacterDrawRoutineOf(object->type)) draw(object);
    }
}

// Fills pieces in the order handle, glow, blade pair, lit pair, and returns how many were written,
// at most 6. For handle 8 and blade 25 that is 8, 48, 24, 25, and 64, 65 when the blade is lit.
// When lifeState is not 0 only the handle pair remains.
int CharacterWeaponPieces(const GameObject* object, int weaponSlot, int pieces[6]) {
    const Weapon weapon = WeaponOf(object, weaponSlot);
    if (weapon.handle < 0) return 0;
    int count = 0;
    pieces[count++] = weapon.handle;
    pieces[count++] = weapon.handle + 40;
    if (weapon.blade && object->lifeState == 0) {
        pieces[count++] = weapon.blade - 1;
        pieces[count++] = weapon.blade;
        if (object->controlPtr && object->controlPtr->bladeLit) {
            pieces[count++] = weapon.blade + 39;
            pieces[count++] = weapon.blade + 40;
        }
    }
    return count;
}

void CharacterWeaponsDraw(GameObject* object, int reflection) {
    if (!object || !object->type || !object->controlPtr) return;
    const CharacterControl& control = *object->controlPtr;
    if (!reflection && control.weaponOut && (control.bladeLit & BLADE_SHOWS)) SaberBladeLights(object);
    const CharacterParams& params = *object->type->params;
    const APICharacterModel* slot = static_cast<const APICharacterModel*>(object->model);
    // Without a loaded model the count is 0, so the test in the loop skips every weapon slot.
    const int locatorCount = slot && slot->model ? slot->model->locatorCount80 : 0;
    // Types 7 and 74 may carry weapons at four locators; the others use only the first.
    const int slots = object->typeNumber == 7 || object->typeNumber == 74 ? 4 : 1;
    for (int w = 0; w < slots; ++w) {
        const int locator = params.weaponLocators[w];
        // The locator must exist in the model as well as fit the control record's array, because
        // the index comes from the type's parameters and not from the model.
        if (locator == CHARACTER_LOCATOR_NONE || locator >= locatorCount || locator >= APICHARACTER_OBJECT_LOCATORS)
            continue;
        int pieces[6];
        const int count = CharacterWeaponPieces(object, w, pieces);
        // A copy, so that scaling the weapon does not alter the locator that other code reads.
        ZeMtx at = control.locators[locator];
        const ZeVec3 scale = {control.weaponScale, control.weaponScale, control.weaponScale};
        ZeMtxPreScale(&at, &scale);
        ZeMtx mirrored;
        // The kind is fixed at 1 because reflectFlag has already settled that a reflection is
        // wanted. That flag also guarantees a valid reflectY, so mirrored gets filled.
        if (reflection) CreatureReflectionBuild(&at, 1, object->reflectY, &mirrored);
        for (int p = 0; p < count; ++p) {
            GameSpecialSlotDraw(pieces[p], &at);
            if (reflection) GameSpecialSlotDraw(pieces[p], &mirrored);
        }
    }
}

namespace {

// Whether ground at the height under the point lies beneath a deadly collision surface of the level
// (water, lava and the like cover it: no shadow shows there).
bool UnderDeadlySurface(const ZeVec3& at, float height) {
    const CollisionSurface* surface = WorldInfo ? CollisionSurfaceAt(&WorldInfo->surfaces, at.x, at.z) : nullptr;
    const SurfaceType* row = surface ? SurfaceSpecialKind(surface->kind) : nullptr;
    // The surface must lie above the ground height: a deadly surface below a bridge does not
    // remove the shadow on the bridge.
    return row && (row->flags & SURFACEF_DEADLY) && surface->top > height;
}

}  // namespace

// Keeps the shadow records of each visible, living character. The x and z of its shadow locators
// follow every frame, but at most one locator's ground height is renewed per call, in rotation, so
// the cost stays at one probe per character.
void CreatureShadowProbesUpdate() {
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        CharacterControl* control = object->controlPtr;
        if ((object->stateFlags & (GOS_USED | GOS_ACTIVE)) != (GOS_USED | GOS_ACTIVE) || object->lifeState != 0 ||
            !control || !object->type || (object->type->flags & CHARF_COMPLEX_SHADOW) || object->frameCounter == 0 ||
            !object->onScreen)
            continue;
        const CharacterParams& params = *object->type->params;
        // Bit k of the mask asks for a shadow under locator k. The special cases below swap the
        // whole mask during certain animations: 32 selects locator 5 alone, 128 locator 7 alone.
        uint32_t mask = params.shadowLocators;
        const int slot = object->anim.playSlot;
        if (object->typeNumber == 1 && (slot == ANIMSLOT_RUN || slot == ANIMSLOT_FALL)) mask = 32;
        if (object->typeNumber == 15 && (slot == ANIMSLOT_IDLE2 || slot == ANIMSLOT_HOVERMOVE ||
                                         slot == ANIMSLOT_HOVERIN || slot == ANIMSLOT_HOVERUSEFORCE))
            mask = 128;
        if (!mask) continue;
        const APICharacterModel* model = static_cast<const APICharacterModel*>(object->model);
        const int locators = model && model->model ? model->model->locatorCount80 : 0;
        // A mask bit counts only if the loaded model has that locator.
        auto has = [&](int k) { return (mask & (1u << k)) && k < locators; };
        for (int k = 0; k < SHADOW_LOCATORS; ++k) {
            CharacterShadow& record = control->shadows[k];
            if (has(k)) {
                record.x = control->locators[k].m[3][0];
                record.z = control->locators[k].m[3][2];
            } else {
                // Marks the record as having no shadow, which also drops a height left from before
                // the mask changed.
                record.groundY = TERRAIN_NO_GROUND;
            }
        }
        if (!(object->stateFlags & GOS_AT_REST)) {
            int k = control->shadowIndex;
            // The search starts after the locator probed last and wraps: with locators 1 and 4 in
            // use, index 1 leads to 4 and 4 back to 1. Sixteen steps come back to the starting
            // index, so a single locator is found again, and if none qualifies the index is
            // unchanged and the test after the loop fails.
            for (int step = 0; step < SHADOW_LOCATORS; ++step) {
                k = (k + 1) % SHADOW_LOCATORS;
                if (has(k)) break;
            }
            control->shadowIndex = static_cast<uint8_t>(k);
            if (has(k)) {
                CharacterShadow& record = control->shadows[k];
                const ZeVec3 at = {control->locators[k].m[3][0], control->locators[k].m[3][1],
                                   control->locators[k].m[3][2]};
                // An object that cannot be seen uses the ground height it already has and saves
                // the probe.
                const float height = (object->flagsB & GOB_CANNOT_BE_SEEN)
                                         ? object->groundY
                                         : GroundProbe(&at, nullptr, SHADOW_PROBE_RANGE, -1);
                if (height == TERRAIN_NO_GROUND || height > at.y + SHADOW_ABOVE_LOCATOR ||
                    UnderDeadlySurface(at, height)) {
                    record.groundY = TERRAIN_NO_GROUND;
                } else {
                    record.groundY = height;
                    record.words[0] = record.words[1] = 0;  // no light values are kept for shadows
                }
            }
        }
        // A moving floor carries the shadows with it.
        const float previous = control->shadowGroundY;
        // Records not probed this frame hold older heights, so they move by the change in the
        // character's ground: from 2.0 to 2.25 adds 0.25. A locator just probed already has the
        // new height, and shifting it would count the move twice. Both heights must be known, or
        // the difference would be meaningless.
        if (object->groundY != TERRAIN_NO_GROUND && previous != TERRAIN_NO_GROUND && object->groundContact &&
            previous != object->groundY) {
            const float shift = object->groundY - previous;
            for (int k = 0; k < SHADOW_LOCATORS; ++k)
                if (k != control->shadowIndex && control->shadows[k].groundY != TERRAIN_NO_GROUND)
                    control->shadows[k].groundY += shift;
        }
        // Stored even when there is no ground, so that landing again after a gap does not shift
        // the shadows by a false distance.
        control->shadowGroundY = object->groundY;
    }
}

int LevelVehicleSlotOf(int type) {
    for (const VehicleSlot& entry : VEHICLE_SLOTS)
        if (entry.type == type) return entry.slot;
    // Types that are no level vehicle get -1, which LevelVehicleModelDraw takes as nothing to
    // draw.
    return -1;
}

// Called for every visible character and returns early for types without a vehicle slot or whose
// model was not loaded. Either matrix may be null and is then skipped; the second carries the
// reflection.
int LevelVehicleModelDraw(struct WorldInfo* world, int type, const float* matrix, const float* matrix2) {
    const int slot = LevelVehicleSlotOf(type);
    if (!world || slot < 0) return 0;
    const VehicleModel* vehicle = world->vehicleModels[slot];
    if (!vehicle || !vehicle->model) return 0;
    for (const float* m : {matrix, matrix2})
        if (m) ZeRndrHGobjLayer(vehicle->model, reinterpret_cast<const ZeMtx*>(m), 0);
    return 0;
}

// Releases the models and empties the slots, so a later draw finds nothing and a second call does
// nothing. The records themselves are not freed here, as they lie in the memory the load cursor
// handed out.
void LevelVehicleModelsRelease(struct WorldInfo* world) {
    if (!world) return;
    for (VehicleModel*& vehicle : world->vehicleModels) {
        if (vehicle && vehicle->model) ZeHGobjRelease(vehicle->model);
        vehicle = nullptr;
    }
}

// Places a VehicleModel record at the cursor and has its model loaded behind it. Returns 1 with
// the record set, or 0 with it null, so the caller's slot never keeps an old pointer after a
// failed load.
int LevelVehicleModelLoad(uint8_t** cursor, uint8_t* end, VehicleModel** record, const char* modelName, int flag) {
    if (!record) return 0;
    *record = nullptr;
    if (!cursor || !*cursor || !modelName) return 0;
    // A missing model is named once, as the level's other files are; the level goes on without it.
    if (!ZeMissingFileReport("LevelVehicleModelLoad", modelName, ZE_MISSING_WARNING)) return 0;
    // Taken before alignment, so that restoring it gives back the padding as well as the record.
    uint8_t* const before = *cursor;
    // Rounds up to a multiple of 16: 0x1009 becomes 0x1010, while 0x1010 stays as it is.
    uint8_t* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15));
    // Covers only the record; the model's own space is bounded by the end passed to ZeHGobjLoad.
    // The cursor has not moved yet, so this return needs no restoring.
    if (at + sizeof(VehicleModel) > end) {
        ZE_ERROR("LevelVehicleModelLoad: no room for the vehicle model %s", modelName);
        return 0;
    }
    auto* vehicle = reinterpret_cast<VehicleModel*>(at);
    *cursor = at + sizeof(VehicleModel);
    vehicle->model = ZeHGobjLoad(modelName, cursor, end);
    vehicle->flag = flag;
    if (!vehicle->model) {
        *cursor = before;
        return 0;
    }
    *record = vehicle;
    return 1;
}
