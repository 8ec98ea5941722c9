/*
 * Lays a cut file out as one growing byte string: an 80-byte header, then the camera, locator,
 * rigid, character and trigger systems and the box as the CutFile's switches ask, and one
 * animation buffer last. A part is appended first, and its offset is then written into a slot of
 * bytes already laid out, raised by a base. Writer also notes record starts, references, counts
 * and indices in the CutImage by name. The closing step finds entries again through those names to
 * attach their animation records.
 */
#include "support/cut_file.h"

#include <cstring>

namespace {

// Places in the image are held as offsets, not pointers, because appending may move the string's
// storage. The put methods write into bytes that exist already, so room has to be appended before
// it is filled.
struct Writer {
    std::string out;
    CutImage* image;
    uint32_t base, streamBase;

    template <class T>
    void PutAt(size_t offset, T value) {
        memcpy(&out[offset], &value, sizeof value);
    }
    // Pads up to the alignment, then adds zeroed room and returns where it starts: at length 81
    // with alignment 4, three bytes of padding go in and the result is 84. Fields that aren't
    // written later therefore read as zero.
    size_t Append(size_t bytes, size_t align = 4) {
        while (out.size() % align) out.push_back(0);
        const size_t at = out.size();
        out.append(bytes, 0);
        return at;
    }
    // The offset table keeps one offset a name, so a repeated name would replace the earlier one
    // there, while the field list would keep both. Names carry an index such as "camera[1]" for
    // this reason.
    void Field(const std::string& name, size_t offset, CutFieldKind kind) {
        image->offsets[name] = uint32_t(offset);
        image->fields.push_back({name, uint32_t(offset), kind});
    }
    void Record(const std::string& name, size_t offset) { Field(name, offset, CUT_RECORD); }
    // A reference slot at slot to target.
    void Ref(const std::string& name, size_t slot, size_t target) {
        PutAt(slot, uint32_t(target) + base);
        Field(name, slot, CUT_REFERENCE);
    }
    // Like Ref, but for targets in the streamed data, which in version 2 have a base of their own.
    // In other versions both bases are the same.
    void StreamRef(const std::string& name, size_t slot, size_t target) {
        PutAt(slot, uint32_t(target) + streamBase);
        Field(name, slot, CUT_REFERENCE);
    }
    // Names are packed without alignment; the next Append of a record brings the length back to a
    // multiple of 4.
    size_t Name(const std::string& text) {
        const size_t at = out.size();
        out.append(text);
        out.push_back(0);
        return at;
    }
    void Matrix(size_t at, const CutMatrix& m) { memcpy(&out[at], m.m, 64); }
    // Writes a 12-byte record of the count, a reference to the times and a reference to the
    // values, with both lists behind it. The count comes from the times alone, so the caller gives
    // values to match. An empty list leaves its reference slot zero, whereas a written one would
    // hold at least the base.
    size_t Keys(const std::string& name, const CutKeys& keys) {
        const size_t at = Append(12);
        Record(name, at);
        PutAt(at, int32_t(keys.times.size()));
        Field(name + ".count", at, CUT_COUNT);
        const size_t times = Append(4 * keys.times.size());
        for (size_t i = 0; i < keys.times.size(); ++i) PutAt(times + 4 * i, keys.times[i]);
        if (!keys.times.empty()) Ref(name + ".times", at + 4, times);
        // Values are single bytes, so they need no alignment and follow the last time directly.
        const size_t values = Append(keys.values.size(), 1);
        for (size_t i = 0; i < keys.values.size(); ++i) out[values + i] = char(keys.values[i]);
        if (!keys.values.empty()) Ref(name + ".values", at + 8, values);
        return at;
    }
};

}  // namespace

// Sets the elements 12 to 14 and leaves the others at CutMatrix's defaults.
CutMatrix CutTranslation(float x, float y, float z) {
    CutMatrix m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Makes a record of one joint in which every channel starts as a constant, then switches the
// paired channels to a curve. With 9 channels, constants {1, 2} and the pair {3, 0}, channels 0
// and 1 hold 1 and 2, channel 3 follows curve 0 and the others hold 0. A paired channel must be
// below the channel count, as it is used directly as an index.
PackedRecord CutPackedRecord(float frames, int channels, const std::vector<float>& constants,
                             const std::vector<std::pair<int, int>>& curveOfChannel) {
    PackedRecord record;
    record.frames = frames;
    record.joints = 1;
    record.channels = channels;
    record.slots.resize(channels);
    for (int c = 0; c < channels; ++c) record.slots[c].constant = c < int(constants.size()) ? constants[c] : 0.0f;
    for (auto [channel, curve] : curveOfChannel) {
        record.slots[channel].keyType = 1;
        record.slots[channel].curve = curve;
    }
    record.jointFlags = {1};  // rotation channels read
    return record;
}

CutImage CutFileBuild(const CutFile& file) {
    CutImage image;
    // The header's 80 bytes exist from the start, so the first part appended begins at offset 80
    // and the systems' slots in the header can be filled as each one is made. A system that is
    // switched off leaves its slot zero.
    Writer w{std::string(80, 0), &image, file.base, file.version == 2 ? file.base2 : file.base};
    w.Record("header", 0);
    w.PutAt(0, file.version);
    w.PutAt(4, file.base);
    w.PutAt(8, file.length);
    w.PutAt(40, file.version == 2 ? file.base2 : 0u);
    w.PutAt(56, file.flags);
    w.PutAt(60, file.chunkSize);
    // The part count is a single byte, so only values up to 255 are kept whole.
    w.out[64] = char(file.partCount);
    w.PutAt(76, file.bufferOffset);
    w.Field("chunkSize", 60, CUT_COUNT);
    w.Field("partCount", 64, CUT_COUNT);
    w.Field("bufferOffset", 76, CUT_INDEX);

    // Kept outside the block because the slot at + 8 is filled only when the animation buffer has
    // been placed.
    size_t cameraSystem = 0;
    if (file.cameraSystem) {
        cameraSystem = w.Append(24);
        w.Ref("cameraSystem", 16, cameraSystem);
        w.Record("cameraSystem.record", cameraSystem);
        w.PutAt(cameraSystem, uint32_t(file.cameras.size()));
        w.Field("cameraSystem.count", cameraSystem, CUT_COUNT);
        // Each camera takes 80 bytes: the matrix, the flags at + 64 and the animation at + 66.
        // With the system at 80 the table starts at 104, so camera 1 is at 184 and its animation
        // index at 250. That index is stored as given, without a base.
        const size_t cameras = w.Append(80 * file.cameras.size());
        if (!file.cameras.empty()) w.Ref("cameras", cameraSystem + 4, cameras);
        for (size_t i = 0; i < file.cameras.size(); ++i) {
            const size_t at = cameras + 80 * i;
            w.Record("camera[" + std::to_string(i) + "]", at);
            w.Matrix(at, file.cameras[i].matrix);
            w.out[at + 64] = char(file.cameras[i].flags);
            w.PutAt(at + 66, file.cameras[i].anim);
            w.Field("camera[" + std::to_string(i) + "].anim", at + 66, CUT_INDEX);
        }
        // The key record is appended while the arguments are evaluated, and its offset then goes
        // into the slot. The slot's own offset stays valid although the string has grown.
        if (file.hasCuts) w.Ref("cuts", cameraSystem + 12, w.Keys("cutKeys", file.cuts));
        w.PutAt(cameraSystem + 16, file.startCamera);
        w.Field("startCamera", cameraSystem + 16, CUT_INDEX);
        if (file.hasBlends) {
            // The count sits directly before the entries, in the same piece. Two blends take 4 +
            // 32 = 36 bytes; blend 1 starts at table + 20 and its camera byte is at table + 32.
            const size_t table = w.Append(4 + 16 * file.blends.size());
            w.Ref("blends", cameraSystem + 20, table);
            w.PutAt(table, int32_t(file.blends.size()));
            w.Field("blends.count", table, CUT_COUNT);
            for (size_t i = 0; i < file.blends.size(); ++i) {
                const size_t at = table + 4 + 16 * i;
                w.PutAt(at, file.blends[i].source);
                w.PutAt(at + 4, file.blends[i].start);
                w.PutAt(at + 8, file.blends[i].duration);
                w.out[at + 12] = char(file.blends[i].camera);
                w.Field("blend[" + std::to_string(i) + "].source", at, CUT_INDEX);
                w.Field("blend[" + std::to_string(i) + "].camera", at + 12, CUT_INDEX);
            }
        }
    }

    size_t locatorEntries = 0;
    if (file.locatorSystem) {
        const size_t sys = w.Append(12);
        w.Ref("locatorSystem", 28, sys);
        // Both tables are reserved whole before any name or offset matrix is appended. Those
        // extras then land behind the tables, and entry i stays at a fixed stride from the table's
        // start.
        const size_t entries = w.Append(100 * file.locators.size());
        const size_t types = w.Append(12 * file.locatorTypes.size());
        locatorEntries = entries;
        if (!file.locators.empty()) w.Ref("locators", sys, entries);
        if (!file.locatorTypes.empty()) w.Ref("locatorTypes", sys + 4, types);
        // Both counts are single bytes, which limits a file to 255 locators and 255 types.
        w.out[sys + 8] = char(file.locators.size());
        w.out[sys + 9] = char(file.locatorTypes.size());
        w.Field("locatorSystem.count", sys + 8, CUT_COUNT);
        w.Field("locatorSystem.typeCount", sys + 9, CUT_COUNT);
        for (size_t i = 0; i < file.locatorTypes.size(); ++i) {
            const std::string tag = "locatorType[" + std::to_string(i) + "]";
            const size_t at = types + 12 * i;
            w.Record(tag, at);
            w.out[at + 4] = char(file.locatorTypes[i].flags);
            w.Ref(tag + ".name", at, w.Name(file.locatorTypes[i].name));
        }
        for (size_t i = 0; i < file.locators.size(); ++i) {
            const std::string tag = "locator[" + std::to_string(i) + "]";
            const CutLocator& locator = file.locators[i];
            const size_t at = entries + 100 * i;
            w.Record(tag, at);
            w.Matrix(at, locator.matrix);
            // The offset matrix is stored apart from the entry, and the entry only refers to it;
            // without one the slot at + 64 stays zero.
            if (locator.hasOffset) {
                const size_t offset = w.Append(64);
                w.Matrix(offset, locator.offset);
                w.Ref(tag + ".offset", at + 64, offset);
            }
            w.PutAt(at + 84, locator.direction);
            w.out[at + 88] = char(locator.flags);
            w.out[at + 89] = char(locator.type);
            w.Field(tag + ".direction", at + 84, CUT_INDEX);
            w.Field(tag + ".type", at + 89, CUT_INDEX);
        }
    }
    (void)locatorEntries;

    if (file.rigidSystem) {
        const size_t sys = w.Append(8);
        w.Ref("rigidSystem", 20, sys);
        // As with the locators, the 92-byte entries are reserved together, since each entry's name
        // and visibility keys are appended in the loop. The count behind the table reference is 16
        // bits wide.
        const size_t entries = w.Append(92 * file.rigid.size());
        if (!file.rigid.empty()) w.Ref("rigidEntries", sys, entries);
        w.PutAt(sys + 4, uint16_t(file.rigid.size()));
        w.Field("rigidSystem.count", sys + 4, CUT_COUNT);
        for (size_t i = 0; i < file.rigid.size(); ++i) {
            const std::string tag = "rigid[" + std::to_string(i) + "]";
            const CutRigid& entry = file.rigid[i];
            const size_t at = entries + 92 * i;
            w.Record(tag, at);
            w.Matrix(at, entry.matrix);
            w.Ref(tag + ".name", at + 64, w.Name(entry.name));
            // Without visibility the slot at + 80 stays zero, which differs from visibility with
            // no keys: that still gets a key record, with count 0.
            if (entry.hasVisibility)
                w.Ref(tag + ".visibility", at + 80, w.Keys(tag + ".visibilityKeys", entry.visibility));
            w.PutAt(at + 84, entry.locator);
            w.out[at + 88] = char(entry.flags);
            w.out[at + 89] = char(entry.locatorCount);
            w.out[at + 90] = char(255);
            w.Field(tag + ".locator", at + 84, CUT_INDEX);
            w.Field(tag + ".locatorCount", at + 89, CUT_COUNT);
        }
    }
    if (file.characterSystem) {
        const size_t sys = w.Append(8);
        w.Ref("characterSystem", 24, sys);
        // Built like the rigid system but with 100-byte entries. The name and locator slots have
        // the same offsets in both, while the flags and the locator count lie further back.
        const size_t entries = w.Append(100 * file.characters.size());
        if (!file.characters.empty()) w.Ref("characterEntries", sys, entries);
        w.PutAt(sys + 4, uint16_t(file.characters.size()));
        w.Field("characterSystem.count", sys + 4, CUT_COUNT);
        for (size_t i = 0; i < file.characters.size(); ++i) {
            const std::string tag = "character[" + std::to_string(i) + "]";
            const CutCharacter& entry = file.characters[i];
            const size_t at = entries + 100 * i;
            w.Record(tag, at);
            w.Matrix(at, entry.matrix);
            w.Ref(tag + ".name", at + 64, w.Name(entry.name));
            w.PutAt(at + 84, entry.locator);
            w.out[at + 92] = char(entry.flags);
            w.out[at + 94] = char(entry.locatorCount);
            w.out[at + 96] = char(255);
            w.Field(tag + ".locator", at + 84, CUT_INDEX);
        }
    }
    if (file.triggerSystem) {
        const size_t sys = w.Append(8);
        w.Ref("triggerSystem", 36, sys);
        // Here the count comes first and the table reference second, the other way round from the
        // rigid and character systems. In each 12-byte record only the name reference at + 4 is
        // written.
        const size_t records = w.Append(12 * file.triggers.size());
        w.PutAt(sys, int32_t(file.triggers.size()));
        w.Field("triggerSystem.count", sys, CUT_COUNT);
        if (!file.triggers.empty()) w.Ref("triggers", sys + 4, records);
        for (size_t i = 0; i < file.triggers.size(); ++i) {
            const std::string tag = "trigger[" + std::to_string(i) + "]";
            w.Record(tag, records + 12 * i);
            w.Ref(tag + ".name", records + 12 * i + 4, w.Name(file.triggers[i]));
        }
    }
    if (file.hasBox) {
        // The 24 bytes of the box are copied as they are, and its header slot is written only when
        // there is a box.
        const size_t box = w.Append(24);
        memcpy(&w.out[box], file.box, 24);
        w.Ref("box", 32, box);
    }

    // The streamed data: one animation data buffer, last.
    if (file.cameraSystem && !file.records.empty()) {
        // Built with relocation 0, so the references inside the buffer carry neither of the file's
        // bases; only the slots that point into it from outside are raised.
        const AnimDataBuffer anims = AnimDataFile(2, file.records, file.curves);
        // The buffer starts on a multiple of 16, counted from the start of the file.
        const size_t at = w.Append(anims.bytes.size(), 16);
        memcpy(&w.out[at], anims.bytes.data(), anims.bytes.size());
        w.Record("anims", at);
        const bool linkPending = file.version == 2 && (file.flags & 0x8);
        auto streamRef = [&](const std::string& name, size_t slot, size_t target) {
            if (linkPending)
                w.PutAt(slot, uint32_t(target) + w.streamBase), w.Field(name, slot, CUT_REFERENCE);
            else
                w.StreamRef(name, slot, target);
        };
        streamRef("animSet", cameraSystem + 8, at);
        // Record offsets count from the buffer's start, so the buffer's place is added: with the
        // buffer at 1600, a record at 48 in it is at 1648 in the file, before the base.
        auto record = [&](int index) { return at + anims.recordOffsets[index]; };
        // Entries are found again by the name they were recorded under, so the tags here must
        // match those above, and an entry with an animation needs its system switched on. A
        // negative index means no animation and leaves the slot zero.
        for (size_t i = 0; i < file.rigid.size(); ++i)
            if (file.rigid[i].anim >= 0)
                streamRef("rigid[" + std::to_string(i) + "].anim",
                          image.offsets["rigid[" + std::to_string(i) + "]"] + 76, record(file.rigid[i].anim));
        // Characters keep their animation reference at + 76, like rigid entries.
        for (size_t i = 0; i < file.characters.size(); ++i)
            if (file.characters[i].anim >= 0)
                streamRef("character[" + std::to_string(i) + "].anim",
                          image.offsets["character[" + std::to_string(i) + "]"] + 76, record(file.characters[i].anim));
        // Locators keep theirs at + 80, behind the offset matrix's slot at + 64.
        for (size_t i = 0; i < file.locators.size(); ++i)
            if (file.locators[i].anim >= 0)
                streamRef("locator[" + std::to_string(i) + "].anim",
                          image.offsets["locator[" + std::to_string(i) + "]"] + 80, record(file.locators[i].anim));
    }
    // The bytes are handed over only now, since the steps above still write into them; the noted
    // offsets are positions in this string.
    image.bytes = std::move(w.out);
    return image;
}
