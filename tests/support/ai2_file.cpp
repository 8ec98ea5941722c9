/*
 * Builds binary AI level files in memory for tests, from plain descriptions of paths, areas,
 * locators, characters and level nodes. Ai2Write walks an Ai2Description in file order, and one
 * format version, passed down through the Write helpers, decides which fields exist and how wide
 * they are. Each helper sets a mark before the fields it names, with a dotted prefix such as
 * "p0.n2." telling repeated records apart. The remaining functions make the descriptions: a line,
 * a sample level, and rings whose next-step and route tables are computed from the connections'
 * travel. Those tables hold slots in a node's own connection list, not connection numbers, so the
 * lists must be complete before a table is filled.
 */
#include "support/ai2_file.h"

#include <cmath>

namespace {

// Adds raw appending to the field writer, for blocks whose bytes are already laid out: the filler
// next table, the game tag and the game data.
class Writer : public FieldWriter {
public:
    using FieldWriter::FieldWriter;
    void Raw(const std::string& bytes) { file_->bytes += bytes; }
};

// The same flags take an Int from version 12, a Short in versions 9 to 11 and a Byte before that,
// so a flag meant for older versions has to lie in the low bits.
void WriteFlags(Writer& w, int32_t flags, int version) {
    if (version >= 12)
        w.Int(flags);
    else if (version >= 9)
        w.Short(flags);
    else
        w.Byte(flags);
}

// A route with an empty name is only a zero length byte followed by its categories: its counts and
// tables are left out. The argument n is the path's node count; a path without nodes, or a route
// without route nodes, writes the counts but no tables. The vectors go out at whatever size they
// have, so nodeToRoute should hold n bytes and table one row of n bytes per route node.
void WriteRoute(Writer& w, const Ai2Route& route, const std::string& at, size_t n) {
    w.Mark(at + "name length");
    if (route.name.empty()) {
        w.Byte(0);
    } else {
        w.Byte(int(route.name.size() + 1));  // the stored length counts the terminating zero
        w.Bytes(route.name.c_str(), route.name.size() + 1);
        w.Mark(at + "t");
        w.Byte(int(route.routeNodes.size()));
        w.Mark(at + "u");
        w.Byte(int(route.exitNodes.size()));
        w.Short(0);
        if (n && !route.routeNodes.empty()) {
            w.Mark(at + "node to route");
            w.Bytes(route.nodeToRoute.data(), route.nodeToRoute.size());
            w.Mark(at + "route nodes");
            w.Bytes(route.routeNodes.data(), route.routeNodes.size());
            w.Mark(at + "table");
            w.Bytes(route.table.data(), route.table.size());
            if (!route.exitNodes.empty()) {
                w.Mark(at + "exit nodes");
                w.Bytes(route.exitNodes.data(), route.exitNodes.size());
            }
        }
    }
    // The categories follow even an unnamed route. Unlike the route's name, their lengths leave
    // out a terminating zero: "Hero" is stored as 4 and four letters.
    w.Mark(at + "category count");
    w.Byte(int(route.categories.size()));
    for (size_t m = 0; m < route.categories.size(); ++m) {
        w.Mark(at + "cat" + std::to_string(m) + ".length");
        w.Byte(int(route.categories[m].size()));
        w.Bytes(route.categories[m].data(), route.categories[m].size());
    }
}

// Shared by path nodes and level nodes. The three offset floats exist only after a non-empty name,
// so a node without a special costs one zero byte.
void WriteSpecial(Writer& w, const std::string& special, const float* offset, const std::string& at) {
    w.Mark(at + "special length");
    w.Byte(int(special.size()));
    if (special.empty()) return;
    w.Bytes(special.data(), special.size());
    for (int i = 0; i < 3; ++i) w.Float(offset[i]);
}

// Writes one path node. The name's length is an Int here and counts no terminating zero, unlike a
// route's name. The argument pathHasCnxs tells whether the path has any connections, which decides
// if the node's connection numbers are written.
void WriteNode(Writer& w, const Ai2Node& node, const std::string& at, int version, bool pathHasCnxs) {
    w.Mark(at + "name length");
    w.Int(int32_t(node.name.size()));
    w.Bytes(node.name.data(), node.name.size());
    w.Mark(at + "x");
    w.Float(node.x);
    w.Float(node.y);
    w.Float(node.z);
    w.Float(node.radius);
    if (version >= 8) {
        w.Mark(at + "low");
        w.Float(node.low);
        w.Float(node.high);
    }
    w.Mark(at + "k");
    // The count is written even when the path has no connections and the numbers themselves are
    // then left out.
    w.Byte(int(node.cnxs.size()));
    w.Byte(node.kept[0]);
    w.Byte(node.kept[1]);
    w.Byte(node.flags);
    w.Short(node.keptWord);
    w.Byte(0);
    WriteSpecial(w, node.special, node.specialOffset, at);
    if (pathHasCnxs && !node.cnxs.empty()) {
        for (size_t k = 0; k < node.cnxs.size(); ++k) {
            w.Mark(at + "cnx" + std::to_string(k));
            w.Short(node.cnxs[k]);
        }
        // Keeps the list an even number of shorts: three connections take four shorts, two take
        // two.
        if (node.cnxs.size() & 1) w.Short(0);
    }
    if (version >= 5) {
        w.Mark(at + "route mask");
        w.Short(node.routeMask);
        w.Short(node.routeExitMask);
    }
}

// Writes a path in the order header, connections, nodes, next table, routes. Node and connection
// counts come before their records, and the node count is a single byte, so a path can describe at
// most 255 nodes.
void WritePath(Writer& w, const Ai2Path& path, const std::string& at, int version) {
    const size_t n = path.nodes.size();
    w.Mark(at + "name");
    w.Fixed(path.name, 16);
    w.Mark(at + "node count");
    w.Byte(int(n));
    w.Byte(path.kept);
    w.Mark(at + "cnx count");
    if (version == 1)
        w.Byte(int(path.cnxs.size()));
    else
        w.Short(int(path.cnxs.size()));
    for (size_t c = 0; c < path.cnxs.size(); ++c) {
        const Ai2Cnx& cnx = path.cnxs[c];
        const std::string here = at + "c" + std::to_string(c) + ".";
        w.Mark(here + "a");
        w.Byte(cnx.a);
        w.Byte(cnx.b);
        // Each direction has its own flags, first from a to b, then from b to a, so a connection
        // can differ by the way it is walked.
        w.Mark(here + "flags ab");
        WriteFlags(w, cnx.flags[0], version);
        w.Mark(here + "flags ba");
        WriteFlags(w, cnx.flags[1], version);
        w.Short(cnx.direction);
        w.Short(cnx.routeMask);
        w.Float(cnx.travel);
        w.Float(cnx.span);
    }
    // Only version 1 has this byte between the connections and the nodes. It holds a non-zero
    // filler, so a reader that fails to skip it takes 0xEE as the start of the first node's name
    // length.
    if (version == 1) {
        w.Mark(at + "skipped byte");
        w.Byte(0xEE);
    }
    for (size_t i = 0; i < n; ++i)
        WriteNode(w, path.nodes[i], at + "n" + std::to_string(i) + ".", version, !path.cnxs.empty());
    // The table has no length of its own: its size follows from the node count, n rows of n bytes.
    // A description that leaves it empty gets n * n bytes of 0xFF, the value for no way, so the
    // fields after it stay in place.
    w.Mark(at + "next");
    if (path.next.empty())
        w.Raw(std::string(n * n, char(0xFF)));
    else
        w.Bytes(path.next.data(), path.next.size());
    if (version < 5) return;
    w.Mark(at + "route count");
    w.Byte(int(path.routes.size()));
    for (size_t r = 0; r < path.routes.size(); ++r)
        WriteRoute(w, path.routes[r], at + "r" + std::to_string(r) + ".", n);
}

// Writes one character. The version tests stand in file order, not in order of version: the second
// area's name comes after the stagger of version 10, though its flag belongs to the version 8
// block.
void WriteCharacter(Writer& w, const Ai2Character& c, const std::string& at, int version) {
    w.Mark(at + "name");
    w.Fixed(c.name, 16);
    w.Mark(at + "script");
    w.Fixed(c.script, 16);
    w.Mark(at + "type");
    w.Fixed(c.type, version >= 14 ? 32 : 16);
    w.Mark(at + "x");
    w.Float(c.x);
    w.Float(c.y);
    w.Float(c.z);
    w.Mark(at + "yaw");
    w.Short(c.yaw);
    w.Mark(at + "minimum difficulty");
    w.Byte(c.minDifficulty);
    w.Byte(c.groupSize);
    w.Mark(at + "unlimited respawn");
    w.Int(c.unlimitedRespawn);
    w.Float(c.kept[0]);
    w.Float(c.kept[1]);
    w.Int(c.keptWord);
    w.Mark(at + "path");
    w.Byte(c.path);
    w.Byte(c.direction);
    w.Mark(at + "cnx");
    w.Short(c.cnx);
    if (version >= 3)
        for (float value : c.kept2) w.Float(value);
    // An Int tells whether a name follows. An empty area or locator writes 0 and no name, so
    // characters of one version can differ in length.
    if (version >= 4) {
        w.Mark(at + "area flag");
        w.Int(c.area.empty() ? 0 : 1);
        if (!c.area.empty()) w.Fixed(c.area, 16);
    }
    if (version >= 6) {
        w.Mark(at + "locator flag");
        w.Int(c.locator.empty() ? 0 : 1);
        if (!c.locator.empty()) w.Fixed(c.locator, 16);
    }
    if (version >= 8) {
        w.Mark(at + "trigger kind");
        w.Byte(c.triggerKind);
        w.Byte(uint8_t(c.minRespawns));
        w.Byte(uint8_t(c.maxRespawns));
        w.Mark(at + "second-area flag");
        w.Byte(c.secondAreaFlag);
        w.Float(c.firstDelay);
        w.Float(c.secondDelay);
    }
    if (version >= 10) {
        w.Mark(at + "stagger");
        w.Float(c.stagger);
    }
    // The name follows only a flag of exactly 1. The version is tested again because before
    // version 8 the flag itself is not in the file, and a name without it would shift everything
    // behind.
    if (c.secondAreaFlag == 1 && version >= 8) {
        w.Mark(at + "second area");
        w.Fixed(c.secondArea, 16);
    }
    if (version >= 11) {
        w.Mark(at + "perception");
        for (float value : c.perception) w.Float(value);
        w.Int(0);
    }
}

}  // namespace

// Writes the whole file in the order of the format. Sections newer than the description's version
// are dropped silently, so one description can be written in several versions.
Ai2File Ai2Write(const Ai2Description& d) {
    Ai2File file;
    Writer w(&file);
    w.Mark("version");
    w.Int(d.version);
    w.Mark("path count");
    w.Int(int32_t(d.paths.size()));
    for (size_t p = 0; p < d.paths.size(); ++p) WritePath(w, d.paths[p], "p" + std::to_string(p) + ".", d.version);
    if (d.version >= 4) {
        w.Mark("area count");
        w.Int(int32_t(d.areas.size()));
        for (size_t i = 0; i < d.areas.size(); ++i) {
            const Ai2Area& area = d.areas[i];
            w.Mark("a" + std::to_string(i) + ".name");
            w.Fixed(area.name, 16);
            for (float value : area.box) w.Float(value);
            w.Short(area.value);
            w.Short(0);
        }
    }
    // Without paths the file stops after the areas, leaving out locators, characters, level nodes
    // and game data even when the description has them. Setting arraysWithoutPaths writes them all
    // the same.
    if (d.paths.empty() && !d.arraysWithoutPaths) {
        w.Mark("end");
        return file;
    }
    if (d.version >= 6) {
        w.Mark("locator count");
        w.Int(int32_t(d.locators.size()));
        for (size_t i = 0; i < d.locators.size(); ++i) {
            const Ai2Locator& l = d.locators[i];
            const std::string at = "l" + std::to_string(i) + ".";
            w.Mark(at + "name");
            w.Fixed(l.name, 16);
            w.Float(l.x);
            w.Float(l.y);
            w.Float(l.z);
            w.Short(l.yaw);
            w.Mark(at + "path");
            w.Byte(l.path);
            w.Byte(l.direction);
            w.Mark(at + "cnx");
            w.Short(l.cnx);
            w.Float(l.fraction);
            w.Float(l.lateral);
        }
    }
    w.Mark("character count");
    w.Int(int32_t(d.characters.size()));
    for (size_t i = 0; i < d.characters.size(); ++i)
        WriteCharacter(w, d.characters[i], "ch" + std::to_string(i) + ".", d.version);
    if (d.version >= 13) {
        w.Mark("level node count");
        w.Int(int32_t(d.levelNodes.size()));
        for (size_t i = 0; i < d.levelNodes.size(); ++i) {
            const Ai2LevelNode& node = d.levelNodes[i];
            const std::string at = "ln" + std::to_string(i) + ".";
            w.Mark(at + "x");
            for (float value : {node.x, node.y, node.z, node.radius, node.low, node.high}) w.Float(value);
            w.Bytes(node.bytes, 4);
            WriteSpecial(w, node.special, node.offset, at);
        }
    }
    w.Mark("game data");
    // A length of -2 leaves out the tag, its length byte and its word together. The length is
    // written as given and not taken from the tag, so a description can make the two disagree. The
    // game data follows in either case.
    if (d.game.length != -2) {
        w.Mark("game tag length");
        w.Byte(d.game.length);
        w.Mark("game tag");
        w.Raw(d.game.tag);
        if (d.game.word) {
            w.Mark("game word");
            w.Int(d.game.value);
        }
    }
    w.Raw(d.gameData);
    w.Mark("end");
    return file;
}

// Makes a straight path along x with nodes 2 apart, where connection i joins nodes i and i + 1.
// With three nodes the lists are {0}, {0, 1} and {1}, and the next table's middle row is 0, 0xFF,
// 1.
Ai2Path Ai2LinePath(int nodes, const std::string& name) {
    Ai2Path path;
    path.name = name;
    for (int i = 0; i < nodes; ++i) {
        Ai2Node node;
        node.x = float(i) * 2.0f;
        // The connection back has to be added first: the next table below counts on it being slot
        // 0 and on the one ahead being last.
        if (i > 0) node.cnxs.push_back(int16_t(i - 1));
        if (i + 1 < nodes) node.cnxs.push_back(int16_t(i));
        path.nodes.push_back(node);
    }
    for (int i = 0; i + 1 < nodes; ++i) {
        Ai2Cnx cnx;
        cnx.a = uint8_t(i);
        cnx.b = uint8_t(i + 1);
        cnx.travel = cnx.span = 2.0f;
        path.cnxs.push_back(cnx);
    }
    // Towards a lower node take the first slot (the connection back), towards a higher one the last.
    path.next.assign(size_t(nodes) * nodes, 0xFF);
    for (int i = 0; i < nodes; ++i)
        for (int j = 0; j < nodes; ++j)
            if (j != i) path.next[size_t(i) * nodes + j] = uint8_t(j < i ? 0 : path.nodes[i].cnxs.size() - 1);
    return path;
}

// Describes a small level with something in each section. The version is only stored, and the data
// is the same for each: Ai2Write leaves out what that version lacks.
Ai2Description Ai2SampleLevel(int version) {
    Ai2Description d;
    d.version = version;
    // A square: nodes 0-1-2-3 joined in a ring; node names on two of them; a special route over 0, 1, 2.
    Ai2Path square;
    square.name = "square";
    const float corners[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int i = 0; i < 4; ++i) {
        Ai2Node node;
        node.x = corners[i][0];
        node.z = corners[i][1];
        node.y = 1.0f;
        node.low = 0.5f;
        node.high = 3.0f;
        if (i == 0) node.name = "start";
        if (i == 2) node.name = "far";
        node.cnxs = {int16_t((i + 3) % 4), int16_t(i)};  // the connection before it, the one after it
        // Nodes 0, 1 and 2 carry bit 0 for the path's first route, and only node 2 is its exit.
        // This has to agree with routeNodes and exitNodes below, which are set by hand.
        node.routeMask = i < 3 ? 1 : 0;
        node.routeExitMask = i == 2 ? 1 : 0;
        square.nodes.push_back(node);
    }
    // Repeats connection 3, already in slot 1, so node 3's list is {2, 3, 3}. The added slot comes
    // last, which leaves the slots used by the next table unchanged.
    square.nodes[3].cnxs.push_back(3);  // odd K: a padding word follows
    for (int i = 0; i < 4; ++i) {
        Ai2Cnx cnx;
        cnx.a = uint8_t(i);
        cnx.b = uint8_t((i + 1) % 4);
        cnx.travel = cnx.span = 4.0f;
        cnx.routeMask = i < 2 ? 1 : 0;
        square.cnxs.push_back(cnx);
    }
    square.cnxs[1].flags[0] = 0x1;  // a jump
    square.next.assign(16, 0xFF);
    // Slot 1 goes forward round the ring and slot 0 back. From node 0, nodes 1 and 2 are one and
    // two steps ahead and take slot 1; node 3 is three ahead, so it takes slot 0. The opposite
    // corner, equally far both ways, goes forward.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j) square.next[size_t(i) * 4 + j] = uint8_t(((j - i + 4) % 4) <= 2 ? 1 : 0);
    Ai2Route route;
    route.name = "ledge";
    route.routeNodes = {0, 1, 2};
    route.nodeToRoute = {0, 1, 2, 0xFF};
    route.exitNodes = {2};
    // One row per route node, but as wide as the path's node count: 3 rows of 4. Rows and columns
    // are both route indexes, so the fourth column stays 0xFF.
    route.table.assign(3 * 4, 0xFF);
    for (int t = 0; t < 3; ++t)
        for (int j = 0; j < 3; ++j)
            if (t != j) route.table[size_t(t) * 4 + j] = uint8_t(j > t ? 1 : 0);
    route.categories = {"Hero", "Droid"};
    square.routes.push_back(route);
    d.paths.push_back(square);

    Ai2Path lone;  // a path without connections: its node's K is not followed by numbers
    lone.name = "lone";
    Ai2Node node;
    node.x = 10.0f;
    node.cnxs = {0, 1};
    lone.nodes.push_back(node);
    d.paths.push_back(lone);

    Ai2Area gate;
    gate.name = "gate";
    gate.value = 7;
    Ai2Area yard;
    yard.name = "yard";
    d.areas = {gate, yard};

    Ai2Locator post;
    post.name = "post";
    post.x = 2.0f;
    post.yaw = -16384;
    post.cnx = 2;
    post.direction = 1;
    post.fraction = 0.25f;
    post.lateral = 0.5f;
    Ai2Locator spare = post;
    spare.name = "spare";
    spare.path = 1;
    d.locators = {post, spare};

    Ai2Character guard;
    guard.name = "guard";
    guard.script = "patrol";
    guard.type = "type012";
    guard.x = 1.0f;
    guard.yaw = 0x4000;
    guard.minDifficulty = 3;
    guard.groupSize = 2;
    guard.unlimitedRespawn = 1;
    guard.cnx = 3;
    guard.area = "gate";
    guard.locator = "post";
    guard.triggerKind = 0;
    guard.minRespawns = 1;
    guard.maxRespawns = 4;
    // The value 1 makes the writer add the second area's name behind the character's other version
    // 8 fields.
    guard.secondAreaFlag = 1;
    guard.secondArea = "yard";
    guard.firstDelay = 2.0f;
    guard.secondDelay = 8.0f;
    guard.stagger = 0.5f;
    Ai2Character idler;
    idler.name = "idler";    // empty script: "default"
    idler.area = "nowhere";  // not found: no area
    d.characters = {guard, idler};

    Ai2LevelNode pillar;
    pillar.x = 3.0f;
    pillar.radius = 0.75f;
    pillar.bytes[3] = 2;
    d.levelNodes = {pillar};
    return d;
}

namespace {

// Stands for no way. Two of these add up to 2e30, well inside a float's range and not below 1e30,
// so joining two missing ways never looks like a shorter one.
constexpr float FAR_TRAVEL = 1e30f;

// Shortest travel between every two nodes over the connections the filter keeps.
template <class Keep>
std::vector<float> AllDistances(const Ai2Path& path, Keep keep) {
    const size_t n = path.nodes.size();
    std::vector<float> d(n * n, FAR_TRAVEL);
    for (size_t i = 0; i < n; ++i) d[i * n + i] = 0.0f;
    for (size_t c = 0; c < path.cnxs.size(); ++c) {
        const Ai2Cnx& cnx = path.cnxs[c];
        if (!keep(int(c))) continue;
        // Of several connections between the same two nodes the shortest counts. Testing one
        // direction is enough because both entries are always set together.
        float& ab = d[size_t(cnx.a) * n + cnx.b];
        if (cnx.travel < ab) ab = d[size_t(cnx.b) * n + cnx.a] = cnx.travel;
    }
    // The node passed through has to be the outermost loop: each round relies on the distances
    // through all earlier nodes being final.
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (d[i * n + k] + d[k * n + j] < d[i * n + j]) d[i * n + j] = d[i * n + k] + d[k * n + j];
    return d;
}

// The slot of node i's list that starts a shortest way to node j, 255 none.
template <class Keep>
uint8_t FirstSlot(const Ai2Path& path, const std::vector<float>& d, int i, int j, Keep keep) {
    const size_t n = path.nodes.size();
    if (i == j || d[size_t(i) * n + j] >= FAR_TRAVEL) return 0xFF;
    uint8_t best = 0xFF;
    float bestCost = FAR_TRAVEL;
    const std::vector<int16_t>& list = path.nodes[size_t(i)].cnxs;
    for (size_t k = 0; k < list.size(); ++k) {
        // A filtered connection is skipped but still counts as a slot, so the result indexes the
        // node's full list.
        if (!keep(list[k])) continue;
        const Ai2Cnx& cnx = path.cnxs[size_t(list[k])];
        const int other = cnx.a == i ? cnx.b : cnx.a;
        const float cost = cnx.travel + d[size_t(other) * n + j];
        if (cost < bestCost) {
            bestCost = cost;
            best = uint8_t(k);
        }
    }
    return best;
}

}  // namespace

// Rebuilds the next table from the connections' travel. Call it again after nodes, connections,
// lists or travel change: both the table's size and its slots depend on them.
void Ai2NextTableFill(Ai2Path& path) {
    const size_t n = path.nodes.size();
    auto all = [](int) { return true; };
    const std::vector<float> d = AllDistances(path, all);
    path.next.assign(n * n, 0xFF);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) path.next[i * n + j] = FirstSlot(path, d, int(i), int(j), all);
}

// Fills route r and sets its bit in the masks of its nodes, exits and connections. The masks have
// 16 bits, so r runs from 0 to 15. The path's nodes, connections and lists must be complete, since
// the table is n wide and holds slots of those lists. Bits are only added: filling the same r
// again keeps those set before.
void Ai2RouteFill(Ai2Path& path, int r, const std::vector<uint8_t>& nodes, const std::vector<uint8_t>& exits,
                  const std::string& name, const std::vector<std::string>& categories) {
    const size_t n = path.nodes.size();
    if (path.routes.size() <= size_t(r)) path.routes.resize(size_t(r) + 1);
    Ai2Route& route = path.routes[size_t(r)];
    route.name = name;
    route.categories = categories;
    route.nodeToRoute.assign(n, 0xFF);
    route.routeNodes = nodes;
    route.exitNodes = exits;
    const uint16_t bit = uint16_t(1u << r);
    for (size_t i = 0; i < nodes.size(); ++i) {
        route.nodeToRoute[nodes[i]] = uint8_t(i);
        path.nodes[nodes[i]].routeMask |= bit;
    }
    for (uint8_t e : exits) path.nodes[e].routeExitMask |= bit;
    // A connection belongs to the route only when both its ends do. This reads nodeToRoute, so it
    // has to come after the loop that fills it, and before the distances, whose filter tests the
    // mask.
    for (Ai2Cnx& cnx : path.cnxs)
        if (route.nodeToRoute[cnx.a] != 0xFF && route.nodeToRoute[cnx.b] != 0xFF) cnx.routeMask |= bit;
    auto onRoute = [&](int c) { return (path.cnxs[size_t(c)].routeMask & bit) != 0; };
    const std::vector<float> d = AllDistances(path, onRoute);
    // Rows and columns are route indexes, with rows n wide. For route nodes 1, 2, 3 in a path of
    // seven nodes that is 21 bytes; the row of node 1 starts 0xFF, 1, 1, because slot 1 of its
    // list {0, 1} leads to node 2, and its last four bytes stay 0xFF.
    route.table.assign(nodes.size() * n, 0xFF);
    for (size_t lc = 0; lc < nodes.size(); ++lc)
        for (size_t lt = 0; lt < nodes.size(); ++lt)
            route.table[lc * n + lt] = FirstSlot(path, d, nodes[lc], nodes[lt], onRoute);
}

// Places the nodes evenly on a circle in x and z, node 0 at z = radius, and joins each to the
// next, the last back to node 0. Travel is the straight chord: with six nodes it equals the
// radius, up to rounding.
Ai2Path Ai2RingPath(int nodes, float radius, const std::string& name) {
    Ai2Path path;
    path.name = name;
    for (int i = 0; i < nodes; ++i) {
        Ai2Node node;
        node.name = "n" + std::to_string(i);
        const double angle = 2.0 * 3.14159265358979 * i / nodes;
        node.x = float(radius * std::sin(angle));
        node.z = float(radius * std::cos(angle));
        // Ascending connection numbers: the one to the previous node and the one to the next.
        const int16_t previous = int16_t((i + nodes - 1) % nodes), own = int16_t(i);
        // Only node 0 has its lists the other way round: in a ring of six it holds {0, 5}, so its
        // slot 0 leads forward, while node 1 holds {0, 1} and goes forward by slot 1.
        node.cnxs = previous < own ? std::vector<int16_t>{previous, own} : std::vector<int16_t>{own, previous};
        path.nodes.push_back(node);
    }
    for (int i = 0; i < nodes; ++i) {
        Ai2Cnx cnx;
        cnx.a = uint8_t(i);
        cnx.b = uint8_t((i + 1) % nodes);
        const float dx = path.nodes[cnx.b].x - path.nodes[cnx.a].x, dz = path.nodes[cnx.b].z - path.nodes[cnx.a].z;
        cnx.travel = cnx.span = std::sqrt(dx * dx + dz * dz);
        path.cnxs.push_back(cnx);
    }
    Ai2NextTableFill(path);
    return path;
}

// A ring of six with a seventh node hung on node 0, and a route "bridge" over nodes 1 to 3 with
// exits at 1 and 3. A positive chordTravel replaces the ring's travel but not its span. The six
// chords are then exactly equal, so from node 0 to node 3 both ways tie and slot 0 is taken.
Ai2Path Ai2RingWithSpurPath(float chordTravel) {
    Ai2Path path = Ai2RingPath(6);
    if (chordTravel > 0.0f)
        for (Ai2Cnx& cnx : path.cnxs) cnx.travel = chordTravel;
    Ai2Node spur;
    spur.name = "spur";
    spur.z = 8.0f;
    spur.cnxs = {6};
    path.nodes.push_back(spur);
    Ai2Cnx cnx;
    cnx.a = 0;
    cnx.b = 6;
    cnx.travel = cnx.span = 4.0f;
    path.cnxs.push_back(cnx);
    // Node 0's list becomes {0, 5, 6}, so slot 2 leads to the spur.
    path.nodes[0].cnxs.push_back(6);
    // The table made by the ring is 6 by 6 and knows nothing of the spur or the changed travel.
    // The route comes after the spur too, since its rows are as wide as the node count.
    Ai2NextTableFill(path);
    Ai2RouteFill(path, 0, {1, 2, 3}, {1, 3}, "bridge");
    return path;
}

// Taking the array by reference makes the compiler refuse a box that does not have exactly six
// floats.
Ai2Area Ai2BoxArea(const std::string& name, const float (&box)[6]) {
    Ai2Area area;
    area.name = name;
    for (int i = 0; i < 6; ++i) area.box[i] = box[i];
    return area;
}

// Stands the character at a fixed height of 0.5. Fields not set here keep the defaults of
// Ai2Character.
Ai2Character Ai2PlacedCharacter(const std::string& name, const std::string& type, const std::string& script, float x,
                                float z, uint16_t cnx) {
    Ai2Character character;
    character.name = name;
    character.type = type;
    character.script = script;
    character.x = x, character.y = 0.5f, character.z = z;
    character.cnx = cnx;
    character.triggerKind = 0;
    return character;
}
