// The terrain's response to a contact: world normals, the slope limit that makes a hit a floor or a
// wall, the step response with its push-outs, the light response of probes, test moves with a platform
// switched off, the carry of movers standing on moving platforms, the contact list and wall records.
#include <cmath>
#include <cstring>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "game/terrain/terrainmodule.h"

// Turns the hit that a contact test leaves in g_terrain.mover into movement. TerrainContactTest
// fills the hit fields, TerrainHitNormalToWorld derives worldNormal from them, and TerrainRespond
// or the simpler TerrainAdvance then moves the mover, so these calls must keep that order. Mover
// positions and steps live in a space whose y is divided by yScale, while velocities, foot points
// and worldNormal are in world space. The functions share their state through g_terrain, so code
// that works on another mover swaps the pointer in and must put it and the related fields back
// before returning.
int32_t TerrainResultFlags;

namespace {

// Cosine of 45 degrees, compared with the y of a unit normal: a lower y means a wall, this value
// or more means a floor.
constexpr float FLOOR_LIMIT = 0.707f;

// Kinds 1 to 4 are contacts met along the step; 17 to 20 are the same four shapes with the overlap
// bit (16) added. Other values get no movement response.
bool ActedKind(int kind) { return (kind >= 1 && kind <= 4) || (kind >= 17 && kind <= 20); }
// The acted kinds other than a plain face, which is 1 or 17.
bool BoundaryKind(int kind) { return (kind >= 2 && kind <= 4) || (kind >= 18 && kind <= 20); }

void AddScaled(ZeVec3* v, const ZeVec3& d, float s) {
    v->x += d.x * s;
    v->y += d.y * s;
    v->z += d.z * s;
}
// Removes the component of v along the unit normal n.
void Slide(ZeVec3* v, const ZeVec3& n) { AddScaled(v, n, -ZeVec3Dot(v, &n)); }

// Undoes the centre computed in TerrainCollideAndSlide: with radius 0.5 and yScale 2, a centre at
// y 1 gives 1 * 2 - 2 * 0.5 = 1, the foot height in world space.
ZeVec3 Foot(const TerrainMover& mover) {
    return ZeVec3{mover.position.x, mover.position.y * mover.yScale - mover.yScale * mover.radius, mover.position.z};
}

bool HitOnPlatform(const TerrainMover& mover) {
    return TerrainInstancePlatform(g_terrain.current, mover.hitInstance) != nullptr;
}

// The slope limit; with push set, a face of special value 1 also pushes the mover along the normal.
float SlopeLimit(TerrainMover& mover, bool push) {
    const TerrainFace* face = mover.hitFace;
    float limit;
    if (!HitOnPlatform(mover)) {
        // A unit normal's y lies between -1 and 1, so 1.1 makes every such hit a wall and -1.1
        // makes every one a floor. Off platforms, wallFlag alone thus decides, whatever the slope.
        limit = mover.wallFlag ? 1.1f : -1.1f;
    } else {
        const ZeVec3 first = face ? TerrainNormal0(face) : ZeVec3{0, 0, 0};
        const float c = face ? ZeVec3Dot(&first, &mover.hitNormal) : FLOOR_LIMIT;
        limit = (mover.hitKind & 15) > 1 && c < 0.95f ? 0.98f : FLOOR_LIMIT;
    }
    // Special value 1 makes the face a wall at any slope, on platforms too. The push is horizontal
    // only, and it moves the mover, so pure queries must pass push as false.
    if (face && TerrainFaceSpecial(face) == 1) {
        if (push) {
            mover.position.x += 0.0015f * mover.hitNormal.x;
            mover.position.z += 0.0015f * mover.hitNormal.z;
        }
        limit = 1.1f;
    }
    // Applied last, so a nonzero override beats even the special face's 1.1. Zero means no
    // override.
    if (g_terrain.slopeOverride != 0.0f) limit = g_terrain.slopeOverride;
    return limit;
}

// Writes into the record currently held, claiming the first free slot if there is none. Until
// TerrainWallRecordTake hands the record out, later walls overwrite it, so it describes the latest
// one.
void WallRecordFill(const TerrainMover& mover) {
    if (!g_terrain.wallHeld) {
        for (int i = 0; i < TERRAIN_WALL_RECORDS && !g_terrain.wallHeld; ++i) {
            if (g_terrain.wallUsed[i]) continue;
            g_terrain.wallUsed[i] = 1;
            g_terrain.wallHeld = &g_terrain.wallPool[i];
        }
        if (!g_terrain.wallHeld) {
            // Reported once per shortage; TerrainWallRecordRelease rearms the message when a slot
            // is given back.
            if (!g_terrain.wallEmptyReported)
                ZE_ERROR("TerrainRespond - no free wall record (%d in use)", TERRAIN_WALL_RECORDS);
            g_terrain.wallEmptyReported = 1;
            return;
        }
    }
    TerrainWallRecord& record = *g_terrain.wallHeld;
    // The owner is stored as a 32-bit pointer, so it stays null unless the address lies inside the
    // arena.
    record.owner = ZePtr32<void>();
    if (mover.owner && ZeArenaContains(mover.owner, 1)) record.owner = mover.owner;
    record.words[0] = record.words[1] = record.words[2] = 0;
    record.kind = 4;
    record.normal[0] = mover.worldNormal.x;
    record.normal[1] = mover.worldNormal.y;
    record.normal[2] = mover.worldNormal.z;
}

// Appends to the caller's array and silently drops contacts once it is full. The normal is stored
// in the mover's squashed space, while the point's y is scaled back to world height, so readers
// must convert the normal themselves.
void ContactRecord(const TerrainMover& mover) {
    if (!g_terrain.contacts || g_terrain.contactCount >= g_terrain.contactLimit) return;
    TerrainContact& contact = g_terrain.contacts[g_terrain.contactCount++];
    contact.point[0] = mover.position.x - mover.hitNormal.x * mover.radius;
    // With centre y 1, normal y 1, radius 0.5 and yScale 2 this gives (1 - 0.5) * 2 = 1.
    contact.point[1] = (mover.position.y - mover.hitNormal.y * mover.radius) * mover.yScale;
    contact.point[2] = mover.position.z - mover.hitNormal.z * mover.radius;
    contact.normal[0] = mover.hitNormal.x;
    contact.normal[1] = mover.hitNormal.y;
    contact.normal[2] = mover.hitNormal.z;
    if (const TerrainFace* face = mover.hitFace) {
        contact.face[0] = face->surface;
        contact.face[1] = face->mask;
        contact.face[2] = face->flags;
        contact.face[3] = face->derived;
    } else if (g_terrain.defaultSurfaceOn) {
        contact.face[0] = g_terrain.defaultSurface[0];
        contact.face[1] = g_terrain.defaultSurface[1];
        contact.face[2] = contact.face[3] = 0;
    } else {
        memset(contact.face, 0, sizeof contact.face);
    }
}

// Kind 1 (and 2-4): up to the contact, then a wall's or a floor's slide and push-out.
void RespondMet(TerrainMover& mover, ZeVec3* velocity, uint8_t* groundFlags, float limit, bool platform) {
    // Stops short of the contact by backOff, both being fractions of the step. A hit at 0.6 with a
    // backOff of 0.1 moves the mover half the step and leaves the other half for the slide below.
    // The clamp keeps a close contact from moving it backwards.
    float t = mover.hitFraction - mover.backOff;
    if (t < 0.0f) t = 0.0f;
    mover.hitFraction = t;
    AddScaled(&mover.position, mover.step, t);
    mover.step = ZeVec3{mover.step.x * (1.0f - t), mover.step.y * (1.0f - t), mover.step.z * (1.0f - t)};
    const ZeVec3& n = mover.hitNormal;
    const ZeVec3& world = mover.worldNormal;
    // The slope is judged on the world normal, since the squashed one has a different tilt.
    // Likewise the step slides along n and the velocity along world, each in its own space.
    if (world.y < limit) {
        groundFlags[0] = 0;
        TerrainResultFlags |= TERRAIN_RESULT_WALL | (platform ? 0 : TERRAIN_RESULT_NOT_PLATFORM);
        // The push-out leaves y alone so that a leaning wall cannot lift or sink the mover
        // directly.
        mover.position.x += 0.0006f * n.x;
        mover.position.z += 0.0006f * n.z;
        mover.step.x += 0.0006f * n.x;
        mover.step.z += 0.0006f * n.z;
        velocity->x += 0.0009f * world.x;
        velocity->z += 0.0009f * world.z;
        // The slides come after the pushes, so neither the step nor the velocity keeps a component
        // along its normal.
        Slide(&mover.step, n);
        Slide(velocity, world);
        WallRecordFill(mover);
        g_terrain.wallNormal = world;
    } else {
        Slide(&mover.step, n);
        Slide(velocity, world);
        TerrainResultFlags |= TERRAIN_RESULT_FLOOR;
        // Byte 0 tells the latest state and is cleared by a wall or a free move. Byte 1 is only
        // ever set here, so over several passes it remembers that a floor was met at some point.
        groundFlags[0] = groundFlags[1] = 1;
        mover.position.y += 0.0003f * n.y;
        if (TerrainPlatform* landed = TerrainInstancePlatform(g_terrain.current, mover.hitInstance))
            landed->flags |= TERRAIN_PLATFORM_LANDED;
    }
}

// Kind 17 (and 18-20): the mover overlapped at the start; push it out by its depth.
void RespondOverlap(TerrainMover& mover, ZeVec3* velocity, uint8_t* groundFlags, float limit) {
    const ZeVec3& n = mover.hitNormal;
    const float d = mover.skim;
    // A skim of -0.02 moves the mover 0.0035 + 0.021 = 0.0245 along the normal: slightly more than
    // the depth, plus a small gap, so that the next test does not start overlapped again.
    AddScaled(&mover.position, n, 0.0035f - d * 1.05f);
    if (mover.worldNormal.y < limit) {
        AddScaled(&mover.step, n, 0.0035f - d * 0.35f);
        groundFlags[0] = 1;
        Slide(&mover.step, n);
        Slide(velocity, mover.worldNormal);
        WallRecordFill(mover);
    } else {
        mover.position.y += 0.01f * n.y;
        mover.step.y += 0.01f * n.y;
        Slide(&mover.step, n);
        Slide(velocity, mover.worldNormal);
    }
}

// Copies what a temporary mover takes over from the real one.
void MoverCopySettings(TerrainMover& to, const TerrainMover& from) {
    // Position, step and hit fields are left out on purpose: the temporary mover gets its own from
    // the code that uses it.
    to.radius = from.radius;
    to.yScale = from.yScale;
    to.yScaleSq = from.yScaleSq;
    to.yWeight = from.yWeight;
    to.responseScale = from.responseScale;
    to.backOff = from.backOff;
    to.vertexYFactor = from.vertexYFactor;
    to.extra = from.extra;
    to.extra2 = from.extra2;
    to.word16 = from.word16;
    to.index = from.index;
    to.owner = from.owner;
    to.mode = from.mode;
    to.wallFlag = from.wallFlag;
}

// Every face of one platform into the current mover's list, turned and squashed as the sweep would.
void GatherPlatformOnly(TerrainData* block, int index, const TerrainPlatform& platform) {
    // Writes to whatever mover is current, so the caller must have installed the temporary one
    // first, or the real mover's face list would be lost.
    TerrainMover& mover = *g_terrain.mover;
    g_terrain.scratchUsed = 0;
    const TerrainInstance& instance = block->instances[index];
    const ZeMtx* turn = (platform.flags & TERRAIN_PLATFORM_ROTATES) ? platform.matrix.get() : nullptr;
    const bool squash = mover.yScale != 1.0f;
    TerrainFaceListEntry* entries = mover.faces;
    // Entry 0 is kept for the group header, whose face count is known only after the loop.
    int used = 1, faces = 0;
    for (const TerrainFaceGroup* g = instance.data.get(); g->tag >= 0; g = TerrainNextGroup(g, g->faceCount)) {
        const TerrainFace* face = TerrainGroupFaces(g);
        for (int f = 0; f < g->faceCount && used < TERRAIN_FACE_LIST_ROOM; ++f, ++face) {
            const TerrainFace* taken = face;
            // Changed corners need a scratch copy because the stored face is shared terrain data;
            // an unturned, unsquashed face is referenced in place.
            if (turn || squash) {
                const bool single = TerrainFaceSingle(face);
                ZeVec3 corners[4];
                for (int c = 0; c < 4; ++c) {
                    corners[c] = TerrainCorner(face, c);
                    if (turn) ZeVec3MtxRotate(&corners[c], &corners[c], turn);
                }
                // A single triangle repeats its third corner in the fourth slot.
                if (single) corners[3] = corners[2];
                // Corners are relative to the instance, but the squash applies to world height,
                // hence adding the position and taking it off again. Corner y 1 on an instance at
                // y 3 with factor 0.5 becomes -1, and -1 + 3 = 2 is half of the world height 4.
                if (squash)
                    for (ZeVec3& c : corners) c.y = (c.y + instance.position.y) * mover.vertexYFactor - instance.position.y;
                taken = TerrainScratchFace(face, corners, single);
            }
            entries[used++].face = TerrainFaceRef(taken);
            ++faces;
        }
    }
    entries[0].header.count = int16_t(faces);
    entries[0].header.instance = int16_t(index);
    // With no faces the terminator takes the header's place, giving an empty list.
    if (faces == 0) used = 0;
    // A header with count 0 ends the list; GroupsSwitch relies on it to stop.
    entries[used].header.count = 0;
    entries[used].header.instance = 0;
    mover.listEnd = &entries[used];
}

// Switches all groups of one instance off or on by the sign of their count: 3 becomes -3 and back.
// The size survives in the absolute value, so the walk can still step over a disabled group.
// Repeating a call changes nothing, since groups already in the wanted state are skipped.
void GroupsSwitch(TerrainMover& mover, int instance, bool off) {
    TerrainFaceListEntry* entry = mover.faces;
    while (entry->header.count != 0) {
        const int count = entry->header.count;
        if (entry->header.instance == instance && (count > 0) == off) entry->header.count = int16_t(-count);
        entry += 1 + (count < 0 ? -count : count);
    }
}

}  // namespace

// Passing null clears all the hooks; each call site tests its hook before using it.
void TerrainHooksInstall(const TerrainHooks* hooks) { g_terrain.hooks = hooks ? *hooks : TerrainHooks{}; }

// Announces the instance hit and counts the hit. TerrainHitNormalToWorld calls it, so each
// conversion of an acted hit on an instance counts once. An instance of -1 means there is none to
// report.
void TerrainHitHook() {
    TerrainMover& mover = *g_terrain.mover;
    if (!ActedKind(mover.hitKind) || mover.hitInstance == -1) return;
    if (g_terrain.hooks.hitNotify) g_terrain.hooks.hitNotify(mover.hitInstance);
    g_terrain.hitRecord = mover.hitInstance;
    g_terrain.hitOwner = &g_terrain.hitRecord;
    ++g_terrain.hitCounter;
}

// Call it once per contact test: for boundary kinds met along the step it scales hitNormal in
// place, and a second call would scale it again. Kinds outside the acted ranges leave worldNormal
// as it was.
void TerrainHitNormalToWorld() {
    TerrainMover& mover = *g_terrain.mover;
    const int kind = mover.hitKind;
    if (!ActedKind(kind)) return;
    TerrainHitHook();
    ZeVec3& n = mover.hitNormal;
    if (BoundaryKind(kind)) {
        // The contact transform of these shapes is the identity.
        if ((kind & 15) == TERRAIN_HIT_SEGMENT) TerrainResultFlags |= TERRAIN_RESULT_SEGMENT;
        if (!(kind & TERRAIN_HIT_OVERLAP)) ZeVec3Scale(&n, &n, mover.responseScale);
    }
    if (mover.yScale == 1.0f) {
        mover.worldNormal = n;
        return;
    }
    const float length = sqrtf(n.x * n.x + n.y * mover.yWeight * n.y * mover.yWeight + n.z * n.z);
    // A zero normal stays zero instead of dividing by zero.
    const float scale = length > 0.0f ? 1.0f / length : 0.0f;
    mover.worldNormal = ZeVec3{n.x * scale, n.y * mover.vertexYFactor * scale, n.z * scale};
}

// Passes push as false, so asking for the limit never moves the mover.
float TerrainSlopeLimit() { return SlopeLimit(*g_terrain.mover, false); }

// Moves the current mover by its hit and leaves the unspent part of the step in mover.step for
// another pass. Kinds 5 to 16 move nothing along the step but are still added to the contact list.
// A null position skips the foot output.
void TerrainRespond(ZeVec3* position, ZeVec3* velocity, uint8_t* groundFlags) {
    TerrainMover& mover = *g_terrain.mover;
    const int kind = mover.hitKind;
    // Taken before any movement, because on a special face this call also nudges the position.
    float limit = kind ? SlopeLimit(mover, true) : 0.0f;
    const bool platform = HitOnPlatform(mover);
    const bool special = mover.hitFace && TerrainFaceSpecial(mover.hitFace) == 1;
    if (kind == TERRAIN_HIT_NONE) {
        groundFlags[0] = 0;
        ZeVec3Add(&mover.position, &mover.position, &mover.step);
        mover.step = ZeVec3{0, 0, 0};
    } else if (kind >= 1 && kind <= 4) {
        // Edges and other boundary shapes are judged by plain slope, replacing both the
        // all-or-nothing limits of SlopeLimit and slopeOverride. A special face keeps its wall
        // limit.
        if (kind != TERRAIN_HIT_FACE && !special) limit = FLOOR_LIMIT;
        RespondMet(mover, velocity, groundFlags, limit, platform);
    } else if (kind >= 17 && kind <= 20) {
        if (kind != (TERRAIN_HIT_FACE | TERRAIN_HIT_OVERLAP)) limit = FLOOR_LIMIT;
        RespondOverlap(mover, velocity, groundFlags, limit);
    }
    // Runs after the response, so the hook receives the step and velocity already slid along the
    // platform. It is called only where the same limit made the hit a floor.
    if (kind >= 1 && kind <= 15 && platform && mover.worldNormal.y >= limit && g_terrain.hooks.platformRider)
        g_terrain.hooks.platformRider(mover.owner, &mover.step, velocity,
                                      g_terrain.current->instances[mover.hitInstance].code);
    // Recorded after the push-out, so the contact point is derived from the corrected centre.
    if (kind != TERRAIN_HIT_NONE) ContactRecord(mover);
    if (position) *position = Foot(mover);
}

// Advances to the contact without sliding: the step is left unspent and the velocity is not
// involved. Returns 1, with nothing moved, for kinds above 4, which includes every overlap. The
// slope test is always the 45 degree one.
int TerrainAdvance(uint8_t* groundFlags) {
    TerrainMover& mover = *g_terrain.mover;
    const int kind = mover.hitKind;
    if (kind == TERRAIN_HIT_NONE) {
        groundFlags[0] = 0;
        ZeVec3Add(&mover.position, &mover.position, &mover.step);
        return 0;
    }
    if (kind > 4) return 1;
    float t = mover.hitFraction - mover.backOff;
    if (t < 0.0f) t = 0.0f;
    AddScaled(&mover.position, mover.step, t);
    if (mover.worldNormal.y < FLOOR_LIMIT) {
        groundFlags[0] = 0;
    } else {
        groundFlags[0] = groundFlags[1] = 1;
        mover.position.y += 0.004f * mover.hitNormal.y;
    }
    return 0;
}

// Tests a move to target against the current mover's face list with one platform's groups switched
// off, and returns the kind found. With act set, a hit writes the reached position to target and
// the mover keeps it. The step and hit fields are put back, so the caller's own hit survives;
// without a hit the mover is not moved to target.
int TerrainMoveExcluding(ZeVec3* target, ZeVec3* normal, int platform, int act, int keepDisabled) {
    TerrainMover& mover = *g_terrain.mover;
    TerrainData* block = g_terrain.current;
    const TerrainPlatform* excluded = TerrainPlatformByNumber(block, platform);
    const int instance = excluded ? excluded->instance : -1;
    if (instance >= 0) GroupsSwitch(mover, instance, true);
    // A rise of less than 0.01 is taken at once, so the test does not sweep upwards for it.
    if (mover.position.y < target->y && target->y - mover.position.y < 0.01f) mover.position.y = target->y;

    const ZeVec3 step = mover.step, hitNormal = mover.hitNormal, worldNormal = mover.worldNormal;
    const int16_t hitInstance = mover.hitInstance;
    const uint8_t hitKind = mover.hitKind;
    TerrainFace* const hitFace = mover.hitFace;
    const float fraction = mover.hitFraction, skim = mover.skim;

    ZeVec3Sub(&mover.step, target, &mover.position);
    const int kind = TerrainContactTest();
    if (act && kind != TERRAIN_HIT_NONE) {
        uint8_t flags[2] = {0, 0};
        TerrainHitNormalToWorld();
        // If the test starts overlapped this moves nothing, so target becomes the starting
        // position and the move is refused.
        TerrainAdvance(flags);
        if (normal) *normal = mover.worldNormal;
        *target = mover.position;
    }
    mover.step = step;
    mover.hitNormal = hitNormal;
    mover.worldNormal = worldNormal;
    mover.hitInstance = hitInstance;
    mover.hitFace = hitFace;
    mover.hitFraction = fraction;
    mover.skim = skim;
    // With keepDisabled, a start in overlap leaves the platform's groups off for later tests on
    // this list; otherwise they are switched on again.
    if (instance >= 0 && !(kind >= 16 && keepDisabled)) GroupsSwitch(mover, instance, false);
    mover.hitKind = hitKind;
    return kind;
}

// Moves the mover along with the platform it last hit, from the platform's previous matrix to its
// current one. It finds the carried place, tests the platform's faces with a temporary mover,
// settles the height, then moves the real mover with that platform excluded. Returns 0 when the
// carry was done and 1 when there was nothing to do or it was given up, in which case the real
// mover has not moved.
int TerrainPlatformCarry(TerrainCarry* carry, ZeVec3* velocity) {
    TerrainMover& real = *g_terrain.mover;
    TerrainData* block = g_terrain.current;
    TerrainPlatform* platform = TerrainInstancePlatform(block, real.hitInstance);
    const ZeMtx* matrix = platform ? platform->matrix.get() : nullptr;
    if (!matrix || !carry) return 1;
    const ZeMtx& last = platform->lastMatrix;
    const bool rotates = platform->flags & TERRAIN_PLATFORM_ROTATES;
    // Row 3 holds the translation. An exact comparison is enough, as it only skips platforms that
    // stood still.
    const bool moved = memcmp(matrix->m[3], last.m[3], 3 * sizeof(float)) != 0;
    bool turned = false;
    for (int row = 0; row < 3; ++row) turned |= memcmp(matrix->m[row], last.m[row], 3 * sizeof(float)) != 0;
    if (!moved && (!rotates || !turned)) return 1;

    const int savedCounter = g_terrain.hitCounter, savedSegments = g_terrain.segmentCount;
    g_terrain.hitCounter = 0;
    g_terrain.segmentCount = 0;  // the carry tests this platform's faces alone
    // The second scratch buffer keeps turned or squashed faces of the temporary list from
    // overwriting those the real mover's list refers to.
    g_terrain.scratchCurrent = g_terrain.scratch[1];
    TerrainMover& temp = g_terrain.carryMover;
    TerrainMoverInit(&temp, nullptr, real.radius, real.yScale);
    MoverCopySettings(temp, real);
    g_terrain.mover = &temp;
    // Every exit from here on must run this, or later calls would work on the temporary mover.
    auto restore = [&] {
        g_terrain.mover = &real;
        g_terrain.scratchCurrent = g_terrain.scratch[0];
        g_terrain.hitCounter = savedCounter;
        g_terrain.segmentCount = savedSegments;
    };

    // Where the platform carries the mover, and the relative step of the platform under it.
    const float f = real.vertexYFactor;
    ZeVec3 carried, step;
    if (rotates) {
        ZeMtx inverse;
        if (!ZeMtxInvert(&inverse, &last)) {
            restore();
            return 1;
        }
        // The foot point is taken into the platform's previous frame and out through its current
        // one, so it turns with the platform. That happens in world space; the centre is squashed
        // again afterwards.
        const ZeVec3 feet{real.position.x, (real.position.y - real.radius) * real.yScale, real.position.z};
        ZeVec3 local, world;
        ZeVec3MtxTransform(&local, &feet, &inverse);
        ZeVec3MtxTransform(&world, &local, matrix);
        carried = ZeVec3{world.x, world.y * f + real.radius, world.z};
        ZeVec3Sub(&step, &real.position, &carried);
        ZeVec3Scale(&step, &step, 1.3f);
    } else {
        const ZeVec3 shift{matrix->m[3][0] - last.m[3][0], (matrix->m[3][1] - last.m[3][1]) * f,
                           matrix->m[3][2] - last.m[3][2]};
        ZeVec3Add(&carried, &real.position, &shift);
        // Seen from the platform, the mover moves the opposite way, hence the minus. The factor
        // lengthens the test beyond the actual shift.
        step = ZeVec3{-shift.x * 1.73f, -shift.y * 1.73f, -shift.z * 1.73f};
    }
    // Leans the step into the surface, so that a purely sideways shift still presses against it.
    AddScaled(&step, real.hitNormal, -0.01f);
    temp.position = real.position;
    // Starts most of a step back. For a platform rising 0.1 with f 1 and an upward normal, the
    // step is -0.183, so the test runs from 0.167 above the old position to 0.016 below it.
    AddScaled(&temp.position, step, -0.91f);
    temp.step = step;

    const int platformNumber = block->instances[real.hitInstance].code;
    GatherPlatformOnly(block, real.hitInstance, *platform);
    uint8_t flags[2] = {0, 0};
    TerrainContactTest();
    TerrainHitNormalToWorld();
    // Only the return value matters, because temp.position is replaced below: a test that starts
    // overlapped abandons the carry.
    if (TerrainAdvance(flags)) {
        restore();
        return 1;
    }

    // Settle: probe down from just above the carried position for the platform's surface.
    carry->position = carried;
    temp.position = ZeVec3{carried.x, carried.y + 0.025f, carried.z};
    temp.step = ZeVec3{0, -0.05f, 0};
    const int settle = TerrainContactTest();
    // The probe spans 0.025 above to 0.025 below the carried height, and 0.026 leaves a clearance
    // of 0.001: a hit at fraction 0.5 gives carried.y + 0.001. Overlaps and misses count as no
    // ground.
    const float ground =
        settle >= 1 && settle <= 15 ? temp.hitFraction * -0.05f + carried.y + 0.026f : TERRAIN_NO_GROUND;
    bool snapped = false;
    if (ground != TERRAIN_NO_GROUND) {
        const float gap = ground - carried.y;
        const float speedSq = carry->speedX * carry->speedX + carry->speedZ * carry->speedZ;
        // Small gaps snap always, larger ones only if the horizontal speed exceeds their distance
        // from 0.0025. A gap of 0.02 needs a speed above 0.0175.
        if ((gap >= -0.008f && gap < 0.01f) || (gap - 0.0025f) * (gap - 0.0025f) < speedSq) {
            carried.y += gap;
            carry->position.y = carried.y;
            snapped = true;
        }
    }
    carry->carried = carried;

    // TerrainMoveExcluding works on the current mover, so the real one, its scratch buffer and the
    // segments must be back first. The hit counter waits for restore, which discards the hits
    // counted during the carry.
    g_terrain.mover = &real;
    g_terrain.scratchCurrent = g_terrain.scratch[0];
    g_terrain.segmentCount = savedSegments;
    ZeVec3 target = carried;
    // The carrying platform is excluded, or its own faces could block the move; walls and other
    // platforms in the list can still stop it.
    const int kind = TerrainMoveExcluding(&target, nullptr, platformNumber, 1, 1);
    real.position = target;
    if (snapped && kind != TERRAIN_HIT_NONE && g_terrain.lastPlatform != -1) {
        // The same byte that TerrainCollideAndSlide fills from ground[1], when the owner is its
        // collision record.
        if (real.owner) static_cast<uint8_t*>(real.owner)[1] = 1;
        if (g_terrain.hooks.platformRider)
            g_terrain.hooks.platformRider(real.owner, &real.step, velocity, platformNumber);
    } else if (g_terrain.wallHeld) {
        reinterpret_cast<uint8_t*>(g_terrain.wallHeld)[6] &= uint8_t(~1u);
    }
    restore();
    return 0;
}

void TerrainRecordPlatformHit() {
    TerrainMover& mover = *g_terrain.mover;
    TerrainPlatform* platform = TerrainInstancePlatform(g_terrain.current, mover.hitInstance);
    if (!platform || mover.hitKind == TERRAIN_HIT_NONE) return;
    // Set before the kind check, so kinds 5 to 16 update the instance but leave the platform
    // number, normal and face of the earlier hit.
    g_terrain.lastPlatformInstance = mover.hitInstance;
    const int kind = mover.hitKind;
    ZeVec3 n = mover.hitNormal;
    if (BoundaryKind(kind) && !(kind & TERRAIN_HIT_OVERLAP)) ZeVec3Scale(&n, &n, mover.responseScale);
    if (kind >= 5 && kind <= 16) return;
    if (mover.yScale != 1.0f) {
        n.y *= mover.yWeight;
        ZeVec3Normalise(&n, &n);
    }
    g_terrain.lastPlatform = g_terrain.current->instances[mover.hitInstance].code;
    g_terrain.lastPlatformNormal = n;
    // Copied by value because hitFace may point into scratch storage that a later gather reuses. A
    // hit without a face keeps the previous copy.
    if (mover.hitFace) memcpy(&g_terrain.lastPlatformFace, mover.hitFace, sizeof(TerrainFace));
}

int TerrainLastPlatform() { return g_terrain.lastPlatform; }

// The array stays the caller's and must outlive its use here. A limit of zero or less turns
// recording off, and each call restarts the count.
void TerrainContactsSet(TerrainContact* array, int limit) {
    g_terrain.contacts = limit > 0 ? array : nullptr;
    g_terrain.contactLimit = limit > 0 ? limit : 0;
    g_terrain.contactCount = 0;
}
int TerrainContactCount() { return g_terrain.contactCount; }

// Used by ContactRecord for hits that have no face.
void TerrainDefaultSurfaceSet(int on, uint8_t kind, uint8_t mask) {
    g_terrain.defaultSurfaceOn = on;
    g_terrain.defaultSurface[0] = kind;
    g_terrain.defaultSurface[1] = mask;
}

// Hands the held record to the caller, or null if no wall was met. Its slot stays in use until
// TerrainWallRecordRelease, so a record that is never released shrinks the pool.
TerrainWallRecord* TerrainWallRecordTake() {
    TerrainWallRecord* record = g_terrain.wallHeld;
    g_terrain.wallHeld = nullptr;
    return record;
}

void TerrainWallRecordRelease(TerrainWallRecord* record) {
    const int i = record ? int(record - g_terrain.wallPool) : -1;
    if (i < 0 || i >= TERRAIN_WALL_RECORDS || !g_terrain.wallUsed[i]) {
        ZE_ERROR("TerrainWallRecordRelease - not a wall record in use");
        return;
    }
    // Releasing a record that was never taken must also drop the held pointer, or the next wall
    // would write into a free slot.
    if (record == g_terrain.wallHeld) g_terrain.wallHeld = nullptr;
    g_terrain.wallUsed[i] = 0;
    g_terrain.wallEmptyReported = 0;
}

ZeVec3 TerrainLastWallNormal() { return g_terrain.wallNormal; }

// Moves a foot point by a step, sliding along what it meets for up to four passes; any step left
// after that is dropped. Without terrain the whole step is applied. It works in the single
// g_terrain.slideMover, so a hook called during the move must not call it again.
void TerrainCollideAndSlide(ZeVec3* foot, const ZeVec3* step, uint8_t* collisionRec, int index, float,
                            float radius, float radiusFactor, float radiusScale, int mask, int ownPlatform,
                            TerrainSlideResult* result) {
    TerrainSlideContact* out = result ? result->contacts : nullptr;
    if (result) {
        result->platform = -1;
        result->contactCount = 0;
    }
    if (!foot || !step || !g_terrain.current) {
        if (foot && step) ZeVec3Add(foot, foot, step);
        return;
    }
    TerrainMover& mover = g_terrain.slideMover;
    // The mover is a sphere in squashed space, so in the world it is an ellipsoid: radius 0.5 with
    // s 2 reaches 1 up and down from its centre.
    const float s = radiusFactor > 0.0f ? radiusFactor : 1.0f;
    const ZeVec3 centre{foot->x, foot->y / s + radius, foot->z};
    TerrainMoverInit(&mover, &centre, radius, s);
    mover.owner = collisionRec;
    mover.index = index;
    mover.step = ZeVec3{step->x, step->y / s, step->z};

    TerrainMover* const savedMover = g_terrain.mover;
    const float savedOverride = g_terrain.slopeOverride;
    TerrainContact* const savedContacts = g_terrain.contacts;
    const int savedCount = g_terrain.contactCount, savedLimit = g_terrain.contactLimit;
    TerrainContact contacts[TERRAIN_SLIDE_CONTACTS];
    g_terrain.mover = &mover;
    g_terrain.slopeOverride = FLOOR_LIMIT;  // a foot point stands on surfaces up to 45 degrees
    TerrainContactsSet(contacts, TERRAIN_SLIDE_CONTACTS);
    // Not restored at the end, so the caller can read the flags of this move afterwards.
    TerrainResultFlags = 0;

    uint8_t ground[2] = {0, 0};
    ZeVec3 velocity{0, 0, 0};
    int touched = -1;
    for (int pass = 0; pass < 4; ++pass) {
        const float length = sqrtf(ZeVec3Dot(&mover.step, &mover.step));
        if (length <= 0.0f) break;
        // Turns a fixed gap into a fraction of the step. With radiusScale 0.1, radius 0.5 and a
        // step of 0.2 it is 0.25, a gap of 0.05. It is recomputed each pass because the remaining
        // step changes length.
        mover.backOff = radiusScale * radius / length;
        TerrainSweep(1, uint8_t(mask), 0);
        // Repeated after each sweep, so that the mover's own platform is off in the list being
        // tested.
        if (ownPlatform >= 0) GroupsSwitch(mover, ownPlatform, true);
        TerrainContactTest();
        TerrainHitNormalToWorld();
        if (mover.hitKind != TERRAIN_HIT_NONE && HitOnPlatform(mover)) {
            TerrainRecordPlatformHit();
            touched = g_terrain.current->instances[mover.hitInstance].code;
        }
        const int kind = mover.hitKind;
        TerrainRespond(nullptr, &velocity, ground);
        if (kind == TERRAIN_HIT_NONE) break;
    }
    *foot = Foot(mover);
    if (collisionRec) collisionRec[1] = ground[1];
    if (result) {
        result->platform = touched;
        result->contactCount = g_terrain.contactCount;
        for (int i = 0; i < g_terrain.contactCount; ++i) {
            const TerrainContact& c = contacts[i];
            // The recorded normal is in squashed space; dividing y by s and normalising turns it
            // into a world normal.
            ZeVec3 n{c.normal[0], c.normal[1] / s, c.normal[2]};
            ZeVec3Normalise(&n, &n);
            out[i] = TerrainSlideContact{ZeVec3{c.point[0], c.point[1], c.point[2]}, n, c.face[0]};
        }
    }
    g_terrain.mover = savedMover;
    g_terrain.slopeOverride = savedOverride;
    // The contact list must stop pointing at the local array before this function returns.
    g_terrain.contacts = savedContacts;
    g_terrain.contactCount = savedCount;
    g_terrain.contactLimit = savedLimit;
}
