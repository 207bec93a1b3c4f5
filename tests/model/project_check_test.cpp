#include "model/project_file.h"
#include "model/totals.h"
#include "project_errors.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/errors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bordereau {
namespace {

const std::filesystem::path kSourceRoot = std::filesystem::path(BORDEREAU_SOURCE_ROOT);

struct Outcome {
    std::optional<std::string> error;
    std::string header;
    std::size_t rows = 0;
    std::uint64_t total_ht_bits = 0;
    std::string saved; // the project file's text, with CR LF line breaks
};

// Bit for bit, except that every NaN is the same NaN: the compiler may swap the operands
// of an addition, which picks which NaN's sign and payload the sum carries.
std::uint64_t bits_of(double d) {
    return std::isnan(d) ? 0x7FF8000000000000ULL : std::bit_cast<std::uint64_t>(d);
}

std::string header_of(const Project& p) {
    return p.project_name + "|" + p.client_name + "|" + p.date + "|" + p.currency + "|" + p.tva;
}

Outcome by_whole_read(const std::string& text) {
    Outcome out;
    try {
        const Project p = parse_project(text);
        out.header = header_of(p);
        out.rows = p.rows.size();
        out.total_ht_bits = bits_of(compute_totals(p.rows, 0.0).ht);
        out.saved = project_json(p, "\r\n");
    } catch (const ProjectError& error) {
        out.error = error.what();
    }
    return out;
}

Outcome by_streaming_check(const std::string& text) {
    Outcome out;
    try {
        const ProjectCheck c = check_project_text(text, "\r\n");
        out.header = header_of(c.header);
        out.rows = c.row_count;
        out.total_ht_bits = bits_of(c.total_ht);
        write_project_json(c, [&out](std::string_view piece) { out.saved += piece; });
    } catch (const ProjectError& error) {
        out.error = error.what();
    }
    return out;
}

void expect_same_outcome(const std::string& text) {
    SCOPED_TRACE(test::printable(text.substr(0, 200)));
    const Outcome whole = by_whole_read(text);
    const Outcome streamed = by_streaming_check(text);
    EXPECT_EQ(whole.error, streamed.error);
    EXPECT_EQ(whole.header, streamed.header);
    EXPECT_EQ(whole.rows, streamed.rows);
    EXPECT_EQ(whole.total_ht_bits, streamed.total_ht_bits);
    EXPECT_EQ(whole.saved, streamed.saved);
}

// The streaming check must refuse, total and write exactly what a whole read refuses,
// totals and saves, including where only the last of repeated "rows" members counts.
TEST(ProjectCheck, AgreesWithAWholeReadOnTrickyFiles) {
    const std::vector<std::string> cases = {
        R"({"rows": [{"quantite": 2, "prix_unit": 1234.5}, {"quantite": "3", "prix_unit": 0.1}]})",
        R"({"rows": [{"quantite": "x"}], "rows": []})",
        R"({"rows": [], "rows": [{"quantite": "x"}]})",
        R"({"rows": [{"quantite": 2, "prix_unit": 3}], "rows": 5})",
        R"({"rows": 5, "rows": [{"quantite": 2, "prix_unit": 3}]})",
        R"({"rows": [{"quantite": 2, "prix_unit": 3}], "rows": [{"quantite": 5, "prix_unit": 7}]})",
        R"({"tva": [1], "rows": [{"quantite": "x"}]})",
        R"({"rows": [{"quantite": "x"}], "tva": {"a": 1}})",
        R"({"rows": [1, {"quantite": "x"}]})",
        R"({"rows": [{"quantite": "x"}], "a": })",
        R"({"rows": [{"rows": [5], "quantite": 1, "prix_unit": 2}]})",
        R"({"x": {"rows": [5]}, "rows": []})",
        R"([{"rows": [1]}])",
        R"({"rows": [{"quantite": 1e400, "prix_unit": -1}, {"quantite": NaN}]})",
        // A number beyond doubles after some rows: the file is read twice.
        R"({"rows": [{"quantite": 2, "prix_unit": 3}, {"quantite": 1e400}], "tva": "5"})",
        R"({"rows": [{"quantite": 123456789012345678901234567890, "prix_unit": 1}]})",
        R"({"rows": [{"quantite": 1e999999999999999999999, "prix_unit": 1}]})",
        R"({"rows": [{"designation": [1]}]})",
        R"({"rows": [{"designation": "a\"b", "unite": "m", "quantite": 768.0, "unite": "kg",
            "prix_unit": 1.50, "k": 1E2, "c\u0001": -0.0, "prix_unit": 22103.57}]})",
        R"({})",
        R"({"rows": []})",
    };
    for (const std::string& text : cases)
        expect_same_outcome(text);
}

// Members named nearly as the shown ones (same length, one letter apart at either end) are
// other members: they neither count in the amount nor get checked as the shown ones.
TEST(ProjectCheck, MembersNamedNearlyAsShownOnesAreOthers) {
    const std::string rows[] = {
        R"({"quantite": 2, "prix_unix": 100, "prix_unit": 3, "xrix_unit": 100})",
        R"({"quantitE": 50, "quantite": 2, "Quantite": 9, "prix_unit": 3})",
        R"({"designatioN": [1], "quantite": 2, "Designation": {}, "prix_unit": 3})",
        R"({"unitE": [], "quantite": 2, "prix_unit": 3, "Unite": {}})",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        const std::string text = R"({"rows": [)" + row + "]}";
        EXPECT_EQ(6.0, check_project_text(text).total_ht);
        EXPECT_EQ(6.0, parse_project(text).rows.amount(0));
    }
}

TEST(ProjectCheck, AgreesWithAWholeReadOnEveryFixture) {
    std::size_t walked = 0;
    for (const char* folder :
         {"tests/model/data/broken", "tests/cli/fixtures", "tests/cli/refused", "examples"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kSourceRoot / folder)) {
            if (entry.path().extension() != ".json")
                continue;
            SCOPED_TRACE(entry.path().string());
            ++walked;
            expect_same_outcome(test::read_file(entry.path()));
        }
    }
    EXPECT_GE(walked, 100u);
}

TEST(ProjectCheck, NamesTheFileAsReadProjectDoes) {
    test::TempDir dir;
    const auto path = dir / "p.json";
    test::write_file(path, R"({"rows": [{"quantite": 1}, {"prix_unit": "abc"}]})");
    const std::string expected = test::project_error_message([&] { read_project(path); });
    EXPECT_EQ(expected, test::project_error_message([&] { check_project(path); }));
    EXPECT_NE(std::string::npos, expected.find("Ligne 2"));

    test::write_file(path, R"({"currency": "EUR", "rows": [{"quantite": 2, "prix_unit": 0.5}]})");
    const ProjectCheck check = check_project(path);
    EXPECT_EQ("EUR", check.header.currency);
    EXPECT_EQ(1u, check.row_count);
    EXPECT_EQ(1.0, check.total_ht);
}

} // namespace
} // namespace bordereau
