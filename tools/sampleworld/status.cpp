// Chapter one's status level ("levels\chapter01\c01_status"): the scene whose named objects the status
// screen shows, the award for the chapter's coin target and the chapter's model pieces, before the status
// camera; and its light set. Chapter four's (after its races and their outro), chapter five's (after c05_f and
// its outro) and chapter twelve's (after the dogfight) are the same scene.
#include <string>
#include <vector>

#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "sampleworld/shapes.h"

namespace {

enum { MTL_AWARD, MTL_PIECE_0, MTL_PIECE_1, MTL_PIECE_2, MTL_COUNT };

std::string Scene() {
    const StatusLevel& s = STATUS_LEVEL;
    FixtureScene scene;
    scene.textureColours = {s.awardColour, 0xFFE02020, 0xFF20E020, 0xFF2020E0};
    for (int m = 0; m < MTL_COUNT; ++m) scene.materials.push_back({-1, int16_t(0x8000 | m), 0, 0});
    const auto block = [](float half, int material) {
        return ShapeObject(ShapeBox({-half, -half, -half}, {half, half, half}, 0xFFFFFFFF), material);
    };
    scene.objects = {block(s.awardHalf, MTL_AWARD), block(s.pieceHalf, MTL_PIECE_0), block(s.pieceHalf, MTL_PIECE_1),
                     block(s.pieceHalf, MTL_PIECE_2)};
    // Each shows only as the screen draws it, where its special stands.
    ShapePlace(&scene, 0, s.award, "award_01", true);
    const char* const pieces[3] = {"reward_1_1_PosY_01", "reward_1_1_PosX_02", "reward_1_1_NegX_03"};
    for (int p = 0; p < 3; ++p) ShapePlace(&scene, 1 + p, s.pieces[p], pieces[p], true);
    return WriteGsc(scene).bytes;
}

}  // namespace

void SampleStatusLevel(std::vector<SampleWorldFile>* files) {
    for (const char* level :
         {"chapter01/c01_status", "chapter04/c04_status", "chapter05/c05_status", "chapter12/c12_status"}) {
        const std::string base = std::string("levels/") + level;
        SampleAdd(files, base + ".gsc", Scene());
        SampleAdd(files, base + ".rtl", SampleDaylight());
    }
}
