// Trails: ribbons of points that owners add to each frame and that fade as the points' lives run out.
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zemissing.h"
#include "engine/render/zegeom.h"
#include "engine/render/zerndrstore.h"
#include "engine/render/zetex.h"
#include "game/world/gameservices.h"

// Keeps fixed pools of trails and points, carved once, and moves entries between the free lists
// and the active list in s_store. An owner passes the address of its own trail pointer with each
// add: the first takes a trail and fills that pointer, later ones put points at the front. The
// update ages the points, returns worn-out tails and detaches trails that got no add since the
// last update. Drawing turns a trail into one strip. Until TrailsInit has succeeded, adds return
// 0.
float TrailAlphaScale = 1.0f;

namespace {

struct TrailStore {
    Trail* trails;       // TRAIL_COUNT
    TrailPoint* points;  // TRAIL_POINT_COUNT
    Trail* active;
    Trail* freeTrails;
    TrailPoint* freePoints;
    ZeMtl* materials[2];  // normal, additive
};
TrailStore s_store;

// One strip's vertices at most: longer trails are drawn up to this.
enum { TRAIL_STRIP_VERTICES = 1024 };
ZeVtxTC1 s_strip[TRAIL_STRIP_VERTICES];

// Does not touch the point's neighbours: the caller must already have cut it out of its trail, or
// be discarding the whole list.
void PointFree(TrailPoint* point) {
    point->previous = nullptr;
    point->next = s_store.freePoints;
    s_store.freePoints = point;
}

void TrailUnlink(Trail* trail) {
    if (trail->previous)
        trail->previous->next = trail->next;
    else
        s_store.active = trail->next;
    if (trail->next) trail->next->previous = trail->previous;
    // The owner's pointer is cleared only if it still names this trail; it may hold another by
    // now.
    if (trail->owner && *trail->owner == trail) *trail->owner = nullptr;
    trail->owner = nullptr;
    for (TrailPoint* point = trail->points; point;) {
        // Read first, because PointFree overwrites next with the free list's link.
        TrailPoint* next = point->next;
        PointFree(point);
        point = next;
    }
    trail->points = nullptr;
    trail->previous = nullptr;
    trail->next = s_store.freeTrails;
    s_store.freeTrails = trail;
}

// An ARGB word as the vertex colour 0xAABBGGRR, alpha replaced.
uint32_t VertexColour(uint32_t argb, uint32_t alpha) {
    // Red and blue swap places: 0x80FF2010 with alpha 0x40 gives 0x401020FF. An alpha above 255
    // would lose its high bits.
    return (alpha << 24) | ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

int StripPush(int count, const ZeVec3& position, uint32_t colour, float v) {
    // A full strip drops the vertex and leaves the count as it was. Points run from newest to
    // oldest, so the old end is what goes missing.
    if (count >= TRAIL_STRIP_VERTICES) return count;
    ZeVtxTC1& vertex = s_strip[count];
    vertex.position = position;
    vertex.normal = ZeVec3{0.0f, 1.0f, 0.0f};
    vertex.colour = colour;
    vertex.u = 0.0f;
    vertex.v = v;
    return count + 1;
}

}  // namespace

int TrailsInit(uint8_t** cursor, uint8_t* end) {
    s_store = TrailStore{};
    auto* trails = static_cast<Trail*>(ZeCarve(cursor, end, static_cast<int>(sizeof(Trail)) * TRAIL_COUNT, 16));
    auto* points =
        static_cast<TrailPoint*>(ZeCarve(cursor, end, static_cast<int>(sizeof(TrailPoint)) * TRAIL_POINT_COUNT, 16));
    if (!trails || !points) return 0;
    s_store.trails = trails;
    s_store.points = points;
    // Built backwards so that the lists hand out the lowest entries first.
    for (int i = TRAIL_COUNT - 1; i >= 0; --i) {
        trails[i] = Trail{};
        trails[i].next = s_store.freeTrails;
        s_store.freeTrails = &trails[i];
    }
    for (int i = TRAIL_POINT_COUNT - 1; i >= 0; --i) {
        points[i] = TrailPoint{};
        PointFree(&points[i]);
    }
    const char* texture = "stuff\\streak.pnt";
    // Without the texture both materials stay null and TrailsDraw skips the trails; adding and
    // ageing still work.
    if (ZeMissingFileReport("TrailsInit", "stuff\\streak.dds", ZE_MISSING_WARNING)) {
        s_store.materials[0] = ZeTexLoadPntMaterial(texture, 0, 1, 0, 1, 0);
        s_store.materials[1] = ZeTexLoadPntMaterial(texture, 0, 2, 0, 1, 0);
    }
    return 1;
}

int TrailSegmentAdd(Trail** owner, const ZeVec3* end0, const ZeVec3* end1, uint32_t colour, int additive, float life,
                    int count, const ZeVec3* sub0, const ZeVec3* sub1) {
    if (!owner || !end0 || !end1 || !s_store.trails) return 0;
    Trail* trail = *owner;
    if (!trail) {
        // Both pools are checked before a trail is taken, so a new trail is never left active
        // without a point.
        if (!s_store.freeTrails || !s_store.freePoints) return 0;
        trail = s_store.freeTrails;
        s_store.freeTrails = trail->next;
        *trail = Trail{};
        trail->next = s_store.active;
        if (s_store.active) s_store.active->previous = trail;
        s_store.active = trail;
        // The address is kept and read again later, so the owner's pointer must outlive the
        // trail's hold on it.
        trail->owner = owner;
        *owner = trail;
    }
    TrailPoint* point = s_store.freePoints;
    if (!point) return 0;
    s_store.freePoints = point->next;
    *point = TrailPoint{};
    point->ends[0] = *end0;
    point->ends[1] = *end1;
    point->life = life;
    if (count > TRAIL_SUBSEGMENTS) count = TRAIL_SUBSEGMENTS;
    if (count > 0 && sub0 && sub1) {
        point->subCount = count;
        memcpy(point->sub[0], sub0, sizeof(ZeVec3) * count);
        memcpy(point->sub[1], sub1, sizeof(ZeVec3) * count);
    }
    point->next = trail->points;
    if (trail->points) trail->points->previous = point;
    trail->points = point;
    // Colour and blending belong to the trail, so the latest add recolours the older points too.
    trail->colour = colour;
    trail->additive = additive ? 1 : 0;
    trail->updated = 1;
    return 1;
}

void TrailsUpdate(float dt) {
    // A zero step leaves the updated marks alone, so owners keep their trails while time stands
    // still.
    if (dt == 0.0f) return;
    for (Trail* trail = s_store.active; trail;) {
        // Saved because TrailUnlink relinks the trail into the free list.
        Trail* next = trail->next;
        // An owner that stopped adding no longer holds the trail; the trail fades on its own.
        if (!trail->updated && trail->owner && *trail->owner == trail) {
            *trail->owner = nullptr;
            trail->owner = nullptr;
        }
        trail->updated = 0;
        TrailPoint* tail = nullptr;
        for (TrailPoint* point = trail->points; point; point = point->next) {
            point->life -= dt;
            tail = point;
        }
        // At most one point, the oldest, is freed per trail and call. Others that have run out
        // wait their turn, drawn with alpha 0.
        if (tail && tail->life <= 0.0f) {
            if (tail->previous)
                tail->previous->next = nullptr;
            else
                trail->points = nullptr;
            PointFree(tail);
        }
        if (!trail->points) TrailUnlink(trail);
        trail = next;
    }
}

void TrailsDraw() {
    for (const Trail* trail = s_store.active; trail; trail = trail->next) {
        ZeMtl* material = s_store.materials[trail->additive ? 1 : 0];
        if (!material || !trail->points) continue;
        const float alpha = static_cast<float>(trail->colour >> 24) * TrailAlphaScale;
        int count = 0;
        for (const TrailPoint* point = trail->points; point; point = point->next) {
            // Life scales the alpha directly: a colour alpha of 128 at life 0.5 and scale 1 gives
            // 64. Lives above 1 hold a point at full strength until the product drops below 255.
            float a = alpha * point->life;
            const uint32_t colour = VertexColour(trail->colour, a > 255.0f ? 255u : a < 0.0f ? 0u : uint32_t(a));
            count = StripPush(count, point->ends[0], colour, 0.01f);
            count = StripPush(count, point->ends[1], colour, 0.99f);
            for (int i = 0; i < point->subCount; ++i) {
                count = StripPush(count, point->sub[0][i], colour, 0.01f);
                count = StripPush(count, point->sub[1][i], colour, 1.01f);
            }
        }
        // A single point without subsegments gives two vertices, which span no area.
        if (count < 4) continue;
        // Needs the final count, hence the second pass: four vertices get 0, 0.2475, 0.495 and
        // 0.7425.
        for (int i = 0; i < count; ++i) s_strip[i].u = static_cast<float>(i) / static_cast<float>(count) * 0.99f;
        ZeRndrDynGeom(s_strip, material, nullptr, count);
    }
}

void TrailsDropAll() {
    while (s_store.active) TrailUnlink(s_store.active);
}
