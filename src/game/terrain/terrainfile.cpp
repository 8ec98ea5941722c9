// The ".ter" file and the level's collision block: load, checks, face patching, measuring, the packed
// 7 x 7 cells and the platforms' binding. Set-up may run on the background worker: it touches only the
// level buffer it is given, the block it makes and the scene it is handed (read only).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemath.h"
#include "engine/core/zesanitize.h"
#include "game/terrain/terrainmodule.h"

namespace {

// Counts the terminator too, so with ".ter" added the longest base name TerrainLoad accepts is 251
// characters.
constexpr int TERRAIN_NAME_SIZE = 256;
constexpr int TERRAIN_TRACE_CODE = 458;
// Minimums start at plus this value and maximums at minus it, so the first real coordinate
// replaces both. Something with nothing to measure keeps a minimum above its maximum.
constexpr float TERRAIN_EXTENT_START = 2.0e8f;

// Copies the bytes out, so the address needs no particular alignment. The caller must already have
// checked that sizeof(T) bytes are there.
template <class T>
T ReadAt(const uint8_t* at) {
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// Works for powers of two only. With align 4, address 13 becomes 16 and 16 stays 16.
uint8_t* AlignUp(uint8_t* at, uintptr_t align) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(at) + align - 1) & ~(align - 1));
}
// The counterpart for arrays laid out from the top of the buffer downwards: with align 4, address
// 15 becomes 12.
uint8_t* AlignDown(uint8_t* at, uintptr_t align) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(at) & ~(align - 1));
}

// Checks a path block of blockBytes bytes. The file's point count must be at least 1 (the load lowers
// it once to count segments) and the points must fit.
bool PathBlockValid(const uint8_t* block, int64_t blockBytes) {
    // The header must fit before its link and count can be read.
    if (blockBytes < static_cast<int64_t>(sizeof(TerrainPathHeader))) return false;
    const TerrainPathHeader* path = reinterpret_cast<const TerrainPathHeader*>(block);
    if (path->link != TERRAIN_PATH_MARKER) return true;  // not linked, never read
    // A point is three floats, 12 bytes. The sum is done in 64 bits so that a huge count cannot
    // wrap round and seem to fit.
    return path->count >= 1 && int64_t(sizeof(TerrainPathHeader)) + int64_t(path->count) * 12 <= blockBytes;
}

// Checks the extra block's model table: an int32 count and count int32 offsets from the block's start,
// each of a run of face groups inside the block.
bool ModelTableValid(const uint8_t* block, int64_t blockBytes) {
    if (blockBytes < 4) return false;
    const int32_t count = ReadAt<int32_t>(block);
    // A negative count is refused, and the offsets themselves must lie inside the block before the
    // loop reads them.
    if (count < 0 || 4 + int64_t(count) * 4 > blockBytes) return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t offset = ReadAt<int32_t>(block + 4 + 4 * i);
        // Odd offsets are refused because the runs are later read in place through
        // TerrainFaceGroup pointers, which hold 16-bit fields.
        if (offset < 0 || (offset & 1) || !TerrainGroupRunValid(block, blockBytes, offset)) return false;
    }
    return true;
}

// The points follow the header directly as x, y, z floats, so the y of point 2 is 2 * 12 + 4 = 28
// bytes past the header.
float* PathPointY(TerrainPathHeader* path, int point) {
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(path + 1) + point * 12 + 4);
}
// Axis 0 is x, 1 is y and 2 is z. The point number is not checked here.
float PathPointCoord(const TerrainPathHeader* path, int point, int axis) {
    return ReadAt<float>(reinterpret_cast<const uint8_t*>(path + 1) + point * 12 + axis * 4);
}
void PathPointYSet(TerrainPathHeader* path, int point, float value) { memcpy(PathPointY(path, point), &value, 4); }

// Boxes every full run of 16 segments (min x, max x, min z, max z into the y of its first four points)
// and marks a shorter last run as unboxed; runs already marked are skipped.
void PathBoxRuns(TerrainPathHeader* path) {
    // TerrainLoad has already lowered count, so it is the number of segments and the path holds
    // count + 1 points. With no segments the loop does nothing.
    const int segments = path->count;
    for (int first = 0; first < segments; first += TERRAIN_PATH_RUN) {
        if (PathPointCoord(path, first, 1) == TERRAIN_RUN_UNBOXED) continue;
        // With 40 segments the runs at 0 and 16 get boxes, while the one at 32 would need 48 and
        // is only marked.
        if (first + TERRAIN_PATH_RUN > segments) {
            PathPointYSet(path, first, TERRAIN_RUN_UNBOXED);
            continue;
        }
        float minX = PathPointCoord(path, first, 0), maxX = minX;
        float minZ = PathPointCoord(path, first, 2), maxZ = minZ;
        // The run's end is included because 16 segments have 17 points. That last point exists
        // even in the final run, and it is also the first point of the next one.
        for (int p = first + 1; p <= first + TERRAIN_PATH_RUN; ++p) {
            const float x = PathPointCoord(path, p, 0), z = PathPointCoord(path, p, 2);
            minX = fminf(minX, x);
            maxX = fmaxf(maxX, x);
            minZ = fminf(minZ, z);
            maxZ = fmaxf(maxZ, z);
        }
        // The box replaces the heights of these four points, which are lost from here on. Only x
        // and z go into a box, so a run boxed earlier does not disturb the next.
        PathPointYSet(path, first, minX);
        PathPointYSet(path, first + 1, maxX);
        PathPointYSet(path, first + 2, minZ);
        PathPointYSet(path, first + 3, maxZ);
    }
}

// The flag bytes of one face at set-up.
void PatchFace(TerrainFace* face, int fileFlags) {
    // Masks from 240 up carry a special number instead of a mask: 240 gives 1, 241 gives 2. This
    // comes before the surface test, so a face with surface 255 as well gets surface 0 there.
    if (face->mask > 239) {
        face->derived |= static_cast<uint8_t>(((face->mask + 17) & 0xFF) << TERRAIN_FACE_SPECIAL_SHIFT);
        face->mask = 0;
    }
    // Surface 255 means that the real surface value sits in the mask. The move cannot be repeated:
    // mask 200 gives surface 200, and a second pass would see its high bit and turn it into 72
    // with the high flag set.
    if (face->surface == 255) {
        face->surface = face->mask;
        face->mask = 0;
        face->flags |= TERRAIN_FACE_KIND_MOVED;
    } else if (face->surface & 0x80) {
        face->flags |= TERRAIN_FACE_KIND_HIGH;
        face->surface &= 0x7F;
    }
    // With other file flags the steep bits stay as stored. Here they are cleared first, so that a
    // stored bit cannot survive, then set where the normal's y is 0.707 or less, which for a unit
    // normal is a slope of about 45 degrees or more.
    if (fileFlags == 0) {
        face->derived &= static_cast<uint8_t>(~(TERRAIN_FACE_STEEP_0 | TERRAIN_FACE_STEEP_1));
        if (face->normal0[1] <= 0.707f) face->derived |= TERRAIN_FACE_STEEP_0;
        if (face->normal1[1] <= 0.707f) face->derived |= TERRAIN_FACE_STEEP_1;
    }
}

// Per-piece extents from the group headers plus the position, kept in the work arrays.
struct WorkArrays {
    // All five arrays are indexed by piece number. Only fixed pieces get a cell number, while
    // platforms get extents as well.
    int16_t* cell;
    float* minX;
    float* maxX;
    float* minZ;
    float* maxZ;
};

// Measures one piece: patches its faces, lowers the floor height, takes its box and radius.
void MeasurePiece(TerrainData* block, TerrainInstance* piece) {
    ZeVec3 boxMin{TERRAIN_EXTENT_START, TERRAIN_EXTENT_START, TERRAIN_EXTENT_START};
    ZeVec3 boxMax{-TERRAIN_EXTENT_START, -TERRAIN_EXTENT_START, -TERRAIN_EXTENT_START};
    float radiusSq = 0.0f;
    TerrainFaceGroup* group = piece->data.get();
    // Pieces get their faces patched here, once each; the runs of the model table are patched in
    // TerrainLoad.
    TerrainPatchRun(group, block->fileFlags);
    // No size is needed to stop, because TerrainLoad has checked that a negative tag ends the run
    // inside its block.
    for (; group->tag >= 0; group = const_cast<TerrainFaceGroup*>(TerrainNextGroup(group, group->faceCount))) {
        const TerrainFace* face = TerrainGroupFaces(group);
        for (int f = 0; f < group->faceCount; ++f, ++face) {
            const int corners = TerrainFaceSingle(face) ? 3 : 4;
            for (int c = 0; c < corners; ++c) {
                const ZeVec3 p = TerrainCorner(face, c);
                // Truncation goes towards zero, so -3.7 counts as -3. The lower clamp keeps the
                // conversion to int32_t in range. At the top, INT32_MAX becomes 2147483648.0f as a
                // float, and whatever is below that fits.
                const float floorY = fmaxf(truncf(p.y + piece->position.y), float(INT32_MIN));
                if (floorY < float(block->lowestFloor)) block->lowestFloor = int32_t(floorY);
                // The radius is measured from the piece's own origin, without its position, so
                // moving or turning the piece does not change it.
                radiusSq = fmaxf(radiusSq, p.x * p.x + p.y * p.y + p.z * p.z);
            }
            // A face box is stored as min x, max x, min y, max y, min z, max z.
            boxMin.x = fminf(boxMin.x, face->box[0]);
            boxMax.x = fmaxf(boxMax.x, face->box[1]);
            boxMin.y = fminf(boxMin.y, face->box[2]);
            boxMax.y = fmaxf(boxMax.y, face->box[3]);
            boxMin.z = fminf(boxMin.z, face->box[4]);
            boxMax.z = fmaxf(boxMax.z, face->box[5]);
        }
    }
    // A fixed piece's box is stored in level coordinates. A platform's box stays relative to its
    // own origin.
    if (piece->type == TERRAIN_FIXED) {
        ZeVec3Add(&boxMin, &boxMin, &piece->position);
        ZeVec3Add(&boxMax, &boxMax, &piece->position);
    }
    piece->boxMin = boxMin;
    piece->boxMax = boxMax;
    piece->radius = sqrtf(radiusSq);
}

// The grid cell of a fixed piece: the quotient is tested with isfinite, so a level of no extent in x or
// z puts every piece in column or row 0.
int CellCoordinate(float centre, float levelMin, float levelMax) {
    // For a level from 0 to 700, a centre at 250 gives 250 * 7 / 700 = 2.5 and so cell 2. A centre
    // at 700 gives 7, which the clamp below brings back to 6.
    const float quotient = truncf(truncf(centre - levelMin) * float(TERRAIN_GRID) / (levelMax - levelMin));
    if (!std::isfinite(quotient) || quotient < 0.0f) return 0;
    return quotient > float(TERRAIN_GRID - 1) ? TERRAIN_GRID - 1 : int(quotient);
}

// Takes the extents of the pieces and the level, gives each fixed piece one cell number, then
// lists the pieces cell by cell. A cell's pieces are the count entries of instanceList from first
// onwards, so nothing else may append to the list while a cell is being filled.
void SortIntoCells(TerrainData* block, const WorkArrays& work) {
    float levelMinX = TERRAIN_EXTENT_START, levelMaxX = -TERRAIN_EXTENT_START;
    float levelMinZ = TERRAIN_EXTENT_START, levelMaxZ = -TERRAIN_EXTENT_START;
    for (int i = 0; i < block->pieceCount; ++i) {
        const TerrainInstance& piece = block->instances[i];
        // Platforms widen the level's extents, and so the grid, but are not put into a cell.
        if (piece.type != TERRAIN_FIXED && piece.type != TERRAIN_PLATFORM) continue;
        // A piece without groups keeps these start values, and their midpoint is 0.
        work.minX[i] = work.minZ[i] = TERRAIN_EXTENT_START;
        work.maxX[i] = work.maxZ[i] = -TERRAIN_EXTENT_START;
        for (const TerrainFaceGroup* g = piece.data.get(); g->tag >= 0; g = TerrainNextGroup(g, g->faceCount)) {
            work.minX[i] = fminf(work.minX[i], g->minX + piece.position.x);
            work.maxX[i] = fmaxf(work.maxX[i], g->maxX + piece.position.x);
            work.minZ[i] = fminf(work.minZ[i], g->minZ + piece.position.z);
            work.maxZ[i] = fmaxf(work.maxZ[i], g->maxZ + piece.position.z);
        }
        levelMinX = fminf(levelMinX, work.minX[i]);
        levelMaxX = fmaxf(levelMaxX, work.maxX[i]);
        levelMinZ = fminf(levelMinZ, work.minZ[i]);
        levelMaxZ = fmaxf(levelMaxZ, work.maxZ[i]);
    }
    for (int i = 0; i < block->pieceCount; ++i) {
        if (block->instances[i].type != TERRAIN_FIXED) continue;
        // A piece belongs to the single cell that holds the centre of its extents, even when it
        // reaches over several.
        const int cx = CellCoordinate((work.minX[i] + work.maxX[i]) * 0.5f, levelMinX, levelMaxX);
        const int cz = CellCoordinate((work.minZ[i] + work.maxZ[i]) * 0.5f, levelMinZ, levelMaxZ);
        // Column 2 in row 3 is number 2 + 7 * 3 = 23.
        work.cell[i] = int16_t(cx + TERRAIN_GRID * cz);
    }
    block->cellCount = 0;
    for (int number = 0; number < TERRAIN_GRID * TERRAIN_GRID; ++number) {
        // The record is used again when a grid cell turns out empty, because cellCount moves on
        // only after a cell with pieces. The stored cells are therefore packed, and their index is
        // not the grid number.
        TerrainCell& cell = block->cells[block->cellCount];
        cell.first = int16_t(block->listFill);
        cell.count = 0;
        cell.minX = cell.minZ = TERRAIN_EXTENT_START;
        cell.maxX = cell.maxZ = -TERRAIN_EXTENT_START;
        for (int i = 0; i < block->pieceCount; ++i) {
            if (block->instances[i].type != TERRAIN_FIXED || work.cell[i] != number) continue;
            block->instanceList[block->listFill++] = int16_t(i);
            ++cell.count;
            // The cell's extents cover its pieces in full, so they can reach beyond the grid
            // square and overlap those of neighbouring cells.
            cell.minX = fminf(cell.minX, work.minX[i]);
            cell.maxX = fmaxf(cell.maxX, work.maxX[i]);
            cell.minZ = fminf(cell.minZ, work.minZ[i]);
            cell.maxZ = fmaxf(cell.maxZ, work.maxZ[i]);
        }
        if (cell.count > 0) ++block->cellCount;
    }
}

// Ties platform pieces to scene instances and appends them to the instance list after the grid
// cells, as one cell of their own. A piece that cannot be bound becomes unused but keeps its slot,
// so the indices already stored for other pieces stay right.
void BindPlatforms(TerrainData* block, ZeGScn* scene, const char* baseName) {
    const TerrainEngineReads& reads = g_terrain.reads;
    TerrainCell& part = block->cells[TERRAIN_PLATFORM_CELL];
    part.first = int16_t(block->listFill);
    part.count = 0;
    const int sceneInstances = scene ? reads.sceneInstanceCount(scene) : 0;
    int accepted = 0;
    for (int i = 0; i < block->pieceCount; ++i) {
        TerrainInstance& piece = block->instances[i];
        if (piece.type != TERRAIN_PLATFORM) continue;
        // Only bound platforms count towards the limit. With room for 2 and good platforms at
        // pieces 3, 5 and 9, piece 9 is dropped.
        if (accepted >= block->maxPlatforms) {
            piece.type = TERRAIN_UNUSED;
            ZE_TRACE("insuffecient platforms availble for scene  %s!!!!!!!!!!!!!******", baseName);
            continue;
        }
        if (!scene) {
            piece.type = TERRAIN_UNUSED;
            ZE_TRACE("no graphical scene to go with platforms availble for scene  %s!!!!!!!!!!!!!******", baseName);
            continue;
        }
        // At this point code still holds the scene instance number from the file.
        if (piece.code < 0 || piece.code >= sceneInstances) {
            piece.type = TERRAIN_UNUSED;
            ZE_TRACE("out of range instance for platform availble for scene  %s!!!!!!!!!!!!!******", baseName);
            continue;
        }
        // The platform table has no gaps, since accepted moves on only at the end of a successful
        // pass.
        TerrainPlatform& platform = block->platforms[accepted];
        platform.flags = piece.pieceFlags & TERRAIN_PLATFORM_ROTATES;
        platform.sceneInstance = piece.code;
        platform.instance = int16_t(i);
        platform.matrix = reads.sceneInstanceMatrix(scene, piece.code);
        platform.sceneFlags = reads.sceneInstanceFlags(scene, piece.code);
        // The pointer may be null; lastMatrix then keeps the zeros from TerrainSetup.
        if (platform.matrix) platform.lastMatrix = *platform.matrix;
        // From here on code means the platform index. Scene instance 37 bound as the second
        // platform leaves 37 in sceneInstance and 1 in code, so binding the same block twice would
        // look up the wrong instances.
        piece.code = int16_t(accepted);
        block->instanceList[block->listFill++] = int16_t(i);
        ++part.count;
        ++accepted;
    }
}

// Runs before anything is written, so a refusal leaves the buffer and *fill as they were.
bool LimitsValid(uint8_t** fill, uint8_t* end, int maxTerList, int maxTer, int maxPlatforms) {
    if (!fill || !*fill || !end || *fill > end) {
        ZE_ERROR("TerrainSetup - bad level buffer");
        return false;
    }
    // Each piece takes at most one entry in the instance list, either in a grid cell or as a
    // platform. A list at least as long as maxTer therefore cannot overflow, and the code that
    // appends to it has no check.
    if (maxTerList < maxTer) {
        ZE_ERROR("maxterlist is smaller than maxter it should be at least as big");
        return false;
    }
    // Piece, list and platform indices are stored as int16_t, and the dynamic slots that follow
    // the maxTer pieces must fit too. A negative maxTerList is caught here as well, because maxTer
    // is known to be no larger.
    if (maxTer < 0 || maxTer > INT16_MAX - TERRAIN_DYNAMIC_SLOTS || maxTerList > INT16_MAX || maxPlatforms < 0 ||
        maxPlatforms > INT16_MAX - TERRAIN_FOLLOWED_SLOTS) {
        ZE_ERROR("TerrainSetup - limits out of range (maxterlist %d, maxter %d, maxplatforms %d)", maxTerList, maxTer,
                 maxPlatforms);
        return false;
    }
    // Face data and path links are stored as 32-bit offsets from ze_arenaBase, which needs the
    // buffer to be inside the arena.
    if (!ZeArenaContains(*fill, size_t(end - *fill))) {
        ZE_ERROR("TerrainSetup - the level buffer lies outside the engine arena");
        return false;
    }
    return true;
}

}  // namespace

// Steps from group to group and succeeds only on reaching a negative tag within size. Every step
// moves forward by at least one group header, so the walk ends on any data.
int TerrainGroupRunValid(const uint8_t* base, int64_t size, int64_t offset) {
    for (;;) {
        // The end mark needs only its two bytes, so the full header is checked after the tag has
        // been seen to be non-negative.
        if (offset < 0 || offset + 2 > size) return 0;
        const int16_t tag = ReadAt<int16_t>(base + offset);
        if (tag < 0) return 1;
        if (offset + int64_t(sizeof(TerrainFaceGroup)) > size) return 0;
        const int16_t count = ReadAt<int16_t>(base + offset + 2);
        // A negative count could send the walk backwards.
        if (count < 0) return 0;
        offset += int64_t(sizeof(TerrainFaceGroup)) + int64_t(count) * int64_t(sizeof(TerrainFace));
        if (offset > size) return 0;
    }
}

// Changes the faces in place and does no bounds checks; the run must have passed
// TerrainGroupRunValid first.
void TerrainPatchRun(TerrainFaceGroup* run, int fileFlags) {
    for (TerrainFaceGroup* g = run; g->tag >= 0; g = const_cast<TerrainFaceGroup*>(TerrainNextGroup(g, g->faceCount))) {
        TerrainFace* face = const_cast<TerrainFace*>(TerrainGroupFaces(g));
        for (int f = 0; f < g->faceCount; ++f) PatchFace(face + f, fileFlags);
    }
}

// Reads the file to *fill and uses it there without copying, so pieces, paths and models point
// into that memory. Pieces go into the slots from firstInstance on. Returns how many were stored,
// or -1; *fill moves only on success.
int TerrainLoad(const char* baseName, int firstInstance, uint8_t** fill, TerrainData* block) {
    char name[TERRAIN_NAME_SIZE];
    // snprintf returns the length it wanted to write, so a result of sizeof name or more means the
    // name was cut short.
    if (!baseName || !fill || !*fill || !block || snprintf(name, sizeof name, "%s.ter", baseName) >= int(sizeof name)) {
        ZE_ERROR("TerrainLoad - bad arguments");
        return -1;
    }
    uint8_t* const image = *fill;
    const int64_t room = block->loadLimit > image ? block->loadLimit - image : 0;
    ZE_TRACE("store adv (%d)", int(room));
    const int size = ZeFileLoadBuffer(name, image, int(room > INT32_MAX ? INT32_MAX : room));
    ZE_TRACE("Terrain Try %s %d", name, size);
    if (size <= 0) {
        // A file that is there but did not fit is an overflow; a missing or empty one means no terrain.
        const ZeFileHandle handle = ZeFileOpen(name, ZE_FILE_READ);
        if (handle) {
            const int stored = ZeFileSize(handle);
            ZeFileClose(handle);
            if (stored > 0) ZE_ERROR("Terrain buffer overflow (%s: %d bytes, room for %d)", name, stored, int(room));
        }
        return -1;
    }
    // Under the address sanitizer the room past the file is off limits while the file is read, so a read
    // past its end shows.
    struct RoomGuard {
        uint8_t* from;
        size_t bytes;
        RoomGuard(uint8_t* at, size_t length) : from(at), bytes(length) { ZeAsanPoison(from, bytes); }
        ~RoomGuard() { ZeAsanUnpoison(from, bytes); }
    } guard(image + size, size_t(room - size));
    // The smallest possible file is the 4-byte table position plus the table's own 4-byte head.
    if (size < 8) {
        ZE_ERROR("TerrainLoad - %s is truncated (%d bytes)", name, size);
        return -1;
    }
    // The position is counted in 16-bit units: a stored 100 means byte 200. A table before byte 4
    // would overlap the position itself.
    const int64_t table = int64_t(ReadAt<int32_t>(image)) * 2;
    if (table < 4 || table + 4 > size) {
        ZE_ERROR("TerrainLoad - %s: entry table at %lld lies outside the file (%d bytes)", name, (long long)table, size);
        return -1;
    }
    const int entryCount = ReadAt<int16_t>(image + table);
    // The entries start 4 bytes into the table, after the entry count and the file flags.
    if (entryCount < 0 || table + 4 + int64_t(entryCount) * int64_t(sizeof(TerrainFileEntry)) > size) {
        ZE_ERROR("TerrainLoad - %s: %d entries do not fit the file (%d bytes)", name, entryCount, size);
        return -1;
    }
    const TerrainFileEntry* entries = reinterpret_cast<const TerrainFileEntry*>(image + table + 4);
    for (int e = 0; e < entryCount; ++e)
        if (entries[e].code == TERRAIN_TRACE_CODE)
            ZE_TRACE("Found 458 in scene %s!!!!!!!!!!!!!!***********************!!!!!!!!!!!!!!!!!!!!!!!!**********"
                     "*******************!!!!!!!!!!!!!!!!!!!!!!!!",
                     name);

    // Must be set before faces are patched, both for the models below and for the pieces in
    // TerrainSetup, because the flags decide whether steep bits are worked out.
    block->fileFlags = ReadAt<int16_t>(image + table + 2);
    block->pathHead = nullptr;
    TerrainPathHeader* pathHead = nullptr;
    uint8_t* extraBlock = nullptr;
    int64_t extraBytes = 0;
    int made = 0;
    bool overLimit = false;
    // Entries hold sizes but no positions. Their blocks lie back to back from byte 4 in table
    // order, so this running offset is the only way to find them.
    int64_t at = 4;
    for (int e = 0; e < entryCount; ++e) {
        const TerrainFileEntry& entry = entries[e];
        // Sizes are in 16-bit units as well.
        const int64_t bytes = int64_t(entry.size) * 2;
        if (entry.size < 0 || at + bytes > table) {
            ZE_ERROR("TerrainLoad - %s: entry %d's block (%lld bytes at %lld) runs past the data (%lld bytes)", name,
                     e, (long long)bytes, (long long)at, (long long)table);
            return -1;
        }
        uint8_t* data = image + at;
        switch (entry.type) {
            case TERRAIN_FIXED:
            case TERRAIN_PLATFORM: {
                if (!TerrainGroupRunValid(data, bytes, 0)) {
                    ZE_ERROR("TerrainLoad - %s: entry %d's face groups run past its block", name, e);
                    return -1;
                }
                // Leaves only the switch, so the block is still stepped over and later paths and
                // extra blocks are still read.
                if (firstInstance + made >= block->maxTer) {
                    overLimit = true;
                    break;
                }
                TerrainInstance& piece = block->instances[firstInstance + made];
                piece.type = entry.type;
                piece.code = entry.code;
                piece.keptValue = entry.keptValue;
                piece.position = ZeVec3{entry.position[0], entry.position[1], entry.position[2]};
                // Stores an offset into the arena, so the file data must stay where it is for as
                // long as the piece is used.
                piece.data = ZePtr32<TerrainFaceGroup>::FromOffset(uint32_t(data - ze_arenaBase));
                piece.pieceFlags = entry.pieceFlags;
                ++made;
                break;
            }
            case TERRAIN_PATH: {
                if (!PathBlockValid(data, bytes)) {
                    ZE_ERROR("TerrainLoad - %s: entry %d's path does not fit its block", name, e);
                    return -1;
                }
                TerrainPathHeader* path = reinterpret_cast<TerrainPathHeader*>(data);
                if (path->link == TERRAIN_PATH_MARKER) {
                    // The marker is replaced by the arena offset of the path linked before, with 0
                    // ending the chain. Paths A, B, C in the file are therefore walked C, B, A.
                    path->link = pathHead ? uint32_t(reinterpret_cast<uint8_t*>(pathHead) - ze_arenaBase) : 0;
                    pathHead = path;
                    // Turns points into segments: 5 points become 4. PathBoxRuns relies on this
                    // having been done.
                    --path->count;
                }
                break;
            }
            case TERRAIN_EXTRA:
                if (!ModelTableValid(data, bytes)) {
                    ZE_ERROR("TerrainLoad - %s: entry %d's model table does not fit its block", name, e);
                    return -1;
                }
                // If the file has several extra blocks, the last one is used.
                extraBlock = data;
                extraBytes = bytes;
                break;
            // Unknown types are skipped, but their size still counts towards the next block's
            // position.
            default: break;
        }
        at += bytes;
    }
    if (overLimit)
        ZE_ERROR("TerrainLoad - %s holds more than maxter (%d) pieces; the first %d are kept", name, block->maxTer,
                 block->maxTer);
    for (TerrainPathHeader* path = pathHead; path;
         path = path->link ? reinterpret_cast<TerrainPathHeader*>(ze_arenaBase + path->link) : nullptr)
        PathBoxRuns(path);
    block->pathHead = pathHead;
    block->extraBlock = nullptr;
    block->modelCount = 0;
    block->modelTable = nullptr;
    if (extraBlock) {
        // Model runs may overlap each other or the table, so their patched bytes are checked again.
        const int32_t models = ReadAt<int32_t>(extraBlock);
        bool valid = true;
        for (int32_t m = 0; m < models && valid; ++m) {
            const int32_t offset = ReadAt<int32_t>(extraBlock + 4 + 4 * m);
            valid = offset >= 0 && !(offset & 1) && TerrainGroupRunValid(extraBlock, extraBytes, offset);
            if (valid) TerrainPatchRun(reinterpret_cast<TerrainFaceGroup*>(extraBlock + offset), block->fileFlags);
        }
        // Patching a later run may have altered one that was checked earlier, so the whole table
        // is checked once more after the last patch.
        if (!valid || !ModelTableValid(extraBlock, extraBytes)) {
            ZE_ERROR("TerrainLoad - %s: the model table's runs overlap", name);
            return -1;
        }
        block->extraBlock = extraBlock;
        block->modelCount = ReadAt<int32_t>(extraBlock);
        block->modelTable = extraBlock + 4;
    }
    *fill = image + at;
    // *fill now stands just past the last block, not at the end of the file. The entry table is no
    // longer needed and its space may be reused.
    return made;
}

// Kept data grows up from *fill: the block, instances, instance list, platforms, then the file.
// The work arrays sit at the top of the buffer and are finished with on return. Returns null on
// failure, with *fill as it was on entry.
TerrainData* TerrainSetup(int, uint8_t** fill, uint8_t* end, int, const char* baseName, ZeGScn* scene, int,
                          int maxTerList, int maxTer, int maxPlatforms) {
    if (!LimitsValid(fill, end, maxTerList, maxTer, maxPlatforms)) return nullptr;
    uint8_t* const saved = *fill;

    // Work arrays at the top of the buffer: the cell numbers, then the four extents.
    const uintptr_t workBytes = uintptr_t(maxTer) * (2 + 4 * 4) + 8;
    // Each piece needs 18 bytes, 2 for the cell number and 16 for four floats, and the extra 8
    // cover alignment. For 100 pieces that is 1808 bytes. The test comes first so that the
    // pointers below cannot drop under the start of the buffer.
    if (uintptr_t(end - saved) < workBytes) {
        ZE_ERROR("Buffer too small");
        return nullptr;
    }
    WorkArrays work;
    uint8_t* low = AlignDown(end - size_t(maxTer) * 2, 2);
    work.cell = reinterpret_cast<int16_t*>(low);
    float** floats[4] = {&work.minX, &work.maxX, &work.minZ, &work.maxZ};
    for (float** array : floats) {
        low = AlignDown(low - size_t(maxTer) * 4, 4);
        *array = reinterpret_cast<float*>(low);
    }

    TerrainBuffersEnsure();
    if (!g_terrain.scratch[0] || !g_terrain.scratch[1]) {
        ZE_ERROR("TerrainSetup - no face scratch buffers");
        return nullptr;
    }

    // The block, the instances, the instance list and the platforms.
    uint8_t* cursor = AlignUp(saved, alignof(TerrainData));
    TerrainData* block = reinterpret_cast<TerrainData*>(cursor);
    cursor += sizeof(TerrainData);
    // The dynamic slots come after the maxTer slots that the file can fill.
    const size_t instanceCount = size_t(maxTer) + TERRAIN_DYNAMIC_SLOTS;
    uint8_t* instances = AlignUp(cursor, 4);
    uint8_t* list = AlignUp(instances + instanceCount * sizeof(TerrainInstance), 4);
    uint8_t* platforms = AlignUp(list + size_t(maxTerList) * 2, 4);
    // Aligned to 4 because the file is loaded here and its headers and entries are read in place.
    cursor = AlignUp(platforms + size_t(maxPlatforms) * sizeof(TerrainPlatform), 4);
    // The kept tables must end below the lowest work array, with at least one byte left between
    // them for the file.
    if (cursor >= low) {
        ZE_ERROR("Buffer too small");
        *fill = saved;
        return nullptr;
    }
    // The zeros matter: listFill must start at 0 for SortIntoCells.
    memset(block, 0, sizeof *block);
    block->instances = reinterpret_cast<TerrainInstance*>(instances);
    block->instanceList = reinterpret_cast<int16_t*>(list);
    block->platforms = reinterpret_cast<TerrainPlatform*>(platforms);
    block->maxTerList = maxTerList;
    block->maxTer = maxTer;
    block->maxPlatforms = maxPlatforms;
    // MeasurePiece only lowers this, so a level without faces keeps INT32_MAX.
    block->lowestFloor = INT32_MAX;
    block->nearComplete = 1;
    block->viewBox[0] = block->viewBox[1] = block->viewBox[2] = 1.0f;  // empty until a tick sees a camera
    block->viewBox[3] = block->viewBox[4] = block->viewBox[5] = -1.0f;
    memset(instances, 0, instanceCount * sizeof(TerrainInstance));
    // Covers the dynamic slots too; TerrainLoad then sets the type of the slots it fills.
    for (size_t i = 0; i < instanceCount; ++i) block->instances[i].type = TERRAIN_UNUSED;
    memset(platforms, 0, size_t(maxPlatforms) * sizeof(TerrainPlatform));
    // Stops the file from being loaded over the work arrays, which SortIntoCells still needs.
    block->loadLimit = low;

    *fill = cursor;
    const int made = TerrainLoad(baseName, 0, fill, block);
    // Zero pieces is not a failure and still gives a valid block.
    if (made < 0) {
        *fill = saved;
        return nullptr;
    }
    // Must be set before the sorting and binding below, which loop up to it.
    block->pieceCount = made;
    for (int i = 0; i < made; ++i) MeasurePiece(block, &block->instances[i]);
    SortIntoCells(block, work);
    // Comes after the sorting so that the platforms' entries follow those of the grid cells in the
    // list. A platform refused here has already counted towards the level's extents.
    BindPlatforms(block, scene, baseName);
    return block;
}
