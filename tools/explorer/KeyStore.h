// The keys of the states an exploration has reached, each kept once and compactly: the key's
// bytes in large blocks behind a length, and an open-addressing table of a hash and an id per
// key. A state is then its key's bytes and some twenty bytes, however many there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn::explorer {

class KeyStore {
public:
    using Id = std::uint32_t;

    // The key's id, and whether it was new; a new key gets the next id, from 0.
    std::pair<Id, bool> insert(std::string_view key);
    std::optional<Id> find(std::string_view key) const;
    std::size_t size() const { return mOffsets.size(); }
    // What the store holds on the heap.
    std::size_t bytes() const;

private:
    struct Slot {
        std::uint32_t hash = 0;
        Id id = 0; // empty when 0, else the id plus 1
    };

    std::size_t slotOf(std::string_view key, std::uint32_t hash) const;
    std::string_view keyAt(Id id) const;
    void grow();
    std::uint64_t store(std::string_view key);

    std::vector<Slot> mSlots;
    std::vector<std::uint64_t> mOffsets; // by id: where the key's length stands
    std::vector<std::unique_ptr<char[]>> mBlocks;
    std::size_t mUsed = 0; // of the last block
};

} // namespace tarn::explorer
