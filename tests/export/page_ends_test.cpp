#include "export/document_format.h"
#include "export/pdf_generator.h"
#include "model/price_row.h"
#include "model/project.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "json/json_value.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace bordereau {
namespace {

// The row of place `j` in one long mix: a lot every 37 rows with a chapter right under its
// title, more chapters between, and some lines of several lines of text, so that over the
// sizes every kind of row ends a page.
JsonValue mixed_row(std::size_t j) {
    if (j % 37 == 0) {
        return make_section("LOT-" + std::to_string(j), RowKind::Lot);
    }
    const std::size_t in_lot = j % 37;
    if (in_lot == 1 || (j % 9 == 5 && in_lot > 2 && in_lot < 35)) {
        return make_section("CHAP-" + std::to_string(j), RowKind::Chapter);
    }
    std::string designation = "ligne" + std::to_string(j) + " Maçonnerie en agglos";
    if (j % 13 == 2) {
        designation += " de ciment creux, hourdés au mortier bâtard, y compris chaînages, "
                       "raidisseurs, linteaux, appuis de baies et toutes sujétions de mise en "
                       "œuvre soignée";
    }
    return JsonValue(JsonObject{{"designation", designation},
                                {"unite", "m²"},
                                {"quantite", 2.5 + static_cast<double>(j % 5)},
                                {"prix_unit", 120.0 + static_cast<double>(j % 11)}});
}

// The first `size` rows of the mix, a title that would end it turned into a line, as every
// section holds a line.
Project mixed_project(std::size_t size, bool signature) {
    Project project;
    project.project_name = "Groupe scolaire";
    project.client_name = "Commune";
    project.date = "01/05/2026";
    project.options.bloc_signature = signature;
    for (std::size_t j = 0; j < size; ++j) {
        project.rows.push_back(mixed_row(j));
    }
    for (std::size_t j = size; j-- > 0 && project.rows.kind(j) != RowKind::Price;) {
        project.rows.replace(j, JsonValue(JsonObject{{"designation", "ligne" + std::to_string(j)},
                                                     {"unite", "U"},
                                                     {"quantite", 1.0},
                                                     {"prix_unit", 10.0}}));
    }
    return project;
}

std::vector<std::string> pages_of(const std::string& text) {
    std::vector<std::string> pages;
    for (std::size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos;
         start = end + 1) {
        pages.push_back(text.substr(start, end - start));
    }
    return pages;
}

// The lines of a page that show a row: a price line, a title, a subtotal or a lot of the
// récapitulatif; each trimmed.
std::vector<std::string> row_lines(const std::string& page) {
    static const std::regex row(R"(\b(ligne|LOT-|CHAP-)\d+)");
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < page.size()) {
        std::size_t end = page.find('\n', start);
        end = end == std::string::npos ? page.size() : end;
        std::string line = page.substr(start, end - start);
        if (std::regex_search(line, row)) {
            line.erase(0, line.find_first_not_of(' '));
            line.erase(line.find_last_not_of(' ') + 1);
            found.push_back(line);
        }
        start = end + 1;
    }
    return found;
}

// A title's band shows its title alone on its line.
bool is_title(const std::string& line) {
    static const std::regex title(R"((LOT|CHAP)-\d+)");
    return std::regex_match(line, title);
}

// The pages of the document of `kind` for the first `size` rows of the mix, as pdftotext
// reads them.
std::vector<std::string> rendered_pages(std::size_t size, DocumentKind kind, bool signature,
                                        const std::filesystem::path& pdf) {
    generate_bordereau_pdf(pdf, mixed_project(size, signature), kind);
    return pages_of(
        test::run_command("pdftotext -layout " + test::shell_quote(pdf.string()) + " -").output);
}

// The highest place in the mix of a row that the page shows.
std::size_t last_place(const std::string& page) {
    static const std::regex place(R"((?:ligne|LOT-|CHAP-)(\d+))");
    std::size_t last = 0;
    for (std::sregex_iterator it(page.begin(), page.end(), place), end; it != end; ++it) {
        last = std::max<std::size_t>(last, std::stoul((*it)[1]));
    }
    return last;
}

void expect_sound_pages(const std::vector<std::string>& pages) {
    ASSERT_FALSE(pages.empty());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::vector<std::string> lines = row_lines(pages[p]);
        ASSERT_FALSE(lines.empty()) << "page " << p + 1 << " sans ligne:\n" << pages[p];
        EXPECT_FALSE(is_title(lines.back())) << "page " << p + 1 << " finit par " << lines.back();
    }
}

struct KindCase {
    DocumentKind kind;
    bool signature;
};

// Each kind's 300 rows put titles at the foot of pages all along; the sizes whose last rows
// fall at a page's foot, or on the first page, leave the totals and the signature no room
// beside them.
TEST(PageEnds, NoPageOfHeadingsAloneAndNoTitleEndsAPage) {
    constexpr std::size_t kRows = 300;
    constexpr std::size_t kFirstPageSizes = 24;
    constexpr std::size_t kAround = 3;
    const std::vector<KindCase> cases = {
        {DocumentKind::Bpu, true}, {DocumentKind::Dqe, false}, {DocumentKind::Bpde, true}};
    test::TempDir folder;
    const auto pdf = folder / "pages.pdf";
    for (const KindCase& c : cases) {
        const std::string kind(document_kind_word(c.kind));
        const std::vector<std::string> whole = rendered_pages(kRows, c.kind, c.signature, pdf);
        {
            SCOPED_TRACE(kind + ", " + std::to_string(kRows) + " lignes");
            expect_sound_pages(whole);
        }
        ASSERT_GE(whole.size(), 10u) << kind;
        std::set<std::size_t> sizes;
        for (std::size_t size = 1; size <= kFirstPageSizes; ++size) {
            sizes.insert(size);
        }
        for (const std::string& page : whole) {
            const std::size_t foot = last_place(page) + 1;
            for (std::size_t size = foot > kAround ? foot - kAround : 1;
                 size <= std::min(kRows, foot + kAround); ++size) {
                sizes.insert(size);
            }
        }
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(kind + ", " + std::to_string(size) + " lignes");
            expect_sound_pages(rendered_pages(size, c.kind, c.signature, pdf));
        }
    }
}

} // namespace
} // namespace bordereau

// The PDF measures text with the fonts of a graphical application.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
