/*
 * Builds a special list in memory by appending each field's raw bytes and noting the offset where
 * it starts. SpecialListWrite puts down the header and then the records through Writers that share
 * one file, so the order of the calls is the order of the bytes. WriteEntry picks the fields by
 * version, and SpecialListRecordSize measures its output, so size and layout cannot drift apart.
 */
#include "support/special_list.h"

#include <cstring>

namespace {

class Writer {
public:
    Writer(SpecialListFile* file, std::string prefix) : file_(file), prefix_(std::move(prefix)) {}
    void Int(const char* name, int32_t value) { Put(name, &value, 4); }
    void Float(const char* name, float value) { Put(name, &value, 4); }
    void Byte(const char* name, uint8_t value) { Put(name, &value, 1); }
    // The offset is taken before the append, so it points at the field's first byte. Values go in
    // as the host holds them in memory.
    void Put(const char* name, const void* data, size_t size) {
        file_->fields[prefix_ + name] = file_->bytes.size();
        file_->bytes.append(static_cast<const char*>(data), size);
    }

private:
    SpecialListFile* file_;
    std::string prefix_;
};

// The order is not by version: the flags of versions 14 to 16 come before the vector of version
// 10, so a new field must go where the layout has it, not at the end.
void WriteEntry(Writer& w, int version, const SpecialListEntry& e) {
    char name[20] = {};
    memcpy(name, e.name.data(), e.name.size() < 20 ? e.name.size() : 20);
    w.Put("name", name, 20);
    w.Int("type", e.type);
    w.Int("value", e.value);
    if (version >= 2) {
        w.Float("pair0", e.pair[0]);
        w.Float("pair1", e.pair[1]);
    }
    if (version >= 3) {
        for (int i = 0; i < 4; ++i) w.Byte(("flagsA" + std::to_string(i)).c_str(), e.flagsA[i]);
        w.Byte("flagB1", e.flagB1);
        for (int i = 0; i < 3; ++i) w.Float(("times" + std::to_string(i)).c_str(), e.times[i]);
        w.Int("reward", e.reward);
        w.Byte("extra", e.extra);
    }
    if (version >= 4) w.Float("reach", e.reach);
    if (version >= 5)
        for (int i = 0; i < 4; ++i) w.Byte(("flagsC" + std::to_string(i)).c_str(), e.flagsC[i]);
    if (version >= 6) w.Byte("flagC4", e.flagC4);
    if (version >= 7) {
        w.Byte("flagC5", e.flagsC56[0]);
        w.Byte("flagC6", e.flagsC56[1]);
    }
    if (version >= 14) w.Byte("flagC7", e.flagC7);
    if (version >= 15) {
        w.Byte("flagB4", e.flagsB45[0]);
        w.Byte("flagB5", e.flagsB45[1]);
    }
    if (version >= 16) {
        w.Byte("flagB6", e.flagsB67[0]);
        w.Byte("flagB7", e.flagsB67[1]);
    }
    if (version >= 10)
        for (int i = 0; i < 3; ++i) w.Float(("vector" + std::to_string(i)).c_str(), e.vector[i]);
    if (version >= 11) w.Float("range", e.range);
    if (version >= 12) w.Byte("flagB3", e.flagB3);
    if (version >= 13) w.Float("scale", e.scale);
    if (version >= 17) w.Float("delay", e.delay);
    if (version >= 18) w.Byte("nibble", e.nibble);
}

}  // namespace

// Writes a default entry and measures it: version 1 gives 20 + 4 + 4 = 28 bytes, version 2 adds
// two floats for 36.
size_t SpecialListRecordSize(int version) {
    SpecialListFile file;
    Writer w(&file, "");
    WriteEntry(w, version, SpecialListEntry{});
    return file.bytes.size();
}

SpecialListFile SpecialListWrite(int version, const std::vector<SpecialListEntry>& entries, int declaredCount) {
    SpecialListFile file;
    Writer header(&file, "");
    header.Int("version", version);
    // Only the count changes with declaredCount; every entry is still written.
    header.Int("count", declaredCount != -1 ? declaredCount : static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        Writer w(&file, "record[" + std::to_string(i) + "].");
        WriteEntry(w, version, entries[i]);
    }
    file.recordSize = SpecialListRecordSize(version);
    return file;
}
