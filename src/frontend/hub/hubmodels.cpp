/*
 * Places the reward models' pieces, found by name in the scene, into level memory, then turns,
 * bobs and draws the collected ones at their areas' doors. BuildHubChapterList or
 * StatusChapterModelLoad fills world->chapterModels, where a null entry means no model.
 * HubChapterPiecesMark then sets the collected flags and starting angles, HubChapterModelsAdvance
 * moves those angles, and HubChapterModelsDraw reads both. UpdateHubDoors works apart from the
 * models, bringing doors and their markers in line with the game state.
 */
#include "frontend/hub/hubmodels.h"

#include <cmath>
#include <cstdio>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"

const char* const ChapterAxisWords[CHAPTER_AXES] = {"NegX", "PosX", "NegY", "PosY", "NegZ", "PosZ"};
const char* const ChapterBonusModel = "reward_bonus";

namespace {

// Also indexes axisCount in StatusSceneObjectsFind, so it must stay below CHAPTER_AXES; it shares
// its value, and so its count, with PosY.
constexpr uint8_t AXIS_NONE = 3;  // a name without an axis word
constexpr float TURN_RATES[3] = {1.1f, 1.7f, 2.3f};  // radians a second
constexpr float BOB_RATE = 2.0f;
// At 65,536 units to a turn, as in SpinAndRock, this is about 5 degrees either way.
constexpr float TURN_WORD = 910.0f;  // angle units at the angle's full sine
constexpr float TWO_PI = 6.2831853f;

// Hands out one record of T at *cursor, aligned for it, never past end; null (reported) when it does not
// fit, the cursor unmoved.
template <class T>
T* CarveOne(uint8_t** cursor, uint8_t* end, int count, const char* what) {
    // Rounds up to T's alignment: with an alignment of 8, 0x1005 becomes 0x1008.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + alignof(T) - 1) & ~(uintptr_t{alignof(T)} - 1);
    const uintptr_t size = sizeof(T) * static_cast<uintptr_t>(count);
    // The first test matters because rounding up can pass the end, which would make the
    // subtraction wrap. Comparing with the room left avoids an overflow in at + size.
    if (at > reinterpret_cast<uintptr_t>(end) || size > reinterpret_cast<uintptr_t>(end) - at) {
        ZE_ERROR("%s - no room for %d records of %d bytes in the level memory", what, count,
                 static_cast<int>(sizeof(T)));
        return nullptr;
    }
    *cursor = reinterpret_cast<uint8_t*>(at + size);
    T* records = reinterpret_cast<T*>(at);
    // Level memory may hold old bytes, so each record gets its default values; a piece whose name
    // is not found keeps them.
    for (int i = 0; i < count; ++i) records[i] = T{};
    return records;
}

// The piece's name into buffer; false (reported) when it does not fit.
bool PieceName(char (&buffer)[CHAPTER_NAME_SIZE], const char* base, const char* axis, int n) {
    // Numbers are padded to two digits: base "x", axis "NegX" and 3 give "x_NegX_03".
    const int length = axis ? snprintf(buffer, sizeof buffer, "%s_%s_%.2i", base, axis, n)
                            : snprintf(buffer, sizeof buffer, "%s_%.2i", base, n);
    // snprintf returns the length the whole name needs without its terminator, so a length equal
    // to the size has already been cut.
    if (length >= 0 && length < CHAPTER_NAME_SIZE) return true;
    ZE_ERROR("ChapterModel - the piece names of \"%s\" are longer than %d characters", base, CHAPTER_NAME_SIZE - 1);
    return false;
}

// The matrix is copied as the piece's resting pose; ChapterPieceMatrix starts from it each time,
// so turns never add up in it.
void PieceTake(ChapterModelPiece* piece, const ZeSpecial& special, int axis) {
    piece->special = special;
    const ZeMtx* matrix = ZeSpecialMatrix(&special);
    if (matrix) piece->matrix = *matrix;
    else ZeMtxIdentity(&piece->matrix);
    piece->axis = static_cast<uint8_t>(axis);
}

// A door brought to the wanted state: reset, then unlocked to open or locked to close. A door already in
// that state is not touched.
void DoorWanted(LevelObject* door, bool open) {
    if (!door) return;
    const bool locked = (door->flags & LOF_LOCKED) != 0;
    if (open && locked) {
        LevelObjectReset(door, nullptr);
        LevelObjectUnlock(nullptr, door);
    } else if (!open && !locked) {
        LevelObjectReset(door, nullptr);
        LevelObjectLock(nullptr, door);
    }
}

void MarkersShow(const ZeSpecial& whenOpen, const ZeSpecial& whenClosed, bool open) {
    if (ZeSpecialValid(&whenOpen)) ZeSpecialSetVisible(&whenOpen, open ? 1 : 0);
    if (ZeSpecialValid(&whenClosed)) ZeSpecialSetVisible(&whenClosed, open ? 0 : 1);
}

// Keeps a growing angle small, so float steps stay fine; the sines taken of it do not change.
// Negative angles pass through as they are.
float Wrapped(float angle) { return angle >= TWO_PI ? std::fmod(angle, TWO_PI) : angle; }

}  // namespace

void BuildHubChapterList(struct WorldInfo* world, uint8_t** cursor) {
    if (!world || !cursor) return;
    // Areas skipped below, and those left when memory runs out, must read as null, which the later
    // loops test for.
    for (ChapterModel*& model : world->chapterModels) model = nullptr;
    const ZeSpecialNameIndex names(world->scene);
    bool full = false;
    for (int area = 0; area < AREA_COUNT && !full; ++area) {
        const AreaInfo& row = AreaTable[area];
        const char* base = area == AREA_BONUS ? ChapterBonusModel : row.rewardModel;
        const int count = area == AREA_BONUS ? CHAPTER_BONUS_PIECES : row.pieceCount;
        if (!count || !base) continue;
        char name[CHAPTER_NAME_SIZE];
        // Tries the longest name first: the axis words are all four letters and count has the most
        // digits. If it fits, the names built below fit too, so their results are not checked.
        if (!PieceName(name, base, ChapterAxisWords[0], count)) continue;
        uint8_t* start = *cursor;
        ChapterModel* model = CarveOne<ChapterModel>(cursor, world->memEnd, 1, "BuildHubChapterList");
        ChapterModelPiece* pieces =
            model ? CarveOne<ChapterModelPiece>(cursor, world->memEnd, count, "BuildHubChapterList") : nullptr;
        if (!pieces) {
            *cursor = start;  // the rest of the list stays null
            full = true;
            break;
        }
        model->scene = world->scene;
        model->pieces = pieces;
        model->pieceCount = static_cast<uint16_t>(count);
        model->area = static_cast<uint8_t>(area);
        model->baseName = base;
        model->memEnd = world->memEnd;
        // Piece n stays at index n - 1 even when others are missing, so the index can be compared
        // with the collected count.
        for (int n = 1; n <= count; ++n) {
            for (int axis = 0; axis < CHAPTER_AXES; ++axis) {
                PieceName(name, base, ChapterAxisWords[axis], n);
                ZeSpecial special;
                if (!names.Find(name, &special)) continue;
                PieceTake(&pieces[n - 1], special, axis);
                // One special per number: the first axis word that matches wins.
                break;
            }
        }
        world->chapterModels[area] = model;
    }
}

// The caller sets scene, baseName and memEnd first. Unlike BuildHubChapterList, this starts at
// number 0, can take one piece per axis for the same number, and stores only pieces that are
// found.
void StatusSceneObjectsFind(ChapterModel* model, uint8_t** cursor) {
    if (!model || !cursor) return;
    model->pieces = nullptr;
    model->pieceCount = 0;
    if (!model->scene || !model->baseName) {
        model->area = 255;
        return;
    }
    char name[CHAPTER_NAME_SIZE];
    if (!PieceName(name, model->baseName, ChapterAxisWords[0], CHAPTER_STATUS_NAMES - 1)) return;
    int axisCount[CHAPTER_AXES] = {};
    // The pieces lie one after another from the aligned cursor; each is carved as it is found.
    uint8_t* at = *cursor;
    ChapterModelPiece* first = nullptr;
    const ZeSpecialNameIndex names(model->scene);
    auto add = [&](const ZeSpecial& special, int axis) {
        // A record's size is a multiple of its alignment, so only the first carve can leave a gap.
        // The pieces then form one array from first, provided nothing else carves from this memory
        // meanwhile.
        ChapterModelPiece* piece = CarveOne<ChapterModelPiece>(&at, model->memEnd, 1, "StatusSceneObjectsFind");
        if (!piece) return false;
        if (!first) first = piece;
        PieceTake(piece, special, axis);
        // Counts within the axis: NegX pieces numbered 01 and 04 get orders 0 and 1.
        piece->axisOrder = static_cast<uint8_t>(axisCount[axis]++);
        ++model->pieceCount;
        return true;
    };
    bool room = true;
    for (int n = 0; n < CHAPTER_STATUS_NAMES && room; ++n) {
        bool withAxis = false;
        for (int axis = 0; axis < CHAPTER_AXES && room; ++axis) {
            PieceName(name, model->baseName, ChapterAxisWords[axis], n);
            ZeSpecial special;
            if (!names.Find(name, &special)) continue;
            withAxis = true;
            room = add(special, axis);
        }
        // The name without an axis is tried only when no axis name exists for this number.
        if (withAxis || !room) continue;
        PieceName(name, model->baseName, nullptr, n);
        ZeSpecial special;
        if (names.Find(name, &special)) room = add(special, AXIS_NONE);
    }
    // When room runs out, the pieces already carved are kept and pieceCount matches them.
    model->pieces = first;
    if (first) *cursor = at;
}

void StatusChapterModelLoad(struct WorldInfo* world) {
    const AreaInfo* row = world ? AreaInfoGet(world->areaNumber) : nullptr;
    if (!row) return;
    ChapterModel* model = CarveOne<ChapterModel>(&world->memCursor, world->memEnd, 1, "StatusSceneObjectsFind");
    world->chapterModels[world->areaNumber] = model;
    if (!model) return;
    model->scene = world->scene;
    model->area = static_cast<uint8_t>(world->areaNumber);
    model->baseName = row->rewardModel;
    model->memEnd = world->memEnd;
    // Passing the world's own cursor puts the pieces after the model record and moves the cursor
    // past both.
    StatusSceneObjectsFind(model, &world->memCursor);
}

void UpdateHubDoors() {
    for (int gate = 0; gate < HUB_GATES; ++gate) {
        LevelObject* door = LevelObjectSlots[gate];
        if (!door) continue;
        const bool open = HubGateOpen(gate) > 0;
        DoorWanted(door, open);
        // Gate 0 has no markers; the others use pairs, open marker first: gate 3 takes
        // LevelSpecials[4] and [5].
        if (gate > 0) MarkersShow(LevelSpecials[2 * (gate - 1)], LevelSpecials[2 * (gate - 1) + 1], open);
    }
    for (int area = 0; area < AREA_COUNT; ++area) {
        AreaInfo& row = AreaTable[area];
        const bool open = GameState.areas[area].unlocked != 0;
        DoorWanted(row.doorObject, open);
        MarkersShow(row.lockSpecials[0], row.lockSpecials[1], open);
    }
    // A control object is unlocked from the first collected piece and locked while there are none.
    for (int area = 0; area < AREA_COUNT; ++area)
        DoorWanted(AreaTable[area].controlObject, AreaPiecesCollected(area) > 0);
}

void HubChapterPiecesMark() {
    if (!WorldInfo) return;
    for (ChapterModel* model : WorldInfo->chapterModels) {
        if (!model) continue;
        const int collected = AreaPiecesCollected(model->area);
        // Pieces fill in index order, whichever were picked up: with 3 collected, indices 0 to 2
        // are marked.
        for (int i = 0; i < model->pieceCount; ++i) model->pieces[i].collected = i < collected ? 1 : 0;
        // Starting from the area number keeps the models out of step with each other. Values above
        // a full turn are wrapped by the next advance.
        for (float& angle : model->angles) angle = static_cast<float>(model->area);
        model->bob = static_cast<float>(model->area);
    }
}

void HubChapterModelsAdvance(float seconds) {
    if (!WorldInfo) return;
    for (ChapterModel* model : WorldInfo->chapterModels) {
        if (!model) continue;
        for (int k = 0; k < 3; ++k) model->angles[k] = Wrapped(model->angles[k] + TURN_RATES[k] * seconds);
        model->bob = Wrapped(model->bob + BOB_RATE * seconds);
    }
}

namespace {

// A model's turn and place this frame, the same for each of its pieces: the three turn words, and the
// door's middle lifted by the bob.
struct ChapterModelPlace {
    int words[3];
    ZeVec3 at;
};

// Returns 0 and leaves place unfilled when the model has no pieces, its area is out of range or
// the area has no door object.
int ChapterModelPlaceOf(const ChapterModel* model, ChapterModelPlace* place) {
    if (!model || !model->pieces || model->area >= AREA_COUNT) return 0;
    const LevelObject* door = AreaTable[model->area].doorObject;
    if (!door) return 0;
    // The sine makes the model rock instead of spin: an angle of pi/2 gives 910 units, pi gives 0.
    // The three different rates keep the axes from moving together.
    for (int k = 0; k < 3; ++k) place->words[k] = static_cast<int>(std::sin(model->angles[k]) * TURN_WORD);
    const float lift = CHAPTER_PIECE_LIFT + CHAPTER_PIECE_BOB * std::sin(model->bob);
    place->at = {door->centre.x, door->centre.y + lift, door->centre.z};
    return 1;
}

void ChapterPieceMatrix(const ChapterModelPiece& piece, const ChapterModelPlace& place, ZeMtx* out) {
    *out = piece.matrix;
    MatrixRotateOrdered(out, 0, place.words[0], place.words[1], place.words[2]);
    // Row 3 holds the translation. The door's place is added after the turn, so it is not rotated
    // with the piece.
    out->m[3][0] += place.at.x;
    out->m[3][1] += place.at.y;
    out->m[3][2] += place.at.z;
}

}  // namespace

int HubChapterPieceMatrix(const ChapterModel* model, int piece, ZeMtx* out) {
    ChapterModelPlace place;
    // ChapterModelPlaceOf also rejects a null model, so it must run before pieceCount is read.
    if (piece < 0 || !ChapterModelPlaceOf(model, &place) || piece >= model->pieceCount) return 0;
    ChapterPieceMatrix(model->pieces[piece], place, out);
    return 1;
}

void HubChapterModelsDraw() {
    if (!WorldInfo) return;
    for (const ChapterModel* model : WorldInfo->chapterModels) {
        ChapterModelPlace place;
        if (!ChapterModelPlaceOf(model, &place)) continue;
        for (int i = 0; i < model->pieceCount; ++i) {
            const ChapterModelPiece& piece = model->pieces[i];
            if (!piece.collected || !ZeSpecialValid(&piece.special)) continue;
            ZeMtx m;
            ChapterPieceMatrix(piece, place, &m);
            ZeSpecialDraw(&piece.special, &m);
        }
    }
}

void SpinAndRock(int* yaw, int* tilt) {
    const float clock = GlobalTimers[1].time;  // the game clock
    const float turn = std::fmod(clock, 4.0f) / 4.0f;
    // One turn takes four seconds: a clock of 5 leaves 1, a quarter turn, or 16384.
    const int yawWord = static_cast<int>(turn * 65536.0f);
    if (yaw) *yaw = yawWord;
    // Doubling the yaw gives two full rocks per turn, each reaching 1820 units, about 10 degrees,
    // to either side.
    if (tilt) *tilt = static_cast<int>(ZeSin(2 * yawWord) * 1820.0f);
}
