// The corridor of a path connection: the hull of its two node circles (both circles and the band
// between their outer tangents) with the height limits of each node inside its circle and interpolated
// between the circles. One routine serves the locate search, the character fit, the connection test and
// the corner points.
#pragma once

#include "engine/core/VuMath.h"

struct AIPath;
struct AIPathCnx;
struct AIPathNode;

struct AIPathHull {
    float along;      // horizontal distance along the connection from node a
    float lateral;    // signed horizontal offset across it
    float fraction;   // along / span; 0 when the nodes coincide
    float outside;    // horizontal distance outside the corridor, 0 inside
    ZeVec3 nearest;   // the corridor's nearest point (the point itself inside), at the point's height
    bool flatInside;  // inside horizontally
    bool inside;      // and between the height limits
    bool narrow;      // an end radius was too small to shrink
};

// A node radius shrunk by a body's radius, when it is larger than the margin plus that radius; otherwise
// the full radius, and *narrow is set.
float AIPathShrunkRadius(float radius, float body, bool* narrow);
// Tests the point against the connection's corridor with both node radii shrunk by the body's radius.
void AIPathHullTest(const AIPath* path, const AIPathCnx* cnx, float body, const ZeVec3& point, AIPathHull* out);
// The same for two nodes and radii given.
void AIPathHullTestNodes(const AIPathNode& a, const AIPathNode& b, float ra, float rb, const ZeVec3& point,
                         AIPathHull* out);
