// An AI formation: up to 16 members in up to four sub-groups, each sub-group led along the path network
// by a path point. The records the game objects read and write (leader, members, masks, flags); the
// group's update builds on them.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;
struct AISysLevel;
struct AIPath;
struct AIPathCnx;

enum {
    AI_GROUP_MEMBERS = 16,
    AI_GROUP_POINTS = 4,
    AI_GROUP_POOL = 32,  // groups of one level
};

struct AIGroupPoint {
    AIPath* path;
    AIPathCnx* cnx;
    uint8_t direction;   // 0 heading for node b, 1 for node a
    uint8_t nextEntry;   // 0 entered the next connection at its node a, 1 at its node b
    uint8_t memberMask;  // the sub-group's members; 0: the point is not in use
    uint8_t pad0;
    float fraction;
    ZeVec3 pos;
    int32_t heading;  // binary angle
    AIPathCnx* next;  // null none
    uint32_t flags;   // AIGPOINT_*
};

enum : uint32_t {
    AIGPOINT_TURN_SIDE = 1u << 0,
    AIGPOINT_TURNING = 1u << 1,
};

struct AIGroup {
    GameObject* leader;     // null none
    int16_t maxTurn;        // binary angle per step
    uint8_t subGroupCount;  // at most 4
    uint8_t memberCount;
    uint8_t subGroupSize;  // members per sub-group
    uint8_t pad0[3];
    GameObject* members[AI_GROUP_MEMBERS];  // by slot
    uint32_t memberMask;                    // bit = slot
    uint32_t flags;                         // AIGROUP_*
    AIGroupPoint points[AI_GROUP_POINTS];
    float halfWidth;
    float xSpacing;  // across the formation, between columns
    float zSpacing;  // along it, between sub-groups
    float speed;
};

enum : uint32_t {
    AIGROUP_SPAWNING = 1u << 1,  // its waiting members may come into play
    AIGROUP_REVERSE = 1u << 2,   // points visited from the last; leaders searched from the last member
    AIGROUP_MOVING = 1u << 3,    // the formation moves
    AIGROUP_HOLD = 1u << 4,
};

// Steps the level's moving groups.
void AIGroupsUpdate(AISysLevel* level);
// Frees a group none of whose sub-groups is in use.
void AIGroupRelease(AISysLevel* level, AIGroup* group);
