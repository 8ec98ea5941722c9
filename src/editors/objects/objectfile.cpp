// The editable objects' file: encoding, the checked decoding, the replacing write, the read, and the
// options window's save and load.
#include "editors/objects/objectfile.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editors/objects/objectedit.h"
#include "editors/objects/storedbytes.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "game/world/levels.h"

namespace {

// Turns the objects in use into one fixed-size record per slot and back, and carries those bytes
// between memory and the level's file. A save builds the path, encodes into s_bytes and writes
// that buffer out. A load fills the same buffer, decodes each marked slot into s_incoming, checks
// it, and replaces the live objects once every slot has passed. Both directions share these
// buffers, so a save and a load must not overlap. A read leaves the objects not set up, so
// ObjectEditSetupAll has to follow a successful one.
const char TAG[4] = {'T', 'Q', 'O', 'B'};

// Room for the largest file, and the slots a decode checks before any is taken (loads run once; the
// frame never uses these).
uint8_t s_bytes[OBJECT_FILE_MAX];
ObjectEditSettings s_incoming[OBJECT_EDIT_SLOTS];

// The order of the calls is the file format, so SlotRead must take the same fields in the same
// order. The record adds up to OBJECT_FILE_SLOT: 36 bytes of leading values, 256 of waypoints, 16
// of switch, 320 of particles, 288 of sounds and 12 of bounce make 928. Waypoint entries past the
// count are written too, which keeps the size fixed.
void SlotWrite(StoredWriter& out, const ObjectEditSettings& s) {
    out.S32(s.type);
    out.F32(s.animSpeed);
    out.S32(s.oscillate);
    out.S32(s.continuousAtStart);
    out.F32(s.animPause);
    out.S32(s.waypointCount);
    out.S32(s.attachments.particleCount);
    out.S32(s.attachments.soundCount);
    out.S32(s.startOffset);
    for (const ZeVec3& p : s.waypointPositions) out.Vec(p);
    for (float speed : s.waypointSpeeds) out.F32(speed);
    for (const ZeVec3& r : s.waypointRotations) out.Vec(r);
    for (int32_t time : s.waypointTimes) out.S32(time);
    out.S32(s.switchType);
    out.S32(s.switchId);
    out.F32(s.switchVar);
    out.F32(s.switchDelay);
    SceneryParticlesWrite(out, s.attachments);
    ScenerySoundsWrite(out, s.attachments);
    out.F32(s.playerGravity);
    out.F32(s.tension);
    out.F32(s.damping);
}

void SlotRead(StoredReader& in, ObjectEditSettings& s) {
    // Zeroing first gives every field the file does not carry a known value.
    memset(&s, 0, sizeof s);
    s.type = in.S32();
    s.animSpeed = in.F32();
    s.oscillate = in.S32();
    s.continuousAtStart = in.S32();
    s.animPause = in.F32();
    s.waypointCount = in.S32();
    s.attachments.particleCount = in.S32();
    s.attachments.soundCount = in.S32();
    s.startOffset = in.S32();
    for (ZeVec3& p : s.waypointPositions) p = in.Vec();
    for (float& speed : s.waypointSpeeds) speed = in.F32();
    for (ZeVec3& r : s.waypointRotations) r = in.Vec();
    for (int32_t& time : s.waypointTimes) time = in.S32();
    s.switchType = in.S32();
    s.switchId = in.S32();
    s.switchVar = in.F32();
    s.switchDelay = in.F32();
    SceneryParticlesRead(in, s.attachments);
    ScenerySoundsRead(in, s.attachments);
    s.playerGravity = in.F32();
    s.tension = in.F32();
    s.damping = in.F32();
    // What the game works out.
    s.terrainInstance = -1;
    s.previousSampleTime = 0.0f;
    int64_t total = 0;  // any int may be read: summed wide, then kept in range for the checks
    // The last waypoint starts no leg, so its time is left out: 3 waypoints with times 30, 40 and
    // 50 total 70. The count is still unchecked here, so the second bound keeps a count such as
    // 1000 inside the array.
    for (int k = 0; k + 1 < s.waypointCount && k < OBJECT_EDIT_WAYPOINTS; ++k) total += s.waypointTimes[k];
    // A plain cast could wrap: two times of 2147483647 would become -2 and pass the upper limit in
    // SlotProblem. Held at INT32_MAX, the sum is still seen as too large.
    s.totalTime = int32_t(total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : total);
}

bool Finite(const ZeVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The first field of a read slot that the game cannot take, or null.
const char* SlotProblem(const ObjectEditSettings& s) {
    // The counts come first because the time loop below indexes its array by the waypoint count.
    const auto counted = [](int n) { return n >= 0 && n <= OBJECT_EDIT_WAYPOINTS; };
    if (!counted(s.waypointCount)) return "waypoint count";
    if (!counted(s.attachments.particleCount)) return "particle count";
    if (!counted(s.attachments.soundCount)) return "sound count";
    // Counts of 0 and 1 have no legs, so their times are not looked at.
    for (int k = 0; k + 1 < s.waypointCount; ++k)
        if (s.waypointTimes[k] < 1) return "waypoint times";
    if (s.totalTime > OBJECT_EDIT_TOTAL_TIME) return "total time";
    if (s.switchType < 0 || s.switchType >= SCENERY_OBJECT_SWITCH_TYPES) return "switch type";
    if (s.switchId < -1 || s.switchId > 255) return "switch id";
    if (!std::isfinite(s.animSpeed)) return "anim speed";
    if (!std::isfinite(s.animPause)) return "anim pause";
    // Entries past the waypoint count are checked as well, so a NaN or infinity cannot sit
    // unnoticed in an unused one.
    for (int k = 0; k < OBJECT_EDIT_WAYPOINTS; ++k) {
        if (!Finite(s.waypointPositions[k])) return "waypoint positions";
        if (!std::isfinite(s.waypointSpeeds[k])) return "waypoint speeds";
        if (!Finite(s.waypointRotations[k])) return "waypoint rotations";
    }
    if (!std::isfinite(s.switchVar)) return "switch var";
    if (!std::isfinite(s.switchDelay)) return "switch delay";
    if (const char* field = SceneryAttachmentsNonFinite(s.attachments)) return field;
    if (!std::isfinite(s.playerGravity) || !std::isfinite(s.tension) || !std::isfinite(s.damping)) return "bounce";
    return nullptr;
}

}  // namespace

int ObjectEditEncode(uint8_t* out, int capacity) {
    // The mask stands ahead of the records, so it is complete before anything is written. The
    // second loop goes by the mask, which keeps the records in step with its bits.
    uint64_t mask = 0;
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot)
        if (ObjectEditInUse(slot)) mask |= uint64_t(1) << slot;
    StoredWriter writer{out, capacity};
    writer.Bytes(TAG, 4);
    writer.U32(OBJECT_FILE_VERSION);
    writer.U64(mask);
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot)
        if (mask & (uint64_t(1) << slot)) SlotWrite(writer, *ObjectEditSettingsAt(slot));
    // One test at the end covers every write above; a partly filled buffer is never reported as a
    // length.
    return writer.full ? -1 : writer.at;
}

int ObjectEditDecode(const uint8_t* bytes, int size, const char* name) {
    if (!name) name = "";
    if (!bytes || size < OBJECT_FILE_HEADER) {
        ZE_ERROR("ObjectEditRead - %s: %d bytes is too short for the header", name, size);
        return -1;
    }
    StoredReader reader{bytes, size};
    char tag[4];
    reader.Bytes(tag, 4);
    const uint32_t version = reader.U32();
    const uint64_t mask = reader.U64();
    if (memcmp(tag, TAG, 4) != 0 || version != OBJECT_FILE_VERSION) {
        ZE_ERROR("ObjectEditRead - %s: not an objects file of version %d", name, OBJECT_FILE_VERSION);
        return -1;
    }
    const int slots = std::popcount(mask);
    const int64_t expected = OBJECT_FILE_HEADER + int64_t(OBJECT_FILE_SLOT) * slots;
    // The exact match refuses both cut-off files and trailing bytes. Mask 5 marks slots 0 and 2,
    // so the file must have 16 + 2 × 928 = 1872 bytes; an empty mask needs just the 16 of the
    // header.
    if (size != expected) {
        ZE_ERROR("ObjectEditRead - %s: %d bytes where %d slots take %lld", name, size, slots, (long long)expected);
        return -1;
    }
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) {
        if (!(mask & (uint64_t(1) << slot))) continue;
        SlotRead(reader, s_incoming[slot]);
        if (const char* field = SlotProblem(s_incoming[slot])) {
            ZE_ERROR("ObjectEditRead - %s: slot %d: %s out of range", name, slot, field);
            return -1;
        }
    }
    // Nothing live has been touched up to here, and no check follows, so the old objects go only
    // once the whole file has passed.
    ObjectEditClear();
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) {
        // The mask decides again, since s_incoming can still hold records of an earlier load in
        // other slots.
        if (!(mask & (uint64_t(1) << slot))) continue;
        *ObjectEditSettingsAt(slot) = s_incoming[slot];
        ObjectEditSlotTake(slot);
    }
    // An empty file is a success with 0 slots, so callers must test for a negative result, not for
    // zero.
    return slots;
}

int ObjectEditWrite(const char* path) {
    const int bytes = ObjectEditEncode(s_bytes, int(sizeof s_bytes));
    return StoredFileWrite(path, s_bytes, bytes, "ObjectEditWrite");
}

int ObjectEditRead(const char* path) {
    const int size = StoredFileLoad(path, s_bytes, int(sizeof s_bytes), "ObjectEditRead");
    return size < 0 ? -1 : ObjectEditDecode(s_bytes, size, path);
}

void ObjectEditSetupAll() {
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot)
        if (ObjectEditInUse(slot)) ObjectEditSetup(slot);
    // Runs once, after the last slot has been set up.
    ObjectEditResetAnims();
}

int ObjectEditPath(char* out, int size) {
    const EditorDataPlace& place = EditorDataLocation;
    int written;
    if (place.mode == 1)
        written = snprintf(out, size_t(size), "%s\\Objects.dat", place.path);
    else if (place.mode == 2 || place.mode == 3)
        written = snprintf(out, size_t(size), "%s.obj", place.path);
    else
        return 0;
    // snprintf returns the length it wanted, so a cut-off path is refused: "abcdef.obj" needs 10
    // characters and a terminator, and with size 10 the result is 0.
    return written >= 0 && written < size ? 1 : 0;
}

void ObjectEditSave(EdUiWindow*, EdUiItem*, int) {
    char path[ZE_FILE_PATH_MAX];
    const bool saved = ObjectEditPath(path, int(sizeof path)) && ObjectEditWrite(path);
    EditorMessageShow(saved ? 1 : 0, saved ? "Saved OK" : "File Save Error");
}

void ObjectEditLoad(EdUiWindow*, EdUiItem*, int) {
    char path[ZE_FILE_PATH_MAX];
    // Leaving here skips the setup, as the objects are still the ones from before.
    if (!ObjectEditPath(path, int(sizeof path)) || ObjectEditRead(path) < 0) {
        EditorMessageShow(0, "File Load Error");
        return;
    }
    ObjectEditSetupAll();
    EditorMessageShow(1, "Loaded OK");
}
