// Handles: the 32-bit value a stored record keeps where the original kept a pointer to a device or
// run-time object (a texture, a buffer, a shader, an open file). A handle is a slot of the owning
// module's fixed table: 0 is none; otherwise the low ZE_HANDLE_INDEX_BITS bits hold the slot number
// plus one and the high bits the slot's generation, which changes whenever the slot is released, so a
// handle kept past its object's release resolves to nothing instead of to the slot's next object.
//
//     static ZeHandleTable<TextureObject, 1024> s_textures("texture");
//     uint32_t handle = s_textures.Add(object);     // 0 (reported) when the table is full
//     TextureObject* texture = s_textures.Get(handle);  // null for 0, stale or foreign handles
//     s_textures.Release(handle);
#pragma once

#include <cstdint>

#include "engine/core/zeerror.h"

constexpr int ZE_HANDLE_INDEX_BITS = 20;
constexpr uint32_t ZE_HANDLE_INDEX_MASK = (uint32_t(1) << ZE_HANDLE_INDEX_BITS) - 1;
constexpr uint32_t ZE_HANDLE_GENERATIONS = uint32_t(1) << (32 - ZE_HANDLE_INDEX_BITS);

template <class T, uint32_t Capacity>
class ZeHandleTable {
    static_assert(Capacity >= 1 && Capacity < ZE_HANDLE_INDEX_MASK, "slot numbers must fit the index bits");

public:
    // name is used in the report of a full table.
    explicit ZeHandleTable(const char* name) : name_(name) { Clear(); }

    // Releases every slot; every handle given out so far becomes stale.
    void Clear() {
        for (uint32_t i = 0; i < Capacity; ++i) {
            slots_[i].generation = NextGeneration(slots_[i].generation);
            slots_[i].used = false;
            slots_[i].nextFree = i + 1;
        }
        firstFree_ = 0;
        count_ = 0;
    }

    // Stores value in a free slot and returns its handle; 0 after a report when the table is full.
    uint32_t Add(const T& value) {
        if (firstFree_ >= Capacity) {
            ZE_ERROR("%s table full (%u)", name_, Capacity);
            return 0;
        }
        const uint32_t index = firstFree_;
        Slot& slot = slots_[index];
        firstFree_ = slot.nextFree;
        slot.value = value;
        slot.used = true;
        ++count_;
        return slot.generation << ZE_HANDLE_INDEX_BITS | (index + 1);
    }

    // The handle's value; null for 0 and for a handle whose slot is free or has been reused.
    T* Get(uint32_t handle) {
        Slot* slot = Find(handle);
        return slot ? &slot->value : nullptr;
    }
    const T* Get(uint32_t handle) const { return const_cast<ZeHandleTable*>(this)->Get(handle); }

    // Frees the handle's slot; 0 when the handle names nothing.
    int Release(uint32_t handle) {
        Slot* slot = Find(handle);
        if (!slot) return 0;
        slot->used = false;
        slot->value = T{};
        slot->generation = NextGeneration(slot->generation);
        const uint32_t index = static_cast<uint32_t>(slot - slots_);
        slot->nextFree = firstFree_;
        firstFree_ = index;
        --count_;
        return 1;
    }

    uint32_t Count() const { return count_; }
    static constexpr uint32_t CapacityOf() { return Capacity; }

private:
    struct Slot {
        T value{};
        uint32_t generation = 0;
        uint32_t nextFree = 0;
        bool used = false;
    };

    // Generations run 1 to ZE_HANDLE_GENERATIONS - 1, so no live handle is ever 0.
    static uint32_t NextGeneration(uint32_t generation) {
        return generation + 1 < ZE_HANDLE_GENERATIONS ? generation + 1 : 1;
    }

    Slot* Find(uint32_t handle) {
        const uint32_t index = (handle & ZE_HANDLE_INDEX_MASK) - 1;
        if (handle == 0 || index >= Capacity) return nullptr;
        Slot& slot = slots_[index];
        if (!slot.used || slot.generation != handle >> ZE_HANDLE_INDEX_BITS) return nullptr;
        return &slot;
    }

    const char* name_;
    Slot slots_[Capacity];
    uint32_t firstFree_ = 0;
    uint32_t count_ = 0;
};
