#include "excel_generator.h"

#include <gtest/gtest.h>

#include <limits>

namespace bordereau {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct LabelCase {
    double rate;
    const char* label;
};

// The workbooks of the readback test cover the finite rates against an independent
// rounding; the rates that no workbook can carry (their TVA amount is not finite) are here.
const LabelCase kLabels[] = {
    {0.2, "TVA (20%)"},     {0.0, "TVA (0%)"},
    {0.055, "TVA (6%)"},    {0.125, "TVA (12%)"},
    {0.545, "TVA (55%)"},   {-0.2, "TVA (-20%)"},
    {-0.004, "TVA (-0%)"},  {kInf, "TVA (inf%)"},
    {-kInf, "TVA (-inf%)"}, {std::numeric_limits<double>::quiet_NaN(), "TVA (nan%)"},
};

TEST(TvaLabel, RoundsThePercentageTiesToEven) {
    for (const LabelCase& c : kLabels) {
        EXPECT_EQ(tva_label(c.rate), c.label) << "rate " << c.rate;
    }
}

} // namespace
} // namespace bordereau
