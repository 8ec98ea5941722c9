// The game's script words on a small world: eight objects (two party characters, creatures of two types
// of which one is the placement "guard", a group leader, a plain object), an AI level with locators and
// one placement, the character-type hook, and a runner that hands a row its argument words.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameobject.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

// Gives a script action a small, known world to run in. The object table, pads, AI level,
// placement and locators are members, and SetUp points the game's globals at them, preparing the
// character types before the objects that refer to them. TearDown withdraws the table and restores
// the hooks before that storage goes away. Run then takes the place of the script system, calling
// one action with its words.
class GameAITest : public ::testing::Test {
public:
    // These index table and pads and give the order of the types array in SetUp. The creature flag
    // goes to the range GUARD to LEADER, so a new creature belongs between them, and OBJECTS has
    // to stay last because it is the count.
    enum { PLAYER1, PLAYER2, GUARD, CREATURE_A, CREATURE_B1, CREATURE_B2, LEADER, PLAIN, OBJECTS };
    static constexpr int TYPE_A = 5;  // GUARD and CREATURE_A
    static constexpr int TYPE_B = 6;  // CREATURE_B1 and CREATURE_B2
    static constexpr float DT = 1.0f / 60.0f;

    using Action = int (*)(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float);

protected:
    void SetUp() override {
        ASSERT_EQ(CharacterTypeTableInit(), 1);
        ASSERT_EQ(CharacterTypesContentInit(), 1);
        GameFlowReset();
        WorldsReset();
        GameRandReset();
        savedHooks = *AISysGameHooksGet();
        AISysGameHooks hooks{};
        hooks.characterType = CharacterIdFromName;
        AISysGameHooksSet(&hooks);
        // The array has no initialiser, so its bytes are undefined until cleared. The cast to
        // void* tells the compiler that clearing a class bytewise is intended.
        std::memset(static_cast<void*>(table), 0, sizeof table);
        GameObjectTable = table;
        GameObjectsUsed = OBJECTS;
        const int types[OBJECTS] = {1, 2, TYPE_A, TYPE_A, TYPE_B, TYPE_B, 7, 8};
        for (int i = 0; i < OBJECTS; ++i) {
            GameObject& o = table[i];
            o.owner = &o;
            o.aiPtr = &o.ai;
            o.ai.gameObject = &o;
            // Zero is a real placement index and a real party slot, so the cleared table would tie
            // every object to the guard's placement and the first party slot. 0xff stands for
            // none, and the exceptions are set after the loop.
            o.ai.levelCharacterIndex = 0xff;
            o.index = static_cast<uint8_t>(i);
            o.partySlot = 0xff;
            o.typeNumber = static_cast<int16_t>(types[i]);
            o.type = &CharacterTypeTable[types[i]];
            o.stateFlags = GOS_USED | GOS_ACTIVE;
            o.controlPtr = &o.control;
            o.control.pad = &pads[i];
            o.platformId = -1;
            if (i >= GUARD && i <= LEADER) o.kindFlags |= GOK_CREATURE;
        }
        table[PLAYER1].partySlot = 0;
        table[PLAYER1].stateFlags |= GOS_PLAYER;
        table[PLAYER2].partySlot = 1;
        PlayerSlots[0] = LeadCharacter = &table[PLAYER1];
        PlayerSlots[1] = &table[PLAYER2];

        std::memset(static_cast<void*>(&level), 0, sizeof level);
        std::memset(static_cast<void*>(placements), 0, sizeof placements);
        std::strcpy(placements[0].name, "guard");
        placements[0].type = TYPE_A;
        level.levelCharacters = placements;
        level.levelCharacterCount = 1;
        table[GUARD].ai.levelCharacterIndex = 0;
        std::memset(static_cast<void*>(locators), 0, sizeof locators);
        // The numbering has a gap at post_2, and positions follow the array index, not the name:
        // post_3 stands at x = 20 with yaw 2000.
        const char* names[] = {"post_0", "post_1", "post_3", "start"};
        for (int i = 0; i < 4; ++i) {
            std::strcpy(locators[i].name, names[i]);
            locators[i].pos = {float(10 * i), 0.0f, 0.0f};
            locators[i].yaw = 1000 * i;
        }
        level.locators = locators;
        level.locatorCount = 4;
    }
    void TearDown() override {
        AISysGameHooksSet(&savedHooks);
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        GameFlowReset();
    }

    // The AI character whose script runs (null: the level's own script).
    AICharacter* Ai(int object) { return object < 0 ? nullptr : &table[object].ai; }

    // Runs a row's first call with the words.
    int Run(Action action, int object, std::vector<std::string> words, int started = 1) {
        // The action takes writable char pointers, so args points into the by-value copies in
        // words, which live until the call returns.
        std::vector<char*> args;
        for (std::string& word : words) args.push_back(word.data());
        AIScriptInstance* instance = object < 0 ? nullptr : &table[object].ai.instance;
        return action(&level, instance, Ai(object), args.data(), static_cast<int>(args.size()), started, DT);
    }

    GameObject table[GAME_OBJECT_COUNT];
    CharacterPad pads[OBJECTS] = {};
    AISysLevel level;
    AILevelCharacter placements[1];
    AILocator locators[8];
    AISysGameHooks savedHooks{};
};

