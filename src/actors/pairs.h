// The character pairs: for every goodie and baddie, whether each lies within the other's range and sight,
// kept as one 64-bit mask per table index (bit j of mask i: object i can see object j). A fixed budget of
// pairs is tested per frame and the sweep resumes where it stopped. The world's record is carved by the
// level loader; every pass treats a null record as no pairs.
#pragma once

#include <cstdint>

struct GameObject;

enum { CHARPAIRS_MASKS = 64 };

// flags
enum : uint8_t {
    CHARPAIRS_NO_SIGHT_LINE = 0x01,  // the sight line is not tested: range and window decide alone
};

// A position of the sweep: the goodie and the baddie reached.
struct CharPairsCursor {
    int32_t goodie;
    int32_t baddie;
};

struct CharPairs {
    int32_t leading;
    uint64_t masks[CHARPAIRS_MASKS];  // by table index: the objects that object can see
    CharPairsCursor cursor;
    uint8_t flags;  // CHARPAIRS_*
};

// Carves a zeroed record aligned to 8 from the world's memory {cursor, end}: null (reported) when it does
// not fit. May run on the loading worker.
CharPairs* CharPairsCreate(uint8_t** cursor, uint8_t* end);

// A new object joins the pairs; a removed one leaves them: its mask and its bit in every mask cleared.
void CharPairsObjectAdd(CharPairs* pairs, GameObject* object);
void CharPairsObjectRemove(CharPairs* pairs, GameObject* object);

// 1 when the viewer's mask holds the seen object (0 for a null record or object).
int CharPairsCanSee(const CharPairs* pairs, const GameObject* viewer, const GameObject* seen);

// Tests at most budget pairs of the side lists, resuming at the record's cursor. Nothing for a null
// record or a budget of 0; with no goodies or no baddies the cursor goes back to 0. -> the cursor reached.
CharPairsCursor CharPairsUpdate(CharPairs* pairs, int budget, int goodieCount, GameObject* const* goodies,
                                int baddieCount, GameObject* const* baddies);
