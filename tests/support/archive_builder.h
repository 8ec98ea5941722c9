// Builds data archive images for tests: the 8-byte header, the members' bytes, then the directory
// (leading word, entries, name references with a placeholder reference 0, further word, names).
// Names are stored as given, so tests can check that loading normalises them.
#pragma once

#include <string>
#include <vector>

struct ArchiveMember {
    std::string name;
    std::string data;
    bool packed = false;  // stored RNC-packed (tests/support/rnc_pack.h)
};

struct ArchiveImage {
    std::string bytes;
    int directoryAt;   // the directory's offset in bytes
    int entriesAt;     // entry i is at entriesAt + 16 * i: offset, stored size, unpacked size, flags
    int nameCountAt;
    int refsAt;        // reference i is at refsAt + 8 * i: member index, name offset
    int namesAt;

    void PutWord(int at, int value);
    int Word(int at) const;
    // The directory alone, as ZeDatDirectoryParse takes it.
    std::string Directory() const { return bytes.substr(size_t(directoryAt)); }
};

ArchiveImage BuildArchive(const std::vector<ArchiveMember>& members);
