// A PART file (".par") from the fuzzer's bytes, read into emptied tables as the General file and then as a
// level's file, then a walk of what was taken: names end with a zero, counts stay within the tables, and
// every emitter in use names a type in use of its own slot. The input is copied into a block of exactly
// its size, so a read past it is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "actors/parts/partfile.h"
#include "actors/parts/parttypes.h"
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
    return 0;
}
