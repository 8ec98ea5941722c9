// Object contacts: the overlap walk's bookkeeping and ellipsoid test, linked objects, the push apart by
// kind bits and its clamped range, coinciding objects, the player's contact and the kill of an object that
// dies on touching a player, and the frame's contact pass.
#include <cmath>
#include <vector>

#include "actors/contacts.h"
#include "actors_fixture.h"

namespace {

class Contacts : public ActorsTest {
protected:
    // A bare used, active object at index i with a body of radius r and half height h.
    GameObject* Body(int i, ZeVec3 at, float r = 0.5f, float h = 1.0f) {
        GameObject* object = &table[i];
        object->index = uint8_t(i);
        object->owner = object;
        object->contactBits = uint64_t(1) << i;
        object->stateFlags = GOS_USED | GOS_ACTIVE;
        object->controlPtr = &object->control;
        object->pos = object->viewPos = at;
        object->contactRadius = r;
        object->contactHeight = h;
        if (i >= GameObjectsUsed) GameObjectsUsed = i + 1;
        return object;
    }
    // Walks the objects with their boxes from position, radius and half height, recording the responses.
    std::vector<int> Walk(std::vector<GameObject*> list, ContactResponse response = Record) {
        std::vector<ZeVec3> minima, maxima;
        for (GameObject* o : list) {
            minima.push_back({o->pos.x - o->contactRadius, o->pos.y - o->contactHeight, o->pos.z - o->contactRadius});
            maxima.push_back({o->pos.x + o->contactRadius, o->pos.y + o->contactHeight, o->pos.z + o->contactRadius});
        }
        s_results.clear();
        EXPECT_EQ(GameObjectsOverlapWalk(int(list.size()), list.data(), minima.data(), maxima.data(), response),
                  int(list.size()));
        return s_results;
    }
    static int Record(GameObject* a, GameObject* b) {
        const int result = GameObjectsContactTest(a, b);
        s_results.push_back(result);
        return result;
    }
    static inline std::vector<int> s_results;
};

TEST_F(Contacts, AContactIsNewThenExistingAndNewAgainAfterParting) {
    GameObject* a = Body(0, {0, 0, 0});
    GameObject* b = Body(1, {0.5f, 0, 0});
    EXPECT_EQ(Walk({a, b}), std::vector<int>{2});
    EXPECT_EQ(a->contactSet, b->contactBits);
    EXPECT_EQ(b->contactSet, a->contactBits);
    EXPECT_EQ(Walk({a, b}), std::vector<int>{1});
    EXPECT_EQ(Walk({a, b}), std::vector<int>{1});
    b->pos.x = 5.0f;  // apart: both bits go
    EXPECT_TRUE(Walk({a, b}).empty());
    EXPECT_EQ(a->contactSet, 0u);
    EXPECT_EQ(b->contactSet, 0u);
    b->pos.x = 0.5f;
    EXPECT_EQ(Walk({a, b}), std::vector<int>{2});
    // No response: the walk does nothing.
    b->pos.x = 5.0f;
    Walk({a, b}, nullptr);
    EXPECT_EQ(a->contactSet, b->contactBits);
}

TEST_F(Contacts, LinkedObjectsNeverTouch) {
    GameObject* a = Body(0, {0, 0, 0});
    GameObject* b = Body(1, {0, 0, 0});
    GameObject* c = Body(2, {0.2f, 0, 0});
    a->linkedTo = b;
    c->linkedTo = a;
    EXPECT_TRUE(Walk({a, b, c}).size() == 1);  // only b and c
    EXPECT_EQ(a->contactSet, 0u);
    EXPECT_EQ(b->contactSet, c->contactBits);
}

TEST_F(Contacts, TheEllipsoidTestScalesHeightsToTheRadiiAndTouchesStrictlyInsideHSquared) {
    struct Case {
        const char* name;
        ZeVec3 offset;
        float heightA, heightB;
        bool touches;
    } cases[] = {
        {"exactly h apart", {1.0f, 0, 0}, 0.5f, 0.5f, false},
        {"just inside", {0.999f, 0, 0}, 0.5f, 0.5f, true},
        {"diagonal at h", {0.6f, 0, 0.8f}, 0.5f, 0.5f, false},
        {"tall bodies: 1.5 up is 0.75", {0, 1.5f, 0}, 1.0f, 1.0f, true},
        {"tall bodies: 2.0 up is exactly h", {0, 2.0f, 0}, 1.0f, 1.0f, false},
        {"flat bodies are not scaled", {0, 0.9f, 0}, 0.0f, 0.0f, true},
        {"flat bodies, 1.0 up", {0, 1.0f, 0}, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(table), 0, sizeof table);
        GameObject* a = Body(0, {0, 0, 0}, 0.5f, c.heightA);
        GameObject* b = Body(1, c.offset, 0.5f, c.heightB);
        GameObject* list[] = {a, b};
        // Boxes large enough that the ellipsoid test alone decides.
        const ZeVec3 minima[] = {{-5, -5, -5}, {-5, -5, -5}}, maxima[] = {{5, 5, 5}, {5, 5, 5}};
        s_results.clear();
        GameObjectsOverlapWalk(2, list, minima, maxima, Record);
        EXPECT_EQ(s_results.size(), c.touches ? 1u : 0u);
    }
}

TEST_F(Contacts, AnExistingContactPushesApartByKindAtTheClampedMeanSpeed) {
    constexpr float F = CONTACT_PUSH_FACTOR;
    struct Case {
        const char* name;
        uint32_t kindA, kindB;
        float meanX;  // a's pair velocity 0, b's 2 x meanX, along x
        float aVel, bVel;
        int result;
    } cases[] = {
        {"neither made by AddCreature", 0, 0, 1.0f, 1.0f - F, 1.0f + F, 1},
        {"both made by AddCreature", GOK_CREATED, GOK_CREATED, 1.0f, 1.0f - F, 1.0f + F, 1},
        {"only a: b takes twice", GOK_CREATED, 0, 1.0f, 9.0f, 1.0f + 2 * F, 1},
        {"only b: a takes twice", 0, GOK_CREATED, 1.0f, 1.0f - 2 * F, 9.0f, 1},
        {"a solid", GOK_SOLID, 0, 1.0f, 9.0f, 9.0f, 1},
        {"b solid", 0, GOK_SOLID | GOK_CREATED, 1.0f, 9.0f, 9.0f, 1},
        {"slow pairs push at 1.0", 0, 0, 0.05f, 0.05f - 1.0f, 0.05f + 1.0f, 1},
        {"the lower end", 0, 0, 0.7f, 0.7f - 1.0f, 0.7f + 1.0f, 1},
        {"fast pairs push at 5.0", 0, 0, 10.0f, 10.0f - 5.0f, 10.0f + 5.0f, 1},
        {"the upper end", 0, 0, 3.5f, 3.5f - 5.0f, 3.5f + 5.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(static_cast<void*>(table), 0, sizeof table);
        GameObject* a = Body(0, {0, 0, 0});
        GameObject* b = Body(1, {0.5f, 0, 0});
        a->kindFlags = c.kindA;
        b->kindFlags = c.kindB;
        a->vel = b->vel = ZeVec3{9.0f, 0, 9.0f};  // what the push leaves alone shows
        a->pairVel[0] = 0.0f;
        b->pairVel[0] = 2.0f * c.meanX;
        EXPECT_EQ(GameObjectsPushApart(a, b), 2);  // the first frame only marks the contact
        EXPECT_EQ(a->vel.x, 9.0f);
        EXPECT_EQ(GameObjectsPushApart(a, b), c.result);
        EXPECT_NEAR(a->vel.x, c.aVel, 1e-5f);
        EXPECT_NEAR(b->vel.x, c.bVel, 1e-5f);
        // A pushed object's push holds its new velocity; the z parts are the mean's.
        for (const GameObject* o : {a, b}) {
            if (o->vel.x == 9.0f) continue;
            EXPECT_EQ(o->push.x, o->vel.x);
            EXPECT_EQ(o->vel.z, 0.0f);
        }
    }
}

TEST_F(Contacts, CoincidingObjectsAreNudgedApartWithoutANaN) {
    GameObject* a = Body(3, {1, 0, 1});
    GameObject* b = Body(5, {1, 0, 1});
    GameObjectsContactTest(a, b);
    // Still: the lower index goes toward -x, the higher toward +x, whichever comes first.
    EXPECT_EQ(GameObjectsPushApart(b, a), 1);
    EXPECT_EQ(a->push.x, -1.0f);
    EXPECT_EQ(b->push.x, 1.0f);
    EXPECT_EQ(a->push.z, 0.0f);
    // Moving: pushed apart along the same direction at the mean speed.
    a->pairVel[1] = 2.0f;
    b->pairVel[1] = 2.0f;
    EXPECT_EQ(GameObjectsPushApart(a, b), 1);
    EXPECT_NEAR(a->vel.x, -2.0f * CONTACT_PUSH_FACTOR, 1e-5f);
    EXPECT_NEAR(b->vel.x, 2.0f * CONTACT_PUSH_FACTOR, 1e-5f);
    EXPECT_FALSE(std::isnan(a->vel.z) || std::isnan(b->vel.z));
}

TEST_F(Contacts, APlayerKillsAnObjectThatDiesOnTouchingItInTheFirstFrameOnly) {
    GameObject* player = Body(0, {0, 0, 0});
    player->stateFlags |= GOS_PLAYER;
    GameObject* mine = Body(1, {0.5f, 0, 0});
    mine->flagsB |= GOB_DIES_ON_PLAYER;
    mine->downDuration = 0.5f;
    EXPECT_EQ(GameObjectsCollide(mine, player), 2);
    EXPECT_EQ(mine->lifeState, LIFE_DYING);
    // The player is knocked away from it.
    EXPECT_NEAR(player->push.x, -2.0f, 1e-5f);
    mine->lifeState = LIFE_ALIVE;
    player->push = ZeVec3{};
    EXPECT_EQ(GameObjectsCollide(mine, player), 1);
    EXPECT_EQ(mine->lifeState, LIFE_ALIVE);
    EXPECT_EQ(player->push.x, 0.0f);
    // An ordinary object is only touched.
    GameObject* crate = Body(2, {0, 0, 0.5f});
    EXPECT_EQ(GameObjectsCollide(player, crate), 2);
    EXPECT_EQ(crate->lifeState, LIFE_ALIVE);
    EXPECT_EQ(player->push.z, 0.0f);
}

TEST_F(Contacts, TheContactPassTakesLivingObjectsAndGivesAPlayersPairTheCollideResponse) {
    GameObject* player = Body(0, {0, 0, 0});
    player->stateFlags |= GOS_PLAYER;
    GameObject* mine = Body(1, {0.5f, 0, 0});
    mine->flagsB |= GOB_DIES_ON_PLAYER;
    GameObject* dead = Body(2, {0, 0, 0.3f});
    dead->lifeState = LIFE_DYING;
    GameObject* inactive = Body(3, {0.2f, 0, 0});
    inactive->stateFlags &= ~GOS_ACTIVE;
    GameObject* a = Body(4, {10, 0, 0});
    GameObject* b = Body(5, {10.5f, 0, 0});
    b->vel = ZeVec3{2, 0, 0};
    GameObjectsContactPass();
    EXPECT_EQ(mine->lifeState, LIFE_DYING);  // the player's contact
    EXPECT_EQ(player->contactSet, mine->contactBits);
    EXPECT_EQ(player->contactSet & (dead->contactBits | inactive->contactBits), 0u);
    EXPECT_EQ(a->contactSet, b->contactBits);  // pushed apart from the second frame on
    EXPECT_EQ(b->pairVel[0], 2.0f);
    EXPECT_EQ(a->vel.x, 0.0f);
    GameObjectsContactPass();
    EXPECT_LT(a->vel.x, 0.0f);
    EXPECT_GT(b->vel.x, 2.0f);
}

}  // namespace
