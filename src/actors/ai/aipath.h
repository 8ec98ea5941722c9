// The AI path network's look-ups and run-time changes that other AI modules call.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct AISysLevel;
struct AIPathSet;
struct AIPath;
struct AIPathNode;
struct AIPathCnx;
struct AIPathPos;

// Searches, at most stepLimit sweep nodes per call, for the connection of the path (null: the level path)
// whose corridor holds the point; pos is the search's state and receives the place. -> the found flag.
int AIPathLocate(AISysLevel* level, const ZeVec3* point, AIPath* path, AIPathPos* pos, int stepLimit);
// The path of that name (case ignored), null none.
AIPath* AIPathFind(AISysLevel* level, const char* name);
// The node of that name on the path (case ignored), null none.
AIPathNode* AIPathNodeFind(AIPath* path, const char* name);
// The connection between two named nodes of a path (null: the level path); *direction 0 when it runs from
// node a. Null none.
AIPathCnx* AIPathCnxFind(AIPathSet* set, AIPath* path, const char* from, const char* to, int* direction);
// Blocks (block 1) or unblocks the connection from one named node to the other. -> 1 when found.
int AIPathBlock(AIPathSet* set, AIPath* path, const char* from, const char* to, int block);
// The too-long bit of both flag words from the connection's maximum length and its end nodes' radii.
void AIPathCnxTooLongUpdate(AIPath* path, AIPathCnx* cnx);
// The start of a frame's AI: the paths' occupied and refreshed node sets, the level nodes' active bytes.
void AIPathsFrameStart(AISysLevel* level);
