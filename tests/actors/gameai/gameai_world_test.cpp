// The game's AI hooks that read a loaded world: the special-node replacement over a written scene and
// special-object list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/gameai/gameai.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/levels_fixture.h"
#include "game/world/movies.h"
#include "support/force_scene.h"
#include "support/special_list.h"

namespace {

// Writes a scene of box pieces to disk, loads it into WorldA and checks which special
// GameAISpecialNode puts in place of a hidden one. Load reads into WorldA's memory, so it runs
// after SetUp, and Find looks only in the scene that Load has read. The call under test receives
// nothing but a handle, so SetUp also points the global WorldInfo at that world. The handle is
// rewritten in place, and the tests compare it with one found by name.
class GameAIWorldTest : public LevelsTest {
protected:
    void SetUp() override {
        LevelsTest::SetUp();
        WorldSetLevel(&WorldA, 2);
        WorldInfo = &WorldA;
    }
    // The scene of the pieces and a list naming the shown ones.
    void Load(const std::vector<ForcePiece>& pieces) {
        dir.Write("nodes.gsc", WriteGsc(ForceScene(pieces)).bytes);
        WorldA.scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "nodes.gsc");
        ASSERT_NE(WorldA.scene, nullptr);
        std::vector<SpecialListEntry> list;
        for (const ForcePiece& piece : pieces) list.push_back(ForceEntry(piece.name, 0));
        const SpecialListFile file = SpecialListWrite(18, list);
        SpecialObjectsReadImage(&WorldA, reinterpret_cast<const uint8_t*>(file.bytes.data()), int(file.bytes.size()),
                                "nodes.bin");
    }
    ZeSpecial Find(const char* name) {
        ZeSpecial handle{};
        EXPECT_TRUE(ZeSpecialFind(WorldA.scene, &handle, name, 0)) << name;
        return handle;
    }
    // Compares identity, not position: two pieces standing at the same spot are still different
    // specials.
    static bool Same(const ZeSpecial& a, const ZeSpecial& b) { return a.obj == b.obj && a.scene == b.scene; }
};

TEST_F(GameAIWorldTest, AHiddenNodeTakesAVisibleSpecialWithinTheTolerance) {
    struct Case {
        float dx, dy, dz;
        bool replaced;
    };
    // The limit applies to each axis by itself, not to the distance: the second case is off by
    // 0.05 on two axes, about 0.071 in all, and is replaced, while 0.06 on a single axis is
    // refused.
    const Case cases[] = {{0.05f, 0, 0, true}, {0, -0.05f, 0.05f, true}, {0.06f, 0, 0, false}, {0, 0, -0.06f, false}};
    std::vector<ForcePiece> pieces;
    for (int i = 0; i < 4; ++i) {
        // The pairs stand ten units apart, so a hidden node has only its own partner anywhere near
        // the tolerance.
        const float x = 10.0f * float(i);
        pieces.push_back({"hidden" + std::to_string(i), BOX_ONE, x, 1.0f, 2.0f, false, false});
        pieces.push_back({"shown" + std::to_string(i), BOX_ONE, x + cases[i].dx, 1.0f + cases[i].dy, 2.0f + cases[i].dz,
                          false, true});
    }
    Load(pieces);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ZeSpecial handle = Find(("hidden" + std::to_string(i)).c_str());
        const ZeSpecial expected = Find(("shown" + std::to_string(i)).c_str());
        EXPECT_EQ(GameAISpecialNode(&handle), cases[i].replaced ? 1 : 0);
        EXPECT_EQ(Same(handle, expected), cases[i].replaced);
    }
}

TEST_F(GameAIWorldTest, AHiddenNodeTakesItsVisibleTwinFirst) {
    ForcePiece hidden{"hidden", BOX_ONE, 2.0f, 1.0f, 2.0f, false, false};
    ForcePiece twin{"twin", BOX_ONE, 9.0f, 1.0f, 9.0f, false, true};
    ForcePiece hiddenTwin{"hidden_twin", BOX_ONE, 9.0f, 1.0f, 9.0f, false, false};
    // This piece lies exactly on the hidden one while the twin is 7 units away in x and z, so a
    // choice by position alone would take this one.
    ForcePiece near{"near", BOX_ONE, 2.0f, 1.0f, 2.0f, false, true};
    Load({hidden, twin, hiddenTwin, near});
    // One block holds the set's header and its three handles behind it; recordSize covers both.
    std::vector<uint8_t> sets(sizeof(EquivalentObjectSet) + 3 * sizeof(ZeSpecial));
    auto* set = reinterpret_cast<EquivalentObjectSet*>(sets.data());
    set->count = 3;
    set->recordSize = int16_t(sets.size());
    ZeSpecial* handles = EquivalentObjectHandles(set);
    handles[0] = Find("hidden_twin");  // hidden: passed over
    handles[1] = Find("hidden");
    handles[2] = Find("twin");
    WorldA.equivalentSets = set;
    WorldA.equivalentSetCount = 1;
    ZeSpecial handle = Find("hidden");
    EXPECT_EQ(GameAISpecialNode(&handle), 1);
    EXPECT_TRUE(Same(handle, Find("twin")));
    // Without a visible twin, the neighbour.
    ZeSpecialSetVisible(&handles[2], 0);
    // The first call rewrote the handle, so the hidden special has to be looked up again.
    handle = Find("hidden");
    EXPECT_EQ(GameAISpecialNode(&handle), 1);
    EXPECT_TRUE(Same(handle, Find("near")));
    // The set lives in a local vector, so the world must drop its pointer before the test returns.
    WorldA.equivalentSets = nullptr;
    WorldA.equivalentSetCount = 0;
}

}  // namespace
