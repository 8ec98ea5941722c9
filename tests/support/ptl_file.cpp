/*
 * Serialises a PtlDescription into a PtlFile, marking each field's name just before its bytes so
 * tests can find or damage it. Type records come first and have one layout whatever the version;
 * placements follow if asked for, and their fields depend on the version. PtlPlacementSize states
 * the resulting placement size separately, so it has to be kept in step with WritePlacement.
 */
#include "support/ptl_file.h"

#include <cmath>

namespace {

class Writer : public FieldWriter {
public:
    using FieldWriter::FieldWriter;
    // Writes exactly 8 pairs, time then value, 64 bytes in all, so the pointer must lead to at
    // least 8 keys.
    void Keys(const PtlKey* keys) {
        for (int i = 0; i < 8; ++i) Float(keys[i].t), Float(keys[i].value);
    }
    // A fixed name field of 16 bytes, zero-padded (cut to 16).
    void Name(const std::string& text) { Fixed(text, 16); }
};

// The order of the calls is the file layout, so reserved and spare fields must be written too, or
// everything after them would shift. The record's length is not fixed: it grows with the number of
// sounds.
void WriteType(Writer& w, const PtlType& t, const std::string& at) {
    w.Mark(at + "name");
    w.Name(t.name);
    w.Mark(at + "rate");
    w.Short(t.rate);
    w.Mark(at + "budget");
    w.Short(t.budget);
    w.Mark(at + "reserved word");
    w.Int(t.reservedWord);
    w.Mark(at + "on time");
    w.Float(t.onTime);
    w.Mark(at + "random on time");
    w.Float(t.randomOnTime);
    w.Mark(at + "off time");
    w.Float(t.offTime);
    w.Mark(at + "random off time");
    w.Float(t.randomOffTime);
    w.Mark(at + "emit shape");
    w.Byte(t.emitShape);
    w.Mark(at + "motion");
    w.Byte(t.motion);
    w.Mark(at + "render kind");
    w.Byte(t.renderKind);
    w.Mark(at + "reserved byte");
    w.Byte(t.reservedByte);
    w.Mark(at + "reserved float");
    w.Float(t.reservedFloat);
    w.Mark(at + "cut on");
    w.Float(t.cutOn);
    w.Mark(at + "cut off");
    w.Float(t.cutOff);
    w.Mark(at + "draw cut off");
    w.Float(t.drawCutOff);
    w.Mark(at + "sound cut off");
    w.Float(t.soundCutOff);
    w.Mark(at + "camera cut off");
    w.Float(t.cameraCutOff);
    w.Mark(at + "emitter velocity");
    w.Float(t.emitterVelocity);
    w.Mark(at + "emit variation");
    w.Floats(t.emitVariation, 3);
    w.Mark(at + "start vector");
    w.Floats(t.startVector, 3);
    w.Mark(at + "emit point velocity");
    w.Floats(t.emitPointVelocity, 3);
    w.Mark(at + "reserved words");
    for (int32_t word : t.reservedWords) w.Int(word);
    w.Mark(at + "gravity");
    w.Float(t.gravity);
    w.Mark(at + "life");
    w.Float(t.life);
    w.Mark(at + "anim frames");
    w.Value(t.animFrames);
    w.Mark(at + "anim start");
    w.Value(t.animStart);
    w.Mark(at + "anim divisor");
    w.Value(t.animDivisor);
    w.Mark(at + "anim rate");
    w.Float(t.animRate);
    w.Mark(at + "jitter");
    w.Floats(t.jitter, 4);
    w.Mark(at + "colour");
    for (const PtlColourKey& key : t.colour) {
        // A colour key takes 8 bytes, a float time and four single bytes, unlike the float pairs
        // that Keys writes.
        w.Float(key.t);
        w.Byte(key.red), w.Byte(key.green), w.Byte(key.blue), w.Byte(key.spare);
    }
    w.Mark(at + "alpha");
    w.Keys(t.alpha);
    w.Mark(at + "distortion");
    w.Floats(t.distortion, 2);
    w.Mark(at + "min size");
    w.Float(t.minSize);
    w.Mark(at + "max size");
    w.Float(t.maxSize);
    w.Mark(at + "width");
    w.Keys(t.width);
    w.Mark(at + "height");
    w.Keys(t.height);
    w.Mark(at + "min rotation");
    w.Float(t.minRotation);
    w.Mark(at + "max rotation");
    w.Float(t.maxRotation);
    w.Mark(at + "rotation");
    w.Keys(t.rotation);
    w.Mark(at + "spare envelope");
    w.Keys(t.spareEnvelope);
    w.Mark(at + "spare block");
    w.Keys(t.spareBlock);
    w.Mark(at + "texture");
    w.Floats(t.textureRect, 4);
    w.Mark(at + "collision");
    w.Keys(t.collision);
    w.Mark(at + "spheres");
    w.Byte(t.spheres);
    w.Mark(at + "draw flag");
    w.Byte(t.drawFlag);
    w.Mark(at + "damage flags");
    w.Byte(t.damageFlags);
    w.Mark(at + "repeat");
    w.Byte(t.repeat);
    w.Mark(at + "repeat box");
    w.Floats(t.repeatBox, 3);
    w.Mark(at + "torus major");
    w.Float(t.torusMajor);
    w.Mark(at + "torus minor");
    w.Float(t.torusMinor);
    w.Mark(at + "torus life");
    w.Float(t.torusLife);
    w.Mark(at + "major radius");
    w.Keys(t.majorRadius);
    w.Mark(at + "minor radius 1");
    w.Keys(t.minorRadius1);
    w.Mark(at + "minor radius 2");
    w.Keys(t.minorRadius2);
    w.Mark(at + "sound count");
    // The count goes ahead of the list because the list has no end marker. Each sound adds 24
    // bytes (16 of name and two 4-byte words), so with two sounds "ghosts" lies 48 bytes further
    // on than with none.
    w.Int(static_cast<int32_t>(t.sounds.size()));
    for (size_t s = 0; s < t.sounds.size(); ++s) {
        // Sound marks nest under the type's prefix, as in "t0.s1.control".
        const std::string sound = at + "s" + std::to_string(s) + ".";
        w.Mark(sound + "name");
        w.Name(t.sounds[s].name);
        w.Mark(sound + "control");
        w.Int(t.sounds[s].control);
        w.Mark(sound + "spare");
        w.Int(t.sounds[s].spare);
    }
    w.Mark(at + "ghosts");
    w.Int(t.ghosts);
    w.Mark(at + "ghost separation");
    w.Float(t.ghostSeparation);
    w.Mark(at + "star points");
    w.Int(t.starPoints);
    w.Mark(at + "radius ratio");
    w.Float(t.radiusRatio);
    w.Mark(at + "ramp time");
    w.Float(t.rampTime);
    w.Mark(at + "end");
}

// Each version test adds or re-encodes fields at their place within the record, not at its end, so
// the order of these blocks matters. A description field the version has no room for is silently
// left out.
void WritePlacement(Writer& w, const PtlPlacement& p, const std::string& at, int version) {
    w.Mark(at + "position");
    w.Floats(p.position, 3);
    // Both forms take 8 bytes, four shorts or two ints, which is why the record's size does not
    // change at version 7. Before it the emit rotation is dropped.
    if (version >= 7) {
        w.Mark(at + "emit rotation");
        w.Short(p.emitRotation[0]), w.Short(p.emitRotation[1]);
        w.Mark(at + "rotation");
        w.Short(p.rotation[0]), w.Short(p.rotation[1]);
    } else {
        w.Mark(at + "rotation");
        w.Int(p.rotation[0]), w.Int(p.rotation[1]);
    }
    if (version >= 22) {
        w.Mark(at + "rotation extra");
        w.Short(p.rotationExtra);
    }
    if (version >= 34) {
        w.Mark(at + "phase");
        w.Float(p.phase);
    } else if (version >= 8) {
        w.Mark(at + "phase");
        // Versions 8 to 33 hold the phase as a whole number of sixtieths, rounded to the nearest:
        // 0.5 becomes 30 and 0.51 (30.6) becomes 31. From 34 on the float is stored as it is, in
        // the same 4 bytes; below 8 there is no phase.
        w.Int(static_cast<int32_t>(std::lround(p.phase * 60.0f)));
    }
    w.Mark(at + "type");
    w.Name(p.type);
    if (version >= 9) {
        w.Mark(at + "switch type");
        w.Int(p.switchType);
        w.Mark(at + "switch id");
        w.Int(p.switchId);
        w.Mark(at + "switch var");
        w.Float(p.switchVar);
    }
    if (version >= 12) {
        w.Mark(at + "bounce words");
        w.Short(p.bounce[0]), w.Short(p.bounce[1]);
        w.Mark(at + "plane offset");
        w.Float(p.planeOffset);
    }
    if (version >= 13) {
        w.Mark(at + "bounce factor");
        w.Float(p.bounceFactor);
    }
    if (version >= 15) {
        w.Mark(at + "group");
        w.Short(p.group);
    }
    // A short and a byte add 3, giving a record of 71 bytes, so placements after the first do not
    // stay aligned to 4.
    if (version >= 27) {
        w.Mark(at + "priority");
        w.Short(p.priority);
        w.Mark(at + "dynamic priority");
        w.Byte(p.dynamicPriority);
    }
    w.Mark(at + "end");
}

}  // namespace

// Tests run from the newest version down, so the first match wins and their order must be kept.
// Version 20 stops at 15 and gives 66: position 12, rotations 8, phase 4, type 16, switch fields
// 12, bounce words and plane offset 8, bounce factor 4, group 2. Versions 7 and 34 have no step
// because they only change how the same bytes are used.
size_t PtlPlacementSize(int version) {
    if (version >= 27) return 71;
    if (version >= 22) return 68;
    if (version >= 15) return 66;
    if (version >= 13) return 64;
    if (version >= 12) return 60;
    if (version >= 9) return 52;
    if (version >= 8) return 40;
    return 36;
}

PtlFile PtlWrite(const PtlDescription& d) {
    PtlFile file;
    Writer w(&file);
    w.Mark("version");
    w.Int(d.version);
    w.Mark("type count");
    w.Int(static_cast<int32_t>(d.types.size()));
    for (size_t i = 0; i < d.types.size(); ++i) WriteType(w, d.types[i], std::string("t").append(std::to_string(i)).append("."));
    // Without placements the file stops right after the types, with no count at all; an empty list
    // with the flag set still writes a count of 0.
    if (d.withPlacements) {
        w.Mark("placement count");
        w.Int(static_cast<int32_t>(d.placements.size()));
        for (size_t i = 0; i < d.placements.size(); ++i)
            WritePlacement(w, d.placements[i], std::string("p").append(std::to_string(i)).append("."), d.version);
    }
    w.Mark("end");
    return file;
}

// Sets only what differs from PtlType's defaults; everything else, the sound list included, stays
// as the struct gives it.
PtlType PtlSparkType(const std::string& name) {
    PtlType t;
    t.name = name;
    t.rate = 30;
    t.onTime = 0.5f;
    t.offTime = 0.5f;
    t.emitterVelocity = 2.0f;
    // Spreads the emission along X and Z alone; the middle component keeps its default.
    t.emitVariation[0] = t.emitVariation[2] = 0.5f;
    t.gravity = -1.0f;
    t.colour[0] = {0.0f, 255, 200, 64, 0};
    t.alpha[0] = {0.0f, 255.0f};
    // 0.8 x w / 4 / 2048 per corner axis: 1280 gives 0.125, a quad about 0.2 units across.
    t.width[0] = t.width[1] = {0.0f, 1280.0f};
    // The chained assignment gave both keys time 0, so the second is moved to 1; equal values at
    // both ends hold the width constant. The height below is done the same way.
    t.width[1].t = 1.0f;
    t.height[0] = t.height[1] = {0.0f, 1280.0f};
    t.height[1].t = 1.0f;
    return t;
}
