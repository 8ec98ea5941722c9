// The chapter models: each chapter's reward model, assembled from pieces the player collects in its
// levels. The hub shows every chapter's model with the pieces found so far, floating and turning above
// the chapter's door; the status level shows the pieces of one chapter. The pieces are named special
// objects of the level's scene, found when the level loads. Also the hub's doors and gates brought in
// line with the progress at the hub's start.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"

struct WorldInfo;
struct ZeGScn;

enum {
    CHAPTER_AXES = 6,
    CHAPTER_STATUS_NAMES = 100,  // numbers 0 to 99 tried on a status level
    CHAPTER_NAME_SIZE = 64,
    HUB_GATES = 3,
};

// Axis words of the pieces' names, in index order; a name without one is axis 3.
extern const char* const ChapterAxisWords[CHAPTER_AXES];
// Content: the bonus area's model and its pieces.
extern const char* const ChapterBonusModel;
inline constexpr int CHAPTER_BONUS_PIECES = 17;

struct ChapterModelPiece {
    ZeSpecial special;
    ZeMtx matrix;       // the scene object's matrix when found
    uint8_t axis;       // 0 to 5
    uint8_t collected;  // set by the hub for the pieces the player has
    uint8_t axisOrder;  // pieces of the same axis found before this one
};

struct ChapterModel {
    ZeGScn* scene;
    ChapterModelPiece* pieces;  // null when none was found
    uint16_t pieceCount;
    uint8_t area;          // 255: the status level has no scene to look in
    const char* baseName;  // the pieces' names begin with it
    uint8_t* memEnd;       // the end of the memory the builders carve from
    float angles[3];       // turning, advanced by the hub
    float bob;
};

// Builds the hub's chapter list (world->chapterModels) from the world's memory at *cursor, which is
// advanced past what was carved and never beyond the world's end: a model that does not fit is reported
// and it and the later ones stay null.
void BuildHubChapterList(struct WorldInfo* world, uint8_t** cursor);
// Fills the model's pieces for the status level (model's scene, area and base name set; its memEnd the
// end of the memory): every name found is a piece. Running out of memory is reported and keeps the
// pieces that fit.
void StatusSceneObjectsFind(ChapterModel* model, uint8_t** cursor);
// The status level's model: carves it from the world's memory for the world's area and fills it.
void StatusChapterModelLoad(struct WorldInfo* world);

// Brings the gates, the chapter doors and the control doors in line with the progress (the hub's start).
void UpdateHubDoors();
// Marks each piece of the hub's models that the player has collected, and starts their turning.
void HubChapterPiecesMark();
// Advances every model's angles and bob by the frame's time.
void HubChapterModelsAdvance(float seconds);
// Draws every chapter's collected pieces above its door: each piece's matrix, turned, moved by the door's
// middle and lifted by CHAPTER_PIECE_LIFT plus CHAPTER_PIECE_BOB times the sine of the model's bob.
void HubChapterModelsDraw();
// Where the hub draws a piece of a model this frame: its matrix turned by the model's three angles (about
// the door's middle, from which the piece's matrix is measured), moved to the door's middle and lifted.
// -> 0 (out untouched) for a model without pieces or door, or a piece outside it.
int HubChapterPieceMatrix(const ChapterModel* model, int piece, ZeMtx* out);
inline constexpr float CHAPTER_PIECE_LIFT = 0.5f, CHAPTER_PIECE_BOB = 0.05f;

// The shop's and the chapter models' turning: yaw = a turn every 4 s of the game clock, tilt = the sine
// of twice the yaw x 1,820 angle units.
void SpinAndRock(int* yaw, int* tilt);
