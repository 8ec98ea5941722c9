// Writers of the ".obj" and ".anm" files.
#include "support/objects_file.h"

#include "support/numbered_name.h"

namespace {

// Writes the parts that both formats share, each field named under the prefix of its object or
// record. The order of the calls is the order of the fields in the file, so the two functions
// below set the layout.
class SceneryWriter : public FieldWriter {
public:
    SceneryWriter(FieldFile* file, std::string prefix) : FieldWriter(file), prefix_(std::move(prefix)) {}
    void Field(const std::string& name) { Mark(prefix_ + name); }

    // Values are grouped by field, not by particle: eight names, then eight rates, and so on.
    // Eight slots are written whatever the list's size; slots past its end get an empty name and
    // zeros, and entries past the eighth are left out.
    void Particles(const std::vector<SceneryParticleDesc>& list) {
        auto at = [&](size_t i) { return i < list.size() ? list[i] : SceneryParticleDesc{}; };
        Field("particle names");
        for (size_t i = 0; i < 8; ++i) Fixed(at(i).name, 16);
        Field("rates");
        for (size_t i = 0; i < 8; ++i) Int(at(i).rate);
        Field("only on moving");
        for (size_t i = 0; i < 8; ++i) Int(at(i).onlyOnMoving);
        Field("particle offsets");
        for (size_t i = 0; i < 8; ++i) Floats(at(i).offset, 3);
        Field("angles a");
        for (size_t i = 0; i < 8; ++i) Value(at(i).angleA);
        Field("angles b");
        for (size_t i = 0; i < 8; ++i) Value(at(i).angleB);
    }
    // Grouped like the particles: with three sounds, each field has three filled slots and five
    // default ones. The number of real entries is not written here but earlier, by the caller.
    void Sounds(const std::vector<ScenerySoundDesc>& list) {
        auto at = [&](size_t i) { return i < list.size() ? list[i] : ScenerySoundDesc{}; };
        Field("sound names");
        for (size_t i = 0; i < 8; ++i) Fixed(at(i).name, 16);
        Field("modes");
        for (size_t i = 0; i < 8; ++i) Int(at(i).mode);
        Field("values");
        for (size_t i = 0; i < 8; ++i) Float(at(i).value);
        Field("sound offsets");
        for (size_t i = 0; i < 8; ++i) Floats(at(i).offset, 3);
    }
    void Bounce(float gravity, float tension, float damping) {
        Field("gravity");
        Float(gravity);
        Field("tension");
        Float(tension);
        Field("damping");
        Float(damping);
    }
    void Switch(int32_t type, int32_t id, float var, float delay) {
        Field("switch type");
        Int(type);
        Field("switch id");
        Int(id);
        Field("switch var");
        Float(var);
        Field("switch delay");
        Float(delay);
    }

private:
    std::string prefix_;
};

// A negative count stands for the list's size; 0 or more is written as given, so a file can claim
// a number that does not match its filled slots.
int32_t Count(int32_t given, size_t size) { return given >= 0 ? given : int32_t(size); }

}  // namespace

FieldFile ObjectsFile(const ObjectsFileDesc& d) {
    FieldFile file;
    FieldWriter head(&file);
    head.Mark("tag");
    head.Fixed(d.tag, 4);
    head.Mark("version");
    head.Value(d.version);
    uint64_t mask = 0;
    // One bit per object, at its slot: slots 0, 2 and 5 give 1 + 4 + 32 = 37. The & 63 keeps the
    // shift within the 64-bit mask. Objects are written below as listed, without sorting, so the
    // list has to be in slot order to agree with the bits.
    for (const ObjectDesc& o : d.objects) mask |= uint64_t(1) << (o.slot & 63);
    head.Mark("mask");
    head.Value(mask);
    for (const ObjectDesc& o : d.objects) {
        SceneryWriter w(&file, NumberedName("o", o.slot, "."));
        // Slots past the list yield a default WaypointDesc, whose speed and time are not zero;
        // those two fields therefore test k themselves.
        auto wp = [&](size_t k) { return k < o.waypoints.size() ? o.waypoints[k] : WaypointDesc{}; };
        w.Field("type");
        w.Int(o.type);
        w.Field("anim speed");
        w.Float(o.animSpeed);
        w.Field("oscillate");
        w.Int(o.oscillate);
        w.Field("continuous");
        w.Int(o.continuousAtStart);
        w.Field("anim pause");
        w.Float(o.animPause);
        w.Field("waypoint count");
        w.Int(Count(o.waypointCount, o.waypoints.size()));
        w.Field("particle count");
        w.Int(Count(o.particleCount, o.particles.size()));
        w.Field("sound count");
        w.Int(Count(o.soundCount, o.sounds.size()));
        w.Field("start offset");
        w.Int(o.startOffset);
        w.Field("positions");
        for (size_t k = 0; k < 8; ++k) w.Floats(wp(k).position, 3);
        w.Field("speeds");
        // Going by wp(k) alone would put the default 0.5 into unused slots instead of 0.
        for (size_t k = 0; k < 8; ++k) w.Float(k < o.waypoints.size() ? wp(k).speed : 0.0f);
        w.Field("rotations");
        for (size_t k = 0; k < 8; ++k) w.Floats(wp(k).rotation, 3);
        w.Field("times");
        // A time leads to the next waypoint, so the last has none: with three waypoints, slots 0
        // and 1 carry their times and slots 2 to 7 hold 0.
        for (size_t k = 0; k < 8; ++k) w.Int(k + 1 < o.waypoints.size() ? wp(k).time : 0);
        w.Switch(o.switchType, o.switchId, o.switchVar, o.switchDelay);
        w.Particles(o.particles);
        w.Sounds(o.sounds);
        w.Bounce(o.gravity, o.tension, o.damping);
    }
    head.Mark("end");
    return file;
}

// There is no slot mask here: the records follow a plain count, and each one gives the index of
// its object. Overriding the count changes only that number; the loop still writes the records
// described.
FieldFile AnmFile(const AnmFileDesc& d) {
    FieldFile file;
    FieldWriter head(&file);
    head.Mark("tag");
    head.Fixed(d.tag, 4);
    head.Mark("version");
    head.Value(d.version);
    head.Mark("count");
    head.Int(Count(d.count, d.records.size()));
    for (size_t i = 0; i < d.records.size(); ++i) {
        const AnmRecordDesc& r = d.records[i];
        SceneryWriter w(&file, NumberedName("r", i, "."));
        w.Field("object");
        w.Int(r.object);
        w.Field("particle count");
        w.Int(Count(r.particleCount, r.particles.size()));
        w.Field("sound count");
        w.Int(Count(r.soundCount, r.sounds.size()));
        w.Switch(r.switchType, r.switchId, r.switchVar, r.switchDelay);
        w.Particles(r.particles);
        w.Sounds(r.sounds);
        w.Bounce(r.gravity, r.tension, r.damping);
    }
    head.Mark("end");
    return file;
}
