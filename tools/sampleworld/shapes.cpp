/*
 * Builds simple solids as lists of four-cornered faces and turns such a list into triangles to
 * draw or into collision faces. The order of a face's corners carries its direction: drawing,
 * shading and collision all depend on it, so a builder that winds a face wrongly spoils all three.
 * Shading rewrites the colours in the list, so it has to come before the geometry is made. Two
 * small textures, the camera rail's splines and the placing of objects in a scene complete the
 * set.
 */
#include "sampleworld/shapes.h"

#include <cmath>

#include "support/images.h"

namespace {

ZeVec3 Sub(ZeVec3 a, ZeVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The cross product of the two edges leaving corner 0; corner 3 is taken to lie in the same plane.
// For corners (0,0,0), (0,0,1), (1,0,1) the edges are (0,0,1) and (1,0,1), which gives (0,1,0),
// straight up. The first three corners must not lie on one line.
ZeVec3 Normal(const ShapeFace& face) {
    const ZeVec3 u = Sub(face.corners[1], face.corners[0]);
    const ZeVec3 v = Sub(face.corners[2], face.corners[0]);
    ZeVec3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Without this test a face of no area would divide by zero; it keeps a zero normal instead.
    if (length > 0.0f) n = {n.x / length, n.y / length, n.z / length};
    return n;
}

}  // namespace

// lo must be below hi on each axis: swapping the two on one axis mirrors the box and turns its
// faces inward.
std::vector<ShapeFace> ShapeBox(ZeVec3 lo, ZeVec3 hi, uint32_t colour, float repeat, bool bottom) {
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    std::vector<ShapeFace> faces = {
        {{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, colour, repeat},  // top
        {{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, colour, repeat},  // -z
        {{{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}}, colour, repeat},  // +z
        {{{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}}, colour, repeat},  // -x
        {{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, colour, repeat},  // +x
    };
    if (bottom) faces.push_back({{{x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}}, colour, repeat});
    return faces;
}

std::vector<ShapeFace> ShapeBall(float radius, int rings, int segments, uint32_t colour) {
    const float pi = 3.14159265f;
    // Ring 0 is the pole at +y and ring number rings the one at -y; with 4 rings, ring 2 is the
    // equator.
    auto at = [&](int ring, int segment) {
        const float down = pi * float(ring) / float(rings), round = 2.0f * pi * float(segment) / float(segments);
        return ZeVec3{radius * std::sin(down) * std::cos(round), radius * std::cos(down),
                      radius * std::sin(down) * std::sin(round)};
    };
    std::vector<ShapeFace> faces;
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            // At a pole two corners coincide, so one of the quad's two triangles has no area and
            // the other fills the facet.
            ShapeFace face{{at(ring, segment), at(ring, segment + 1), at(ring + 1, segment + 1), at(ring + 1, segment)},
                           colour,
                           1.0f};
            // The top ring's faces meet at the pole: start them past it, so that their normal is sound.
            if (ring == 0) face = {{face.corners[1], face.corners[2], face.corners[3], face.corners[0]}, colour, 1.0f};
            faces.push_back(face);
        }
    return faces;
}

// The light vector may have any length but zero, as the dot product is divided by it. Ambient
// belongs between 0 and 1, so that no channel outgrows its 8 bits. With ambient 0.25 and a facing
// of 0.5 the shade is 0.25 + 0.75 * 0.5 = 0.625, and a channel of 200 becomes 125. A second call
// darkens the already shaded colours again.
void ShapeShade(std::vector<ShapeFace>* faces, ZeVec3 towardLight, float ambient) {
    const float length =
        std::sqrt(towardLight.x * towardLight.x + towardLight.y * towardLight.y + towardLight.z * towardLight.z);
    for (ShapeFace& face : *faces) {
        const ZeVec3 n = Normal(face);
        const float facing = (n.x * towardLight.x + n.y * towardLight.y + n.z * towardLight.z) / length;
        const float shade = ambient + (1.0f - ambient) * (facing > 0.0f ? facing : 0.0f);
        // Alpha is kept as it is; only the three lower channels are shaded.
        uint32_t colour = face.colour & 0xFF000000u;
        for (int shift : {16, 8, 0}) colour |= uint32_t(float(face.colour >> shift & 0xFF) * shade + 0.5f) << shift;
        face.colour = colour;
    }
}

std::vector<ShapeFace> ShapeWallsRound(float floorHalf, float thickness, float height, float repeat, bool bottom) {
    const float f = floorHalf, t = thickness;
    std::vector<ShapeFace> faces;
    // The two walls along x take in the corners and the two along z fit between them, so no boxes
    // overlap. With floorHalf 10 and thickness 1, the first spans x -11 to 11 and the third only z
    // -10 to 10.
    for (const auto& box : {ShapeBox({-f - t, 0.0f, -f - t}, {f + t, height, -f}, 0xFFFFFFFF, repeat, bottom),
                            ShapeBox({-f - t, 0.0f, f}, {f + t, height, f + t}, 0xFFFFFFFF, repeat, bottom),
                            ShapeBox({-f - t, 0.0f, -f}, {-f, height, f}, 0xFFFFFFFF, repeat, bottom),
                            ShapeBox({f, 0.0f, -f}, {f + t, height, f}, 0xFFFFFFFF, repeat, bottom)})
        faces.insert(faces.end(), box.begin(), box.end());
    return faces;
}

// Faces up only while x0 < x1 and z0 < z1.
ShapeFace ShapeFloor(float x0, float z0, float x1, float z1, float y, uint32_t colour, float repeat) {
    return {{{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}}, colour, repeat};
}

// Only the sloping face is made, with no sides or underside. A rise of 2 over a run of 4 gives the
// normal (0, 0.89, -0.45), leaning back toward the low end.
ShapeFace ShapeRamp(float x0, float z0, float y0, float x1, float z1, float y1, uint32_t colour) {
    return {{{x0, y0, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z0}}, colour, 1.0f};
}

std::string ShapeCheckerDds(uint32_t light, uint32_t dark) {
    std::string texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Each quotient is 0 or 1, and they differ in the dark squares: texel (9, 3) gives 1
            // and 0, so dark, while (9, 9) gives 1 and 1, so light.
            const uint32_t c = ((x / 8) ^ (y / 8)) ? dark : light;
            texels.append(reinterpret_cast<const char*>(&c), 4);
        }
    return BuildDds(16, 16, 1, "A8R8G8B8", false, texels);
}

std::string ShapeRippleDds() {
    std::string texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Doubling the coordinates puts the centre between texels 3 and 4 without fractions.
            // Texel (6, 3) gives 5 and -1, so r = 26 and it is on the ring; (7, 3) gives r = 50
            // and stays clear, as does the whole border.
            const int dx = 2 * x - 7, dy = 2 * y - 7, r = dx * dx + dy * dy;
            const uint32_t c = r > 25 && r < 49 ? 0xC0E0F0FF : 0x00000000;
            texels.append(reinterpret_cast<const char*>(&c), 4);
        }
    return BuildDds(8, 8, 1, "A8R8G8B8", false, texels);
}

// Faces share no vertices, so each keeps its own flat normal and colour. Indices are 16-bit, which
// limits one geometry to 16384 faces.
FixtureGeometry ShapeGeometry(const std::vector<ShapeFace>& faces, int material) {
    FixtureGeometry geometry;
    geometry.material = material;
    geometry.kind = 2;
    // Corner 0 is the texture's bottom left and corner 1 its top left, so pictures stand upright
    // on a box's sides. The same repeat applies both ways, so a long face stretches its texture.
    static const float U[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    static const float V[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (const ShapeFace& face : faces) {
        const ZeVec3 n = Normal(face);
        const uint16_t first = static_cast<uint16_t>(geometry.vertices.size());
        for (int i = 0; i < 4; ++i) {
            const ZeVec3& c = face.corners[i];
            geometry.vertices.push_back(
                {c.x, c.y, c.z, n.x, n.y, n.z, face.colour, U[i] * face.repeat, V[i] * face.repeat});
        }
        // Two triangles split the quad from corner 0 to corner 2; the second face's indices are 4,
        // 5, 6, 4, 6, 7.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) geometry.indices.push_back(static_cast<uint16_t>(first + i));
    }
    return geometry;
}

// Gives one collision face for each drawn one, in the same order; colour and repeat are dropped.
std::vector<TerFace> ShapeTerrain(const std::vector<ShapeFace>& faces, ZeVec3 origin) {
    std::vector<TerFace> out;
    for (const ShapeFace& face : faces) {
        ZeVec3 c[4];
        for (int i = 0; i < 4; ++i) c[i] = Sub(face.corners[i], origin);
        // The terrain turns its faces the other way round: reversed corners face the same side.
        out.push_back(TerQuad(c[0], c[3], c[2], c[1]));
    }
    return out;
}

FixtureObject ShapeObject(const std::vector<ShapeFace>& faces, int material) {
    FixtureObject object;
    object.geometries = {ShapeGeometry(faces, material)};
    // The box starts inside out so that the first corner sets both ends. An empty list would leave
    // it so.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const ShapeFace& face : faces)
        for (const ZeVec3& c : face.corners) {
            const float v[3] = {c.x, c.y, c.z};
            for (int i = 0; i < 3; ++i) {
                if (v[i] < lo[i]) lo[i] = v[i];
                if (v[i] > hi[i]) hi[i] = v[i];
            }
        }
    for (int i = 0; i < 3; ++i) {
        object.boxMin[i] = lo[i];
        object.boxMax[i] = hi[i];
    }
    return object;
}

// Point i of each spline belongs to the same step of the rail, the camera's being cameraBack
// behind the tube's. With startZ -10, step 5 and cameraBack 4, the tube's points lie at z -10, -5,
// 0 and the camera's at -14, -9, -4.
std::vector<FixtureSpline> ShapeRailSplines(const ShapeRail& rail) {
    std::vector<FixtureSpline> splines;
    auto line = [&](const char* name, float x, float y, float back) {
        FixtureSpline spline{name, {}};
        for (int i = 0; i < rail.points; ++i)
            spline.points.insert(spline.points.end(), {x, y, rail.startZ + float(i) * rail.step - back});
        splines.push_back(spline);
    };
    line("sock_cam_00", 0.0f, rail.cameraHeight, rail.cameraBack);
    line("sock_a_00", -rail.halfWidth, rail.top, 0.0f);
    line("sock_b_00", rail.halfWidth, rail.top, 0.0f);
    line("sock_c_00", rail.halfWidth, rail.bottom, 0.0f);
    line("sock_d_00", -rail.halfWidth, rail.bottom, 0.0f);
    return splines;
}

std::string ShapeTerrainFile(const std::vector<std::vector<ShapeFace>>& shapes) {
    std::vector<TerFace> faces;
    for (const std::vector<ShapeFace>& shape : shapes)
        for (const TerFace& face : ShapeTerrain(shape)) faces.push_back(face);
    // All the shapes go into a single group, and the piece stands at the origin, so their
    // coordinates are kept unchanged.
    TerGroup group(faces.begin(), faces.end());
    return TerFileBuilder().Piece(0, {0.0f, 0.0f, 0.0f}, {group}).Build();
}

// The special refers to its instance by index, so the instance is added first, and the scene's
// instances must not be reordered afterwards. The position is copied into both: moving one later
// does not move the other.
int ShapePlace(FixtureScene* scene, int object, ZeVec3 at, const char* name, bool special) {
    scene->instances.push_back({{at.x, at.y, at.z}, object, 0x5, name});
    const int instance = int(scene->instances.size()) - 1;
    if (!special) return instance;
    FixtureSpecial mark;
    mark.instance = instance;
    mark.name = name;
    mark.translate[0] = at.x;
    mark.translate[1] = at.y;
    mark.translate[2] = at.z;
    scene->specials.push_back(mark);
    return instance;
}
