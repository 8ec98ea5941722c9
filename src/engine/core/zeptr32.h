// ZePtr32<T>: the 4-byte reference slot of a stored record. 0 is null; any other value is the target's
// byte offset from the engine arena's base (zearena.h), so a record keeps its stored layout on a 64-bit
// build and every target must lie in the arena. A loader's fix-up writes the slot once (from a pointer,
// or from an offset it has checked against the image); code then reads it like a pointer.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/zearena.h"

template <class T>
class ZePtr32 {
public:
    ZePtr32() = default;
    ZePtr32(std::nullptr_t) : offset_(0) {}

    // Stores null, after a report, for an address outside the arena.
    ZePtr32& operator=(T* pointer) {
        offset_ = ZeArenaOffsetOf(pointer);
        return *this;
    }
    ZePtr32& operator=(std::nullptr_t) {
        offset_ = 0;
        return *this;
    }
    static ZePtr32 FromPointer(T* pointer) {
        ZePtr32 slot;
        slot = pointer;
        return slot;
    }
    // The fix-up's form: an arena offset the caller has checked.
    static ZePtr32 FromOffset(uint32_t offset) {
        ZePtr32 slot;
        slot.offset_ = offset;
        return slot;
    }

    T* get() const { return offset_ ? Address() : nullptr; }
    // Dereferencing null is the caller's fault, as with a plain pointer: no test here, one add.
    T* operator->() const { return Address(); }
    template <class U = T>
    U& operator*() const {
        return *Address();
    }
    explicit operator bool() const { return offset_ != 0; }
    uint32_t offset() const { return offset_; }

    friend bool operator==(ZePtr32 a, ZePtr32 b) { return a.offset_ == b.offset_; }
    friend bool operator==(ZePtr32 a, std::nullptr_t) { return a.offset_ == 0; }

private:
    T* Address() const { return reinterpret_cast<T*>(ze_arenaBase + offset_); }

    uint32_t offset_;
};

static_assert(sizeof(ZePtr32<int>) == 4, "a reference slot is 4 bytes");
static_assert(std::is_trivially_copyable_v<ZePtr32<int>>, "records holding slots are copied as bytes");
static_assert(std::is_trivially_default_constructible_v<ZePtr32<int>>, "records holding slots are loaded as bytes");
