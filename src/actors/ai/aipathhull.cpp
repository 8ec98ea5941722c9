/*
 * Measures where a point lies relative to a connection's corridor. The point is turned into the
 * connection's own frame, a distance along the axis and one across it, and the interpolated circle
 * nearest to it is found. That circle decides inside or outside and gives the nearest corridor
 * point, which is turned back to world axes. AIPathHullTest first shrinks both radii by the body,
 * then hands over to AIPathHullTestNodes.
 */
#include "actors/ai/aipathhull.h"

#include <cmath>

#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"

namespace {

constexpr float SPAN_EPSILON = 1e-6f;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

}  // namespace

float AIPathShrunkRadius(float radius, float body, bool* narrow) {
    // Radius 3 and body 1 give 2 if the margin is below 2. The flag is only ever set here, so the
    // caller must clear it first; one flag can then serve both ends.
    if (radius > AI_PATH_NARROW_MARGIN + body) return radius - body;
    *narrow = true;
    return radius;
}

void AIPathHullTest(const AIPath* path, const AIPathCnx* cnx, float body, const ZeVec3& point, AIPathHull* out) {
    const AIPathNode& a = path->nodes[cnx->a];
    const AIPathNode& b = path->nodes[cnx->b];
    bool narrow = false;
    const float ra = AIPathShrunkRadius(a.radius, body, &narrow);
    const float rb = AIPathShrunkRadius(b.radius, body, &narrow);
    AIPathHullTestNodes(a, b, ra, rb, point, out);
    // Stored last, because AIPathHullTestNodes resets narrow to false.
    out->narrow = narrow;
}

void AIPathHullTestNodes(const AIPathNode& a, const AIPathNode& b, float ra, float rb, const ZeVec3& point,
                         AIPathHull* out) {
    // The connection's own frame: the axis from a to b, the offset across it.
    const float dx = b.pos.x - a.pos.x, dz = b.pos.z - a.pos.z;
    const float span = std::sqrt(dx * dx + dz * dz);
    const float px = point.x - a.pos.x, pz = point.z - a.pos.z;
    // Coincident nodes have no direction, so the z axis stands in and nothing is divided by a zero
    // span.
    float ux = 0.0f, uz = 1.0f;
    if (span > SPAN_EPSILON) {
        ux = dx / span;
        uz = dz / span;
    }
    const float along = px * ux + pz * uz;
    const float lateral = px * uz - pz * ux;
    out->along = along;
    out->lateral = lateral;
    out->fraction = span > SPAN_EPSILON ? along / span : 0.0f;
    out->narrow = false;

    float centreAlong, radius;  // the circle of the interpolated hull nearest the point
    float low, high;
    // This case also keeps the other branch's divisions sound: there the span is above 0 and s
    // lies strictly between -1 and 1, so c is not 0.
    if (std::fabs(ra - rb) >= span) {
        // One circle holds the other (coincident nodes included): the larger circle is the whole hull.
        const bool first = ra >= rb;
        centreAlong = first ? 0.0f : span;
        radius = first ? ra : rb;
        low = first ? a.lowY : b.lowY;
        high = first ? a.highY : b.highY;
    } else {
        // The band between the outer tangents: a point's nearest interpolated circle sits at t, where
        // the tangent's normal (sine (ra - rb) / span) meets the axis.
        const float s = (ra - rb) / span;
        const float c = std::sqrt(1.0f - s * s);
        // With radii 8 and 2 and a span of 10, s is 0.6 and c 0.8. A point at along 5, lateral 4
        // gives t = (5 - 3) / 10 = 0.2 and a radius of 6.8, so the larger end pulls the circle
        // towards it.
        const float t = Clamp01((along - std::fabs(lateral) * s / c) / span);
        centreAlong = t * span;
        radius = Lerp(ra, rb, t);
        const float distA = std::sqrt(px * px + pz * pz);
        const float bx = point.x - b.pos.x, bz = point.z - b.pos.z;
        const float distB = std::sqrt(bx * bx + bz * bz);
        // Where the circles overlap, node a's height limits win because it is tested first.
        if (distA <= ra) {
            low = a.lowY;
            high = a.highY;
        } else if (distB <= rb) {
            low = b.lowY;
            high = b.highY;
        } else {
            const float gap = span - ra - rb;
            // Heights blend over the gap between the circles only: span 10 with radii 2 and 3
            // leaves 5, so along 4.5 is halfway. Without a gap, t is used instead.
            const float h = gap > SPAN_EPSILON ? Clamp01((along - ra) / gap) : t;
            low = Lerp(a.lowY, b.lowY, h);
            high = Lerp(a.highY, b.highY, h);
        }
    }
    const float offAlong = along - centreAlong;
    const float dist = std::sqrt(offAlong * offAlong + lateral * lateral);
    const float beyond = dist - radius;
    out->flatInside = beyond <= 0.0f;
    out->outside = beyond > 0.0f ? beyond : 0.0f;
    out->inside = out->flatInside && point.y >= low && point.y <= high;
    out->nearest = point;
    if (!out->flatInside && dist > 0.0f) {
        // Pulls the point in to the circle's edge: radius 2 at distance 5 scales the offset by
        // 0.4.
        const float k = radius / dist;
        const float nAlong = centreAlong + offAlong * k, nLateral = lateral * k;
        out->nearest.x = a.pos.x + nAlong * ux + nLateral * uz;
        out->nearest.z = a.pos.z + nAlong * uz - nLateral * ux;
    }
}
