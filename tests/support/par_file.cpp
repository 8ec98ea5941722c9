/*
 * Serialises a ParDescription front to back into a fresh ParFile. Before each field the writer
 * marks its name, so the order of the calls is at once the file layout and the source of the
 * offsets tests look up. Type and emitter records have fixed sizes, and the counts before them
 * come from the vectors.
 */
#include "support/par_file.h"

namespace {

class Writer : public FieldWriter {
public:
    using FieldWriter::FieldWriter;
    void Shorts(const int16_t* values, int count) {
        for (int i = 0; i < count; ++i) Value(values[i]);
    }
    // A fixed name field of 16 bytes, zero-padded (cut to 16).
    void Name(const std::string& text) { Fixed(text, 16); }
};

// Each Mark names the bytes written next, and the width follows the type of the value passed,
// hence the casts on computed values. The fields add up to PAR_TYPE_BYTES: 62 bytes up to
// "bounce", 108 more to the end, 170 in all. A field added, dropped or widened here moves every
// later offset and breaks that constant.
void WriteType(Writer& w, const ParType& t, const std::string& at) {
    w.Mark(at + "name");
    w.Name(t.name);
    w.Mark(at + "instances");
    for (size_t i = 0; i < 8; ++i) w.Value(int16_t(i < t.instances.size() ? t.instances[i] : -1));
    w.Mark(at + "scenes");
    // Follows the instances, not the scenes: with two instances and scenes {3} the bytes are 3, 0,
    // then six of 255. Scenes beyond the last instance are not written.
    for (size_t i = 0; i < 8; ++i)
        w.Value(uint8_t(i < t.instances.size() ? (i < t.scenes.size() ? t.scenes[i] : 0) : 255));
    w.Mark(at + "instance count");
    // Zero or more overrides the count, so a test can make it disagree with the slots. Left at -1
    // it is the full vector size, even past the 8 slots: 9 instances write 8 indices and a count
    // of 9.
    w.Value(uint8_t(t.instanceCount >= 0 ? t.instanceCount : int(t.instances.size())));
    w.Mark(at + "distribution");
    w.Value(t.distribution);
    w.Mark(at + "life");
    w.Value(t.life);
    w.Mark(at + "emitter velocity");
    w.Value(t.emitterVelocity);
    w.Mark(at + "gravity");
    w.Value(t.gravity);
    w.Mark(at + "emits per second");
    w.Value(t.emitsPerSecond);
    w.Mark(at + "bounce");
    w.Value(t.bounce);
    w.Mark(at + "random start");
    w.Floats(t.randomStart, 3);
    w.Mark(at + "random emit");
    w.Floats(t.randomEmit, 3);
    w.Mark(at + "on time");
    w.Value(t.onTime);
    w.Mark(at + "random on time");
    w.Value(t.randomOnTime);
    w.Mark(at + "off time");
    w.Value(t.offTime);
    w.Mark(at + "random off time");
    w.Value(t.randomOffTime);
    w.Mark(at + "base rotation");
    w.Shorts(t.baseRotation, 3);
    w.Mark(at + "rotation variation");
    w.Shorts(t.rotationVariation, 3);
    w.Mark(at + "flags");
    w.Value(t.flags);
    w.Mark(at + "trail debris");
    w.Value(t.trailDebris[0]);
    w.Value(t.trailDebris[1]);
    w.Mark(at + "trail rates");
    w.Floats(t.trailRates, 2);
    w.Mark(at + "emitter debris");
    w.Value(t.emitterDebris);
    w.Mark(at + "impact debris");
    w.Value(t.impactDebris);
    w.Mark(at + "die debris");
    w.Value(t.dieDebris);
    w.Mark(at + "sounds");
    for (int32_t sound : t.sounds) w.Value(sound);
    w.Mark(at + "sound controls");
    for (uint8_t control : t.soundControls) w.Value(control);
    w.Mark(at + "cut-off radius");
    w.Value(t.cutOffRadius);
    w.Mark(at + "end");
}

}  // namespace

// The version is only stored; it does not alter the layout. With one type and one emitter,
// "t0.name" is at 8, "emitter count" at 178, "e0.position" at 182 and "end" at 216, the file's
// length.
ParFile ParWrite(const ParDescription& description) {
    ParFile file;
    Writer w(&file);
    w.Mark("version");
    w.Value(int32_t(description.version));
    w.Mark("type count");
    w.Value(int32_t(description.types.size()));
    for (size_t i = 0; i < description.types.size(); ++i)
        WriteType(w, description.types[i], std::string("t").append(std::to_string(i)).append("."));
    w.Mark("emitter count");
    w.Value(int32_t(description.emitters.size()));
    for (size_t i = 0; i < description.emitters.size(); ++i) {
        const ParEmitter& e = description.emitters[i];
        const std::string at = std::string("e").append(std::to_string(i)).append(".");
        w.Mark(at + "position");
        w.Floats(e.position, 3);
        w.Mark(at + "type name");
        w.Name(e.type);
        w.Mark(at + "rotation");
        w.Shorts(e.rotation, 3);
        w.Mark(at + "end");
    }
    w.Mark("end");
    return file;
}

// instanceCount stays -1, so the written count is 1 and the other seven slots are filled as
// unused.
ParType ParBoxType(const std::string& name, int16_t instance) {
    ParType type;
    type.name = name;
    type.instances = {instance};
    type.scenes = {0};
    return type;
}
