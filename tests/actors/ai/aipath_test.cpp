// The path network: distances and next connections over the tables (with special routes and their
// masks), the corridor test, the bounded locate search, placing a character, moving nodes, blocking.
#include <cmath>
#include <vector>

#include "actors/ai/aipath_fixture.h"
#include "actors/ai/aipathroute.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "support/capture.h"

namespace {

constexpr float FAR = AI_PATH_FAR;
constexpr int NONE = AI_ROUTE_NONE;

// --- Distances ---

TEST_F(AIPathTest, DistancesWalkTheTablesAndTheRoutes) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    struct Case {
        int from, to, route;
        uint16_t avoid;
        float expected;
    };
    const Case cases[] = {
        {0, 0, NONE, 0, 0.0f},   // a node to itself
        {0, 3, NONE, 0, 12.0f},  // ties in the table went to the lower slot: 0-1-2-3
        {0, 6, NONE, 0, 4.0f},   {6, 3, NONE, 0, 16.0f},
        {1, 3, NONE, 1, FAR},    // 1-2 belongs to route 0, whose connections are avoided
        {1, 3, 0, 0, 8.0f},      // along the route's own table
        {0, 2, 0, 0, FAR},       // the start is not on the route
        {2, 6, 0, 0, 12.0f},     // off the route: out through exit 1 (exit 3 only leads back over the route)
        {2, 4, 0, 0, 8.0f},      // off the route: the cheaper exit, 3
        {1, 3, 16, 0, FAR},      // no route 16: no mask is shifted by it
    };
    for (const Case& c : cases) {
        const float d = AIPathNodeDistanceToPathNode(path, c.from, c.to, c.route, c.avoid);
        if (c.expected >= FAR)
            EXPECT_EQ(d, FAR) << c.from << " to " << c.to << " route " << c.route;
        else
            EXPECT_NEAR(d, c.expected, 1e-3f) << c.from << " to " << c.to << " route " << c.route;
    }
}

TEST_F(AIPathTest, AWalkEndsAtAMissingTableEntryOrRouteNumber) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    const int n = path->nodeCount;
    path->next[0 * n + 3] = AI_NEXT_NONE;
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 0, 3, NONE, 0), FAR);

    path->routes[0].nodeToRoute[1] = 5;  // beyond the route's three nodes
    ReportCapture reports;
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 1, 3, 0, 0), FAR);
    EXPECT_TRUE(reports.Has("Problem with special route <bridge>. Check nodes 1 and 3")) << reports.All();

    uint8_t* table = path->next;
    path->next = nullptr;
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 2, 2, NONE, 0), 0.0f);
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 2, 4, NONE, 0), FAR);
    path->next = table;
}

// A bad file: node 4's mask names the route and the route lists it as an exit, but the route's node list
// lacks it. Reaching that exit along the route would ask for the way out again: the exit is passed over
// and the search ends through the route's real exits.
TEST_F(AIPathTest, AnExitTheRoutesListLacksIsPassedOver) {
    AIPath* path = LoadFile(RouteExitOffItsListFile());
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(AIRouteLocal(&path->routes[0], 4), 0xFF);
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 1, 5, 0, 0), 8.0f, 1e-3f);   // out through exit 1
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 1, 4, 0, 0), 12.0f, 1e-3f);  // node 4 itself, off the list
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 3, 4, 0, 0), 4.0f, 1e-3f);
}

TEST_F(AIPathTest, TheCacheKeepsTwoTargetsAndDropsTheOldest) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 0, 3, NONE, 0), 12.0f, 1e-3f);
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 0, 4, NONE, 0), 8.0f, 1e-3f);
    path->cnxs[2].travelLength = 100.0f;  // 2-3: the cached answer for node 3 stands
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 0, 3, NONE, 0), 12.0f, 1e-3f);
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 0, 5, NONE, 0), 4.0f, 1e-3f);  // pushes out node 3
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 0, 3, NONE, 0), 108.0f, 1e-3f);
    // A masked query walks afresh and leaves the cache alone.
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 0, 3, NONE, 1), FAR);
    EXPECT_NEAR(AIPathNodeDistanceToPathNode(path, 0, 3, NONE, 0), 108.0f, 1e-3f);
}

TEST_F(AIPathTest, ACyclicTableEndsWithNoWayAndOneWarning) {
    Ai2Path ring = RingWithSpur();
    // Towards the spur every ring node points on round the ring: 0-1-2-3-4-5-0-...
    const size_t n = ring.nodes.size();
    ring.next[0 * n + 6] = 0;
    for (size_t i = 1; i < 6; ++i) ring.next[i * n + 6] = 1;
    AIPath* path = Load(ring);
    ASSERT_NE(path, nullptr);
    ReportCapture reports;
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 0, 6, NONE, 0), FAR);
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 2, 6, NONE, 0), FAR);
    EXPECT_EQ(reports.Count("goes round in circles"), 1) << reports.All();
    EXPECT_TRUE(reports.Has("between nodes 0 and 6")) << reports.All();
}

// --- Next connections ---

TEST_F(AIPathTest, NextConnectionsFollowTheTableOrTheRoute) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    struct Case {
        int cnx, direction, target, route;
        int expected, expectedDirection;  // -1: none
    };
    const Case cases[] = {
        {0, 0, 3, NONE, 1, 0},  // ahead node 1: on to 2
        {0, 1, 4, NONE, 5, 1},  // ahead node 0: round the other way, entered at 5's node b
        {0, 0, 6, 0, 0, 1},     // ahead node 1 is an exit and the table's way leaves the route
        {1, 0, 6, 0, 1, 1},     // ahead node 2 is no exit: back to exit 1 over the route
        {1, 0, 3, 0, 2, 0},     // the target is on the route: the route's table
        {5, 0, 3, 0, -1, 0},    // ahead node 0 is not on the route
    };
    GameObject* object = Character(path, 0, 0, 0);
    for (const Case& c : cases) {
        OnCnx(path, c.cnx, c.direction);
        object->ai.targetNode = &path->nodes[c.target];
        object->ai.specialRoute = uint8_t(c.route);
        int direction = -1;
        AIPathCnx* next = AIPathNextConnection(&object->ai, &direction);
        if (c.expected < 0) {
            EXPECT_EQ(next, nullptr) << "case cnx " << c.cnx << " target " << c.target;
            continue;
        }
        EXPECT_EQ(next, &path->cnxs[c.expected]) << "case cnx " << c.cnx << " target " << c.target;
        EXPECT_EQ(direction, c.expectedDirection) << "case cnx " << c.cnx << " target " << c.target;
    }
}

// --- Routes the characters may use ---

int TestCategory(const char* name) {
    const std::string n = name;
    return n == "Hero" ? 3 : n == "Droid" ? 5 : n == "Everyone" ? 64 : 255;
}

TEST_F(AIPathTest, UsableRoutesComeFromCategoriesAndTheOpenBit) {
    AISysGameHooks hooks{};
    hooks.category = TestCategory;
    AISysGameHooksSet(&hooks);
    Ai2Path ring = Ai2RingPath(6);
    ring.routes.resize(17);  // the reader keeps 16
    for (size_t r = 0; r < ring.routes.size(); ++r) ring.routes[r].name = std::string("r").append(std::to_string(r));
    ring.routes[0].categories = {"Hero"};
    ring.routes[1].categories = {"Everyone"};
    ring.routes[15].categories = {"Droid"};
    ring.routes[16].categories = {"Hero", "Droid"};
    AIPath* path = Load(ring);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->routeCount, 16);
    struct Case {
        uint64_t categories;
        uint16_t usable;
    };
    const Case cases[] = {
        {uint64_t(1) << 3, 0x0003},
        {uint64_t(1) << 5, 0x8002},
        {0, 0x0002},  // no categories: only the route open to everyone
    };
    for (const Case& c : cases) {
        GameObject* object = Character(nullptr, 0, 0, 0);
        object->ai.categoryMask = c.categories;
        AICharacterSetPath(&object->ai, path);
        EXPECT_EQ(object->ai.usableRoutes, c.usable) << c.categories;
        EXPECT_EQ(object->ai.specialRoute, NONE);
        EXPECT_EQ(object->ai.currentNode, -1);
    }
}

TEST_F(AIPathTest, ARouteWithAnExitCountButNoListsHasNoExits) {
    Ai2Path ring = Ai2RingPath(6);
    ring.routes.resize(1);
    ring.routes[0].name = "bare";  // T = 0: the file carries no lists
    ring.nodes[1].routeMask = ring.nodes[2].routeMask = 1;
    Ai2Description d;
    d.paths = {ring};
    Ai2File file = Ai2Write(d);
    file.PutByte("p0.r0.u", 255);
    AIPath* path = LoadFile(file.bytes);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->routes[0].exitCount, 255);
    ASSERT_EQ(path->routes[0].exitNodes, nullptr);
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 1, 4, 0, 0), FAR);
    ReportCapture reports;
    EXPECT_EQ(AIPathNodeDistanceToPathNode(path, 1, 2, 0, 0), FAR);
    GameObject* object = Character(path, 0, 0, 0);
    OnCnx(path, 0, 0);
    object->ai.targetNode = &path->nodes[4];
    object->ai.specialRoute = 0;
    int direction = 0;
    EXPECT_EQ(AIPathNextConnection(&object->ai, &direction), nullptr);
}

// --- The corridor ---

// Two nodes along +z: a at the origin, b at (0, 0, span).
Ai2Path TwoNodes(float span, float ra, float rb, float lowA = -1, float highA = 1, float lowB = -1, float highB = 1) {
    Ai2Path path;
    path.name = "pair";
    Ai2Node a, b;
    a.name = "a";
    b.name = "b";
    a.radius = ra;
    b.radius = rb;
    b.z = span;
    a.low = lowA;
    a.high = highA;
    b.low = lowB;
    b.high = highB;
    a.cnxs = b.cnxs = {0};
    path.nodes = {a, b};
    Ai2Cnx cnx;
    cnx.travel = cnx.span = span;
    path.cnxs = {cnx};
    Ai2NextTableFill(path);
    return path;
}

TEST_F(AIPathTest, TheCorridorIsTheHullOfBothCirclesWithTheirHeights) {
    struct Case {
        const char* what;
        float span, ra, rb;
        float lowB, highB;
        ZeVec3 point;
        float body;
        bool inside, narrow;
        float fraction;  // checked when inside
    };
    const Case cases[] = {
        {"in a's circle behind a", 10, 2, 1, -1, 1, {0, 0, -1.5f}, 0, true, false, -0.15f},
        {"in the band", 10, 2, 1, -1, 1, {1.4f, 0, 5}, 0, true, false, 0.5f},
        {"beside the band", 10, 2, 1, -1, 1, {1.6f, 0, 5}, 0, false, false, 0},
        {"beyond b", 10, 2, 1, -1, 1, {0, 0, 11.5f}, 0, false, false, 0},
        {"a holds b: far side of b", 2, 5, 1, -1, 1, {0, 0, 4.5f}, 0, true, false, 2.25f},
        {"a holds b: outside a", 2, 5, 1, -1, 1, {0, 0, 5.5f}, 0, false, false, 0},
        {"b's heights in b's circle", 10, 2, 1, 1, 3, {0, 2, 9.5f}, 0, true, false, 0.95f},
        {"below b's heights", 10, 2, 1, 1, 3, {0, 0.5f, 9.5f}, 0, false, false, 0},
        {"heights between the circles", 10, 2, 1, 1, 3, {0, 1.0f, 5}, 0, true, false, 0.5f},
        {"above the interpolated limit", 10, 2, 1, 1, 3, {0, 2.0f, 5}, 0, false, false, 0},
        {"shrunk by the body", 10, 2, 1, -1, 1, {1.2f, 0, 5}, 0.5f, false, false, 0},
        {"a narrow end is not shrunk", 10, 2, 0.5f, -1, 1, {0, 0, 10.4f}, 0.5f, true, true, 1.04f},
        {"coincident nodes: the larger circle", 0, 1, 2, -1, 1, {1.5f, 0, 0}, 0, true, false, 0},
        {"coincident nodes: outside both", 0, 1, 2, -1, 1, {2.5f, 0, 0}, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        AIPath* path = Load(TwoNodes(c.span, c.ra, c.rb, -1, 1, c.lowB, c.highB));
        ASSERT_NE(path, nullptr);
        AIPathPos pos{};
        const int held =
            AIPathConnectionTest(Level(), &c.point, path, &path->cnxs[0], 0, nullptr, NONE, 0, &pos, nullptr, c.body);
        EXPECT_EQ(held != 0, c.inside) << c.what;
        if (!c.inside || !held) continue;
        EXPECT_EQ(pos.cnx, &path->cnxs[0]) << c.what;
        EXPECT_EQ((pos.flags & AIPOS_VALID) != 0, true) << c.what;
        EXPECT_EQ((pos.flags & AIPOS_NARROW) != 0, c.narrow) << c.what;
        EXPECT_TRUE(std::isfinite(pos.fraction) && std::isfinite(pos.lateral)) << c.what;
        EXPECT_NEAR(pos.fraction, c.fraction, 1e-4f) << c.what;
    }
}

TEST_F(AIPathTest, TheConnectionTestKeepsToTheRouteAndTheTestedSet) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    const ZeVec3 onOne{path->nodes[1].pos.x, 0, path->nodes[1].pos.z};  // node 1 is an end of 0 and 1
    AIPathCnx* cnx0 = &path->cnxs[0];
    // On route 0, connection 0 (off the route) is taken only from a connection it meets at an exit.
    EXPECT_EQ(AIPathConnectionTest(Level(), &onOne, path, cnx0, 0, &path->cnxs[1], 0, 0, nullptr, nullptr, 0), 1);
    EXPECT_EQ(AIPathConnectionTest(Level(), &onOne, path, cnx0, 0, &path->cnxs[3], 0, 0, nullptr, nullptr, 0), 0);
    path->nodes[1].routeExitMask = 0;
    EXPECT_EQ(AIPathConnectionTest(Level(), &onOne, path, cnx0, 0, &path->cnxs[1], 0, 0, nullptr, nullptr, 0), 0);
    AIPathTestedSet* tested = AIPathTestedSetScratch();
    EXPECT_EQ(AIPathConnectionTest(Level(), &onOne, path, cnx0, 0, nullptr, NONE, 0, nullptr, tested, 0), 1);
    EXPECT_EQ(AIPathConnectionTest(Level(), &onOne, path, cnx0, 0, nullptr, NONE, 0, nullptr, tested, 0), 0);
    // A fresh set has forgotten the pair.
    tested = AIPathTestedSetScratch();
    EXPECT_EQ(AIPathConnectionTest(Level(), &onOne, path, cnx0, 0, nullptr, NONE, 0, nullptr, tested, 0), 1);
}

// --- Locate ---

TEST_F(AIPathTest, TheLocateSearchSpreadsOverCallsAndResumes) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    const AIPathNode& n4 = path->nodes[4];
    const AIPathNode& n5 = path->nodes[5];
    const ZeVec3 mid{(n4.pos.x + n5.pos.x) / 2, 0, (n4.pos.z + n5.pos.z) / 2};  // on connection 4 only
    AIPathPos pos{};
    EXPECT_EQ(AIPathLocate(Level(), &mid, nullptr, &pos, 2), 0);  // nodes 0 and 1
    EXPECT_EQ(AIPathLocate(Level(), &mid, nullptr, &pos, 2), 0);  // nodes 2 and 3
    EXPECT_EQ(AIPathLocate(Level(), &mid, nullptr, &pos, 2), 1);  // node 4
    EXPECT_EQ(pos.cnx, &path->cnxs[4]);
    EXPECT_EQ(pos.path, path);
    EXPECT_NEAR(pos.fraction, 0.5f, 1e-3f);
    // The found connection is tried first next time, whatever the sweep.
    EXPECT_EQ(AIPathLocate(Level(), &mid, path, &pos, 0), 1);
    // A limit above the node count sweeps the path once.
    AIPathPos fresh{};
    EXPECT_EQ(AIPathLocate(Level(), &mid, path, &fresh, 1000), 1);
    const ZeVec3 far{50, 0, 50};
    EXPECT_EQ(AIPathLocate(Level(), &far, path, &fresh, 1000), 0);
    EXPECT_EQ(fresh.flags & AIPOS_VALID, 0);
}

TEST_F(AIPathTest, APathWithoutConnectionsLocatesNothing) {
    Ai2Path lonely;
    lonely.name = "lonely";
    lonely.nodes.resize(2);
    AIPath* path = Load(lonely);
    ASSERT_NE(path, nullptr);
    const ZeVec3 origin{0, 0, 0};
    AIPathPos pos{};
    EXPECT_EQ(AIPathLocate(Level(), &origin, path, &pos, 5), 0);
    GameObject* object = Character(path, 0, 0, 0);
    EXPECT_EQ(AICharacterPathPlace(Level(), object, &object->ai, 255, 1), 0);
}

// --- Placing a character ---

TEST_F(AIPathTest, PlacementMovesToTheConnectionThatHoldsTheCharacter) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    // Between nodes 1 and 2 (connection 1), while the record says connection 0.
    const ZeVec3& n1 = path->nodes[1].pos;
    const ZeVec3& n2 = path->nodes[2].pos;
    GameObject* object = Character(path, (n1.x + n2.x) / 2, 0, (n1.z + n2.z) / 2);
    OnCnx(path, 0, 0);
    object->ai.routeProgress = 3;
    EXPECT_EQ(AICharacterPathPlace(Level(), object, &object->ai, 1, 1), 1);
    const AIPathPos& record = object->ai.pathRecord;
    EXPECT_EQ(record.cnx, &path->cnxs[1]);
    EXPECT_EQ(record.direction, 0);  // away from node 1, the node the two share
    EXPECT_TRUE(record.flags & AIPOS_VALID);
    EXPECT_NEAR(record.fraction, 0.5f, 1e-3f);
    EXPECT_EQ(object->ai.routeProgress, 0);
    EXPECT_EQ(path->cnxs[0].occupancy, 0u);
    EXPECT_EQ(path->cnxs[1].occupancy, uint64_t(1) << 5);
    EXPECT_EQ(object->ai.currentNode, -1);

    // Standing in node 2's circle: the current node, marked occupied this frame.
    object->pos = ZeVec3{n2.x, 0.5f, n2.z};
    EXPECT_EQ(AICharacterPathPlace(Level(), object, &object->ai, 1, 1), 1);
    EXPECT_EQ(object->ai.currentNode, 2);
    EXPECT_TRUE(path->occupiedNow[0] & (1u << 2));
}

TEST_F(AIPathTest, PlacementOffThePathKeepsTheClosestOrTheAirbornePlace) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    const ZeVec3& spur = path->nodes[6].pos;
    GameObject* object = Character(path, spur.x, 0, spur.z + 3.0f);  // 2 beyond the spur's circle
    OnCnx(path, 3, 0);
    // In the air only the current connection is tried; a miss changes nothing.
    EXPECT_EQ(AICharacterPathPlace(Level(), object, &object->ai, 255, 0), 0);
    EXPECT_EQ(object->ai.pathRecord.cnx, &path->cnxs[3]);
    EXPECT_TRUE(object->ai.pathRecord.flags & AIPOS_VALID);
    // On the ground the sweep finds nothing: the closest connection, the spur, becomes current.
    EXPECT_EQ(AICharacterPathPlace(Level(), object, &object->ai, 255, 1), 0);
    EXPECT_EQ(object->ai.pathRecord.cnx, &path->cnxs[6]);
    EXPECT_FALSE(object->ai.pathRecord.flags & AIPOS_VALID);
    EXPECT_NEAR(object->ai.trackedPos.z, spur.z + 1.0f, 1e-3f);  // the corridor's nearest point
}

TEST_F(AIPathTest, TheFitRefusesFlaggedConnectionsTheCharacterMayNotUse) {
    Ai2Path ring = RingWithSpur();
    ring.cnxs[1].flags[0] = ring.cnxs[1].flags[1] = AICNX_JUMP;
    AIPath* path = Load(ring);
    ASSERT_NE(path, nullptr);
    const ZeVec3& n1 = path->nodes[1].pos;
    const ZeVec3& n2 = path->nodes[2].pos;
    GameObject* object = Character(path, (n1.x + n2.x) / 2, 0, (n1.z + n2.z) / 2);
    struct Case {
        uint32_t allowed;
        bool fits;
    };
    for (const Case& c : {Case{0, true}, Case{AICNX_GLIDE, false}, Case{AICNX_JUMP | AICNX_GLIDE, true}}) {
        object->ai.allowedCnxFlags = c.allowed;
        float best = FAR;
        EXPECT_EQ(AICharacterConnectionFit(&object->ai, object, &path->cnxs[1], -1, &best, nullptr) != 0, c.fits)
            << c.allowed;
    }
}

// --- Moving nodes, the frame start, blocking ---

class AIPathSpecialTest : public AIPathTest {
protected:
    void SetUp() override {
        AIPathTest::SetUp();
        scene_ = static_cast<ZeGScn*>(ZE_ALLOC(int(sizeof(ZeGScn))));
        record_ = static_cast<ZeSpecialObjNew*>(ZE_ALLOC(int(sizeof(ZeSpecialObjNew))));
        ZeMtxIdentity(&record_->matrix);
        record_->flags = 2;  // visible
    }
    void TearDown() override {
        ZE_FREE(record_);
        ZE_FREE(scene_);
        AIPathTest::TearDown();
    }
    void Attach(AIPathNode& node, const ZeVec3& offset) {
        node.special.scene = scene_;
        node.special.objNew = record_;
        node.specialOffset = offset;
    }
    void MoveTo(float x, float z) {
        record_->matrix.m[3][0] = x;
        record_->matrix.m[3][2] = z;
    }
    ZeGScn* scene_ = nullptr;
    ZeSpecialObjNew* record_ = nullptr;
};

TEST_F(AIPathSpecialTest, ANodeFollowsItsSpecialOncePerFrame) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    AIPathNode& spur = path->nodes[6];
    Attach(spur, ZeVec3{0, 0.5f, 0});
    MoveTo(0, 20);
    path->cnxs[6].maxLength = 10.0f;  // 10 + radii 2 < the new span of 16
    AIPathNodeRefresh(Level(), path, 6);
    EXPECT_FLOAT_EQ(spur.pos.z, 20.0f);
    EXPECT_FLOAT_EQ(spur.pos.y, 0.5f);
    EXPECT_FLOAT_EQ(spur.lowY, -0.5f);
    EXPECT_FLOAT_EQ(spur.highY, 1.5f);
    EXPECT_NEAR(path->cnxs[6].spanLength, 16.0f, 1e-3f);
    EXPECT_EQ(path->cnxs[6].direction, 0);  // straight along +z
    EXPECT_TRUE(path->cnxs[6].flags[0] & AICNX_TOO_LONG);
    EXPECT_TRUE(path->cnxs[6].flags[1] & AICNX_TOO_LONG);
    EXPECT_TRUE(spur.flags & AINODE_MOVING);

    MoveTo(0, 12);  // the same frame: not followed again
    AIPathNodeRefresh(Level(), path, 6);
    EXPECT_FLOAT_EQ(spur.pos.z, 20.0f);
    AIPathsFrameStart(Level());
    AIPathNodeRefresh(Level(), path, 6);
    EXPECT_FLOAT_EQ(spur.pos.z, 12.0f);
    EXPECT_FALSE(path->cnxs[6].flags[0] & AICNX_TOO_LONG);
    AIPathsFrameStart(Level());
    AIPathNodeRefresh(Level(), path, 6);
    EXPECT_FALSE(spur.flags & AINODE_MOVING);  // still
}

TEST_F(AIPathSpecialTest, AHiddenSpecialDisablesItsNodesConnections) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    Attach(path->nodes[0], ZeVec3{0, 0, 4});
    Attach(path->nodes[1], path->nodes[1].pos);
    record_->flags = 0;  // hidden
    AIPathNodeRefresh(Level(), path, 0);
    AIPathNodeRefresh(Level(), path, 1);
    EXPECT_TRUE(path->nodes[0].flags & AINODE_INACTIVE);
    for (int c : {0, 5, 6}) EXPECT_EQ(path->cnxs[c].flags[0] & AICNX_DISABLED, AICNX_DISABLED) << c;
    // Node 0 comes back; its connection to node 1, still inactive, stays disabled.
    path->nodes[1].special = ZeSpecial{};
    record_->flags = 2;
    AIPathsFrameStart(Level());
    AIPathNodeRefresh(Level(), path, 0);
    EXPECT_FALSE(path->nodes[0].flags & AINODE_INACTIVE);
    EXPECT_EQ(path->cnxs[5].flags[0] & AICNX_DISABLED, 0u);
    EXPECT_EQ(path->cnxs[6].flags[1] & AICNX_DISABLED, 0u);
    EXPECT_EQ(path->cnxs[0].flags[0] & AICNX_DISABLED, AICNX_DISABLED);
}

TEST_F(AIPathSpecialTest, TheFrameStartRollsTheOccupiedSetsAndSetsLevelNodes) {
    Ai2Description d;
    d.paths = {RingWithSpur()};
    d.levelNodes.resize(2);
    AIPath* path = LoadFile(Ai2Write(d).bytes);
    ASSERT_NE(path, nullptr);
    path->occupiedNow[0] = 0x12;
    path->occupied[0] = 0x40;
    path->refreshed[0] = 0x1;
    AISysLevel* level = Level();
    ASSERT_EQ(level->levelNodeCount, 2);
    level->levelNodes[1].special.scene = scene_;
    level->levelNodes[1].special.objNew = record_;
    record_->flags = 0;
    AIPathsFrameStart(level);
    EXPECT_EQ(path->occupied[0], 0x12u);
    EXPECT_EQ(path->occupiedNow[0], 0u);
    EXPECT_EQ(path->refreshed[0], 0u);
    EXPECT_EQ(level->levelNodes[0].active, 1);  // no special
    EXPECT_EQ(level->levelNodes[1].active, 0);  // its special is hidden
    record_->flags = 2;
    AIPathsFrameStart(level);
    EXPECT_EQ(level->levelNodes[1].active, 1);
}

TEST_F(AIPathTest, BlockingSetsOneDirectionAndUnblockingRestoresTheLoadedBit) {
    Ai2Path ring = RingWithSpur();
    ring.cnxs[2].flags[1] = int32_t(AICNX_NEVER);  // 3 to 2 never, as loaded
    AIPath* path = Load(ring);
    ASSERT_NE(path, nullptr);
    AIPathSet* set = Level()->pathSet;
    EXPECT_EQ(AIPathBlock(set, nullptr, "N3", "n2", 1), 1);  // names ignore case
    EXPECT_EQ(AIPathBlock(set, nullptr, "n2", "n3", 1), 1);
    EXPECT_EQ(path->cnxs[2].flags[0], AICNX_NEVER);
    EXPECT_EQ(AIPathBlock(set, path, "n2", "n3", 0), 1);
    EXPECT_EQ(AIPathBlock(set, path, "n3", "n2", 0), 1);
    EXPECT_EQ(path->cnxs[2].flags[0], 0u);
    EXPECT_EQ(path->cnxs[2].flags[1], AICNX_NEVER);
    EXPECT_EQ(AIPathBlock(set, path, "n2", "n4", 1), 0);  // not joined
    int direction = -1;
    EXPECT_EQ(AIPathCnxFind(set, nullptr, "SPUR", "n0", &direction), &path->cnxs[6]);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(AIPathFind(Level(), "RING"), path);
    EXPECT_EQ(AIPathNodeFind(path, "Spur"), &path->nodes[6]);
}

TEST_F(AIPathTest, TheTooLongRuleAddsBothRadiiToTheMaximum) {
    AIPath* path = Load(RingWithSpur());
    ASSERT_NE(path, nullptr);
    AIPathCnx& cnx = path->cnxs[6];  // span 4, radii 1 and 1
    struct Case {
        float maximum;
        bool tooLong;
    };
    for (const Case& c : {Case{1.9f, true}, Case{2.0f, false}, Case{0.0f, false}}) {
        cnx.maxLength = c.maximum;
        AIPathCnxTooLongUpdate(path, &cnx);
        EXPECT_EQ((cnx.flags[0] & AICNX_TOO_LONG) != 0, c.tooLong) << c.maximum;
        EXPECT_EQ((cnx.flags[1] & AICNX_TOO_LONG) != 0, c.tooLong) << c.maximum;
    }
}

}  // namespace
