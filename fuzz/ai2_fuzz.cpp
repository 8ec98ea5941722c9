// An ".ai2" AI level file from the fuzzer's bytes, parsed by the reader into a bounded AI buffer, with
// the game's hooks stood in: categories and type names answered by a fixed rule (so known, everyone and
// unknown answers all occur); the game's own extra-data hook reads the optional tagged chunk. What loads is
// walked through the path queries. The input is copied into a block of exactly its size, so a read past it is caught.
#include <cstdint>
#include <cstring>
#include <vector>

#include "actors/ai/aifile.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameai.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"

namespace {

constexpr int BUFFER_BYTES = 256 * 1024;
uint8_t* s_buffer;

constexpr int QUERY_NODES = 8;  // the first nodes of a path are asked about each other
constexpr int QUERY_CNXS = 16;
GameObject* s_object;

// What the game asks of a loaded path: distances with and without each route, next connections, a
// locate sweep, the frame start's refresh and a placement. Every walk must end, however the tables read.
void PathQueries(AISysLevel* level, AIPath* path) {
    const int n = path->nodeCount < QUERY_NODES ? path->nodeCount : QUERY_NODES;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int r = -1; r < path->routeCount; ++r)
                (void)AIPathNodeDistanceToPathNode(path, i, j, r < 0 ? AI_ROUTE_NONE : r, 0);
    AICharacter& ai = s_object->ai;
    memset(static_cast<void*>(s_object), 0, sizeof(GameObject));
    ai.gameObject = s_object;
    ai.specialRoute = AI_ROUTE_NONE;
    ai.usableRoutes = 0xFFFF;
    ai.pathRecord.path = path;
    const int cnxs = path->cnxCount < QUERY_CNXS ? path->cnxCount : QUERY_CNXS;
    for (int c = 0; c < cnxs; ++c)
        for (int j = 0; j < n; ++j) {
            ai.pathRecord.cnx = &path->cnxs[c];
            ai.pathRecord.direction = uint8_t(j & 1);
            ai.targetNode = &path->nodes[j];
            ai.specialRoute = uint8_t(path->routeCount ? j % path->routeCount : AI_ROUTE_NONE);
            int direction = 0;
            (void)AIPathNextConnection(&ai, &direction);
        }
    AIPathsFrameStart(level);
    for (int i = 0; i < path->nodeCount; ++i) AIPathNodeRefresh(level, path, i);
    AIPathPos pos{};
    const ZeVec3 point = path->nodeCount ? path->nodes[path->nodeCount - 1].pos : ZeVec3{0, 0, 0};
    (void)AIPathLocate(level, &point, path, &pos, 255);
    ai.pathRecord.cnx = nullptr;
    ai.specialRoute = AI_ROUTE_NONE;
    s_object->pos = point;
    s_object->lowPoint = point.y;
    (void)AICharacterPathPlace(level, s_object, &ai, 255, 1);
    (void)AICharacterPathPlace(level, s_object, &ai, 1, 1);
}

int Category(const char* name) { return int(strlen(name)) * 37 % 300; }
int Type(const char* name) { return name[0] ? uint8_t(name[0]) : 255; }
float Perception(int type) { return float(type); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    s_buffer = new uint8_t[BUFFER_BYTES];
    s_object = new GameObject;
    AISysGameHooks hooks{};
    hooks.category = Category;
    hooks.characterType = Type;
    hooks.extraData = AIPathFileGameHook;
    hooks.viewDistance = hooks.hearingDistance = hooks.maxViewHeight = hooks.minViewHeight = Perception;
    AISysGameHooksSet(&hooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    AISysLevel level{};
    level.bufferStart = s_buffer;
    level.bufferEnd = s_buffer + BUFFER_BYTES;
    level.bufferSize = BUFFER_BYTES;
    memset(s_buffer, 0, BUFFER_BYTES);
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
    if (AIFileParse(&level, bytes.data(), int(bytes.size()), "fuzz.ai2", &cursor, &end)) {
        // Walk what was kept: every pointer must lie in the buffer and every index in range.
        for (int p = 0; level.pathSet && p < level.pathSet->count; ++p) {
            const AIPath* path = level.pathSet->paths[p];
            for (int n = 0; n < path->nodeCount; ++n)
                for (int k = 0; k < path->nodes[n].cnxCount; ++k) (void)path->nodes[n].cnxList[k]->a;
            for (int i = 0; i < path->nodeCount * path->nodeCount; ++i)
                if (path->next[i] != AI_NEXT_NONE) (void)path->nodes[i / path->nodeCount].cnxList[path->next[i]];
        }
        for (int p = 0; level.pathSet && p < level.pathSet->count; ++p) PathQueries(&level, level.pathSet->paths[p]);
        for (int i = 0; i < level.levelCharacterCount; ++i)
            if (level.levelCharacters[i].pathPos.cnx) (void)level.levelCharacters[i].pathPos.cnx->b;
        AILocatorFind(&level, "post");
        AITriggerAreaFind(&level, "gate");
    }
    return 0;
}
