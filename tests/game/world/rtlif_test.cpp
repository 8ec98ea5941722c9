// The character lighting callback and the fade nodes.
#include <cmath>
#include <cstring>

#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/render/zerndr.h"
#include "engine/scene/rtl.h"
#include "game/world/worldinfo.h"
#include "game/world/rtlif.h"
#include "levels_fixture.h"

namespace {

// The lights the callback handed to the renderer (the callback's draw state, read back).
struct Handed {
    // One entry per directional light, in the same order as the first three rows of the colours.
    ZeVec3 directions[3];
    // Rows 0 to 2 are the three lights and row 3 is the ambient, so the tests read the ambient as
    // colours[3].
    float colours[4][4];
};

// Runs one character through the lighting callback and reads back what the renderer was given. The
// tests therefore check the final light values after every tint, not the character's own record.
class LightingTest : public LevelsTest {
protected:
    static Handed Call(const GameObject& character) {
        // The callback takes the address of a pointer to the character, not the character itself.
        // The local gives it that address, and it need only last for the call.
        const GameObject* context = &character;
        CharacterLightingCallback(&context);
        Handed handed;
        ZeRndrLightsGet(handed.directions, handed.colours);
        return handed;
    }
    static GameObject Lit() {
        GameObject c{};
        for (int i = 0; i < 3; ++i) {
            c.lightRec.direction[i] = ZeVec3{0.0f, -1.0f, 0.0f};
            c.lightRec.colour[i] = ZeVec3{0.5f, 0.5f, 0.5f};
        }
        // The two ambients differ on purpose: 0.2 read back means the callback used the ambient,
        // 0.1 the stored one.
        c.lightRec.ambient = ZeVec3{0.2f, 0.2f, 0.2f};
        c.lightRec.storedAmbient = ZeVec3{0.1f, 0.1f, 0.1f};
        return c;
    }
};

// The light records of drawn objects: built every frame from the chosen lights (a light's new colour shows
// at once), gathered again only 0.25 away from the last gathering, at most 8 a frame, the longest waiting
// first; undrawn and disabled objects are left.
TEST_F(LightingTest, DrawnObjectsBuildEveryFrameAndGatherAgainWhenTheyMove) {
    static RtlLightSet set{};
    // The set is static, so it is cleared here before the lamp is filled in.
    set = RtlLightSet{};
    RtlLight& lamp = set.lights[0];
    lamp.kind = RTL_POINT;
    lamp.position = {0.0f, 10.0f, 0.0f};
    lamp.colourA = {1.0f, 0.5f, 0.25f};
    // The objects stay within 3 units of the origin, about 10.5 from the lamp at most. That is far
    // inside the inner radius, and the expected colours are the lamp's own, undimmed.
    lamp.inner = 100.0f;
    lamp.outer = 200.0f;
    lamp.multiplier = 1.0f;
    lamp.number = 1;
    WorldInfo = &WorldA;
    WorldA.lights = &set;
    static GameObject table[12];
    for (GameObject& object : table) {
        object = GameObject{};
        object.stateFlags = GOS_USED;
        // Needs the world's lights in place already: the record comes out holding the lamp's
        // colour, with the gathering point at the origin where the object stands.
        LightRecordSetUp(&object);
    }
    GameObjectTable = table;
    GameObjectsUsed = 12;
    table[11].kindFlags |= GOK_NOT_PLACED;
    table[10].disabled = 1;
    // The starting red of 1.0 is what the disabled and undrawn objects must still show after the
    // lamp turns green.
    EXPECT_FLOAT_EQ(table[0].lightRec.colour[0].x, 1.0f);

    // Built every frame: the lamp's new colour, no object having moved.
    lamp.colourA = {0.0f, 1.0f, 0.0f};
    CharacterLightsUpdate();
    EXPECT_FLOAT_EQ(table[0].lightRec.colour[0].x, 0.0f);
    EXPECT_FLOAT_EQ(table[0].lightRec.colour[0].y, 1.0f);
    EXPECT_FLOAT_EQ(table[10].lightRec.colour[0].x, 1.0f) << "disabled: kept";
    EXPECT_FLOAT_EQ(table[11].lightRec.colour[0].x, 1.0f) << "not drawn: kept";

    // 0.2 away: no new gathering. Then nine drawn objects 1.0 away: eight gather this frame (table order,
    // equal waits), the ninth, waiting longest, first the next frame.
    for (GameObject& object : table) object.pos = {0.2f, 0.0f, 0.0f};
    CharacterLightsUpdate();
    EXPECT_FLOAT_EQ(table[0].lightRec.gatheredAt.x, 0.0f);
    // Object 9 stays at 0.2, under the 0.25 limit, so exactly nine objects compete for the eight
    // places.
    for (int i = 0; i < 9; ++i) table[i].pos = {1.0f, 0.0f, 0.0f};
    CharacterLightsUpdate();
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(table[i].lightRec.gatheredAt.x, 1.0f) << i;
    EXPECT_FLOAT_EQ(table[8].lightRec.gatheredAt.x, 0.0f);
    EXPECT_EQ(table[8].lightRec.gatherWait, 1);
    // These eight are now 2.0 from their last gathering and want another. With object 8 still
    // waiting there are nine again: 8 goes first on its wait of 1, then 0 to 6 in table order, and
    // 7 is left at 1.0.
    for (int i = 0; i < 8; ++i) table[i].pos = {3.0f, 0.0f, 0.0f};
    CharacterLightsUpdate();
    EXPECT_FLOAT_EQ(table[8].lightRec.gatheredAt.x, 1.0f) << "the longest waiting first";
    EXPECT_FLOAT_EQ(table[7].lightRec.gatheredAt.x, 1.0f) << "the ninth gathering waits a frame";
    EXPECT_FLOAT_EQ(table[6].lightRec.gatheredAt.x, 3.0f);

    // The table, its count and the lights are globals shared with other tests, so they are put
    // back to empty.
    GameObjectTable = nullptr;
    GameObjectsUsed = 0;
    WorldA.lights = nullptr;
}

TEST_F(LightingTest, TintsByStateInTheirOrder) {
    struct Case {
        const char* name;
        void (*set)(GameObject&);
        // Factors, not colours: the check multiplies them by 0.5 for the first light and by 0.2
        // for the ambient.
        float r, g, b;  // the tint of the first light's 0.5
    };
    // The hit flash adds to red in proportion to its timer: 0.4 gives 2, 0.2 gives 1.5. Darkening
    // of 0.5 takes away a sixth, while 3.0 takes only a third, the same as 1.0 would at that rate.
    const Case cases[] = {
        {"plain", [](GameObject&) {}, 1, 1, 1},
        {"hit flash at its start", [](GameObject& c) { c.hitTimer = 0.4f; }, 2, 1, 1},
        {"hit flash half way", [](GameObject& c) { c.hitTimer = 0.2f; }, 1.5f, 1, 1},
        {"blink, carrying",
         [](GameObject& c) {
             // The blink depends on this flag: the later case with the same 0.1 timer but no flag
             // stays untinted.
             c.stateFlags |= GOS_PLAYER;
             c.ai.blinkTimer = 0.1f;
             c.carryState = 1;
         },
         1.7f, 2.0f, 1.4f},
        {"blink, not carrying",
         [](GameObject& c) {
             c.stateFlags |= GOS_PLAYER;
             c.ai.blinkTimer = 0.5f;
         },
         1.4f, 1.85f, 2.0f},
        {"blink, the dark part of its period",
         [](GameObject& c) {
             c.stateFlags |= GOS_PLAYER;
             c.ai.blinkTimer = 0.3f;
         },
         1, 1, 1},
        {"blink needs a player", [](GameObject& c) { c.ai.blinkTimer = 0.1f; }, 1, 1, 1},
        {"protection pulse at its quarter", [](GameObject& c) { c.respawnGlow = 2.375f; }, 2, 2, 2},
        {"protection while carried away",
         [](GameObject& c) {
             c.respawnGlow = 2.375f;
             c.carryState = 255;
         },
         1, 1, 1},
        {"darkening half", [](GameObject& c) { c.ai.darkening = 0.5f; }, 0.833f, 0.833f, 0.833f},
        {"darkening capped", [](GameObject& c) { c.ai.darkening = 3.0f; }, 0.666f, 0.666f, 0.666f},
        {"brightening capped at 1.5", [](GameObject& c) { c.ai.brightening = 2.0f; }, 1.5f, 1.5f, 1.5f},
        {"the force glow half on",
         [](GameObject& c) {
             // The pointer leads into the character itself. It stays valid because the loop passes
             // the character by reference from here to the callback and never copies it.
             c.controlPtr = &c.control;
             c.control.forceGlow = 0.5f;
         },
         1.25f, 1.25f, 1.25f},
        {"the force glow full, with a hit flash",
         [](GameObject& c) {
             // Tints multiply: the glow's 1.5 on the flash's red of 2 gives 3.0, while green and
             // blue keep 1.5. The light's red is then 0.5 * 3.0 = 1.5, so values above 1 are not
             // clamped.
             c.controlPtr = &c.control;
             c.control.forceGlow = 1.0f;
             c.hitTimer = 0.4f;
         },
         3.0f, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        // A fresh character for each case, so no timer or flag carries over to the next.
        GameObject character = Lit();
        c.set(character);
        const Handed handed = Call(character);
        EXPECT_NEAR(handed.colours[0][0], 0.5f * c.r, 1e-3f) << c.name;
        EXPECT_NEAR(handed.colours[0][1], 0.5f * c.g, 1e-3f) << c.name;
        EXPECT_NEAR(handed.colours[0][2], 0.5f * c.b, 1e-3f) << c.name;
        EXPECT_NEAR(handed.colours[3][0], 0.2f * c.r, 1e-3f) << c.name;  // the ambient too
    }
}

TEST_F(LightingTest, LightsOffDisabledAndTheOneLightCharacter) {
    GameObject character = Lit();
    // A global switch: the character's own lights are ignored while it is set, so it must be
    // cleared before the cases below.
    LightsOff = 1;
    Handed handed = Call(character);
    EXPECT_FLOAT_EQ(handed.colours[0][0], 0.0f);
    EXPECT_FLOAT_EQ(handed.colours[3][1], 1.0f);  // the full white default ambient
    EXPECT_FLOAT_EQ(handed.directions[0].y, -1.0f);  // down, left, back
    EXPECT_FLOAT_EQ(handed.directions[1].x, -1.0f);
    EXPECT_FLOAT_EQ(handed.directions[2].z, -1.0f);
    LightsOff = 0;
    // A disabled character keeps its lights and its stored ambient, untinted.
    character.disabled = 1;
    // This timer would double the red to 1.0 on an enabled character; the 0.5 read back shows that
    // the tint was skipped.
    character.hitTimer = 0.4f;
    handed = Call(character);
    EXPECT_FLOAT_EQ(handed.colours[0][0], 0.5f);
    EXPECT_FLOAT_EQ(handed.colours[3][0], 0.1f);
    // Character 36 keeps only its first light.
    character = Lit();
    // Lit() has just replaced the whole character, so the disabled flag and hit timer from the
    // case above are gone.
    character.typeNumber = 36;
    handed = Call(character);
    EXPECT_FLOAT_EQ(handed.colours[0][0], 0.5f);
    // The dropped lights are handed over as black, so the renderer still receives three lights.
    EXPECT_FLOAT_EQ(handed.colours[1][0], 0.0f);
    EXPECT_FLOAT_EQ(handed.colours[2][2], 0.0f);
}

// --- Fade nodes ---

class FadeNodesTest : public LevelsTest {
protected:
    void SetUp() override {
        LevelsTest::SetUp();
        // The pool is built inside the fixture's own buffer, so it goes with the fixture and needs
        // no freeing.
        cursor = memory;
        pool = FadeNodePoolCreate(&cursor, memory + sizeof memory, FADE_NODE_COUNT);
        ASSERT_NE(pool, nullptr);
        // A quarter is exact in binary, so four steps reach a duration of 1.0 exactly, with no
        // rounding to push a node past its end.
        FrameTime = 0.25f;
    }
    alignas(16) uint8_t memory[32 * 1024];
    uint8_t* cursor = nullptr;
    FadeNodePool* pool = nullptr;
};

TEST_F(FadeNodesTest, NodesInterpolateAndFinishedOnesGoAfterThePass) {
    FadeNode* node = FadeNodeNew(pool);
    ASSERT_NE(node, nullptr);
    // Each flag turns on one channel; the fields set below matter only for the channels chosen
    // here.
    node->flags = FADE_VALUE | FADE_ALPHA | FADE_COLOUR | FADE_MOVE;
    node->startValue = 0.0f;
    node->endValue = 10.0f;
    node->startAlpha = 0;
    node->endAlpha = 200;
    node->endColour[0] = 100;
    node->velocity = ZeVec3{1.0f, 0.0f, 0.0f};
    node->duration = 1.0f;
    // Values are worked out before the time advances, so the first pass shows the start values and
    // the fifth the end values.
    UpdateFadeNodes(pool);  // t = 0
    EXPECT_FLOAT_EQ(node->value, 0.0f);
    EXPECT_FLOAT_EQ(node->position.x, 1.0f);  // one velocity step per frame, whatever the frame time
    UpdateFadeNodes(pool);                    // t = 0.25
    EXPECT_FLOAT_EQ(node->value, 2.5f);
    EXPECT_EQ(node->alpha, 50);
    EXPECT_EQ(node->colour[0], 25);
    for (int i = 0; i < 3; ++i) UpdateFadeNodes(pool);  // 0.5, 0.75, 1.0
    EXPECT_FLOAT_EQ(node->value, 10.0f);
    // A node whose time equals its duration is still updated and kept; only going past it ends the
    // node.
    EXPECT_EQ(pool->activeCount, 1);
    // Past its duration: not updated this pass, released after it.
    const float position = node->position.x;
    UpdateFadeNodes(pool);
    EXPECT_EQ(pool->activeCount, 0);
    // The move channel would have added another 1.0 here, so an unchanged position proves the node
    // was skipped. Reading it after release is valid because its memory belongs to the pool.
    EXPECT_FLOAT_EQ(node->position.x, position);
    EXPECT_EQ(node->inUse, 0);
}

TEST_F(FadeNodesTest, ADelayHoldsTheNodeAndDurationZeroEndsAtOnce) {
    FadeNode* delayed = FadeNodeNew(pool);
    delayed->flags = FADE_VALUE;
    delayed->endValue = 4.0f;
    delayed->duration = 2.0f;
    // Two passes of 0.25 use up the delay, and the node has to remain active throughout.
    delayed->delay = 0.5f;
    // Its duration is left unset, at zero. The first pass must give the end values, 7 and 255, and
    // the node is gone after the second.
    FadeNode* instant = FadeNodeNew(pool);
    instant->flags = FADE_VALUE | FADE_ALPHA;
    instant->startValue = 1.0f;
    instant->endValue = 7.0f;
    instant->endAlpha = 255;
    UpdateFadeNodes(pool);
    EXPECT_FLOAT_EQ(delayed->value, 0.0f);
    EXPECT_FLOAT_EQ(instant->value, 7.0f);
    EXPECT_EQ(instant->alpha, 255);
    UpdateFadeNodes(pool);
    EXPECT_EQ(pool->activeCount, 1);  // the instant node is gone
}

TEST_F(FadeNodesTest, ThePoolHolds128AndDrawsThroughItsOwnersRoutine) {
    // Static because a lambda without captures, as the draw pointer needs, can only reach a
    // counter that is not a local of the test.
    static int drawn;
    drawn = 0;
    FadeNode* nodes[FADE_NODE_COUNT];
    for (FadeNode*& node : nodes) {
        node = FadeNodeNew(pool);
        ASSERT_NE(node, nullptr);
        // Long enough that no node could finish early, though this test never runs an update.
        node->duration = 10.0f;
    }
    // A full pool returns null instead of reusing an active node, so callers must check the
    // result.
    EXPECT_EQ(FadeNodeNew(pool), nullptr);
    // Only this node gets a draw routine. The other 127 have none and must be passed over, which
    // leaves the count at 1.
    nodes[5]->owner.draw = [](FadeNode*) { ++drawn; };
    FadeNodesDraw(pool);
    EXPECT_EQ(drawn, 1);
    FadeNodeRelease(pool, nodes[5]);
    FadeNodeRelease(pool, nodes[5]);  // a second release is ignored
    // The count drops by one only, to 127; counting the second release would make it 126.
    EXPECT_EQ(pool->activeCount, FADE_NODE_COUNT - 1);
    EXPECT_NE(FadeNodeNew(pool), nullptr);
    // A request for 129 nodes is refused outright, not cut down to 128.
    EXPECT_EQ(FadeNodePoolCreate(&cursor, memory + sizeof memory, FADE_NODE_COUNT + 1), nullptr);
}

}  // namespace
