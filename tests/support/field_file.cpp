/*
 * Finds a fixture file's named fields, overwrites them in place and appends fixed-size text.
 */
#include "support/field_file.h"

#include <cstring>

size_t FieldFile::At(const std::string& field) const {
    const auto found = offsets.find(field);
    // The end offset makes Put drop a write of one or more bytes to an unknown name.
    return found == offsets.end() ? bytes.size() : found->second;
}

void FieldFile::Put(const std::string& field, const void* data, size_t size, size_t extra) {
    const size_t at = At(field) + extra;
    if (at + size <= bytes.size()) memcpy(bytes.data() + at, data, size);
}

void FieldWriter::Fixed(const std::string& text, size_t size) {
    std::string field(size, '\0');
    memcpy(field.data(), text.data(), text.size() < size ? text.size() : size);
    Bytes(field.data(), size);
}
