// Level objects whose parts are force objects: the restore ties each ",trigger" part to its instance's
// force object, a trigger marks such a part linked, the links' restart restarts the force objects of the
// parts in door logic only, and the level start's restore keeps a saved force object that is a part
// finished.
#include <cstring>
#include <string>

#include "game/config/config.h"
#include "game/config/configobjects.h"
#include "game/objects/force_fixture.h"
#include "game/objects/forcesteps.h"
#include "game/objects/obstacle.h"
#include "game/world/gameservices.h"
#include "support/level_text.h"

namespace {

class LevelObjectLinksTest : public ForceTest {
protected:
    void SetUp() override {
        ForceTest::SetUp();
        WorldInfo = &WorldA;
    }
    // A lever and a crate that are force objects, and a gate that is not.
    void LoadLeverCrateGate() {
        Load({{"lever", BOX_ONE, 0, 0, 0, true}, {"crate", BOX_ONE, 4, 0, 0}, {"gate", BOX_TWO, 8, 0, 0, true}},
             {ForceEntry("lever", FORCE_PLAIN), ForceEntry("crate", FORCE_BREAKABLE)});
    }
    void Configure(const LevelTextDesc& desc) {
        text_ = WriteLevelText(desc).text;
        ConfigureObstacles(&WorldA, ConfigTextRange(text_.data(), static_cast<int>(text_.size())));
    }
    LevelObject* Object(int index) {
        LevelObject* object = WorldA.levelObjects;
        for (int i = 0; object && i < index; ++i) object = LevelObjectNext(object);
        return object;
    }
    std::string text_;
};

TEST_F(LevelObjectLinksTest, TriggerPartsAreTiedToTheirForceObjectsAndOnlyDoorLogicPartsRestart) {
    LoadLeverCrateGate();
    Configure({"",
               {{"obstacle", {{"obj=", Quoted("lever") + ",trigger"}, {"obj=", Quoted("gate")}}},
                {"obstacle", {{"obj=", Quoted("crate") + ",trigger,anim_trigger"}}}},
               ""});
    ASSERT_EQ(WorldA.levelObjectCount, 2);
    LevelObject* gate = Object(0);
    LevelObject* crateObject = Object(1);
    RestoreLevelObjectStates(&WorldA);
    ForceObject* lever = Find("lever");
    ForceObject* crate = Find("crate");
    EXPECT_EQ(gate->parts[0].forceObject, lever);
    EXPECT_EQ(gate->parts[1].forceObject, nullptr) << "no \",trigger\", and no force object";
    EXPECT_EQ(crateObject->parts[0].forceObject, crate);

    LevelObjectTrigger(gate, nullptr);
    LevelObjectTrigger(crateObject, nullptr);
    EXPECT_EQ(gate->parts[0].linked, 1);
    EXPECT_EQ(gate->parts[1].linked, 0);
    EXPECT_EQ(crateObject->parts[0].linked, 0) << "out of door logic";

    // The lever pulled and the crate broken: the links' restart puts the lever back, the crate stays.
    ForceUsedStep(lever, 0);
    ForceObjectFinish(crate, 0, -1);
    LevelObjectForceLinksRestart(&WorldA, gate);
    LevelObjectForceLinksRestart(&WorldA, crateObject);
    EXPECT_FALSE(lever->flags & FOF_COMPLETED);
    EXPECT_FALSE(Shown(crate->instance));
    EXPECT_TRUE(crate->flags & FOF_DONE);
}

// The level start raises the objects' restore: the force objects restarted with their saved states and
// the level objects reset and restored. A broken crate and a pulled lever that are parts of level
// objects stay so, and so do the objects.
TEST_F(LevelObjectLinksTest, TheLevelStartsRestoreKeepsSavedForceObjectsThatArePartsDone) {
    LevelSaveDesc desc;
    desc.forceUsed = {0, 1};
    desc.levelObjects = {0};
    const std::string bytes = LevelSaveBytes(desc);
    memcpy(WorldA.saveRecord, bytes.data(), sizeof(LevelSaveRecord));
    LoadLeverCrateGate();
    Configure({"",
               {{"obstacle", {{"obj=", Quoted("crate") + ",trigger"}}},
                {"obstacle", {{"obj=", Quoted("lever") + ",trigger"}, {"obj=", Quoted("gate")}}}},
               ""});
    ASSERT_EQ(WorldA.levelObjectCount, 2);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "mode restart" : "level start");
        GameDeferredFlags = DEFER_OBJECTS_RESTORE;
        GameDeferredEventsProcess();
        const ForceObject* crate = Find("crate");
        const ForceObject* lever = Find("lever");
        EXPECT_FALSE(Shown(crate->instance)) << "broken";
        EXPECT_TRUE(crate->flags & FOF_DONE);
        EXPECT_EQ(lever->flags & FOF_DONE, FOF_DONE) << "pulled";
        EXPECT_FLOAT_EQ(lever->anim->time, kForceClipFrames) << "at its end";
        EXPECT_EQ(Object(0)->active, 1);
        EXPECT_EQ(Object(1)->active, 0);
    }
}

}  // namespace
