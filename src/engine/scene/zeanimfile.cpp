// Clip files (".ani"): reading and writing clips, curves and keys, and the first word of a file.
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/scene/zeanim.h"

namespace {

// Reads from an open file, knowing how many bytes are left so that no count is trusted past them.
struct Reader {
    // The budget runs from the handle's current position to the end of the file, so a clip can
    // start partway through one. If the size or position makes no sense, the budget is 0 and every
    // read of at least one byte fails.
    explicit Reader(ZeFileHandle handle) : file(handle) {
        const int size = ZeFileSize(file), position = ZeFilePos(file);
        left = size > 0 && position >= 0 && position <= size ? size - position : 0;
    }
    // A count of 0 succeeds without touching the file or the target, which lets a curve without
    // keys pass through. The budget shrinks only after a full read; a short one counts as failure.
    bool Bytes(void* to, int64_t count) {
        if (count < 0 || count > left) return false;
        if (count == 0) return true;
        if (ZeFileRead(file, to, int(count)) != int(count)) return false;
        left -= count;
        return true;
    }
    bool Int(int32_t* value) { return Bytes(value, 4); }
    bool Float(float* value) { return Bytes(value, 4); }
    // A count of records of recordBytes each that the rest of the file can hold.
    bool Count(int32_t* count, int64_t recordBytes) {
        // The product is taken in 64 bits: 0x10000000 records of 16 bytes would wrap to 0 in 32
        // bits and pass. Since the budget comes from an int file size, an accepted count times its
        // record size also fits an int, which the allocations in ZeAnimRead rely on.
        return Int(count) && *count >= 0 && int64_t(*count) * recordBytes <= left;
    }

    ZeFileHandle file;
    int64_t left;
};

// With a count of 0 the pointer is never used, so it may be null, as for a clip without a name.
bool WriteAll(ZeFileHandle file, const void* bytes, int count) {
    return count == 0 || ZeFileWrite(file, bytes, count) == count;
}
bool WriteInt(ZeFileHandle file, int32_t value) { return WriteAll(file, &value, 4); }

// Frees the half-built clip and gives null for the caller to return. This works because ZeAnimRead
// links each block into the clip before the next step that can fail; a block not yet linked would
// leak here.
ZeAnim* Refuse(ZeAnim* clip, const char* reason, int node) {
    ZE_ERROR("ZeAnimRead - %s (node %d)", reason, node);
    ZeAnimFree(clip);
    return nullptr;
}

// Exact comparison is right here: the marker is a stored constant copied bit for bit, not a
// computed result.
bool IsAnimated(float value) { return value == ZE_ANIM_ANIMATED; }

// The curve of each animated channel, in file order: sets in order, channels in order.
template <class Visit>
void ForEachAnimated(const ZeAnimNode* node, Visit visit) {
    // The visitor gets null for an animated channel that has no curve, so it must test the
    // pointer. WriteNode depends on each walk giving the same order, and ZeAnimRead hands out
    // headers in that order too.
    for (int s = 0; node->sets && s < node->setCount; ++s) {
        const ZeAnimChannelSet* set = node->sets.get()[s].get();
        if (!set) continue;
        for (int c = 0; c < set->count; ++c)
            if (IsAnimated(set->values.get()[c])) visit(set->curves.get()[c].get());
    }
}

bool WriteNode(ZeFileHandle file, const ZeAnimNode* node) {
    // A missing node still takes its place as three zero counts (sets, keys, curves), 12 bytes
    // that read back as a node without sets.
    if (!node) return WriteInt(file, 0) && WriteInt(file, 0) && WriteInt(file, 0);
    int keys = 0, curves = 0;
    // The key total precedes the keys in the file, so it has to be counted in a walk of its own.
    // Two animated channels with 3 and 2 keys give keys = 5 and curves = 2: 80 bytes of keys, then
    // 32 bytes of headers.
    ForEachAnimated(node, [&](const ZeAnimCurve* curve) {
        ++curves;
        if (curve && curve->count > 0) keys += curve->count;
    });
    bool ok = WriteInt(file, node->setCount) && WriteInt(file, keys);
    ForEachAnimated(node, [&](const ZeAnimCurve* curve) {
        if (curve && curve->count > 0 && curve->keys) ok = ok && WriteAll(file, curve->keys.get(), 16 * curve->count);
    });
    ok = ok && WriteInt(file, curves);
    ForEachAnimated(node, [&](const ZeAnimCurve* curve) {
        // The key reference is rebuilt by the reader; it is written as 0.
        ZeAnimCurve header{};
        // An animated channel without a curve still gets a header, all zero. Leaving it out would
        // shift every later channel of the node onto the wrong header.
        if (curve) {
            memcpy(header.mask, curve->mask, 4);
            header.count = curve->count > 0 ? curve->count : 0;
            header.flags = curve->flags;
        }
        header.keys = nullptr;
        ok = ok && WriteAll(file, &header, int(sizeof header));
    });
    for (int s = 0; s < node->setCount; ++s) {
        const ZeAnimChannelSet* set = node->sets ? node->sets.get()[s].get() : nullptr;
        const uint8_t count = set ? set->count : 0;
        ok = ok && WriteAll(file, &count, 1);
        // The values go out with their animated markers intact; those markers are how the reader
        // knows which channels take a header.
        if (count) ok = ok && WriteInt(file, set->word) && WriteAll(file, set->values.get(), 4 * count);
    }
    return ok;
}

bool WriteCurve(ZeFileHandle file, const ZeAnimCurve* curve) {
    if (!curve) return WriteInt(file, 0);
    // The count is forced to 0 when there are no keys to write, so the stored count matches the
    // bytes that follow it.
    const int count = curve->count > 0 && curve->keys ? curve->count : 0;
    return WriteInt(file, 1) && WriteInt(file, count) && WriteAll(file, curve->mask, 4) &&
           WriteAll(file, curve->keys.get(), 16 * count) && WriteInt(file, int32_t(curve->flags));
}

}  // namespace

ZeAnim* ZeAnimRead(ZeFileHandle file) {
    ZeAnimModuleInit();
    Reader in(file);
    int32_t nameSize, nodeCount;
    float length;
    if (!in.Count(&nameSize, 1)) {
        ZE_ERROR("ZeAnimRead - the name size runs past the file");
        return nullptr;
    }
    char* name = nullptr;
    if (nameSize) {
        name = static_cast<char*>(ZE_ALLOC(nameSize));
        if (!name || !in.Bytes(name, nameSize)) {
            ZE_ERROR("ZeAnimRead - the name could not be read");
            ZE_FREE(name);
            return nullptr;
        }
        // The last byte is overwritten so that the name is terminated whatever the file held;
        // ZeAnimWrite later runs strlen on it.
        name[nameSize - 1] = 0;
    }
    // A node takes at least its three counts.
    if (!in.Float(&length) || !in.Count(&nodeCount, 12)) {
        ZE_ERROR("ZeAnimRead - the node count runs past the file");
        ZE_FREE(name);
        return nullptr;
    }
    // The create call reports a count below 1, so an empty clip asks for room for one node and the
    // true count is set afterwards.
    ZeAnim* clip = ZeAnimSetCreate(nodeCount > 0 ? nodeCount : 1);
    if (!clip) {
        ZE_FREE(name);
        return nullptr;
    }
    clip->nodeCount = nodeCount;
    clip->length = length;
    // The clip owns the name from here on. Failures above must free it separately; those below go
    // through Refuse, which frees it with the clip.
    clip->name = name;

    for (int n = 0; n < nodeCount; ++n) {
        int32_t setCount, keyCount, curveCount;
        // A set entry takes at least its byte.
        if (!in.Count(&setCount, 1)) return Refuse(clip, "set count runs past the file", n);
        ZeAnimNode* node = ZeAnimNodeCreate(setCount);
        if (!node) return Refuse(clip, "no memory for a node", n);
        clip->nodes.get()[n] = node;
        if (!in.Count(&keyCount, 16)) return Refuse(clip, "key data run past the file", n);
        if (keyCount) {
            auto* keys = static_cast<ZeAnimKey*>(ZE_ALLOC(16 * keyCount));
            if (!keys) return Refuse(clip, "no memory for the key data", n);
            node->keys = keys;
            if (!in.Bytes(keys, 16 * int64_t(keyCount))) return Refuse(clip, "key data run past the file", n);
        }
        if (!in.Count(&curveCount, 16)) return Refuse(clip, "curve headers run past the file", n);
        ZeAnimCurve* headers = nullptr;
        if (curveCount) {
            headers = static_cast<ZeAnimCurve*>(ZE_ALLOC(16 * curveCount));
            if (!headers) return Refuse(clip, "no memory for the curve headers", n);
            // Linking the headers before reading them lets Refuse release them. A non-null block
            // also marks the node's curves as shared, so they are released as one block and not
            // set by set.
            node->curves = headers;
            if (!in.Bytes(headers, 16 * int64_t(curveCount))) return Refuse(clip, "curve headers run past the file", n);
            // The stored key references mean nothing here: the assignment below sets the used ones.
            for (int h = 0; h < curveCount; ++h) headers[h].keys = nullptr;
        }
        for (int s = 0; s < setCount; ++s) {
            uint8_t channels;
            if (!in.Bytes(&channels, 1)) return Refuse(clip, "channel sets run past the file", n);
            // A zero byte leaves the set pointer null, and no word or values follow it in the
            // file.
            if (!channels) continue;
            ZeAnimChannelSet* set = ZeAnimChannelsCreate(channels);
            if (!set) return Refuse(clip, "no memory for a channel set", n);
            node->sets.get()[s] = set;
            if (!in.Int(&set->word) || !in.Bytes(set->values.get(), 4 * int64_t(channels)))
                return Refuse(clip, "channel sets run past the file", n);
        }
        // Curve assignment: each animated channel takes the next header, whose keys follow the last.
        int64_t nextKey = 0;
        // With 5 keys and headers counting 3 and 2, the curves start at keys 0 and 3 and nextKey
        // ends at 5, which is allowed. One more curve with a single key would make 6 and be
        // refused. Headers left over after the last animated channel keep null keys.
        for (int s = 0; s < setCount; ++s) {
            ZeAnimChannelSet* set = node->sets.get()[s].get();
            for (int c = 0; set && c < set->count; ++c) {
                if (!IsAnimated(set->values.get()[c])) continue;
                if (node->animatedCount >= curveCount)
                    return Refuse(clip, "more animated channels than curve headers", n);
                ZeAnimCurve* curve = &headers[node->animatedCount++];
                if (curve->count < 0 || nextKey + curve->count > keyCount)
                    return Refuse(clip, "a curve's keys run past the node's key data", n);
                curve->keys = curve->count ? node->keys.get() + nextKey : nullptr;
                nextKey += curve->count;
                set->curves.get()[c] = curve;
            }
        }
    }
    return clip;
}

int ZeAnimWrite(ZeFileHandle file, const ZeAnim* clip) {
    if (!clip) return 0;
    const char* name = clip->name.get();
    const int nameSize = name ? int(strlen(name)) + 1 : 0;
    bool ok = WriteInt(file, nameSize) && WriteAll(file, name, nameSize) && WriteAll(file, &clip->length, 4) &&
              WriteInt(file, clip->nodeCount);
    // Stops at the first node that fails, leaving what was already written in the file.
    for (int n = 0; ok && n < clip->nodeCount; ++n) ok = WriteNode(file, clip->nodes.get()[n].get());
    return ok ? 1 : 0;
}

int ZeAnimChannelSetWrite(ZeFileHandle file, const ZeAnimChannelSet* set) {
    if (!set) return WriteInt(file, 0) ? 1 : 0;
    bool ok = WriteInt(file, 1) && WriteInt(file, set->word) && WriteAll(file, set->values.get(), 4 * set->count);
    // Unlike WriteNode, this writes an entry for every channel, constant ones included: a channel
    // with no curve gives a single int 0.
    for (int c = 0; ok && c < set->count; ++c) ok = WriteCurve(file, set->curves.get()[c].get());
    return ok ? 1 : 0;
}

ZeAnimCurve* ZeAnimCurveRead(ZeFileHandle file) {
    Reader in(file);
    int32_t present, count;
    if (!in.Int(&present)) {
        ZE_ERROR("ZeAnimCurveRead - the file runs short");
        return nullptr;
    }
    // Null here means a curve stored as absent and is not reported, unlike the null returned for a
    // failure.
    if (!present) return nullptr;
    // The keys, the mask before them and the flags after.
    if (!in.Int(&count) || count < 0 || int64_t(count) * 16 + 8 > in.left) {
        ZE_ERROR("ZeAnimCurveRead - the keys run past the file");
        return nullptr;
    }
    ZeAnimCurve* curve = ZeAnimCurveCreate(count);
    if (!curve) return nullptr;
    if (!in.Bytes(curve->mask, 4) || !in.Bytes(curve->keys.get(), 16 * int64_t(count)) || !in.Bytes(&curve->flags, 4)) {
        ZE_ERROR("ZeAnimCurveRead - the file runs short");
        ZeAnimCurveFree(curve);
        return nullptr;
    }
    return curve;
}

int ZeAnimKeyRead(ZeFileHandle file, ZeAnimKey* key) {
    // On a result of 0 the key's contents should not be used.
    return ZeFileRead(file, key, int(sizeof *key)) == int(sizeof *key) ? 1 : 0;
}

void ZeAnimKeyWrite(ZeFileHandle file, const ZeAnimKey* key) {
    if (key) ZeFileWrite(file, key, int(sizeof *key));
}

int ZeAnimFileFirstWord(const char* name) {
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) return -1;
    uint8_t header[12];
    const int got = ZeFileRead(file, header, int(sizeof header));
    // Closed before the length test so that both returns below leave no open handle. A file of 4
    // to 11 bytes still gives its first word.
    ZeFileClose(file);
    if (got < 4) return -1;
    int32_t word;
    memcpy(&word, header, 4);
    return word;
}
