// The game's part of the ".ai2" file (see gameai.h): after the AI data an optional tag of up to 8 bytes;
// after the tag "Tamo" (any case) one int32 that the game keeps. Read through the reader, so a chunk cut
// short fails the load like every other field. Built into the fuzz build with the reader.
#include <cstring>

#include "actors/ai/aifile.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameai.h"
#include "engine/core/zestring.h"

namespace {
constexpr int kTagMax = 8;
constexpr const char* kGameTag = "Tamo";
}  // namespace

void AIPathFileGameHook(AISysLevel* level, int, ZeGScn*, uint8_t** cursor, uint8_t** end, AIFileReader* file) {
    if (!level || !file || AIFileRemaining(file) < 1) return;  // no chunk
    const int length = AIFileReadInt8(file, "game tag length");
    if (length < 1 || length > kTagMax) return;
    char tag[kTagMax + 1] = {};
    if (!AIFileRead(file, tag, length, "game tag")) return;
    if (ZeStrICmp(tag, kGameTag) != 0) return;
    const int32_t word = AIFileReadInt(file, "game word");
    if (file->failed) return;
    auto* data = static_cast<GameAIFileData*>(AISysBufferAlloc(cursor, end, int(sizeof(GameAIFileData))));
    if (!data) {
        AIFileFail(file, "game word", "no room in the level memory");
        return;
    }
    data->word = word;
    level->gameData = data;
}
