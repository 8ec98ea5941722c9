/*
 * Lays out binary terrain and spline files as byte strings in memory. The quad, triangle and floor
 * helpers make faces, and the run writer turns them into bytes group by group. The builder keeps
 * one entry per added piece, path or table with its block already serialized; Build joins the
 * blocks and puts the entry table after them. The offset queries sum the same stored block sizes,
 * so they agree with what Build writes. The spline writer is separate and names offsets as it
 * goes.
 */
#include "support/terrain_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/numbered_name.h"

namespace {

// Appends the value's bytes as they lie in memory, so T fixes the field's width. Callers name T,
// as in Put<int16_t>, where the value at hand is wider than the field.
template <class T>
void Put(std::string& out, T value) {
    char bytes[sizeof value];
    memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

ZeVec3 Sub(const ZeVec3& a, const ZeVec3& b) { return ZeVec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

// A zero-length product, from corners that coincide or lie on one line, is returned as it is,
// which avoids dividing by zero.
ZeVec3 UnitCross(const ZeVec3& a, const ZeVec3& b) {
    ZeVec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0) n = ZeVec3{n.x / length, n.y / length, n.z / length};
    return n;
}

void PutFace(std::string& out, const TerFace& face) {
    const int corners = face.single ? 3 : 4;
    float box[6] = {face.corners[0].x, face.corners[0].x, face.corners[0].y,
                    face.corners[0].y, face.corners[0].z, face.corners[0].z};
    for (int c = 1; c < corners; ++c) {
        const ZeVec3& p = face.corners[c];
        box[0] = std::min(box[0], p.x);
        box[1] = std::max(box[1], p.x);
        box[2] = std::min(box[2], p.y);
        box[3] = std::max(box[3], p.y);
        box[4] = std::min(box[4], p.z);
        box[5] = std::max(box[5], p.z);
    }
    for (float v : box) Put(out, v);
    for (int c = 0; c < 4; ++c) {
        // A triangle still fills four corner slots: its third corner is written again, whatever
        // corners[3] holds.
        const ZeVec3& p = face.single && c == 3 ? face.corners[2] : face.corners[c];
        Put(out, p.x);
        Put(out, p.y);
        Put(out, p.z);
    }
    const ZeVec3& c0 = face.corners[0];
    const ZeVec3 n0 = UnitCross(Sub(face.corners[2], c0), Sub(face.corners[1], c0));
    // A triangle's second normal gets a y of 65536, which no unit normal can have, in place of a
    // computed one.
    const ZeVec3 n1 = face.single ? ZeVec3{0, 65536.0f, 0} : UnitCross(Sub(face.corners[3], c0), Sub(face.corners[2], c0));
    for (float v : {n0.x, n0.y, n0.z, n1.x, n1.y, n1.z}) Put(out, v);
    out.push_back(char(face.surface));
    out.push_back(char(face.mask));
    out.push_back(char(face.flags));
    out.push_back(char(face.derived));
}

}  // namespace

TerFace TerQuad(ZeVec3 a, ZeVec3 b, ZeVec3 c, ZeVec3 d) {
    TerFace face;
    face.corners[0] = a;
    face.corners[1] = b;
    face.corners[2] = c;
    face.corners[3] = d;
    return face;
}

TerFace TerTriangle(ZeVec3 a, ZeVec3 b, ZeVec3 c) {
    TerFace face = TerQuad(a, b, c, c);
    face.single = true;
    return face;
}

TerFace TerFloor(float x0, float z0, float x1, float z1, float y) {
    // Going +x first makes the floor face up while x1 > x0 and z1 > z0. From (0, 0) to (2, 3) the
    // first normal's y is 3 * 2 - 2 * 0 = 6 before scaling, so it points up; swapping just one
    // pair of ends turns it down.
    return TerQuad(ZeVec3{x0, y, z0}, ZeVec3{x1, y, z0}, ZeVec3{x1, y, z1}, ZeVec3{x0, y, z1});
}

std::string TerFileBuilder::RunBytes(const TerRun& run) {
    std::string out;
    for (const TerGroup& group : run) {
        // The bounds start inverted so that the first corner sets them; a group without faces
        // writes them as they stand.
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (const TerFace& face : group)
            for (int c = 0; c < (face.single ? 3 : 4); ++c) {
                minX = std::min(minX, face.corners[c].x);
                maxX = std::max(maxX, face.corners[c].x);
                minZ = std::min(minZ, face.corners[c].z);
                maxZ = std::max(maxZ, face.corners[c].z);
            }
        Put<int16_t>(out, 0);
        Put<int16_t>(out, int16_t(group.size()));
        for (float v : {minX, maxX, minZ, maxZ}) Put(out, v);
        for (const TerFace& face : group) PutFace(out, face);
    }
    // A header with -1 where a group has 0 ends the run, filled up to the same 20 bytes.
    Put<int16_t>(out, -1);
    Put<int16_t>(out, 0);
    for (int i = 0; i < 4; ++i) Put(out, 0.0f);
    return out;
}

TerFileBuilder& TerFileBuilder::Piece(int type, ZeVec3 position, const TerRun& run, int code, int32_t pieceFlags,
                                      int16_t keptValue) {
    entries_.push_back(Entry{type, position, code, pieceFlags, keptValue, RunBytes(run)});
    return *this;
}

TerFileBuilder& TerFileBuilder::Path(const std::vector<ZeVec3>& points, uint8_t kind, uint8_t mask) {
    std::string block;
    Put<uint32_t>(block, 0x12345678u);
    Put<uint16_t>(block, uint16_t(points.size()));
    block.push_back(char(kind));
    block.push_back(char(mask));
    for (const ZeVec3& p : points) {
        Put(block, p.x);
        Put(block, p.y);
        Put(block, p.z);
    }
    return Raw(2, block);
}

TerFileBuilder& TerFileBuilder::Models(const std::vector<TerRun>& models) {
    std::string table, runs;
    Put<int32_t>(table, int32_t(models.size()));
    // Offsets count bytes from the start of the block, past the count and one offset per model.
    // With two models the first run is at 12, and if that run is empty (20 bytes) the second is at
    // 32.
    const int start = 4 + 4 * int(models.size());
    for (const TerRun& run : models) {
        Put<int32_t>(table, start + int(runs.size()));
        runs += RunBytes(run);
    }
    return Raw(3, table + runs);
}

TerFileBuilder& TerFileBuilder::Raw(int type, const std::string& block, int code) {
    std::string padded = block;
    // Build stores block sizes and the table's place in 16-bit units, so a block needs an even
    // length: 5 bytes become 6, stored as 3. Piece skips this because its runs are even already.
    if (padded.size() % 2) padded.push_back(0);
    entries_.push_back(Entry{type, ZeVec3{0, 0, 0}, code, 0, 0, padded});
    return *this;
}

TerFileBuilder& TerFileBuilder::FileFlags(int16_t flags) {
    fileFlags_ = flags;
    return *this;
}

// Blocks start after the 4-byte table offset. Adding an entry with a block moves the table, so ask
// once all entries are in.
int TerFileBuilder::TableOffset() const {
    int at = 4;
    for (const Entry& entry : entries_) at += int(entry.block.size());
    return at;
}

int TerFileBuilder::BlockOffset(int entry) const {
    int at = 4;
    for (int i = 0; i < entry; ++i) at += int(entries_[i].block.size());
    return at;
}

std::string TerFileBuilder::Build() const {
    std::string out;
    Put<int32_t>(out, TableOffset() / 2);
    for (const Entry& entry : entries_) out += entry.block;
    Put<int16_t>(out, int16_t(entries_.size()));
    Put<int16_t>(out, fileFlags_);
    // Each record comes to 52 bytes, the stride EntryOffset relies on, so a field resized here
    // must change it there too.
    for (const Entry& entry : entries_) {
        Put<int32_t>(out, int32_t(entry.block.size() / 2));
        Put(out, entry.position.x);
        Put(out, entry.position.y);
        Put(out, entry.position.z);
        Put<int16_t>(out, int16_t(entry.type));
        Put<int16_t>(out, int16_t(entry.code));
        out.append(20, '\0');
        Put<int32_t>(out, entry.pieceFlags);
        out.append(2, '\0');
        Put<int16_t>(out, entry.keptValue);
        out.append(4, '\0');
    }
    return out;
}

FieldFile FspFieldFile(int version, const std::vector<FspSpline>& splines) {
    FieldFile file;
    FieldWriter out(&file);
    out.Mark("version");
    out.Int(version);
    out.Mark("spline count");
    out.Int(int32_t(splines.size()));
    for (size_t i = 0; i < splines.size(); ++i) {
        const FspSpline& spline = splines[i];
        const std::string at = NumberedName("s", i, ".");
        out.Mark(at + "point count");
        // The override changes only the number written; the points that follow stay the real ones,
        // so the two can disagree.
        out.Int(spline.pointCountOverride >= 0 ? spline.pointCountOverride : int32_t(spline.points.size()));
        out.Mark(at + "value");
        out.Float(spline.value);
        out.Mark(at + "kind");
        out.Int(spline.kind);
        if (version >= 2) {
            out.Mark(at + "second");
            out.Float(spline.second);
            out.Mark(at + "int");
            out.Int(spline.configuredInt);
        }
        if (version >= 3) {
            out.Mark(at + "link");
            out.Int(spline.link);
            out.Mark(at + "identifier");
            out.Int(spline.identifier);
        }
        out.Mark(at + "points");
        for (const ZeVec4& p : spline.points) {
            const float values[4] = {p.x, p.y, p.z, p.w};
            out.Floats(values, 4);
        }
    }
    // Totals and cumulative values come after the heads and points of all splines, hence the
    // second pass.
    for (size_t i = 0; i < splines.size(); ++i) {
        const FspSpline& spline = splines[i];
        const std::string at = NumberedName("s", i, ".");
        if (version >= 4) {
            out.Mark(at + "total");
            out.Float(spline.total);
        }
        if (version >= 5) {
            out.Mark(at + "cumulative");
            for (size_t k = 0; k < spline.points.size(); ++k)
                out.Float(k < spline.cumulative.size() ? spline.cumulative[k] : 0.0f);
        }
    }
    out.Mark("end");
    return file;
}

std::string FspFile(int version, const std::vector<FspSpline>& splines) { return FspFieldFile(version, splines).bytes; }

TerGroup TerFloorTiles(float x0, float z0, int count, float side, float y) {
    TerGroup floor;
    // Tile (i, j) lands at index i * count + j. Edges are computed from the origin, not
    // accumulated, so neighbours share exactly the same edge values.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            floor.push_back(TerFloor(x0 + side * i, z0 + side * j, x0 + side * (i + 1), z0 + side * (j + 1), y));
    return floor;
}
