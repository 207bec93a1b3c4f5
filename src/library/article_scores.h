#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bordereau::library {

/// An article as a proposal weighs it against a row.
struct ScoredArticle {
    std::int64_t article = 0;
    /// Dice's coefficient over the two designations' significant words, 1 for the same text.
    double score = 0.0;
    bool same_text = false; ///< whether the two designations have one article key
    /// The shared words' rarity among the articles of the unit: of two articles scoring the
    /// same, the one sharing the rarer words says more of the row.
    double rarity = 0.0;
};

/// Every article of a library in memory, by unit, to be scored against any row: each article
/// sharing a significant word with the row is scored, however common the word.
class ArticleScores {
public:
    /// Adds the article `id` of article key `key` and unit `unite` (units meet by unit_key).
    void add(std::int64_t id, std::string key, const std::string& unite);

    /// The articles of the row's unit sharing a significant word with the row and scoring at
    /// least `floor` and within `close` of the best, best first: by score, then same text,
    /// then rarity (equal ones in no set order).
    std::vector<ScoredArticle> best(std::string_view designation, std::string_view unite,
                                    double floor, double close);

private:
    struct Unit {
        std::vector<std::int64_t> ids;
        std::vector<std::string> keys;
        std::vector<std::uint32_t> word_counts; // significant words of each article
        std::unordered_map<std::string, std::vector<std::uint32_t>> holding; // word -> articles
    };
    std::unordered_map<std::string, Unit> units_;          // by unit_key
    std::unordered_map<std::string, Unit*> spelled_units_; // by the unit as written
    // Scratch space of `best`, all zero between calls: each article's shared words and rarity.
    std::vector<std::uint32_t> shared_;
    std::vector<double> rarity_;
    std::vector<std::uint32_t> touched_;
};

} // namespace bordereau::library
