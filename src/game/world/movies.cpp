// Full-screen movies by number, and the level's special-object list.
#include "game/world/movies.h"

#include <cstdio>
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemissing.h"
#include "engine/core/zestring.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/zefmv.h"
#include "engine/pc/zepad.h"
#include "engine/pc/zesound.h"
#include "engine/scene/zespecial.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

// --- Movies ---

const char* MovieTable[MOVIE_COUNT] = {nullptr, "titles", "intro"};
int32_t MovieStandardPal;
int32_t MovieSkipped;
uint8_t TitleInputBytes[2];

namespace {

// Reset by MoviePlay and advanced by MovieSkipCheck, so it measures the current movie only.
GameTimer s_movieTimer;
constexpr int32_t kSkipButtons = 0x850;
constexpr float kNoSkipTime = 0.2f;

}  // namespace

// A number without a name still clears MovieSkipped, stops the sounds and resets the timer; only
// the player call is left out. A caller that tests MovieSkipped afterwards therefore never sees
// the previous movie's result.
void MoviePlay(int movie, uint8_t** cursor, uint8_t** end) {
    MovieSkipped = 0;
    const char* name = movie >= 0 && movie < MOVIE_COUNT ? MovieTable[movie] : nullptr;
    char path[128];
    if (name) snprintf(path, sizeof path, "movies\\%s%s.pss", MovieStandardPal ? "pal\\" : "ntsc\\", name);
    if (!SoundDisabled) {
        ZeSoundStopAll();
        ZeSoundUpdate();
    }
    // Must come before the player starts: MovieSkipCheck compares this timer with kNoSkipTime, and
    // a leftover time would let a button still held from the menu skip the movie at once.
    GameTimerReset(&s_movieTimer);
    // The player keeps its own buffers: token 8's two words (the caller's buffer) are read as ignored ints.
    if (name && cursor && end)
        ZeFmvPlayV(ZE_FMV_NAME, path, 3, 4, 3, ZE_FMV_CALLBACK, MovieSkipCheck, 10, 0, 8, 0, 0, ZE_FMV_END);
}

int MovieAvailable(int movie, const char* caller) {
    const char* name = movie >= 0 && movie < MOVIE_COUNT ? MovieTable[movie] : nullptr;
    if (!name) return 0;
    char file[128];
    snprintf(file, sizeof file, "movies\\%s%s.bik", MovieStandardPal ? "pal\\" : "ntsc\\", name);
    return ZeMissingFileReport(caller, file, ZE_MISSING_WARNING);
}

// Once a skip is seen, MovieSkipped stays set and every later call asks the player to stop again,
// until the next MoviePlay clears it.
int MovieSkipCheck() {
    ZePadRead(1, 1, 0);
    if (s_movieTimer.time >= kNoSkipTime) {
        const ZePad* pads[2] = {ZePadRecord(0), ZePadRecord(1)};
        // The loop ends at the first player found pressing, so when both press in the same frame
        // only player 0 is credited.
        for (int player = 0; player < 2 && !MovieSkipped; ++player) {
            // One bit of the mask is enough, and a player without a pad record is passed over.
            if (!pads[player] || !(pads[player]->buttons & kSkipButtons)) continue;
            MovieSkipped = 1;
            if (CurrentLevel == LEVEL_TITLES) TitleInputBytes[player] = 1;
        }
    }
    // FrameTime is shared: UpdateFadeNodes steps its nodes by it too, and it keeps the reference
    // value after this call.
    FrameTime = ReferenceFrameTime;
    GameTimerUpdate(&s_movieTimer);
    return MovieSkipped ? ZE_FMV_CALLBACK_STOP : 0;
}

// --- The special-object list ---

namespace {

// The bytes of one record of a version, field by field in file order.
int RecordSize(int version) {
    int size = SPECIAL_LIST_NAME_SIZE + 4 + 4;
    if (version >= 2) size += 8;
    if (version >= 3) size += 4 + 1 + 12 + 4 + 1;
    if (version >= 4) size += 4;
    if (version >= 5) size += 4;
    if (version >= 6) size += 1;
    if (version >= 7) size += 2;
    if (version >= 14) size += 1;
    if (version >= 15) size += 2;
    if (version >= 16) size += 2;
    if (version >= 10) size += 12;
    if (version >= 11) size += 4;
    if (version >= 12) size += 1;
    if (version >= 13) size += 4;
    if (version >= 17) size += 4;
    if (version >= 18) size += 1;
    return size;
}

// Reads the image's fields in order; the image's length has been checked against the record count.
struct ImageReader {
    const uint8_t* at;
    int32_t Int() {
        // Copied through memcpy because the one-byte flags can leave the next number at an
        // unaligned address.
        int32_t value;
        memcpy(&value, at, 4);
        at += 4;
        return value;
    }
    float Float() {
        float value;
        memcpy(&value, at, 4);
        at += 4;
        return value;
    }
    // A byte flag: set when the byte read is exactly 1.
    uint8_t Flag(int bit) { return *at++ == 1 ? static_cast<uint8_t>(1u << bit) : 0; }
    uint8_t Byte() { return *at++; }
};

// Down to a multiple of 10; the multiples nearest the ends of the 32-bit range bound it.
int32_t RoundDown10(int32_t value) {
    // The double remainder makes negative values round down too: 27 gives 20, and -7 has remainder
    // 3 and gives -10. The 64-bit type keeps the lowest int32 from overflowing before the bound is
    // applied.
    const int64_t down = value - ((static_cast<int64_t>(value) % 10) + 10) % 10;
    return static_cast<int32_t>(down < -2147483640 ? -2147483640 : down);
}

// Fields a version lacks keep the defaults set here, so each default is written before the version
// test that may replace it. The tests follow file order, not version order; moving one shifts
// every field read after it.
void RecordRead(ImageReader& in, int version, const ZeSpecialNameIndex& specials, SpecialObjectRecord* record) {
    char name[SPECIAL_LIST_NAME_SIZE + 1];
    memcpy(name, in.at, SPECIAL_LIST_NAME_SIZE);  // the name needs no terminator in the file
    name[SPECIAL_LIST_NAME_SIZE] = 0;
    in.at += SPECIAL_LIST_NAME_SIZE;
    *record = SpecialObjectRecord{};
    record->specialIndex = specials.Find(name);
    record->type = in.Int();
    record->value = in.Int();
    if (record->type == 3) record->value = RoundDown10(record->value);
    if (version >= 2) {
        record->pair[0] = in.Float();
        record->pair[1] = in.Float();
    }
    record->reach = 3.0f;
    record->range = 100.0f;
    record->scale = 1.0f;
    if (version >= 3) {
        for (int bit = 0; bit < 4; ++bit) record->flagsA |= in.Flag(bit);
        record->flagsB |= in.Flag(1);
        for (float& time : record->times) time = in.Float();
        // Only zero or negative is replaced; a small positive time such as 0.1 is kept.
        if (record->times[1] <= 0.0f) record->times[1] = 0.4f;
        record->reward = in.Int();
        record->extra = in.Byte();
    }
    if (version >= 4) {
        const float reach = in.Float();
        // The self-comparison catches NaN, which fails both range tests, and turns it into 0.25.
        record->reach = reach > 100.0f ? 100.0f : reach < 0.25f || !(reach == reach) ? 0.25f : reach;
    }
    if (version >= 5)
        for (int bit = 0; bit < 4; ++bit) record->flagsC |= in.Flag(bit);
    if (version >= 6) record->flagsC |= in.Flag(4);
    if (version >= 7) {
        record->flagsC |= in.Flag(5);
        record->flagsC |= in.Flag(6);
    }
    if (version >= 14) record->flagsC |= in.Flag(7);
    if (version >= 15) {
        // The bits of flagsB arrive from versions 3, 12, 15 and 16, so each is OR-ed in and none
        // may be assigned.
        record->flagsB |= in.Flag(4);
        record->flagsB |= in.Flag(5);
    }
    if (version >= 16) {
        record->flagsB |= in.Flag(6);
        record->flagsB |= in.Flag(7);
    }
    if (version >= 10) {
        record->vector.x = in.Float();
        record->vector.y = in.Float();
        record->vector.z = in.Float();
    }
    if (version >= 11) record->range = in.Float();
    if (version >= 12) record->flagsB |= in.Flag(3);
    if (version >= 13) record->scale = in.Float();
    if (version >= 17) record->delay = in.Float();
    if (version >= 18) record->nibble = in.Byte() & 0xF;
    // Rounded before clamping: 1234 becomes 1230, and -5 becomes -10 and then 0.
    int32_t reward = RoundDown10(record->reward);
    record->reward = reward < 0 ? 0 : reward > 100000 ? 100000 : reward;
}

// Carves the world's records at its first read, all free.
int RecordsEnsure(struct WorldInfo* world) {
    // Records from an earlier list are kept, so a second list is added to the first.
    if (world->specialObjects) return 1;
    auto* records = static_cast<SpecialObjectRecord*>(ZeCarve(
        &world->memCursor, world->memEnd, static_cast<int>(sizeof(SpecialObjectRecord)) * SPECIAL_LIST_RECORDS, 4));
    if (!records) return 0;
    for (int i = 0; i < SPECIAL_LIST_RECORDS; ++i) {
        records[i] = SpecialObjectRecord{};
        // A cleared record has index 0, which is not the free mark, so -1 has to be written
        // explicitly.
        records[i].specialIndex = -1;
    }
    world->specialObjects = records;
    world->specialObjectCount = 0;
    world->specialObjectType6Count = 0;
    // The search starts one past the last used record, so this makes the first one land on (383 +
    // 1) % 384 = 0.
    world->specialObjectLast = SPECIAL_LIST_RECORDS - 1;
    return 1;
}

}  // namespace

// The header, version and exact length are all checked before the world is touched, which is why a
// refused image leaves it unchanged.
int SpecialObjectsReadImage(struct WorldInfo* world, const uint8_t* image, int size, const char* name) {
    if (!world) return 0;
    if (!name) name = "";
    if (!image || size < 8) {
        ZE_ERROR("SpecialObjectsRead - \"%s\" is shorter than its header", name);
        return 0;
    }
    int32_t version, count;
    memcpy(&version, image, 4);
    memcpy(&count, image + 4, 4);
    if (version < 1 || version > SPECIAL_LIST_VERSION_MAX) {
        ZE_ERROR("SpecialObjectsRead - \"%s\" has version %d; versions 1 to %d are read", name, version,
                 int(SPECIAL_LIST_VERSION_MAX));
        return 0;
    }
    const int64_t recordSize = RecordSize(version);
    // The length must match exactly, so trailing bytes are refused as well: two version 1 records
    // need 8 + 56 = 64 bytes. The product is 64-bit, so a huge count cannot wrap round to a
    // matching size.
    if (count < 0 || 8 + recordSize * count != size) {
        ZE_ERROR("SpecialObjectsRead - \"%s\" holds %d bytes, but %d records of version %d need %lld", name, size,
                 count, version, static_cast<long long>(8 + recordSize * (count < 0 ? 0 : count)));
        return 0;
    }
    if (!RecordsEnsure(world)) return 0;
    // With 380 records counted, a list of 10 is cut to its first 4.
    const int room = SPECIAL_LIST_RECORDS - world->specialObjectCount;
    if (count > room) {
        ZE_WARNING("SpecialObjectsRead - \"%s\" holds %d records, %d are read (the world keeps %d)", name, count, room,
                   int(SPECIAL_LIST_RECORDS));
        count = room;
    }
    ImageReader in{image + 8};
    // Built once for the whole image and shared by all its records.
    const ZeSpecialNameIndex specials(world->scene);
    int at = world->specialObjectLast;
    for (int i = 0; i < count; ++i) {
        // The next free record after the last one used; count never exceeds the free records.
        for (int tries = 0; tries < SPECIAL_LIST_RECORDS; ++tries) {
            // Wraps from the last record to the first.
            at = (at + 1) % SPECIAL_LIST_RECORDS;
            if (world->specialObjects[at].specialIndex == -1) break;
        }
        SpecialObjectRecord* record = &world->specialObjects[at];
        RecordRead(in, version, specials, record);
        if (record->type == 6) ++world->specialObjectType6Count;
        ++world->specialObjectCount;
        world->specialObjectLast = at;
    }
    return count;
}

int SpecialObjectsRead(const char* name, struct WorldInfo* world) {
    if (!name || !world) return 0;
    if (!ZeMissingFileReport("SpecialObjectsRead", name, ZE_MISSING_TRACE)) return 0;
    // The file is read into the world's free memory above where the records go, and dropped after.
    uint8_t* buffer = world->memCursor;
    if (!world->specialObjects) {
        // Carving from a copy of the cursor finds where the records will end without claiming the
        // memory. RecordsEnsure later carves the same size and alignment from the real cursor, so
        // clearing the records cannot overwrite the image waiting above them. Both carve calls
        // must stay identical.
        uint8_t* probe = world->memCursor;
        if (!ZeCarve(&probe, world->memEnd, static_cast<int>(sizeof(SpecialObjectRecord)) * SPECIAL_LIST_RECORDS, 4))
            return 0;
        buffer = probe;
    }
    const int room = static_cast<int>(world->memEnd - buffer);
    // memCursor is not moved past the image, so later carves reuse that memory.
    const int size = ZeFileLoadBuffer(name, buffer, room);
    if (size <= 0) {
        ZE_ERROR("SpecialObjectsRead - \"%s\" is empty, unreadable or larger than the %d bytes left", name, room);
        return 0;
    }
    return SpecialObjectsReadImage(world, buffer, size, name) > 0 || size == 8 ? 1 : 0;
}

int SpecialObjectsReadLevel(struct WorldInfo* world) {
    if (!world) return 0;
    // The suffix and its terminator take 14 of the 16 extra bytes.
    char name[WORLD_PATH_SIZE + 16];
    snprintf(name, sizeof name, "%s_specials.bin", world->levelPath);
    return SpecialObjectsRead(name, world);
}
