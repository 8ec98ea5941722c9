/*
 * Turns a scene image, read as one block of bytes, into records that can be used in place, and
 * makes device buffers, textures and links for them. ZeImageOpen sets up bitmaps with one bit per
 * 4-byte word. The fix-up functions then replace each offset in a slot by a reference, once its
 * target has been checked and its words claimed, while the visit log keeps shared records from
 * being walked twice. The first failure clears the image's ok flag, after which the fix-up calls
 * give up, so a caller can run a series and test ok. The later functions work on the fixed
 * records: buffers, texture blocks, material links, geometry blocks and texture-animation sets.
 */
#include "engine/scene/zescnload.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zexscn.h"

namespace {

// The image's words in 64-bit map words, with one spare bit past the last word (a record's end is
// found by testing the word after it) and a spare map word past that (ZeImageFixWord reads and writes the
// map word after a record's first one).
uint64_t MapWords(const ZeImageSpan* image) {
    // A size of 252 bytes is 63 words and gives 2 map words: bit 63 is the spare bit and the
    // second map word the spare word. At 256 bytes the spare bit moves into the second map word,
    // so a third is needed.
    const uint64_t words = (static_cast<uint64_t>(image->end - image->start) + 3) / 4;
    return words / 64 + 2;
}

// The word index of a 4-byte aligned word inside the image, -1 for a word outside.
int64_t WordBit(const ZeImageSpan* image, const void* word) {
    // Unsigned on purpose: an address below the start wraps to a huge value. For one 4 bytes below
    // it, at + 4 wraps to 0 and passes the first test, which is why at itself is compared with the
    // size as well.
    const uintptr_t at = reinterpret_cast<uintptr_t>(word) - reinterpret_cast<uintptr_t>(image->start);
    const uintptr_t size = static_cast<uintptr_t>(image->end - image->start);
    if (at + 4 > size || at > size || (at & 3)) return -1;
    return static_cast<int64_t>(at / 4);
}

bool BitSet(const uint64_t* bits, int64_t bit) { return (bits[bit >> 6] >> (bit & 63)) & 1u; }

bool TestAndSet(uint64_t* bits, int64_t bit) {
    uint64_t& word = bits[bit >> 6];
    const uint64_t mask = uint64_t(1) << (bit & 63);
    const bool was = (word & mask) != 0;
    word |= mask;
    return was;
}

// True when [at, + bytes) (from start, inside the image) reaches an absent byte; a span of 0 bytes reaches
// the byte it starts at.
bool ReachesAbsent(const ZeImageSpan* image, uint64_t at, uint64_t bytes) {
    // Both ranges are half open. While nothing is marked absent both bounds are 0, so the first
    // test fails for any offset and no span is refused.
    return at < image->absentTo && at + (bytes ? bytes : 1) > image->absentFrom;
}

void FailAbsent(ZeImageSpan* image, uint64_t at, uint64_t bytes, const char* field) {
    ZeImageFail(image, "%s - %s: %llu bytes at offset %lld reach the vertex run, which is read apart from the image",
                image->what, field, static_cast<unsigned long long>(bytes), static_cast<long long>(at));
}

// Gives the target back when its bytes lie inside the image, avoid the absent run and start on the
// alignment, else reports and gives null. It changes no bitmap, so claiming is left to the caller.
// The size is compared with e - t rather than added to t, so a huge count cannot wrap. A target
// equal to the end passes for 0 bytes. The alignment must be a power of two.
uint8_t* Checked(ZeImageSpan* image, uint8_t* target, uint64_t bytes, int align, const char* field) {
    const uintptr_t t = reinterpret_cast<uintptr_t>(target);
    const uintptr_t s = reinterpret_cast<uintptr_t>(image->start);
    const uintptr_t e = reinterpret_cast<uintptr_t>(image->end);
    if (t < s || t > e || bytes > e - t) {
        ZeImageFail(image, "%s - %s: %llu bytes at offset %lld lie outside the image", image->what, field,
                    static_cast<unsigned long long>(bytes), static_cast<long long>(t - s));
        return nullptr;
    }
    if (ReachesAbsent(image, t - s, bytes)) {
        FailAbsent(image, t - s, bytes, field);
        return nullptr;
    }
    if (align > 1 && (t & static_cast<uintptr_t>(align - 1))) {
        ZeImageFail(image, "%s - %s at offset %lld is not %d-byte aligned", image->what, field,
                    static_cast<long long>(t - s), align);
        return nullptr;
    }
    return target;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Images.

void ZeLoadZero(void* bytes, size_t count) {
    auto* at = static_cast<uint8_t*>(bytes);
#if defined(__SSE2__)
    // Bytes up to the next 16-byte boundary: an address ending in 5 gives 11, an aligned one 0.
    // The aligned stores below need this, as _mm_store_si128 faults on an unaligned address. A
    // count too small for the head and one full store goes to the final memset whole.
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(at) & 15)) & 15;
    if (count >= head + 16) {
        memset(at, 0, head);
        at += head;
        count -= head;
        const __m128i zero = _mm_setzero_si128();
        for (; count >= 64; count -= 64, at += 64) {
            for (int i = 0; i < 64; i += 16) _mm_store_si128(reinterpret_cast<__m128i*>(at + i), zero);
            asm("" : "+r"(at));  // keeps the compiler from turning the loop back into memset
        }
        for (; count >= 16; count -= 16, at += 16) {
            _mm_store_si128(reinterpret_cast<__m128i*>(at), zero);
            asm("" : "+r"(at));
        }
    }
#endif
    memset(at, 0, count);
}

namespace {

// The walk log starts with an entry per 512 bytes of image, at least 64; the table of records met again
// with two entries per entry of the log at that time.
uint32_t FirstLogEntries(uint64_t mapWords) {
    // A map word stands for 256 bytes, so half their number is one entry per 512 bytes. An image
    // of 1 MiB has 4098 map words, half of which is 2049, and the doubling stops at 4096.
    uint32_t entries = 64;
    while (entries < mapWords / 2 && entries < (1u << 24)) entries *= 2;
    return entries;
}

// The entry a key (word index + 1) hashes to; the search probes on from there.
uint32_t VisitEntry(uint32_t key, uint32_t mask) { return (key * 0x9E3779B1u) & mask; }

// One block holds both arrays: 4 bytes per entry for the words, then 1 byte per entry for the
// kinds. Freeing the words therefore frees both. The zero fill is what marks the entries empty,
// which works because a key is a word index plus 1 and so is not 0. The entry count must be a
// power of two for the mask to work.
bool TableInit(ZeImageVisitTable* table, uint32_t entries) {
    auto* block = static_cast<uint8_t*>(ZE_ALLOC_UNFILLED(static_cast<int>(entries * 5)));
    if (!block) return false;
    ZeLoadZero(block, entries * 5);
    table->words = reinterpret_cast<uint32_t*>(block);
    table->kinds = block + entries * 4;
    table->mask = entries - 1;
    table->used = 0;
    return true;
}

void TableFree(ZeImageVisitTable* table) {
    if (table->words) ZE_FREE(table->words);
    table->words = nullptr;
    table->kinds = nullptr;
}

// The entry of the word: where it is, or the empty entry where it would go.
uint32_t TableFind(const ZeImageVisitTable* table, uint32_t key) {
    // Linear probing ends only at the key or at an empty entry, so the table must not fill up.
    // TableCatchUp keeps it at most half full.
    uint32_t at = VisitEntry(key, table->mask);
    while (table->words[at] && table->words[at] != key) at = (at + 1) & table->mask;
    return at;
}

// Doubles the table; false when there is no memory for the larger one.
bool TableGrow(ZeImageVisitTable* table) {
    ZeImageVisitTable larger;
    // The old table is left as it was until the larger one is complete, so a failure here loses
    // nothing. Entries cannot be copied to the same places, because the wider mask changes where a
    // key hashes to; each is searched for anew.
    if (table->mask >= 0x3FFFFFFF || !TableInit(&larger, (table->mask + 1) * 2)) return false;
    for (uint32_t i = 0; i <= table->mask; ++i) {
        if (!table->words[i]) continue;
        const uint32_t at = TableFind(&larger, table->words[i]);
        larger.words[at] = table->words[i];
        larger.kinds[at] = table->kinds[i];
    }
    larger.used = table->used;
    TableFree(table);
    *table = larger;
    return true;
}

bool LogInit(ZeImageVisits* visits, uint32_t entries) {
    // Written before it is read: no fill.
    auto* block = static_cast<uint8_t*>(ZE_ALLOC_UNFILLED(static_cast<int>(entries * 5)));
    if (!block) return false;
    visits->logWords = reinterpret_cast<uint32_t*>(block);
    visits->logKinds = block + entries * 4;
    visits->logCapacity = entries;
    return true;
}

void LogFree(ZeImageVisits* visits) {
    if (visits->logWords) ZE_FREE(visits->logWords);
    visits->logWords = nullptr;
    visits->logKinds = nullptr;
}

// Doubles the log; false when there is no memory for the larger one.
bool LogGrow(ZeImageVisits* visits) {
    ZeImageVisits larger = {};
    if (visits->logCapacity >= (1u << 28) || !LogInit(&larger, visits->logCapacity * 2)) return false;
    // Only the filled part is copied. The entries keep their order and indices, so logCount and
    // the table's progress mark stay valid and are not touched.
    memcpy(larger.logWords, visits->logWords, visits->logCount * size_t(4));
    memcpy(larger.logKinds, visits->logKinds, visits->logCount);
    LogFree(visits);
    visits->logWords = larger.logWords;
    visits->logKinds = larger.logKinds;
    visits->logCapacity = larger.logCapacity;
    return true;
}

// Brings the log's entries into the table (made on the first call); false when there is no memory.
bool TableCatchUp(ZeImageVisits* visits) {
    // First visits only append to the log, which is cheap; the hash table is built when a record
    // is met a second time. The tabled count remembers how far the log has been entered, so each
    // entry is moved over once.
    ZeImageVisitTable* table = &visits->table;
    if (!table->words) {
        // Sized so that the present log fits without growing: 100 entries ask for at least 200 and
        // get 256, of which half may be used.
        uint32_t entries = 64;
        while (entries < 2 * visits->logCount && entries < (1u << 30)) entries *= 2;
        if (!TableInit(table, entries)) return false;
    }
    for (; visits->tabled < visits->logCount; ++visits->tabled) {
        if (table->used + 1 > (table->mask + 1) / 2 && !TableGrow(table)) return false;
        const uint32_t key = visits->logWords[visits->tabled];
        const uint32_t at = TableFind(table, key);
        table->words[at] = key;
        table->kinds[at] = visits->logKinds[visits->tabled];
        // Counting without checking for a duplicate is right because the walked bit lets a word
        // into the log only once.
        ++table->used;
    }
    return true;
}

}  // namespace

int ZeImageOpen(ZeImageSpan* image, uint8_t* base, uint8_t* start, uint8_t* end, const char* what) {
    *image =
        ZeImageSpan{base, start, end, what, true, true, false, false, nullptr, nullptr, nullptr, {}, 0, 0, 0, 0, 0, 0};
    // An end before the start is treated as an empty image, so the unsigned sizes below cannot
    // wrap.
    if (end < start) end = image->end = start;
    // One byte more than the size is asked for, so that the end address, which a 0-byte target may
    // have, is in the arena too. A start at the arena's very base is excluded because a record
    // there would get offset 0, which a slot uses for null.
    image->inArena = ZeArenaContains(start, static_cast<size_t>(end - start) + 1) && start != ze_arenaBase;
    // The four bitmaps in one block: fixed slots, claimed words, record starts, records walked.
    const uint64_t words = MapWords(image);
    const uint64_t bytes = words * 8 * 4;
    // Zeroed here once (the allocator's own fill would do it twice, and a bump mode does not fill).
    auto* maps = bytes <= 0x7FFFFFFF ? static_cast<uint64_t*>(ZE_ALLOC_UNFILLED(static_cast<int>(bytes))) : nullptr;
    // The log is only made when the bitmaps were, so on failure just the bitmaps may need freeing.
    // The map pointers are still null in the image then, and ZeImageClose has nothing of them to
    // free.
    if (!maps || !LogInit(&image->visits, FirstLogEntries(words))) {
        if (maps) ZE_FREE(maps);
        ZE_ERROR("%s - no memory to check an image of %lld bytes", what, static_cast<long long>(end - start));
        image->ok = false;
        return 0;
    }
    ZeLoadZero(maps, bytes);
    image->fixedBits = maps;
    image->claimedBits = maps + words;
    image->startBits = maps + 2 * words;
    image->visits.walkedBits = maps + 3 * words;
    image->size = static_cast<uint64_t>(end - start);
    // Offsets below this limit leave room for a 4-byte slot: a size of 100 gives 97, and 96 is the
    // last aligned offset that fits. Below 4 bytes no slot fits and the limit is 0.
    image->slotLimit = image->size >= 4 ? image->size - 3 : 0;
    image->baseToStart = static_cast<uint64_t>(start - base);
    image->arenaStart = image->inArena ? static_cast<uint32_t>(start - ze_arenaBase) : 0;
    image->quickFixes = image->inArena && !(reinterpret_cast<uintptr_t>(start) & 3);
    return 1;
}

void ZeImageClose(ZeImageSpan* image) {
    // The block of all four bitmaps is owned through fixedBits; the other three point into it and
    // are only cleared. Everything freed is set to null, so closing twice does no harm. References
    // already written into the slots stay as they are, since they do not depend on the maps.
    if (image->fixedBits) ZE_FREE(image->fixedBits);
    LogFree(&image->visits);
    TableFree(&image->visits.table);
    image->visits.walkedBits = nullptr;
    image->fixedBits = image->claimedBits = image->startBits = nullptr;
}

void ZeImageFail(ZeImageSpan* image, const char* format, ...) {
    // Only the first failure is reported. What fails after it is usually a consequence, and
    // callers may therefore call this again on their way out without a second message.
    if (!image->ok) return;
    image->ok = false;
    char text[512];
    va_list args;
    va_start(args, format);
    // The text is cut at 511 characters if longer. It is then passed as an argument of "%s", so a
    // percent sign in a name is not read as a format.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ZE_ERROR("%s", text);
}

uint8_t* ZeImageAt(ZeImageSpan* image, uint64_t offset, uint64_t bytes, const char* field) {
    if (!image->ok) return nullptr;
    // Offsets count from the base, which need not be the start. This test bounds the offset before
    // it is added to the base; Checked then refuses a target between base and start. Nothing is
    // claimed and no slot is changed.
    const uint64_t room = static_cast<uint64_t>(image->end - image->base);
    if (image->base > image->end || offset > room) {
        ZeImageFail(image, "%s - %s: offset %llu lies outside the image", image->what, field,
                    static_cast<unsigned long long>(offset));
        return nullptr;
    }
    return Checked(image, image->base + offset, bytes, 4, field);
}

namespace {

// The address range inside [start, end), whether or not it reaches absent bytes.
bool Inside(const ZeImageSpan* image, const void* address, uint64_t bytes) {
    const auto* p = static_cast<const uint8_t*>(address);
    return p >= image->start && p <= image->end && bytes <= static_cast<uint64_t>(image->end - p);
}

}  // namespace

int ZeImageHas(const ZeImageSpan* image, const void* address, uint64_t bytes) {
    return Inside(image, address, bytes) &&
           !ReachesAbsent(image, static_cast<uint64_t>(static_cast<const uint8_t*>(address) - image->start), bytes);
}

uint64_t ZeImageRoomAt(const ZeImageSpan* image, const void* at) {
    if (!Inside(image, at, 0)) return 0;
    // With an absent run from 100 to 200 in an image of 300 bytes, offset 40 has 60 bytes of room,
    // offset 150 none and offset 250 has 50. Without an absent run both bounds are 0 and the room
    // reaches to the end.
    const uint64_t from = static_cast<uint64_t>(static_cast<const uint8_t*>(at) - image->start);
    if (from < image->absentFrom) return image->absentFrom - from;
    return from < image->absentTo ? 0 : image->size - from;
}

namespace {

// Bits [from, to] of one map word (0 <= from <= to <= 63).
uint64_t Mask(int64_t from, int64_t to) { return (~uint64_t(0) >> (63 - to)) & (~uint64_t(0) << from); }

// Word at a time: records span one or two map words, so the loops rarely run.
bool AnySet(const uint64_t* bits, int64_t first, int64_t last) {
    // Both ends are included. For words 60 to 70 the first map word is tested in bits 60 to 63 and
    // the second in bits 0 to 6; whole map words in between are tested at once.
    int64_t word = first >> 6;
    const int64_t lastWord = last >> 6;
    if (word == lastWord) return (bits[word] & Mask(first & 63, last & 63)) != 0;
    if (bits[word] & Mask(first & 63, 63)) return true;
    while (++word < lastWord)
        if (bits[word]) return true;
    return (bits[lastWord] & Mask(0, last & 63)) != 0;
}

void SetRange(uint64_t* bits, int64_t first, int64_t last) {
    int64_t word = first >> 6;
    const int64_t lastWord = last >> 6;
    if (word == lastWord) {
        bits[word] |= Mask(first & 63, last & 63);
        return;
    }
    bits[word] |= Mask(first & 63, 63);
    while (++word < lastWord) bits[word] = ~uint64_t(0);
    bits[lastWord] |= Mask(0, last & 63);
}

// The claimed record [first, last] again: a record starts at first, none starts inside it, and it holds
// the last word and ends there (the next word is free or starts another record).
bool SameRecord(const ZeImageSpan* image, int64_t first, int64_t last) {
    // Take a claimed record of words 10 to 13. Asking for 10 to 12 fails, as word 13 is claimed
    // but starts nothing, so the record goes on past 12. Asking for 10 to 14 fails if 14 is free
    // or starts another record. When the last word is the image's last, last + 1 reads the spare
    // bit.
    return BitSet(image->startBits, first) && !(last > first && AnySet(image->startBits, first + 1, last)) &&
           BitSet(image->claimedBits, last) &&
           (!BitSet(image->claimedBits, last + 1) || BitSet(image->startBits, last + 1));
}

// Words [first, last] claimed before, by this record or another: true when they are that same record,
// false (reported) when they overlap another record.
__attribute__((noinline)) bool ClaimAgain(ZeImageSpan* image, uint64_t at, uint64_t first, uint64_t last,
                                          const char* field) {
    // This must come before the comparison of records: the absent run is itself claimed as one
    // record, so a record with exactly its bounds would otherwise be accepted as the same one.
    if (ReachesAbsent(image, at, 4 * (last - first + 1))) {
        FailAbsent(image, at, 4 * (last - first + 1), field);
        return false;
    }
    if (SameRecord(image, int64_t(first), int64_t(last))) return true;
    ZeImageFail(image, "%s - %s at offset %lld shares bytes with another record", image->what, field,
                static_cast<long long>(at));
    return false;
}

// Claims the words of [at, + bytes) (offsets from the image's start, inside it, bytes > 0) as one record:
// true when they were free (now claimed) or are that same record already; false (reported) when they
// overlap another record.
inline __attribute__((always_inline)) bool ClaimWords(ZeImageSpan* image, uint64_t at, uint64_t bytes,
                                                      const char* field) {
    // A partly used last word belongs to the record whole: 6 bytes at offset 8 claim words 2 and
    // 3. A record that fails leaves the claims unchanged, because bits are set only after the test
    // for the full range.
    const uint64_t first = at >> 2, last = (at + bytes - 1) >> 2;
    uint64_t* claimed = image->claimedBits;
    const uint64_t word = first >> 6;
    if (word == last >> 6) {
        const uint64_t mask = Mask(int64_t(first & 63), int64_t(last & 63));
        if (claimed[word] & mask) return ClaimAgain(image, at, first, last, field);
        claimed[word] |= mask;
    } else {
        if (AnySet(claimed, int64_t(first), int64_t(last))) return ClaimAgain(image, at, first, last, field);
        SetRange(claimed, int64_t(first), int64_t(last));
    }
    // The start bit is what tells two adjacent records from one long one, since their claimed bits
    // run together. SameRecord relies on it.
    image->startBits[word] |= uint64_t(1) << (first & 63);
    return true;
}

// The slot's reference to a checked target.
inline uint32_t ReferenceTo(const ZeImageSpan* image, const uint8_t* target) {
    // Inside the arena the reference is the plain distance from the arena's base; otherwise
    // ZeArenaOffsetOf has to provide one for the address.
    return image->inArena ? static_cast<uint32_t>(target - ze_arenaBase) : ZeArenaOffsetOf(target);
}

// The slot made a reference to the target once the target's bytes are checked (and, for a record of
// 4-byte words, claimed).
uint8_t* FixTo(ZeImageSpan* image, uint32_t* slot, uint8_t* target, uint64_t bytes, int align, const char* field) {
    uint8_t* checked = Checked(image, target, bytes, align, field);
    // Targets of fewer than 4 bytes, empty ones and those fixed while claiming is off are checked
    // but own no words. Whatever fails leaves 0 in the slot, so a raw file offset is not later
    // taken for a reference.
    if (checked && align == 4 && bytes >= 4 && image->claiming) {
        if (!ClaimWords(image, static_cast<uint64_t>(checked - image->start), bytes, field)) checked = nullptr;
    }
    *slot = checked ? ReferenceTo(image, checked) : 0;
    return checked;
}

// Larger records and empty ones must start on a word, 2 or 3 bytes on an even address, and a
// single byte, such as the start of a name, anywhere.
int AlignOfBytes(uint64_t bytes) { return bytes == 0 || bytes >= 4 ? 4 : bytes >= 2 ? 2 : 1; }

}  // namespace

// A slot fixed before (reached again, possibly as another kind of field): its reference is kept, but
// what this use reads there must lie inside the image too.
static uint8_t* FixedBefore(ZeImageSpan* image, const uint32_t* slot, uint64_t bytes, const char* field) {
    // The slot no longer holds an offset from the base, so it is resolved as a reference; adding
    // the base again would point elsewhere. A slot that was cleared after a failure, or held 0,
    // gives null.
    uint8_t* target = ZePtr32<uint8_t>::FromOffset(*slot).get();
    if (target && (!ZeImageHas(image, target, bytes) ||
                   (reinterpret_cast<uintptr_t>(target) & uintptr_t(AlignOfBytes(bytes) - 1)))) {
        ZeImageFail(image, "%s - %s: a reference fixed before does not hold %llu bytes", image->what, field,
                    static_cast<unsigned long long>(bytes));
        return nullptr;
    }
    // Read as a record of other bytes, the target must still be the record claimed there, not one that
    // overlaps another.
    if (target && AlignOfBytes(bytes) == 4 && !ZeImageClaim(image, target, bytes, field)) return nullptr;
    return target;
}

// Fixes a slot that holds an offset from the image's base. The slot's own bit in fixedBits makes
// this repeatable: the first call converts, later calls only check the reference again for the
// size asked. A null result can mean an empty slot or a failure, and image->ok tells which.
uint8_t* ZeImageFixWordChecked(ZeImageSpan* image, uint32_t* slot, uint64_t bytes, const char* field) {
    if (!image->ok) return nullptr;
    // A null slot stays null, whether it was fixed before or not.
    const uint32_t offset = *slot;
    if (offset == 0) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(image->start);
    const auto size = static_cast<uintptr_t>(image->end - image->start);
    // A slot outside the image wraps or exceeds the size and has no bit, so nothing remembers that
    // it was fixed. Passing such a slot a second time would treat its reference as an offset.
    const uintptr_t slotAt = reinterpret_cast<uintptr_t>(slot) - start;
    if (slotAt < size && size - slotAt >= 4 && !(slotAt & 3) && TestAndSet(image->fixedBits, int64_t(slotAt >> 2)))
        return FixedBefore(image, slot, bytes, field);
    // The common case, a 4-byte aligned record inside the image, checked and claimed in one run of tests;
    // anything else takes the general path below, which reports what is wrong.
    const uintptr_t targetAt = reinterpret_cast<uintptr_t>(image->base) + offset - start;
    if (bytes >= 4 && image->claiming && targetAt <= size && bytes <= size - targetAt && !((start + targetAt) & 3)) {
        if (!ClaimWords(image, targetAt, bytes, field)) {
            *slot = 0;
            return nullptr;
        }
        uint8_t* target = image->start + targetAt;
        *slot = ReferenceTo(image, target);
        return target;
    }
    if (static_cast<uint64_t>(offset) > static_cast<uint64_t>(image->end - image->base) || image->base > image->end) {
        *slot = 0;
        ZeImageFail(image, "%s - %s: offset %u lies outside the image", image->what, field, offset);
        return nullptr;
    }
    return FixTo(image, slot, image->base + offset, bytes, AlignOfBytes(bytes), field);
}

// Fixes a slot whose value is a signed distance from the slot's own address: a slot at offset 100
// holding -20 refers to offset 80. Moving the slot before this call would therefore change its
// target. A value of 0 is null. The target must be 4-byte aligned whatever its size.
uint8_t* ZeImageFixRelative(ZeImageSpan* image, uint32_t* slot, uint64_t bytes, const char* field) {
    if (!image->ok) return nullptr;
    const int64_t bit = WordBit(image, slot);
    if (bit >= 0 && TestAndSet(image->fixedBits, bit)) return FixedBefore(image, slot, bytes, field);
    const int32_t value = static_cast<int32_t>(*slot);
    if (value == 0) return nullptr;
    const intptr_t target = reinterpret_cast<intptr_t>(slot) + value;
    if (target < reinterpret_cast<intptr_t>(image->start) || target > reinterpret_cast<intptr_t>(image->end)) {
        *slot = 0;
        ZeImageFail(image, "%s - %s: relative offset %d leaves the image", image->what, field, value);
        return nullptr;
    }
    return FixTo(image, slot, reinterpret_cast<uint8_t*>(target), bytes, 4, field);
}

void ZeImageMarkAbsent(ZeImageSpan* image, const uint8_t* from, const uint8_t* to) {
    if (!image->ok || from < image->start || to <= from || to > image->end) return;
    // The image holds one such range, and a later call replaces its bounds. It belongs before the
    // fix-ups, since claims made earlier over these bytes are not looked at. An empty range or one
    // outside the image is ignored without a report.
    image->absentFrom = static_cast<uint64_t>(from - image->start);
    image->absentTo = static_cast<uint64_t>(to - image->start);
    // Claimed as one record, so that the common case of every fix-up over them falls to the checked path,
    // which refuses it; the claim's start keeps a record that ends right before them the same record when
    // it is reached again.
    const int64_t first = int64_t(image->absentFrom / 4), last = int64_t((image->absentTo - 1) / 4);
    SetRange(image->claimedBits, first, last);
    image->startBits[first >> 6] |= uint64_t(1) << (first & 63);
}

// Claims a record reached by other means than a slot. A result of 1 does not prove that the record
// lies inside the image: short records, ones outside and calls while claiming is off are let
// through unclaimed.
int ZeImageClaim(ZeImageSpan* image, const void* record, uint64_t bytes, const char* field) {
    if (!image->ok) return 0;
    // A record reaching absent bytes is refused by the claim over them.
    if (!image->claiming || bytes < 4 || !Inside(image, record, bytes)) return 1;
    return ClaimWords(image, static_cast<uint64_t>(static_cast<const uint8_t*>(record) - image->start), bytes, field);
}

// Gives 1 when the record should be walked now and 0 when it was walked before or something
// failed, so a caller that must tell these apart looks at image->ok. A record that is outside the
// image or misaligned has no bit and counts as new each time. Meeting the same address as a
// different kind is a failure, because one walk would overwrite what the other reads.
int ZeImageFirstVisitChecked(ZeImageSpan* image, const void* record, ZeImageKind kind) {
    const int64_t word = WordBit(image, record);
    if (word < 0) return 1;
    ZeImageVisits* visits = &image->visits;
    if (!BitSet(visits->walkedBits, word)) {
        if (visits->logCount == visits->logCapacity && !LogGrow(visits)) {
            ZeImageFail(image, "%s - no memory to track the records walked", image->what);
            return 0;
        }
        TestAndSet(visits->walkedBits, word);
        // The index is stored plus 1, so that word 0 of the image does not look like an empty
        // table entry.
        visits->logWords[visits->logCount] = static_cast<uint32_t>(word) + 1;
        visits->logKinds[visits->logCount] = kind;
        ++visits->logCount;
        return 1;
    }
    if (!TableCatchUp(visits)) {
        ZeImageFail(image, "%s - no memory to track the records walked", image->what);
        return 0;
    }
    const ZeImageVisitTable* table = &visits->table;
    // The walked bit is set only along with a log entry, and the log has just been brought into
    // the table, so the search finds the key and not an empty entry.
    if (table->kinds[TableFind(table, static_cast<uint32_t>(word) + 1)] != kind)
        ZeImageFail(image, "%s - the record at offset %lld is read as two kinds of record", image->what,
                    static_cast<long long>(word * 4));
    return 0;
}

// Fixes a geometry's blend shapes, whose slots are all relative. A geometry without them is fine
// and gives 1. Shapes shared by several geometries are walked once, using the vertex count of the
// first one that reaches them.
int ZeImageFixBlendData(ZeImageSpan* image, ZeGeom* geometry) {
    auto* record = reinterpret_cast<ZeGeomBlendShapes*>(ZeImageFixRelative(
        image, reinterpret_cast<uint32_t*>(&geometry->blendShapes), sizeof(ZeGeomBlendShapes), "blend data"));
    if (!image->ok) return 0;
    if (!record || !ZeImageFirstVisit(image, record, ZE_IMAGE_BLEND_DATA)) return 1;
    const int64_t count = record->shapeCount;
    const int64_t vertices = geometry->vertexCount;
    // The counts are checked before they size anything. Each shape has 12 bytes per vertex, so 3
    // shapes over 100 vertices need 3600 bytes of deltas, of which each shape takes 1200.
    if (count < 0 || count > 0xFFFF || vertices < 0) {
        ZeImageFail(image, "%s - blend data of %lld shapes over %lld vertices", image->what,
                    static_cast<long long>(count), static_cast<long long>(vertices));
        return 0;
    }
    auto* table = reinterpret_cast<uint32_t*>(
        ZeImageFixRelative(image, reinterpret_cast<uint32_t*>(&record->shapes), count * 4, "blend shape table"));
    ZeImageFixRelative(image, reinterpret_cast<uint32_t*>(&record->shapeWords), count * 4, "blend shape words");
    ZeImageFixRelative(image, reinterpret_cast<uint32_t*>(&record->deltas), count * vertices * 12, "blend deltas");
    // The shapes lie inside the deltas just claimed.
    image->claiming = false;
    for (int64_t i = 0; table && i < count && image->ok; ++i)
        ZeImageFixRelative(image, &table[i], vertices * 12, "blend shape");
    image->claiming = true;
    // The value from the file means nothing at run time; 0 says that no device object has been
    // made for these shapes.
    record->deviceObject = 0;
    return image->ok;
}

int ZeImageFixSkin(ZeImageSpan* image, ZeGeom* geometry) {
    // Done in two steps because the size depends on the record: the fixed part must be known to
    // lie inside the image before boneCount is read, and only then can the 2 bytes per bone after
    // it be checked.
    const ZeGeomSkin* skin = ZeImageFix(image, &geometry->skin, sizeof(ZeGeomSkin), "skin");
    if (!image->ok || !skin) return image->ok;
    if (!ZeImageHas(image, skin, sizeof(ZeGeomSkin) + 2 * uint64_t(skin->boneCount))) {
        ZeImageFail(image, "%s - a skin of %d bones runs past the image", image->what, skin->boneCount);
        geometry->skin = nullptr;
        return 0;
    }
    return 1;
}

// Walks the clips of an animation library down through nodes and channel sets to the curves,
// fixing slots on the way. Clips, nodes and sets may be shared, and one met before is skipped.
// Where a test pairs a first visit of 0 with ok being false, it is because 0 alone may just mean a
// record already seen.
int ZeImageFixAnimLibrary(ZeImageSpan* image, ZePtr32<ZeAnim>* table, int count) {
    // No other record may lie over the table: a curve table there would overwrite the clip references.
    if (count > 0 && (!ZeImageClaim(image, table, uint64_t(count) * 4, "animation library") ||
                      (!ZeImageFirstVisit(image, table, ZE_IMAGE_ANIM_LIBRARY) && !image->ok)))
        return 0;
    for (int a = 0; a < count && image->ok; ++a) {
        ZeAnim* clip = ZeImageFix(image, &table[a], sizeof(ZeAnim), "animation");
        if (!clip || !ZeImageFirstVisit(image, clip, ZE_IMAGE_CLIP)) continue;
        if (clip->nodeCount < 0) {
            ZeImageFail(image, "%s - an animation of %d nodes", image->what, clip->nodeCount);
            break;
        }
        ZeImageFix(image, &clip->name, 1, "animation name");
        ZePtr32<ZeAnimNode>* nodes = ZeImageFixArray(image, &clip->nodes, clip->nodeCount, 4, "animation nodes");
        if (nodes && clip->nodeCount > 0) ZeImageFirstVisit(image, nodes, ZE_IMAGE_ANIM_NODE_TABLE);
        for (int n = 0; nodes && n < clip->nodeCount && image->ok; ++n) {
            ZeAnimNode* node = ZeImageFix(image, &nodes[n], sizeof(ZeAnimNode), "animation node");
            if (!node || !ZeImageFirstVisit(image, node, ZE_IMAGE_ANIM_NODE)) continue;
            if (node->setCount < 0) {
                ZeImageFail(image, "%s - an animation node of %d channel sets", image->what, node->setCount);
                break;
            }
            ZePtr32<ZeAnimChannelSet>* sets =
                ZeImageFixArray(image, &node->sets, node->setCount, 4, "animation channel sets");
            if (sets && node->setCount > 0) ZeImageFirstVisit(image, sets, ZE_IMAGE_CHANNEL_SET_TABLE);
            // Key data and curve headers run to the image's end at most; each is checked as it is used.
            auto* keys = reinterpret_cast<uint8_t*>(ZeImageFix(image, &node->keys, 0, "animation keys"));
            auto* headers = reinterpret_cast<uint8_t*>(ZeImageFix(image, &node->curves, 0, "animation curve headers"));
            // Counted up again below, where it also serves as the index of the node's next unused
            // curve header. The value from the file must not survive, or the first header would be
            // looked for in the wrong place.
            node->animatedCount = 0;
            for (int s = 0; sets && s < node->setCount && image->ok; ++s) {
                ZeAnimChannelSet* set = ZeImageFix(image, &sets[s], sizeof(ZeAnimChannelSet), "animation channel set");
                if (!set || !ZeImageFirstVisit(image, set, ZE_IMAGE_CHANNEL_SET)) continue;
                float* values = ZeImageFixArray(image, &set->values, set->count, 4, "channel values");
                ZePtr32<ZeAnimCurve>* curves =
                    ZeImageFix(image, &set->curves, uint64_t(set->count) * 4, "channel curves");
                // An empty array's address may be anything's; only a filled one is a record.
                if (values && set->count > 0) ZeImageFirstVisit(image, values, ZE_IMAGE_CHANNEL_VALUES);
                if (curves && set->count > 0) ZeImageFirstVisit(image, curves, ZE_IMAGE_CURVE_TABLE);
                if (!image->ok) break;
                for (int v = 0; values && v < set->count && image->ok; ++v) {
                    // Only channels holding this marker value have a curve; the others keep their
                    // constant value and use up no header. The headers and keys of a node are
                    // packed in the order in which its animated channels are met, so the order of
                    // these loops is part of the format.
                    if (values[v] != ZE_ANIM_ANIMATED) continue;
                    if (!curves || !headers || !keys) {
                        ZeImageFail(image, "%s - an animated channel without curves or keys", image->what);
                        break;
                    }
                    auto* header = reinterpret_cast<ZeAnimCurve*>(
                        Checked(image, headers + 16 * int64_t(node->animatedCount), 16, 4, "curve header"));
                    // The header is written below: it must be a record of its own, sharing no word with another.
                    if (!header || (!ZeImageFirstVisit(image, header, ZE_IMAGE_CURVE_HEADER) && !image->ok) ||
                        !ZeImageClaim(image, header, 16, "curve header"))
                        break;
                    // A negative count is caught before it is converted to an unsigned size. If
                    // Checked is what fails, it has already reported, and the message below stays
                    // silent.
                    if (header->count < 0 || !Checked(image, keys, uint64_t(header->count) * 16, 4, "curve keys")) {
                        ZeImageFail(image, "%s - a curve of %d keys", image->what, header->count);
                        break;
                    }
                    // The slot is written from the running position, whatever it held. If a node's
                    // first two curves have 3 and 5 keys, the first takes the header at 0 and keys
                    // at 0, the second the header at 16 and keys at 48, and the next keys would
                    // start at 128.
                    curves[v] = header;
                    header->keys = reinterpret_cast<ZeAnimKey*>(keys);
                    keys += 16 * int64_t(header->count);
                    ++node->animatedCount;
                }
            }
        }
    }
    return image->ok;
}

// Checks the portal data and turns the indices stored in its reference fields into references. It
// must run once per set: afterwards those fields no longer hold indices, and a second run would
// misread them. A failure part way leaves the portals and rooms before it converted. Negative
// counts are treated as 0.
int ZeImageCheckPortals(ZeGScnPortalSet* set, int instanceCount, const char* what) {
    const int a = set->portalCount > 0 ? set->portalCount : 0;
    const int b = set->roomCount > 0 ? set->roomCount : 0;
    const int c = set->instanceIndexCount > 0 ? set->instanceIndexCount : 0;
    const int d = set->recordCount > 0 ? set->recordCount : 0;
    const int e = set->vertexCount > 0 ? set->vertexCount : 0;
    const int f = set->portalIndexCount > 0 ? set->portalIndexCount : 0;
    ZePortal* portals = set->portals.get();
    ZePortalRoom* rooms = set->rooms.get();
    int16_t* instances = set->instanceIndices.get();
    int16_t* portalIndices = set->portalIndices.get();
    if ((a && !portals) || (b && !rooms) || (c && !instances) || (d && !set->records) || (e && !set->vertices) ||
        (f && !portalIndices)) {
        ZE_ERROR("%s - portal data: an array of a positive count is missing", what);
        return 0;
    }
    // The two index lists are checked whole first, so the rooms' slices of them need only a range
    // test further down.
    for (int i = 0; i < c; ++i) {
        if (instances[i] < 0 || instances[i] >= instanceCount) {
            ZE_ERROR("%s - portal data: instance index %d of %d instances", what, instances[i], instanceCount);
            return 0;
        }
    }
    for (int i = 0; i < f; ++i) {
        if (portalIndices[i] < 0 || portalIndices[i] >= a) {
            ZE_ERROR("%s - portal data: portal index %d of %d portals", what, portalIndices[i], a);
            return 0;
        }
    }
    for (int i = 0; i < a; ++i) {
        ZePortal& portal = portals[i];
        // On entry the reference field holds an index into the vertices. With 10 vertices, an
        // index of 6 and a count of 4 just fits and a count of 5 does not. An index of 10 passes
        // only with a count of 0 and becomes null. A room number may be -1, but not lower.
        const uint32_t first = portal.vertices.offset();
        if (portal.vertexCount < 0 || first > uint32_t(e) || portal.vertexCount > e - int64_t(first) ||
            portal.firstRoom < -1 || portal.firstRoom >= b || portal.secondRoom < -1 || portal.secondRoom >= b) {
            ZE_ERROR("%s - portal %d: vertices %u + %d of %d, rooms %d and %d of %d", what, i, first,
                     portal.vertexCount, e, portal.firstRoom, portal.secondRoom, b);
            return 0;
        }
        portal.vertices = first < uint32_t(e) ? &set->vertices.get()[first] : nullptr;
    }
    for (int i = 0; i < b; ++i) {
        ZePortalRoom& room = rooms[i];
        // Three indices are read before any is replaced. The record index must name an existing
        // record even when the room has no planes, except that 0 is accepted when the set has no
        // records at all.
        const uint32_t ci = room.instances.offset(), di = room.record.offset(), fi = room.portals.offset();
        // The portal walk reads the room's planes, planeCount records from its record on: they must lie in D.
        if (room.instanceCount < 0 || ci > uint32_t(c) || room.instanceCount > c - int64_t(ci) || fi > uint32_t(f) ||
            room.portalCount > f - int64_t(fi) || (di >= uint32_t(d) && !(d == 0 && di == 0)) ||
            (room.planeCount > 0 && (di >= uint32_t(d) || room.planeCount > d - int64_t(di)))) {
            ZE_ERROR("%s - room %d: instances %u + %d of %d, planes %u + %d of %d, portals %u + %d of %d", what, i, ci,
                     room.instanceCount, c, di, room.planeCount, d, fi, room.portalCount, f);
            return 0;
        }
        room.instances = ci < uint32_t(c) ? &instances[ci] : nullptr;
        // Each record takes 16 units of the records pointer, so record 3 starts at 48.
        room.record = di < uint32_t(d) ? set->records.get() + 16 * di : nullptr;
        room.portals = fi < uint32_t(f) ? &portalIndices[fi] : nullptr;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Device buffers and textures.

uint32_t ZeLoadVertexBuffer(const void* bytes, int size, unsigned usage, const char* what) {
    // A size of 0 or less gives handle 0 without a message, while the failures below report. A
    // caller that treats 0 as an error has to know that it asked for something.
    if (size <= 0) return 0;
    IDirect3DVertexBuffer9* buffer = nullptr;
    // Direct3D keeps a system-memory copy of a managed buffer and restores it after a device
    // reset, so the contents need not be filled in again. The vertex format is given as 0, which
    // leaves the layout to whoever draws from the buffer.
    if (FAILED(d3dCreateVertexBuffer(static_cast<UINT>(size), usage, 0, D3DPOOL_MANAGED, &buffer, nullptr)) ||
        !buffer) {
        ZE_ERROR("%s - a vertex buffer of %d bytes could not be made", what, size);
        return 0;
    }
    void* data = nullptr;
    // Filled whole below: the lock need not read the buffer's old contents.
    if (FAILED(d3dLockVertexBufferRange(buffer, 0, static_cast<UINT>(size), &data, D3DLOCK_DISCARD)) || !data) {
        ZE_ERROR("%s - a vertex buffer of %d bytes could not be locked", what, size);
        buffer->Release();
        return 0;
    }
    memcpy(data, bytes, static_cast<size_t>(size));
    d3dUnlockVertexBuffer(buffer);
    const uint32_t handle = ZeGeomDeviceObjectAdd(buffer);
    if (!handle) ZE_ERROR("%s - no room for a vertex buffer in the geometry device-object table", what);
    return handle;
}

uint32_t ZeLoadIndexBuffer(const void* bytes, int size, unsigned usage, const char* what) {
    // Same result rules as for vertices: the object is made and filled first, then entered into
    // the geometry table, whose handle is returned.
    IDirect3DIndexBuffer9* buffer = ZeLoadIndexBufferObject(bytes, size, usage, what);
    if (!buffer) return 0;
    const uint32_t handle = ZeGeomDeviceObjectAdd(buffer);
    if (!handle) ZE_ERROR("%s - no room for an index buffer in the geometry device-object table", what);
    return handle;
}

// Gives the buffer object itself rather than a table handle, so the caller owns its reference and
// must release it. The format is fixed to 16-bit indices, and the size is in bytes, two per index.
IDirect3DIndexBuffer9* ZeLoadIndexBufferObject(const void* bytes, int size, unsigned usage, const char* what) {
    if (size <= 0) return nullptr;
    IDirect3DIndexBuffer9* buffer = nullptr;
    if (FAILED(
            d3dCreateIndexBuffer(static_cast<UINT>(size), usage, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr)) ||
        !buffer) {
        ZE_ERROR("%s - an index buffer of %d bytes could not be made", what, size);
        return nullptr;
    }
    void* data = nullptr;
    // Filled whole below: the lock need not read the buffer's old contents.
    if (FAILED(d3dLockIndexBufferRange(buffer, 0, static_cast<UINT>(size), &data, D3DLOCK_DISCARD)) || !data) {
        ZE_ERROR("%s - an index buffer of %d bytes could not be locked", what, size);
        buffer->Release();
        return nullptr;
    }
    memcpy(data, bytes, static_cast<size_t>(size));
    d3dUnlockIndexBuffer(buffer);
    return buffer;
}

// Makes the textures of a block: three header words (data offset, data size, entry count), 20-byte
// entries, then the data. The ids are written over the entries, so the returned array lives in the
// block and the block can be read only once. On failure the count is -1 and the result null; an
// empty block gives a count of 0 and a non-null array.
int32_t* ZeLoadTextureBlock(uint8_t* block, uint8_t* end, int* count, const char* what) {
    *count = -1;
    const int64_t room = end - block;
    if (room < 12 || (reinterpret_cast<uintptr_t>(block) & 3)) {
        ZE_ERROR("%s - the texture block is cut short or misaligned", what);
        return nullptr;
    }
    int32_t header[3];
    memcpy(header, block, 12);
    const int64_t n = header[2], total = header[1], dataOffset = header[0];
    // The entry count is bounded first, then the data, which may not begin before the entries end.
    // That also keeps the ids written over the entries away from the texture data. The sums are
    // done in 64 bits, so large header values cannot wrap.
    if (n < 0 || 12 + 20 * n > room || total < 0 || dataOffset < 12 + 20 * n || dataOffset > room ||
        total > room - dataOffset) {
        ZE_ERROR("%s - the texture block's %lld entries or %lld data bytes at %lld do not fit its %lld bytes", what,
                 static_cast<long long>(n), static_cast<long long>(total), static_cast<long long>(dataOffset),
                 static_cast<long long>(room));
        return nullptr;
    }
    uint8_t* entries = block + 12;
    uint8_t* data = block + dataOffset;
    auto entryOffset = [&](int64_t j) {
        int32_t value;
        memcpy(&value, entries + 20 * j + 16, 4);
        return static_cast<int64_t>(value);
    };
    // An entry stores only where its texture starts; it ends where the next one starts, and the
    // last at the data's end. Offsets 0 and 128 with 300 data bytes give textures of 128 and 172
    // bytes. All are checked before the first texture is made, so a bad table leaves nothing to
    // delete.
    for (int64_t j = 0; j < n; ++j) {
        const int64_t from = entryOffset(j), to = j + 1 < n ? entryOffset(j + 1) : total;
        if (from < 0 || to > total || to <= from) {
            ZE_ERROR("%s - texture %lld runs from %lld to %lld of %lld data bytes", what, static_cast<long long>(j),
                     static_cast<long long>(from), static_cast<long long>(to), static_cast<long long>(total));
            return nullptr;
        }
    }
    auto* ids = reinterpret_cast<int32_t*>(entries);
    for (int64_t j = 0; j < n; ++j) {
        // Reading offsets while writing ids into the same bytes works because the ids fall behind:
        // id j ends at byte 16 + 4j of the block, while the next offset to be read is at 48 + 20j.
        const int64_t from = entryOffset(j), to = j + 1 < n ? entryOffset(j + 1) : total;
        const int tid = ZeTexLoadDDSMemory(data + from, static_cast<int>(to - from), D3DFMT_A8R8G8B8);
        if (!tid) {
            ZE_ERROR("%s - texture %lld could not be made", what, static_cast<long long>(j));
            // Only the j textures made so far have ids; the entries after them still hold file
            // data and must not be taken for textures.
            ZeLoadDeleteTextures(ids, static_cast<int>(j));
            return nullptr;
        }
        ids[j] = tid;
    }
    *count = static_cast<int>(n);
    return ids;
}

void ZeLoadDeleteTextures(int32_t* ids, int count) {
    for (int i = 0; ids && i < count; ++i) {
        if (ids[i] > 0) ZeTexDelete(ids[i]);
        // Cleared so that a second call on the same array deletes nothing.
        ids[i] = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Materials.

int ZeLoadMaterialsApart(const ZePtr32<ZeMtl>* table, int count, const char* what) {
    // After sorting, comparing neighbours is enough: if any two records overlap, some adjacent
    // pair does as well. A record listed twice has a distance of 0 and is refused too. Null
    // entries are left out.
    std::vector<uintptr_t> starts;
    for (int i = 0; table && i < count; ++i)
        if (table[i]) starts.push_back(reinterpret_cast<uintptr_t>(table[i].get()));
    std::sort(starts.begin(), starts.end());
    for (size_t i = 1; i < starts.size(); ++i) {
        if (starts[i] - starts[i - 1] < sizeof(ZeMtl)) {
            ZE_ERROR("%s - two material records share bytes", what);
            return 0;
        }
    }
    return 1;
}

// Links count from 1, so link 3 is table[2], while 0 and -1 both stand for no material. Null is
// also the result of a link out of range, which only the message tells apart.
ZeMtl* ZeLoadMaterialLink(uint32_t link, ZePtr32<ZeMtl>* table, int count, const char* what) {
    const int32_t value = static_cast<int32_t>(link);
    if (value == -1 || value == 0) return nullptr;
    if (value < 1 || value > count) {
        ZE_ERROR("%s - material link %d names no material of the %d", what, value, count);
        return nullptr;
    }
    return table[value - 1].get();
}

int ZeLoadLinkMaterials(ZePtr32<ZeMtl>* table, int count, int32_t* textures, int textureCount, const char* what) {
    for (int i = 0; i < count; ++i) {
        // The bit 0x8000 marks a texture of the owner's array, with its index in the low 15 bits:
        // 0x8003 is texture 3. A tid of -1 has that bit as well and so is excluded first. All
        // materials are checked before any is relinked, so a failure leaves none half linked.
        const ZeMtl* material = table[i].get();
        if (material && material->tid != -1 && (material->tid & 0x8000) &&
            (material->tid & 0x7FFF) >= (textures ? textureCount : 0)) {
            ZE_ERROR("%s - material %d uses texture %d of the %d the owner has", what, i, material->tid & 0x7FFF,
                     textures ? textureCount : 0);
            return 0;
        }
    }
    for (int i = 0; i < count; ++i) {
        ZeMtl* material = table[i].get();
        if (!material) continue;
        // The layer is saved and put back around ZeMtlRelink, so the link holds whatever the
        // relink does to that field. The texture array is set before the call, and since the
        // material keeps the pointer, the array must outlive it.
        const ZePtr32<ZeMtl> link = material->layer;
        material->sceneTextures = textures;
        ZeMtlRelink(material, 0);
        material->layer = link;
    }
    return 1;
}

// Undoes the linking for the render planes. It reads the records through the table, so it must run
// before their memory is given up.
void ZeLoadUnlinkMaterials(ZePtr32<ZeMtl>* table, int count) {
    for (int i = 0; table && i < count; ++i)
        if (ZeMtl* material = table[i].get()) ZeMtlRemoveFromRenderPlane(material);
}

// ---------------------------------------------------------------------------------------------------
// Geometry.

namespace {

#if defined(__SSE2__)
// Unsigned 16-bit order as signed order with the top bit flipped (SSE2 compares signed words).
__m128i Flip() { return _mm_set1_epi16(int16_t(0x8000)); }

// The largest of eight flipped words, unflipped.
uint16_t LargestFlipped(__m128i high) {
    // Each step folds the upper half of what is left onto the lower: eight words to four, to two,
    // to one. The result ends in word 0.
    high = _mm_max_epi16(high, _mm_srli_si128(high, 8));
    high = _mm_max_epi16(high, _mm_srli_si128(high, 4));
    high = _mm_max_epi16(high, _mm_srli_si128(high, 2));
    return static_cast<uint16_t>(_mm_extract_epi16(high, 0) ^ 0x8000);
}
#endif

// The largest of count indices and, with kSmallest, the smallest too (else 0).
template <bool kSmallest>
ZeIndexBounds IndexBounds(const uint16_t* indices, int64_t count) {
    // These start values are the neutral ones, so no indices at all give 65535 and 0 with
    // kSmallest and 0 and 0 without.
    uint16_t smallest = kSmallest ? 0xFFFF : 0, largest = 0;
    int64_t i = 0;
#if defined(__SSE2__)
    if (count >= 8) {
        // The same neutral values in flipped form: 0x7FFF stands for 0xFFFF and 0x8000 for 0.
        __m128i low = _mm_set1_epi16(0x7FFF), high = Flip();
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), Flip());
            if constexpr (kSmallest) low = _mm_min_epi16(low, v);
            high = _mm_max_epi16(high, v);
        }
        if constexpr (kSmallest) {
            low = _mm_min_epi16(low, _mm_srli_si128(low, 8));
            low = _mm_min_epi16(low, _mm_srli_si128(low, 4));
            low = _mm_min_epi16(low, _mm_srli_si128(low, 2));
            smallest = static_cast<uint16_t>(_mm_extract_epi16(low, 0) ^ 0x8000);
        }
        largest = LargestFlipped(high);
    }
#endif
    // Takes what the vectors left over: of 20 indices, 16 go through the loop above and 4 through
    // this one. Fewer than 8 are handled here alone.
    for (; i < count; ++i) {
        if constexpr (kSmallest) smallest = indices[i] < smallest ? indices[i] : smallest;
        largest = indices[i] > largest ? indices[i] : largest;
    }
    return {smallest, largest};
}

}  // namespace

ZeIndexBounds ZeLoadIndexBounds(const uint16_t* indices, int64_t count) { return IndexBounds<true>(indices, count); }

// Copies and finds the largest index in one pass. The value is taken from the source, and the
// destination is only written, so it may be memory that is slow or not meant to be read. Neither
// pointer needs 16-byte alignment. An empty run gives 0, the same as a run of zeros.
uint16_t ZeLoadCopyIndices(uint16_t* to, const uint16_t* from, int64_t count) {
    uint16_t largest = 0;
    int64_t i = 0;
#if defined(__SSE2__)
    if (count >= 8) {
        __m128i high = Flip();
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
            high = _mm_max_epi16(high, _mm_xor_si128(v, Flip()));
        }
        largest = LargestFlipped(high);
    }
#endif
    for (; i < count; ++i) {
        to[i] = from[i];
        largest = from[i] > largest ? from[i] : largest;
    }
    return largest;
}

// Gives a geometry its buffer handles and prepares its blocks for drawing: device primitive type,
// primitive count, and a check that each block stays inside the buffers. The handles are stored
// before the checks, so they are set even when the result is 0.
int ZeLoadGeometryBuffers(ZeGeom* geometry, const ZeLoadBuffers* buffers, const char* what) {
    geometry->vertexBuffer = buffers->vertexBuffer;
    geometry->indexBuffer = buffers->indexBuffer;
    const int stride = ZeVtxStride(geometry->vertexType);
    if (stride <= 0) {
        ZE_ERROR("%s - a geometry of vertex type %d", what, geometry->vertexType);
        return 0;
    }
    for (ZePrim* block = geometry->prims.get(); block; block = block->next.get()) {
        const int count = block->indexCount;
        const D3DPRIMITIVETYPE type = ZedxFw_GetD3DPrimType(block->kind);
        block->d3dType = type;
        // An empty block is reported but does not fail the geometry; it just draws no primitives,
        // and its ranges are not checked.
        if (count == 0) {
            ZE_ERROR("cnt=0");
            block->primitiveCount = 0;
            continue;
        }
        block->primitiveCount = type == D3DPT_TRIANGLESTRIP  ? count - 2
                                : type == D3DPT_TRIANGLELIST ? count / 3
                                                             : count;
        // A strip of 10 indices has 8 triangles and a list of 10 has 3, the odd index being
        // dropped. A strip of a single index would come out as -1, hence the floor at 0.
        if (block->primitiveCount < 0) block->primitiveCount = 0;
        // Indices count from firstVertex, so the vertices used start at first + low. With first
        // 100, low 20, 50 vertices and a stride of 32, the buffer must hold 170 x 32 = 5440 bytes.
        const int64_t first = block->firstVertex, low = block->minIndex, span = block->vertexCount;
        const int64_t start = block->startIndex;
        // The vertices [first + low, + span) lie in the buffer's whole vertices: (first + low + span) x stride
        // bytes fit it (a product, not a quotient per block).
        if (first < 0 || low < 0 || span < 0 || (first + low + span) * stride > buffers->vertexBytes || start < 0 ||
            start + count > buffers->indexCount) {
            ZE_ERROR("%s - a block drawing vertices %lld + %lld (%lld) of %lld and indices %lld + %d of %lld", what,
                     static_cast<long long>(first), static_cast<long long>(low), static_cast<long long>(span),
                     static_cast<long long>(buffers->vertexBytes / stride), static_cast<long long>(start), count,
                     static_cast<long long>(buffers->indexCount));
            return 0;
        }
        // Without a copy of the indices only the ranges above are checked, not the values
        // themselves.
        if (buffers->indices) {
            // Blocks drawn from their first vertex on (the usual) need only the largest index.
            const uint16_t* indices = buffers->indices + start;
            const ZeIndexBounds bounds =
                low == 0 ? IndexBounds<false>(indices, count) : IndexBounds<true>(indices, count);
            // The allowed values run from low up to, but not including, low + span. In the cheaper
            // case the smallest is returned as 0 and low is 0 too, so the first test cannot fail
            // there.
            if (bounds.smallest < low || bounds.largest >= low + span) {
                const int index = bounds.smallest < low ? bounds.smallest : bounds.largest;
                ZE_ERROR("%s - index %d lies outside its block's vertices %lld to %lld", what, index,
                         static_cast<long long>(low), static_cast<long long>(low + span - 1));
                return 0;
            }
        }
    }
    return 1;
}

void ZeLoadObjectTangents(ZeGobj* object, int flag) {
    // The kind is tested before geoms is touched: only objects of kind 0 are read as holding a
    // geometry list.
    if (!object || object->kind != 0 || !ZeWin32GetRenderOption(4)) return;
    for (ZeGeom* g = object->geoms.get(); g; g = g->next.get())
        if (ZeLoadWantsTangents(g)) ZeXScnBuildTangents(g, flag);
}

void ZeLoadReleaseObject(ZeGobj* object) {
    if (!object || object->kind != 0) return;
    for (ZeGeom* g = object->geoms.get(); g; g = g->next.get()) {
        ZeGeomDeviceObjectRelease(g->deviceObject);
        g->deviceObject = 0;
        if (ZeGeomBlendShapes* shapes = g->blendShapes.get()) {
            ZeGeomDeviceObjectRelease(shapes->deviceObject);
            shapes->deviceObject = 0;
        }
        // The vertex and index buffer handles are only forgotten here, not released, unlike the
        // device objects above. They came from the caller's ZeLoadBuffers.
        g->vertexBuffer = 0;
        g->indexBuffer = 0;
    }
}

// ---------------------------------------------------------------------------------------------------
// Texture-animation sets and names.

int ZeLoadTexAnimSet(ZeTexAnimSet* set, int16_t* ids, ZeMtl* material, char* name, char* script, int textureCount,
                     uint8_t** cursor, uint8_t* end, const char* what) {
    for (int i = 0; i < set->count; ++i) {
        // The mask lets an id that already carries the flag be checked again, so a repeated call
        // gives the same ids. A negative texture count turns the check off.
        if (textureCount >= 0 && (ids[i] & 0x7FFF) >= textureCount) {
            ZE_ERROR("%s - texture-animation set \"%s\" uses texture %d of %d", what, name ? name : "", ids[i] & 0x7FFF,
                     textureCount);
            return 0;
        }
        // The same flag as in a material's tid: the id is then an index into the owner's textures
        // rather than a texture of its own.
        ids[i] = static_cast<int16_t>(ids[i] | 0x8000);
    }
    set->next = nullptr;
    set->prev = nullptr;
    set->ids = set->count ? ids : nullptr;
    set->flags &= ~1u;
    set->programOrMaterial = material;
    set->name = name;
    set->scriptNameOrSpare = script;
    // Kept null until the instance exists, so a set that fails below does not carry a stale
    // pointer from the file.
    set->instance = nullptr;
    // A missing script only warns: the instance is then made with a null program and loading goes
    // on.
    ZeTexAnimProgram* program = script ? ZeTexAnimProgramFind(script) : nullptr;
    if (!program) ZE_WARNING("%s - no texture-animation script \"%s\" is loaded", what, script ? script : "");
    if (cursor) {
        // Rounds the scene buffer's cursor up to 16 bytes, so 0x1004 becomes 0x1010. The cursor is
        // moved only when the aligned address is still within the buffer. With a null cursor this
        // step is skipped and the instance is made without one.
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
        if (aligned > reinterpret_cast<uintptr_t>(end)) {
            ZE_ERROR("ZeGScnBufferAllocAligned failed, scene buffer overrun. ");
            return 0;
        }
        *cursor = reinterpret_cast<uint8_t*>(aligned);
    }
    ZeTexAnimInstance* instance =
        ZeTexAnimInstanceNew(cursor, end, program, set->count ? ids : nullptr, set->count, material);
    if (!instance) return 0;
    set->instance = instance;
    return 1;
}

// Links the records, which lie next to each other in one array, into a list and registers it
// through its first record. It must follow ZeLoadTexAnimSet for all of them, as that function
// clears both links.
void ZeLoadTexAnimChain(ZeTexAnimSet* records, int count) {
    for (int i = 0; i < count; ++i) {
        records[i].prev = i > 0 ? &records[i - 1] : nullptr;
        records[i].next = i + 1 < count ? &records[i + 1] : nullptr;
    }
    if (count > 0) ZeTexAnimRegister(records);
}

void ZeLoadTexAnimRelease(ZeTexAnimSet* records, int count, int registered) {
    if (!records || count <= 0) return;
    // Taken off the register before any set is freed, so the registered list does not lead to
    // freed instances. The flag has to say whether ZeLoadTexAnimChain was reached, since a load
    // that failed earlier has sets to free but nothing registered.
    if (registered) ZeTexAnimUnregister(records);
    for (int i = 0; i < count; ++i) ZeTexAnimSetFree(&records[i]);
}

char* ZeLoadName(char* table, int size, uint32_t offset, const char* what) {
    // The offset is bounded before memchr uses it for the remaining length. In a table of 10
    // bytes, offset 8 leaves 2 bytes, one of which must be the terminating 0. The returned pointer
    // leads into the table, so it is valid only as long as the table is.
    if (!table || size <= 0 || offset >= static_cast<uint32_t>(size) ||
        !memchr(table + offset, 0, static_cast<size_t>(size) - offset)) {
        ZE_ERROR("%s - name offset %u does not name a string of the %d-byte name table", what, offset, size);
        return nullptr;
    }
    return table + offset;
}
