// The bytes of a written fixture file with the offsets of its named fields, so that a test can damage
// exactly one field, and the writer that lays such a file out. Test code only: no test-framework calls
// (the sample-world writer builds on it). Header-only, so that any build that compiles one of the writers
// has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

// A copy of bytes in a block of exactly their length: no terminator and no spare capacity behind them (a
// std::string has both), so that a reader's read one byte past the end is an error the address sanitizer
// reports. Readers' tests hand them this copy. An empty copy still has an address, as an empty file read
// into memory has.
struct ExactBlock {
    std::unique_ptr<uint8_t[]> block;
    size_t length = 0;
    const uint8_t* data() const { return block.get(); }
    size_t size() const { return length; }
};
inline ExactBlock ExactBytes(const std::string& bytes) {
    ExactBlock exact{std::make_unique<uint8_t[]>(bytes.size()), bytes.size()};
    if (!bytes.empty()) memcpy(exact.block.get(), bytes.data(), bytes.size());
    return exact;
}

struct FieldFile {
    std::string bytes;
    std::map<std::string, size_t> offsets;
    // The offset of a named field (the file's size for a name never written).
    size_t At(const std::string& field) const {
        const auto found = offsets.find(field);
        return found == offsets.end() ? bytes.size() : found->second;
    }
    // Overwrites the bytes at a field's offset (plus extra); nothing when they would pass the file's end.
    void Put(const std::string& field, const void* data, size_t size, size_t extra = 0) {
        const size_t at = At(field) + extra;
        if (at + size <= bytes.size()) memcpy(bytes.data() + at, data, size);
    }
    void PutByte(const std::string& field, uint8_t value, size_t extra = 0) { Put(field, &value, 1, extra); }
    void PutShort(const std::string& field, int16_t value, size_t extra = 0) { Put(field, &value, 2, extra); }
    void PutInt(const std::string& field, int32_t value, size_t extra = 0) { Put(field, &value, 4, extra); }
    void PutFloat(const std::string& field, float value, size_t extra = 0) { Put(field, &value, 4, extra); }
};

// Appends little-endian values to a file, naming the offset where each field starts.
class FieldWriter {
public:
    explicit FieldWriter(FieldFile* file) : file_(file) {}

    void Mark(const std::string& field) { file_->offsets[field] = file_->bytes.size(); }
    void Bytes(const void* data, size_t size) { file_->bytes.append(static_cast<const char*>(data), size); }
    template <class T>
    void Value(T value) {
        Bytes(&value, sizeof value);
    }
    void Byte(int value) { Value(uint8_t(value)); }
    void Short(int value) { Value(uint16_t(value)); }
    void Int(int32_t value) { Value(value); }
    void Float(float value) { Value(value); }
    void Floats(const float* values, int count) {
        for (int i = 0; i < count; ++i) Float(values[i]);
    }
    // A fixed field of size bytes, zero-padded (cut to size).
    void Fixed(const std::string& text, size_t size) {
        std::string field(size, '\0');
        memcpy(field.data(), text.data(), text.size() < size ? text.size() : size);
        Bytes(field.data(), size);
    }

protected:
    FieldFile* file_;
};
