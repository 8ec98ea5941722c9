// Writes ".ai2" AI level files from a plain description, at any version 1 to 14, with the byte offset
// of every field it writes, so that a test can change exactly one field. The reader tests, the fuzz seeds,
// the benchmarks and the sample world use it. Offsets are named by where the field is:
//   "version", "path count", "p0.name", "p0.node count", "p0.cnx count", "p0.c3.a", "p0.c3.flags ab",
//   "p0.n2.name length", "p0.n2.k", "p0.n2.cnx1", "p0.n2.special length", "p0.next", "p0.route count",
//   "p0.r1.name length", "p0.r1.t", "p0.r1.node to route", "p0.r1.route nodes", "p0.r1.table",
//   "p0.r1.exit nodes", "p0.r1.category count", "p0.r1.cat0.length", "area count", "a0.name",
//   "locator count", "l0.path", "l0.cnx", "character count", "ch0.name", "ch0.script", "ch0.type",
//   "ch0.path", "ch0.cnx", "ch0.area flag", "ch0.locator flag", "ch0.trigger kind", "ch0.second area",
//   "level node count", "ln0.special length", "game data", "game tag length", "game tag", "game word", "end".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/field_file.h"

struct Ai2Cnx {
    uint8_t a = 0, b = 1;
    int32_t flags[2] = {0, 0};  // written in the version's width (int8 to version 8, int16 to 11)
    uint16_t direction = 0, routeMask = 0;
    float travel = 1.0f, span = 1.0f;
};

struct Ai2Node {
    std::string name;  // empty: length 0
    float x = 0, y = 0, z = 0, radius = 1.0f;
    float low = -1.0f, high = 1.0f;  // version 8 on
    uint8_t kept[2] = {0, 0};
    uint8_t flags = 0;       // bit 0: an entry node
    uint16_t keptWord = 0;   // an entry node's route index: a connection of the level path
    std::string special;  // empty: none
    float specialOffset[3] = {0, 0, 0};
    std::vector<int16_t> cnxs;                  // connection numbers; K is their count
    uint16_t routeMask = 0, routeExitMask = 0;  // version 5 on
};

struct Ai2Route {
    std::string name;                  // empty: length 0 and no node lists
    std::vector<uint8_t> nodeToRoute;  // N bytes (written when N and T are both non-zero)
    std::vector<uint8_t> routeNodes;   // T bytes
    std::vector<uint8_t> table;        // T rows of N bytes
    std::vector<uint8_t> exitNodes;    // U bytes
    std::vector<std::string> categories;
};

struct Ai2Path {
    std::string name = "path";
    uint8_t kept = 0;  // bit 1: its characters come back to it over the level path
    std::vector<Ai2Cnx> cnxs;
    std::vector<Ai2Node> nodes;
    std::vector<uint8_t> next;  // N rows of N bytes; empty: every entry 255
    std::vector<Ai2Route> routes;
};

struct Ai2Area {
    std::string name;
    float box[6] = {0, 0, 0, 1, 1, 1};
    int16_t value = 0;
};

struct Ai2Locator {
    std::string name;
    float x = 0, y = 0, z = 0;
    int16_t yaw = 0;
    uint8_t path = 0, direction = 0;
    uint16_t cnx = 0;
    float fraction = 0, lateral = 0;
};

struct Ai2Character {
    std::string name = "creature", script, type = "type000";
    float x = 0, y = 0, z = 0;
    int16_t yaw = 0;
    uint8_t minDifficulty = 0, groupSize = 0;
    int32_t unlimitedRespawn = 0;
    float kept[2] = {0, 0};
    int32_t keptWord = 0;
    uint8_t path = 0, direction = 0;
    uint16_t cnx = 0;
    float kept2[4] = {0, 0, 0, 0};  // version 3 on
    std::string area, locator;      // version 4 and 6 on; empty: flag 0
    uint8_t triggerKind = 1;        // version 8 on
    int8_t minRespawns = 0, maxRespawns = 0;
    uint8_t secondAreaFlag = 0;
    float firstDelay = 0, secondDelay = 0;
    float stagger = 0;                     // version 10 on
    std::string secondArea;                // written when secondAreaFlag is 1
    float perception[4] = {10, 5, 2, -2};  // version 11 on
};

struct Ai2LevelNode {
    float x = 0, y = 0, z = 0, radius = 1, low = -1, high = 1;
    uint8_t bytes[4] = {0, 0, 0, 0};
    std::string special;
    float offset[3] = {0, 0, 0};
};

// The game's chunk after the AI data: a tag length byte, the tag's bytes and, after "Tamo", an int32.
struct Ai2GameChunk {
    int length = -2;  // the length byte as written; -2: no chunk
    std::string tag;  // written as given
    bool word = false;
    int32_t value = 0;
};

struct Ai2Description {
    int version = 14;
    std::vector<Ai2Path> paths;
    std::vector<Ai2Area> areas;
    std::vector<Ai2Locator> locators;
    std::vector<Ai2Character> characters;
    std::vector<Ai2LevelNode> levelNodes;
    Ai2GameChunk game;     // "game tag length", "game tag", "game word"
    std::string gameData;  // raw bytes at the end, after the game's chunk
    // A file without paths ends after its trigger areas; set, the other arrays are written after them
    // anyway (the reader must not read them).
    bool arraysWithoutPaths = false;
};

struct Ai2File : FieldFile {};

Ai2File Ai2Write(const Ai2Description& description);

// A character placed at the level start (trigger kind 0), standing at (x, 0.5, z) on connection cnx of
// path 0, of a type folder ("type003") and a script ("": none).
Ai2Character Ai2PlacedCharacter(const std::string& name, const std::string& type, const std::string& script, float x,
                                float z, uint16_t cnx = 0);

// A trigger area of the box (minimum x, y, z, then maximum x, y, z).
Ai2Area Ai2BoxArea(const std::string& name, const float (&box)[6]);

// A small level of every kind of record: two paths (a square of four nodes with four connections, and a
// path without connections), a special route with categories, two areas, two locators, two characters
// and a level node.
Ai2Description Ai2SampleLevel(int version = 14);
// A path of n nodes in a line, each joined to the next (n - 1 connections), its next table filled.
Ai2Path Ai2LinePath(int nodes, const std::string& name = "line");
// Fills the path's next-connection table by shortest travel (ties to the lower slot of a node's list).
void Ai2NextTableFill(Ai2Path& path);
// Makes special route r of the path over the given nodes (in that order their route-local numbers) with
// those exits: the nodes' membership and exit bits, the route bit of every connection joining two of its
// nodes, and the route's index, node list and table by shortest travel over those connections. The
// path's route list grows to hold r.
void Ai2RouteFill(Ai2Path& path, int r, const std::vector<uint8_t>& nodes, const std::vector<uint8_t>& exits,
                  const std::string& name = "route", const std::vector<std::string>& categories = {});
// n nodes on a circle of the given radius about the origin, named "n0", "n1", ..., each joined to the next
// and the last to the first (connection i from node i to node i + 1), its next table filled.
Ai2Path Ai2RingPath(int nodes, float radius = 4.0f, const std::string& name = "ring");
// The hexagon of radius 4 (Ai2RingPath(6)) with a spur, node 6 "spur" at (0, 0, 8) joined to node 0 by
// connection 6 (travel 4), and special route 0 "bridge" over nodes 1, 2, 3 with exits 1 and 3. A chord
// travel above 0 becomes every ring connection's travel (4.0, the chords' length exactly, keeps equal ways
// tied where the computed lengths would differ in their last bit).
Ai2Path Ai2RingWithSpurPath(float chordTravel = 0.0f);
