#include "model/unit_key.h"

#include <gtest/gtest.h>

namespace bordereau {
namespace {

struct UnitCase {
    const char* a;
    const char* b;
    bool same;
};

TEST(UnitKey, SpellingsOfOneUnitMeetAndOthersDoNot) {
    const UnitCase cases[] = {
        {"M3", "m3", true},   {"m³", "M3", true}, {" m³ ", "m3", true},     {"ML", "ml", true},
        {"m.l.", "ML", true}, {"M²", "m2", true}, {"Unité", "UNITE", true}, {"Ens.", "ens", true},
        {"FT", "ft", true},   {"ml", "m", false}, {"m3", "m2", false},      {"m³", "m²", false},
        {"U", "Ens", false},  {"kg", "t", false}, {"", "u", false},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(same_unit(c.a, c.b), c.same);
    }
}

TEST(UnitKey, KeepsWhatItDoesNotFoldByteForByte) {
    EXPECT_EQ(unit_key("m³"), "m3");
    EXPECT_EQ(unit_key("Œuvre"), "oeuvre");
    EXPECT_EQ(unit_key("м2"), "м2");
    EXPECT_EQ(unit_key(std::string("m\xff") + "3"), "m\xff"
                                                    "3");
}

} // namespace
} // namespace bordereau
