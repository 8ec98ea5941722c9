/*
 * Lays out a data archive image front to back in one growing string. Offsets are taken from the
 * string's length as each part is reached, so they are known only afterwards. The eight header
 * bytes are therefore reserved first and filled in at the end through PutWord.
 */
#include "support/archive_builder.h"

#include <cstdint>
#include <cstring>

#include "support/rnc_pack.h"

namespace {

void Append(std::string& bytes, int value) {
    uint32_t word = uint32_t(value);
    bytes.append(reinterpret_cast<const char*>(&word), 4);
}

}  // namespace

void ArchiveImage::PutWord(int at, int value) { memcpy(&bytes[size_t(at)], &value, 4); }

int ArchiveImage::Word(int at) const {
    int value;
    memcpy(&value, bytes.data() + at, 4);
    return value;
}

ArchiveImage BuildArchive(const std::vector<ArchiveMember>& members) {
    ArchiveImage image;
    image.bytes.assign(8, '\0');
    struct Entry {
        int offset, stored, unpacked, flags;
    };
    std::vector<Entry> entries;
    for (const ArchiveMember& member : members) {
        // The directory keeps both sizes: stored is what lies in the image, unpacked is the plain
        // data's length. For a member that isn't packed the two are equal.
        std::string stored = member.packed ? RncPack(member.data) : member.data;
        entries.push_back({int(image.bytes.size()), int(stored.size()), int(member.data.size()), member.packed ? 1 : 0});
        image.bytes += stored;
    }
    while (image.bytes.size() % 4) image.bytes += '\0';

    std::string names(1, '\0');  // reference 0's placeholder name
    // Offsets count from the start of the names. With members "ab" and "c" they are 1 and 4, since
    // the placeholder's terminator takes byte 0.
    std::vector<int> nameOffsets;
    for (const ArchiveMember& member : members) {
        nameOffsets.push_back(int(names.size()));
        names += member.name;
        names += '\0';
    }
    image.directoryAt = int(image.bytes.size());
    std::string& b = image.bytes;
    Append(b, 0);
    Append(b, int(members.size()));
    image.entriesAt = int(b.size());
    for (const Entry& e : entries) {
        Append(b, e.offset);
        Append(b, e.stored);
        Append(b, e.unpacked);
        Append(b, e.flags);
    }
    image.nameCountAt = int(b.size());
    // One more than the members, for the placeholder reference 0; member i is thus named by
    // reference i + 1.
    Append(b, int(members.size()) + 1);
    image.refsAt = int(b.size());
    Append(b, 0);
    Append(b, 0);
    for (size_t i = 0; i < members.size(); ++i) {
        Append(b, int(i));
        Append(b, nameOffsets[i]);
    }
    Append(b, 0);
    image.namesAt = int(b.size());
    b += names;
    image.PutWord(0, image.directoryAt);
    image.PutWord(4, int(b.size()) - image.directoryAt);
    return image;
}
