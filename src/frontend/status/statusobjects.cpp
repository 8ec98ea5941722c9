// The status screen's reward objects: the award objects found by name in the status level's scene and the
// pieces of the chapter model the level loader found there, the next one sliding into its panel while an
// award or a piece flies, and the award's burst and payment.
#include <cmath>
#include <cstdio>

#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/render/zerndrrec.h"
#include "frontend/hub/hubmodels.h"
#include "frontend/hud/hud.h"
#include "frontend/status/statusstate.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

StatusRewardObject StatusAwardObjects[STATUS_AWARD_OBJECTS];
int StatusAwardObjectCount;

namespace {

// The award objects' axis words, in the chapter models' axis order (the hub's library links after this one,
// so its table is not linked from here).
static_assert(static_cast<int>(STATUS_AXES) == static_cast<int>(CHAPTER_AXES));
constexpr const char* AXIS_WORDS[STATUS_AXES] = {"NegX", "PosX", "NegY", "PosY", "NegZ", "PosZ"};
constexpr ZeVec3 AXIS_VECTORS[STATUS_AXES] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
constexpr float SLIDE_DISTANCE = 1.0f;  // an object slides in from this far along its axis
constexpr float WOBBLE = 0.035f;
constexpr float HALF_TURN = 3.1415927f;

constexpr int PAYMENT_SLOTS = 10;
constexpr int PAYMENT_COINS = 5000;
constexpr float PAYMENT_STEP = 0.1f;
constexpr float PAYMENT_FLIGHT = 0.8f;
constexpr int BURST_EFFECT = 57;
constexpr int BURSTS = 5;
constexpr float BURST_STEP = 0.1f;
constexpr float BURST_SPEED_LOW = 0.25f, BURST_SPEED_HIGH = 0.5f;

int s_burstsLeft;
float s_burstTimer;

// The pieces of the status level's chapter model (the hub's), in the model's order; none without a model.
ChapterModelPiece* s_pieces;
int s_pieceCount;

// Draws an award object or a piece at its place moved along its axis by the distance.
template <typename Object>
void DrawAlong(const Object& object, float distance) {
    ZeMtx matrix = object.matrix;
    const int index = object.axis;
    const ZeVec3& axis = AXIS_VECTORS[index >= 0 && index < STATUS_AXES ? index : STATUS_AXIS_POS_Y];
    matrix.m[3][0] += axis.x * distance;
    matrix.m[3][1] += axis.y * distance;
    matrix.m[3][2] += axis.z * distance;
    ZeSpecialDraw(&object.special, &matrix);
}

// The distance of the object on its way in: eased in over the phase, with a small wobble.
float SlideDistance(const StatusScreen& s) {
    const float t = s.duration > 0.0f ? (s.elapsed < s.duration ? s.elapsed / s.duration : 1.0f) : 1.0f;
    const float eased = HudSlotEase(HUDSLOT_EASE_IN, t);
    return SLIDE_DISTANCE * (1.0f - eased) + WOBBLE * std::sin(t * HALF_TURN);
}

template <typename Object>
void ObjectsDraw(const Object* objects, int count, int shown, bool flying, const StatusScreen& s) {
    for (int i = 0; i < count && i < shown; ++i) DrawAlong(objects[i], 0.0f);
    if (flying && shown >= 0 && shown < count) DrawAlong(objects[shown], SlideDistance(s));
}

// A physical part thrown from each object, of its scene object's model, in a random direction about the
// view axis.
template <typename Object>
void PartsThrow(const Object* objects, int count) {
    ZeGScn* scene = WorldInfo ? WorldInfo->scene : nullptr;
    for (int i = 0; scene && i < count; ++i) {
        const Object& object = objects[i];
        const ZeGScnInst* instance = ZeSpecialGetInstance(&object.special);
        ZeGobj* model = nullptr;
        if (instance && instance->object < scene->objectCount) model = scene->objects.get()[instance->object].get();
        if (!model) continue;
        const float angle = ZeRandFloat() * 2.0f * HALF_TURN;
        const float speed = BURST_SPEED_LOW + ZeRandFloat() * (BURST_SPEED_HIGH - BURST_SPEED_LOW);
        const ZeVec3 velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0.0f};
        PartSpawnDesc desc = PartSpawnTemplate;
        desc.matrix = &object.matrix;
        desc.velocity = &velocity;
        desc.object = model;
        desc.life = 2.0f;
        PartSpawn(&desc);
    }
}

// The pieces of the chapter model the level loader filled for the screen's area, hidden until drawn.
void PiecesFind(int area) {
    s_pieces = nullptr;
    s_pieceCount = 0;
    const ChapterModel* model = WorldInfo && area >= 0 && area < AREA_COUNT ? WorldInfo->chapterModels[area] : nullptr;
    if (!model || !model->pieces) return;
    s_pieces = model->pieces;
    s_pieceCount = model->pieceCount;
    for (int i = 0; i < s_pieceCount; ++i) ZeSpecialSetVisible(&s_pieces[i].special, 0);
}

}  // namespace

void StatusRewardObjectsFind() {
    PiecesFind(StatusScreenRecord.area);
    StatusAwardObjectCount = 0;
    ZeGScn* scene = WorldInfo ? WorldInfo->scene : nullptr;
    const int maximum = StatusAwardMaximum() < STATUS_AWARD_OBJECTS ? StatusAwardMaximum() : STATUS_AWARD_OBJECTS;
    for (int n = 1; scene && n <= maximum; ++n) {
        StatusRewardObject& object = StatusAwardObjects[StatusAwardObjectCount];
        object = StatusRewardObject{};
        char name[32];
        for (int axis = 0; axis < STATUS_AXES && !object.special.scene; ++axis) {
            std::snprintf(name, sizeof name, "award_%s_%02d", AXIS_WORDS[axis], n);
            if (ZeSpecialFind(scene, &object.special, name, 0)) object.axis = axis;
        }
        if (!object.special.scene) {
            std::snprintf(name, sizeof name, "award_%02d", n);
            if (!ZeSpecialFind(scene, &object.special, name, 0)) continue;
            object.axis = STATUS_AXIS_POS_Y;
        }
        const ZeMtx* matrix = ZeSpecialMatrix(&object.special);
        if (matrix) object.matrix = *matrix;
        else ZeMtxIdentity(&object.matrix);
        // The objects show only as the screen draws them.
        ZeSpecialSetVisible(&object.special, 0);
        ++StatusAwardObjectCount;
    }
}

int StatusAwardFly(StatusScreen& s) {
    if (s.elapsed < s.duration) return 0;
    s.shownAwards += s.awardDelta > 0 ? 1 : 0;
    s.awardDelta = 0;
    return 1;
}

int StatusZindleFly(StatusScreen& s) {
    if (s.elapsed < s.duration) return 0;
    ++s.zindleShown;
    --s.zindleToFly;
    return 1;
}

void StatusObjectSlideDraw(const StatusScreen& s) {
    const uint8_t item = s.items[s.currentItem];
    const bool flying = item == STATUS_TARGET_AWARD && s.phase == 5 && s.awardDelta > 0;
    ObjectsDraw(StatusAwardObjects, StatusAwardObjectCount, s.shownAwards, flying, s);
}

void StatusObjectSlideDrawB(const StatusScreen& s) {
    const bool flying = s.items[s.currentItem] == STATUS_PIECES && s.phase == 3 && s.zindleToFly > 0;
    ObjectsDraw(s_pieces, s_pieceCount, s.zindleShown, flying, s);
}

void StatusAwardBurst(StatusScreen& s) {
    // A part thrown from each reward object shown, in a random direction about the view axis.
    PartsThrow(StatusAwardObjects, StatusAwardObjectCount);
    PartsThrow(s_pieces, s_pieceCount);
    s_burstsLeft = BURSTS;
    s_burstTimer = 0.0f;
    StatusBurstStep(s, 0.0f);
    // The payment: ten slots of 5,000 fly to the coin total, 0.1 s apart.
    for (int i = 0; i < PAYMENT_SLOTS; ++i) {
        HudPanelSlot coin{};
        coin.kind = 228;
        coin.player = 0;
        coin.source = HUDSLOT_SOURCE_COUNTER;
        coin.count = PAYMENT_COINS;
        coin.delay = PAYMENT_STEP * static_cast<float>(i);
        coin.duration = PAYMENT_FLIGHT;
        coin.action = -1;
        coin.flags = HUDSLOT_EASE_IN | HUDSLOT_MOVE | HUDSLOT_DRAW_MOVE;
        coin.start = coin.drawStart = coin.current = {0.0f, 0.0f, 1.0f};
        coin.end = {STATUS_COIN_TOTAL_X, STATUS_COIN_TOTAL_Y, 1.0f};
        coin.startScale = coin.endScale = coin.currentScale = 0.002f;
        coin.red = coin.green = coin.blue = 255;
        HudPanelSlotAdd(coin);
    }
}

void StatusBurstStep(StatusScreen&, float dt) {
    if (s_burstsLeft <= 0) return;
    s_burstTimer -= dt;
    while (s_burstsLeft > 0 && s_burstTimer <= 0.0f) {
        const bool first = s_burstsLeft == BURSTS;
        for (int i = 0; i < StatusAwardObjectCount && WorldInfo; ++i) {
            const ZeVec3 at = {StatusAwardObjects[i].matrix.m[3][0], StatusAwardObjects[i].matrix.m[3][1],
                               StatusAwardObjects[i].matrix.m[3][2]};
            EffectSpawn(WorldInfo->effects, BURST_EFFECT, &at);
        }
        if (first) StatusPlayerDisplaysPulse();
        --s_burstsLeft;
        s_burstTimer += BURST_STEP;
    }
}
