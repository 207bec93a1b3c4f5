#include "json_values.h"
#include "model/number.h"
#include "model/price_row.h"
#include "model/totals.h"
#include "json/errors.h"
#include "json/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bordereau {
namespace {

using test::row;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Totals, RowQuantityAndPrice) {
    const struct {
        std::string name;
        JsonValue row;
        double quantity;
        double price;
    } cases[] = {
        {"absent members count as 0", row({}), 0.0, 0.0},
        {"doubles", row({{"quantite", 2.0}, {"prix_unit", 1234.5}}), 2.0, 1234.5},
        {"whole numbers", row({{"quantite", WholeNumber{"5"}}, {"prix_unit", WholeNumber{"-3"}}}),
         5.0, -3.0},
        {"texts", row({{"quantite", " 3 "}, {"prix_unit", "1_000"}}), 3.0, 1000.0},
        {"infinity text", row({{"quantite", "infinity"}}), kInf, 0.0},
        {"true and false", row({{"quantite", true}, {"prix_unit", false}}), 1.0, 0.0},
        {"other members ignored", row({{"designation", "x"}, {"note", JsonArray{}}}), 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.quantity, row_quantity(c.row));
        EXPECT_EQ(c.price, row_unit_price(c.row));
    }
}

TEST(Totals, RowAmount) {
    EXPECT_EQ(2469.0, row_amount(row({{"quantite", 2.0}, {"prix_unit", 1234.5}})));
    EXPECT_EQ(0.0, row_amount(row({{"prix_unit", 1234.5}})));
    EXPECT_EQ(0.1 * 3.0, row_amount(row({{"quantite", "0.1"}, {"prix_unit", WholeNumber{"3"}}})));
    EXPECT_TRUE(std::isnan(row_amount(row({{"quantite", "inf"}, {"prix_unit", 0.0}}))));
}

TEST(Totals, UnreadableMembersThrowNumberError) {
    const JsonValue rows[] = {
        row({{"quantite", "abc"}}),        row({{"quantite", ""}}),
        row({{"quantite", nullptr}}),      row({{"prix_unit", "20,5"}}),
        row({{"prix_unit", JsonArray{}}}), row({{"prix_unit", JsonObject{}}}),
    };
    for (const auto& r : rows) {
        EXPECT_THROW(row_amount(r), NumberError);
    }
}

TEST(Totals, TvaRate) {
    const struct {
        std::string text;
        double rate;
    } cases[] = {
        {"20", 0.2},   {"5.5", 0.055}, {"12.5", 0.125}, {" 7 ", 0.07}, {"0", 0.0},
        {"-10", -0.1}, {"150", 1.5},   {"1_00", 1.0},   {"", 0.0},     {"abc", 0.0},
        {"20,5", 0.0}, {"20%", 0.0},   {"20 %", 0.0},   {"inf", kInf}, {"-inf", -kInf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.rate, tva_rate(c.text));
    }
    EXPECT_TRUE(std::isnan(tva_rate("nan")));
}

TEST(Totals, AddsRowAmountsInOrder) {
    // 0.1 + 0.2 + 0.3 differs from 0.3 + 0.2 + 0.1 in binary: the order is observable.
    const JsonArray rows = {
        row({{"quantite", 1.0}, {"prix_unit", 0.1}}),
        row({{"quantite", 1.0}, {"prix_unit", 0.2}}),
        row({{"quantite", 1.0}, {"prix_unit", 0.3}}),
    };
    const Totals totals = compute_totals(RowList(rows), 0.2);
    const double ht = ((0.0 + 0.1) + 0.2) + 0.3;
    EXPECT_EQ(ht, totals.ht);
    EXPECT_NE(((0.0 + 0.3) + 0.2) + 0.1, totals.ht);
    EXPECT_EQ(ht * 0.2, totals.tva);
    EXPECT_EQ(ht + ht * 0.2, totals.ttc);
}

TEST(Totals, KnownProjects) {
    const struct {
        std::string name;
        JsonArray rows;
        std::string tva;
        std::string ht, tva_amount, ttc;
    } cases[] = {
        {"one row",
         {row({{"quantite", 2.0}, {"prix_unit", 1234.5}})},
         "20",
         "2,469.00",
         "493.80",
         "2,962.80"},
        {"no rows", {}, "20", "0.00", "0.00", "0.00"},
        {"no rows, negative rate", {}, "-5", "0.00", "-0.00", "0.00"},
        {"no rows, infinite rate", {}, "inf", "0.00", "nan", "nan"},
        {"no rows, rate nan", {}, "nan", "0.00", "nan", "nan"},
        {"rate that does not read",
         {row({{"quantite", 1.0}, {"prix_unit", 100.0}})},
         "abc",
         "100.00",
         "0.00",
         "100.00"},
        {"rate 12.5",
         {row({{"quantite", 1.0}, {"prix_unit", 100.0}})},
         "12.5",
         "100.00",
         "12.50",
         "112.50"},
        {"tiny negative total",
         {row({{"quantite", 1.0}, {"prix_unit", -0.001}})},
         "0",
         "-0.00",
         "-0.00",
         "-0.00"},
        {"row without quantity",
         {row({{"prix_unit", 50.0}}), row({{"quantite", "3"}, {"prix_unit", 10.0}})},
         "20",
         "30.00",
         "6.00",
         "36.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Totals totals = compute_totals(RowList(c.rows), tva_rate(c.tva));
        EXPECT_EQ(c.ht, format_amount(totals.ht));
        EXPECT_EQ(c.tva_amount, format_amount(totals.tva));
        EXPECT_EQ(c.ttc, format_amount(totals.ttc));
    }
}

// The centime a spreadsheet shows: 15 significant digits, then halves away from zero, so
// that a rounded amount is the figure printed beside it.
TEST(Totals, RoundToCentimeRoundsThePrintedFigureHalvesAwayFromZero) {
    const struct {
        double amount;
        double rounded;
    } cases[] = {
        {0.125, 0.13},                           // a true half goes away from zero
        {-0.125, -0.13},                         //
        {2.675, 2.68},                           // held just below 2.675, shown 2.675…
        {1.005, 1.01},                           //
        {1.015, 1.02},                           //
        {0.285, 0.29},                           //
        {1234.5, 1234.5},                        //
        {-0.004, -0.0},                          //
        {0.995, 1.0},                            //
        {12345678.905, 12345678.91},             //
        {0.055, 0.06},                           //
        {1e14, 1e14},                            //
        {123456789012345.67, 123456789012346.0}, // 15 digits shown, no centimes
        {kInf, kInf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(c.rounded, round_to_centime(c.amount));
        EXPECT_EQ(std::signbit(c.rounded), std::signbit(round_to_centime(c.amount)));
    }
    EXPECT_TRUE(std::isnan(round_to_centime(std::nan(""))));
}

TEST(Totals, CentimesOptionAddsTheRoundedAmounts) {
    // 0.125 + 1000.004 + 0.125 is 1000.254, TVA 200.0508, TTC 1200.3048; rounded first, each
    // row and the TVA show amounts that add up as printed: 0.13 + 1000.00 + 0.13 = 1000.26,
    // TVA 200.05, TTC 1200.31.
    const RowList rows(JsonArray{
        row({{"quantite", 1.0}, {"prix_unit", 0.125}}),
        row({{"quantite", 2.0}, {"prix_unit", 500.002}}),
        row({{"quantite", 1.0}, {"prix_unit", 0.125}}),
    });
    const Totals rounded = compute_totals(rows, 0.2, true);
    EXPECT_EQ(0.13 + 1000.0 + 0.13, rounded.ht);
    EXPECT_EQ(200.05, rounded.tva);
    EXPECT_EQ(rounded.ht + 200.05, rounded.ttc);
    EXPECT_EQ("1,200.31", format_amount(rounded.ttc));
    const Totals exact = compute_totals(rows, 0.2, false);
    EXPECT_EQ(compute_totals(rows, 0.2).ttc, exact.ttc);
    EXPECT_EQ("1,200.30", format_amount(exact.ttc));
    EXPECT_EQ(totals_from_ht(rounded.ht, 0.2, true).tva, rounded.tva);
}

// Rounded to the centime, the unit price is rounded first, so that every printed row multiplies
// out and the printed totals add up.
TEST(Totals, CentimesRoundThePriceBeforeTheAmount) {
    const struct {
        double quantity;
        double unit_price;
        double counted;
    } cases[] = {
        {10.5, 79.375, 10.5 * 79.38}, // 833.49, where 10.5 × 79.375 would give 833.44
        {1.0, 2.675, 2.68},
        {3.0, 1.005, 3.03},
        {0.5, 2.01, 1.01}, // 1.005 as printed, away from zero
        {-2.0, 0.125, -0.26},
        {0.0, 12.5, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit_price);
        const RowAmount amount{c.quantity, c.unit_price};
        EXPECT_EQ(c.counted, counted_amount(amount, true));
        EXPECT_EQ(c.quantity * c.unit_price, counted_amount(amount, false));
        const RowList rows(JsonArray{row({{"quantite", c.quantity}, {"prix_unit", c.unit_price}})});
        const Totals totals = compute_totals(rows, 0.2, true);
        EXPECT_EQ(c.counted, totals.ht);
        EXPECT_EQ(totals.ht + totals.tva, totals.ttc);
        EXPECT_EQ(round_to_centime(totals.tva), totals.tva);
    }
}

// A mention stands for the price: the row counts 0 whatever its numbers, and is not unpriced;
// an empty mention is no mention.
TEST(Totals, MentionsCountNothingAndAreNotUnpriced) {
    const RowList rows(JsonArray{
        row({{"quantite", 2.0}, {"prix_unit", 500.0}}),
        row({{"quantite", 1.0}, {"mention", "PM"}}),
        row({{"quantite", 3.0}, {"prix_unit", 900.0}, {"mention", "Inclus"}}),
        row({{"quantite", 1.0}, {"mention", ""}}),
    });
    for (const bool centimes : {false, true}) {
        EXPECT_EQ(1000.0, compute_totals(rows, 0.2, centimes).ht);
    }
    EXPECT_EQ((std::vector<std::size_t>{3}), unpriced_rows(rows));
    EXPECT_EQ(1u, rows.unpriced_count());
    EXPECT_EQ(0.0, static_cast<double>(rows.factors(2)));
}

// Adjustments apply in order to the running total HT; the TVA is counted on the last total.
TEST(Totals, AdjustmentsApplyInOrderBeforeTheTva) {
    const struct {
        const char* name;
        double ht;
        std::vector<Adjustment> adjustments;
        bool centimes;
        std::vector<double> amounts;
        double tva;
        double ttc;
    } cases[] = {
        {"none", 1000.0, {}, false, {}, 200.0, 1200.0},
        {"prorata", 1000.0, {{"Prorata 1,5 %", 0.015}}, false, {15.0}, 203.0, 1218.0},
        {"prorata then discount on the running total",
         1000.0,
         {{"Prorata 1,5 %", 0.015}, {"Remise 10 %", -0.1}},
         false,
         {15.0, -101.5},
         182.7,
         1096.2},
        // 1 234,57 × 1,5 % = 18,51855: to the centime, 18,52, and the TVA on 1 253,09.
        {"to the centime", 1234.57, {{"Prorata", 0.015}}, true, {18.52}, 250.62, 1503.71},
        // A buyer's =-ROUND(F4*2%;2) after its prorata: 2 % of the total HT alone, rounded though
        // the project does not count to the centime.
        {"a rounded discount on the total HT alone",
         1234.57,
         {{"Prorata", 0.015}, {"Remise", -0.02, AdjustmentBase::TotalHt, true}},
         false,
         {1234.57 * 0.015, -24.69},
         (1234.57 + 1234.57 * 0.015 - 24.69) * 0.2,
         (1234.57 + 1234.57 * 0.015 - 24.69) * 1.2},
        {"an adjustment not rounded in a project counted to the centime",
         1234.57,
         {{"Prorata", 0.015, AdjustmentBase::Running, false}},
         true,
         {1234.57 * 0.015},
         250.62,
         1234.57 + 1234.57 * 0.015 + 250.62},
        {"not to the centime",
         1234.57,
         {{"Prorata", 0.015}},
         false,
         {1234.57 * 0.015},
         250.61771,
         1503.70626},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Totals totals = totals_from_ht(c.ht, 0.2, c.centimes, c.adjustments);
        EXPECT_EQ(c.ht, totals.ht);
        ASSERT_EQ(c.amounts.size(), totals.adjustments.size());
        for (std::size_t k = 0; k < c.amounts.size(); ++k) {
            EXPECT_DOUBLE_EQ(c.amounts[k], totals.adjustments[k]);
        }
        EXPECT_NEAR(c.tva, totals.tva, 1e-9);
        EXPECT_NEAR(c.ttc, totals.ttc, 1e-9);
        EXPECT_EQ(totals.adjusted_ht() + totals.tva, totals.ttc);
    }
}

TEST(Totals, ProjectTotalsUseTheRowsTheRateTheCentimesAndTheAdjustments) {
    Project project;
    project.tva = "10";
    project.options.arrondi_centime = true;
    project.ajustements = {{"Prorata", 0.015}};
    project.rows = RowList(JsonArray{row({{"quantite", 3.0}, {"prix_unit", 1.005}})});
    const Totals totals = project_totals(project);
    EXPECT_EQ(3.03, totals.ht);
    EXPECT_EQ(std::vector<double>{0.05}, totals.adjustments);
    EXPECT_NEAR(0.31, totals.tva, 1e-12);
}

TEST(Totals, LinesNameEachAdjustmentAfterTheTotalHt) {
    Totals totals = totals_from_ht(1000.0, 0.2, false, {{"Prorata 1,5 %", 0.015}});
    EXPECT_EQ((std::vector<std::string>{"Total HT :  1,000.00 MAD", "Prorata 1,5 % :  15.00 MAD",
                                        "TVA       :  203.00 MAD", "Total TTC :  1,218.00 MAD"}),
              totals_lines(totals, {{"Prorata 1,5 %", 0.015}}, "MAD"));
}

TEST(Totals, UnpricedRowsAreThePriceRowsWithoutAPrice) {
    const RowList rows(JsonArray{
        row({{"designation", "Lot"}, {"section", 1.0}}),
        row({{"quantite", 1.0}}),
        row({{"quantite", 1.0}, {"prix_unit", 3.0}}),
        row({{"quantite", 1.0}, {"prix_unit", "0"}}),
        row({{"quantite", 0.0}, {"prix_unit", 2.0}}),
        row({{"prix_unit", -0.0}}),
    });
    EXPECT_EQ((std::vector<std::size_t>{1, 3, 5}), unpriced_rows(rows));
    EXPECT_TRUE(unpriced_rows(RowList()).empty());

    std::vector<std::size_t> twelve;
    for (std::size_t i = 0; i < 12; ++i) {
        twelve.push_back(i * 2);
    }
    const struct {
        std::size_t count;
        std::vector<std::size_t> first;
        std::string warning;
    } cases[] = {
        {1, {3}, "Attention : 1 ligne sans prix (ligne 4)."},
        {3, {3, 8, 11}, "Attention : 3 lignes sans prix (lignes 4, 9, 12)."},
        {12, twelve,
         "Attention : 12 lignes sans prix (lignes 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, …)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.warning, unpriced_warning(c.count, c.first));
    }
}

TEST(Totals, AnUnreadableRowNeverEntersTheList) {
    const JsonArray rows = {
        row({{"quantite", 1.0}, {"prix_unit", 1.0}}),
        row({{"quantite", "abc"}}),
    };
    EXPECT_THROW(RowList{rows}, NumberError);
}

} // namespace
} // namespace bordereau
