// The Particle Positioner: its list operations through the Options window's pages, the pad while no
// window is open, and its windows' lifetime.
#include "engine/render/zemtl.h"
#include "positioner_fixture.h"

// Drives the Positioner as a user would, opening pages from the Options window and pressing items
// by label or feeding pad frames to the mode's update, then reads the results from the shared
// ParticlePositioner and ParticleListState. Labels are matched exactly, so opening or pressing an
// item also checks its wording. Open pages form a chain below the Options window, and a later
// press needs that chain closed or walked from its current end. The fixture loads spark and smoke
// as type entries 1 and 2 and fount as entry 3, with placement 0 a fount and placement 1 a spark;
// the index checks rest on this order.
TEST_F(PositionerTest, EffectListAndParticleTypePagesFollowTheCurrentList) {
    // General is current at the start; its types are offered, the fountain's type is not.
    EXPECT_EQ(Choices(Open(options, "Particle Type...")), (std::vector<std::string>{"spark", "smoke"}));
    Press(options->child, "smoke");
    EXPECT_EQ(options->child, nullptr);
    EXPECT_EQ(ParticlePositioner.current, nullptr) << "a chosen type gives the pad back to the mode";
    EXPECT_EQ(Name(DebrisTypeGet(Current())), "smoke");

    struct Case {
        const char* list;
        std::string current;
    };
    // The rows run in sequence, each from the list and type the row before left. The last row
    // gives spark, not smoke: coming back to General takes its lowest entry, 1, and the earlier
    // choice of smoke is not remembered.
    const Case cases[] = {
        {"General", "smoke"},   // the kind already current keeps its type
        {"Char", "(none)"},     // a list without types
        {"Level", "fount"},     // the lowest type of the list
        {"General", "spark"},
    };
    for (const Case& c : cases) {
        Press(Open(options, "Effect List..."), c.list);
        EXPECT_EQ(options->child, nullptr) << c.list;
        EXPECT_EQ(Name(DebrisTypeGet(Current())), c.current) << c.list;
    }
    // The placed type is in the normal colours, the idle one in the idle set.
    EdUiWindow* page = Open(options, "Particle Type...");
    // Spark counts as placed through placement 1, although that placement belongs to the Level
    // list and the type to General.
    EXPECT_EQ(Item(page, "spark")->colours[0], EdUiStandardColours[0]);
    EXPECT_EQ(Item(page, "smoke")->colours[0], ParticleIdleColours[0]);
    EXPECT_EQ(page->current, Item(page, "spark"));
}

// The full label list is compared, so a missing, extra or reordered item fails. Without a current
// type, Delete Effect, Copy Effect and Clipboard... must be absent.
TEST_F(PositionerTest, DataMenuOffersTheSaveOfTheCurrentListAndTypeActionsOnlyWithAType) {
    struct Case {
        const char* list;
        bool withType;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"General", false, {"Type Name...", "Save General list", "Load all from file", "Quick Delete Types...",
                            "Info Box Style..."}},
        {"General", true, {"Type Name...", "Delete Effect", "Copy Effect", "Save General list", "Load all from file",
                           "Clipboard...", "Quick Delete Types...", "Info Box Style..."}},
        {"Level", true, {"Type Name...", "Delete Effect", "Copy Effect", "Save Level list", "Load all from file",
                         "Clipboard...", "Quick Delete Types...", "Info Box Style..."}},
        {"Char", false, {"Type Name...", "Save Char list", "Load all from file", "Quick Delete Types...",
                         "Info Box Style..."}},
    };
    for (const Case& c : cases) {
        Press(Open(options, "Effect List..."), c.list);
        // Set after the list is chosen, since that choice picks a current type itself and would
        // overwrite the value.
        ParticlePositioner.currentType = c.withType ? DebrisTypeFind(c.list[0] == 'L' ? "fount" : "spark") : -1;
        EXPECT_EQ(Labels(Open(options, "Data Menu...")), c.items) << c.list;
        // The Data Menu stays open after its labels are read, so it is closed here to let the next
        // row open from a bare Options window.
        CloseAll();
    }
    // With an orphan the orphan items join.
    ParticleTypeDelete(DebrisTypeFind("fount"));
    // The fount placement is now the only orphan: the fixture's restart had already bound the
    // spark one.
    const std::vector<std::string> items = Labels(Open(options, "Data Menu..."));
    EXPECT_NE(std::find(items.begin(), items.end(), "List Orphans..."), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "Delete Orphans"), items.end());
}

TEST_F(PositionerTest, AddAndCopyTakeTheLowestFreeEntryUntilTheTableIsFull) {
    // Entries 1 and 2 General, 3 the fountain's; 4 to 6 filled here, so Add and Copy land from 7 up.
    ASSERT_EQ(Load(Types({"six-ch", "fourteen-chars", "x"}), PARTICLE_LIST_CHAR), 1);
    // The copy functions take no argument; the source is whatever type is current.
    ParticlePositioner.currentType = DebrisTypeFind("six-ch");
    ASSERT_EQ(ParticleTypeCopy(), 7);
    // The entry number takes three characters at the end of the name. A short name is kept whole,
    // while the 14 characters of "fourteen-chars" are cut to 12, so that 12 + 3 = 15 still leaves
    // room for a terminator in the 16-byte field.
    EXPECT_EQ(Name(DebrisTypeGet(7)), "six-ch  7");
    EXPECT_EQ(DebrisTypeGet(7)->listSlot, 1) << "a copy stays in its source's list";
    EXPECT_EQ(DebrisTypeGet(7)->attached[0], -1);
    ParticlePositioner.currentType = DebrisTypeFind("fourteen-chars");
    ASSERT_EQ(ParticleTypeCopy(), 8);
    EXPECT_EQ(Name(DebrisTypeGet(8)), "fourteen-cha  8");

    // Add Effect into the Level list: the template named by its entry, in the played world's slot.
    Press(Open(options, "Effect List..."), "Level");
    Press(Open(options, "Particle Type..."), "Add Effect");
    EXPECT_EQ(options->child, nullptr);
    ASSERT_EQ(Current(), 9);
    EXPECT_EQ(Name(DebrisTypeGet(9)), "New9");
    EXPECT_EQ(DebrisTypeGet(9)->list, PARTICLE_LIST_LEVEL);
    // Slot 2 is where the fixture loaded the played world's list; the new type must share it to be
    // saved with that list.
    EXPECT_EQ(DebrisTypeGet(9)->listSlot, 2);
    EXPECT_GT(DebrisTypeGet(9)->budget, 0) << "the budget is computed for the new type";

    // Fill the table to T - 1 types (the template is entry 0), then one more changes nothing.
    while (ParticleListState.typesLoaded < DebrisSys.typeCount) ASSERT_GT(ParticleTypeNew(), 0);
    EXPECT_NE(DebrisTypeGet(DebrisSys.typeCount - 1), nullptr);
    const int before = ParticleListState.typesLoaded;
    // Cleared so that the message checked below can only come from the two refusals.
    reports.Clear();
    EXPECT_EQ(ParticleTypeNew(), -1);
    EXPECT_EQ(ParticleTypeCopy(), -1);
    EXPECT_EQ(ParticleListState.typesLoaded, before);
    EXPECT_TRUE(reports.Has("type table is full"));
}

TEST_F(PositionerTest, ALevelTypeAddedWithoutALevelListTakesAFreeSlotTheWorldThenOwns) {
    // Only the world lets go of its list; slot 2 itself stays loaded, which is why the new type
    // cannot take it.
    WorldA.particlePlacementSet = WorldA.debrisTypeSet = -1;  // the played world has no list
    ParticleEffectListSet(PARTICLE_LIST_LEVEL);
    const int type = ParticleTypeNew();
    ASSERT_GT(type, 0);
    EXPECT_EQ(DebrisTypeGet(type)->listSlot, 3) << "slot 2 is the loaded list's";
    EXPECT_EQ(WorldA.particlePlacementSet, 3);
    EXPECT_EQ(WorldA.debrisTypeSet, 3);
    EXPECT_TRUE(ParticleListState.slots[3].inUse);
    const ZeVec3 at{5, 0, 5};
    const int placed = ParticlePlacementAdd(&at);
    ASSERT_GE(placed, 0);
    // The placement follows the slot the world has just been given, so type and placement end up
    // in the same list.
    EXPECT_EQ(ParticleListState.placements[placed].listSlot, 3);
    EXPECT_NE(DebrisEmitterGet(ParticleListState.placements[placed].emitter), nullptr);
}

TEST_F(PositionerTest, CutPasteAndEmptyMoveATypeBetweenLists) {
    const int smoke = DebrisTypeFind("smoke");
    ParticlePositioner.currentType = smoke;
    EdUiWindow* data = Open(options, "Data Menu...");
    Press(Open(data, "Clipboard..."), "Cut smoke from General List");
    EXPECT_EQ(ParticlePositioner.clipboard, smoke);
    // A cut type keeps its table entry and only changes list, so the index held in smoke stays
    // valid until the clipboard is emptied.
    EXPECT_EQ(DebrisTypeGet(smoke)->list, PARTICLE_LIST_CLIPBOARD);
    CloseAll();
    EXPECT_EQ(Choices(Open(options, "Particle Type...")), (std::vector<std::string>{"spark"}));
    CloseAll();

    // Pasted into the Level list: its list and its slot, so that the Level save writes it.
    Press(Open(options, "Effect List..."), "Level");
    // The Data Menu offers Clipboard... only while a type is current.
    ParticlePositioner.currentType = DebrisTypeFind("fount");
    Press(Open(Open(options, "Data Menu..."), "Clipboard..."), "Paste smoke into Level List");
    EXPECT_EQ(ParticlePositioner.clipboard, -1);
    EXPECT_EQ(DebrisTypeGet(smoke)->list, PARTICLE_LIST_LEVEL);
    EXPECT_EQ(DebrisTypeGet(smoke)->listSlot, 2);
    CloseAll();
    // No placement uses smoke, so finding the name in the encoded bytes means that the type record
    // itself was written. Its absence from the General bytes shows that the paste moved the type
    // and did not duplicate it.
    EXPECT_NE(Encode(PARTICLE_LIST_LEVEL, 2).find("smoke"), std::string::npos);
    EXPECT_EQ(Encode(PARTICLE_LIST_GENERAL, 2).find("smoke"), std::string::npos);

    // Cut again and empty the clipboard: the type goes, the current type is kept.
    ParticlePositioner.currentType = smoke;
    ParticleTypeCut();
    // Moves the current type off the one about to be freed, which keeps the Clipboard... item on
    // offer and lets the last check show that emptying leaves the current type alone.
    ParticlePositioner.currentType = DebrisTypeFind("fount");
    Press(Open(Open(options, "Data Menu..."), "Clipboard..."), "Empty Clipboard");
    EXPECT_EQ(DebrisTypeGet(smoke), nullptr);
    EXPECT_EQ(ParticlePositioner.clipboard, -1);
    EXPECT_EQ(Current(), DebrisTypeFind("fount"));
}

TEST_F(PositionerTest, DeletingATypeOrphansItsPlacementsWhichDeleteOrphansThenFrees) {
    const int spark = DebrisTypeFind("spark");
    ParticlePositioner.currentType = spark;
    // The clipboard is pointed at the same type directly, without a cut, so that the delete has
    // two references to clear: the current type and the clipboard.
    ParticlePositioner.clipboard = spark;
    Press(Open(options, "Data Menu..."), "Delete Effect");
    EXPECT_EQ(options->child, nullptr);
    EXPECT_EQ(DebrisTypeGet(spark), nullptr);
    EXPECT_EQ(Current(), -1);
    EXPECT_EQ(ParticlePositioner.clipboard, -1);
    // A reference into the table, not a copy, so the checks after Delete Orphans read the same
    // entry once it is freed.
    const DebrisPlacement& orphan = ParticleListState.placements[1];
    EXPECT_EQ(orphan.type, -1);
    EXPECT_EQ(orphan.emitter, DEBRIS_PLACEMENT_WAITING);
    // The name outlives the type; it is what the orphan list shows and what a restart binds by.
    EXPECT_EQ(Name16(orphan.typeName), "spark");
    EXPECT_EQ(ParticleListState.orphanCount, 1);

    EdUiWindow* list = Open(Open(options, "Data Menu..."), "List Orphans...");
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"spark"}));
    CloseAll();
    Press(Open(options, "Data Menu..."), "Delete Orphans");
    EXPECT_EQ(ParticleListState.orphanCount, 0);
    EXPECT_EQ(ParticleListState.placementCount, 1);
    // This value marks a free entry, unlike the waiting value above, which still counts as a
    // placement in use.
    EXPECT_EQ(orphan.emitter, DEBRIS_NO_EMITTER);
    // A second orphan, made after the first was freed, must be listed alone; spark must not come
    // back.
    ParticleTypeDelete(DebrisTypeFind("fount"));
    EXPECT_EQ(Labels(Open(Open(options, "Data Menu..."), "List Orphans...")), (std::vector<std::string>{"fount"}));
}

TEST_F(PositionerTest, TypeNameRefusesEmptyAndTakenNamesAndKeepsItsPageOpen) {
    const int fount = DebrisTypeFind("fount");
    ParticlePositioner.currentType = fount;
    EdUiWindow* data = Open(options, "Data Menu...");
    struct Case {
        const char* text;
        bool refused;
        std::string name;
    };
    // Each row starts from the name the row before left. The third is cut to 15 characters, and
    // the last renames that type back to fount.
    const Case cases[] = {
        {"", true, "fount"},
        {"spark", true, "fount"},
        {"a-name-longer-than-fifteen", false, "a-name-longer-t"},
        {"fount", false, "fount"},
    };
    for (const Case& c : cases) {
        EdUiWindow* page = Open(data, "Type Name...");
        ASSERT_NE(page, nullptr) << c.text;
        EdUiItem* field = Item(page, "Type Name");
        EdUiTextItemSetMax(field, 255);  // what an edit could deliver beyond the field's limit
        EdUiTextItemSetText(field, c.text);
        EdUiAsText(field)->callback(page, field, 0);
        reports.Clear();
        // The name is judged when the page closes, not when the text changes. A refusal puts the
        // page back under the Data Menu after it has been detached, so the same window pointer is
        // expected there.
        CloseInnermost(options);
        // An empty name is refused with the same message as a taken one.
        EXPECT_EQ(reports.Has("Name Duplicate"), c.refused) << c.text;
        EXPECT_EQ(data->child == page, c.refused) << c.text << ": a refused page stays under the Data Menu";
        EXPECT_EQ(Name(DebrisTypeGet(fount)), c.name) << c.text;
        // Placement 0 is the fount's, and its stored name must follow the rename or a later
        // binding by name would miss the type.
        EXPECT_EQ(Name16(ParticleListState.placements[0].typeName), c.name) << c.text;
        if (c.refused) {
            EdUiItem* again = Item(page, "Type Name");
            // The type's own present name is not a duplicate, so this lets the refused page close
            // and leaves the Data Menu free for the next row.
            EdUiTextItemSetText(again, "fount");
            EdUiAsText(again)->callback(page, again, 0);
            CloseInnermost(options);
            EXPECT_EQ(data->child, nullptr);
        }
    }
}

TEST_F(PositionerTest, ThePadPlacesPicksMovesCopiesTurnsAndDeletes) {
    ParticlePositioner.currentType = DebrisTypeFind("spark");
    auto selected = [] { return ParticlePositioner.selected; };
    auto placement = [](int i) -> DebrisPlacement& { return ParticleListState.placements[i]; };

    // Square places at the cursor (snapped) and selects it.
    ParticlePositioner.snap = 1;
    // Snapping goes to the nearest half unit on each axis: 3.2 to 3.0, 1.3 to 1.5 and -0.7 to
    // -0.5.
    ParticlePositioner.cursor = ZeVec3{3.2f, 1.3f, -0.7f};
    Tap(ZE_PAD_SQUARE);
    const int placed = selected();
    ASSERT_EQ(placed, 2);
    EXPECT_FLOAT_EQ(placement(placed).position.x, 3.0f);
    EXPECT_FLOAT_EQ(placement(placed).position.y, 1.5f);
    EXPECT_FLOAT_EQ(placement(placed).position.z, -0.5f);
    EXPECT_EQ(Name16(placement(placed).typeName), "spark");
    // The placement goes into the played world's Level slot even though its type, spark, is in the
    // General list.
    EXPECT_EQ(placement(placed).listSlot, 2);
    EXPECT_FLOAT_EQ(placement(placed).bounceFactor, 0.9f);
    EXPECT_EQ(placement(placed).switchId, -1);
    EXPECT_EQ(placement(placed).priority, 30000);
    DebrisEmitter* e = DebrisEmitterGet(placement(placed).emitter);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ParticleListState.placementCount, 3);

    // Cross picks the nearest within 2 units, else none.
    ParticlePositioner.cursor = ZeVec3{9.0f, 0, 0.5f};
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(selected(), 1);
    // The nearest placement is now the one at (3, 1.5, -0.5), about 2.55 units away, so the pick
    // clears the selection.
    ParticlePositioner.cursor = ZeVec3{5.0f, 0, 0};
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(selected(), -1);

    // Circle moves the selection and its emitter (no snap).
    ParticlePositioner.snap = 0;
    // The empty pick above cleared the selection, so it is restored before the move.
    ParticlePositioner.selected = placed;
    ParticlePositioner.cursor = ZeVec3{4.25f, 0, 0};
    Tap(ZE_PAD_CIRCLE);
    EXPECT_FLOAT_EQ(placement(placed).position.x, 4.25f);
    EXPECT_FLOAT_EQ(e->position.x, 4.25f);

    // Select + cross copies: the copy selected, or with L2 the original kept.
    ParticlePositioner.cursor = ZeVec3{6, 0, 0};
    Tap(ZE_PAD_SELECT | ZE_PAD_CROSS);
    const int copy = selected();
    ASSERT_EQ(copy, 3);
    EXPECT_FLOAT_EQ(placement(copy).position.x, 6.0f);
    EXPECT_NE(DebrisEmitterGet(placement(copy).emitter), nullptr);
    ParticlePositioner.cursor = ZeVec3{7, 0, 0};
    Tap(ZE_PAD_SELECT | ZE_PAD_L2 | ZE_PAD_CROSS);
    EXPECT_EQ(selected(), copy);
    // Entry 4 is in use although the selection stayed on entry 3, so the L2 copy was made and only
    // its selection was skipped.
    EXPECT_EQ(placement(4).emitter != DEBRIS_NO_EMITTER, true);
    EXPECT_FLOAT_EQ(placement(4).position.x, 7.0f);

    // The d-pad by mode, on the selection, reaching the emitter.
    struct Turn {
        int mode, button;
    };
    const Turn turns[] = {{PARTICLE_DPAD_EMITTER_ROTATE, ZE_PAD_RIGHT}, {PARTICLE_DPAD_EMITTER_ROTATE, ZE_PAD_UP},
                          {PARTICLE_DPAD_GRAVITY_ROTATE, ZE_PAD_LEFT},  {PARTICLE_DPAD_GRAVITY_ROTATE, ZE_PAD_DOWN},
                          {PARTICLE_DPAD_OFFSET, ZE_PAD_RIGHT},         {PARTICLE_DPAD_OFFSET, ZE_PAD_UP},
                          {PARTICLE_DPAD_REFLECTIONS, ZE_PAD_UP},       {PARTICLE_DPAD_REFLECTIONS, ZE_PAD_LEFT}};
    for (const Turn& t : turns) {
        ParticlePositioner.dpadMode = t.mode;
        // Each tap ends with the button released, so every row counts as one fresh press and none
        // reaches the repeat delay.
        Tap(t.button);
    }
    const DebrisPlacement& p = placement(copy);
    const DebrisEmitter* ce = DebrisEmitterGet(p.emitter);
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(p.emitRotation[0], 1024);
    EXPECT_EQ(p.emitRotation[1], 1024);
    EXPECT_EQ(ce->emitRotation[0], 1024);
    // The angles are unsigned 16-bit values, so a step below zero wraps: 0 - 1024 is stored as
    // 64512.
    EXPECT_EQ(p.rotation[0], uint16_t(-1024));
    EXPECT_EQ(p.rotation[1], uint16_t(-1024));
    EXPECT_FLOAT_EQ(p.position.x, 6.1f);
    EXPECT_FLOAT_EQ(p.position.z, 0.1f);
    EXPECT_FLOAT_EQ(ce->position.x, 6.1f);
    EXPECT_FLOAT_EQ(p.planeOffset, 0.1f);
    EXPECT_EQ(p.bounceWords[1], uint16_t(-1024));
    EXPECT_FLOAT_EQ(ce->planeOffset, 0.1f);

    // Held, the d-pad repeats after a third of a second, then every sixth.
    ParticlePositioner.dpadMode = PARTICLE_DPAD_OFFSET;
    // Taken by value, since p refers to the live entry and its position moves during the hold.
    const float x = p.position.x;
    // The frames fall at 0 to 59/60 s, so the repeat due at one full second is not reached and
    // five steps are expected.
    for (int frame = 0; frame < 60; ++frame) Run(ZE_PAD_RIGHT);  // one second held
    Run(0);
    EXPECT_NEAR(p.position.x - x, 0.1f * 5, 1e-4f) << "the press, then at 1/3, 1/2, 2/3, 5/6 s";

    // Select + square deletes the selection.
    Tap(ZE_PAD_SELECT | ZE_PAD_SQUARE);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(p.emitter, DEBRIS_NO_EMITTER);
    // Two loaded, one placed and two copied make five, less the one deleted.
    EXPECT_EQ(ParticleListState.placementCount, 4);
}

TEST_F(PositionerTest, NothingIsPlacedWithoutATypeOrWithAFullTable) {
    ParticlePositioner.currentType = -1;
    Tap(ZE_PAD_SQUARE);
    EXPECT_EQ(ParticlePositioner.selected, -1);
    EXPECT_EQ(ParticleListState.placementCount, 2);

    ParticlePositioner.currentType = DebrisTypeFind("spark");
    // Entries 0 and 1 hold the loaded placements, so filling starts at 2. The entries are written
    // straight into the table, so the count has to be raised by hand alongside them.
    for (int i = 2; i < DEBRIS_PLACEMENTS; ++i) {
        DebrisPlacement& p = ParticleListState.placements[i];
        p = ParticleListState.placements[1];
        // The copied entry would otherwise name placement 1's emitter as its own; the waiting
        // value keeps the entry in use without claiming an emitter.
        p.emitter = DEBRIS_PLACEMENT_WAITING;
        ++ParticleListState.placementCount;
    }
    reports.Clear();
    // The select and cross copy needs a source, and a refused add must leave this selection as it
    // was.
    ParticlePositioner.selected = 1;
    Tap(ZE_PAD_SQUARE);
    Tap(ZE_PAD_SELECT | ZE_PAD_CROSS);
    EXPECT_EQ(ParticleListState.placementCount, DEBRIS_PLACEMENTS);
    EXPECT_EQ(ParticlePositioner.selected, 1);
    EXPECT_TRUE(reports.Has("placement table is full"));
}

TEST_F(PositionerTest, WindowsTakeThePadUntilClosedAndStartEndsTheModeOnlyWithout) {
    Tap(ZE_PAD_TRIANGLE);
    EXPECT_EQ(ParticlePositioner.current, options);
    EXPECT_EQ(Run(ZE_PAD_START), 0) << "start with a window open";
    // Start must be let go first: a button counts as pressed only on the frame it goes down, so
    // without this frame the second start would not register.
    Run(0);
    // With no page open, the innermost window is the Options window itself.
    CloseInnermost(options);
    EXPECT_EQ(ParticlePositioner.current, nullptr);
    EXPECT_EQ(Run(ZE_PAD_START), 1);
}

// Opens three nested pages a hundred times and leaves the mode both ways, to show that neither
// pages nor materials pile up.
TEST_F(PositionerTest, ClosingWithPagesOpenAndReopeningLeavesNothingBehind) {
    ASSERT_EQ(ZeMtlInit(), 0);
    ParticlePositionerDef.closeWindow();
    ParticlePositionerDef.open();  // the materials are made here, once
    // The baseline is taken after the open has made its materials; even one left behind in each
    // round would raise the final count by 100.
    const int live = ZeMtlGetLiveCount();
    for (int round = 0; round < 100; ++round) {
        // Read again in every round, because the pointer from before the last open may no longer
        // be the current window.
        options = ParticlePositioner.options;
        ASSERT_NE(options, nullptr);
        ParticlePositioner.selected = 1;
        EdUiWindow* hub = Open(options, "Emitter Settings...");
        EdUiWindow* box = Open(Open(hub, "Repeat / Radii..."), "Repeat Box...");
        ASSERT_NE(box, nullptr);
        // The three are the settings hub, Repeat / Radii and Repeat Box; the Options window is not
        // counted.
        EXPECT_EQ(ParticlePagesOpen(), 3);
        // Odd rounds close first; even rounds open again with all three pages still up.
        if (round % 2) ParticlePositionerDef.closeWindow();  // else the open deletes what is left
        ParticlePositionerDef.open();
        EXPECT_EQ(ParticlePagesOpen(), 0);
    }
    EXPECT_EQ(ZeMtlGetLiveCount(), live);
    options = ParticlePositioner.options;
}
