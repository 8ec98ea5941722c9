// The particle lists and PART files the game reads at start-up and with each level: the shared "spark"
// effect, an empty character list, and a level's fountains, bouncing sparks, crate burst and box throwers.
#include "sampleworld/content.h"
#include "support/par_file.h"
#include "support/ptl_file.h"

namespace {

// Sparks that fall onto a plane below their emitter and bounce there.
PtlType BouncingSparks() {
    PtlType type = PtlSparkType("bouncer");
    type.emitShape = 9;  // BounceY
    type.rate = 10;
    type.onTime = 1.0f;
    type.offTime = 0.0f;
    type.life = 2.0f;
    type.gravity = -5.0f;
    type.colour[0] = {0.0f, 64, 160, 255, 0};
    return type;
}

std::string LevelList(const SampleLevelEffectPlaces& places) {
    PtlType fountain = PtlSparkType("spark");
    fountain.onTime = 1.0f;
    fountain.offTime = 1.0f;
    PtlDescription list;
    // The burst of a creature's crate as it lands: its explosion kind and the pieces it throws.
    list.types = {fountain, BouncingSparks(), PtlSparkType("CRATE_POP"), PtlSparkType("CRATE_PART")};
    for (PtlType& type : list.types) type.cutOff = places.reach;
    list.withPlacements = true;
    auto placed = [](const char* type, ZeVec3 at) {
        PtlPlacement placement;
        placement.type = type;
        placement.position[0] = at.x;
        placement.position[1] = at.y;
        placement.position[2] = at.z;
        return placement;
    };
    for (const ZeVec3& at : places.fountains) list.placements.push_back(placed("spark", at));
    for (const ZeVec3& at : places.bouncers) {
        PtlPlacement bounce = placed("bouncer", {at.x, at.y + 1.0f, at.z});
        bounce.planeOffset = bounce.position[1];  // the plane lies this far below the emitter: the floor
        bounce.bounceFactor = 0.5f;
        list.placements.push_back(bounce);
    }
    return PtlWrite(list).bytes;
}

}  // namespace

void SampleEffects(std::vector<SampleWorldFile>* files) {
    PtlDescription general;
    general.types = {PtlSparkType("spark")};
    SampleAdd(files, "stuff/general.ptl", PtlWrite(general).bytes);
    SampleAdd(files, "stuff/char.ptl", PtlWrite(PtlDescription{}).bytes);
    // One PART type without a model and without an emitter: the shared file loads and places nothing.
    ParDescription parts;
    parts.types = {ParBoxType("pebble", 9999)};  // 9999: the instance of no model
    SampleAdd(files, "stuff/general.par", ParWrite(parts).bytes);
}

void SampleLevelEffects(std::vector<SampleWorldFile>* files, const std::string& base, int boxInstance,
                        const SampleLevelEffectPlaces& places) {
    SampleAdd(files, base + ".ptl", LevelList(places));
    // Boxes thrown up twice a second during 1 s on, 1 s off, each living 3 s.
    ParDescription parts;
    parts.types = {ParBoxType("box", int16_t(boxInstance))};
    parts.types[0].flags = 0x10;  // kept off-screen too: the boxes in the air follow the emitter alone
    for (const ZeVec3& at : places.throwers) {
        ParEmitter thrower;
        thrower.type = "box";
        thrower.position[0] = at.x;
        thrower.position[1] = at.y;
        thrower.position[2] = at.z;
        parts.emitters.push_back(thrower);
    }
    SampleAdd(files, base + ".par", ParWrite(parts).bytes);
}
