// Portals: the room of a point and the per-frame walk through the portals.
#include "engine/render/zeportal.h"
#include "engine/render/zeportalroom.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndrhelp.h"

namespace {

// A clipped portal polygon never has more corners than this; a portal with more is skipped.
constexpr int kMaxPolygon = 64;
// Rounds the record size up to a multiple of 16, so 20 bytes become 32 and 32 stay 32. The planes
// placed right after a record then start on a 16-byte boundary of the stack.
constexpr size_t kFrustumRecordBytes = (sizeof(ZePortalFrustum) + 15) & ~size_t(15);

int gEnabled = 1;
int gDebug = 0;
int gDebugInstance = -1;
int gCurrentRoom = -1;
// Holds the caller's pointer, not a copy. It is read again on each update, so the point must stay
// alive until it is replaced or set back to null.
const ZeVec3* gViewPointOverride = nullptr;
ZeVec3 gViewPoint;
ZeVec4 gNearPlane;  // the camera's near plane, inside in front of it

// One stack serves the frusta of whichever scenes are walked. Records in it are reached through
// each scene's frusta list and hold good until ZePortalFrustumsReset lets later pushes overwrite
// them.
alignas(16) uint8_t gStack[ZE_PORTAL_STACK_BYTES];
size_t gStackTop = 0;

float PlaneDistance(const ZeVec4& plane, const ZeVec3& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// Does no range check: callers compare the index with instanceCount first.
uint32_t* InstanceFlags(ZePortalScene* scene, int index) {
    return reinterpret_cast<uint32_t*>(scene->instances + size_t(index) * ZE_PORTAL_INSTANCE_SIZE +
                                       ZE_PORTAL_INSTANCE_FLAGS);
}

bool InstanceAnimated(const ZePortalScene* scene, int index) {
    uint32_t slot;
    memcpy(&slot, scene->instances + size_t(index) * ZE_PORTAL_INSTANCE_SIZE + ZE_PORTAL_INSTANCE_ANIMATED, 4);
    return slot != 0;
}

// Bad indices from the scene's data are skipped; the first of a scene is reported.
void ReportBadData(ZePortalScene* scene, const char* what, int value) {
    // The mark belongs to the scene, so one scene's bad data does not silence the report for
    // another.
    if (scene->reportedBadData) return;
    scene->reportedBadData = 1;
    ZE_ERROR("Portal data: %s %d out of range; skipped", what, value);
}

bool RoomContains(const ZePortalRoom& room, const ZeVec3& point) {
    const ZeVec4* planes = room.planes.get();
    // Without this test a room with no planes would pass the loop below and hold every point.
    if (room.planeCount == 0 || !planes) return false;
    for (int i = 0; i < room.planeCount; ++i)
        if (PlaneDistance(planes[i], point) < 0.0f) return false;
    // A distance of exactly 0 counts as inside, so a point on a plane shared by two rooms is in
    // both of them. ZePortalFindRoom has to settle such cases.
    return true;
}

bool RoomListsPortal(const ZePortalRoom& room, int16_t portal) {
    const int16_t* list = room.portals.get();
    for (int i = 0; list && i < room.portalCount; ++i)
        if (list[i] == portal) return true;
    return false;
}

// The plane through the eye and the edge (a, b), turned so that the inside point is inside. False when the
// eye lies on the edge's line.
bool EdgePlane(const ZeVec3& eye, const ZeVec3& a, const ZeVec3& b, const ZeVec3& inside, ZeVec4* out) {
    // The cross product of the two rays from the eye gives the plane's normal. With the eye at the
    // origin, a = (1, 1, 1) and b = (1, -1, 1), the product is (2, 0, -2), which normalizes to
    // about (0.707, 0, -0.707) with w = 0.
    ZeVec3 ea = {a.x - eye.x, a.y - eye.y, a.z - eye.z};
    ZeVec3 eb = {b.x - eye.x, b.y - eye.y, b.z - eye.z};
    ZeVec3 n = {ea.y * eb.z - ea.z * eb.y, ea.z * eb.x - ea.x * eb.z, ea.x * eb.y - ea.y * eb.x};
    float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Written as a negated comparison so that a NaN length is refused as well as one near zero.
    // Two equal corners also end here, since their cross product is zero.
    if (!(length > 1e-12f)) return false;
    n = {n.x / length, n.y / length, n.z / length};
    *out = {n.x, n.y, n.z, -(n.x * eye.x + n.y * eye.y + n.z * eye.z)};
    // Orienting by a known inside point makes the result independent of the polygon's winding. In
    // the example above, the inside point (0, 0, 1) has distance -0.707, so all four values change
    // sign.
    if (PlaneDistance(*out, inside) < 0.0f) *out = {-out->x, -out->y, -out->z, -out->w};
    return true;
}

// The frustum seen through a convex polygon from the eye: a plane through the eye and each edge, and the
// portal's plane facing away from the eye (what lies beyond the portal is inside).
ZePortalFrustum* FrustumFromPolygon(ZePortalScene* scene, const ZeVec3* polygon, int count, const ZePortal& portal,
                                    int room) {
    // A polygon that clipping emptied arrives here with count 0 and takes no stack space.
    if (count < 3) return nullptr;
    // Reserves the worst case, one plane for each edge plus the portal's own plane. If edges are
    // skipped, planeCount is lowered afterwards but the reserved space stays taken.
    ZePortalFrustum* frustum = ZePortalPushFrustum(scene, count + 1);
    if (!frustum) return nullptr;
    // The average of the corners of a convex polygon lies within it, so it can serve as the inside
    // point for each edge plane.
    ZeVec3 centre = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
        centre = {centre.x + polygon[i].x, centre.y + polygon[i].y, centre.z + polygon[i].z};
    centre = {centre.x / count, centre.y / count, centre.z / count};
    // Counts only the planes really made. An edge that gives none leaves its slot to be filled by
    // the next one.
    int planes = 0;
    for (int i = 0; i < count; ++i)
        if (EdgePlane(gViewPoint, polygon[i], polygon[(i + 1) % count], centre, &frustum->planes[planes])) ++planes;
    ZeVec4 portalPlane = {portal.normal.x, portal.normal.y, portal.normal.z, portal.distance};
    // Puts the eye on the negative side. For the plane (0, 0, 1, -5) and an eye at the origin the
    // distance is -5, so it is kept and z = 8 is inside at 3. For an eye at z = 9 the distance is
    // 4, so it turns into (0, 0, -1, 5) and z = 2 is inside instead.
    if (PlaneDistance(portalPlane, gViewPoint) > 0.0f)
        portalPlane = {-portalPlane.x, -portalPlane.y, -portalPlane.z, -portalPlane.w};
    frustum->planes[planes++] = portalPlane;
    frustum->planeCount = int16_t(planes);
    frustum->eye = gViewPoint;
    frustum->room = int16_t(room);
    return frustum;
}

// Sutherland-Hodgman: the polygon clipped by each plane of the frustum in turn. Returns the corner count.
int ClipPolygon(const ZePortalFrustum* frustum, const ZeVec3* input, int count, ZeVec3* out) {
    // Two buffers take turns as input and output. The input count must not exceed kMaxPolygon,
    // which ZePortalClipPortal checks before it calls.
    ZeVec3 bufferA[kMaxPolygon], bufferB[kMaxPolygon];
    memcpy(bufferA, input, sizeof(ZeVec3) * size_t(count));
    ZeVec3* from = bufferA;
    ZeVec3* to = bufferB;
    for (int p = 0; p < frustum->planeCount && count > 0; ++p) {
        const ZeVec4& plane = frustum->planes[p];
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const ZeVec3& a = from[i];
            // The modulo closes the polygon: the last corner is paired with the first.
            const ZeVec3& b = from[(i + 1) % count];
            float da = PlaneDistance(plane, a), db = PlaneDistance(plane, b);
            if (da >= 0.0f && kept < kMaxPolygon) to[kept++] = a;
            // An edge whose ends lie on different sides adds the point where it meets the plane.
            // The order matters: corner a goes first, then the crossing, which keeps the output in
            // winding order.
            if ((da >= 0.0f) != (db >= 0.0f) && kept < kMaxPolygon) {
                // The two distances are on different sides of the test, so the divisor cannot be
                // zero. With da = 3 and db = -1, t is 0.75, three quarters of the way from a to b.
                float t = da / (da - db);
                to[kept++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
            }
        }
        count = kept;
        // The output of this plane becomes the input of the next, so after the loop the result is
        // in from, whatever the number of planes.
        ZeVec3* swap = from;
        from = to;
        to = swap;
    }
    memcpy(out, from, sizeof(ZeVec3) * size_t(count));
    return count;
}

// Changes the visible bit alone; the other bits of each flags word are kept.
void MarkAllInstances(ZePortalScene* scene, bool visible) {
    for (int i = 0; i < scene->instanceCount; ++i) {
        uint32_t* flags = InstanceFlags(scene, i);
        *flags = visible ? (*flags | ZE_PORTAL_INST_VISIBLE) : (*flags & ~uint32_t(ZE_PORTAL_INST_VISIBLE));
    }
}

void DrawDebugInstance(const ZePortalScene* scene) {
    // The index is checked against this scene's boundsCount, so a debug instance beyond it draws
    // nothing, as does -1.
    if (gDebugInstance < 0 || gDebugInstance >= scene->boundsCount || !scene->spheres) return;
    const ZePortalSphere& sphere = scene->spheres[gDebugInstance];
    ZeVec3 min = {sphere.centre.x - sphere.radius, sphere.centre.y - sphere.radius, sphere.centre.z - sphere.radius};
    ZeVec3 max = {sphere.centre.x + sphere.radius, sphere.centre.y + sphere.radius, sphere.centre.z + sphere.radius};
    ZeDrawWireBox(&min, &max, nullptr, 0x400000);
}

bool ArrayFits(uint32_t offset, int32_t count, uint32_t elementSize, uint32_t size) {
    // The sum is made in 64 bits, so a large count times the element size cannot wrap round and
    // seem to fit.
    return count >= 0 && uint64_t(offset) + uint64_t(count) * elementSize <= size;
}

// A run [first, first + count) of an array of arrayCount elements.
bool RunFits(int32_t first, int32_t count, int32_t arrayCount) {
    // An empty run is accepted whatever its first index, because that index is never used. A run
    // from 8 with count 3 in an array of 10 ends at 11 and is refused.
    return count >= 0 && (count == 0 || (first >= 0 && int64_t(first) + count <= arrayCount));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The set.

int ZePortalSetFromBlock(ZePortalSet* set, uint8_t* payload, uint32_t size) {
    if (!set) return 0;
    // Clearing before the first check means that each failure return leaves an empty set, with
    // constant256 at 0.
    memset(set, 0, sizeof *set);
    ZE_TRACE("Reading Portal set...");
    // 16 bytes are the header: a 4-byte version and six 2-byte counts.
    if (!payload || size < 16) {
        ZE_ERROR("Portal set: block of %u bytes is too short", size);
        return 0;
    }
    int32_t version;
    int16_t counts[6];
    memcpy(&version, payload, 4);
    memcpy(counts, payload + 4, sizeof counts);
    // A version other than 1 is only reported. Reading goes on, and the checks below decide
    // whether the block is accepted.
    if (version < 1) ZE_ERROR("Portal data out of date, re-export with latest exporter.");
    if (version > 1) ZE_ERROR("Portal code out of date, update code.");
    const int32_t a = counts[0], b = counts[1], c = counts[2], d = counts[3], e = counts[4], f = counts[5];
    // File order: C words, D records, F words, E vertices, B rooms, A portals.
    const uint32_t offC = 16;
    // Each offset is the previous one plus its array's bytes, with negative counts taken as 0
    // until they are refused below. With c = 4, d = 6, f = 2, e = 4, b = 2 and a = 1, the offsets
    // are 24, 120, 124, 172 and 220, and the block needs 252 bytes.
    const uint32_t offD = offC + 2u * uint32_t(c < 0 ? 0 : c);
    const uint32_t offF = offD + 16u * uint32_t(d < 0 ? 0 : d);
    const uint32_t offE = offF + 2u * uint32_t(f < 0 ? 0 : f);
    const uint32_t offB = offE + 12u * uint32_t(e < 0 ? 0 : e);
    const uint32_t offA = offB + 24u * uint32_t(b < 0 ? 0 : b);
    // Checking the last array is enough for all six, since they lie one after another and the
    // portals end last.
    if (a < 0 || b < 0 || c < 0 || d < 0 || e < 0 || f < 0 || !ArrayFits(offA, a, 32, size)) {
        ZE_ERROR("Portal set: counts %d %d %d %d %d %d do not fit the block of %u bytes", a, b, c, d, e, f, size);
        return 0;
    }
    // Only the two arrays of 16-bit words can upset the alignment, so the offsets after them are
    // tested. With c = 3, offD is 22, whose low two bits are not zero, and the block is refused.
    // The rooms and portals follow records whose sizes are multiples of 4.
    if ((offD | offE) & 3) {
        ZE_ERROR("Portal set: arrays are not 4-byte aligned (%d instance and %d portal indices)", c, f);
        return 0;
    }
    if (!ZeArenaContains(payload, size)) {
        ZE_ERROR("Portal set: the block is not in the engine arena");
        return 0;
    }
    // The arrays are used where they lie and the set only refers to them, so the payload has to
    // outlive the set.
    ZePortalRoom* rooms = reinterpret_cast<ZePortalRoom*>(payload + offB);
    ZePortal* portals = reinterpret_cast<ZePortal*>(payload + offA);
    int16_t* instanceWords = reinterpret_cast<int16_t*>(payload + offC);
    ZeVec4* planes = reinterpret_cast<ZeVec4*>(payload + offD);
    int16_t* portalWords = reinterpret_cast<int16_t*>(payload + offF);
    ZeVec3* vertices = reinterpret_cast<ZeVec3*>(payload + offE);
    // Check every run first, so a bad file leaves the block as it was.
    for (int i = 0; i < b; ++i) {
        // In the file a room's first three words are element indices, stored in the slots that
        // later hold references. They are copied out as raw integers, in the order instances,
        // planes, portals.
        int32_t first[3];
        memcpy(first, &rooms[i], sizeof first);
        if (!RunFits(first[0], rooms[i].instanceCount, c) || !RunFits(first[1], rooms[i].planeCount, d) ||
            !RunFits(first[2], rooms[i].portalCount, f)) {
            ZE_ERROR("Portal set: room %d names entries outside its arrays", i);
            return 0;
        }
    }
    for (int i = 0; i < a; ++i) {
        int32_t first;
        memcpy(&first, &portals[i].vertices, 4);
        // The corner limit matches the fixed buffers of ClipPolygon and ZePortalClipPortal.
        // RunFits refuses a negative count.
        if (!RunFits(first, portals[i].vertexCount, e) || portals[i].vertexCount > kMaxPolygon) {
            ZE_ERROR("Portal set: portal %d names vertices outside its array", i);
            return 0;
        }
    }
    for (int i = 0; i < b; ++i) {
        // All three indices must be read before the first assignment, as the references overwrite
        // them. For the same reason a payload can go through this function only once: a second
        // time, references would be read as indices.
        int32_t first[3];
        memcpy(first, &rooms[i], sizeof first);
        rooms[i].instances = rooms[i].instanceCount ? instanceWords + first[0] : nullptr;
        rooms[i].planes = rooms[i].planeCount ? planes + first[1] : nullptr;
        rooms[i].portals = rooms[i].portalCount ? portalWords + first[2] : nullptr;
    }
    for (int i = 0; i < a; ++i) {
        int32_t first;
        memcpy(&first, &portals[i].vertices, 4);
        // An empty run becomes a null reference, which the users of these arrays test for before
        // reading.
        portals[i].vertices = portals[i].vertexCount ? vertices + first : nullptr;
    }
    set->portalCount = a;
    set->portals = a ? portals : nullptr;
    set->roomCount = b;
    set->rooms = b ? rooms : nullptr;
    set->instanceIndexCount = c;
    set->instanceIndices = c ? instanceWords : nullptr;
    set->planeCount = d;
    set->planes = d ? planes : nullptr;
    set->vertexCount = e;
    set->vertices = e ? vertices : nullptr;
    set->portalIndexCount = f;
    set->portalIndices = f ? portalWords : nullptr;
    // Set only on success. ZePortalSceneOfScene looks for this value to decide whether a scene
    // record holds a usable portal set.
    set->constant256 = 256;
    set->version = version;
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Switches.

void ZePortalSetEnable(int on) { gEnabled = on ? 1 : 0; }
int ZePortalGetEnable() { return gEnabled; }

// Returning the old value lets a caller switch portals for a while and then restore what was
// there.
int ZePortalEnable(int on) {
    const int previous = gEnabled;
    ZePortalSetEnable(on);
    return previous;
}

void ZePortalSetRoomFlag(ZePortalSet* set, int id, int on) {
    if (!set || !set->portals) return;
    ZePortal* portals = set->portals.get();
    for (int i = 0; i < set->portalCount; ++i) {
        // Several portals may share an id, so the loop goes on after a match.
        if (portals[i].id != id) continue;
        if (on) portals[i].flags |= ZE_PORTAL_FLAG_ON;
        else portals[i].flags = 0;
    }
}

void ZePortalSetAllFlags(ZePortalSet* set) {
    if (!set || !set->portals) return;
    ZePortal* portals = set->portals.get();
    for (int i = 0; i < set->portalCount; ++i) portals[i].flags |= ZE_PORTAL_FLAG_ON | ZE_PORTAL_FLAG_ALL;
}

void ZePortalSetRecordValue(ZePortalSet* set, int32_t value) {
    if (set) set->recordValue = value;
}
void ZePortalSetDebug(int on) { gDebug = on ? 1 : 0; }
void ZePortalSetDebugInstance(int index) { gDebugInstance = index; }
void ZePortalSetViewPoint(const ZeVec3* point) { gViewPointOverride = point; }
// Gives the room found by the last update that got as far as looking for one. An update that
// returns early, with portals off or no portal data, leaves the older value in place.
int ZePortalCurrentRoom() { return gCurrentRoom; }

// ---------------------------------------------------------------------------------------------------
// Frusta.

void ZePortalFrustumsReset() { gStackTop = 0; }

// Takes the record and its planes as one piece from the stack. The planes are left for the caller
// to fill, and a refused push changes neither the stack nor the list.
ZePortalFrustum* ZePortalPushFrustum(ZePortalScene* scene, int planeCount) {
    if (planeCount < 0) planeCount = 0;
    if (scene->frustumCount >= ZE_PORTAL_MAX_FRUSTA) {
        if (!scene->reportedFull) ZE_ERROR("Portal max frustra exceeded.");
        scene->reportedFull = 1;
        return nullptr;
    }
    // With a 32-byte record, a frustum of 5 planes needs 32 + 80 = 112 bytes. Both parts are
    // multiples of 16, so the next record starts aligned too.
    size_t need = kFrustumRecordBytes + sizeof(ZeVec4) * size_t(planeCount);
    // gStackTop never passes the stack's size, so this subtraction cannot wrap.
    if (need > ZE_PORTAL_STACK_BYTES - gStackTop) {
        if (!scene->reportedFull) ZE_ERROR("Portal frustrum stack overflow.");
        scene->reportedFull = 1;
        return nullptr;
    }
    ZePortalFrustum* frustum = new (gStack + gStackTop) ZePortalFrustum{};
    frustum->planes = reinterpret_cast<ZeVec4*>(gStack + gStackTop + kFrustumRecordBytes);
    frustum->planeCount = int16_t(planeCount);
    // No room has index -1, so ZePortalFindFrustum cannot match the record to a real room until
    // the caller names one.
    frustum->room = -1;
    gStackTop += need;
    scene->frusta[scene->frustumCount++] = frustum;
    return frustum;
}

ZePortalFrustum* ZePortalCopyFrustum(ZePortalScene* scene, const ZePortalFrustum* frustum) {
    ZePortalFrustum* copy = ZePortalPushFrustum(scene, frustum->planeCount);
    if (!copy) return nullptr;
    // The assignment below overwrites the whole record, the plane pointer included. The copy's own
    // pointer is saved here and put back, otherwise both frusta would share the source's planes.
    ZeVec4* planes = copy->planes;
    *copy = *frustum;
    copy->planes = planes;
    memcpy(planes, frustum->planes, sizeof(ZeVec4) * size_t(frustum->planeCount));
    return copy;
}

ZePortalFrustum* ZePortalFindFrustum(const ZePortalScene* scene, int room) {
    // Searches in push order, so when several frusta belong to a room the earliest one is
    // returned.
    for (int i = 0; i < scene->frustumCount; ++i)
        if (scene->frusta[i]->room == room) return scene->frusta[i];
    return nullptr;
}

int ZePortalSphereTest(const ZePortalFrustum* frustum, const ZeVec3* centre, float radius) {
    // Starts as wholly inside and is only ever lowered. With radius 2, a distance of 5 leaves 1, a
    // distance of 1 gives 2, and a distance of -3 ends the test with 0. The loop continues after a
    // 2, because a later plane may still exclude the sphere.
    int result = 1;
    for (int i = 0; i < frustum->planeCount; ++i) {
        float distance = PlaneDistance(frustum->planes[i], *centre);
        if (distance < -radius) return 0;
        if (distance < radius) result = 2;
    }
    return result;
}

int ZePortalBoxTest(const ZePortalFrustum* frustum, const ZeVec3* min, const ZeVec3* max) {
    for (int i = 0; i < frustum->planeCount; ++i) {
        const ZeVec4& plane = frustum->planes[i];
        // The corner farthest along the plane's normal: when it is outside, the whole box is.
        ZeVec3 far = {plane.x >= 0.0f ? max->x : min->x, plane.y >= 0.0f ? max->y : min->y,
                      plane.z >= 0.0f ? max->z : min->z};
        // For the plane (1, 0, 0, -10) and a box from x = 2 to 8, the chosen corner has x = 8 and
        // distance -2, so no part of the box can be inside.
        if (PlaneDistance(plane, far) < 0.0f) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Rooms.

int16_t ZePortalFindRoom(const ZePortalSet* set, const ZeVec3* point) {
    if (!set || !point) return -1;
    const ZePortalRoom* rooms = set->rooms.get();
    if (!rooms) return -1;
    // At most two candidate rooms are kept, as the portal test at the end can only choose between
    // two.
    int held[2] = {-1, -1};
    int heldCount = 0;
    for (int r = 0; r < set->roomCount; ++r) {
        // Once a room holds the point, the search goes on only if a held room may overlap others.
        // Otherwise the first match is final and the remaining rooms are not tested.
        if (heldCount > 0) {
            bool mayOverlap = (rooms[held[0]].flags & ZE_PORTAL_ROOM_MAY_OVERLAP) ||
                              (heldCount > 1 && (rooms[held[1]].flags & ZE_PORTAL_ROOM_MAY_OVERLAP));
            if (!mayOverlap) break;
        }
        if (!RoomContains(rooms[r], *point)) continue;
        if (heldCount < 2) {
            held[heldCount++] = r;
            continue;
        }
        // A third room: the lowest-priority of the three is given up.
        int low = rooms[held[0]].priority <= rooms[held[1]].priority ? 0 : 1;
        if (rooms[r].priority == rooms[held[low]].priority) {
            ZE_ERROR("Overlapping portal rooms.");
            continue;
        }
        // With held priorities 1 and 3 and a new room of 2, the room of priority 1 is given up and
        // the new one takes its slot. A new room of priority 0 would itself be given up.
        int givenUp = r;
        if (rooms[r].priority > rooms[held[low]].priority) {
            givenUp = held[low];
            held[low] = r;
        }
        if (!(rooms[givenUp].flags & ZE_PORTAL_ROOM_MAY_OVERLAP)) ZE_ERROR("Overlapping portal rooms.");
    }
    if (heldCount == 0) return -1;
    if (heldCount == 1) return int16_t(held[0]);
    // Two rooms: the first portal both list decides by the side the point is on.
    const ZePortalRoom& first = rooms[held[0]];
    // Only the first room's list is walked; each of its portals is then looked up in the second
    // room's list.
    const int16_t* list = first.portals.get();
    const ZePortal* portals = set->portals.get();
    for (int i = 0; list && portals && i < first.portalCount; ++i) {
        int16_t p = list[i];
        if (p < 0 || p >= set->portalCount || !RoomListsPortal(rooms[held[1]], p)) continue;
        const ZePortal& portal = portals[p];
        // rooms[0] is the side the normal points to. With normal (1, 0, 0) and distance -4, a
        // point at x = 3 gives -1 and rooms[1], while x = 4 gives 0 and rooms[0].
        float s = ZeVec3Dot(&portal.normal, point) + portal.distance;
        int16_t room = s < 0.0f ? portal.rooms[1] : portal.rooms[0];
        // A portal naming a room the set does not have decides nothing.
        if (room >= 0 && room < set->roomCount) return room;
    }
    // Two rooms without a usable common portal cannot be told apart, so the point counts as being
    // in no room.
    return -1;
}

int16_t ZePortalSetFindRoom(const void* portalSet, const ZeVec3* point) {
    const auto* set = static_cast<const ZePortalSet*>(portalSet);
    if (!set || !point || set->roomCount <= 0) return -1;
    return ZePortalFindRoom(set, point);
}

int8_t ScenePortalRoom(const ZeGScn* scene, const ZeVec3& point) {
    if (!scene) return -1;
    const void* set = reinterpret_cast<const uint8_t*>(scene) + ZE_GSCN_PORTAL_SET_OFFSET;
    const int room = ZePortalSetFindRoom(set, &point);
    // The return type holds indices up to 127; a higher room index comes back as -1.
    return room >= 0 && room <= INT8_MAX ? static_cast<int8_t>(room) : -1;
}

// Only adds visible bits and never clears them, so the results for a room reached through several
// portals, or an instance listed by several rooms, add up over the walk.
void ZePortalCullRoom(ZePortalScene* scene, const ZePortalRoom* room, const ZePortalFrustum* frustum) {
    const int16_t* list = room->instances.get();
    for (int i = 0; list && i < room->instanceCount; ++i) {
        int index = list[i];
        if (index < 0 || index >= scene->instanceCount) {
            ReportBadData(scene, "instance", index);
            continue;
        }
        uint32_t* flags = InstanceFlags(scene, index);
        if (InstanceAnimated(scene, index) || (*flags & ZE_PORTAL_INST_ALWAYS)) {
            *flags |= ZE_PORTAL_INST_VISIBLE;
            continue;
        }
        // An earlier room or frustum has already shown it, so the tests would change nothing.
        if (*flags & ZE_PORTAL_INST_VISIBLE) continue;
        // Without bounds the instance cannot be culled.
        if (index >= scene->boundsCount || !scene->spheres) {
            *flags |= ZE_PORTAL_INST_VISIBLE;
            continue;
        }
        const ZePortalSphere& sphere = scene->spheres[index];
        int result = ZePortalSphereTest(frustum, &sphere.centre, sphere.radius);
        // The box is tried only when the sphere crosses a plane, since it can be the tighter
        // bound. Without boxes the result stays 2 and the instance is shown.
        if (result == 2 && scene->boxes) {
            const ZePortalBox& box = scene->boxes[index];
            ZeVec3 min = {box.min.x, box.min.y, box.min.z}, max = {box.max.x, box.max.y, box.max.z};
            result = ZePortalBoxTest(frustum, &min, &max);
        }
        if (result) *flags |= ZE_PORTAL_INST_VISIBLE;
    }
}

// ---------------------------------------------------------------------------------------------------
// The walk.

int ZePortalTestPortal(ZePortalScene* scene, int room, int portalIndex, const ZePortalFrustum* frustum, int farRoom) {
    const ZePortalRoom* rooms = scene->set->rooms.get();
    const ZePortal& portal = scene->set->portals.get()[portalIndex];
    if (rooms[room].priority < rooms[farRoom].priority) {
        float s = ZeVec3Dot(&portal.normal, &gViewPoint) + portal.distance;
        if ((room == portal.rooms[1] && s < 0.0f) || (room == portal.rooms[0] && s > 0.0f)) return 0;
    }
    const ZeVec3* vertices = portal.vertices.get();
    if (!vertices || portal.vertexCount < 3) return 0;
    bool allInside = true;
    for (int p = 0; p < frustum->planeCount; ++p) {
        int inFront = 0;
        for (int v = 0; v < portal.vertexCount; ++v)
            if (PlaneDistance(frustum->planes[p], vertices[v]) >= 0.0f) ++inFront;
        // With all corners outside one plane the portal cannot be seen through this frustum.
        if (inFront == 0) return 0;
        if (inFront < portal.vertexCount) allInside = false;
    }
    // 1 tells ZePortalTraverse that the polygon can be used unclipped. A portal of 4 corners with
    // 4, 4, 2 and 4 of them inside the planes gives 2.
    return allInside ? 1 : 2;
}

int ZePortalClipPortal(ZePortalScene* scene, const ZePortal* portal, int farRoom, const ZePortalFrustum* frustum,
                       ZePortalFrustum** out) {
    *out = nullptr;
    const ZeVec3* vertices = portal->vertices.get();
    if (!vertices || portal->vertexCount < 3 || portal->vertexCount > kMaxPolygon) return 0;
    // The comparison is strict, so a corner exactly on the near plane does not count as in front.
    int inFront = 0;
    for (int v = 0; v < portal->vertexCount; ++v)
        if (PlaneDistance(gNearPlane, vertices[v]) > 0.0f) ++inFront;
    if (inFront == 0) return 0;
    // Such a portal is not clipped; ZePortalTraverse carries on through it with a copy of the
    // frustum it already has.
    if (inFront < portal->vertexCount) return 4;
    ZeVec3 clipped[kMaxPolygon];
    int count = ClipPolygon(frustum, vertices, portal->vertexCount, clipped);
    if (gDebug) ZE_TRACE("ZeRndrLineStrip2d(v, NULL, 8); does not work");
    *out = FrustumFromPolygon(scene, clipped, count, *portal, farRoom);
    // 0 also covers a frustum that could not be pushed because the list or stack was full.
    return *out ? 1 : 0;
}

// Depth-first: shows the room's instances, then goes through each visible portal with a narrower
// frustum. Frusta stay on the stack after the call returns, because ZePortalSphereVisible uses
// them later.
void ZePortalTraverse(ZePortalScene* scene, ZePortalFrustum* frustum, int room, int previous, int depth) {
    const ZePortalSet* set = scene->set;
    ZePortalRoom* rooms = set->rooms.get();
    ZePortalRoom& here = rooms[room];
    // The room with the view point shows all its instances without any frustum test, also when the
    // walk comes back to it by another way.
    if (room == scene->currentRoom) {
        const int16_t* list = here.instances.get();
        for (int i = 0; list && i < here.instanceCount; ++i) {
            if (list[i] < 0 || list[i] >= scene->instanceCount) {
                ReportBadData(scene, "instance", list[i]);
                continue;
            }
            *InstanceFlags(scene, list[i]) |= ZE_PORTAL_INST_VISIBLE;
        }
    } else {
        ZePortalCullRoom(scene, &here, frustum);
    }
    here.flags |= ZE_PORTAL_ROOM_REACHED;
    int limit = scene->maxDepth < ZE_PORTAL_MAX_DEPTH ? scene->maxDepth : ZE_PORTAL_MAX_DEPTH;
    // Tested after the room has been shown, so a room at the limit is still drawn but its portals
    // are not followed. With a limit of 0 only the starting room is shown.
    if (depth >= limit) return;
    const int16_t* list = here.portals.get();
    const ZePortal* portals = set->portals.get();
    for (int i = 0; list && i < here.portalCount; ++i) {
        int p = list[i];
        if (p < 0 || p >= set->portalCount) {
            ReportBadData(scene, "portal", p);
            continue;
        }
        const ZePortal& portal = portals[p];
        int farRoom = portal.rooms[0] == room ? portal.rooms[1] : portal.rooms[0];
        if (farRoom < 0 || farRoom >= set->roomCount) {
            ReportBadData(scene, "room", farRoom);
            continue;
        }
        // Stops only a direct step back. A loop through three or more rooms is still possible and
        // ends when the portals no longer pass the frustum, at the depth limit, or when no more
        // frusta fit.
        if (farRoom == previous) continue;
        int result = ZePortalTestPortal(scene, room, p, frustum, farRoom);
        ZePortalFrustum* next = nullptr;
        if (result == 1) {
            next = FrustumFromPolygon(scene, portal.vertices.get(), portal.vertexCount, portal, farRoom);
        } else if (result == 2) {
            int clip = ZePortalClipPortal(scene, &portal, farRoom, frustum, &next);
            if (clip == 4) {
                // The planes stay the same and only the room changes, so nothing is narrowed at
                // this portal.
                next = ZePortalCopyFrustum(scene, frustum);
                if (next) next->room = int16_t(farRoom);
            }
        }
        // A frustum that did not fit (reported) leaves that branch out; the walk goes on.
        if (next) ZePortalTraverse(scene, next, farRoom, room, depth + 1);
    }
}

int ZePortalUpdateVisibility(ZePortalScene* scene) {
    if (!scene) return 0;
    if (gViewPointOverride)
        gViewPoint = *gViewPointOverride;
    else
        ZeCameraGetPos(&gViewPoint);
    // Cleared first, so that after any early return ZePortalRoomSeen treats the rooms as seen
    // rather than trusting old flags.
    scene->walked = 0;
    if (!gEnabled && scene->instanceCount > 0) MarkAllInstances(scene, true);
    const ZePortalSet* set = scene->set;
    if (!gEnabled || !set || set->portalCount <= 0 || set->roomCount <= 0 || !set->rooms.get() || !set->portals.get())
        return 0;
    // Empties the scene's list but not the shared stack, which is why ZePortalFrustumsReset has to
    // be called separately each frame.
    scene->frustumCount = 0;
    ZePortalRoom* rooms = set->rooms.get();
    int room = ZePortalFindRoom(set, &gViewPoint);
    gCurrentRoom = room;
    scene->currentRoom = room;
    // A view point in no room (a camera outside the modelled rooms) shows everything, as with portals
    // off: marking nothing would show an empty world.
    MarkAllInstances(scene, room < 0);
    // Old marks must go before the walk, which only sets them; otherwise rooms reached in earlier
    // frames would still count.
    for (int r = 0; r < set->roomCount; ++r) {
        if (room < 0) rooms[r].flags |= ZE_PORTAL_ROOM_REACHED;
        else rooms[r].flags &= ~uint32_t(ZE_PORTAL_ROOM_REACHED);
    }
    if (room < 0) return 0;

    ZeCamera camera;
    ZeCameraGetCurrent(&camera);
    ZeVec3 forward;
    ZeCameraGetForward(&forward);
    ZeVec3 position;
    ZeCameraGetPos(&position);
    ZeVec3 nearPoint = {position.x + camera.nearPlane * forward.x, position.y + camera.nearPlane * forward.y,
                        position.z + camera.nearPlane * forward.z};
    // Built from the camera's position, even when the view point is overridden. With the camera at
    // z = 10 looking along +z and a near distance of 0.5, the plane is (0, 0, 1, -10.5), and a
    // point at z = 12 is 1.5 in front of it.
    gNearPlane = {forward.x, forward.y, forward.z, -ZeVec3Dot(&forward, &nearPoint)};

    ZePortalFrustum* start = ZePortalPushFrustum(scene, ZECAMERA_PLANE_COUNT);
    if (!start) return 0;
    // The walk starts with the camera's own planes, which each portal then narrows.
    memcpy(start->planes, ZeCameraGetFrustum(), sizeof(ZeVec4) * ZECAMERA_PLANE_COUNT);
    start->eye = gViewPoint;
    start->room = int16_t(room);

    // -1 as the previous room matches no far room, so none of the starting room's portals is
    // skipped as a step back.
    ZePortalTraverse(scene, start, room, -1, 0);
    scene->walked = 1;
    DrawDebugInstance(scene);
    return 1;
}

int ZePortalRoomSeen(const ZePortalScene* scene, int room) {
    if (!scene || !scene->walked || !scene->set || room < 0 || room >= scene->set->roomCount) return 1;
    return (scene->set->rooms.get()[room].flags & ZE_PORTAL_ROOM_REACHED) != 0;
}

void ZePortalSceneOfScene(ZePortalScene* out, ZeGScn* scene) {
    if (!out) return;
    *out = ZePortalScene{};
    // The record has just been reset as a whole, including the marks that limit reports to one per
    // scene. Refilling it lets those reports appear again.
    out->maxDepth = ZE_PORTAL_MAX_DEPTH;
    out->currentRoom = -1;
    if (!scene) return;
    uint8_t* record = reinterpret_cast<uint8_t*>(scene);
    auto* set = reinterpret_cast<ZePortalSet*>(record + ZE_GSCN_PORTAL_SET_OFFSET);
    if (set->constant256 == 256) out->set = set;
    int32_t count;
    memcpy(&count, record + ZE_GSCN_INSTANCE_COUNT_OFFSET, 4);
    const ZePtr32<uint8_t>& instances = *reinterpret_cast<const ZePtr32<uint8_t>*>(record + ZE_GSCN_INSTANCES_OFFSET);
    out->instances = instances.get();
    out->instanceCount = out->instances && count > 0 ? count : 0;
    int32_t boundsCount;
    // The bounds entry holds its count first, the sphere reference 8 bytes on and the box
    // reference 12 bytes on.
    memcpy(&boundsCount, record + ZE_GSCN_BOUNDS_OFFSET, 4);
    const auto* spheres = reinterpret_cast<const ZePtr32<uint8_t>*>(record + ZE_GSCN_BOUNDS_OFFSET + 8);
    const auto* boxes = reinterpret_cast<const ZePtr32<uint8_t>*>(record + ZE_GSCN_BOUNDS_OFFSET + 12);
    out->spheres = reinterpret_cast<const ZePortalSphere*>(spheres->get());
    out->boxes = reinterpret_cast<const ZePortalBox*>(boxes->get());
    // The bounds describe the first instances only when there are fewer of them.
    out->boundsCount = out->spheres && boundsCount > 0 ? (boundsCount < out->instanceCount ? boundsCount : out->instanceCount) : 0;
}

int ZePortalSphereVisible(const ZePortalScene* scene, const ZeVec3* centre, float radius, int room) {
    // Missing data or a room out of range gives 0 here, whereas ZePortalRoomSeen answers 1 in
    // those cases.
    if (!scene || !scene->set || !centre || room < 0 || room >= scene->set->roomCount) return 0;
    if (!(scene->set->rooms.get()[room].flags & ZE_PORTAL_ROOM_REACHED)) return 0;
    // The frustum lies in the shared stack, so this has to be asked after the scene's update and
    // before the stack is reset and reused.
    const ZePortalFrustum* frustum = ZePortalFindFrustum(scene, room);
    return frustum && ZePortalSphereTest(frustum, centre, radius) != 0;
}
