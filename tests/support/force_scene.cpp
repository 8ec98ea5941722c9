/*
 * Turns a list of named pieces into a fixture scene, and makes the list records that go with such
 * pieces. Each scene gets all the box objects, used or not, in the order of the box enum, so a
 * piece's box value serves directly as its object index.
 */
#include "support/force_scene.h"

FixtureScene ForceScene(const std::vector<ForcePiece>& pieces) {
    FixtureScene s;
    s.materials = {{-1, 0, 0, 0}};
    for (float height : kForceBoxHeights) {
        FixtureObject box;
        FixtureGeometry g;
        g.vertices = {{-0.5f, 0, 0}, {-0.5f, height, 0}, {0.5f, 0, 0}, {0.5f, height, 0}};
        g.indices = {0, 1, 2, 3};
        box.geometries = {g};
        box.boxMin[0] = box.boxMin[2] = -0.5f;
        box.boxMax[0] = box.boxMax[2] = 0.5f;
        box.boxMin[1] = 0.0f;
        box.boxMax[1] = height;
        s.objects.push_back(box);
    }
    s.clips = 1;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const ForcePiece& p = pieces[i];
        // A hidden piece lacks only flag bit 0; it keeps its instance and special, so the indices
        // stay in step.
        s.instances.push_back({{p.x, p.y, p.z}, p.box, p.shown ? 0x5u : 0x4u, p.name});
        s.specials.push_back({int(i), p.name, {p.x, p.y, p.z}});
        if (p.animated) s.instanceAnims.push_back({int(i), 0, 0x0, 1.0f, 0.0f});
    }
    return s;
}

SpecialListEntry ForceEntry(const std::string& name, int type, int value, float returnTime, uint8_t flagsB,
                            uint8_t flagsC) {
    SpecialListEntry e;
    e.name = name;
    e.type = type;
    e.value = value;
    e.times[1] = 0.5f;
    e.times[2] = returnTime;
    // For example, flagsB 0x28 sets flagB3 and flagsB45[1] and leaves flagsB67[1] at 0.
    e.flagB3 = (flagsB >> 3) & 1;
    e.flagsB45[1] = (flagsB >> 5) & 1;
    e.flagsB67[1] = (flagsB >> 7) & 1;
    for (int bit = 0; bit < 4; ++bit) e.flagsC[bit] = (flagsC >> bit) & 1;
    return e;
}
