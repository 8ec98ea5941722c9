// A PART file (".par") from the fuzzer's bytes, read into emptied tables as the General file and then as a
// level's file, then a walk of what was taken: names end with a zero, counts stay within the tables, and
// every emitter in use names a type in use of its own slot. Then the reload into a used slot (the tables
// change only when the input is accepted) and the writer's round trip (an accepted input encoded, read
// into emptied tables and encoded again gives the same bytes). The input is copied into a block of
// exactly its size, so a read past it is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "actors/parts/partfile.h"
#include "actors/parts/parttypes.h"
#include "editors/parts/partfilewrite.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"

namespace {

void Check(bool held) {
    if (!held) abort();
}

void WalkTables() {
    const PartTables& t = *PartTablesGet();
    int types = 0, emitters = 0;
    for (const PartEmitterType& type : t.types) {
        Check(type.name[PART_NAME_SIZE] == '\0');
        if (!PartTypeInUse(type)) continue;
        ++types;
        Check(type.instanceCount <= PART_TYPE_INSTANCES);
        Check(type.fileSlot < PART_FILE_SLOTS && t.slots[type.fileSlot].inUse);
    }
    for (const PartEmitter& emitter : t.emitters) {
        Check(emitter.typeName[PART_NAME_SIZE] == '\0');
        if (emitter.type == -1) continue;
        ++emitters;
        Check(emitter.type >= 0 && emitter.type < PART_TYPES);
        const PartEmitterType& type = t.types[emitter.type];
        Check(PartTypeInUse(type) && type.fileSlot == emitter.fileSlot);
    }
    Check(types == t.typesInUse && types <= PART_TYPES);
    Check(emitters == t.emittersInUse && emitters <= PART_EMITTERS);
}

std::vector<uint8_t> Encoded(int slot) {
    std::vector<uint8_t> bytes(PART_FILE_ENCODE_MAX);
    const int size = PartFileEncode(slot, bytes.data(), int(bytes.size()));
    Check(size >= 0 && size <= PART_FILE_ENCODE_MAX);
    bytes.resize(size_t(size));
    return bytes;
}

// The tables' bytes but the emitters' times, which a start sets from the clock.
std::vector<uint8_t> Snapshot() {
    const PartTables& t = *PartTablesGet();
    const uint8_t* at = reinterpret_cast<const uint8_t*>(&t);
    return std::vector<uint8_t>(at, at + sizeof t);
}

void ReloadAndRoundTrip(const std::vector<uint8_t>& bytes) {
    // A used slot: one type of the null instance in the General list; every field after the first 42
    // bytes of its record is zero.
    static const uint8_t kHead[] = {
        10, 0, 0, 0, 1, 0, 0, 0,                                     // version, one type
        'u', 's', 'e', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // name
        0x0f, 0x27, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,  // instances: 9999, then -1
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff,                          //
        0, 255, 255, 255, 255, 255, 255, 255, 0, 0,                  // scenes, count, distribution
    };
    std::vector<uint8_t> used(kHead, kHead + sizeof kHead);
    used.resize(8 + 170 + 4, 0);  // the rest of the record, and no emitters
    PartTypesReset();
    Check(PartFileReadImage(used.data(), int(used.size()), "used.par", 0, nullptr) == 0);
    const std::vector<uint8_t> before = Snapshot();
    const int slot = PartFileReloadImage(bytes.data(), int(bytes.size()), "fuzz.par", 0, nullptr, 0);
    Check(slot == -1 || slot == 0);
    if (slot == -1) Check(Snapshot() == before);
    WalkTables();

    PartTypesReset();
    if (PartFileReadImage(bytes.data(), int(bytes.size()), "fuzz.par", 0, nullptr) != 0) return;
    const std::vector<uint8_t> first = Encoded(0);
    PartTypesReset();
    Check(PartFileReadImage(first.data(), int(first.size()), "first.par", 0, nullptr) == 0);
    Check(Encoded(0) == first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > PART_FILE_MAX_BYTES + 16) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    PartTypesReset();
    const int general = PartFileReadImage(bytes.data(), int(bytes.size()), "fuzz.par", 0, nullptr);
    Check(general == -1 || general == 0);
    WalkTables();
    const int level = PartFileReadImage(bytes.data(), int(bytes.size()), "fuzz.par", 1, nullptr);
    Check(level == -1 || level == 1);
    WalkTables();
    // Starting the level's emitters and finding a type by the file's own first name must stay in bounds.
    PartFileSlotEnable(1);
    char name[PART_NAME_SIZE + 1] = {};
    if (size >= 24) memcpy(name, data + 8, PART_NAME_SIZE);
    PartTypeFind(name, 1);
    PartFileSlotRelease(1);
    WalkTables();
    ReloadAndRoundTrip(bytes);
    return 0;
}
