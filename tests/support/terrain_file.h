// Builds ".ter" terrain files and ".FSP" flight-spline files for the terrain and spline tests, benchmarks
// and fuzz seeds. Faces get their boxes from their corners and their normals from the corners the way
// the game turns faces: normal 0 = unit cross(c2 - c0, c1 - c0), normal 1 = unit cross(c3 - c0, c2 - c0)
// (a floor wound +x then +z faces up).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/VuMath.h"
#include "support/field_file.h"

struct TerFace {
    ZeVec3 corners[4];
    bool single = false;
    uint8_t surface = 0, mask = 0, flags = 0, derived = 0;
};

// A quad a-b-c-d and a triangle a-b-c.
TerFace TerQuad(ZeVec3 a, ZeVec3 b, ZeVec3 c, ZeVec3 d);
TerFace TerTriangle(ZeVec3 a, ZeVec3 b, ZeVec3 c);
// A horizontal square at height y from (x0, z0) to (x1, z1), facing up.
TerFace TerFloor(float x0, float z0, float x1, float z1, float y);

typedef std::vector<TerFace> TerGroup;
typedef std::vector<TerGroup> TerRun;

// A floor at height y of count by count square faces of side `side`, the first at (x0, z0): a ground of
// many faces for the searches that visit them.
TerGroup TerFloorTiles(float x0, float z0, int count, float side, float y);

class TerFileBuilder {
public:
    // A piece of type 0 (fixed) or 1 (platform); its faces are relative to position.
    TerFileBuilder& Piece(int type, ZeVec3 position, const TerRun& run, int code = 0, int32_t pieceFlags = 0,
                          int16_t keptValue = 0);
    // A path of points (a polyline the sweep uses as walls).
    TerFileBuilder& Path(const std::vector<ZeVec3>& points, uint8_t kind = 0, uint8_t mask = 0);
    // The extra block: a table of collision models, each a run of face groups.
    TerFileBuilder& Models(const std::vector<TerRun>& models);
    // An entry of any type with the given block bytes (an odd byte count is padded to 16-bit units).
    TerFileBuilder& Raw(int type, const std::string& block, int code = 0);
    TerFileBuilder& FileFlags(int16_t flags);

    std::string Build() const;
    // Byte offsets in the built file: the entry table, and each entry's block and entry record.
    int TableOffset() const;
    int BlockOffset(int entry) const;
    int EntryOffset(int entry) const { return TableOffset() + 4 + 52 * entry; }

    static std::string RunBytes(const TerRun& run);

private:
    struct Entry {
        int type;
        ZeVec3 position;
        int code;
        int32_t pieceFlags;
        int16_t keptValue;
        std::string block;
    };
    std::vector<Entry> entries_;
    int16_t fileFlags_ = 0;
};

// ".FSP" splines.
struct FspSpline {
    std::vector<ZeVec4> points;
    float value = 0.0f;
    int32_t kind = 0;
    float second = 0.0f;
    int32_t configuredInt = 0;
    int32_t link = -1;
    int32_t identifier = 0;
    float total = 0.0f;
    std::vector<float> cumulative;  // version 5: one per point (missing ones written as 0)
    int32_t pointCountOverride = -1;
};
std::string FspFile(int version, const std::vector<FspSpline>& splines);
// The same file with each field's offset named, so that a test can damage one: "version", "spline count",
// per spline i "s<i>.point count", "s<i>.value", "s<i>.kind", "s<i>.second", "s<i>.int", "s<i>.link",
// "s<i>.identifier", "s<i>.points", "s<i>.total", "s<i>.cumulative"; and "end".
FieldFile FspFieldFile(int version, const std::vector<FspSpline>& splines);
