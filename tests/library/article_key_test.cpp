#include "library/article_key.h"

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
        EXPECT_EQ(search_query(c.text), c.query) << c.text;
}

TEST(ResemblanceQuery, AnyWordThatSaysSomethingOfTheWork) {
    EXPECT_EQ(resemblance_query("Béton de propreté dosé à 150 kg/m³"),
              "\"150\" OR \"beton\" OR \"dose\" OR \"kg\" OR \"m3\" OR \"proprete\"");
    EXPECT_EQ(resemblance_query("de la, pour"), "");
}

} // namespace
} // namespace bordereau::library
