// The chapters' status levels (chapter one's "levels\chapter01\c01_status", and those of chapter four after
// its races and their outro, chapter five after c05_f and its outro, and chapter twelve after the dogfight):
// the scene whose named objects the status screen shows, the award for the chapter's coin target and the
// chapter's own model pieces, before the status camera; and its light set. The scenes are alike but for the
// pieces' names: each status level holds the model of its own chapter, so that no other chapter's pieces
// stand in its picture.
#include <string>
#include <vector>

#include "game/world/areainfo.h"
#include "game/world/levelinfo.h"
#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"

namespace {

enum { MTL_AWARD, MTL_PIECE_0, MTL_PIECE_1, MTL_PIECE_2, MTL_COUNT };

// The chapters whose status screens the sample world reaches.
constexpr int STATUS_AREAS[] = {0, 3, 4, 13};

std::string Scene(const std::string& rewardModel) {
    const StatusLevel& s = STATUS_LEVEL;
    FixtureScene scene;
    scene.textureColours = {s.awardColour, s.pieceColours[0], s.pieceColours[1], s.pieceColours[2]};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    const auto block = [](float half, int material) {
        return ShapeObject(ShapeBox({-half, -half, -half}, {half, half, half}, 0xFFFFFFFF), material);
    };
    scene.objects = {block(s.awardHalf, MTL_AWARD), block(s.pieceHalf, MTL_PIECE_0), block(s.pieceHalf, MTL_PIECE_1),
                     block(s.pieceHalf, MTL_PIECE_2)};
    // Each shows only as the screen draws it, where its special stands.
    ShapePlace(&scene, 0, s.award, "award_01", true);
    const char* const pieces[3] = {"_PosY_01", "_PosX_02", "_NegX_03"};
    for (int p = 0; p < 3; ++p) ShapePlace(&scene, 1 + p, s.pieces[p], (rewardModel + pieces[p]).c_str(), true);
    return WriteGsc(scene).bytes;
}

}  // namespace

void SampleStatusLevel(std::vector<SampleWorldFile>* files) {
    for (int area : STATUS_AREAS) {
        const AreaInfo& chapter = AreaTable[area];
        for (const int16_t* level = chapter.levels; *level != -1; ++level) {
            const LevelInfo& row = LevelTable[*level];
            if (!(row.flags & LEVELF_STATUS)) continue;
            const std::string base = std::string("levels/") + row.folder + "/" + row.file;
            SampleAdd(files, base + ".gsc", Scene(chapter.rewardModel));
            SampleAdd(files, base + ".rtl", SampleDaylight());
        }
    }
}
