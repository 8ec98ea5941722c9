// The story level's guards and the arena's fights on the real window (run under Xvfb by ctest; skipped
// without a display): the window read back at fixed frames and looked at where the frame's camera puts the
// AI characters' bodies, the young particles of the sparks and bursts (as the debris draw moves them) and
// the turret's bolts, from their positions in the game's own records. Drawn without the glow and the
// floating-point frame, so a pixel keeps the hue of what covers it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actors/combat/bolts.h"
#include "actors/debris/debrisrec.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "game/world/gameflow.h"
#include "sampleworld/layout.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "picture_fixture.h"
#include "picture_points.h"

namespace {

// What a pixel shows. The level's lights scale the characters' colours, so those tests are by hue.
// The creatures' purple (the baddie type) and the party type's orange.
bool Purple(GlWindowPixel p) { return p.r > p.g + 40 && p.b > p.g + 40; }
bool Orange(GlWindowPixel p) { return p.r > p.g + 60 && p.r > p.b + 60 && p.g > p.b; }
// A young spark's yellow added to whatever lies behind it: much more red and green than blue, or red and
// green full where sparks pile up.
bool SparkYellow(GlWindowPixel p) { return (p.r >= p.b + 60 && p.g >= p.b + 30) || (p.r == 255 && p.g >= 240); }
// The bolt's unlit red core under its red glow.
bool BoltRed(GlWindowPixel p) { return p.r > 200 && p.g < 100 && p.b < 100; }

// The particles looked at: born no more than a quarter of their life ago, while their colour and alpha
// are still at least three quarters of their birth values.
constexpr float YOUNG_STEPS = float(DEBRIS_STEPS) / 4.0f;

// Where the debris draw puts a young particle's centre at its type's clock: its birth position, its
// velocity turned by the emitter's orientation over its age, and the draw's fall. False for a particle
// not born, past its youth or in a slot never written.
bool YoungParticleCentre(const DebrisEmitter& emitter, const DebrisType& type, const DebrisParticle& p,
                         ZeVec3* centre) {
    const float age = DebrisSys.clocks[DebrisTypeClock(&type)] - p.birth;
    const float step = age * p.ageRate;
    if (!(p.ageRate > 0.0f && step >= 0.0f && step < YOUNG_STEPS)) return false;
    ZeVec3 v;
    ZeVec3MtxRotate(&v, &p.velocity, &emitter.orientation);
    const ZeMtx& m = emitter.orientation;
    const float fall = 1.89f * type.gravity / 2.0f;
    *centre = {m.m[3][0] + p.position.x + v.x * age, fall * age * age + p.position.y + m.m[3][1] + v.y * age,
               p.position.z + m.m[3][2] + v.z * age};
    return true;
}

struct Look {
    int characters = 0, charactersShown = 0;
    int sparks = 0, sparksShown = 0;
    int bursts = 0;        // of the sparks, those of the explosions' bursts
    std::string misses;  // the first few pixels that did not show what the records put there
};

void Miss(Look* look, const std::string& what, int x, int y, GlWindowPixel p) {
    if (look->misses.size() < 600)
        look->misses += what + " at " + std::to_string(x) + "," + std::to_string(y) + ": " + Describe(p) + "\n";
}

// The AI characters standing in play: their bodies' middles show a character's colour (one may stand in
// front of another, so either colour counts).
void LookAtCharacters(Look* look) {
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        const GameObject& o = GameObjectTable[i];
        const uint32_t inPlay = GOS_USED | GOS_ACTIVE;
        if ((o.stateFlags & inPlay) != inPlay || o.ai.levelCharacterIndex == 0xff || o.lifeState != 0) continue;
        int x, y;
        if (!OnScreen({o.pos.x, o.pos.y + 0.65f, o.pos.z}, &x, &y)) continue;
        ++look->characters;
        const GlWindowPixel p = GlWindowRead(x, y);
        if (Purple(p) || Orange(p))
            ++look->charactersShown;
        else
            Miss(look, "character " + std::to_string(o.ai.levelCharacterIndex), x, y, p);
    }
}

// The young particles of the yellow effects (the fountains' sparks and the explosions' bursts): their
// centres show the sparks' yellow.
void LookAtSparks(Look* look) {
    DebrisLockGuard guard;
    for (int e = 0; e < DebrisSys.emitterCount; ++e) {
        const DebrisEmitter& emitter = DebrisSys.emitters[e];
        const DebrisType* type = emitter.type ? DebrisTypeGet(emitter.type) : nullptr;
        if (!type || (strcmp(type->name, "spark") != 0 && strcmp(type->name, "CRATE_POP") != 0)) continue;
        for (int b = 0; b < emitter.blockCount; ++b) {
            const DebrisBlock* block = emitter.blocks[b];
            for (int s = 0; block && s < block->slotCount; ++s) {
                ZeVec3 centre;
                int x, y;
                if (!YoungParticleCentre(emitter, *type, block->Slots()[s], &centre) || !OnScreen(centre, &x, &y))
                    continue;
                ++look->sparks;
                look->bursts += strcmp(type->name, "CRATE_POP") == 0;
                const GlWindowPixel p = GlWindowRead(x, y);
                if (SparkYellow(p))
                    ++look->sparksShown;
                else
                    Miss(look, std::string(type->name), x, y, p);
            }
        }
    }
}

// The bolts in flight and well in view (past their growth, their middle inside the window): their middles
// show the bolt's red. -> how many were looked at.
int LookAtBolts(int* shown, std::string* misses) {
    int looked = 0;
    for (int i = 0; i < BOLT_POOL_SIZE; ++i) {
        const Bolt& bolt = BoltPool()[i];
        int x, y;
        if (!bolt.active || !bolt.drawn || bolt.age < 0.1f || !OnScreen(bolt.position, &x, &y)) continue;
        ++looked;
        const GlWindowPixel p = GlWindowRead(x, y);
        if (BoltRed(p))
            ++*shown;
        else
            *misses += "bolt at " + std::to_string(x) + "," + std::to_string(y) + ": " + Describe(p) + "\n";
    }
    return looked;
}

// Writes the window to SHOT_DIR as a PPM image when that is set: a way to see what a failing shot showed.
void KeepShot(const std::string& name) {
    const char* folder = std::getenv("SHOT_DIR");
    if (!folder) return;
    std::vector<uint8_t> rgba(size_t(kGlWindowWidth) * kGlWindowHeight * 4);
    glReadPixels(0, 0, kGlWindowWidth, kGlWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    FILE* out = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6 %d %d 255\n", kGlWindowWidth, kGlWindowHeight);
    for (int row = kGlWindowHeight - 1; row >= 0; --row)
        for (int column = 0; column < kGlWindowWidth; ++column)
            std::fwrite(&rgba[4 * (size_t(row) * kGlWindowWidth + column)], 1, 3, out);
    std::fclose(out);
}

struct PictureLevel {
    const char* name;
    int level;
    const char* pads;
    int shots[2];
    int leastCharacters;  // in view at each shot
    int leastSparks;      // in view over both shots
    int leastBursts;      // of them, the explosions' burst particles
    int boltsFrom;  // the bolts are looked at on every frame from here to the last shot
};

// The story level: player 1 walks forward through the open door past the guards' baddie, the weak baddie
// and the spark fountains, onto the ramp, then right off it within the turret's range: the turret fires.
const char* const STORY_WALK =
    "30 key 0x11 down\n"  // W: forward, through the open door and onto the ramp
    "300 key 0x11 up\n"
    "300 key 0x20 down\n"  // D: right, off the ramp, within the turret's range
    "420 key 0x20 up\n";

// The arena: player 1 walks forward from the start toward the far quarters' fights, fountains and bursts;
// the shots come just after the level script's bursts in the far right and far left quarters.
const char* const ARENA_WALK =
    "30 key 0x11 down\n"
    "270 key 0x11 up\n";

using SampleWorldFightPicture = SampleWorldWindowTest<::testing::TestWithParam<PictureLevel>>;

TEST_P(SampleWorldFightPicture, TheCharactersSparksAndBoltsShowWhereTheirPositionsPutThem) {
    const PictureLevel& level = GetParam();
    int looked = 0, sparks = 0, bursts = 0, bolts = 0, boltsShown = 0;
    std::string boltMisses;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != level.level) return;
        HudHidden = 1;  // the panel off (as the development menu turns it off): the HUD covers none of the level
        if (value >= level.boltsFrom && value <= level.shots[1]) {
            GlWindowReadBackBuffer();
            const int before = bolts;
            bolts += LookAtBolts(&boltsShown, &boltMisses);
            if (bolts > before) KeepShot(std::string(level.name) + "_bolt" + std::to_string(value));
        }
        for (int shot : level.shots) {
            if (value != shot) continue;
            SCOPED_TRACE("frame " + std::to_string(shot));
            GlWindowReadBackBuffer();
            KeepShot(level.name + std::to_string(shot));
            Look look;
            LookAtCharacters(&look);
            LookAtSparks(&look);
            EXPECT_GE(look.characters, level.leastCharacters) << "too few characters in view";
            sparks += look.sparks;
            bursts += look.bursts;
            // A character or a spark may be hidden behind another thing drawn nearer; most must show.
            EXPECT_GE(4 * look.charactersShown, 3 * look.characters) << look.misses;
            EXPECT_GE(4 * look.sparksShown, 3 * look.sparks) << look.misses;
            ++looked;
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", level.pads);
    GameRunOptions options = WindowRun(level.shots[1] + 1);
    options.currentLevel = level.level;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_EQ(looked, 2);
    EXPECT_GE(sparks, level.leastSparks) << "too few sparks in view";
    EXPECT_GE(bursts, level.leastBursts) << "too few burst particles in view";
    // A bolt may pass behind a character or a thrown box; most must show.
    EXPECT_GT(bolts, 0) << "no bolt flew in view";
    EXPECT_GE(4 * boltsShown, 3 * bolts) << boltMisses;
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleWorldFightPicture,
                         ::testing::Values(PictureLevel{"Story", 2, STORY_WALK, {180, 540}, 1, 5, 0, 300},
                                           PictureLevel{"Arena", 73, ARENA_WALK, {288, 558}, 4, 5, 5, 30}),
                         [](const ::testing::TestParamInfo<PictureLevel>& info) { return info.param.name; });

}  // namespace
