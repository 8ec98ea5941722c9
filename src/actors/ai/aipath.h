// The AI path network: distances and next connections read from the level's precomputed tables (with
// the special routes only some characters may use), putting a character on a path and placing it on a
// connection, locating a point on the network, blocking connections, and nodes that ride on moving
// scene objects.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct AISysLevel;
struct AIPathSet;
struct AIPath;
struct AIPathNode;
struct AIPathCnx;
struct AIPathPos;
struct AICharacter;
struct GameObject;

// No way between two nodes.
constexpr float AI_PATH_FAR = 3.4028235e38f;
// A node radius not larger than this (plus the body's radius) is not shrunk: the narrow bit is set.
constexpr float AI_PATH_NARROW_MARGIN = 0.05f;
// The special route of a character that follows none.
constexpr uint8_t AI_ROUTE_NONE = 255;

// --- Look-ups ---

// The path of that name (case ignored), null none.
AIPath* AIPathFind(AISysLevel* level, const char* name);
// The node of that name on the path (case ignored), null none.
AIPathNode* AIPathNodeFind(AIPath* path, const char* name);
// The connection between two named nodes of a path (null: the level path); *direction 0 when it runs from
// node a. Null none.
AIPathCnx* AIPathCnxFind(AIPathSet* set, AIPath* path, const char* from, const char* to, int* direction);

// --- Distances and next connections ---

// The travel distance from one node to another, walking the next-connection table (route: a special
// route's table, 255 none; connections whose route mask meets avoidMask end the walk). AI_PATH_FAR when
// there is no way. Plain queries (no route, no mask) are cached per node, two targets each.
float AIPathNodeDistanceToPathNode(AIPath* path, int from, int to, int route, uint16_t avoidMask);
// The connection the character takes next towards its target node, or null; *direction 1 when it is
// entered from its node b.
AIPathCnx* AIPathNextConnection(AICharacter* character, int* direction);

// --- Putting characters on paths ---

// Puts the character on a path (or none): its connection, route and node are cleared and its usable
// routes worked out from its categories.
void AICharacterSetPath(AICharacter* character, AIPath* path);
// Moves the character's bit (its object's table slot) from one connection's occupancy to another's
// (either may be null).
void AIOccupancyMove(AICharacter* character, AIPathCnx* from, AIPathCnx* to);
// Finds the connection the object stands on: depth 1 tries the current connection and its end nodes'
// others, depth 255 (or no current connection) every connection of the path. In the air only the current
// one is tried. -> 1 when one holds the object.
int AICharacterPathPlace(AISysLevel* level, GameObject* object, AICharacter* character, int depth, int onGround);

// A node-pair set (one bit for each unordered pair): each connection tested at most once per search.
// Cleared only where it was marked, so starting a search costs nothing on a large path.
struct AIPathTestedSet {
    enum { WORDS = 256 * 256 / 64, MARKS = 1024 };
    uint64_t bits[WORDS];
    uint16_t marked[MARKS];  // the words written, to clear them again
    int markCount;           // above MARKS: the whole set is cleared
};
// The module's set, cleared and ready for a search.
AIPathTestedSet* AIPathTestedSetScratch();
// Marks the pair; -> 1 when it was marked already.
int AIPathTestedSetMark(AIPathTestedSet* set, int a, int b);
void AIPathTestedSetClear(AIPathTestedSet* set);

// Whether the connection holds the point for a body of that radius: untested in the set (marked now),
// allowed by the special route's rule (leaving route r only where the current connection's node lets
// it), and inside the corridor of the two node circles, shrunk by the body's radius, with the point's
// height between the interpolated limits. A given position is filled as the locate fills it. The frame
// time and the slot are not used.
int AIPathConnectionTest(AISysLevel* level, const ZeVec3* point, AIPath* path, AIPathCnx* cnx, float frameTime,
                         AIPathCnx* currentCnx, int route, int slot, AIPathPos* pos, AIPathTestedSet* tested,
                         float bodyRadius);
// Searches a bounded number of sweep nodes per call for the connection that holds the point (path null:
// the level path) and keeps the search state in pos. -> 1 when found (the position's found flag).
int AIPathLocate(AISysLevel* level, const ZeVec3* point, AIPath* path, AIPathPos* pos, int stepLimit);
// Whether the character's object stands on the connection (1: it becomes the place found, the caller
// makes it current); otherwise the closest approach is kept in *best (0). direction -1: both flag words.
int AICharacterConnectionFit(AICharacter* character, GameObject* object, AIPathCnx* cnx, int direction, float* best,
                             AIPathTestedSet* tested);

// --- Run-time changes ---

// Once per frame per node: follows the node's special object (position, heights, visibility) and
// refreshes its connections' spans, directions and too-long bits.
void AIPathNodeRefresh(AISysLevel* level, AIPath* path, int node);
// Blocks (block 1) or unblocks the connection from one named node to the other. -> 1 when found.
int AIPathBlock(AIPathSet* set, AIPath* path, const char* from, const char* to, int block);
// The too-long bit of both flag words from the connection's maximum length and its end nodes' radii.
void AIPathCnxTooLongUpdate(AIPath* path, AIPathCnx* cnx);
// The start of a frame's AI: the paths' occupied and refreshed node sets, the level nodes' active bytes.
void AIPathsFrameStart(AISysLevel* level);
