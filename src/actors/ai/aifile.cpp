/*
 * Parses a level's AI file from memory into an AISysLevel, carving each array from the level's AI
 * buffer. AIFileParse runs one Parser, which reads paths first, then trigger areas, locators,
 * characters and level nodes, since later sections point into or look up names in earlier ones.
 * The version read at the start decides which fields exist and how wide they are. The reader holds
 * a sticky failure: after the first error reads give zeros, loops stop, and AIFileParse clears the
 * level record and its buffer, so a file loads whole or not at all.
 */
#include "actors/ai/aifile.h"

#include <cstdio>
#include <cstring>

#include "actors/ai/aisys.h"
#include "engine/core/zeerror.h"
#include "engine/scene/zespecial.h"

namespace {

constexpr float OLD_HEIGHT_LIMIT = 0.2f;  // files before version 8: nodes reach 0.2 above and below
constexpr int SHORT_NAME = 128;           // an int8 length names at most 127 bytes
constexpr uint8_t DEFAULT_TRIGGER_KIND = AITRIGGER_AREA;
constexpr float DEFAULT_PERCEPTION = 1.0f;
constexpr int CATEGORY_EVERYONE = 64;
constexpr int CATEGORY_UNKNOWN = 255;
constexpr int TYPE_UNKNOWN = 255;
constexpr char DEFAULT_SCRIPT[] = "default";

// The least bytes of each record, so that a count is checked against the file before its array is
// carved.
constexpr int AREA_BYTES = 44;
// Name 16, position 12, yaw 2, path number 1, direction 1, connection number 2, fraction 4 and
// lateral offset 4 make 42.
constexpr int LOCATOR_BYTES = 42;
// Six floats (24), three skipped bytes, the flags and the special object's name length make 29.
// The special object's name and offsets are optional, so they are left out of the minimum.
constexpr int LEVEL_NODE_BYTES = 29;
// In file order: name length, position and radius, connection count, two kept bytes with the
// flags, kept word, skipped byte, special-object name length: 28 bytes. The heights of version 8
// and the route masks of version 5 are not counted, which keeps this a lower bound for all
// versions.
constexpr int NODE_BYTES = 4 + 16 + 1 + 3 + 2 + 1 + 1;

// The sum must follow the reads in Character. Version 1 gives 84 bytes, version 8 gives 120 and
// version 14 gives 160. The area and locator names that follow a set flag are not counted, because
// a record may lack them; counting them would refuse valid files.
int CharacterBytes(int version) {
    int bytes = 16 + 16 + (version >= 14 ? 32 : 16) + 12 + 2 + 2 + 4 + 8 + 4 + 4;
    if (version >= 3) bytes += 16;
    if (version >= 4) bytes += 4;
    if (version >= 6) bytes += 4;
    if (version >= 8) bytes += 12;
    if (version >= 10) bytes += 4;
    if (version >= 11) bytes += 20;
    return bytes;
}
// Two node numbers, two flag words and 12 bytes of direction, route mask and lengths. The flag
// words are 4, 2 or 1 bytes wide by version, hence 22, 18 or 16.
int CnxBytes(int version) { return version >= 12 ? 22 : (version >= 9 ? 18 : 16); }

// The old layout's bits and where each goes.
struct OldFlag {
    // A bit of the stored word and the AICNX flag it turns into.
    uint32_t from, to;
};
// A stored bit without a row here, such as 0x4, is dropped: 0x5 yields AICNX_JUMP alone. The 0x100
// row can match only in two-byte words.
constexpr OldFlag OLD_CNX_FLAGS[] = {
    {0x1, AICNX_JUMP},       {0x2, AICNX_JUMP2},   {0x8, AICNX_NO_SPECIAL}, {0x10, AICNX_NEVER},
    {0x20, AICNX_LONG_JUMP}, {0x40, AICNX_ZIP_UP}, {0x80, AICNX_GLIDE},     {0x100, AICNX_JUMP3},
};

class Parser {
public:
    // The parser carves with its own copies of the buffer bounds, so the level's bufferStart and
    // bufferEnd stay as they were for the cleanup in AIFileParse. The hooks record is dereferenced
    // without a null test; its individual hooks may be null.
    Parser(AISysLevel* level, const uint8_t* bytes, int size, const char* name)
        : level_(level), bufCursor_(level->bufferStart), bufEnd_(level->bufferEnd) {
        r_ = AIFileReader{bytes, bytes, bytes + size, name, "header", -1, -1, 0};
        hooks_ = AISysGameHooksGet();
    }

    // The order of the calls is the order of the sections in the file. Failures inside a section
    // are not returned one by one; they stay in r_.failed, which is tested once before the results
    // are written to the level.
    int Run(uint8_t** cursor, uint8_t** end) {
        version_ = AIFileReadInt(&r_, "version");
        if (!r_.failed && (version_ < AI_VERSION_MIN || version_ > AI_VERSION_MAX))
            return AIFileFail(&r_, "version", "unsupported version");
        Paths();
        if (version_ >= 4) Areas();
        // Paths writes pathSet only for a nonzero path count, so the level must arrive with it
        // null. In a file without paths nothing after the trigger areas is read, because locators
        // and characters need a path to refer to.
        if (level_->pathSet) {
            if (version_ >= 6) Locators();
            Characters();
            if (version_ >= 13) LevelNodes();
            r_.section = "game data";
            r_.path = r_.item = -1;
            // The hook continues from the reader's current position, so it must come after the
            // sections above. It receives the caller's cursor and end, not the parser's own pair.
            if (version_ >= 7 && hooks_->extraData && !r_.failed)
                hooks_->extraData(level_, version_, level_->scene, cursor, end, &r_);
        }
        if (r_.failed) return 0;
        // Paths refuses negative counts and treats zero as no path set, so a set that exists has a
        // paths[0].
        if (level_->pathSet) level_->pathSet->levelPath = level_->pathSet->paths[0];
        level_->bufferUsed = int32_t(bufCursor_ - level_->bufferStart);
        level_->version = version_;
        return 1;
    }

private:
    // A block of the AI buffer; its own message and the file's when it runs out.
    void* Carve(int64_t bytes, const char* field) {
        if (r_.failed) return nullptr;
        // The size is worked out in 64 bits and compared before the cast, so a huge request is
        // refused instead of wrapping to a small or negative int.
        void* block = bytes <= INT32_MAX ? AISysBufferAlloc(&bufCursor_, &bufEnd_, int(bytes)) : nullptr;
        if (!block) AIFileFail(&r_, field, "the AI buffer ran out");
        return block;
    }
    template <class T>
    T* CarveArray(int64_t count, const char* field) {
        // A count of zero gives null without a failure, so an empty array and a refused one look
        // alike here; r_.failed tells them apart. No constructors run, and the code relies on
        // untouched fields reading as zero, for example the category masks that are built up with
        // |=.
        return count > 0 ? static_cast<T*>(Carve(int64_t(sizeof(T)) * count, field)) : nullptr;
    }

    // A count of records of at least recordBytes each: never negative, never more than the file holds.
    bool CountFits(int64_t count, int recordBytes, const char* field) {
        // Callers must test the result before carving. The product is formed in 64 bits, so a
        // large count cannot wrap past the test: 100 locators need at least 4200 remaining bytes.
        if (r_.failed) return false;
        if (count < 0) return AIFileFail(&r_, field, "negative count");
        if (count * recordBytes > AIFileRemaining(&r_)) return AIFileFail(&r_, field, "count runs past the end");
        return true;
    }

    // Sets the location that AIFileFail prints. Use -1 for a path or item that does not apply, and
    // call it again after a nested section, or a later error is reported against the wrong record.
    void Place(const char* section, int path, int item) {
        r_.section = section;
        r_.path = path;
        r_.item = item;
    }

    // A stored 16-byte (or 32-byte) name, held with a terminating zero.
    void FixedName(char* out, int bytes, const char* field) {
        // The terminator goes at out[bytes], so the caller's array needs bytes + 1 elements. After
        // a failed read the name is empty, since AIFileRead zeroes what it could not fill.
        AIFileRead(&r_, out, bytes, field);
        out[bytes] = 0;
    }

    // An int8-length name into out. -> its stored length, or -1 when refused (a negative length).
    int ShortName(char (&out)[SHORT_NAME], const char* field) {
        const int8_t length = AIFileReadInt8(&r_, field);
        out[0] = 0;
        if (r_.failed) return -1;
        if (length < 0) {
            AIFileFail(&r_, field, "negative length");
            return -1;
        }
        // A length is at most 127 here, so the terminator lands inside the 128-byte array. The
        // stored bytes may themselves hold a zero, so the returned length can exceed strlen(out).
        AIFileRead(&r_, out, length, field);
        out[length] = 0;
        return r_.failed ? -1 : length;
    }

    // --- Paths ---

    void Paths() {
        const int32_t count = AIFileReadInt(&r_, "path count");
        if (r_.failed || count == 0) return;
        // The set keeps its count in one byte, and locators and characters name a path with one
        // byte, so more than 255 paths could not be represented.
        if (count < 0 || count > 255) {
            AIFileFail(&r_, "path count", "count out of range");
            return;
        }
        AIPathSet* set = CarveArray<AIPathSet>(1, "path set");
        AIPath** paths = CarveArray<AIPath*>(count, "path set");
        if (!set || !paths) return;
        set->count = uint8_t(count);
        set->paths = paths;
        // The set is attached before its paths are filled. If one of them fails, AIFileParse
        // clears the whole record, so the partial set is not kept.
        level_->pathSet = set;
        for (int p = 0; p < count && !r_.failed; ++p) {
            Place("path", p, -1);
            paths[p] = CarveArray<AIPath>(1, "path");
            if (paths[p]) Path(paths[p], p);
        }
    }

    // The steps depend on each other: the node count is needed to check connection ends, the
    // connections must exist before nodes can point at them, and the node connection counts bound
    // the entries of the next table and the routes.
    void Path(AIPath* path, int p) {
        FixedName(path->name, AI_NAME_SIZE, "name");
        path->nodeCount = AIFileReadByte(&r_, "node count");
        path->kept = AIFileReadByte(&r_, "byte after the node count");
        // Version 1 stores the count in one signed byte, followed by a byte of its own after the
        // connections; later versions use an unsigned 16-bit count.
        if (version_ == 1) {
            const int8_t count = AIFileReadInt8(&r_, "connection count");
            if (!r_.failed && count < 0) {
                AIFileFail(&r_, "connection count", "negative count");
                return;
            }
            path->cnxCount = uint16_t(count);
        } else {
            path->cnxCount = AIFileReadShort(&r_, "connection count");
        }
        if (!CountFits(path->cnxCount, CnxBytes(version_), "connection count")) return;
        Connections(path, p);
        // Connections left the location at its last connection; without this reset an error in the
        // node count would name that connection.
        Place("path", p, -1);
        if (version_ == 1) AIFileSkip(&r_, 1, "byte after the connections");
        if (!CountFits(path->nodeCount, NODE_BYTES, "node count")) return;
        path->nodes = CarveArray<AIPathNode>(path->nodeCount, "nodes");
        for (int n = 0; n < path->nodeCount && !r_.failed; ++n) {
            Place("node", p, n);
            Node(path, path->nodes[n]);
        }
        NextTable(path, p);
        if (version_ >= 5) Routes(path, p);
    }

    void Connections(AIPath* path, int p) {
        path->cnxs = CarveArray<AIPathCnx>(path->cnxCount, "connections");
        for (int c = 0; c < path->cnxCount && !r_.failed; ++c) {
            Place("connection", p, c);
            AIPathCnx& cnx = path->cnxs[c];
            cnx.a = AIFileReadByte(&r_, "node a");
            cnx.b = AIFileReadByte(&r_, "node b");
            // Both ends are checked here once, so later code can index the path's nodes with them.
            // With 5 nodes the valid numbers are 0 to 4.
            if (!r_.failed && (cnx.a >= path->nodeCount || cnx.b >= path->nodeCount)) {
                AIFileFail(&r_, "node a or b", "node number out of range");
                return;
            }
            // A connection has two flag words. Files from version 12 hold them in the current
            // layout; older ones go through the bit translation, with the width the version
            // stored.
            for (uint32_t& flags : cnx.flags) {
                if (version_ >= 12)
                    flags = uint32_t(AIFileReadInt(&r_, "flags"));
                else if (version_ >= 9)
                    flags = AIFileOldCnxFlags(int16_t(AIFileReadShort(&r_, "flags")), 2);
                else
                    flags = AIFileOldCnxFlags(AIFileReadInt8(&r_, "flags"), 1);
            }
            // A second copy of the words as loaded, already translated for old files, so that a
            // later change to flags leaves the loaded values available.
            cnx.loadedFlags[0] = cnx.flags[0];
            cnx.loadedFlags[1] = cnx.flags[1];
            cnx.direction = AIFileReadShort(&r_, "direction");
            cnx.routeMask = AIFileReadShort(&r_, "route mask");
            cnx.travelLength = AIFileReadFloat(&r_, "travel length");
            cnx.spanLength = AIFileReadFloat(&r_, "span length");
        }
    }

    void Node(AIPath* path, AIPathNode& node) {
        const int32_t length = AIFileReadInt(&r_, "name length");
        if (r_.failed) return;
        // The length is tested against the remaining bytes before anything is carved, so a corrupt
        // value fails as a file error and does not use up the AI buffer.
        if (length < 0 || length > AIFileRemaining(&r_)) {
            AIFileFail(&r_, "name length", length < 0 ? "negative length" : "length runs past the end");
            return;
        }
        if (length) {
            // One byte more than stored, for the terminator. The sum is made in 64 bits because
            // length + 1 could overflow an int. A node with length 0 gets no name.
            node.name = static_cast<char*>(Carve(int64_t(length) + 1, "node name"));
            if (!node.name) return;
            AIFileRead(&r_, node.name, length, "name");
            node.name[length] = 0;
        }
        node.pos.x = AIFileReadFloat(&r_, "x");
        node.pos.y = AIFileReadFloat(&r_, "y");
        node.pos.z = AIFileReadFloat(&r_, "z");
        node.radius = AIFileReadFloat(&r_, "radius");
        node.radiusSq = node.radius * node.radius;
        if (version_ >= 8) {
            node.lowY = AIFileReadFloat(&r_, "lower height");
            node.highY = AIFileReadFloat(&r_, "upper height");
        } else {
            // A node at y = 3.0 in an old file gets the heights 2.8 and 3.2.
            node.lowY = node.pos.y - OLD_HEIGHT_LIMIT;
            node.highY = node.pos.y + OLD_HEIGHT_LIMIT;
        }
        // The same limits relative to the node's own y: heights 2.8 and 3.2 around y = 3.0 become
        // -0.2 and 0.2. They are derived from the absolute ones, so they must be set after either
        // branch above.
        node.lowRel = node.lowY - node.pos.y;
        node.highRel = node.highY - node.pos.y;
        node.cnxCount = AIFileReadByte(&r_, "connection count");
        node.kept[0] = AIFileReadByte(&r_, "kept byte");
        node.kept[1] = AIFileReadByte(&r_, "kept byte");
        node.flags = AIFileReadByte(&r_, "flags");
        node.keptWord = AIFileReadShort(&r_, "kept word");
        AIFileSkip(&r_, 1, "skipped byte");
        Special(&node.special, &node.specialOffset.x);
        // A node count fits in one byte, so node numbers end at 254 and 255 matches no node,
        // whereas zero would match the first.
        node.cacheTarget[0] = node.cacheTarget[1] = 0xff;
        if (path->cnxCount == 0) {
            node.cnxCount = 0;  // a path without connections: no list to fill
        } else if (node.cnxCount) {
            node.cnxList = CarveArray<AIPathCnx*>(node.cnxCount, "node connections");
            for (int k = 0; k < node.cnxCount && !r_.failed; ++k) {
                // Read as signed: a stored value of 0x8000 or more turns negative and is refused,
                // so 32767 is the highest connection a node can list.
                const int16_t number = int16_t(AIFileReadShort(&r_, "connection number"));
                if (!r_.failed && (number < 0 || number >= path->cnxCount)) {
                    AIFileFail(&r_, "connection number", "out of range");
                    return;
                }
                // The path walks step from a node over its connections to their other end: each must
                // end at the node that lists it.
                const int self = int(&node - path->nodes);
                if (!r_.failed && path->cnxs[number].a != self && path->cnxs[number].b != self) {
                    AIFileFail(&r_, "connection number", "connection does not end at the node");
                    return;
                }
                // The list holds pointers into the path's connection array, not copies, so nodes
                // at both ends share one record and its flags.
                if (node.cnxList) node.cnxList[k] = &path->cnxs[number];
            }
            // The numbers are two bytes each and the list is padded to a multiple of four: three
            // numbers take 6 bytes and 2 more are skipped. Without the skip, all later fields
            // would be read two bytes off.
            if (node.cnxCount & 1) AIFileSkip(&r_, 2, "padding word");
        }
        if (version_ >= 5) {
            node.routeMask = AIFileReadShort(&r_, "route mask");
            node.routeExitMask = AIFileReadShort(&r_, "route exit mask");
        }
    }

    // N rows of N bytes: each entry a slot of its row's node list, or 255.
    void NextTable(AIPath* path, int p) {
        Place("next table", p, -1);
        const int n = path->nodeCount;
        // A byte node count limits the table to 255 * 255 = 65025 bytes, so the int products below
        // cannot overflow.
        if (!CountFits(int64_t(n) * n, 1, "next table")) return;
        path->next = CarveArray<uint8_t>(int64_t(n) * n, "next table");
        AIFileRead(&r_, path->next, n * n, "next table");
        for (int i = 0; i < n && !r_.failed; ++i)
            if (!SlotsValid(path->next + i * n, n, path->nodes[i].cnxCount)) {
                r_.item = i;
                AIFileFail(&r_, "next table", "connection slot out of range");
            }
    }

    // A row passes when its entries are below slots or AI_NEXT_NONE. For a node with 3 connections
    // that allows 0, 1, 2 and 255; for a node with none, just 255.
    static bool SlotsValid(const uint8_t* row, int count, int slots) {
        for (int j = 0; j < count; ++j)
            if (row[j] != AI_NEXT_NONE && row[j] >= slots) return false;
        return true;
    }
    // Like SlotsValid, but 255 is accepted only where the caller says that a missing number is
    // allowed.
    static bool NumbersBelow(const uint8_t* numbers, int count, int limit, bool noneAllowed) {
        for (int i = 0; i < count; ++i)
            if (numbers[i] >= limit && !(noneAllowed && numbers[i] == AI_NEXT_NONE)) return false;
        return true;
    }

    // --- Special routes: at most 16 are kept; later ones are read and dropped ---

    void Routes(AIPath* path, int p) {
        // The stored count can reach 255. The surplus routes still have to be walked through,
        // because the next path starts after the last of them.
        const int count = AIFileReadByte(&r_, "route count");
        const int kept = count < AI_ROUTES_MAX ? count : AI_ROUTES_MAX;
        path->routeCount = uint8_t(kept);
        path->routes = CarveArray<AISpecialRoute>(kept, "routes");
        if (count > AI_ROUTES_MAX && !r_.failed)
            ZE_WARNING("AISysLoadLevel: %s: path %d has %d special routes; the routes past %d are dropped", r_.name, p,
                       count, AI_ROUTES_MAX);
        for (int i = 0; i < count && !r_.failed; ++i) {
            Place("route", p, i);
            // A fresh zeroed record for each pass, so a dropped route can be parsed by the same
            // code without touching the kept ones.
            AISpecialRoute dropped{};
            Route(path, i < kept ? path->routes[i] : dropped, i < kept);
        }
    }

    // Route bytes: carved into the AI buffer when kept, read past when dropped.
    uint8_t* RouteBytes(int64_t count, bool keep, const char* field) {
        // The count is checked for dropped bytes too. A null result can mean an empty array, a
        // dropped one or a failure, so callers look at keep and r_.failed rather than at the
        // pointer alone.
        if (!CountFits(count, 1, field) || count == 0) return nullptr;
        if (!keep) {
            AIFileSkip(&r_, int(count), field);
            return nullptr;
        }
        uint8_t* bytes = CarveArray<uint8_t>(count, field);
        AIFileRead(&r_, bytes, int(count), field);
        return r_.failed ? nullptr : bytes;
    }

    // A name length of zero means that the name, the counts and the tables are all absent from the
    // file and the category list follows directly.
    void Route(const AIPath* path, AISpecialRoute& route, bool keep) {
        const int8_t nameLength = AIFileReadInt8(&r_, "name length");
        if (!r_.failed && nameLength < 0) {
            AIFileFail(&r_, "name length", "negative length");
            return;
        }
        if (nameLength) {
            // The stored length counts the terminating zero.
            char* name = reinterpret_cast<char*>(RouteBytes(nameLength, keep, "name"));
            // Overwrites the last stored byte, which makes the name terminated even if the file's
            // own terminator is wrong.
            if (name) name[nameLength - 1] = 0;
            route.name = name;
            route.nodeCount = AIFileReadByte(&r_, "node count");
            route.exitCount = AIFileReadByte(&r_, "exit count");
            AIFileSkip(&r_, 2, "skipped bytes");
            // n is the path's node count, t the route's and u the number of exits. With n = 10 and
            // t = 3 the file holds 10 index bytes, 3 node numbers and a table of 3 rows by 10,
            // then u exit numbers. If n or t is zero, none of these is read.
            const int n = path->nodeCount, t = route.nodeCount, u = route.exitCount;
            if (n && t && !r_.failed) {
                route.nodeToRoute = RouteBytes(n, keep, "node-to-route index");
                const uint8_t* nodeToRoute = route.nodeToRoute;
                route.routeNodes = RouteBytes(t, keep, "route nodes");
                route.table = RouteBytes(int64_t(t) * n, keep, "route table");
                if (u) route.exitNodes = RouteBytes(u, keep, "exit nodes");
                // A dropped route has null arrays, so there is nothing to check.
                if (keep && !r_.failed) Check(route, n, t, u, path, nodeToRoute);
            }
        }
        Categories(route);
    }

    void Check(const AISpecialRoute& route, int n, int t, int u, const AIPath* path, const uint8_t* nodeToRoute) {
        // One entry for each path node: its number within the route, below t, or 255.
        if (!NumbersBelow(nodeToRoute, n, t, true)) {
            AIFileFail(&r_, "node-to-route index", "route-local number out of range");
            return;
        }
        // These numbers must pass before the table loop below, which uses them to index
        // path->nodes.
        if (!NumbersBelow(route.routeNodes, t, n, false)) {
            AIFileFail(&r_, "route nodes", "node number out of range");
            return;
        }
        if (u && !NumbersBelow(route.exitNodes, u, n, false)) {
            AIFileFail(&r_, "exit nodes", "node number out of range");
            return;
        }
        // Row i belongs to the path node routeNodes[i], so its entries are limited by that node's
        // connection count, not by the count of node i.
        for (int i = 0; i < t; ++i)
            if (!SlotsValid(route.table + i * n, n, path->nodes[route.routeNodes[i]].cnxCount)) {
                AIFileFail(&r_, "route table", "connection slot out of range");
                return;
            }
    }

    // Each category name goes to the game's category hook: a bit below 64 opens the route to that
    // category, 64 and above to everyone, 255 (unknown) to nobody.
    void Categories(AISpecialRoute& route) {
        const int8_t count = AIFileReadInt8(&r_, "category count");
        if (!r_.failed && count < 0) {
            AIFileFail(&r_, "category count", "negative count");
            return;
        }
        for (int m = 0; m < count && !r_.failed; ++m) {
            char name[SHORT_NAME];
            if (ShortName(name, "category name") < 0) return;
            // Without a category hook all names count as unknown and the masks stay unchanged. The
            // hook is also called for dropped routes, whose masks are thrown away.
            const int bit = hooks_->category ? hooks_->category(name) : CATEGORY_UNKNOWN;
            // Bit 5 sets 0x20 in both masks. The upper limit keeps the shift below 64, beyond
            // which it would be undefined.
            if (bit >= 0 && bit < CATEGORY_EVERYONE) {
                route.categoryMask |= uint64_t(1) << bit;
                route.categoryMask2 |= uint64_t(1) << bit;
            } else if (bit >= CATEGORY_EVERYONE && bit != CATEGORY_UNKNOWN) {
                // The two masks differ for everyone: the first gets all 64 bits, the second just
                // bit 63, so the second still shows which single categories were named.
                route.categoryMask = ~uint64_t(0);
                route.categoryMask2 |= uint64_t(1) << 63;
            }
        }
    }

    // --- Areas, locators, characters, level nodes ---

    void Areas() {
        Place("trigger area", -1, -1);
        const int32_t count = AIFileReadInt(&r_, "trigger area count");
        if (!CountFits(count, AREA_BYTES, "trigger area count")) return;
        level_->areas = CarveArray<AITriggerArea>(count, "trigger areas");
        // Set to zero on failure so that the count does not promise entries that were never
        // carved; the loop below relies on it.
        level_->areaCount = r_.failed ? 0 : count;
        for (int i = 0; i < level_->areaCount && !r_.failed; ++i) {
            r_.item = i;
            AITriggerArea& area = level_->areas[i];
            FixedName(area.name, AI_NAME_SIZE, "name");
            for (float& value : area.box) value = AIFileReadFloat(&r_, "box");
            area.value = int16_t(AIFileReadShort(&r_, "value"));
            AIFileSkip(&r_, 2, "skipped bytes");
        }
    }

    // A place on the file's paths: a path number and a connection on it.
    void PathPos(AIPathPos* pos, int pathNumber, int direction, int cnxNumber) {
        // Needs level_->pathSet, which Run guarantees by calling Locators and Characters only when
        // it exists. Reads no bytes itself; the callers pass numbers from unsigned reads, so upper
        // limits are enough.
        if (r_.failed) return;
        const AIPathSet* set = level_->pathSet;
        if (pathNumber >= set->count) {
            AIFileFail(&r_, "path number", "out of range");
            return;
        }
        AIPath* path = set->paths[pathNumber];
        pos->path = path;
        pos->direction = uint8_t(direction);
        // The position keeps its path and direction but has no connection and lacks AIPOS_VALID,
        // so test that flag before using cnx.
        if (path->cnxCount == 0) return;  // a path without connections: no place on it
        if (cnxNumber >= path->cnxCount) {
            AIFileFail(&r_, "connection number", "out of range");
            return;
        }
        pos->cnx = &path->cnxs[cnxNumber];
        pos->flags = AIPOS_VALID;
    }

    void Locators() {
        Place("locator", -1, -1);
        const int32_t count = AIFileReadInt(&r_, "locator count");
        if (!CountFits(count, LOCATOR_BYTES, "locator count")) return;
        level_->locators = CarveArray<AILocator>(count, "locators");
        level_->locatorCount = r_.failed ? 0 : count;
        for (int i = 0; i < level_->locatorCount && !r_.failed; ++i) {
            r_.item = i;
            AILocator& locator = level_->locators[i];
            FixedName(locator.name, AI_NAME_SIZE, "name");
            locator.pos.x = AIFileReadFloat(&r_, "x");
            locator.pos.y = AIFileReadFloat(&r_, "y");
            locator.pos.z = AIFileReadFloat(&r_, "z");
            locator.yaw = int16_t(AIFileReadShort(&r_, "yaw"));
            const int pathNumber = AIFileReadByte(&r_, "path number");
            const int direction = AIFileReadByte(&r_, "direction");
            const int cnxNumber = AIFileReadShort(&r_, "connection number");
            // These two go straight into the record because PathPos leaves fraction and lateral
            // alone, and they must be read before it is called to keep the file order.
            locator.pathPos.fraction = AIFileReadFloat(&r_, "fraction");
            locator.pathPos.lateral = AIFileReadFloat(&r_, "lateral offset");
            PathPos(&locator.pathPos, pathNumber, direction, cnxNumber);
        }
    }

    // A 16-byte name found among the areas or the locators (null when not found).
    AITriggerArea* AreaNamed(const char* field) {
        char name[AI_NAME_SIZE + 1];
        FixedName(name, AI_NAME_SIZE, field);
        // A name that matches no area gives null without failing the file. The areas must already
        // be parsed.
        return r_.failed ? nullptr : AITriggerAreaFind(level_, name);
    }

    float Perception(float (*hook)(int), int type) { return hook ? hook(type) : DEFAULT_PERCEPTION; }

    void Characters() {
        Place("character", -1, -1);
        const int32_t count = AIFileReadInt(&r_, "character count");
        if (!CountFits(count, CharacterBytes(version_), "character count")) return;
        level_->levelCharacters = CarveArray<AILevelCharacter>(count, "characters");
        level_->levelCharacterCount = r_.failed ? 0 : count;
        for (int i = 0; i < level_->levelCharacterCount && !r_.failed; ++i) {
            r_.item = i;
            Character(level_->levelCharacters[i]);
        }
    }

    void Character(AILevelCharacter& c) {
        FixedName(c.name, AI_NAME_SIZE, "name");
        FixedName(c.scriptName, AI_NAME_SIZE, "script name");
        // An empty script name selects the default script. The copied size includes the
        // terminating zero.
        if (c.scriptName[0] == 0) memcpy(c.scriptName, DEFAULT_SCRIPT, sizeof DEFAULT_SCRIPT);
        char typeName[AI_TYPE_NAME_SIZE_V14 + 1];
        FixedName(typeName, version_ >= 14 ? AI_TYPE_NAME_SIZE_V14 : AI_NAME_SIZE, "type name");
        const int type = hooks_->characterType && !r_.failed ? hooks_->characterType(typeName) : TYPE_UNKNOWN;
        // Results outside 0 to 254 become 255, unknown. Without the test a result of 300 would be
        // cut to 44 and pass for another type.
        c.type = uint8_t(type >= 0 && type < TYPE_UNKNOWN ? type : TYPE_UNKNOWN);
        c.pos.x = AIFileReadFloat(&r_, "x");
        c.pos.y = AIFileReadFloat(&r_, "y");
        c.pos.z = AIFileReadFloat(&r_, "z");
        c.yaw = int16_t(AIFileReadShort(&r_, "yaw"));
        c.minDifficulty = AIFileReadByte(&r_, "minimum difficulty");
        c.groupSize = AIFileReadByte(&r_, "group size");
        c.unlimitedRespawn = AIFileReadInt(&r_, "unlimited-respawn word");
        c.keptFloats[0] = AIFileReadFloat(&r_, "kept float");
        c.keptFloats[1] = AIFileReadFloat(&r_, "kept float");
        c.keptWord = AIFileReadInt(&r_, "kept word");
        const int pathNumber = AIFileReadByte(&r_, "path number");
        const int direction = AIFileReadByte(&r_, "direction");
        const int cnxNumber = AIFileReadShort(&r_, "connection number");
        PathPos(&c.pathPos, pathNumber, direction, cnxNumber);
        if (version_ >= 3)
            for (float& value : c.keptFloats2) value = AIFileReadFloat(&r_, "kept float");
        // The version test comes first so that older files consume no flag word. The 16-byte name
        // is present only when the flag is nonzero.
        if (version_ >= 4 && AIFileReadInt(&r_, "trigger area flag")) c.area = AreaNamed("trigger area");
        if (version_ >= 6 && AIFileReadInt(&r_, "locator flag")) {
            char name[AI_NAME_SIZE + 1];
            FixedName(name, AI_NAME_SIZE, "locator");
            if (!r_.failed) c.locator = AILocatorFind(level_, name);
        }
        // Applies to files before version 8; later ones overwrite it at once with the stored kind.
        c.triggerKind = DEFAULT_TRIGGER_KIND;
        if (version_ >= 8) {
            c.triggerKind = AIFileReadByte(&r_, "trigger kind");
            c.minRespawns = AIFileReadInt8(&r_, "minimum respawns");
            c.maxRespawns = AIFileReadInt8(&r_, "maximum respawns");
            c.secondAreaFlag = AIFileReadByte(&r_, "second-area flag");
            c.firstDelay = AIFileReadFloat(&r_, "first delay");
            c.secondDelay = AIFileReadFloat(&r_, "second delay");
        }
        if (version_ >= 10) c.staggerDelay = AIFileReadFloat(&r_, "stagger delay");
        // The name is stored after the stagger delay, not beside its flag, so the test waits until
        // here. Exactly 1 announces a name. Before version 8 the flag is not read and has to be
        // zero from the carved memory.
        if (c.secondAreaFlag == 1) c.secondArea = AreaNamed("second trigger area");
        if (version_ >= 11) {
            c.viewDistance = AIFileReadFloat(&r_, "view distance");
            c.hearingDistance = AIFileReadFloat(&r_, "hearing distance");
            c.maxViewHeight = AIFileReadFloat(&r_, "maximum view height");
            c.minViewHeight = AIFileReadFloat(&r_, "minimum view height");
            AIFileSkip(&r_, 4, "unused word");
        } else {
            // Files before version 11 hold no senses, so they come from the game by character
            // type, which may be 255 here, or are 1.0 where a hook is missing.
            c.viewDistance = Perception(hooks_->viewDistance, c.type);
            c.hearingDistance = Perception(hooks_->hearingDistance, c.type);
            c.maxViewHeight = Perception(hooks_->maxViewHeight, c.type);
            c.minViewHeight = Perception(hooks_->minViewHeight, c.type);
        }
    }

    void LevelNodes() {
        Place("level node", -1, -1);
        const int32_t count = AIFileReadInt(&r_, "level node count");
        if (!CountFits(count, LEVEL_NODE_BYTES, "level node count")) return;
        level_->levelNodes = CarveArray<AILevelNode>(count, "level nodes");
        level_->levelNodeCount = r_.failed ? 0 : count;
        for (int i = 0; i < level_->levelNodeCount && !r_.failed; ++i) {
            r_.item = i;
            AILevelNode& node = level_->levelNodes[i];
            node.centre.x = AIFileReadFloat(&r_, "x");
            node.centre.y = AIFileReadFloat(&r_, "y");
            node.centre.z = AIFileReadFloat(&r_, "z");
            node.radius = AIFileReadFloat(&r_, "radius");
            node.lowY = AIFileReadFloat(&r_, "lower height");
            node.highY = AIFileReadFloat(&r_, "upper height");
            // Heights relative to the centre, as for path nodes: a centre at 10 with heights 9 and
            // 12 gives -1 and 2.
            node.lowRel = node.lowY - node.centre.y;
            node.highRel = node.highY - node.centre.y;
            AIFileSkip(&r_, 3, "skipped bytes");
            node.flags = AIFileReadByte(&r_, "flags");
            Special(&node.special, node.offset);
        }
    }

    // A special object named by an int8 length (none when 0), looked up in the scene, and three floats.
    // The floats follow any stored name, even one whose bytes are all zero.
    void Special(ZeSpecial* special, float* offset) {
        char name[SHORT_NAME];
        // Covers both a length of zero, where no floats follow, and a refused name. The callers'
        // offsets are then left untouched.
        if (ShortName(name, "special-object name") <= 0) return;
        // The lookup is skipped without a scene or for an empty name, and its outcome is not
        // checked: a missing object does not fail the file.
        if (level_->scene && name[0]) ZeSpecialFind(level_->scene, special, name, 1);
        for (int i = 0; i < 3; ++i) offset[i] = AIFileReadFloat(&r_, "special-object offset");
    }

    AIFileReader r_;
    AISysLevel* level_;
    const AISysGameHooks* hooks_;
    int version_ = 0;
    // The free part of the AI buffer. AISysBufferAlloc gets both by address and may move them; the
    // distance from bufferStart to the cursor becomes bufferUsed.
    uint8_t* bufCursor_;
    uint8_t* bufEnd_;
};

}  // namespace

int AIFileRemaining(const AIFileReader* reader) { return int(reader->end - reader->at); }

// Reports the first failure only, since later ones are mostly its consequences. It returns 0 so
// that a caller can fail and return in one statement. The location is built from what Place set:
// path 2, section node, item 5 prints "path 2 node 5 ". Numbers start at zero.
int AIFileFail(AIFileReader* reader, const char* field, const char* what) {
    if (reader->failed) return 0;
    reader->failed = 1;
    char place[64] = "";
    if (reader->path >= 0 && reader->item >= 0)
        snprintf(place, sizeof place, "path %d %s %d ", reader->path, reader->section, reader->item);
    else if (reader->path >= 0 && strcmp(reader->section, "path") == 0)
        snprintf(place, sizeof place, "path %d ", reader->path);
    else if (reader->path >= 0)
        snprintf(place, sizeof place, "path %d %s ", reader->path, reader->section);
    else if (reader->item >= 0)
        snprintf(place, sizeof place, "%s %d ", reader->section, reader->item);
    // The position is where reading stopped: the start of a field that was cut short, but just
    // past a field whose value was refused.
    ZE_ERROR("AISysLoadLevel: %s: %s%s: %s (at byte %d)", reader->name ? reader->name : "?", place, field, what,
             int(reader->at - reader->start));
    return 0;
}

// Reads all of count or nothing. When it fails, out is zeroed and the position stays put, which
// lets callers go on with zero values until they test failed. out must have room for count bytes
// even then.
int AIFileRead(AIFileReader* reader, void* out, int count, const char* field) {
    if (count <= 0) return !reader->failed;
    if (reader->failed || count > AIFileRemaining(reader)) {
        memset(out, 0, size_t(count));
        return AIFileFail(reader, field, "the file ends early");
    }
    // Copying bytes lets the typed readers work at odd offsets, which occur because names of any
    // length sit between the fields. Values are taken in the machine's own byte order.
    memcpy(out, reader->at, size_t(count));
    reader->at += count;
    return 1;
}

int AIFileSkip(AIFileReader* reader, int count, const char* field) {
    if (count <= 0) return !reader->failed;
    if (reader->failed || count > AIFileRemaining(reader)) return AIFileFail(reader, field, "the file ends early");
    reader->at += count;
    return 1;
}

uint8_t AIFileReadByte(AIFileReader* reader, const char* field) {
    uint8_t value = 0;
    AIFileRead(reader, &value, 1, field);
    return value;
}

int8_t AIFileReadInt8(AIFileReader* reader, const char* field) { return int8_t(AIFileReadByte(reader, field)); }

uint16_t AIFileReadShort(AIFileReader* reader, const char* field) {
    uint16_t value = 0;
    AIFileRead(reader, &value, 2, field);
    return value;
}

int32_t AIFileReadInt(AIFileReader* reader, const char* field) {
    int32_t value = 0;
    AIFileRead(reader, &value, 4, field);
    return value;
}

float AIFileReadFloat(AIFileReader* reader, const char* field) {
    float value = 0.0f;
    AIFileRead(reader, &value, 4, field);
    return value;
}

// stored arrives sign-extended, so it is masked to its width first. The byte 0x80 comes in as
// 0xFFFFFF80; unmasked it would also match 0x100 and add AICNX_JUMP3 to AICNX_GLIDE.
uint32_t AIFileOldCnxFlags(int32_t stored, int width) {
    const uint32_t bits = uint32_t(stored) & (width >= 2 ? 0xFFFFu : 0xFFu);
    uint32_t flags = 0;
    for (const OldFlag& flag : OLD_CNX_FLAGS)
        if (bits & flag.from) flags |= flag.to;
    return flags;
}

int AIFileParse(AISysLevel* level, const uint8_t* bytes, int size, const char* name, uint8_t** cursor, uint8_t** end) {
    // A negative size is treated as an empty file, which then fails at the version.
    Parser parser(level, bytes, size < 0 ? 0 : size, name);
    if (parser.Run(cursor, end)) return 1;
    // Nothing of the file is kept: the record and the buffer are as for a missing file.
    uint8_t* const start = level->bufferStart;
    // The buffer bounds and the scene belong to the caller and must outlive the memset of the
    // record below, so they are saved first and put back after it.
    uint8_t* const bufferEnd = level->bufferEnd;
    const int32_t bufferSize = level->bufferSize;
    ZeGScn* const scene = level->scene;
    memset(level, 0, sizeof *level);
    level->bufferStart = start;
    level->bufferEnd = bufferEnd;
    level->bufferSize = bufferSize;
    level->scene = scene;
    // Clears the whole buffer, not just the used part, so the next load again carves from zeroed
    // memory.
    if (start && bufferEnd > start) memset(start, 0, size_t(bufferEnd - start));
    return 0;
}
