#include "library/article_scores.h"

#include "library/article_key.h"
#include "model/unit_key.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace bordereau::library {

void ArticleScores::add(std::int64_t id, std::string key, const std::string& unite) {
    // A library spells its units a few ways only: each is folded once.
    auto [spelled, fresh] = spelled_units_.try_emplace(unite, nullptr);
    if (fresh)
        spelled->second = &units_[unit_key(unite)];
    Unit& unit = *spelled->second;
    const auto index = static_cast<std::uint32_t>(unit.ids.size());
    const std::vector<std::string> words = significant_key_words(key);
    unit.ids.push_back(id);
    unit.keys.push_back(std::move(key));
    unit.word_counts.push_back(static_cast<std::uint32_t>(words.size()));
    for (const std::string& word : words)
        unit.holding[word].push_back(index);
}

std::vector<ScoredArticle> ArticleScores::best(std::string_view designation, std::string_view unite,
                                               double floor, double close) {
    const auto found = units_.find(unit_key(unite));
    if (found == units_.end())
        return {};
    const Unit& unit = found->second;
    const std::string key = article_key(designation);
    const std::vector<std::string> words = significant_key_words(key);
    if (shared_.size() < unit.ids.size()) {
        shared_.resize(unit.ids.size());
        rarity_.resize(unit.ids.size());
    }
    touched_.clear();
    const auto articles = static_cast<double>(unit.ids.size());
    for (const std::string& word : words) {
        const auto holding = unit.holding.find(word);
        if (holding == unit.holding.end())
            continue;
        const double rarity =
            std::log((articles + 1.0) / static_cast<double>(holding->second.size()));
        for (const std::uint32_t article : holding->second) {
            if (shared_[article]++ == 0)
                touched_.push_back(article);
            rarity_[article] += rarity;
        }
    }
    const auto row_words = static_cast<double>(words.size());
    const auto score_of = [&](std::uint32_t article) {
        return 2.0 * shared_[article] / (row_words + unit.word_counts[article]);
    };
    double top = 0.0;
    for (const std::uint32_t article : touched_)
        top = std::max(top, score_of(article));
    std::vector<ScoredArticle> scored;
    for (const std::uint32_t article : touched_) {
        const double score = score_of(article);
        if (score >= floor && score >= top - close) {
            // Only an article holding every word of the row and no other can have its text.
            const bool same_text = score == 1.0 && unit.keys[article] == key;
            scored.push_back({unit.ids[article], score, same_text, rarity_[article]});
        }
        shared_[article] = 0;
        rarity_[article] = 0.0;
    }
    std::sort(scored.begin(), scored.end(), [](const ScoredArticle& a, const ScoredArticle& b) {
        return std::tie(a.score, a.same_text, a.rarity) > std::tie(b.score, b.same_text, b.rarity);
    });
    return scored;
}

} // namespace bordereau::library
