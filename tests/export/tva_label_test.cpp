#include "export/bordereau_look.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace bordereau {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct LabelCase {
    double rate;
    std::string label;
};

// The readback test checks the workbook's label for many of these rates against an
// independent rounding; the rates that no workbook can carry (their TVA amount is not
// finite) are only here.
const LabelCase kLabels[] = {
    {0.2, "TVA (20%)"},
    {0.0, "TVA (0%)"},
    {-0.0, "TVA (0%)"},
    {-0.2, "TVA (-20%)"},
    {0.055, "TVA (5.5%)"},
    {0.125, "TVA (12.5%)"},
    {0.545, "TVA (54.5%)"},
    {-0.004, "TVA (-0.4%)"},
    {1.0 / 3, "TVA (33.33%)"},
    {2.0 / 3, "TVA (66.67%)"},
    // 0.07 × 100 is 7.000000000000001, 0.05555 × 100 is 5.555000000000001.
    {0.07, "TVA (7%)"},
    {0.05555, "TVA (5.56%)"},
    // 5.545 is held just below itself; its decimal tie rounds away from zero.
    {0.05545, "TVA (5.55%)"},
    {-0.05545, "TVA (-5.55%)"},
    {0.00125, "TVA (0.13%)"},
    {-0.00125, "TVA (-0.13%)"},
    {0.00005, "TVA (0.01%)"},
    {0.00004, "TVA (0%)"},
    {-0.00004, "TVA (0%)"},
    {std::numeric_limits<double>::denorm_min(), "TVA (0%)"},
    // Rounding carries into the whole part.
    {0.09999, "TVA (10%)"},
    {0.999995, "TVA (100%)"},
    {12.3456789, "TVA (1234.57%)"},
    // Beyond 15 significant digits the label shows those digits, then zeros.
    {1e21, "TVA (1" + std::string(23, '0') + "%)"},
    {1.7e306, "TVA (17" + std::string(307, '0') + "%)"},
    {-1.234567890123456e18, "TVA (-123456789012346" + std::string(6, '0') + "%)"},
    {kInf, "TVA (inf%)"},
    {-kInf, "TVA (-inf%)"},
    {std::numeric_limits<double>::quiet_NaN(), "TVA (nan%)"},
};

TEST(TvaLabel, ShowsThePercentageWithAtMostTwoDecimals) {
    for (const LabelCase& c : kLabels) {
        EXPECT_EQ(tva_label(c.rate), c.label) << "rate " << c.rate;
    }
}

} // namespace
} // namespace bordereau
