// The character model interface: its tables carved and checked, models and clips loaded through the
// type hooks (twice, permanent and story loads, the rewind), the clip loader's forms, the pose chosen
// from the animation state, and blended root motion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeshadow.h"
#include "engine/render/zecamera.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zepose.h"
#include "scene_fixture.h"
#include "support/anim_files.h"

namespace {

constexpr int kIds = 8, kSlots = 3, kAnims = 16, kEvents = 8;

struct TypeRow {
    const char* folder = nullptr;
    const char* model = nullptr;
    const CharacterAnimEntry* animations = nullptr;
    int permanent = 0;
};
TypeRow g_rows[kIds];

void InstallTypeHooks() {
    ZeHookIndex hooks{};
    hooks.character.typeFolder = [](void* table, int id) { return static_cast<TypeRow*>(table)[id].folder; };
    hooks.character.typeModelName = [](void* table, int id) { return static_cast<TypeRow*>(table)[id].model; };
    hooks.character.typeAnimations = [](void* table, int id) {
        return static_cast<TypeRow*>(table)[id].animations;
    };
    hooks.character.typePermanent = [](void* table, int id) { return static_cast<TypeRow*>(table)[id].permanent; };
    hooks.character.typeSetPermanent = [](void* table, int id) { static_cast<TypeRow*>(table)[id].permanent = 1; };
    ZeHooksInstall(hooks);
}

// A packed clip of four joints: joint j lifted by (j + 1) x lift, the root moved along x by rootX.
std::string PackedClipFile(float lift, float rootX = 0.0f) {
    PackedRecord record;
    record.frames = 30.0f;
    record.joints = 4;
    record.channels = 9;
    for (int j = 0; j < 4; ++j) {
        const float values[9] = {j == 0 ? rootX : 0.0f, lift * float(j + 1), 0, 0, 0, 0, 1, 1, 1};
        for (float v : values) record.slots.push_back({0, v, -1});
        record.jointFlags.push_back(0x01);
    }
    return AnimDataFile(ZE_ANIMDATA_FORMAT_NEW, {record}, {}).bytes;
}

// A keyed clip of four joints, each lifted by lift.
std::string KeyedClipFile(float lift) { return AniStillClipFile(4, lift, "keyed"); }

class Character : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        saved = ZeHooks;
        ZeHooksReset();
        InstallTypeHooks();
        for (TypeRow& row : g_rows) row = TypeRow{};
        APICharacterSysReset();
        APICharacterSysInit(&top, end, kIds, kSlots, kAnims, kEvents, g_rows);
        ASSERT_NE(APICharacterSysGet(), nullptr);
        dir.Write("chars/hero/hero.ghg", WriteGhg(FixtureSampleModel()).bytes);
        dir.Write("chars/imp/imp.ghg", WriteGhg(FixtureSampleModel()).bytes);
        g_rows[1] = {"hero", "hero", nullptr, 0};
        g_rows[2] = {"imp", "imp", nullptr, 0};
        g_rows[3] = {"ghost", "ghost", nullptr, 0};  // no files
    }
    void TearDown() override {
        APICharacterSysReset();
        ZeHooks = saved;
        for (char* name : names) ZE_FREE(name);
        SceneTest::TearDown();
    }

    // A row of an animation list, its name in engine memory.
    CharacterAnimEntry Entry(const char* name, int slot, int flags) {
        char* copy = static_cast<char*>(ZE_ALLOC(std::strlen(name) + 1));
        std::strcpy(copy, name);
        names.push_back(copy);
        CharacterAnimEntry entry{};
        entry.name = static_cast<const char*>(copy);
        entry.slot = static_cast<uint16_t>(slot);
        entry.flags = static_cast<uint16_t>(flags);
        return entry;
    }

    // The type's animation list, ended by an empty row; it lives as long as the system holds its rows.
    const CharacterAnimEntry* List(std::vector<CharacterAnimEntry> entries) {
        rows = std::move(entries);
        rows.push_back(CharacterAnimEntry{});
        return rows.data();
    }

    // Loads the type "hero" with its packed clip "a" (lifted 1) in slot 1 and, with two clips, "b" (lifted 3)
    // in slot 2. Its model's slot, or null when the load is refused.
    APICharacterModel* LoadHero(int clips) {
        const int packed = CHARANIMENTRY_LOAD_CLIP | CHARANIMENTRY_PACKED;
        dir.Write("chars/hero/a.ani", PackedClipFile(1.0f));
        std::vector<CharacterAnimEntry> entries = {Entry("a", 1, packed)};
        if (clips == 2) {
            dir.Write("chars/hero/b.ani", PackedClipFile(3.0f));
            entries.push_back(Entry("b", 2, packed));
        }
        g_rows[1].animations = List(std::move(entries));
        const uint8_t hero[] = {1, 1, 255};
        if (APICharacterLoadModels(hero, 0, &top, end, 1) != 1) return nullptr;
        return APICharacterSlotOf(1);
    }

    ZeHookIndex saved{};
    std::vector<char*> names;
    std::vector<CharacterAnimEntry> rows;
};

TEST_F(Character, TablesAreCarvedOnceAndChecked) {
    APICharacterSys* sys = APICharacterSysGet();
    EXPECT_EQ(sys->slotCount, kSlots);
    for (int id = 0; id < kIds; ++id) EXPECT_EQ(sys->idMap[id], -1);
    for (int e = 0; e < kEvents; ++e) EXPECT_EQ(sys->events[e].type, 0xFFFF);
    EXPECT_EQ(APICharacterSlotOf(0), nullptr);

    reports.Clear();
    APICharacterSysInit(&top, end, kIds, kSlots, kAnims, kEvents, g_rows);
    EXPECT_TRUE(reports.Has("APICharacterSysInit: already been intialised.")) << reports.All();
    EXPECT_NE(APICharacterSysGet(), sys);

    // Too little room: reported, the cursor stays and the system in place stays.
    APICharacterSys* current = APICharacterSysGet();
    uint8_t* cursor = top;
    reports.Clear();
    APICharacterSysInit(&cursor, top + 256, kIds, kSlots, kAnims, kEvents, g_rows);
    EXPECT_TRUE(reports.Has("no room")) << reports.All();
    EXPECT_EQ(cursor, top);
    EXPECT_EQ(APICharacterSysGet(), current);
}

TEST_F(Character, LoadingTheSameCharacterTwiceUsesOneSlot) {
    const uint8_t list[] = {1, 0, 1, 0, 255};
    EXPECT_EQ(APICharacterLoadModels(list, 0, &top, end, 1), 1) << reports.All();
    EXPECT_EQ(reports.Count("Load new model"), 1);
    EXPECT_EQ(reports.Count("Model already loaded"), 1);
    EXPECT_EQ(APICharacterSysGet()->loadedCount, 1);
    ASSERT_NE(APICharacterSlotOf(1), nullptr);
    EXPECT_EQ(APICharacterSlotOf(1)->model->jointCount, 4);
    EXPECT_EQ(APICharacterSlotOf(1)->values[3], 1u);  // the event locators: joints the model has
    EXPECT_EQ(APICharacterSlotOf(1)->values[4], 0u);

    int index = 0;
    EXPECT_EQ(APICharacterListFind(list, 1, &index), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(APICharacterListFind(list, 2, &index), 0);
    EXPECT_EQ(index, -1);

    // A missing model, a type without a row and an id beyond the map fail their pairs; the rest load.
    const uint8_t mixed[] = {3, 0, 5, 0, 200, 0, 2, 0, 255};
    reports.Clear();
    EXPECT_EQ(APICharacterLoadModels(mixed, 0, &top, end, 1), 0);
    EXPECT_TRUE(reports.Has("beyond the map")) << reports.All();
    EXPECT_EQ(APICharacterSlotOf(3), nullptr);
    EXPECT_NE(APICharacterSlotOf(2), nullptr);
    EXPECT_EQ(APICharacterSlotOf(1), nullptr);  // the story load released the earlier story model
}

TEST_F(Character, ClipsLoadInTheirFormAndTheRewindKeepsOnlyPermanentOnes) {
    dir.Write("chars/hero/walk.ani", PackedClipFile(1.0f));
    dir.Write("chars/hero/idle.ani", KeyedClipFile(2.0f));
    dir.Write("chars/hero/wrong.ani", KeyedClipFile(3.0f));
    dir.Write("chars/hero/story.ani", PackedClipFile(4.0f));
    const CharacterAnimEntry* list = List({
        Entry("walk", 1, CHARANIMENTRY_PERMANENT | CHARANIMENTRY_LOAD_CLIP | CHARANIMENTRY_PACKED),
        Entry("idle", 2, CHARANIMENTRY_PERMANENT | CHARANIMENTRY_LOAD_CLIP),
        Entry("wrong", 3, CHARANIMENTRY_PERMANENT | CHARANIMENTRY_LOAD_CLIP | CHARANIMENTRY_PACKED),
        Entry("missing", 4, CHARANIMENTRY_PERMANENT | CHARANIMENTRY_LOAD_CLIP),
        Entry("story", 5, CHARANIMENTRY_LOAD_CLIP | CHARANIMENTRY_PACKED),
    });
    g_rows[1].animations = list;
    const uint8_t hero[] = {1, 1, 255};
    EXPECT_EQ(APICharacterLoadModels(hero, 1, &top, end, 1), 1);
    APICharacterModel* slot = APICharacterSlotOf(1);
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->clips[1], nullptr);
    EXPECT_EQ(static_cast<const ZeAnimPacked*>(slot->clips[1])->jointCount, 4);
    EXPECT_NE(slot->clips[2], nullptr);
    EXPECT_EQ(slot->entries[2], &list[1]);
    EXPECT_EQ(slot->clips[3], nullptr);
    EXPECT_TRUE(reports.Has("its entry says otherwise")) << reports.All();
    EXPECT_TRUE(reports.Has("ZeAnimLoad : Failed to open animation file chars\\hero\\missing.ani!"))
        << reports.All();
    EXPECT_EQ(slot->clips[5], nullptr);  // a story row: not a permanent load's
    EXPECT_EQ(g_rows[1].permanent, 1);
    EXPECT_EQ(APICharacterSysGet()->permanentCount, 1);

    // A story load adds the story rows to the permanent model and loads another model.
    const uint8_t story[] = {1, 1, 2, 0, 255};
    EXPECT_EQ(APICharacterLoadModels(story, 0, &top, end, 1), 1);
    EXPECT_NE(slot->clips[5], nullptr);
    EXPECT_EQ(APICharacterSysGet()->loadedCount, 2);

    APICharacterStoreRewind();
    EXPECT_EQ(APICharacterSlotOf(1), slot);
    EXPECT_EQ(APICharacterSlotOf(2), nullptr);
    EXPECT_EQ(APICharacterSysGet()->loadedCount, 1);
    EXPECT_NE(slot->clips[1], nullptr);
    EXPECT_NE(slot->clips[2], nullptr);
    EXPECT_EQ(slot->clips[5], nullptr);
    EXPECT_EQ(slot->entries[5], nullptr);
}

TEST_F(Character, PoseComesFromThePairTheBlendOrTheFallback) {
    APICharacterModel* slot = LoadHero(2);
    ASSERT_NE(slot, nullptr);
    const int joints = slot->model->jointCount;
    std::vector<ZeMtx> out(joints), bind(joints);
    PoseBind(slot->model, bind.data());

    // Root height of each choice: clip a lifts the root by 1, clip b by 3.
    CharacterAnimState anim{};
    anim.pairB = -1;
    anim.slot1 = 1, anim.slot2 = 2, anim.fallbackSlot = 1;
    anim.blendNumerator = 1, anim.blendDenominator = 4;
    anim.time1 = anim.time2 = anim.fallbackTime = 1.0f;
    APICharacterDrawState draw{};
    struct Case {
        uint8_t blendFlag;
        int16_t pairA, pairB, slot1, slot2, fallback;
        float rootY;
    } cases[] = {
        {1, 0, -1, 1, 2, 1, 1.5f},   // blend of 1 and 2 at a quarter
        {1, 0, -1, 7, 2, 1, 3.0f},   // slot 1 has no clip: slot 2 alone
        {1, 0, -1, 1, 9, 1, 1.0f},   // slot 2 has no clip: slot 1 alone
        {0, 0, -1, 1, 2, 2, 3.0f},   // the fallback
        {0, 2, 1, 1, 2, 2, 2.5f},    // the explicit pair, weight 0.25 from b to a
        {0, 2, 8, 1, 2, 2, -1.0f},   // an explicit pair without both clips: the bind pose
        {0, 0, -1, 1, 2, 12, -1.0f}, // no clip at all: the bind pose
    };
    for (const Case& c : cases) {
        anim.blendFlag = c.blendFlag;
        anim.pairA = c.pairA, anim.pairB = c.pairB, anim.pairWeight = 0.25f;
        anim.slot1 = c.slot1, anim.slot2 = c.slot2, anim.fallbackSlot = c.fallback;
        const int posed = APICharacterPose(slot, &anim, &draw, out.data(), nullptr, 0);
        if (c.rootY < 0) {
            EXPECT_EQ(posed, 0);
            EXPECT_EQ(std::memcmp(out.data(), bind.data(), sizeof(ZeMtx) * joints), 0);
        } else {
            EXPECT_EQ(posed, 1);
            EXPECT_FLOAT_EQ(out[0].m[3][1], c.rootY) << "pair " << c.pairB << " blend " << int(c.blendFlag);
        }
        EXPECT_EQ(anim.pairB, -1);  // an explicit pair lasts one draw
    }
    EXPECT_EQ(APICharacterPose(slot, nullptr, &draw, out.data(), nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(out.data(), bind.data(), sizeof(ZeMtx) * joints), 0);
}

TEST_F(Character, BlendedRootMotionMovesByDeltasAndMarksStillness) {
    CharacterAnimEntry walk = Entry("walk", 1, CHARANIMENTRY_PACKED);
    CharacterAnimEntry climb = Entry("climb", 2, CHARANIMENTRY_PACKED | CHARANIMENTRY_ROOT_MOTION_B);
    CharacterAnimEntry idle = Entry("idle", 3, 0);
    idle.rootOffset[2] = 4.0f;
    APICharacterDrawState draw{};
    ZeMtx frame;
    ZeMtxIdentity(&frame);
    draw.frame = &frame;
    CharacterAnimState anim{};
    APICharacterPoseUser user = {&draw, &anim, {&walk, &walk}, {1.0f, 1.0f}};

    ZeMtx root;
    ZeMtxIdentity(&root);
    ZeVec3 a = {1, 2, 3}, out = {0, 0, 0};
    // The first frame of an entry starts its delta: no motion, marked present on x.
    APICharacterRootMotion(&root, &user, &a, &a, &out, 0.5f);
    EXPECT_EQ(draw.motion.x, 1e-11f);
    EXPECT_EQ(draw.motion.y, 0.0f);
    EXPECT_FLOAT_EQ(root.m[3][1], 2.0f);  // only the height stays in the root
    EXPECT_FLOAT_EQ(root.m[3][0], 0.0f);

    // Later in the clip: the delta, without its height for an entry without bit 9.
    ZeVec3 moved = {2, 5, 3};
    user.times[0] = user.times[1] = 2.0f;
    APICharacterRootMotion(&root, &user, &moved, &moved, &out, 0.5f);
    EXPECT_FLOAT_EQ(draw.motion.x, 1.0f);
    EXPECT_FLOAT_EQ(draw.motion.y, 0.0f);

    // The clip started over (an earlier time): the delta restarts.
    user.times[0] = user.times[1] = 1.0f;
    APICharacterRootMotion(&root, &user, &a, &a, &out, 0.5f);
    EXPECT_EQ(draw.motion.x, 1e-11f);

    // With a bit-9 entry the height is kept and a zero height is marked.
    user.entries[0] = user.entries[1] = &climb;
    APICharacterRootMotion(&root, &user, &a, &a, &out, 0.5f);
    EXPECT_EQ(draw.motion.y, 1e-11f);
    EXPECT_EQ(draw.motion.x, 0.0f);
    user.times[0] = user.times[1] = 2.0f;
    APICharacterRootMotion(&root, &user, &moved, &moved, &out, 0.5f);
    EXPECT_FLOAT_EQ(draw.motion.y, 3.0f);
    EXPECT_FLOAT_EQ(root.m[3][1], 0.0f);

    // An entry without bit 5 keeps its whole root position and blends its offsets into the root.
    user.entries[0] = &idle;
    user.entries[1] = &walk;
    out = {0, 0, 0};
    APICharacterRootMotion(&root, &user, &a, &moved, &out, 0.25f);
    EXPECT_FLOAT_EQ(out.z, 3.0f);                        // 4 x 0.75
    EXPECT_FLOAT_EQ(root.m[3][0], 0.75f);                // 1 x 0.75 + 0 x 0.25
    EXPECT_FLOAT_EQ(root.m[3][2], 3.0f * 0.75f + 3.0f);  // the offset, then the output vector
}

// A single animation takes the same rule for its one entry: callback A or B (bit 9), the clip packed
// (bit 5: motion by deltas) or not (the whole root stays, no motion), and a time going back restarting
// the delta. Each row: the entry's flags, the callback, the time and root of the second call, and what
// that call leaves.
TEST_F(Character, SingleAnimationRootMotionTakesTheBlendedRuleForOneEntry) {
    struct Case {
        const char* name;
        uint16_t flags;
        bool callbackB;
        float secondTime;
        ZeVec3 motion;   // after the second call, from root (1, 2, 3) to (2, 5, 3)
        ZeVec3 rootAt;   // the root matrix's translation after it
    } cases[] = {
        {"packed, A", CHARANIMENTRY_PACKED, false, 2.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}},
        {"packed, B", CHARANIMENTRY_PACKED | CHARANIMENTRY_ROOT_MOTION_B, true, 2.0f, {1.0f, 3.0f, 0.0f},
         {0.0f, 0.0f, 0.0f}},
        {"packed, time back", CHARANIMENTRY_PACKED, false, 0.5f, {1e-11f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}},
        {"not packed", 0, false, 2.0f, {1e-11f, 0.0f, 0.0f}, {2.0f, 5.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterAnimEntry entry = Entry("move", 1, c.flags);
        APICharacterDrawState draw{};
        ZeMtx frame;
        ZeMtxIdentity(&frame);
        draw.frame = &frame;
        CharacterAnimState anim{};
        APICharacterPoseUser user = {&draw, &anim, {&entry, &entry}, {1.0f, 1.0f}};
        auto callback = c.callbackB ? APICharacterRootMotionB : APICharacterRootMotionA;
        ZeMtx root;
        ZeMtxIdentity(&root);
        ZeVec3 first = {1, 2, 3}, second = {2, 5, 3}, rotation = {9, 9, 9};
        callback(&root, &user, &first, nullptr, &rotation, 0.0f);
        user.times[0] = user.times[1] = c.secondTime;
        ZeMtxIdentity(&root);
        callback(&root, &user, &second, nullptr, &rotation, 0.0f);
        EXPECT_FLOAT_EQ(draw.motion.x, c.motion.x);
        EXPECT_FLOAT_EQ(draw.motion.y, c.motion.y);
        EXPECT_FLOAT_EQ(draw.motion.z, c.motion.z);
        EXPECT_FLOAT_EQ(root.m[3][0], c.rootAt.x);
        EXPECT_FLOAT_EQ(root.m[3][1], c.rootAt.y);
        EXPECT_FLOAT_EQ(root.m[3][2], c.rootAt.z);
        EXPECT_FLOAT_EQ(rotation.x, 9.0f) << "the joint's rotation is not an output vector";
    }
}

TEST(CharacterEvents, WindowsOpenAsTheRowsSay) {
    struct Case {
        uint32_t flags;
        float start, end, prev, time;
        uint8_t animFlags;
        bool open;
    } cases[] = {
        {0x4, 10, 0, 0, 0, 0, true},               // always
        {0x8, 10, 15, 0, 12, 0, true},             // inside a range
        {0x8, 10, 15, 0, 16, 0, false},
        {0x8, 10, 15, 0, 9, 0, false},
        {0x8, 25, 5, 0, 27, 0, true},              // a range that wraps
        {0x8, 25, 5, 0, 3, 0, true},
        {0x8, 25, 5, 0, 10, 0, false},
        {0x8, 10, 1, 0, 50, 0, true},              // no end
        {0, 10, 0, 9, 11, 0, true},                // the start crossed
        {0, 10, 0, 10.5f, 11, 0, false},
        {0, 10, 0, 29, 11, CHARANIM_LOOPING, true},  // crossed through the loop's end
        {0, 10, 0, 8, 2, CHARANIM_LOOPING, true},
        {0, 10, 0, 8, 2, 0, false},
        {0, 10, 0, 12, 5, CHARANIM_WRAPPED, true},
        {0, 10, 0, 8, 5, CHARANIM_WRAPPED, false},
        {0, 10, 0, 8, 15, CHARANIM_WRAPPED, false},
    };
    for (const Case& c : cases) {
        CharacterAnimEffect row{};
        row.flags = c.flags, row.frame = c.start, row.frame2 = c.end;
        CharacterAnimState anim{};
        anim.previousTime = c.prev, anim.animFlags = c.animFlags;
        EXPECT_EQ(APICharacterEventWindow(row, &anim, c.time), c.open)
            << "flags " << c.flags << " start " << c.start << " prev " << c.prev << " time " << c.time;
    }
    // Rates become counts with a random fraction, so a small rate keeps its average.
    EXPECT_EQ(APICharacterEventCount(0.5f, 0, 1.0f / 60, 0.6f), 1);
    EXPECT_EQ(APICharacterEventCount(0.5f, 0, 1.0f / 60, 0.4f), 0);
    EXPECT_EQ(APICharacterEventCount(30.0f, 1u << 23, 1.0f / 60, 0.5f), 1);
    EXPECT_EQ(APICharacterEventCount(30.0f, 0, 1.0f / 60, 0.5f), 30);
}

struct Emitted {
    int effect, count;
    ZeVec3 position;
};
std::vector<Emitted> g_emitted;

TEST_F(Character, EventRowsEmitAtTheModelsJointsAndSetTheirBits) {
    APICharacterModel* slot = LoadHero(1);
    ASSERT_NE(slot, nullptr);

    ZeHookIndex hooks{};
    hooks.character.emitEffect = [](int effect, const ZeVec3* position, int count, const ZeVec3*, const ZeMtx*) {
        g_emitted.push_back({effect, count, *position});
    };
    ZeHooksInstall(hooks);
    g_emitted.clear();

    CharacterAnimEffect rows[5] = {};
    rows[0].type = 1, rows[0].slot = 1, rows[0].debrisType = 7, rows[0].flags = 0x4 | 0x1;
    rows[0].particleCount = 3, rows[0].locators = 0x0031;  // joints 0, 4 and 5: only 0 is the model's
    rows[0].bitsOn = 0x04, rows[0].bitsOff = 0x01, rows[0].sound = -1;
    rows[1] = rows[0];
    rows[1].flags |= 1u << 10;  // needs a target
    rows[1].debrisType = 8;
    rows[2] = rows[0];
    rows[2].slot = 2;  // another animation
    rows[2].debrisType = 9;
    rows[3] = rows[0];
    rows[3].type = 2;  // another character
    rows[4].type = 0xFFFF;

    CharacterAnimState anim{};
    anim.pairB = -1, anim.fallbackSlot = 1, anim.fallbackTime = 1.0f;
    APICharacterDrawState draw{};
    draw.target = -1;
    draw.eventBits = 0x01;
    std::vector<ZeMtx> joints(slot->model->jointCount);
    APICharacterPose(slot, &anim, &draw, joints.data(), nullptr, 0);
    ZeMtx world;
    ZeMtxIdentity(&world);
    world.m[3][0] = 10.0f;
    APICharacterEvents(slot, &draw, &anim, joints.data(), &world, rows, 0, nullptr, nullptr);
    ASSERT_EQ(g_emitted.size(), 1u);
    EXPECT_EQ(g_emitted[0].effect, 7);
    EXPECT_EQ(g_emitted[0].count, 3);
    EXPECT_FLOAT_EQ(g_emitted[0].position.x, joints[0].m[3][0] + 10.0f);
    EXPECT_FLOAT_EQ(g_emitted[0].position.y, 1.0f);
    EXPECT_EQ(draw.eventBits, 0x04);

    // The system's own table ends at its size even when every row is a live one.
    CharacterAnimEffect* table = APICharacterSysGet()->events;
    for (int e = 0; e < kEvents; ++e) table[e] = rows[0];
    g_emitted.clear();
    APICharacterEvents(slot, &draw, &anim, joints.data(), &world, table, 0, nullptr, nullptr);
    EXPECT_EQ(g_emitted.size(), size_t(kEvents));

    // The no-events flag, and a state whose slot has no clip, run nothing.
    g_emitted.clear();
    APICharacterEvents(slot, &draw, &anim, joints.data(), &world, rows, 1, nullptr, nullptr);
    anim.fallbackSlot = 5;
    APICharacterEvents(slot, &draw, &anim, joints.data(), &world, rows, 0, nullptr, nullptr);
    EXPECT_TRUE(g_emitted.empty());
}

TEST_F(Character, ThePlayerBlendsFromThePlayedSlotToTheWantedOne) {
    dir.Write("chars/hero/run.ani", PackedClipFile(1.0f));
    dir.Write("chars/hero/jump.ani", PackedClipFile(3.0f));
    CharacterAnimEntry run = Entry("Run", 1, CHARANIMENTRY_LOAD_CLIP | CHARANIMENTRY_PACKED | 0x2);
    CharacterAnimEntry jump = Entry("jump", 2, CHARANIMENTRY_LOAD_CLIP | CHARANIMENTRY_PACKED);
    run.framesPerSecond = jump.framesPerSecond = 30.0f;
    jump.blendIn = 0.2f;
    jump.speed = 1.5f;
    g_rows[1].animations = List({run, jump});
    const uint8_t hero[] = {1, 1, 255};
    ASSERT_EQ(APICharacterLoadModels(hero, 0, &top, end, 1), 1);
    APICharacterModel* slot = APICharacterSlotOf(1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(CharacterAnimSlotFind(1, "RUN"), 1);
    EXPECT_EQ(CharacterAnimSlotFind(1, "walk"), -1);
    EXPECT_EQ(APICharacterSlotLength(slot, 1), 30.0f);
    EXPECT_EQ(APICharacterSlotSpeed(slot, 2), 1.5f);
    EXPECT_EQ(APICharacterSlotLength(slot, 3), 0.0f);

    CharacterAnimState anim{};
    anim.playSlot = anim.reqSlot = anim.pairB = -1;
    CharacterAnimPlay(&anim, 1);
    CharacterAnimAdvance(slot, &anim, 2.0f, 1.0f, 1.0f / 15);
    EXPECT_EQ(anim.blendFlag, 0);  // nothing played before: no blend
    EXPECT_EQ(anim.fallbackSlot, 1);
    EXPECT_FLOAT_EQ(anim.fallbackTime, 3.0f);
    // The run loops: past its end it wraps and says so.
    CharacterAnimAdvance(slot, &anim, 28.0f, 1.0f, 1.0f / 15);
    EXPECT_FLOAT_EQ(anim.fallbackTime, 2.0f);
    EXPECT_TRUE(anim.animFlags & CHARANIM_WRAPPED);
    EXPECT_TRUE(anim.animFlags & CHARANIM_LOOPING);

    // The jump blends in over its 0.2 s: the pose goes from the run's height to the jump's.
    CharacterAnimPlay(&anim, 2);
    APICharacterDrawState draw{};
    std::vector<ZeMtx> joints(slot->model->jointCount);
    float heights[4];
    for (float& height : heights) {
        CharacterAnimAdvance(slot, &anim, 2.0f, 1.0f, 1.0f / 15);
        APICharacterPose(slot, &anim, &draw, joints.data(), nullptr, 0);
        height = joints[0].m[3][1];
    }
    EXPECT_FLOAT_EQ(heights[0], 1.0f + 2.0f / 3);
    EXPECT_FLOAT_EQ(heights[1], 1.0f + 4.0f / 3);
    EXPECT_FLOAT_EQ(heights[2], 3.0f);
    EXPECT_FLOAT_EQ(heights[3], 3.0f);
    EXPECT_EQ(anim.curSlot, 2);

    // The jump stops at its end; a random time lies inside the clip.
    CharacterAnimAdvance(slot, &anim, 100.0f, 1.0f, 1.0f / 15);
    EXPECT_FLOAT_EQ(anim.fallbackTime, 30.0f);

    // A blend time given to the advance replaces the entry's blend-in (the run has none): back to the
    // run over 0.3 s.
    CharacterAnimPlay(&anim, 1);
    CharacterAnimAdvance(slot, &anim, 2.0f, 1.0f, 1.0f / 15, 0.3f);
    EXPECT_EQ(anim.blendFlag, 1);
    EXPECT_FLOAT_EQ(anim.blendDenominator, 0.3f);
    for (int k = 0; k < 3; ++k) CharacterAnimAdvance(slot, &anim, 2.0f, 1.0f, 1.0f / 15, 0.3f);
    EXPECT_EQ(anim.blendFlag, 1);
    CharacterAnimAdvance(slot, &anim, 2.0f, 1.0f, 1.0f / 15, 0.3f);
    EXPECT_EQ(anim.blendFlag, 0);
    for (int k = 0; k < 8; ++k) {
        CharacterAnimTimeRandom(slot, &anim);
        EXPECT_GE(anim.fallbackTime, 1.0f);
        EXPECT_LT(anim.fallbackTime, 30.0f);
    }
}

void* g_litCharacter = nullptr;

TEST_F(Character, ADrawPosesLightsAndQueuesTheCharacterAndEndsTheExplicitPair) {
    APICharacterModel* slot = LoadHero(2);
    ASSERT_NE(slot, nullptr);
    ZeHookIndex hooks{};
    hooks.character.lighting = [](void* character) { g_litCharacter = character; };
    ZeHooksInstall(hooks);

    CharacterAnimState anim{};
    anim.fallbackSlot = 1, anim.fallbackTime = 1.0f;
    anim.pairA = 2, anim.pairB = 1, anim.pairWeight = 0.5f, anim.time1 = 1.0f;
    APICharacterDrawState draw{};
    ZeMtx matrix;
    ZeMtxIdentity(&matrix);
    int character = 0;
    APICharacterDrawArgs args{};
    args.matrix = &matrix;
    args.noViewTest = 1;
    args.character = &character;
    std::vector<ZeMtx> joints(slot->model->jointCount);
    APICharacterSysGet()->suppress[2] = 1;
    APICharacterDraw(slot, &draw, &anim, args, joints.data());
    EXPECT_FLOAT_EQ(joints[0].m[3][1], 2.0f);  // the pair, for this draw
    EXPECT_EQ(anim.pairB, -1);
    EXPECT_EQ(g_litCharacter, &character);
    EXPECT_EQ(APICharacterSysGet()->suppress[2], 0);

    APICharacterDraw(slot, &draw, &anim, args, joints.data());
    EXPECT_FLOAT_EQ(joints[0].m[3][1], 1.0f);  // then the fallback again

    // With a reflection matrix the model is queued again inside the reflection bracket, which is closed
    // after it; the mirrored copy's items are marked to draw with the cull mode reversed.
    ZeMtx mirrored = matrix;
    mirrored.m[1][1] = -1.0f;
    args.reflection = &mirrored;
    ZeMtlClearBuckets();  // only this draw's items are counted
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeCameraSetClipping(0);  // both copies are queued whatever camera an earlier test left
    APICharacterDraw(slot, &draw, &anim, args, joints.data());
    ZeCameraSetClipping(1);
    EXPECT_EQ(ShadowBracketDepth(), 0);
    EXPECT_EQ(ZeRndrFloorReflectionPass(), 0);
    int counts[2] = {0, 0};  // plain, mirrored
    ZeMtlQueuedItems(
        [](void* context, ZeRndrGeomItem* item, ZeMtl*) {
            ++static_cast<int*>(context)[(item->flags & ZE_RNDR_ITEM_MIRRORED) ? 1 : 0];
        },
        counts);
    EXPECT_GT(counts[0], 0);
    EXPECT_EQ(counts[1], counts[0]);
    ZeMtlClearBuckets();
    ZeRndrEndFrame();
}

TEST_F(Character, MeshListingGivesEachMeshAtItsPosedPlace) {
    APICharacterModel* slot = LoadHero(1);
    ASSERT_NE(slot, nullptr);
    CharacterAnimState anim{};
    anim.pairB = -1, anim.fallbackSlot = 1, anim.fallbackTime = 1.0f;
    ZeMtx at;
    ZeMtxIdentity(&at);
    at.m[3][0] = 5.0f;
    struct Listed {
        int joint;
        float x, y;
    };
    std::vector<Listed> listed;
    const int count = APICharacterMeshList(
        slot, &anim, &at, 0,
        [](void* data, ZeGobj*, const ZeMtx* world, int joint) {
            static_cast<std::vector<Listed>*>(data)->push_back({joint, world->m[3][0], world->m[3][1]});
        },
        &listed);
    // The sample model: a rigid object on joint 0 (lifted 1 by the clip) and a skinned object.
    ASSERT_EQ(count, 2);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].joint, 0);
    EXPECT_FLOAT_EQ(listed[0].x, 5.0f);
    EXPECT_FLOAT_EQ(listed[0].y, 1.0f);
    EXPECT_EQ(listed[1].joint, -1);
    EXPECT_EQ(APICharacterMeshList(slot, &anim, &at, 7, [](void*, ZeGobj*, const ZeMtx*, int) {}, nullptr), 0);
}

}  // namespace
