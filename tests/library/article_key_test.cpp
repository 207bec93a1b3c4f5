#include "library/article_key.h"
#include "library/search_terms.h"

#include <gtest/gtest.h>

namespace bordereau::library {
namespace {

struct KeyCase {
    const char* text;
    const char* key;
};

TEST(ArticleKey, FoldsCaseAccentsBlanksAndEndPunctuation) {
    const KeyCase cases[] = {
        {"Béton armé pour fondations", "beton arme pour fondations"},
        {"  BÉTON   armé\tpour\nfondations. ", "beton arme pour fondations"},
        {"« Maçonnerie » —", "maconnerie"},
        {"LOT 1 — GROS ŒUVRE", "lot 1 — gros oeuvre"},
        {"m²", "m2"},
        {"M2", "m2"},
        {"Ens.", "ens"},
        {"...", ""},
        {"", ""},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(article_key(c.text), c.key) << c.text;
}

struct QueryCase {
    const char* text;
    const char* query;
};

TEST(SearchQuery, QuotesEveryWordSoThatNoTextIsSyntax) {
    const QueryCase cases[] = {
        {"beton fondation*", "\"beton\" \"fondation\"*"},
        {"Maçonnerie", "\"maconnerie\""},
        {"NEAR(a b) OR -c", "\"near\" \"a\" \"b\" \"or\" \"c\""},
        {"\"béton\" col:armé", "\"beton\" \"col\" \"arme\""},
        {"* - : ( ) \"", ""},
        {"béton* *armé", "\"beton\"* \"arme\""},
    };
    for (const QueryCase& c : cases)
        EXPECT_EQ(search_words_query(bounded_search_words(c.text)), c.query) << c.text;
}

TEST(SignificantWords, LeavesOutWordsThatSayNothingOfTheWork) {
    EXPECT_EQ(
        significant_words("Béton de propreté dosé à 150 kg/m³, y compris coffrage"),
        (std::vector<std::string>{"150", "beton", "coffrage", "dose", "kg", "m3", "proprete"}));
    EXPECT_TRUE(significant_words("de la, pour").empty());
}

} // namespace
} // namespace bordereau::library
