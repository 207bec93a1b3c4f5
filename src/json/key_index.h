#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bordereau::detail {

/// Finds the members of an object being built by their keys, so that a repeated key can
/// take the place of its first occurrence: a plain search while the object is small, an
/// open-addressed hash index beyond, so that a huge object cannot make the search quadratic.
/// The members themselves stay with the caller, which gives their keys through `key_of(m)`.
class KeyIndex {
public:
    /// The number of the member whose key is `key` among the first `count`; `count` when
    /// none has it.
    template <typename KeyOf>
    std::size_t find(std::string_view key, std::size_t count, const KeyOf& key_of) const {
        if (slots_.empty()) {
            for (std::size_t m = 0; m < count; ++m)
                if (key_of(m) == key)
                    return m;
            return count;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t entry = slots_[slot];
            if (entry == 0)
                return count;
            if (key_of(entry - 1) == key)
                return entry - 1;
        }
    }

    /// Takes note of member `count - 1`, just added with a key no other member has.
    template <typename KeyOf> void added(std::size_t count, const KeyOf& key_of) {
        if (count <= kLinearSearchMax)
            return;
        if (slots_.size() < 2 * count) {
            std::size_t size = 64;
            while (size < 4 * count)
                size *= 2;
            slots_.assign(size, 0);
            for (std::size_t m = 0; m < count; ++m)
                place(m, key_of(m));
            return;
        }
        place(count - 1, key_of(count - 1));
    }

    /// Forgets every member.
    void clear() { slots_.clear(); }

private:
    static constexpr std::size_t kLinearSearchMax = 16;

    static std::uint64_t hash(std::string_view key) {
        std::uint64_t h = 0xcbf29ce484222325ULL; // FNV-1a
        for (const char c : key) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ULL;
        }
        return h;
    }

    void place(std::size_t member, std::string_view key) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = hash(key) & mask;
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(member + 1);
    }

    std::vector<std::uint32_t> slots_; // member numbers + 1; 0 marks a free slot
};

} // namespace bordereau::detail
