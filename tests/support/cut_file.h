// Builds ".cut" cut-scene files (the layout of game/cutscene/gcutscn.h) for the cut-scene tests, the
// sample world, benchmarks and fuzz seeds: a plain description in, the bytes and the named offsets of
// their fields out. The writer lays the bytes out by their offsets, independently of the game's record
// declarations. References hold (offset in the file + the saved base); the streamed data (one animation
// data buffer, last in the file) is referenced with base2 in a version-2 file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/anim_files.h"

struct CutMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
// A matrix with only a translation.
CutMatrix CutTranslation(float x, float y, float z);

struct CutKeys {
    std::vector<float> times;
    std::vector<uint8_t> values;
};
struct CutCamera {
    CutMatrix matrix;
    uint8_t flags = 0;  // bit 0 animated
    int16_t anim = -1;  // packed record
};
struct CutBlend {
    int32_t source = 0;
    float start = 0, duration = 0;
    uint8_t camera = 0;
};
// Rigid entry flags: visible at the start, drawn by the cut scene itself.
enum : uint8_t { CUT_RIGID_VISIBLE = 0x1, CUT_RIGID_DRAWN = 0x2 };
struct CutRigid {
    std::string name;
    CutMatrix matrix;
    int anim = -1;  // packed record, -1 still
    bool hasVisibility = false;
    CutKeys visibility;
    uint32_t locator = 255;  // carried locator index
    uint8_t flags = 0, locatorCount = 0;
};
struct CutCharacter {
    std::string name;
    CutMatrix matrix;
    int anim = -1;
    uint32_t locator = 255;
    uint8_t flags = 0, locatorCount = 0;
};
struct CutLocatorType {
    std::string name;
    uint8_t flags = 0;
};
struct CutLocator {
    CutMatrix matrix;
    bool hasOffset = false;
    CutMatrix offset;
    int anim = -1;
    int32_t direction = 0;
    uint8_t flags = 0, type = 0;
};
struct CutFile {
    int32_t version = 1;
    uint32_t base = 0x10000000, base2 = 0x20000000;
    float length = 100.0f;
    bool cameraSystem = false;
    std::vector<CutCamera> cameras;
    bool hasCuts = false;
    CutKeys cuts;
    int32_t startCamera = 0;
    bool hasBlends = false;
    std::vector<CutBlend> blends;
    bool rigidSystem = false;
    std::vector<CutRigid> rigid;
    bool characterSystem = false;
    std::vector<CutCharacter> characters;
    bool locatorSystem = false;
    std::vector<CutLocator> locators;
    std::vector<CutLocatorType> locatorTypes;
    bool triggerSystem = false;
    std::vector<std::string> triggers;
    bool hasBox = false;
    float box[6] = {0, 0, 0, 0, 0, 0};
    uint32_t flags = 0;  // bit 0 streamed, bit 3 first part still to link
    int32_t chunkSize = 0;
    uint8_t partCount = 0;
    int32_t bufferOffset = 0;
    // The animation data buffer (records and curves of support/anim_files.h); written when the camera
    // system exists and there is a record (its animation-set word names the buffer).
    std::vector<PackedRecord> records;
    std::vector<PackedCurve> curves;
};

// A field of the written file: its offset and what kind of word it is.
enum CutFieldKind { CUT_REFERENCE, CUT_COUNT, CUT_INDEX, CUT_RECORD };
struct CutField {
    std::string name;
    uint32_t offset;
    CutFieldKind kind;
};
struct CutImage {
    std::string bytes;
    std::map<std::string, uint32_t> offsets;  // records and fields by name ("rigid[0].anim", "cameras", ...)
    std::vector<CutField> fields;             // every reference, count and index, and every record start
};
CutImage CutFileBuild(const CutFile& file);

// A packed record of one joint whose channels are constants except those given curves.
PackedRecord CutPackedRecord(float frames, int channels, const std::vector<float>& constants,
                             const std::vector<std::pair<int, int>>& curveOfChannel = {});
