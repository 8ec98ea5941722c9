// The PART, particle and light editors in whole-program runs over the sample world, driven by keys: F9 opens the
// editors, the chooser enters a mode, and its windows save the level's files into the user folder. Runs
// with those files then play them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/parts/parts.h"
#include "actors/parts/parttypes.h"
#include "editors/particles/particlepages.h"
#include "engine/scene/rtl.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "sample_run.h"
#include "support/ptl_file.h"

namespace {

enum {
    KEY_F9 = 67,
    KEY_M = 50,  // up
    KEY_O = 24,  // down
    KEY_J = 36,  // cross
    KEY_G = 34,  // triangle
    KEY_K = 37,  // square
    KEY_F1 = 59, // start
    KEY_R2 = 5,  // R2 (the "4" key)
    KEY_W = 0x11, KEY_D = 0x20,  // the stick up and right
};

// Key taps two frames apart from a first frame: each key goes down at its frame and up at the next.
class Keys {
public:
    explicit Keys(int first) : frame_(first) {}
    Keys& Tap(int key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            script_ += std::to_string(frame_) + " key " + std::to_string(key) + " down\n" + std::to_string(frame_ + 1) +
                       " key " + std::to_string(key) + " up\n";
            frame_ += 4;
        }
        return *this;
    }
    const std::string& Script() const { return script_; }
    int Frame() const { return frame_; }

private:
    int frame_;
    std::string script_;
};

// F9, then down to the chooser's row and cross: the modes are listed in their order (Object Editor,
// Particle Positioner, Anim Editor, PART Editor, Realtime Light Editor).
Keys EnterMode(int row) {
    Keys keys(60);
    keys.Tap(KEY_F9).Tap(KEY_O, row).Tap(KEY_J);
    return keys;
}

class SampleWorldEditors : public SampleWorldGame {
protected:
    std::string UserFile(const char* name) const { return TempDir::Read(user.File(name)); }
    std::string DataFile(const char* name) const { return TempDir::Read(data.File(name)); }
    // The lights of player 1's light record (the colours its making gathered) in a short run with the user
    // folder, seen at its last frame.
    int LitPlayer(const std::string& userFolder) {
        int lit = -1;
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int) {
            const GameObject* player = PlayerSlots[0];
            if (step != "Frame" || !player) return;
            lit = 0;
            for (const ZeVec3& c : player->lightRec.colour) lit += c.x > 0.0f || c.y > 0.0f || c.z > 0.0f;
        };
        GameRunOptions options;
        options.frames = 20;
        options.step = kStep;
        options.currentLevel = kStoryLevel;
        options.level = "c01_a";
        options.dataFolder = data.Path().c_str();
        options.userFolder = userFolder.c_str();
        RunGameHeadless(options);
        return lit;
    }
    TempDir fresh;
    ReportCapture reports;
};

TEST_F(SampleWorldEditors, ThePartEditorSavesBothFilesWithTheirBackups) {
    // Options, Data Menu, down to "Save all", cross.
    Keys keys = EnterMode(3);
    keys.Tap(KEY_G).Tap(KEY_J).Tap(KEY_O).Tap(KEY_J);
    Run(keys.Frame() + 10, keys.Script(), "c01_a");
    EXPECT_TRUE(reports.Has("Saved OK")) << reports.All();
    for (const char* name : {"stuff/general.par", "levels/chapter01/c01_a.par"}) {
        SCOPED_TRACE(name);
        const std::string installed = DataFile(name);
        ASSERT_FALSE(installed.empty());
        EXPECT_EQ(UserFile(name), installed);
        EXPECT_EQ(UserFile((std::string(name) + ".bak").c_str()), installed);
    }
}

TEST_F(SampleWorldEditors, ALevelTypeAndItsEmitterSavedPlayInTheNextRun) {
    // Options, Emitter Type, Level List, Add Type ("New<n>", the null instance); back out of the windows,
    // place an emitter with square; then the options (still on their second row), Data Menu, Save all.
    Keys keys = EnterMode(3);
    keys.Tap(KEY_G).Tap(KEY_O).Tap(KEY_J).Tap(KEY_O).Tap(KEY_J).Tap(KEY_J);  // Emitter Type > Level List > Add Type
    keys.Tap(KEY_G, 3);                                                        // the lists and the options closed
    keys.Tap(KEY_K);                                                           // an emitter at the edit position
    keys.Tap(KEY_G).Tap(KEY_M).Tap(KEY_J).Tap(KEY_O).Tap(KEY_J);               // up to Data Menu > Save all
    Run(keys.Frame() + 10, keys.Script(), "c01_a");
    ASSERT_TRUE(reports.Has("Saved OK")) << reports.All();
    const std::string saved = UserFile("levels/chapter01/c01_a.par");
    EXPECT_GT(saved.size(), DataFile("levels/chapter01/c01_a.par").size());

    // The next run reads the saved file: the installed type and emitter, and the new ones; the new emitter
    // throws parts of the null instance.
    reports.Clear();
    int modelless = 0;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        int alive = 0;
        for (int i = 0; i < PART_POOL_SIZE; ++i)
            alive += (PartPool()[i].state & PARTS_ALIVE) && PartPool()[i].instance == PART_INSTANCE_NULL;
        if (alive > modelless) modelless = alive;
    };
    Run(90, "", "c01_a");
    EXPECT_TRUE(reports.Has("levels\\chapter01\\c01_a.par: version 10, 2 types, 2 emitters into slot")) << reports.All();
    EXPECT_GT(modelless, 0);
}

// The level list's types as the game holds them: the stored fields of each.
struct ListedType {
    std::string name;
    int rate, budget;
    float onTime, offTime, life;
    int emitShape, motion, renderKind;
    bool operator==(const ListedType&) const = default;
};
std::vector<ListedType> LevelListTypes() {
    std::vector<ListedType> types;
    for (int i = 1; i < DebrisSys.typeCount; ++i)
        if (const DebrisType* t = DebrisTypeGet(i); t && t->list == 1)
            types.push_back({t->name, t->rate, t->budget, t->onTime, t->offTime, t->life, t->emitShape, t->motion,
                             t->renderKind});
    return types;
}

// The Particle Positioner from the chooser: the cursor is moved to the level's spark fountain and cross takes
// it; its type's "Particles per Second" is raised with R2 held; the options' Effect List (Level) and Data Menu
// save the level's list. The next run reads back the types the editor held when it saved, the raised rate
// among them.
TEST_F(SampleWorldEditors, TheParticlePositionerRaisesATypesRateAndTheSavedListReadsBackEqual) {
    // The cursor starts at the player's start; W and D held for a second (3 units a second) take it 3 ahead
    // and 3 to the right, onto the fountain.
    const Keys chooser = EnterMode(1);
    const int moveFrom = chooser.Frame() + 4, moveTo = moveFrom + 60;
    std::string pads = chooser.Script();
    for (int key : {KEY_W, KEY_D})
        pads += std::to_string(moveFrom) + " key " + std::to_string(key) + " down\n" + std::to_string(moveTo) +
                " key " + std::to_string(key) + " up\n";
    Keys keys(moveTo + 6);
    keys.Tap(KEY_J);
    keys.Tap(KEY_G).Tap(KEY_O, 6).Tap(KEY_J);  // options, down to "Emitter Settings...", cross
    keys.Tap(KEY_O, 5).Tap(KEY_J);             // down to "Particles per Second...", cross
    const int raiseFrom = keys.Frame() + 4;
    pads += keys.Script() + std::to_string(raiseFrom) + " key " + std::to_string(KEY_R2) + " down\n" +
            std::to_string(raiseFrom + 60) + " key " + std::to_string(KEY_R2) + " up\n";
    Keys save(raiseFrom + 70);
    save.Tap(KEY_G, 2).Tap(KEY_M, 6);                        // back to the options, up to the Effect List
    save.Tap(KEY_J).Tap(KEY_O).Tap(KEY_J);                   // Effect List: Level
    save.Tap(KEY_O, 2).Tap(KEY_J).Tap(KEY_O, 3).Tap(KEY_J);  // Data Menu, "Save Level list"
    pads += save.Script();
    std::string typeName;
    int rateBefore = -1, rateRaised = -1;
    std::vector<ListedType> held;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame") return;
        const DebrisType* type = ParticleEditedType();
        if (value == raiseFrom - 2 && type) {
            typeName = type->name;
            rateBefore = type->rate;
        }
        if (value == raiseFrom + 64 && type) rateRaised = type->rate;
        held = LevelListTypes();
    };
    Run(save.Frame() + 10, pads, "c01_a");
    ASSERT_TRUE(reports.Has("Saved OK")) << reports.All();
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(typeName, "spark") << "the fountain's type taken at the cursor";
    EXPECT_GT(rateRaised, rateBefore);
    const char* list = "levels/chapter01/c01_a.ptl";
    EXPECT_EQ(UserFile(list).size(), DataFile(list).size()) << "the same types and placements";

    std::vector<ListedType> loaded;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "Frame" && value == 20) loaded = LevelListTypes();
    };
    Run(30, "", "c01_a");
    ASSERT_FALSE(held.empty());
    EXPECT_TRUE(loaded == held) << "the saved list read back differs from the list the editor saved";
    const auto spark = std::find_if(loaded.begin(), loaded.end(), [](const ListedType& t) { return t.name == "spark"; });
    ASSERT_NE(spark, loaded.end());
    EXPECT_EQ(spark->rate, rateRaised);
}

// A light set's bytes without what the running game writes into it: each light's current colour, animation
// timer and ramp position, and the number it is given at load.
std::string StoredLights(RtlLightSet set) {
    for (RtlLight& light : set.lights) {
        light.colour = {};
        light.timer = light.rampPosition = 0.0f;
        light.number = 0;
    }
    return std::string(reinterpret_cast<const char*>(&set), sizeof set);
}

TEST_F(SampleWorldEditors, TheLightEditorAddsALightAtThePlayerAndSavesTheSet) {
    // Square adds a light at the cursor (the player's position); options, down to "Save Lights/Fog" (the
    // tenth row), cross. The saved file holds the set the editor held, and the next run reads it back so.
    Keys keys = EnterMode(4);
    keys.Tap(KEY_K).Tap(KEY_G).Tap(KEY_O, 10).Tap(KEY_J);
    // The played world's light set as the editor holds it at a frame, and a saved file's.
    const auto worldLights = [] { return WorldInfo && WorldInfo->lights ? StoredLights(*WorldInfo->lights) : ""; };
    const auto stored = [](const std::string& file) {
        RtlLightSet set;
        if (file.size() != sizeof set) return std::string();
        memcpy(&set, file.data(), sizeof set);
        return StoredLights(set);
    };
    std::string held;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "Frame") held = worldLights();
    };
    Run(keys.Frame() + 10, keys.Script(), "c01_a");
    ASSERT_TRUE(reports.Has("Saved OK")) << reports.All();
    const std::string saved = UserFile("levels/chapter01/c01_a.rtl");
    ASSERT_EQ(saved.size(), sizeof(RtlLightSet));
    EXPECT_TRUE(stored(saved) == held) << "the saved set differs from the set the editor held";
    // The next run reads the saved set back as it was saved.
    std::string loaded;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "Frame" && value == 10) loaded = worldLights();
    };
    Run(20, "", "c01_a");
    EXPECT_TRUE(loaded == stored(saved)) << "the set read back differs from the saved one";
    recorder.onStep = nullptr;
    RtlLightSet set;
    memcpy(&set, saved.data(), sizeof set);
    int lights = 0;
    while (lights < RTL_LIGHTS && set.lights[lights].kind != RTL_NONE) ++lights;
    const std::string installed = DataFile("levels/chapter01/c01_a.rtl");
    RtlLightSet before;
    memcpy(&before, installed.data(), installed.size() < sizeof before ? installed.size() : sizeof before);
    int lightsBefore = 0;
    while (lightsBefore < RTL_LIGHTS && before.lights[lightsBefore].kind != RTL_NONE) ++lightsBefore;
    EXPECT_EQ(lights, lightsBefore + 1);
    EXPECT_EQ(set.lights[lights - 1].kind, RTL_POINT);

    // The player made in a run over the saved set is lit by one light more than in a run over the
    // installed set.
    const int installedLit = LitPlayer(fresh.Path());
    ASSERT_GE(installedLit, 1);  // the sun
    EXPECT_EQ(LitPlayer(user.Path()), installedLit + 1);
}

}  // namespace
