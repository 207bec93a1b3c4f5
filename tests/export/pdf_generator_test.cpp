#include "export/document.h"
#include "export/excel_generator.h"
#include "export/export_error.h"
#include "export/pdf_generator.h"
#include "export/workbook_name.h"
#include "model/amount_words.h"
#include "model/number.h"
#include "model/printed_number.h"
#include "model/project.h"
#include "model/project_file.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/json_value.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace bordereau {
namespace {

// Every figure of the PDF is French, 1 234,50, its no-break spaces read back by pdftotext as
// plain ones.
std::string printed_amount_fr(double value) {
    const std::string figures = printed_amount(value, Figures::French);
    std::string text;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const bool no_break = figures.compare(i, 2, "\u00A0") == 0;
        text += no_break ? ' ' : figures[i];
        i += no_break ? 1 : 0;
    }
    return text;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> found;
    for (std::string word; stream >> word;) {
        found.push_back(word);
    }
    return found;
}

// True when the words of `wanted` appear in `text` in their order, other words between them
// allowed: the other columns of the same line come between the lines of a wrapped cell.
bool holds_in_order(const std::string& text, const std::string& wanted) {
    const std::vector<std::string> have = words(text);
    std::size_t at = 0;
    for (const std::string& word : words(wanted)) {
        while (at < have.size() && have[at] != word) {
            ++at;
        }
        if (at == have.size()) {
            return false;
        }
        ++at;
    }
    return true;
}

std::string joined(const std::string& text) {
    std::string line;
    for (const std::string& word : words(text)) {
        line += (line.empty() ? "" : " ") + word;
    }
    return line;
}

struct Rendered {
    std::vector<std::string> pages; // pdftotext -layout, one text per page
    std::string info;               // pdfinfo
    std::string fonts;              // pdffonts
    std::string boxes;              // pdftotext -bbox: each word with its place
};

Rendered render(const Project& project, bool arrete) {
    test::TempDir folder;
    const auto pdf = folder / "bordereau.pdf";
    Project asked = project;
    asked.options.arrete_en_lettres = arrete;
    generate_bordereau_pdf(pdf, asked);
    const std::string quoted = test::shell_quote(pdf.string());
    Rendered rendered;
    std::string text = test::run_command("pdftotext -layout " + quoted + " -").output;
    for (std::size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos;
         start = end + 1) {
        rendered.pages.push_back(text.substr(start, end - start));
    }
    rendered.info = test::run_command("pdfinfo " + quoted).output;
    rendered.fonts = test::run_command("pdffonts " + quoted).output;
    rendered.boxes = test::run_command("pdftotext -bbox " + quoted + " -").output;
    return rendered;
}

JsonValue price_row(const std::string& designation, const std::string& unit, double quantity,
                    double unit_price) {
    return JsonValue(JsonObject{{"designation", designation},
                                {"unite", unit},
                                {"quantite", quantity},
                                {"prix_unit", unit_price}});
}

std::string designation(std::size_t i) {
    const std::string number = std::to_string(i);
    std::string text = "début";
    text.append(number).append(" Maçonnerie en briques creuses");
    if (i == 7) {
        // Several lines of the cell, with the file's own line breaks among them.
        for (int k = 0; k < 60; ++k) {
            text.append(k % 15 == 14 ? "\n" : " ").append("mot").append(std::to_string(k));
        }
    }
    return text.append(" fin").append(number);
}

Project long_project(std::size_t rows) {
    Project project;
    project.project_name = "Résidence Les Orangers";
    project.client_name = "Société de l'Atlas";
    project.date = "01/05/2026";
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string unit = i == 3 ? "mètre linéaire posé et réglé compris" : "m²";
        project.rows.push_back(price_row(designation(i), unit, 1.5 + static_cast<double>(i),
                                         100.25 * static_cast<double>(i % 7 + 1)));
    }
    return project;
}

std::size_t page_count(const Rendered& rendered) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(rendered.info, match, std::regex(R"(Pages:\s+(\d+))")));
    return match.empty() ? 0 : std::stoul(match[1]);
}

// The amount in the line that begins with `label` on the page, or "" when there is none.
std::string carried(const std::string& page, const std::string& label) {
    std::smatch match;
    const std::regex line("(^|\\n)\\s*" + label + "\\s+(-?[0-9][0-9 ]*,[0-9]{2}) MAD");
    return std::regex_search(page, match, line) ? std::string(match[2]) : std::string();
}

TEST(PdfBordereau, EveryPageHasItsHeadingsNumberAndCarriedTotals) {
    const Project project = long_project(70);
    const Rendered rendered = render(project, false);

    EXPECT_TRUE(std::regex_search(rendered.info, std::regex(R"(Page size:\s+842 x 595 pts)")))
        << rendered.info;
    const std::size_t pages = page_count(rendered);
    ASSERT_GE(pages, 3u);
    ASSERT_EQ(rendered.pages.size(), pages);

    double running = 0.0;
    std::size_t next_row = 0;
    for (std::size_t p = 0; p < pages; ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::string& page = rendered.pages[p];
        for (const char* heading :
             {"N°", "Désignation", "Unité", "Quantité", "Prix Unitaire", "Montant HT"}) {
            EXPECT_NE(page.find(heading), std::string::npos) << heading;
        }
        EXPECT_NE(page.find("Page " + std::to_string(p + 1) + " / " + std::to_string(pages)),
                  std::string::npos);
        EXPECT_EQ(page.find("BORDEREAU DES PRIX") != std::string::npos, p == 0);
        EXPECT_EQ(carried(page, "Report"), p == 0 ? "" : printed_amount_fr(running));

        // The rows this page holds, each whole and in order.
        while (next_row < project.rows.size() &&
               page.find("début" + std::to_string(next_row) + " ") != std::string::npos) {
            EXPECT_TRUE(holds_in_order(page, designation(next_row))) << next_row;
            running += project.rows.amount(next_row);
            ++next_row;
        }
        const bool rows_continue = next_row < project.rows.size();
        EXPECT_EQ(carried(page, "À reporter"), rows_continue ? printed_amount_fr(running) : "");
    }
    EXPECT_EQ(next_row, project.rows.size());
    EXPECT_TRUE(holds_in_order(rendered.pages[0], "mètre linéaire posé et réglé compris"));
    const std::string last = joined(rendered.pages.back());
    EXPECT_NE(last.find("Total HT " + printed_amount_fr(running) + " MAD"), std::string::npos);
    EXPECT_NE(last.find("Document généré le 01/05/2026 — Résidence Les Orangers"),
              std::string::npos);
    EXPECT_NE(joined(rendered.pages[0]).find("Projet : Résidence Les Orangers"), std::string::npos);

    std::istringstream fonts(rendered.fonts);
    std::string line;
    int font_rows = 0;
    for (int n = 0; std::getline(fonts, line); ++n) {
        if (n >= 2) { // after the heading and the rule
            ++font_rows;
            EXPECT_TRUE(std::regex_search(line, std::regex(R"(\s+yes\s+\S+\s+\S+\s+\d+\s+\d+$)")))
                << line;
        }
    }
    EXPECT_GT(font_rows, 0);
}

// The sum of the amounts of the section at `at`: the price rows after it up to the next section
// row of the same or a higher level.
double section_amount(const RowList& rows, std::size_t at) {
    double sum = 0.0;
    for (std::size_t j = at + 1; j < rows.size(); ++j) {
        if (rows.kind(j) == RowKind::Lot ||
            (rows.kind(j) == RowKind::Chapter && rows.kind(at) == RowKind::Chapter)) {
            break;
        }
        sum += rows.amount(j);
    }
    return sum;
}

std::size_t section_end(const RowList& rows, std::size_t at) {
    std::size_t j = at + 1;
    while (j < rows.size() && rows.kind(j) != RowKind::Lot &&
           !(rows.kind(j) == RowKind::Chapter && rows.kind(at) == RowKind::Chapter)) {
        ++j;
    }
    return j;
}

TEST(PdfBordereau, SectionsShowTitlesNumbersSubtotalsAndTheRecap) {
    const Project project = read_project(std::string(BORDEREAU_EXAMPLES) + "/immeuble-lots.json");
    const RowList& rows = project.rows;
    const Rendered rendered = render(project, false);
    std::string all;
    for (const std::string& page : rendered.pages) {
        all += joined(page) + " ";
    }
    const std::size_t recap = all.find("Récapitulatif");
    ASSERT_NE(recap, std::string::npos) << all;

    // Titles, and price rows behind their numbers counted over price rows only, in order.
    std::vector<std::size_t> place(rows.size() + 1, recap);
    std::size_t at = 0;
    std::size_t number = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string designation = table_text(rows[i], "designation");
        const std::string shown = rows.kind(i) == RowKind::Price
                                      ? std::to_string(++number) + " " + designation
                                      : designation;
        at = all.find(shown, at);
        ASSERT_NE(at, std::string::npos) << shown;
        place[i] = at;
        at += shown.size();
    }
    ASSERT_LT(at, recap);

    // Each section's subtotal between its last row and the next row, a chapter's before its
    // lot's.
    std::vector<std::size_t> lots;
    std::vector<std::size_t> subtotal_at(rows.size());
    for (std::size_t s = 0; s < rows.size(); ++s) {
        if (rows.kind(s) == RowKind::Price) {
            continue;
        }
        const std::string title = table_text(rows[s], "designation");
        const std::size_t end = section_end(rows, s);
        const std::string line =
            "Sous-total " + title + " " + printed_amount_fr(section_amount(rows, s)) + " MAD";
        subtotal_at[s] = all.find(line, place[end - 1]);
        EXPECT_LT(subtotal_at[s], place[end]) << line;
        if (rows.kind(s) == RowKind::Lot) {
            lots.push_back(s);
        } else if (!lots.empty() && section_end(rows, lots.back()) == end) {
            EXPECT_LT(subtotal_at[s], subtotal_at[lots.back()]) << line;
        }
    }
    ASSERT_GE(lots.size(), 2u);
    for (const std::size_t lot : lots) {
        EXPECT_LT(subtotal_at[lot], place[section_end(rows, lot)]);
    }

    // The récapitulatif lists the lots in order, before the totals.
    std::string listed = "Récapitulatif";
    double ht = 0.0;
    for (const std::size_t lot : lots) {
        listed += " " + table_text(rows[lot], "designation") + " " +
                  printed_amount_fr(section_amount(rows, lot)) + " MAD";
        ht += section_amount(rows, lot);
    }
    EXPECT_NE(all.find(listed + " Total HT " + printed_amount_fr(ht) + " MAD"), std::string::npos)
        << all;
}

// The top of each word whose text begins with `prefix`, with its page from 0 and the word
// before it, as pdftotext -bbox gives them; and the pages' height.
struct WordTop {
    std::string word;
    std::string before;
    std::size_t page;
    double top;
};

std::vector<WordTop> word_tops(const std::string& boxes, const std::string& prefix,
                               double& page_height) {
    std::vector<WordTop> found;
    const std::regex page(R"re(<page width="[0-9.]+" height="([0-9.]+)")re");
    const std::regex word(R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::size_t page_index = 0;
    bool first = true;
    std::string before;
    std::istringstream lines(boxes);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, page)) {
            page_height = std::stod(match[1]);
            page_index += first ? 0 : 1;
            first = false;
        } else if (std::regex_search(line, match, word)) {
            if (match[2].str().starts_with(prefix)) {
                found.push_back(WordTop{match[2], before, page_index, std::stod(match[1])});
            }
            before = match[2];
        }
    }
    return found;
}

TEST(PdfBordereau, LotsBeginAPageRatherThanItsLastFifthAndCarriedTotalsCountPriceRows) {
    // Lots of every length, some in chapters, so that titles fall all over the pages.
    constexpr std::size_t kLots = 30;
    Project project;
    for (std::size_t lot = 0; lot < kLots; ++lot) {
        const std::string name = "LOT-" + std::to_string(lot);
        project.rows.push_back(make_section(name + " titre", RowKind::Lot));
        const std::size_t count = 2 + lot * 5 % 19;
        for (std::size_t k = 0; k < count; ++k) {
            if (lot % 2 == 1 && k % 4 == 0) {
                project.rows.push_back(make_section(
                    "CHAP-" + std::to_string(lot) + "-" + std::to_string(k), RowKind::Chapter));
            }
            const std::size_t n = project.rows.size();
            project.rows.push_back(price_row("poste" + std::to_string(n) + " fin", "U",
                                             1 + static_cast<double>(k), 10.5 * (lot + 1)));
        }
    }
    const Rendered rendered = render(project, false);
    ASSERT_GE(rendered.pages.size(), 4u);

    double page_height = 0;
    const std::vector<WordTop> lots = word_tops(rendered.boxes, "LOT-", page_height);
    // The page number, under the last row a page can hold.
    std::vector<double> page_number_top;
    for (const WordTop& word : word_tops(rendered.boxes, "Page", page_height)) {
        page_number_top.push_back(word.top);
    }
    ASSERT_EQ(page_number_top.size(), rendered.pages.size());
    std::size_t titles = 0;
    for (const WordTop& lot : lots) {
        // The subtotals name the lots again, and the récapitulatif after the last of them.
        if (lot.before == "Sous-total") {
            continue;
        }
        if (titles == kLots) {
            break;
        }
        ++titles;
        // A fifth of the page at least from the title's top to the rows' bottom, give or take
        // the text's place in its band.
        EXPECT_LT(lot.top, page_number_top[lot.page] - page_height / 5 + 10)
            << lot.word << " on page " << lot.page + 1;
    }
    EXPECT_EQ(titles, kLots);

    // Each page carries the amounts of the price rows so far, subtotals not counted again; a
    // title keeps its first row on its page.
    double running = 0.0;
    std::size_t next = 0;
    for (std::size_t p = 0; p < rendered.pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const std::string& page = rendered.pages[p];
        if (p > 0 && next < project.rows.size()) {
            EXPECT_EQ(carried(page, "Report"), printed_amount_fr(running));
        }
        for (; next < project.rows.size(); ++next) {
            if (project.rows.kind(next) != RowKind::Price) {
                const std::string title = table_text(project.rows[next], "designation");
                if (page.find(title) == std::string::npos) {
                    break;
                }
                std::size_t first = next + 1;
                while (project.rows.kind(first) != RowKind::Price) {
                    ++first;
                }
                EXPECT_NE(page.find("poste" + std::to_string(first) + " "), std::string::npos)
                    << title;
                continue;
            }
            if (page.find("poste" + std::to_string(next) + " ") == std::string::npos) {
                break;
            }
            running += project.rows.amount(next);
        }
        if (next < project.rows.size()) {
            EXPECT_EQ(carried(page, "À reporter"), printed_amount_fr(running));
        }
    }
    EXPECT_EQ(next, project.rows.size());
}

TEST(PdfBordereau, ARowTallerThanAPageGoesOnOverTheNextPages) {
    std::string huge = "débutgrand";
    for (int k = 0; k < 2500; ++k) {
        huge += " grand" + std::to_string(k);
    }
    Project project;
    project.rows.push_back(price_row("avant", "U", 1, 10));
    project.rows.push_back(price_row(huge + " fingrand", "U", 2, 20));
    project.rows.push_back(price_row("après", "U", 3, 30));
    const Rendered rendered = render(project, false);

    ASSERT_GE(rendered.pages.size(), 3u);
    std::string all;
    for (const std::string& page : rendered.pages) {
        EXPECT_NE(page.find("Désignation"), std::string::npos);
        all += page;
    }
    EXPECT_TRUE(holds_in_order(all, "avant " + huge + " fingrand après"));
    // The tall row starts on a page of its own, and its amount counts from its first page on.
    const std::size_t last = rendered.pages.size() - 1;
    EXPECT_EQ(carried(rendered.pages[0], "À reporter"), printed_amount_fr(10));
    EXPECT_EQ(carried(rendered.pages[last - 1], "À reporter"), printed_amount_fr(10 + 40));
    for (std::size_t p = 0; p < last; ++p) {
        EXPECT_EQ(carried(rendered.pages[p + 1], "Report"),
                  carried(rendered.pages[p], "À reporter"));
    }
}

TEST(PdfBordereau, ArreteLineOnlyWhenAsked) {
    Project project = long_project(3);
    project.tva = "20";
    const double ttc = [&] {
        double ht = 0.0;
        for (std::size_t i = 0; i < project.rows.size(); ++i) {
            ht += project.rows.amount(i);
        }
        return ht + ht * 0.2;
    }();
    const std::string arrete =
        "Arrêté le présent bordereau des prix à la somme de : " + amount_in_words(ttc, "MAD") +
        " (" + printed_amount_fr(ttc) + " MAD) toutes taxes comprises.";
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        const Rendered rendered = render(project, asked);
        // A line may end after a hyphen of the words.
        const std::string text =
            std::regex_replace(joined(rendered.pages.back()), std::regex("- "), "-");
        EXPECT_EQ(text.find(arrete) != std::string::npos, asked) << text;
        EXPECT_EQ(text.find("Arrêté") != std::string::npos, asked);
    }
}

TEST(PdfBordereau, RefusesNonFiniteAmountsAndLeavesNoFile) {
    const struct {
        const char* name;
        double quantity;
        double unit_price;
        std::string tva;
    } cases[] = {
        {"montant infini", 1e300, 1e300, "20"},
        {"TVA infinie", 1e300, 1e8, "1e300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.tva = c.tva;
        project.rows.push_back(price_row("ligne", "U", c.quantity, c.unit_price));
        test::TempDir folder;
        try {
            Project asked = project;
            asked.options.arrete_en_lettres = true;
            generate_bordereau_pdf(folder / "sortie.pdf", asked);
            ADD_FAILURE() << "no ExportError";
        } catch (const ExportError& error) {
            EXPECT_NE(std::string(error.what()).find("non fini"), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(folder.entries().empty());
    }
}

// Words of `count` characters or more, from "début" to "fin", so that every one of them can be
// found in the PDF's text.
std::string long_words(std::size_t count) {
    std::string text = "début";
    for (int k = 0; text.size() < count; ++k) {
        text += " dev" + std::to_string(k);
    }
    return text + " fin";
}

// The workbook's cell and number format limits are its own: the PDF prints what exceeds them.
TEST(PdfBordereau, PrintsTextsBeyondTheWorkbooksLimitsThatTheWorkbookRefuses) {
    const struct {
        const char* name;
        std::string designation;
        std::string currency;
        std::string workbook_message;
    } cases[] = {
        {"designation of 40,000 characters", long_words(40000), "MAD",
         "Ligne 1, désignation : le texte a plus de 32 767 caractères, la limite d'une cellule, "
         "impossible de l'écrire dans le classeur."},
        {"currency of 200 characters", "Enduit", long_words(200),
         "Devise : le texte est trop long pour le format des montants, impossible de l'écrire "
         "dans le classeur."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.currency = c.currency;
        project.rows.push_back(price_row(c.designation, "U", 2, 10));
        const Rendered rendered = render(project, false);
        std::string all;
        for (const std::string& page : rendered.pages) {
            all += page;
        }
        EXPECT_TRUE(holds_in_order(all, c.designation));
        EXPECT_TRUE(holds_in_order(all, c.currency));

        test::TempDir folder;
        try {
            generate_bordereau(folder / "bordereau.xlsx", project);
            ADD_FAILURE() << "no ExportError";
        } catch (const ExportError& error) {
            EXPECT_EQ(std::string(error.what()), c.workbook_message);
        }
        EXPECT_TRUE(folder.entries().empty());
    }
}

// The words of each line as pdftotext -bbox places them, and whether any two overlap or leave
// the page: an amount too wide for its column would run over its neighbour.
std::vector<std::string> overlapping_words(const std::string& boxes) {
    struct Box {
        double x_min, x_max;
        std::string text;
    };
    const std::regex page(R"re(<page width="([0-9.]+)")re");
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<std::string> faults;
    double width = 0;
    std::map<std::string, std::vector<Box>> lines; // by page and top
    std::size_t page_index = 0;
    std::istringstream input(boxes);
    for (std::string line; std::getline(input, line);) {
        std::smatch match;
        if (std::regex_search(line, match, page)) {
            width = std::stod(match[1]);
            ++page_index;
        } else if (std::regex_search(line, match, word)) {
            const Box box{std::stod(match[1]), std::stod(match[3]), match[4]};
            if (box.x_min < 0 || box.x_max > width) {
                faults.push_back("off the page: " + box.text);
            }
            lines[std::to_string(page_index) + "/" + match[2].str()].push_back(box);
        }
    }
    for (auto& [where, words] : lines) {
        std::sort(words.begin(), words.end(),
                  [](const Box& a, const Box& b) { return a.x_min < b.x_min; });
        for (std::size_t k = 1; k < words.size(); ++k) {
            if (words[k - 1].x_max > words[k].x_min + 0.5) {
                faults.push_back(where + ": " + words[k - 1].text + " over " + words[k].text);
            }
        }
    }
    return faults;
}

// Every amount is drawn whole, on one line, inside its column: the price and amount columns
// take room from the designation, up to amounts of a thousand billion and long currencies.
TEST(PdfBordereau, AmountsUpToAThousandBillionShowWhole) {
    for (const std::string currency : {"dirhams marocains", "Francs CFA"}) {
        SCOPED_TRACE(currency);
        Project project = long_project(60);
        project.currency = currency;
        const double prices[] = {999999999999999.0, 123456789012.345, 0.125, 79.375};
        for (std::size_t k = 0; k < 12; ++k) {
            project.rows.push_back(price_row("grand poste " + std::to_string(k), "U",
                                             k % 4 == 0 ? 1.0 : 3.5, prices[k % 4]));
        }
        const Rendered rendered = render(project, false);
        std::string all;
        for (const std::string& page : rendered.pages) {
            all += page;
        }
        for (const double figure : {999999999999999.0, 123456789012.345 * 3.5, 0.125 * 3.5}) {
            EXPECT_NE(all.find(printed_amount_fr(figure) + " " + currency), std::string::npos)
                << printed_amount_fr(figure);
        }
        const std::vector<std::string> faults = overlapping_words(rendered.boxes);
        EXPECT_TRUE(faults.empty()) << faults.front();
        EXPECT_GE(page_count(rendered), 2u);
        EXPECT_TRUE(std::regex_search(rendered.pages[0],
                                      std::regex("À reporter\\s+[0-9 ]+,[0-9]{2} " + currency)));
    }
}

// What no document can hold, the PDF refuses as the workbook does, naming itself.
TEST(PdfBordereau, RefusesWhatNoDocumentHoldsNamingThePdf) {
    const struct {
        const char* name;
        std::string designation;
        double quantity;
        std::string message;
    } cases[] = {
        {"invalid UTF-8", "b\xC3(ton", 1,
         "Ligne 1, désignation : le texte n'est pas en UTF-8 valide, impossible de l'écrire "
         "dans le PDF."},
        {"lone surrogate", "\xED\xA0\x80", 1,
         "Ligne 1, désignation : le texte contient une moitié de caractère UTF-16 isolée, "
         "impossible de l'écrire dans le PDF."},
        {"infinite quantity", "ligne", std::numeric_limits<double>::infinity(),
         "Ligne 1 : quantité non finie (inf), impossible de l'écrire dans le PDF."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.rows.push_back(price_row(c.designation, "U", c.quantity, 1));
        test::TempDir folder;
        try {
            generate_bordereau_pdf(folder / "sortie.pdf", project);
            ADD_FAILURE() << "no ExportError";
        } catch (const ExportError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_TRUE(folder.entries().empty());
    }
}

TEST(PdfBordereau, AFileThatCannotBeWrittenIsReportedInFrench) {
    test::TempDir folder;
    for (const std::filesystem::path& path :
         {folder / "absent" / "sortie.pdf", std::filesystem::path("/dev/full")}) {
        SCOPED_TRACE(path.string());
        try {
            generate_bordereau_pdf(path, long_project(2));
            ADD_FAILURE() << "no ExportError";
        } catch (const ExportError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("Impossible", 0), 0u) << message;
            EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        }
    }
    EXPECT_TRUE(folder.entries().empty());
}

TEST(PdfName, FollowsTheWorkbookNameRule) {
    const struct {
        std::string project_name;
        std::string expected;
    } cases[] = {
        {"Villa R+1 / lot 2", "bordereau_Villa_R+1___lot_2.pdf"},
        {"", "bordereau_.pdf"},
        // Cut so that the whole name stays within 255 bytes.
        {std::string(300, 'x'), "bordereau_" + std::string(241, 'x') + ".pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(proposed_pdf_name(c.project_name), c.expected);
    }
}

TEST(DocumentFormat, ChosenByTheFileNameAndNamedAfterTheProject) {
    const struct {
        std::string path;
        DocumentFormat format;
    } cases[] = {
        {"sortie.pdf", DocumentFormat::Pdf},           {"SORTIE.PDF", DocumentFormat::Pdf},
        {"sortie.xlsx", DocumentFormat::Workbook},     {"pdf", DocumentFormat::Workbook},
        {"sortie.pdf.xlsx", DocumentFormat::Workbook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(format_of_file(c.path), c.format);
    }
    for (const DocumentFormat format : {DocumentFormat::Workbook, DocumentFormat::Pdf}) {
        const std::string name = proposed_document_name(format, "Villa R+1");
        EXPECT_EQ(name, "bordereau_Villa_R+1." + std::string(document_extension(format)));
        EXPECT_EQ(format_of_file(name), format);
    }
}

TEST(PdfCli, ExporterWritesAPdfForDashDashPdfOrAPdfName) {
    const struct {
        const char* args;
        const char* written;
    } cases[] = {
        {"-o sortie.pdf", "sortie.pdf"},
        {"--pdf", "bordereau_Villa_R+1_Ain_Diab.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        test::TempDir folder;
        const test::CommandResult run = test::run_command(
            "cd " + test::shell_quote(folder.path().string()) + " && env -u QT_QPA_PLATFORM " +
            test::shell_quote(BORDEREAU_CLI) + " exporter " +
            test::shell_quote(std::string(BORDEREAU_EXAMPLES) + "/villa-r1.json") + " " + c.args +
            " 2>&1");
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_EQ(run.output, std::string("Fichier généré : ") + c.written + "\n");
        EXPECT_EQ(folder.entries(), std::vector<std::string>{c.written});
        const std::string info =
            test::run_command("pdfinfo " + test::shell_quote((folder / c.written).string())).output;
        EXPECT_NE(info.find("842 x 595"), std::string::npos) << info;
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
