/*
 * Gives each distinct byte string a dense id, counted up from 0. An insert probes the slot table
 * by hash; on reaching an empty slot it appends the key to the block storage, records the offset
 * under the next id and fills the slot. A lookup walks the same probe path without writing. Slots
 * lead to ids, ids to offsets and offsets to blocks, so growing the table moves slots and leaves
 * the key bytes where they are.
 */
#include "KeyStore.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace tarn::explorer {

namespace {

constexpr std::size_t blockBytes = std::size_t{1} << 20;
constexpr std::size_t lengthBytes = 2;
constexpr std::size_t firstSlots = 1024;

std::uint32_t hashOf(std::string_view key) {
    const std::size_t hash = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32U));
}

} // namespace

std::pair<KeyStore::Id, bool> KeyStore::insert(std::string_view key) {
    // At most half the slots taken keeps the probes short.
    if ((size() + 1) * 2 > mSlots.size()) {
        grow();
    }
    // The slot is looked up after growing, because grow() replaces the table and would leave the
    // reference dangling. With 1024 slots the 513th key triggers it: 513 * 2 exceeds 1024.
    const std::uint32_t hash = hashOf(key);
    Slot& slot = mSlots[slotOf(key, hash)];
    if (slot.id != 0) {
        return {slot.id - 1, false};
    }
    const Id id = static_cast<Id>(size());
    // A key that is too long throws here, before the slot is filled, so the table and the next id
    // stay unchanged.
    mOffsets.push_back(store(key));
    slot = Slot{hash, id + 1};
    return {id, true};
}

std::optional<KeyStore::Id> KeyStore::find(std::string_view key) const {
    if (mSlots.empty()) {
        return std::nullopt;
    }
    const Slot& slot = mSlots[slotOf(key, hashOf(key))];
    if (slot.id == 0) {
        return std::nullopt;
    }
    return slot.id - 1;
}

std::size_t KeyStore::bytes() const {
    return mSlots.capacity() * sizeof(Slot) + mOffsets.capacity() * sizeof(std::uint64_t) +
           mBlocks.capacity() * sizeof(mBlocks[0]) + mBlocks.size() * blockBytes;
}

// The key's slot, or the empty slot where it belongs.
std::size_t KeyStore::slotOf(std::string_view key, std::uint32_t hash) const {
    // The mask works as a modulo because the slot count is a power of two, 1024 doubled.
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const Slot& slot = mSlots[index];
        if (slot.id == 0 || (slot.hash == hash && keyAt(slot.id - 1) == key)) {
            return index;
        }
    }
}

std::string_view KeyStore::keyAt(Id id) const {
    const std::uint64_t offset = mOffsets[id];
    const char* at = mBlocks[offset / blockBytes].get() + offset % blockBytes;
    const std::size_t length =
        static_cast<unsigned char>(at[0]) | static_cast<std::size_t>(static_cast<unsigned char>(at[1])) << 8U;
    return {at + lengthBytes, length};
}

void KeyStore::grow() {
    std::vector<Slot> slots(mSlots.empty() ? firstSlots : mSlots.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : mSlots) {
        if (slot.id == 0) {
            continue;
        }
        std::size_t index = slot.hash & mask;
        // The keys are already distinct, so the stored hashes suffice and no key is read.
        while (slots[index].id != 0) {
            index = (index + 1) & mask;
        }
        slots[index] = slot;
    }
    mSlots = std::move(slots);
}

std::uint64_t KeyStore::store(std::string_view key) {
    const std::size_t needed = lengthBytes + key.size();
    if (key.size() > 0xffffU) {
        throw std::length_error("a state's key longer than 65535 bytes");
    }
    // A key never spans two blocks, so keyAt can return one contiguous view; the rest of the old
    // block stays unused.
    if (mBlocks.empty() || mUsed + needed > blockBytes) {
        mBlocks.push_back(std::make_unique<char[]>(blockBytes));
        mUsed = 0;
    }
    char* at = mBlocks.back().get() + mUsed;
    at[0] = static_cast<char>(key.size() & 0xffU);
    at[1] = static_cast<char>(key.size() >> 8U);
    std::memcpy(at + lengthBytes, key.data(), key.size());
    const std::uint64_t offset = (mBlocks.size() - 1) * blockBytes + mUsed;
    mUsed += needed;
    return offset;
}

} // namespace tarn::explorer
