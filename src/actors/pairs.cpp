// The character pairs: which goodie and which baddie lie within each other's range and sight. A budget of
// pairs is tested per frame, resuming at the record's cursor, so the masks follow the characters a few
// pairs at a time.
#include "actors/pairs.h"

#include <cstring>

#include "actors/gameobject.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "game/terrain/terraincollide.h"

namespace {

constexpr float SIGHT_LINE_RANGE = 100.0f;

uint64_t Bit(const GameObject* object) { return uint64_t(1) << (object->index & 63); }
uint64_t& MaskOf(CharPairs* pairs, const GameObject* object) { return pairs->masks[object->index & 63]; }

// Whether the viewer reaches the other at the squared distance s, with the other's height above the
// viewer: state bit 9 always; a pair the viewer keeps (state bit 14 on either, already in its mask) while
// in range; else in range and inside the viewer's height window.
bool Reaches(const CharPairs* pairs, const GameObject* viewer, const GameObject* other, float s, float heightAbove) {
    if (viewer->stateFlags & GOS_REACHES_ALL) return true;
    const float range = viewer->reach + other->reachBonus;
    const bool inRange = range * range > s;
    if (!inRange) return false;
    const bool keeps =
        ((viewer->stateFlags | other->stateFlags) & GOS_ACTION_ZERO) && (pairs->masks[viewer->index & 63] & Bit(other));
    if (keeps) return true;
    return heightAbove < viewer->heightTop && heightAbove > viewer->heightBottom;
}

void SetBit(uint64_t& mask, uint64_t bit, bool on) {
    if (on)
        mask |= bit;
    else
        mask &= ~bit;
}

// One pair: goodie e and baddie c.
void TestPair(CharPairs* pairs, GameObject* e, GameObject* c) {
    ZeVec3 d{e->at.x - c->at.x, e->at.y - c->at.y, e->at.z - c->at.z};
    const float s = d.x * d.x + d.y * d.y + d.z * d.z;
    const bool forward = Reaches(pairs, e, c, s, -d.y);
    const bool backward = Reaches(pairs, c, e, s, d.y);
    uint64_t& eMask = MaskOf(pairs, e);
    uint64_t& cMask = MaskOf(pairs, c);
    bool clear = !forward && !backward;
    if (!clear && !(pairs->flags & CHARPAIRS_NO_SIGHT_LINE) && !((e->stateFlags | c->stateFlags) & GOS_SEES_THROUGH))
        clear = TerrainSightLineTest(&c->at, &d, nullptr, 0, SIGHT_LINE_RANGE) != 0;
    if (clear) {
        eMask &= ~Bit(c);
        cMask &= ~Bit(e);
        return;
    }
    SetBit(eMask, Bit(c), forward);
    SetBit(cMask, Bit(e), backward);
}

}  // namespace

CharPairs* CharPairsCreate(uint8_t** cursor, uint8_t* end) {
    if (!cursor || !*cursor || !end) return nullptr;
    void* block = ZeCarve(cursor, end, int(sizeof(CharPairs)), 8);
    if (!block) {
        ZE_ERROR("CharPairsCreate: no room for the character pairs in the level memory");
        return nullptr;
    }
    std::memset(block, 0, sizeof(CharPairs));
    return static_cast<CharPairs*>(block);
}

void CharPairsObjectAdd(CharPairs* pairs, GameObject* object) { CharPairsObjectRemove(pairs, object); }

void CharPairsObjectRemove(CharPairs* pairs, GameObject* object) {
    if (!pairs || !object) return;
    const uint64_t keep = ~Bit(object);
    MaskOf(pairs, object) = 0;
    for (uint64_t& mask : pairs->masks) mask &= keep;
}

int CharPairsCanSee(const CharPairs* pairs, const GameObject* viewer, const GameObject* seen) {
    if (!pairs || !viewer || !seen) return 0;
    return (pairs->masks[viewer->index & 63] & Bit(seen)) ? 1 : 0;
}

CharPairsCursor CharPairsUpdate(CharPairs* pairs, int budget, int goodieCount, GameObject* const* goodies,
                                int baddieCount, GameObject* const* baddies) {
    if (!pairs) return CharPairsCursor{0, 0};
    if (budget <= 0) return pairs->cursor;
    CharPairsCursor& at = pairs->cursor;
    if (goodieCount <= 0 || baddieCount <= 0 || !goodies || !baddies) {
        at = CharPairsCursor{0, 0};
        return at;
    }
    // The lists may have shrunk since the last frame: a position at or past its count starts again.
    if (at.goodie < 0) at.goodie = 0;
    if (at.goodie >= goodieCount) {
        at.goodie = 0;
        ++at.baddie;
    }
    if (at.baddie < 0 || at.baddie >= baddieCount) at.baddie = 0;
    const CharPairsCursor start = at;
    do {
        TestPair(pairs, goodies[at.goodie], baddies[at.baddie]);
        if (++at.goodie >= goodieCount) {
            at.goodie = 0;
            if (++at.baddie >= baddieCount) at.baddie = 0;
        }
    } while (--budget > 0 && (at.goodie != start.goodie || at.baddie != start.baddie));
    return at;
}
