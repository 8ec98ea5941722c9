// Fixture writers for scene files (".gsc"), scene images (".zep"), GHG models (".ghg") and model images
// (".hgp"): one in-memory description of a scene or a model, written in each form. Every writer returns
// the bytes and the offset of every field it wrote, by name, so a test can corrupt exactly one field.
// Test code only: no test-framework calls, so a tool can link them to make a small sample level.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A 36-byte vertex: position, normal, colour, u, v.
struct FixtureVertex {
    float x, y, z;
    float nx = 0.0f, ny = 0.0f, nz = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float u = 0.0f, v = 0.0f;
};

struct FixtureGeometry {
    int material = 0;  // index into the materials, -1 none
    int kind = 3;      // 2 list, 3 strip
    std::vector<FixtureVertex> vertices;
    std::vector<uint16_t> indices;
};

struct FixtureFaceOnPart {
    int material = 0;
    int items = 1;
};

struct FixtureObject {
    uint32_t flags = 0;  // bit 1: a level-of-detail member
    int kind = 0;        // 0 mesh, 1 face-on
    float lodDistance = 0.0f;
    std::vector<FixtureGeometry> geometries;
    std::vector<FixtureFaceOnPart> faceOns;
    float boxMin[3] = {-1.0f, -1.0f, -1.0f};
    float boxMax[3] = {1.0f, 1.0f, 1.0f};
};

struct FixtureMaterial {
    int32_t link = -1;  // -1 none, else 1-based
    int16_t tid = 0;    // 0 none; 0x8000 | n the owner's texture n
    uint8_t fxKind = 0;
    uint32_t blend = 0;
    float diffuse[3] = {1.0f, 1.0f, 1.0f};  // the colour lit materials multiply their texture by
};

struct FixtureInstance {
    float translate[3] = {0.0f, 0.0f, 0.0f};
    int object = 0;
    uint32_t flags = 0x5;
    std::string name;
};

struct FixtureSpecial {
    int instance = 0;
    std::string name;
    float translate[3] = {0.0f, 0.0f, 0.0f};  // the special's own position
};

struct FixtureSpline {
    std::string name;
    std::vector<float> points;  // x, y, z per point
};

struct FixtureTexAnim {
    int material = 0;
    std::vector<int16_t> ids;
    std::string name;
    std::string script;
};

struct FixtureInstanceAnim {
    int instance = 0;
    int clip = 0;
    uint32_t flags = 0x9;
    float speed = 1.0f;
    float delay = 0.0f;
};

// Portals: two rooms joined by one square portal; rooms list the instances given.
struct FixturePortals {
    bool present = false;
    std::vector<int16_t> roomInstances[2];
};

struct FixtureScene {
    int version = 1;
    bool fieldNames = true;  // false: the writers record no field offsets (a large scene written for its bytes)
    std::vector<FixtureMaterial> materials;
    std::vector<uint32_t> textureColours;    // 1x1 A8R8G8B8 ".dds" textures
    std::vector<std::string> textureImages;  // whole ".dds" images, numbered after the colours' textures
    std::vector<FixtureObject> objects;
    std::vector<FixtureInstance> instances;  // names written (INID) when any has one
    std::vector<FixtureSpecial> specials;
    std::vector<FixtureSpline> splines;
    std::vector<FixtureTexAnim> texAnims;
    int clips = 0;  // animation-library clips of one node, one channel set with one animated channel
    // The clips' animated channel (0-2 translation x, y, z; 3-5 rotation about them; the channels before
    // it stay 0) and its value from frame 5 on (0 at frame 1).
    int clipChannel = 0;
    float clipTravel = 1.0f;
    // Per clip, a translation origin (x, y, z): an animated instance is drawn at its clip's pose, so an
    // instance away from the origin needs its own clip from there (the animated channel moves from it).
    std::vector<std::array<float, 3>> clipOrigins;
    // Per clip, its own length, travel and channel where they differ from the rest: the clip runs frames long
    // and its channel reaches travel at frame travelledAt. Missing entries: 10 frames, clipTravel at frame 5.
    struct ClipShape {
        float frames = 10.0f;
        float travel = 1.0f;
        float travelledAt = 5.0f;
        int channel = -1;  // -1: clipChannel
    };
    std::vector<ClipShape> clipShapes;
    std::vector<FixtureInstanceAnim> instanceAnims;
    FixturePortals portals;
    int bounds = 0;  // bound records
    bool prelight = false;
    // The ".gsc" block order (tags); empty: the writer's own order.
    std::vector<std::string> order;
    // Extra blocks appended inside the root (tag, payload).
    std::vector<std::pair<std::string, std::string>> extraBlocks;
};

struct FixtureModel {
    int version = 0x3032455A;  // "ZE20"
    std::vector<FixtureMaterial> materials;
    int joints = 4;
    std::vector<int> parents;        // per joint; empty: 255 then each joint's parent the one before
    std::vector<int> locatorJoints;  // one 80-byte locator per entry (255 unattached)
    // Where each locator stands on its joint (or the model); missing entries stand at (n + 1, 0, 0).
    std::vector<std::array<float, 3>> locatorPlaces;
    // Layer 0: a rigid object on joint 0 (when rigidGeometry has vertices) and a skinned object.
    FixtureGeometry rigidGeometry;
    FixtureGeometry skinnedGeometry;
    int records = 1;  // 16-byte records before the terminator
    std::vector<FixtureTexAnim> texAnims;
    std::vector<uint32_t> textureColours;  // ".hgp" only
    // The box the view test culls the model by (model space), round FixtureSampleModel's geometry.
    float boxMin[3] = {-1.0f, -1.0f, -1.0f};
    float boxMax[3] = {3.0f, 1.0f, 1.0f};
};

// What a writer wrote: the bytes and named field offsets ("OBJ0.count", "INST[0].object", ...).
struct FixtureFile {
    std::string bytes;
    std::map<std::string, size_t> fields;
    std::vector<size_t> blockStarts;  // ".gsc": each child block's first byte, and the end
};

FixtureScene FixtureSampleScene();

// A scene of named things, as the level-object tests and fuzz targets use: each a 2 x 2 x 0 quad instance
// (one untextured material) with a special of its name at its position; an animated thing's instance has the one
// clip (10 frames; its channel, translation x, runs from 0 at frame 1 to 1 at frame 5), stopped.
struct FixtureThing {
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    bool animated = false;
};
FixtureScene FixtureThingScene(const std::vector<FixtureThing>& things, const std::vector<FixtureSpline>& splines = {});
FixtureModel FixtureSampleModel();

FixtureFile WriteGsc(const FixtureScene& scene);
FixtureFile WriteZep(const FixtureScene& scene);
FixtureFile WriteGhg(const FixtureModel& model);
FixtureFile WriteHgp(const FixtureModel& model);

// A 1x1 A8R8G8B8 ".dds" image of the colour (0xAARRGGBB).
std::string FixtureDds(uint32_t colour);
