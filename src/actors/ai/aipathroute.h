// A special route's lists as the path walks read them. A route may load with its node count or exit
// count set and its lists absent (the file carries the lists only with nodes on the path and on the
// route): a missing list reads as an empty one.
#pragma once

#include "actors/ai/aisys.h"

// Route r exists on the path (routes 16 and up, and 255, are no route: no mask is shifted by them).
inline bool AIRouteValid(const AIPath* path, int r) {
    return path && r >= 0 && r < path->routeCount && r < AI_ROUTES_MAX && path->routes;
}
// The route's node count T, 0 while its index, node list or table is missing.
inline int AIRouteNodeCount(const AISpecialRoute* route) {
    return route->nodeToRoute && route->routeNodes && route->table ? route->nodeCount : 0;
}
inline int AIRouteExitCount(const AISpecialRoute* route) { return route->exitNodes ? route->exitCount : 0; }
// A path node's route-local number (255 none, also without an index).
inline int AIRouteLocal(const AISpecialRoute* route, int node) {
    return route->nodeToRoute ? int(route->nodeToRoute[node]) : int(AI_NEXT_NONE);
}
