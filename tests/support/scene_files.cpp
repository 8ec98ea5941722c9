/*
 * Builds scene and model files in memory from plain fixture descriptions and records the byte
 * offsets of named fields on the way. WriteGsc makes tagged blocks that refer to things by index
 * or by an offset within the block; WriteGhg, WriteHgp and WriteZep lay records out one after
 * another and link them by offsets. The four write through Out, share record writers such as
 * Material, Geometry and Prim, and collect texts in Names. Where a value is not known when its
 * slot is written, the slot is reserved and filled in afterwards.
 */
#include "support/scene_files.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/scene/zeghg.h"
#include "engine/scene/zegscn.h"
#include "support/blocks.h"
#include "support/images.h"

namespace {

// N("INST", 2, "flags") gives "INST[2].flags".
std::string N(const std::string& prefix, int i, const char* field) {
    return prefix + "[" + std::to_string(i) + "]." + field;
}

// A growing byte buffer with an optional record of where fields landed. fields is borrowed from
// the caller and must outlive the writes; while it is null the marks do nothing. Numbers are
// copied as they lie in memory, so the host's byte order is the file's.
struct Out {
    std::string s;
    std::map<std::string, size_t>* fields = nullptr;
    size_t origin = 0;  // field offsets are recorded from the file's start: origin + position

    size_t Size() const { return s.size(); }
    // Names the next byte to be written, so it has to come before the write. A name marked twice
    // keeps the later place.
    void Mark(const std::string& name) {
        if (fields) (*fields)[name] = origin + s.size();
    }
    // The field prefix[i].field; its name is made only when names are recorded.
    void Mark(const std::string& prefix, int i, const char* field) {
        if (fields) Mark(N(prefix, i, field));
    }
    void I(int32_t v, const std::string& prefix, int i, const char* field) {
        Mark(prefix, i, field);
        Raw(&v, 4);
    }
    void Raw(const void* p, size_t n) { s.append(static_cast<const char*>(p), n); }
    void I(int32_t v, const char* name = nullptr) {
        if (name) Mark(name);
        Raw(&v, 4);
    }
    void F(float v) { Raw(&v, 4); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void Zero(size_t n) { s.append(n, '\0'); }
    // Counts from the buffer's start, not from origin. The origins used here, 48 and 64, are
    // multiples of 4, so the place in the file is aligned as well.
    void Pad4() {
        while (s.size() & 3) s.push_back('\0');
    }
    // Overwrites four bytes that are already there, for a slot reserved before its value was
    // known; it does not grow the buffer.
    void Put32(size_t at, int32_t v) { memcpy(&s[at], &v, 4); }
};

// The name table: "" at offset 0, then every name once.
struct Names {
    std::string table = std::string(1, '\0');
    std::map<std::string, int32_t> at;
    // Adds a name on first use, so once the table has been copied into an image, only names
    // already entered may be asked for. "body" and then "glow" on a new table get the offsets 1
    // and 6. An empty name shares the zero byte at offset 0.
    int32_t Of(const std::string& name) {
        if (name.empty()) return 0;
        auto found = at.find(name);
        if (found != at.end()) return found->second;
        const int32_t offset = int32_t(table.size());
        table += name;
        table.push_back('\0');
        at[name] = offset;
        return offset;
    }
};

// The record is 180 bytes, zero except for the fields copied below. Bit 20 of the word at 64 is
// set for each material beside its blend bits.
void Material(Out& out, const FixtureMaterial& m, int i) {
    uint8_t record[180] = {};
    const uint32_t word1 = m.blend | (1u << 20);
    const float alpha = 1.0f;
    memcpy(record + 48, &m.link, 4);
    memcpy(record + 64, &word1, 4);
    memcpy(record + 84, m.diffuse, 12);
    memcpy(record + 116, &alpha, 4);
    memcpy(record + 120, &m.tid, 2);
    record[157] = m.fxKind;
    out.Mark("MTL", i, "record");
    // The record is built aside and appended in one go, so its inner fields are named by their
    // distance from its start, before Raw moves the end: with the record at 1000, link is at 1048
    // and tid at 1120.
    if (out.fields) {
        (*out.fields)[N("MTL", i, "link")] = out.origin + out.Size() + 48;
        (*out.fields)[N("MTL", i, "tid")] = out.origin + out.Size() + 120;
    }
    out.Raw(record, 180);
}

// Colours come first as one-pixel images, then the ready images, so a ready image's number is its
// index plus the count of colours. The first word is where the image data starts, 12 bytes of
// header plus 20 per entry: 52 for two textures. Entry offsets count from that point, and total
// leaves out the padding at the end.
std::string TextureBlock(const std::vector<uint32_t>& colours, const std::vector<std::string>& whole) {
    Out out;
    const int n = int(colours.size() + whole.size());
    out.I(12 + 20 * n);
    std::vector<std::string> images;
    for (uint32_t c : colours) images.push_back(FixtureDds(c));
    images.insert(images.end(), whole.begin(), whole.end());
    int32_t total = 0;
    for (auto& image : images) total += int32_t(image.size());
    out.I(total);
    out.I(n);
    int32_t at = 0;
    for (auto& image : images) {
        out.Zero(16);
        out.I(at);
        at += int32_t(image.size());
    }
    for (auto& image : images) out.s += image;
    out.Pad4();
    return out.s;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The translation goes in elements 12 to 14, the last row of a row-major matrix; null leaves the
// identity.
void Matrix(Out& out, const float* translate) {
    float m[16];
    memcpy(m, kIdentity, sizeof m);
    if (translate) m[12] = translate[0], m[13] = translate[1], m[14] = translate[2];
    out.Raw(m, 64);
}

// The scene's geometry laid out in the shared buffers: per mesh geometry its first vertex and index.
struct Layout {
    std::string vertices;
    std::vector<uint16_t> indices;
    std::vector<int> firstVertex, firstIndex;
};

// Geometries are numbered straight through the scene, object after object, and firstVertex and
// firstIndex are looked up by that number. Index values stay relative to the geometry's own
// vertices. Two quads of 4 vertices and 4 indices give the first vertices 0 and 4 and the first
// indices 0 and 4. The 36 is the vertex size in the file and must equal the size of a fixture
// vertex, as the vertices are copied as raw memory.
Layout LayOut(const FixtureScene& scene) {
    Layout l;
    for (auto& o : scene.objects)
        for (auto& g : o.geometries) {
            l.firstVertex.push_back(int(l.vertices.size() / 36));
            l.firstIndex.push_back(int(l.indices.size()));
            l.vertices.append(reinterpret_cast<const char*>(g.vertices.data()), g.vertices.size() * 36);
            l.indices.insert(l.indices.end(), g.indices.begin(), g.indices.end());
        }
    return l;
}

// Writes an 80-byte primitive record; callers add 80 to find what follows it, so the size must not
// change alone. nextWord is 0 in the calls here, as a geometry has one primitive block.
// indicesWord is the offset of the block's own index array, or 0 where the indices sit in a shared
// buffer. The index count is stored in 16 bits, which limits a geometry to 65,535 indices.
void Prim(Out& out, const FixtureGeometry& g, int firstVertex, int firstIndex, uint32_t nextWord, uint32_t indicesWord,
          const std::string& name) {
    out.Mark(name + ".record");
    out.I(int32_t(nextWord));
    out.I(g.kind, (name + ".kind").c_str());
    out.Mark(name + ".count");
    out.U16(uint16_t(g.indices.size()));
    out.U16(uint16_t(g.indices.size()));
    out.I(int32_t(indicesWord));
    out.Zero(4);
    out.I(255);
    out.Zero(32);
    out.I(0);
    out.I(firstVertex, (name + ".firstVertex").c_str());
    out.I(0, (name + ".minIndex").c_str());
    out.I(int32_t(g.vertices.size()), (name + ".vertexCount").c_str());
    out.I(firstIndex, (name + ".startIndex").c_str());
    out.I(0);
}

// Writes a 72-byte geometry record; the callers put its primitive record directly behind it. entry
// is the vertex entry's number, counted from 1. primsWord is the primitive's offset in the ".hgp"
// and ".zep" forms and just 1 in ".gsc" and ".ghg", where the block stands behind its geometry
// without a link.
void Geometry(Out& out, const FixtureGeometry& g, uint32_t nextWord, uint32_t entry, uint32_t primsWord,
              const std::string& name) {
    out.Mark(name + ".record");
    out.I(int32_t(nextWord));
    out.I(0);
    out.I(g.material, (name + ".material").c_str());
    out.I(89, (name + ".vertexType").c_str());
    out.I(0);
    out.I(int32_t(g.vertices.size()), (name + ".vertexCount").c_str());
    out.I(int32_t(g.vertices.size()));
    out.I(int32_t(entry), (name + ".entry").c_str());
    out.Zero(16);
    out.I(int32_t(primsWord), (name + ".prims").c_str());
    out.Zero(8);
    out.I(0, (name + ".blend").c_str());
    out.Zero(8);
}

// One animation clip at the end of out, laid out as scene images lay it out: one node, one channel set
// with one animated channel, two keys. Offsets count from out's start (clip is the clip's own).
// Clip c's origin, null when the scene gives none.
const float* ClipOrigin(const FixtureScene& scene, int c) {
    return c < int(scene.clipOrigins.size()) ? scene.clipOrigins[size_t(c)].data() : nullptr;
}

// Clip c's length, travel, the frame it has travelled by and its animated channel.
FixtureScene::ClipShape ClipShapeOf(const FixtureScene& scene, int c) {
    FixtureScene::ClipShape shape;
    // A clip beyond the given shapes keeps the default shape with the scene-wide travel; a given
    // shape brings its own travel. In both cases a negative channel is replaced by the scene's
    // clipChannel.
    if (c < int(scene.clipShapes.size()))
        shape = scene.clipShapes[size_t(c)];
    else
        shape.travel = scene.clipTravel;
    if (shape.channel < 0) shape.channel = scene.clipChannel;
    return shape;
}

void AnimClip(Out& out, int32_t clip, int c, const FixtureScene::ClipShape& shape, const float* origin) {
    const int channel = shape.channel;
    // clip 16 | node table 4 | node 20 | set table 4 | set 16 | values 4n | curve slots 4n | keys 32 |
    // header 16, for a set of n channels whose last one is animated (or the three translations with an
    // origin: its values stand in the constant channels and under the animated one's keys)
    const int n = origin && channel < 3 ? 3 : channel + 1;
    const float base = origin && channel < 3 ? origin[channel] : 0.0f;
    // These offsets must match the writes below. For channel 4 without an origin n is 5, so from
    // the clip's start the values are at 60, the slots at 80, the keys at 100 and the header at
    // 132, and the clip ends at 148. With an origin and a channel under 3, n is 3 and the clip
    // ends at 132.
    const int32_t values = clip + 60, slots = values + 4 * n, keys = slots + 4 * n, header = keys + 32;
    out.F(shape.frames);
    out.I(0);
    out.I(1, "ALIB", c, "nodes");
    out.I(clip + 16, "ALIB", c, "nodeTable");
    out.I(clip + 20);
    out.I(1, "ALIB", c, "sets");
    out.I(0);
    out.I(clip + 40);
    out.I(keys, "ALIB", c, "keys");
    out.I(header, "ALIB", c, "curves");
    out.I(clip + 44);
    out.I(1);
    out.I(values);
    out.I(slots);
    out.I(n, "ALIB", c, "channels");
    // FLT_MAX stands in the place of the animated channel, whose values come from the keys. The
    // others hold a constant: the origin for the first three if there is one, otherwise 0.
    for (int v = 0; v < n; ++v) out.F(v == channel ? FLT_MAX : origin && v < 3 ? origin[v] : 0.0f);
    out.Zero(4 * size_t(n));
    // The motion runs from base at time 1 to base + travel at travelledAt. travelledAt must not be
    // 1, or the inverted span divides by zero; 11 gives 0.1. The second key has no next one, so
    // its span is 0.
    for (int k = 0; k < 2; ++k) {
        out.F(k ? shape.travelledAt : 1.0f);
        out.F(k ? 0.0f : 1.0f / (shape.travelledAt - 1.0f));  // the span to the next key, inverted
        out.F(0.0f);
        out.F(base + (k ? shape.travel : 0.0f));
    }
    out.I(0x11);
    out.I(0);
    out.I(2, "ALIB", c, "keyCount");
    out.I(0);
}

// The portal arrays of two rooms joined by one square portal, in the order C, D, F, E, B, A; at[i] is
// where array i (A to F) starts in out. pad: each array starts at a multiple of 4.
void PortalArrays(Out& out, const FixturePortals& portals, bool pad, uint32_t at[6]) {
    // The callers write the counts themselves: 1, 2, both lists together, 2, 4 and 2 for A to F.
    // An element added here needs its count changed in WriteGsc and WriteZep.
    const auto& r = portals.roomInstances;
    // Notes the start after the padding, so at[array] is the first byte of the data itself. It has
    // to be called before the array's first write.
    auto next = [&](int array) {
        if (pad) out.Pad4();
        at[array] = uint32_t(out.Size());
    };
    next(2);
    out.Mark("PORT.C");
    for (auto& list : r) out.Raw(list.data(), list.size() * 2);
    next(3);
    out.Zero(32);
    next(5);
    out.U16(0);
    out.U16(0);
    next(4);
    const float square[12] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0};
    out.Raw(square, sizeof square);
    next(1);
    for (int room = 0; room < 2; ++room) {
        // Room 1's list begins in C right after room 0's. With the lists {0} and {1, 2}, room 0
        // has start 0 and count 1, and room 1 has start 1 and count 2.
        out.I(room ? int32_t(r[0].size()) : 0, "PORT.room", room, "instances");
        out.I(room, "PORT.room", room, "record");
        out.I(room, "PORT.room", room, "portals");
        out.U16(uint16_t(r[room].size()));
        out.s.push_back('\0');
        out.s.push_back('\1');
        out.I(0);
        out.I(0);
    }
    next(0);
    out.F(0.0f);
    out.F(0.0f);
    out.F(1.0f);
    out.F(0.0f);
    // The portal takes four vertices from the start of E, a square in the plane z = 0, and joins
    // rooms 0 and 1.
    out.I(0, "PORT.portal.vertices");
    out.U16(4);
    out.U16(0);
    out.U16(1);
    out.Zero(6);
}

}  // namespace

// The colour is 0xAARRGGBB and its four bytes are copied as they lie in memory, so 0xFFFF0000 is
// one opaque red pixel.
std::string FixtureDds(uint32_t colour) {
    return BuildDds(1, 1, 1, "A8R8G8B8", false, std::string(reinterpret_cast<const char*>(&colour), 4));
}

// Has something for each tagged block WriteGsc can make, so a test can find any of their fields.
// The parts depend on each other by index: the instances use objects 0 to 2, the specials and the
// animation name instances, and the two rooms' lists share out instances 0 to 2. Removing an
// object or an instance means renumbering the rest.
FixtureScene FixtureSampleScene() {
    FixtureScene s;
    s.textureColours = {0xFFFF0000, 0xFF00FF00};
    s.materials = {{-1, int16_t(0x8000), 0, 0}, {1, int16_t(0x8001), 0, 0}, {-1, 0, 0, 0}};
    // Corners run bottom left, top left, bottom right, top right, the order in which a strip of
    // four indices fills the quad.
    auto quad = [](int material, float x) {
        FixtureGeometry g;
        g.material = material;
        g.kind = 3;
        g.vertices = {{x - 1, -1, 0, 0, 0, 1, 0xFFFFFFFF, 0, 1},
                      {x - 1, 1, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                      {x + 1, -1, 0, 0, 0, 1, 0xFFFFFFFF, 1, 1},
                      {x + 1, 1, 0, 0, 0, 1, 0xFFFFFFFF, 1, 0}};
        g.indices = {0, 1, 2, 3};
        return g;
    };
    FixtureObject red, green, faceOn;
    red.geometries = {quad(0, 0.0f)};
    green.geometries = {quad(1, 0.0f)};
    // The quads lie in z = 0, so their boxes are made flat to match.
    red.boxMin[2] = green.boxMin[2] = 0.0f;
    red.boxMax[2] = green.boxMax[2] = 0.0f;
    faceOn.kind = 1;
    faceOn.faceOns = {{2, 2}};
    s.objects = {red, green, faceOn};
    s.instances = {{{-2.0f, 0.0f, 0.0f}, 0, 0x5, "red_quad"},
                   {{2.0f, 0.0f, 0.0f}, 1, 0x5, "green_quad"},
                   {{0.0f, 5.0f, 0.0f}, 2, 0x1, "sprites"}};
    s.specials = {{0, "Door_A"}, {1, "backdoor"}};
    s.splines = {{"path_one", {0, 0, 0, 1, 0, 0, 2, 0, 0}}};
    s.texAnims = {{0, {0, 1}, "flicker", "flicker_script"}};
    s.clips = 1;
    s.instanceAnims = {{1, 0, 0x9, 0.5f, 2.0f}};
    s.portals.present = true;
    s.portals.roomInstances[0] = {0};
    s.portals.roomInstances[1] = {1, 2};
    s.bounds = 3;
    s.prelight = true;
    return s;
}

// One quad object serves all the things. Each thing adds an instance and a special at the same
// position and under the same name, and special i points at instance i. The vertices give just a
// position and leave the rest to the fixture's defaults.
FixtureScene FixtureThingScene(const std::vector<FixtureThing>& things, const std::vector<FixtureSpline>& splines) {
    FixtureScene scene;
    scene.materials = {{-1, 0, 0, 0}};
    FixtureObject quad;
    FixtureGeometry geometry;
    geometry.material = 0;
    geometry.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    geometry.indices = {0, 1, 2, 3};
    quad.geometries = {geometry};
    quad.boxMin[2] = quad.boxMax[2] = 0.0f;
    scene.objects = {quad};
    for (size_t i = 0; i < things.size(); ++i) {
        const FixtureThing& thing = things[i];
        FixtureInstance instance;
        FixtureSpecial special;
        for (int axis = 0; axis < 3; ++axis) instance.translate[axis] = special.translate[axis] = thing.position[axis];
        instance.name = special.name = thing.name;
        special.instance = int(i);
        scene.instances.push_back(instance);
        scene.specials.push_back(special);
        if (thing.animated) {
            // Set, not counted up: the animated things all play clip 0, so one clip is enough.
            scene.clips = 1;
            scene.instanceAnims.push_back({int(i), 0, 0x0, 1.0f, 0.0f});
        }
    }
    scene.splines = splines;
    return scene;
}

// ---------------------------------------------------------------------------------------------------
// ".gsc"

FixtureFile WriteGsc(const FixtureScene& scene) {
    FixtureFile file;
    Names names;
    // The names go in before the table is copied into NTBL; one first met in a later block would
    // get an offset past the end of the written table.
    for (auto& i : scene.instances) names.Of(i.name);
    for (auto& s : scene.specials) names.Of(s.name);
    for (auto& s : scene.splines) names.Of(s.name);
    for (auto& t : scene.texAnims) names.Of(t.name), names.Of(t.script);
    const Layout layout = LayOut(scene);
    // Each payload is built on its own and the blocks are strung together at the end in the wanted
    // order, so a field's place in the file is not known before the last loop. Parts the scene
    // lacks get no payload; the name table is made in any case.
    std::map<std::string, std::string> payloads;
    std::map<std::string, std::map<std::string, size_t>> blockFields;  // field offsets within the payload
    auto begin = [&](const char* tag) {
        Out out;
        // The pointer stays good while more tags are added, as a std::map does not move its
        // elements. Without fieldNames just the block sizes and the root's fields are named.
        out.fields = scene.fieldNames ? &blockFields[tag] : nullptr;
        return out;
    };
    {
        Out out = begin("NTBL");
        // Padded in a copy and counted with its padding, so that the block's count covers the
        // whole table as written.
        std::string table = names.table;
        while (table.size() & 3) table.push_back('\0');
        out.I(int32_t(table.size()), "NTBL.count");
        out.s += table;
        payloads["NTBL"] = out.s;
    }
    if (!scene.materials.empty()) {
        Out out = begin("MS00");
        out.I(int32_t(scene.materials.size()), "MS00.count");
        out.I(0);
        for (size_t i = 0; i < scene.materials.size(); ++i) Material(out, scene.materials[i], int(i));
        payloads["MS00"] = out.s;
    }
    if (!scene.textureColours.empty() || !scene.textureImages.empty()) {
        Out out = begin("TST0");
        out.Mark("TST0.dataOffset");
        out.s += TextureBlock(scene.textureColours, scene.textureImages);
        // TextureBlock writes through a buffer of its own that has no field map, so the count, its
        // third word, is named here.
        if (out.fields) (*out.fields)["TST0.count"] = 8;
        payloads["TST0"] = out.s;
    }
    if (!layout.vertices.empty()) {
        Out out = begin("VBIB");
        // The header is nine words, 36 bytes; then come one vertex and one index entry of 12 bytes
        // each, and the data at 60. The offsets count from the payload's start: one quad has 144
        // vertex bytes, so its indices start at 204. The third word counts the two entries and the
        // data, without the header and the final padding.
        const int32_t vbytes = int32_t(layout.vertices.size()), ibytes = int32_t(layout.indices.size() * 2);
        out.I(1, "VBIB.vertexEntries");
        out.I(1, "VBIB.indexEntries");
        out.I(24 + vbytes + ibytes);
        out.I(36, "VBIB.vertexTable");
        out.I(60, "VBIB.vertexData");
        out.I(0);
        out.I(48, "VBIB.indexTable");
        out.I(60 + vbytes, "VBIB.indexData");
        out.I(0);
        out.I(vbytes, "VBIB.vertexSize");
        out.I(0);
        out.I(0, "VBIB.vertexOffset");
        out.I(ibytes, "VBIB.indexSize");
        out.I(0);
        out.I(0, "VBIB.indexOffset");
        out.s += layout.vertices;
        out.Raw(layout.indices.data(), layout.indices.size() * 2);
        out.Pad4();
        payloads["VBIB"] = out.s;
    }
    if (!scene.objects.empty()) {
        Out out = begin("OBJ0");
        out.I(int32_t(scene.objects.size()), "OBJ0.count");
        out.I(0);
        // Not reset per object, because LayOut numbers the geometries through the whole scene.
        int g = 0;
        for (size_t i = 0; i < scene.objects.size(); ++i) {
            const FixtureObject& o = scene.objects[i];
            const std::string name = "OBJ0[" + std::to_string(i) + "]";
            out.I(int32_t(o.flags), (name + ".flags").c_str());
            out.Zero(12);
            out.I(o.kind, (name + ".kind").c_str());
            if (o.kind == 0) {
                out.I(int32_t(o.geometries.size()), (name + ".geometries").c_str());
                out.F(o.lodDistance);
                out.Zero(8 + 12);
                for (size_t k = 0; k < o.geometries.size(); ++k, ++g) {
                    const std::string gname = name + ".geom[" + std::to_string(k) + "]";
                    // Nothing is linked by offset here: entry 1 is the one shared vertex buffer,
                    // next is 0, and the primitive record simply follows. Its first vertex and
                    // first index pick out this geometry's share of the VBIB data.
                    Geometry(out, o.geometries[k], 0, 1, 1, gname);
                    Prim(out, o.geometries[k], layout.firstVertex[g], layout.firstIndex[g], 0, 0, gname + ".prim");
                }
            } else {
                out.I(int32_t(o.faceOns.size()), (name + ".parts").c_str());
                out.F(o.lodDistance);
                out.F(0.0f);
                // A part is 28 bytes and each of its items 24. The items stand in a row at x = 0,
                // 1, 2 and so on.
                for (size_t k = 0; k < o.faceOns.size(); ++k) {
                    const std::string pname = name + ".part[" + std::to_string(k) + "]";
                    out.I(0);
                    out.I(0);
                    out.I(o.faceOns[k].material, (pname + ".material").c_str());
                    out.I(0);
                    out.I(0);
                    out.I(o.faceOns[k].items, (pname + ".items").c_str());
                    out.I(0);
                    for (int it = 0; it < o.faceOns[k].items; ++it) {
                        out.F(float(it));
                        out.F(0.0f);
                        out.F(0.0f);
                        out.F(1.0f);
                        out.F(1.0f);
                        out.I(-1);
                    }
                }
            }
            out.Raw(o.boxMin, 12);
            out.Raw(o.boxMax, 12);
            out.Zero(8);
        }
        payloads["OBJ0"] = out.s;
    }
    if (!scene.instances.empty()) {
        Out out = begin("INST");
        out.I(int32_t(scene.instances.size()), "INST.count");
        out.I(0);
        for (size_t i = 0; i < scene.instances.size(); ++i) {
            const FixtureInstance& inst = scene.instances[i];
            Matrix(out, inst.translate);
            out.Mark("INST", int(i), "object");
            out.U16(uint16_t(inst.object));
            out.U16(0);
            out.I(int32_t(inst.flags), "INST", int(i), "flags");
            out.I(0, "INST", int(i), "override");
            out.I(0);
        }
        payloads["INST"] = out.s;
        // INID is made once at least one instance has a name. It then holds an entry for each
        // instance in order, with 0 for those without a name, so that entry i still belongs to
        // instance i.
        bool named = false;
        for (auto& i : scene.instances) named = named || !i.name.empty();
        if (named) {
            Out ids = begin("INID");
            ids.I(int32_t(scene.instances.size()), "INID.count");
            for (size_t i = 0; i < scene.instances.size(); ++i)
                ids.I(names.Of(scene.instances[i].name), "INID", int(i), "name");
            payloads["INID"] = ids.s;
        }
    }
    if (!scene.specials.empty()) {
        Out out = begin("SPEC");
        out.I(int32_t(scene.specials.size()), "SPEC.count");
        out.I(0);
        for (size_t i = 0; i < scene.specials.size(); ++i) {
            Matrix(out, scene.specials[i].translate);
            out.I(scene.specials[i].instance, "SPEC", int(i), "instance");
            out.I(names.Of(scene.specials[i].name), "SPEC", int(i), "name");
            out.Zero(8);
        }
        payloads["SPEC"] = out.s;
    }
    if (!scene.splines.empty()) {
        Out out = begin("SST0");
        // The records are gathered aside because their total size stands before them. This buffer
        // has no field map, so just the first record's start gets a name.
        Out data;
        for (auto& s : scene.splines) {
            data.I(int32_t(s.points.size() / 3));
            data.I(names.Of(s.name));
            data.Raw(s.points.data(), s.points.size() * 4);
        }
        out.I(int32_t(scene.splines.size()), "SST0.count");
        out.I(int32_t(data.Size()), "SST0.size");
        out.Mark("SST0[0].count");
        out.s += data.s;
        payloads["SST0"] = out.s;
    }
    if (!scene.texAnims.empty()) {
        Out out = begin("TAS0");
        out.I(int32_t(scene.texAnims.size()), "TAS0.count");
        out.I(0);
        // start runs through the id array that the sets share behind the records: sets of 2 and 3
        // ids start at 0 and 2. The records and the id loop below must therefore keep the same
        // order.
        int start = 0;
        for (size_t i = 0; i < scene.texAnims.size(); ++i) {
            const FixtureTexAnim& t = scene.texAnims[i];
            out.I(0);
            out.I(0);
            out.I(start, "TAS0", int(i), "start");
            out.Mark("TAS0", int(i), "count");
            out.U16(uint16_t(t.ids.size()));
            out.U16(1);
            out.I(t.material, "TAS0", int(i), "material");
            out.I(0);
            out.I(names.Of(t.name), "TAS0", int(i), "name");
            out.I(names.Of(t.script), "TAS0", int(i), "script");
            start += int(t.ids.size());
        }
        out.I(0);
        for (auto& t : scene.texAnims) out.Raw(t.ids.data(), t.ids.size() * 2);
        out.Pad4();
        payloads["TAS0"] = out.s;
    }
    if (scene.clips > 0) {
        Out out = begin("ALIB");
        const int n = scene.clips;
        out.I(n, "ALIB.count");
        // The offset table stands before the clips, whose places are not known yet, so it is
        // reserved as zeros and each slot is filled when its clip starts. With one clip the table
        // is at 4 and the clip at 8, both from the payload's start.
        const size_t table = out.Size();
        out.Zero(4 * size_t(n));
        for (int c = 0; c < n; ++c) {
            const int32_t clip = int32_t(out.Size());
            out.Put32(table + 4 * c, clip);
            if (out.fields) (*out.fields)[N("ALIB", c, "offset")] = table + 4 * c;
            AnimClip(out, clip, c, ClipShapeOf(scene, c), ClipOrigin(scene, c));
        }
        payloads["ALIB"] = out.s;
    }
    if (!scene.instanceAnims.empty()) {
        Out out = begin("IABL");
        out.I(int32_t(scene.instanceAnims.size()), "IABL.count");
        for (size_t i = 0; i < scene.instanceAnims.size(); ++i) {
            const FixtureInstanceAnim& a = scene.instanceAnims[i];
            out.I(a.instance, "IABL", int(i), "instance");
            out.I(a.clip, "IABL", int(i), "clip");
            out.I(int32_t(a.flags));
            out.F(a.speed);
            out.F(a.delay);
        }
        payloads["IABL"] = out.s;
    }
    if (scene.portals.present) {
        Out out = begin("PORT");
        const auto& r = scene.portals.roomInstances;
        const int16_t c = int16_t(r[0].size() + r[1].size());
        out.I(1, "PORT.version");
        // The counts go in the order A to F, although the arrays follow as C, D, F, E, B, A. This
        // format stores no array offsets, so at is filled but not read, and the arrays are packed
        // without padding.
        const int16_t counts[6] = {1, 2, c, 2, 4, 2};
        out.Mark("PORT.counts");
        out.Raw(counts, 12);
        uint32_t at[6];
        PortalArrays(out, scene.portals, false, at);
        payloads["PORT"] = out.s;
    }
    if (scene.bounds > 0) {
        Out out = begin("BNDS");
        out.I(0);
        out.I(scene.bounds, "BNDS.count");
        // The 48 bytes a bound are the 16 of a sphere and the 32 of a box that WriteZep writes as
        // two arrays; they are zeros there too.
        out.Zero(8 + 48 * size_t(scene.bounds));
        payloads["BNDS"] = out.s;
    }
    if (scene.prelight) {
        // The contents are fixed; scene.prelight decides just whether the block is there.
        Out out = begin("PLGT");
        out.I(1, "PLGT.lights");
        out.I(2, "PLGT.indices");
        out.Zero(8 + 32 + 8 + 4);
        out.I(1, "PLGT.groups");
        out.Zero(8);
        out.I(1, "PLGT.group0");
        out.Zero(12 + 48);
        out.I(1, "PLGT.records");
        out.Zero(12 + 112);
        out.F(1.0f);
        out.F(2.0f);
        out.F(3.0f);
        payloads["PLGT"] = out.s;
    }
    std::vector<std::string> order = scene.order;
    if (order.empty())
        order = {"NTBL", "MS00", "TST0", "VBIB", "OBJ0", "INST", "INID", "SPEC",
                 "SST0", "TAS0", "ALIB", "IABL", "PORT", "BNDS", "PLGT"};
    std::string children;
    for (auto& tag : order) {
        // A given order may leave tags out, and a tag without a payload is passed over. A tag
        // given twice is written twice, and its field names then point into the later copy.
        auto found = payloads.find(tag);
        if (found == payloads.end()) continue;
        file.blockStarts.push_back(16 + children.size());
        // 16 is the root block's tag and size plus the two words of head; 8 is the block's own tag
        // and size. In the default order NTBL comes first, so NTBL.count, at offset 0 of its
        // payload, is at byte 24 of the file.
        for (auto& [name, offset] : blockFields[tag]) file.fields[name] = 16 + children.size() + 8 + offset;
        file.fields[tag + ".size"] = 16 + children.size() + 4;
        // Padded before Block gets it, so that the next block starts on a multiple of 4.
        std::string payload = found->second;
        while (payload.size() & 3) payload.push_back('\0');
        children += Block(tag.c_str(), payload);
    }
    for (auto& [tag, payload] : scene.extraBlocks) {
        // Extra blocks come after the ordered ones, exactly as given: no padding is added and no
        // fields are named.
        file.blockStarts.push_back(16 + children.size());
        children += Block(tag.c_str(), payload);
    }
    std::string root;
    Out head;
    head.I(scene.version);
    head.I(0);
    file.bytes = Block("ZE20", head.s + children);
    file.fields["ROOT.size"] = 4;
    file.fields["ROOT.version"] = 8;
    // The end of the file closes the list, so block i runs from blockStarts[i] to blockStarts[i +
    // 1], and a test can cut the file at any of them.
    file.blockStarts.push_back(file.bytes.size());
    return file;
}

// ---------------------------------------------------------------------------------------------------
// Models: ".ghg" (offsets from the image start, primitive blocks behind their geometry, one vertex/index
// block) and ".hgp" (a 48-byte header, offsets from the data start, linked primitive blocks with their
// own index arrays, a vertex block, a texture block and the 180-byte model record).

FixtureModel FixtureSampleModel() {
    FixtureModel m;
    m.materials = {{-1, 0, 0, 0}, {1, 0, 0, 0}};
    auto strip = [](int material, float x) {
        FixtureGeometry g;
        g.material = material;
        g.kind = 3;
        g.vertices = {{x, 0, 0, 0, 0, 1, 0xFFFFFFFF, 0, 1},
                      {x, 1, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                      {x + 1, 0, 0, 0, 0, 1, 0xFFFFFFFF, 1, 1},
                      {x + 1, 1, 0, 0, 0, 1, 0xFFFFFFFF, 1, 0}};
        g.indices = {0, 1, 2, 3};
        return g;
    };
    m.rigidGeometry = strip(0, 0.0f);
    m.skinnedGeometry = strip(1, 2.0f);
    // The skinned part is a triangle list instead of a strip: six indices make the same square
    // from two triangles that share the edge from 1 to 2.
    m.skinnedGeometry.kind = 2;
    m.skinnedGeometry.indices = {0, 1, 2, 2, 1, 3};
    m.locatorJoints = {255, 3};
    m.records = 2;
    m.texAnims = {{0, {0, 0}, "glow", "flicker_script"}};
    m.textureColours = {0xFFFF0000};
    return m;
}

namespace {

// A vertex block: the entry count, 12 zero bytes, an entry {size, 0, offset} per geometry, then each
// geometry's 36-byte vertices in order.
void VertexBlock(Out& out, const std::vector<const FixtureGeometry*>& geometries) {
    out.I(int32_t(geometries.size()), "VTX.count");
    out.Zero(12);
    // Offsets count from out's start, not from the block's. With the block at 1000 and two quads,
    // the entries begin at 1016, the data at 1040 and the second quad's vertices at 1184.
    uint32_t data = uint32_t(out.Size()) + 12 * uint32_t(geometries.size());
    for (size_t e = 0; e < geometries.size(); ++e) {
        const int32_t size = int32_t(geometries[e]->vertices.size() * 36);
        out.I(size, "VTX", int(e), "size");
        out.I(0);
        out.I(int32_t(data), "VTX", int(e), "offset");
        data += uint32_t(size);
    }
    for (auto* g : geometries) out.Raw(g->vertices.data(), g->vertices.size() * 36);
}

// Where ModelBody put each part, as offsets from the buffer's start, for the headers that are
// written after it. 0 stands for an absent part. That works because both callers put bytes in the
// buffer first, so nothing real starts at 0.
struct ModelOffsets {
    uint32_t materials = 0, joints = 0, bind = 0, table2 = 0, locators = 0, layers = 0, records = 0;
    uint32_t texAnims = 0, vertexBlock = 0, textures = 0, names = 0;
};

// The model's records at the end of out; every offset counts from out's start. ghg: the ".ghg" forms.
ModelOffsets ModelBody(Out& out, const FixtureModel& m, bool ghg) {
    ModelOffsets at;
    auto here = [&] { return uint32_t(out.Size()); };
    Names names;
    // Entered before the table is copied out below. "body", the name of the one layer, is there
    // even if the model has no texture animations.
    for (auto& t : m.texAnims) names.Of(t.name), names.Of(t.script);
    names.Of("body");
    // Names first (non-zero offsets); ".ghg" names count from the image start too.
    at.names = here();
    std::map<std::string, uint32_t> name;
    for (auto& [text, offset] : names.at) name[text] = at.names + uint32_t(offset);
    out.s += names.table;
    out.Pad4();
    // Textures go into ".hgp" alone; for ".ghg" at.textures stays 0 and the colours are not used.
    if (!ghg && !m.textureColours.empty()) {
        at.textures = here();
        out.s += TextureBlock(m.textureColours, {});
    }
    // Materials, then their table ({count, offsets} in images).
    std::vector<uint32_t> materials;
    for (size_t i = 0; i < m.materials.size(); ++i) {
        materials.push_back(here());
        Material(out, m.materials[i], int(i));
    }
    if (!m.materials.empty()) {
        at.materials = here();
        // at.materials leads to the count in ".hgp" but straight to the first offset in ".ghg",
        // whose header holds the count.
        if (!ghg) out.I(int32_t(materials.size()), "MTL.count");
        for (size_t i = 0; i < materials.size(); ++i) out.I(int32_t(materials[i]), "MTL", int(i), "offset");
    }
    // Joints, their two per-joint tables and the locators.
    at.joints = here();
    for (int j = 0; j < m.joints; ++j) {
        float t[3] = {0.0f, float(j), 0.0f};
        Matrix(out, t);
        out.Zero(16);
        // Without given parents the joints form a chain: 255 for the first, then j - 1. Joint j
        // has the translation (0, j, 0), and its record takes 96 bytes.
        const int parent = j < int(m.parents.size()) ? m.parents[j] : (j == 0 ? 255 : j - 1);
        out.Mark("JOINT", j, "parent");
        out.s.push_back(char(parent));
        out.Zero(15);
    }
    at.bind = here();
    for (int j = 0; j < m.joints; ++j) Matrix(out, nullptr);
    at.table2 = here();
    for (int j = 0; j < m.joints; ++j) Matrix(out, nullptr);
    if (!m.locatorJoints.empty()) {
        at.locators = here();
        for (size_t l = 0; l < m.locatorJoints.size(); ++l) {
            // A locator without a given place stands at x = 1, 2 and so on, in list order. Its
            // record takes 80 bytes.
            float t[3] = {float(l + 1), 0.0f, 0.0f};
            if (l < m.locatorPlaces.size())
                for (int c = 0; c < 3; ++c) t[c] = m.locatorPlaces[l][size_t(c)];
            Matrix(out, t);
            out.I(0);
            out.Mark("LOC", int(l), "joint");
            out.s.push_back(char(m.locatorJoints[l]));
            out.Zero(11);
        }
    }
    // Geometry: one vertex entry per geometry, the indices of all in one index entry (".ghg").
    std::vector<const FixtureGeometry*> geometries;
    if (!m.rigidGeometry.vertices.empty()) geometries.push_back(&m.rigidGeometry);
    if (!m.skinnedGeometry.vertices.empty()) geometries.push_back(&m.skinnedGeometry);
    std::vector<uint32_t> objects;
    std::vector<uint16_t> allIndices;
    for (size_t k = 0; k < geometries.size(); ++k) {
        const FixtureGeometry& g = *geometries[k];
        // A model may have just one of the two geometries. If the rigid one is missing, the
        // skinned one comes first, so the index alone does not tell which it is.
        const std::string gname = k == 0 && !m.rigidGeometry.vertices.empty() ? "RIGID" : "SKINNED";
        const uint32_t object = here();
        objects.push_back(object);
        out.Zero(8);
        out.I(0);
        // The object record is 112 bytes and its geometry follows at once. With the object at
        // 1000, the geometry is at 1112, the primitive at 1184 and, in ".hgp", the indices at
        // 1264. A change to the record's size has to be made in this sum too.
        out.I(int32_t(object + 112), (gname + ".geoms").c_str());
        out.I(0);
        out.F(2.0f);
        out.F(4.0f);
        const float box[6] = {-1, -1, -1, 1, 1, 1};
        out.Raw(box, 24);
        out.Zero(20);
        out.I(0, (gname + ".flags").c_str());
        out.I(0, (gname + ".nextLod").c_str());
        out.Zero(32);
        const uint32_t geometry = here();
        const uint32_t block = geometry + 72;
        Geometry(out, g, 0, uint32_t(k + 1), ghg ? 1 : block, gname + ".geom");
        const uint32_t indices = block + 80;
        Prim(out, g, 0, int(allIndices.size()), 0, ghg ? 0 : indices, gname + ".prim");
        if (!ghg) {
            out.Raw(g.indices.data(), g.indices.size() * 2);
            out.Pad4();
        }
        // For ".ghg" this grows into the one index buffer written at the end; its size before the
        // append was this geometry's start index.
        allIndices.insert(allIndices.end(), g.indices.begin(), g.indices.end());
    }
    // One layer: the rigid object on joint 0, the skinned object.
    uint32_t rigidTable = 0;
    if (!m.rigidGeometry.vertices.empty()) {
        rigidTable = here();
        for (int j = 0; j < m.joints; ++j) out.I(j == 0 ? int32_t(objects[0]) : 0, "RIGIDTABLE", j, "object");
    }
    at.layers = here();
    out.I(int32_t(name["body"]), "LAYER.name");
    out.I(int32_t(rigidTable), "LAYER.rigid1");
    // objects.back() is the skinned object, because that one is added last when the model has it.
    out.I(m.skinnedGeometry.vertices.empty() ? 0 : int32_t(objects.back()), "LAYER.skinned1");
    out.I(0, "LAYER.rigid2");
    out.I(0, "LAYER.skinned2");
    // The 16-byte record list and its terminator.
    at.records = here();
    // The loop runs once more than the count, for the terminator, whose last byte is 255. The
    // other records name the joints 0, 1, 2 and so on, starting over at the joint count; a model
    // without joints takes the remainder by 1 instead of 0.
    for (int r = 0; r <= m.records; ++r) {
        out.Zero(12);
        out.Zero(3);
        out.s.push_back(r == m.records ? char(255) : char(r % (m.joints ? m.joints : 1)));
    }
    // Texture-animation sets and their ids.
    std::vector<uint32_t> ids;
    // The ids go out before the records, so that each record can hold the offset of its own list.
    for (auto& t : m.texAnims) {
        ids.push_back(here());
        out.Raw(t.ids.data(), t.ids.size() * 2);
        out.Pad4();
    }
    if (!m.texAnims.empty()) {
        at.texAnims = here();
        for (size_t i = 0; i < m.texAnims.size(); ++i) {
            const FixtureTexAnim& t = m.texAnims[i];
            out.Zero(8);
            out.I(int32_t(ids[i]), "TAS", int(i), "ids");
            out.Mark("TAS", int(i), "count");
            out.U16(uint16_t(t.ids.size()));
            out.U16(0);
            out.I(t.material, "TAS", int(i), "material");
            out.I(0);
            out.I(int32_t(name[t.name]), "TAS", int(i), "name");
            out.I(int32_t(name[t.script]), "TAS", int(i), "script");
        }
    }
    // Vertex data.
    if (ghg) {
        std::string vertices;
        std::vector<int32_t> sizes;
        for (auto* g : geometries) {
            sizes.push_back(int32_t(g->vertices.size() * 36));
            vertices.append(reinterpret_cast<const char*>(g->vertices.data()), g->vertices.size() * 36);
        }
        const int32_t n = int32_t(sizes.size());
        const int32_t ibytes = int32_t(allIndices.size() * 2);
        at.vertexBlock = here();
        // Two words, the second leading to the buffer block just behind them. Within that block
        // the table and data offsets count from its own start, not the image's, and the entry
        // offsets from the start of the vertex data. With two geometries the index entry is at 60
        // and the vertex data at 72.
        out.I(0);
        out.I(int32_t(at.vertexBlock + 8), "PAIR.buffers");
        const int32_t vtable = 36, itable = 36 + 12 * n, vdata = itable + 12;
        out.I(n, "VBIB.vertexEntries");
        out.I(1, "VBIB.indexEntries");
        out.I(0);
        out.I(vtable, "VBIB.vertexTable");
        out.I(vdata, "VBIB.vertexData");
        out.I(0);
        out.I(itable, "VBIB.indexTable");
        out.I(vdata + int32_t(vertices.size()), "VBIB.indexData");
        out.I(0);
        int32_t offset = 0;
        for (int e = 0; e < n; ++e) {
            out.I(sizes[e], "VBIB", e, "size");
            out.I(0);
            out.I(offset, "VBIB", e, "offset");
            offset += sizes[e];
        }
        out.I(ibytes, "VBIB.indexSize");
        out.I(0);
        out.I(0, "VBIB.indexOffset");
        out.s += vertices;
        out.Raw(allIndices.data(), allIndices.size() * 2);
        out.Pad4();
    } else {
        at.vertexBlock = here();
        VertexBlock(out, geometries);
    }
    return at;
}

// Writes 44 bytes that both model formats hold: WriteGhg puts them into its header, WriteHgp
// copies them into the model record. Both rely on that length.
void ModelValues(Out& out, const FixtureModel& m) {
    out.I(0);
    out.I(0);
    out.Raw(m.boxMin, 12);
    out.Raw(m.boxMax, 12);
    out.Zero(12);
}

}  // namespace

FixtureFile WriteGhg(const FixtureModel& m) {
    FixtureFile file;
    Out out;
    out.fields = &file.fields;
    // The header's 144 bytes are reserved first, so the offsets from ModelBody count from the
    // image start and need no correction. The header is built once they are known and copied over
    // the zeros; its writes must add up to 144 bytes.
    out.Zero(144);
    const ModelOffsets at = ModelBody(out, m, true);
    Out head;
    head.fields = &file.fields;
    head.I(int32_t(out.Size()), "HDR.length");
    head.I(m.version, "HDR.version");
    head.I(0);
    head.I(int32_t(at.vertexBlock), "HDR.buffers");
    head.I(int32_t(m.materials.size()), "HDR.materialCount");
    head.I(int32_t(at.materials), "HDR.materials");
    head.I(m.joints, "HDR.jointCount");
    head.I(int32_t(at.joints), "HDR.joints");
    head.I(int32_t(at.bind), "HDR.bind");
    head.I(int32_t(at.table2), "HDR.table2");
    head.Zero(24);
    head.I(int32_t(m.locatorJoints.size()), "HDR.locatorCount");
    head.I(int32_t(at.locators), "HDR.locators");
    head.I(1, "HDR.layerCount");
    head.I(int32_t(at.layers), "HDR.layers");
    head.I(int32_t(at.records), "HDR.records");
    ModelValues(head, m);
    head.I(0, "HDR.entryTable");
    head.I(0);
    head.I(int32_t(m.texAnims.size()), "HDR.texAnimCount");
    head.I(int32_t(at.texAnims), "HDR.texAnims");
    memcpy(&out.s[0], head.s.data(), 144);
    file.bytes = out.s;
    return file;
}

FixtureFile WriteHgp(const FixtureModel& m) {
    FixtureFile file;
    Out out;
    out.fields = &file.fields;
    out.origin = 48;
    out.Zero(4);  // offset 0 is null
    const ModelOffsets at = ModelBody(out, m, false);
    // The record comes last, after the parts it leads to. Its field places are taken from ZeHGobj,
    // so it follows the engine's struct. Offsets stored in it count from the data start, while the
    // named places in file.fields add the 48 bytes of header.
    const uint32_t record = uint32_t(out.Size());
    uint8_t r[180] = {};
    auto put = [&](size_t field, uint32_t value, const char* fieldName) {
        memcpy(r + field, &value, 4);
        file.fields[fieldName] = 48 + record + field;
    };
    put(offsetof(ZeHGobj, joints), at.joints, "REC.joints");
    put(offsetof(ZeHGobj, bindMatrices), at.bind, "REC.bind");
    put(offsetof(ZeHGobj, jointTable2), at.table2, "REC.table2");
    put(offsetof(ZeHGobj, layers), at.layers, "REC.layers");
    put(offsetof(ZeHGobj, locators80), at.locators, "REC.locators");
    put(offsetof(ZeHGobj, locators), at.records, "REC.records");
    put(offsetof(ZeHGobj, texAnimCount), uint32_t(m.texAnims.size()), "REC.texAnimCount");
    put(offsetof(ZeHGobj, texAnimRecords), at.texAnims, "REC.texAnims");
    put(offsetof(ZeHGobj, one), 1, "REC.one");
    // The counts are single bytes, so more than 255 joints or locators would wrap.
    r[offsetof(ZeHGobj, jointCount)] = uint8_t(m.joints);
    r[offsetof(ZeHGobj, layerCount)] = 1;
    r[offsetof(ZeHGobj, locatorCount80)] = uint8_t(m.locatorJoints.size());
    file.fields["REC.counts"] = 48 + record + offsetof(ZeHGobj, jointCount);
    Out values;
    ModelValues(values, m);
    memcpy(r + offsetof(ZeHGobj, copiedValues), values.s.data(), 44);
    out.Raw(r, 180);
    Out head;
    head.fields = &file.fields;
    head.I(0);
    head.I(int32_t(at.names), "HGP.names");
    head.I(int32_t(at.textures), "HGP.textures");
    head.I(int32_t(at.materials), "HGP.materials");
    head.I(0);
    head.I(int32_t(at.vertexBlock), "HGP.vertices");
    head.I(int32_t(record), "HGP.record");
    head.Zero(20);
    // The header goes in front at the very end. Its own fields were recorded without an origin,
    // and those of out with 48 added, so both are right in the joined file.
    file.bytes = head.s + out.s;
    return file;
}

// ---------------------------------------------------------------------------------------------------
// ".zep": a 64-byte header of offsets, then the records with every reference an offset from the data
// start (the byte after the header); one vertex entry per mesh geometry, each primitive block with its
// own index array.

FixtureFile WriteZep(const FixtureScene& scene) {
    FixtureFile file;
    Out out;
    out.fields = scene.fieldNames ? &file.fields : nullptr;
    out.origin = 64;
    out.Zero(4);  // offset 0 is null
    auto here = [&] { return uint32_t(out.Size()); };
    // h holds the 16 words of the header and record the scene record. Both are filled while the
    // parts are written and go out at the end; an offset that is not set stays 0, for a part the
    // scene lacks.
    int32_t h[16] = {};
    uint8_t record[480] = {};
    auto put = [&](size_t field, uint32_t value, const std::string& name) {
        memcpy(record + field, &value, 4);
        // The record's place is not known yet, so the field's offset is kept counted down from the
        // largest size_t, where no real place lies, and is turned into a file offset at the end.
        // An empty name records nothing.
        if (!name.empty()) file.fields[name] = size_t(-1) - field;  // placed once the record is written
    };
    Names names;
    // Instance names are not entered, as this format's instance records have no place for them.
    for (auto& t : scene.texAnims) names.Of(t.name), names.Of(t.script);
    for (auto& s : scene.specials) names.Of(s.name);
    for (auto& s : scene.splines) names.Of(s.name);
    h[1] = int32_t(here());
    const uint32_t nameBase = here();
    out.s += names.table;
    out.Pad4();
    if (!scene.textureColours.empty()) {
        h[2] = int32_t(here());
        out.Mark("ZEP.textures");
        out.s += TextureBlock(scene.textureColours, {});
    }
    std::vector<uint32_t> materials;
    for (size_t i = 0; i < scene.materials.size(); ++i) {
        materials.push_back(here());
        Material(out, scene.materials[i], int(i));
    }
    if (!materials.empty()) {
        h[3] = int32_t(here());
        out.I(int32_t(materials.size()), "MTL.count");
        for (size_t i = 0; i < materials.size(); ++i) out.I(int32_t(materials[i]), "MTL", int(i), "offset");
    }
    // The vertex block: an entry per mesh geometry.
    std::vector<const FixtureGeometry*> geometries;
    // The same walk, objects of kind 0 in order, hands out the entry numbers in the object loop
    // below. Another order here would give geometries the wrong vertices.
    for (auto& o : scene.objects)
        if (o.kind == 0)
            for (auto& g : o.geometries) geometries.push_back(&g);
    if (!geometries.empty()) {
        h[5] = int32_t(here());
        VertexBlock(out, geometries);
    }
    // Objects: the record, then its geometries (each with its block and indices) or face-on parts.
    std::vector<uint32_t> objects;
    std::vector<size_t> lodSlots;
    int entry = 0;
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        const FixtureObject& o = scene.objects[i];
        const std::string name = "OBJ[" + std::to_string(i) + "]";
        const uint32_t object = here();
        objects.push_back(object);
        out.Zero(8);
        out.I(o.kind, (name + ".kind").c_str());
        const uint32_t first = object + 112;
        out.I(o.kind == 0 && !o.geometries.empty() ? int32_t(first) : 0, (name + ".geoms").c_str());
        out.I(o.kind != 0 && !o.faceOns.empty() ? int32_t(first) : 0, (name + ".faceOns").c_str());
        // radius gathers the square of the box's half diagonal, hence the square roots below. Half
        // sizes of 1, 1 and 0 give 2, and so a radius of about 1.414.
        float centre[3], radius = 0.0f;
        for (int a = 0; a < 3; ++a) {
            centre[a] = 0.5f * (o.boxMin[a] + o.boxMax[a]);
            const float half = 0.5f * (o.boxMax[a] - o.boxMin[a]);
            radius += half * half;
        }
        out.F(std::sqrt(radius));
        out.F(radius);
        out.Raw(o.boxMin, 12);
        out.Raw(o.boxMax, 12);
        out.Raw(centre, 12);
        out.F(std::sqrt(radius));
        out.F(radius);
        out.I(int32_t(o.flags), (name + ".flags").c_str());
        // The following object's offset is not known yet, so the slot's place is kept and filled
        // after the loop for objects with flag 2. The last object has none after it and keeps 0.
        lodSlots.push_back(out.Size());
        out.I(0, (name + ".nextLod").c_str());
        out.F(o.lodDistance);
        out.F(o.lodDistance * o.lodDistance);
        out.Zero(24);
        if (o.kind == 0) {
            for (size_t k = 0; k < o.geometries.size(); ++k) {
                const FixtureGeometry& g = o.geometries[k];
                const std::string gname = name + ".geom[" + std::to_string(k) + "]";
                const uint32_t geometry = here();
                // Rounded up to 4 as Pad4 will do, because next must be exactly where the
                // following geometry lands. With 3 indices the array takes 8 bytes and next is
                // geometry + 160. The last geometry ends the chain with 0.
                const uint32_t indexBytes = uint32_t((g.indices.size() * 2 + 3) & ~size_t(3));
                const uint32_t next = k + 1 < o.geometries.size() ? geometry + 72 + 80 + indexBytes : 0;
                Geometry(out, g, next, uint32_t(++entry), geometry + 72, gname);
                Prim(out, g, 0, 0, 0, geometry + 152, gname + ".prim");
                out.Raw(g.indices.data(), g.indices.size() * 2);
                out.Pad4();
            }
        } else {
            for (size_t k = 0; k < o.faceOns.size(); ++k) {
                const std::string pname = name + ".part[" + std::to_string(k) + "]";
                const uint32_t part = here();
                // With 2 items the next part is 28 + 48 = 76 bytes on. The last part ends the
                // chain with 0.
                const uint32_t next = k + 1 < o.faceOns.size() ? part + 28 + 24 * uint32_t(o.faceOns[k].items) : 0;
                out.I(int32_t(next));
                out.I(0);
                out.I(o.faceOns[k].material, (pname + ".material").c_str());
                out.I(0);
                out.I(int32_t(part + 28), (pname + ".itemsAt").c_str());
                out.I(o.faceOns[k].items, (pname + ".items").c_str());
                out.I(0);
                for (int it = 0; it < o.faceOns[k].items; ++it) {
                    out.F(float(it));
                    out.F(0.0f);
                    out.F(0.0f);
                    out.F(1.0f);
                    out.F(1.0f);
                    out.I(-1);
                }
            }
        }
    }
    // A level-of-detail member leads to the object after it.
    for (size_t i = 0; i + 1 < scene.objects.size(); ++i)
        if (scene.objects[i].flags & 2) out.Put32(lodSlots[i], int32_t(objects[i + 1]));
    if (!objects.empty()) {
        put(offsetof(ZeGScn, objects), here(), "REC.objects");
        for (size_t i = 0; i < objects.size(); ++i) out.I(int32_t(objects[i]), "OBJTABLE", int(i), "offset");
    }
    put(offsetof(ZeGScn, objectCount), uint32_t(objects.size()), "REC.objectCount");
    // Instances and specials.
    const uint32_t instances = here();
    if (!scene.instances.empty()) {
        h[7] = int32_t(instances);
        for (size_t i = 0; i < scene.instances.size(); ++i) {
            Matrix(out, scene.instances[i].translate);
            out.Mark("INST", int(i), "object");
            out.U16(uint16_t(scene.instances[i].object));
            out.U16(0);
            out.I(int32_t(scene.instances[i].flags), "INST", int(i), "flags");
            out.I(0, "INST", int(i), "override");
            out.I(0);
        }
    }
    put(offsetof(ZeGScn, instanceCount), uint32_t(scene.instances.size()), "REC.instanceCount");
    if (!scene.specials.empty()) {
        h[9] = int32_t(here());
        for (size_t i = 0; i < scene.specials.size(); ++i) {
            Matrix(out, scene.specials[i].translate);
            // A special leads to the instance record itself, not to its index. Records are 80
            // bytes each, so instance 2 is 160 bytes past the first. The index is not checked
            // against the list.
            out.I(int32_t(instances + 80 * uint32_t(scene.specials[i].instance)), "SPEC", int(i), "instance");
            out.I(int32_t(nameBase + uint32_t(names.Of(scene.specials[i].name))), "SPEC", int(i), "name");
            out.Zero(8);
        }
    }
    put(offsetof(ZeGScn, specialCount), uint32_t(scene.specials.size()), "REC.specialCount");
    // Splines: the records, then each one's points.
    if (!scene.splines.empty()) {
        const uint32_t splines = here();
        put(offsetof(ZeGScn, splines), splines, "REC.splines");
        // The points follow the whole table of 12-byte records, so with two splines they start 24
        // bytes past the table's start. Each spline then moves on by the bytes of its own points,
        // in the order in which the loop below writes them.
        uint32_t points = splines + 12 * uint32_t(scene.splines.size());
        for (size_t i = 0; i < scene.splines.size(); ++i) {
            const FixtureSpline& s = scene.splines[i];
            out.Mark("SPL", int(i), "count");
            out.U16(uint16_t(s.points.size() / 3));
            out.U16(12);
            out.I(int32_t(nameBase + uint32_t(names.Of(s.name))), "SPL", int(i), "name");
            out.I(int32_t(points), "SPL", int(i), "points");
            points += uint32_t(s.points.size() * 4);
        }
        for (auto& s : scene.splines) out.Raw(s.points.data(), s.points.size() * 4);
    }
    put(offsetof(ZeGScn, splineCount), uint32_t(scene.splines.size()), "REC.splineCount");
    // The animation library: a table of clip offsets, then the clips.
    if (scene.clips > 0) {
        const uint32_t table = here();
        put(offsetof(ZeGScn, animLibrary), table, "REC.animLibrary");
        out.Zero(4 * size_t(scene.clips));
        for (int c = 0; c < scene.clips; ++c) {
            // Clip offsets count from the data start, as do those AnimClip writes inside the clip;
            // the named place adds the 64 bytes of header. That name is recorded even without
            // fieldNames.
            const int32_t clip = int32_t(here());
            out.Put32(table + 4 * c, clip);
            file.fields[N("ALIB", c, "offset")] = 64 + table + 4 * c;
            AnimClip(out, clip, c, ClipShapeOf(scene, c), ClipOrigin(scene, c));
        }
    }
    put(offsetof(ZeGScn, animCount), uint32_t(scene.clips > 0 ? scene.clips : 0), "REC.animCount");
    put(offsetof(ZeGScn, count80), 0, "REC.count80");  // no array at header index 8 ("HDR.array")
    // Bounds, portals, texture-animation sets.
    if (scene.bounds > 0) {
        const size_t bounds = offsetof(ZeGScn, bounds);
        put(bounds, uint32_t(scene.bounds), "REC.boundCount");
        put(bounds + 8, here(), "REC.spheres");
        out.Zero(16 * size_t(scene.bounds));
        put(bounds + 12, here(), "REC.boxes");
        out.Zero(32 * size_t(scene.bounds));
    }
    if (scene.portals.present) {
        uint32_t at[6];
        PortalArrays(out, scene.portals, true, at);
        const auto& r = scene.portals.roomInstances;
        const int32_t counts[6] = {1, 2, int32_t(r[0].size() + r[1].size()), 2, 4, 2};
        const size_t set = offsetof(ZeGScn, portals);
        // Six pairs of count and offset, 8 bytes each, for the arrays A to F. Here an array is
        // found by its offset, so the order in which PortalArrays wrote them does not matter.
        for (int i = 0; i < 6; ++i) {
            put(set + 8 * i, uint32_t(counts[i]), "REC.portalCount" + std::to_string(i));
            put(set + 8 * i + 4, at[i], "REC.portalArray" + std::to_string(i));
        }
        put(set + offsetof(ZeGScnPortalSet, constant256), 256, "");
        put(set + offsetof(ZeGScnPortalSet, version), 1, "REC.portalVersion");
    }
    if (!scene.texAnims.empty()) {
        put(offsetof(ZeGScn, texAnimCount), uint32_t(scene.texAnims.size()), "REC.texAnimCount");
        put(offsetof(ZeGScn, texAnims), here(), "REC.texAnims");
        // start is an index into the one id array whose offset goes into the scene record, so the
        // sets and their ids must be written in the same order.
        int start = 0;
        for (size_t i = 0; i < scene.texAnims.size(); ++i) {
            const FixtureTexAnim& t = scene.texAnims[i];
            out.Zero(8);
            out.I(start, "TAS", int(i), "start");
            out.Mark("TAS", int(i), "count");
            out.U16(uint16_t(t.ids.size()));
            out.U16(0);
            out.I(t.material, "TAS", int(i), "material");
            out.I(0);
            out.I(names.Of(t.name), "TAS", int(i), "name");
            out.I(names.Of(t.script), "TAS", int(i), "script");
            start += int(t.ids.size());
        }
        put(offsetof(ZeGScn, texAnimIds), here(), "REC.texAnimIds");
        for (auto& t : scene.texAnims) out.Raw(t.ids.data(), t.ids.size() * 2);
        out.Pad4();
    }
    // The scene record, then the header.
    h[6] = int32_t(here());
    // The record will land at the present end, so this must run before it is appended. size_t(-1)
    // - at gives back the field's offset: a field at 16, with the record at 2000 from the data
    // start, is at 2080 in the file. The limit of 480, the record's size, picks out the places
    // that put counted down.
    for (auto& [name, at] : file.fields)
        if (name.rfind("REC.", 0) == 0 && at > size_t(-1) - 480) at = 64 + here() + (size_t(-1) - at);
    out.Raw(record, 480);
    std::string head(64, '\0');
    memcpy(&head[0], h, 64);
    const char* headerNames[] = {"HDR.record0",  "HDR.names", "HDR.textures",  "HDR.materials", nullptr,
                                 "HDR.vertices", "HDR.scene", "HDR.instances", "HDR.array",     "HDR.specials"};
    // Header word i is at byte 4 * i; word 4 has no name and is skipped. These names too are
    // recorded whether or not fieldNames is set.
    for (int i = 0; i < 10; ++i)
        if (headerNames[i]) file.fields[headerNames[i]] = size_t(4 * i);
    file.bytes = head + out.s;
    return file;
}
