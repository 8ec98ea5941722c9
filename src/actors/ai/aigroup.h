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

// The most a point turns in one step when a group is made (binary angle, 65,536 a turn).
constexpr int16_t AI_GROUP_MAX_TURN = 4096;

// Takes a free group of the level's pool: columns members a row (sub-group), the spacing across and along
// the formation and its speed. Null (reported) when all are in use or the columns are outside 1 to 16.
AIGroup* AIGroupCreate(AISysLevel* level, int columns, float xSpacing, float zSpacing, float speed);
// Gives the object the group's next free slot (its sub-group slot / columns; the first member leads; a
// sub-group's first member places its point). -> the slot, or -1 (reported) when the group is full or the
// slot would open a fifth sub-group.
int AIGroupJoin(AIGroup* group, GameObject* object);
// Steps the level's moving groups: the points follow the leader's goal while it lies on their path, else
// they wander.
void AIGroupsUpdate(AISysLevel* level);
// Frees a group none of whose sub-groups is in use: its members leave it.
void AIGroupRelease(AISysLevel* level, AIGroup* group);

// A point step: -> 1 to end the pass, 0 to go on.
typedef int (*AIGroupPointStep)(AIGroup* group, AIGroupPoint* point, AIGroupPoint* ahead, GameObject* leader);
// The pass over the group's points in use, in order (from the last with the reverse bit); the hold bit
// says whether one of them is turning onto its next connection.
void AIGroupPathStep(AIGroup* group, AIGroupPointStep step);
// The two point steps: a wandering point picks its way at random; a following one takes the table's way
// towards the leader's goal.
int AIGroupPointWander(AIGroup* group, AIGroupPoint* point, AIGroupPoint* ahead, GameObject* leader);
int AIGroupPointFollow(AIGroup* group, AIGroupPoint* point, AIGroupPoint* ahead, GameObject* leader);
