// The animated scenery's parameter file: encoding, the checked decoding, the write and the read, and the
// Anim Editor's save and load.
#include "editors/objects/animparamsfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "editors/objects/animparams.h"
#include "editors/objects/storedbytes.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"

namespace {

// Turns the current scene's parameter records into a fixed-size binary form and back, and connects
// that to the editor's save and load. Saving encodes slot 0's records into a static buffer and
// hands it to the file writer. Loading fills the same buffer, decodes each record into a staging
// array and checks it, and replaces the slot's records only when the whole file has passed.
// Decoding leaves the slot unapplied, so AnimParamsApply must follow before the records take
// effect.
const char TAG[4] = {'T', 'Q', 'A', 'N'};

uint8_t s_bytes[ANIM_FILE_MAX];
// Holds the decoded records until the last check has passed, so a bad record late in the file
// leaves the live table as it was.
AnimObjectParams s_incoming[ANIM_PARAMS_RECORDS];

// The order of fields is the file format and must match RecordRead. The sizes add up to
// ANIM_FILE_RECORD: 28 bytes of leading fields, 320 of particles, 288 of sounds and 12 of bounce
// make 648. A changed field needs that constant and the version looked at too.
void RecordWrite(StoredWriter& out, const AnimObjectParams& r) {
    out.S32(r.object);
    out.S32(r.attachments.particleCount);
    out.S32(r.attachments.soundCount);
    out.S32(r.switchType);
    out.S32(r.switchId);
    out.F32(r.switchVar);
    out.F32(r.switchDelay);
    SceneryParticlesWrite(out, r.attachments);
    ScenerySoundsWrite(out, r.attachments);
    out.F32(r.playerGravity);
    out.F32(r.tension);
    out.F32(r.damping);
}

// Takes the values as they come, so the counts may be out of range until RecordProblem has passed
// them. That does no harm while reading, since the attachment arrays are read at full length
// whatever the counts say.
void RecordRead(StoredReader& in, AnimObjectParams& r) {
    memset(&r, 0, sizeof r);
    r.object = in.S32();
    r.attachments.particleCount = in.S32();
    r.attachments.soundCount = in.S32();
    r.switchType = in.S32();
    r.switchId = in.S32();
    r.switchVar = in.F32();
    r.switchDelay = in.F32();
    SceneryParticlesRead(in, r.attachments);
    ScenerySoundsRead(in, r.attachments);
    r.playerGravity = in.F32();
    r.tension = in.F32();
    r.damping = in.F32();
    r.terrainInstance = -1;
}

// The first field of a read record that the game cannot take, or null.
const char* RecordProblem(const AnimObjectParams& r, int objects) {
    const auto counted = [](int n) { return n >= 0 && n <= SCENERY_ATTACHMENTS; };
    if (r.object < 0 || r.object >= objects) return "scene object";
    if (!counted(r.attachments.particleCount)) return "particle count";
    if (!counted(r.attachments.soundCount)) return "sound count";
    if (r.switchType < 0 || r.switchType >= SCENERY_SWITCH_TYPES) return "switch type";
    if (r.switchId < -1 || r.switchId > 255) return "switch id";
    if (!std::isfinite(r.switchVar)) return "switch var";
    if (!std::isfinite(r.switchDelay)) return "switch delay";
    if (const char* field = SceneryAttachmentsNonFinite(r.attachments)) return field;
    if (!std::isfinite(r.playerGravity) || !std::isfinite(r.tension) || !std::isfinite(r.damping)) return "bounce";
    return nullptr;
}

}  // namespace

int AnimParamsEncode(uint8_t* out, int capacity) {
    StoredWriter writer{out, capacity};
    // Counted in a pass of its own because the count stands in the header, ahead of the records.
    // Both loops must use the same test, or the count and the size would disagree and the decoder
    // would refuse the file.
    int count = 0;
    for (const AnimObjectParams& r : AnimParamsTable)
        if (r.object != -1 && r.sceneSlot == 0) ++count;
    writer.Bytes(TAG, 4);
    writer.U32(ANIM_FILE_VERSION);
    writer.S32(count);
    for (const AnimObjectParams& r : AnimParamsTable)
        if (r.object != -1 && r.sceneSlot == 0) RecordWrite(writer, r);
    return writer.full ? -1 : writer.at;
}

int AnimParamsDecode(const uint8_t* bytes, int size, const char* name, ZeGScn* scene) {
    if (!name) name = "";
    const int slot = AnimParamsSceneSlot(scene);
    if (slot < 0) {
        ZE_ERROR("AnimParamsRead - %s: its scene is in no scene slot", name);
        return -1;
    }
    if (!bytes || size < ANIM_FILE_HEADER) {
        ZE_ERROR("AnimParamsRead - %s: %d bytes is too short for the header", name, size);
        return -1;
    }
    StoredReader reader{bytes, size};
    char tag[4];
    reader.Bytes(tag, 4);
    const uint32_t version = reader.U32();
    const int32_t count = reader.S32();
    if (memcmp(tag, TAG, 4) != 0 || version != ANIM_FILE_VERSION) {
        ZE_ERROR("AnimParamsRead - %s: not a scenery parameter file of version %d", name, ANIM_FILE_VERSION);
        return -1;
    }
    if (count < 0 || count > ANIM_PARAMS_RECORDS) {
        ZE_ERROR("AnimParamsRead - %s: record count %d is outside 0 to %d", name, count, ANIM_PARAMS_RECORDS);
        return -1;
    }
    // An exact match means the reader cannot run out part way through a record. Three records, for
    // example, must come in 12 + 3 × 648 = 1956 bytes.
    if (int64_t(size) != ANIM_FILE_HEADER + int64_t(ANIM_FILE_RECORD) * count) {
        ZE_ERROR("AnimParamsRead - %s: %d bytes where %d records take %d", name, size, count,
                 ANIM_FILE_HEADER + ANIM_FILE_RECORD * count);
        return -1;
    }
    // A scene without animated objects gives 0, so any record fails the object check while a file
    // with no records still loads.
    const int objects = scene->instanceAnims ? scene->instanceAnimCount : 0;
    for (int i = 0; i < count; ++i) {
        RecordRead(reader, s_incoming[i]);
        const char* field = RecordProblem(s_incoming[i], objects);
        for (int j = 0; !field && j < i; ++j)
            if (s_incoming[j].object == s_incoming[i].object) field = "scene object (named twice)";
        if (field) {
            ZE_ERROR("AnimParamsRead - %s: record %d: %s out of range", name, i, field);
            return -1;
        }
    }
    int free = 0;
    // The slot's own records count as free because they are about to be dropped. If another scene
    // holds 10 records, 54 are left, and a file of 60 is refused.
    for (const AnimObjectParams& r : AnimParamsTable) free += r.object == -1 || r.sceneSlot == slot;
    if (free < count) {
        ZE_ERROR("AnimParamsRead - %s: %d records do not fit beside the other scenes' (%d)", name, count,
                 ANIM_PARAMS_RECORDS);
        return -1;
    }
    AnimParamsDropScene(slot);
    // The search for a free record needs no bound, since the check above proved there are enough.
    // The index is not advanced after a fill either: the filled record no longer has object -1, so
    // the next search steps over it.
    int record = 0;
    for (int i = 0; i < count; ++i) {
        while (AnimParamsTable[record].object != -1) ++record;
        AnimObjectParams& r = AnimParamsTable[record];
        r = s_incoming[i];
        r.sceneSlot = int8_t(slot);
        r.terrainInstance = AnimParamsTerrainFind(scene, r.object);
        if (r.terrainInstance != -1) TerrainInstanceSetBounce(r.terrainInstance, r.playerGravity, r.tension, r.damping);
        ++AnimParamsCount;
    }
    // An empty file leaves the flag at 0, so AnimParamsApply passes over the slot.
    AnimSceneSlots[slot].hasParams = count > 0;
    return count;
}

int AnimParamsWrite(const char* path) {
    // The buffer is ANIM_FILE_MAX bytes, room for all 64 records (41484 bytes).
    const int bytes = AnimParamsEncode(s_bytes, int(sizeof s_bytes));
    return StoredFileWrite(path, s_bytes, bytes, "AnimParamsWrite");
}

int AnimParamsRead(const char* path, ZeGScn* scene) {
    const int size = StoredFileLoad(path, s_bytes, int(sizeof s_bytes), "AnimParamsRead");
    return size < 0 ? -1 : AnimParamsDecode(s_bytes, size, path, scene);
}

int AnimParamsPath(char* out, int size) {
    const EditorFileLocation& level = EditorFileLocations[1];
    const int written = snprintf(out, size_t(size), "%s\\%s.%s", EditorFileField(level.folder, "."),
                                 EditorFileField(level.name, "anims"), EditorFileField(level.extension, "anm"));
    // snprintf returns the length it wanted without the terminator, so a result equal to size was
    // cut short: a path of 10 characters needs a size of 11.
    return written >= 0 && written < size ? 1 : 0;
}

void AnimParamsSave(EdUiWindow*, EdUiItem*, int) {
    char path[ZE_FILE_PATH_MAX];
    const bool saved = AnimParamsPath(path, int(sizeof path)) && AnimParamsWrite(path);
    EditorMessageShow(saved ? 1 : 0, saved ? "Saved OK" : "File Save Error");
}

// Applying comes only after a good read. A failed read leaves both the records and the slot's
// flags as they were.
void AnimParamsLoad(EdUiWindow*, EdUiItem*, int) {
    char path[ZE_FILE_PATH_MAX];
    if (!AnimParamsPath(path, int(sizeof path)) || AnimParamsRead(path, AnimParamsCurrentScene()) < 0) {
        EditorMessageShow(0, "File Load Error");
        return;
    }
    AnimParamsApply();
    EditorMessageShow(1, "Loaded OK");
}
