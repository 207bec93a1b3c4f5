#include "export/bordereau_data.h"
#include "export/document.h"
#include "export/document_format.h"
#include "model/amount_words.h"
#include "model/number.h"
#include "model/price_row.h"
#include "model/price_words.h"
#include "model/printed_number.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/totals.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "json/compact_json.h"
#include "json/json_reader.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bordereau {
namespace {

// One document kind as a buyer's tender file asks for it, and what its table must show.
struct KindCase {
    const char* name;
    DocumentKind kind;
    bool prix_en_lettres;
    const char* titre_document;
    const char* title;
    std::vector<std::string> headings;
    /// The arrêté line's beginning; empty when the document has none.
    const char* arrete;
};

const std::vector<std::string> kBpdeHeadings = {"N°",       "Désignation",   "Unité",
                                                "Quantité", "Prix Unitaire", "Montant HT"};
const std::vector<std::string> kBpuHeadings = {"N° prix", "Désignation des ouvrages", "Unité",
                                               "Prix unitaire HT en lettres",
                                               "Prix unitaire HT en chiffres"};

const KindCase kCases[] = {
    {"Bpde", DocumentKind::Bpde, false, "", "BORDEREAU DES PRIX", kBpdeHeadings,
     "Arrêté le présent bordereau des prix à la somme de : "},
    {"BpdeInWords",
     DocumentKind::Bpde,
     true,
     "",
     "BORDEREAU DES PRIX",
     {"N°", "Désignation", "Unité", "Quantité", "Prix unitaire en lettres", "Prix Unitaire",
      "Montant HT"},
     "Arrêté le présent bordereau des prix à la somme de : "},
    // The words column belongs to the bpde: a dqe keeps its table without it.
    {"Dqe", DocumentKind::Dqe, true, "", "DÉTAIL QUANTITATIF ET ESTIMATIF", kBpdeHeadings,
     "Arrêté le présent détail estimatif à la somme de : "},
    {"Bpu", DocumentKind::Bpu, false, "", "BORDEREAU DES PRIX UNITAIRES", kBpuHeadings, ""},
    {"BpuOwnTitle", DocumentKind::Bpu, false, "BORDEREAU DES PRIX - LOT UNIQUE",
     "BORDEREAU DES PRIX - LOT UNIQUE", kBpuHeadings, ""},
};

// Two lots (so a récapitulatif), the tender's heading, the signature block, an arrêté, and
// price numbers on all price rows but one.
Project tender_project(const KindCase& c) {
    Project project = read_project(std::string(BORDEREAU_EXAMPLES) + "/immeuble-lots.json");
    project.titre_document = c.titre_document;
    project.objet = "Construction d'un immeuble R+4";
    project.reference = "AO n° 14/2026";
    project.soumissionnaire = "Entreprise Atlas BTP";
    project.lieu = "Casablanca";
    project.options.prix_en_lettres = c.prix_en_lettres;
    project.options.arrete_en_lettres = true;
    project.options.bloc_signature = true;
    RowList numbered;
    std::size_t count = 0;
    for (std::size_t i = 0; i < project.rows.size(); ++i) {
        JsonValue row = parse_json(project.rows.text(i));
        if (project.rows.kind(i) == RowKind::Price && ++count != 2) {
            row.as_object().push_back(JsonMember{
                "numero",
                JsonValue("2." + std::to_string(count) + ".0" + std::to_string(count % 10))});
        }
        numbered.push_back(row);
    }
    project.rows = std::move(numbered);
    return project;
}

// What a price row must show: its number (empty when it has none), designation and words.
struct ShownRow {
    std::string number;
    std::string designation;
    std::string words;
};

std::vector<ShownRow> shown_rows(const Project& project) {
    std::vector<ShownRow> shown;
    for (std::size_t i = 0; i < project.rows.size(); ++i) {
        if (project.rows.kind(i) != RowKind::Price) {
            continue;
        }
        const JsonValue row = project.rows[i];
        shown.push_back(
            {row_number(project.rows, i), table_text(row, kDesignation),
             unit_price_in_words(table_text(row, kUnite), row_unit_price(row), project.currency)});
    }
    return shown;
}

std::string arrete_of(const KindCase& c, const Project& project) {
    const Totals totals = compute_totals(project.rows, tva_rate(project.tva), false);
    return arrete_text(totals.ttc, project.currency, c.kind);
}

// The information block's labels and values, as both documents must show them.
const std::vector<std::pair<std::string, std::string>> kInformation = {
    {"Objet :", "Construction d'un immeuble R+4"},
    {"Référence :", "AO n° 14/2026"},
    {"Soumissionnaire :", "Entreprise Atlas BTP"},
    {"Lieu :", "Casablanca"},
};

using Cells = std::map<std::pair<int, int>, JsonValue>;

Cells read_sheet(const std::filesystem::path& book) {
    const test::CommandResult read = test::run_command(std::string(BORDEREAU_PYTHON) + " " +
                                                       test::shell_quote(BORDEREAU_READER) + " " +
                                                       test::shell_quote(book.string()) + " 2>&1");
    EXPECT_EQ(read.exit_code, 0) << read.output;
    Cells cells;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        cells[{std::stoi(line.substr(0, tab1)),
               std::stoi(line.substr(tab1 + 1, tab2 - tab1 - 1))}] =
            parse_json(line.substr(tab2 + 1));
    }
    return cells;
}

std::string text_at(const Cells& cells, int row, int col) {
    const auto found = cells.find({row, col});
    return found == cells.end() || !found->second.is_text() ? std::string()
                                                            : found->second.as_text();
}

// The sheet row whose column A holds `text` (or any column, when `col` is 0); 0 when none.
int row_with(const Cells& cells, const std::string& text, int col = 1) {
    for (const auto& [place, value] : cells) {
        if ((col == 0 || place.second == col) && value.is_text() && value.as_text() == text) {
            return place.first;
        }
    }
    return 0;
}

// A case is named by its name in failure messages.
[[maybe_unused]] void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

class DocumentKinds : public testing::TestWithParam<KindCase> {};

TEST_P(DocumentKinds, WorkbookShowsTheKindsTableHeadingAndEnd) {
    const KindCase& c = GetParam();
    const Project project = tender_project(c);
    test::TempDir folder;
    const auto book = folder / "document.xlsx";
    generate_document(DocumentFormat::Workbook, book, project, c.kind);
    const Cells cells = read_sheet(book);

    EXPECT_EQ(text_at(cells, 1, 1), c.title);
    for (const auto& [label, value] : kInformation) {
        const int row = row_with(cells, label);
        ASSERT_NE(row, 0) << label;
        EXPECT_EQ(text_at(cells, row, 3), value) << label;
    }
    const int heading = row_with(cells, c.headings[0]);
    ASSERT_NE(heading, 0);
    for (std::size_t k = 0; k < c.headings.size(); ++k) {
        EXPECT_EQ(text_at(cells, heading, static_cast<int>(k) + 1), c.headings[k]);
    }
    EXPECT_EQ(text_at(cells, heading, static_cast<int>(c.headings.size()) + 1), "");

    const auto words_col = std::find_if(c.headings.begin(), c.headings.end(), [](const auto& h) {
        return h.find("en lettres") != std::string::npos;
    });
    int last_row = heading;
    for (const ShownRow& shown : shown_rows(project)) {
        SCOPED_TRACE(shown.designation);
        const int row = row_with(cells, shown.designation, 2);
        ASSERT_GT(row, last_row);
        last_row = row;
        // The rows' own numbers are texts; a row without one leaves its N° empty.
        EXPECT_EQ(cells.count({row, 1}) == 0, shown.number.empty());
        EXPECT_EQ(text_at(cells, row, 1), shown.number);
        if (words_col != c.headings.end()) {
            EXPECT_EQ(text_at(cells, row, static_cast<int>(words_col - c.headings.begin()) + 1),
                      shown.words);
        }
    }

    const bool amounts = c.kind != DocumentKind::Bpu;
    EXPECT_EQ(row_with(cells, "Total TTC") != 0, amounts);
    EXPECT_EQ(row_with(cells, "Récapitulatif") != 0, amounts);
    EXPECT_EQ(row_with(cells, "Sous-total LOT 1 — GROS ŒUVRE") != 0, amounts);
    const int arrete = row_with(cells, std::string(*c.arrete ? arrete_of(c, project) : "-"));
    EXPECT_EQ(arrete != 0, *c.arrete != '\0');

    // The signature block comes after the last rows and the totals, before the footer.
    const int place = row_with(cells, signature_text("Casablanca"));
    ASSERT_NE(place, 0);
    EXPECT_GT(place, std::max({last_row, row_with(cells, "Total TTC"), arrete}));
    EXPECT_EQ(row_with(cells, "Le soumissionnaire", 0), place);
    EXPECT_EQ(row_with(cells, "(cachet et signature)", 0), place + 1);
    EXPECT_EQ(text_at(cells, cells.rbegin()->first.first, 1).rfind("Document généré le", 0), 0u);
    EXPECT_GT(cells.rbegin()->first.first, place + 1);
}

// The text of each page, read in the order the PDF draws it (a wrapped cell's lines follow
// one another), every blank taken out so that a line break inside a cell does not count.
std::vector<std::string> pdf_pages(const std::filesystem::path& pdf) {
    const std::string text =
        test::run_command("pdftotext -raw " + test::shell_quote(pdf.string()) + " -").output;
    std::vector<std::string> pages(1);
    for (const char ch : text) {
        if (ch == '\f') {
            pages.emplace_back();
        } else if (!std::isspace(static_cast<unsigned char>(ch))) {
            pages.back() += ch;
        }
    }
    while (!pages.empty() && pages.back().empty()) {
        pages.pop_back();
    }
    return pages;
}

// `text` without its blanks, no-break spaces (which the French figures hold) included.
std::string packed(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\u00A0") == 0) {
            ++i;
        } else if (text.compare(i, 3, "\u202F") == 0) {
            i += 2;
        } else if (!std::isspace(static_cast<unsigned char>(text[i]))) {
            out += text[i];
        }
    }
    return out;
}

TEST_P(DocumentKinds, PdfShowsTheKindsTableHeadingAndEnd) {
    const KindCase& c = GetParam();
    const Project project = tender_project(c);
    test::TempDir folder;
    const auto pdf = folder / "document.pdf";
    generate_document(DocumentFormat::Pdf, pdf, project, c.kind);
    const std::vector<std::string> pages = pdf_pages(pdf);
    ASSERT_FALSE(pages.empty());
    std::string all;
    for (const std::string& page : pages) {
        all += page;
    }

    EXPECT_EQ(pages[0].find(packed(c.title)), 0u) << pages[0].substr(0, 80);
    for (const auto& [label, value] : kInformation) {
        EXPECT_NE(pages[0].find(packed(label + value)), std::string::npos) << label;
    }
    for (const std::string heading :
         {"Quantité", "MontantHT", "Prixunitaireenlettres", "PrixunitaireHTenlettres"}) {
        const bool shown = std::any_of(c.headings.begin(), c.headings.end(),
                                       [&](const auto& h) { return packed(h) == heading; });
        EXPECT_EQ(pages[0].find(heading) != std::string::npos, shown) << heading;
    }
    const bool words = std::any_of(c.headings.begin(), c.headings.end(), [](const auto& h) {
        return h.find("en lettres") != std::string::npos;
    });
    std::size_t at = 0;
    for (const ShownRow& shown : shown_rows(project)) {
        SCOPED_TRACE(shown.designation);
        // The N° cell, then the designation, then (a column further) the words.
        const std::size_t row = all.find(packed(shown.number + shown.designation), at);
        ASSERT_NE(row, std::string::npos);
        if (words) {
            const std::size_t in_words = all.find(packed(shown.words), row);
            ASSERT_NE(in_words, std::string::npos);
            at = in_words;
        } else {
            at = row;
        }
    }

    const bool amounts = c.kind != DocumentKind::Bpu;
    EXPECT_EQ(all.find("TotalTTC") != std::string::npos, amounts);
    EXPECT_EQ(all.find("Récapitulatif") != std::string::npos, amounts);
    EXPECT_EQ(all.find("Sous-total") != std::string::npos, amounts);
    EXPECT_EQ(all.find("Arrêté") != std::string::npos, *c.arrete != '\0');
    if (*c.arrete != '\0') {
        EXPECT_NE(all.find(packed(arrete_of(c, project))), std::string::npos);
    }
    const std::string& last = pages.back();
    for (const char* signature :
         {"FaitàCasablanca,le", "Lesoumissionnaire", "(cachetetsignature)"}) {
        EXPECT_NE(last.find(signature), std::string::npos) << signature;
        EXPECT_EQ(all.find(signature), all.size() - last.size() + last.find(signature));
    }
    // The block signs the table: its page holds the table's last line, the last lot of the
    // récapitulatif or the last row.
    const std::string last_line = amounts ? "LOT2" : packed(shown_rows(project).back().designation);
    EXPECT_NE(last.find(last_line), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentKinds, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.name);
                         });

// A buyer's mentions stand in the price and amount cells (and the words), count nothing and
// are not unpriced; the adjustments come between the Total HT and the TVA, which is counted
// on the total after them: 2 × 500 = 1 000, prorata 1,5 % = 15, remise 10 % of 1 015 =
// −101,50, TVA 20 % of 913,50 = 182,70, TTC 1 096,20.
Project buyer_members_project() {
    Project project;
    project.project_name = "Mentions";
    project.ajustements = {{"Prorata 1,5 %", 0.015}, {"Remise 10 %", -0.1}};
    project.rows.push_back(
        parse_json(R"({"designation": "Béton", "unite": "m3", "quantite": 2, "prix_unit": 500})"));
    project.rows.push_back(
        parse_json(R"({"designation": "Installation", "unite": "ens", "quantite": 1,)"
                   R"( "mention": "PM"})"));
    project.rows.push_back(
        parse_json(R"({"designation": "Nettoyage", "unite": "ens", "quantite": 1,)"
                   R"( "prix_unit": 900, "mention": "Inclus"})"));
    return project;
}

struct TotalsCase {
    const char* label;
    double amount;
};

const TotalsCase kBuyerTotals[] = {{"Total HT", 1000.0},
                                   {"Prorata 1,5 %", 15.0},
                                   {"Remise 10 %", -101.5},
                                   {"TVA (20%)", 182.7},
                                   {"Total TTC", 1096.2}};

class BuyerMembers : public testing::TestWithParam<KindCase> {};

TEST_P(BuyerMembers, WorkbookShowsMentionsAndAdjustments) {
    const KindCase& c = GetParam();
    Project project = buyer_members_project();
    project.options.prix_en_lettres = c.prix_en_lettres;
    EXPECT_EQ(count_unpriced(project.rows), 0u);
    test::TempDir folder;
    const auto book = folder / "document.xlsx";
    generate_document(DocumentFormat::Workbook, book, project, c.kind);
    const Cells cells = read_sheet(book);
    const int heading = row_with(cells, c.headings[0]);
    ASSERT_NE(heading, 0);
    for (const auto& [designation, mention] :
         {std::pair{"Installation", "PM"}, std::pair{"Nettoyage", "Inclus"}}) {
        const int row = row_with(cells, designation, 2);
        ASSERT_NE(row, 0) << designation;
        for (std::size_t k = 0; k < c.headings.size(); ++k) {
            const std::string& h = c.headings[k];
            if (h.rfind("Prix", 0) == 0 || h == "Montant HT") {
                EXPECT_EQ(text_at(cells, row, static_cast<int>(k) + 1), mention) << h;
            }
        }
    }
    const bool amounts = c.kind != DocumentKind::Bpu;
    int previous = 0;
    for (const TotalsCase& total : kBuyerTotals) {
        const int row = row_with(cells, total.label);
        EXPECT_EQ(row != 0, amounts) << total.label;
        if (!amounts) {
            continue;
        }
        EXPECT_EQ(row, previous == 0 ? row : previous + 1) << total.label;
        previous = row;
        const auto value = cells.find({row, static_cast<int>(c.headings.size())});
        ASSERT_NE(value, cells.end()) << total.label;
        EXPECT_NEAR(read_number(value->second), total.amount, 1e-9) << total.label;
    }
}

TEST_P(BuyerMembers, PdfShowsMentionsAndAdjustments) {
    const KindCase& c = GetParam();
    Project project = buyer_members_project();
    project.options.prix_en_lettres = c.prix_en_lettres;
    test::TempDir folder;
    const auto pdf = folder / "document.pdf";
    generate_document(DocumentFormat::Pdf, pdf, project, c.kind);
    std::string all;
    for (const std::string& page : pdf_pages(pdf)) {
        all += page;
    }
    // Each mention fills every price and amount cell of its row, and nothing else follows.
    const std::size_t cells = static_cast<std::size_t>(
        std::count_if(c.headings.begin(), c.headings.end(), [](const std::string& h) {
            return h.rfind("Prix", 0) == 0 || h == "Montant HT";
        }));
    for (const auto& [designation, mention] :
         {std::pair{"Installation", "PM"}, std::pair{"Nettoyage", "Inclus"}}) {
        std::string repeated;
        for (std::size_t k = 0; k < cells; ++k) {
            repeated += mention;
        }
        EXPECT_NE(all.find(std::string(designation) + "ens" +
                           (c.kind == DocumentKind::Bpu ? "" : "1,00") + repeated),
                  std::string::npos)
            << designation << " in " << all;
    }
    const bool amounts = c.kind != DocumentKind::Bpu;
    std::size_t at = 0;
    for (const TotalsCase& total : kBuyerTotals) {
        const std::string line =
            packed(total.label + printed_amount(total.amount, Figures::French) + "MAD");
        const std::size_t found = all.find(line, at);
        EXPECT_EQ(found != std::string::npos, amounts) << line << " in " << all;
        at = found == std::string::npos ? at : found;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BuyerMembers, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.name);
                         });

// The signature block takes the last row with it to a new page when they do not fit below
// the rows, and the pages still carry the Total HT of the rows before them.
TEST(SignatureBlock, KeepsTheLastRowAndTheCarriedTotals) {
    test::TempDir folder;
    for (std::size_t count = 10; count <= 34; ++count) {
        SCOPED_TRACE(count);
        Project project;
        project.project_name = "Signature";
        project.options.bloc_signature = true;
        std::vector<std::string> names;
        for (std::size_t k = 1; k <= count; ++k) {
            std::string name = std::to_string(k);
            name = "Poste" + std::string(3 - name.size(), '0') + name + "fin";
            names.push_back(name);
            project.rows.push_back(JsonValue(JsonObject{{"designation", name},
                                                        {"unite", "U"},
                                                        {"quantite", 1.0},
                                                        {"prix_unit", static_cast<double>(k)}}));
        }
        const auto pdf = folder / "signature.pdf";
        generate_document(DocumentFormat::Pdf, pdf, project, DocumentKind::Bpde);
        const std::vector<std::string> pages = pdf_pages(pdf);
        ASSERT_FALSE(pages.empty());
        const std::string& last = pages.back();
        ASSERT_NE(last.find("Lesoumissionnaire"), std::string::npos);
        ASSERT_NE(last.find(names.back()), std::string::npos) << last;
        if (pages.size() == 1) {
            continue;
        }
        double before = 0;
        for (std::size_t k = 0; k < names.size(); ++k) {
            before += last.find(names[k]) == std::string::npos ? static_cast<double>(k + 1) : 0.0;
        }
        const std::string carried = packed(printed_amount(before, Figures::French)) + "MAD";
        const std::string& previous = pages[pages.size() - 2];
        EXPECT_NE(previous.find("Àreporter" + carried), std::string::npos) << previous;
        EXPECT_NE(last.find("Report" + carried), std::string::npos) << last;
    }
}

// An imported project has no client, date nor bidder yet: every document, in both formats,
// prints neither their labels nor a footer sentence cut short; the project's name stays.
TEST(EmptyTexts, NoLabelWithoutValueNorDanglingFooter) {
    test::TempDir folder;
    Project project;
    project.project_name = "Groupe scolaire";
    project.imposed = true;
    project.rows.push_back(parse_json(
        R"({"numero": "1.1", "designation": "Béton", "unite": "m3", "quantite": 2, "prix_unit": 5})"));
    for (const DocumentKind kind : {DocumentKind::Bpde, DocumentKind::Bpu, DocumentKind::Dqe}) {
        SCOPED_TRACE(std::string(document_kind_word(kind)));
        const auto book = folder / "vide.xlsx";
        generate_document(DocumentFormat::Workbook, book, project, kind);
        const Cells cells = read_sheet(book);
        for (const char* label : {"Client :", "Date :", "Soumissionnaire :"}) {
            EXPECT_EQ(row_with(cells, label, 0), 0) << label;
        }
        EXPECT_NE(row_with(cells, "Projet :", 0), 0);
        EXPECT_NE(row_with(cells, "Groupe scolaire", 0), 0);
        for (const auto& [place, value] : cells) {
            EXPECT_FALSE(value.is_text() && value.as_text().find("Document généré") == 0)
                << value.as_text();
        }
        const auto pdf = folder / "vide.pdf";
        generate_document(DocumentFormat::Pdf, pdf, project, kind);
        const std::vector<std::string> pages = pdf_pages(pdf);
        ASSERT_FALSE(pages.empty());
        for (const std::string& page : pages) {
            for (const char* words : {"Client:", "Date:", "Documentgénéré", "\u2014"}) {
                EXPECT_EQ(page.find(words), std::string::npos) << words << " in " << page;
            }
            EXPECT_NE(page.find("Groupescolaire"), std::string::npos) << page;
        }
    }
    EXPECT_EQ(footer_text("01/05/2026", ""), "Document généré le 01/05/2026");
    EXPECT_EQ(footer_text("", ""), "");
    EXPECT_EQ(footer_text("01/05/2026", "Villa"), "Document généré le 01/05/2026  \u2014  Villa");
}

TEST(DocumentKindNames, ProposedNamesAndWords) {
    for (const DocumentKind kind : {DocumentKind::Bpde, DocumentKind::Bpu, DocumentKind::Dqe}) {
        EXPECT_EQ(document_kind_named(document_kind_word(kind)), kind);
    }
    EXPECT_EQ(document_kind_named("BPU"), std::nullopt);
    EXPECT_EQ(document_kind_named(""), std::nullopt);
    EXPECT_EQ(proposed_document_name(DocumentFormat::Workbook, "Villa R+1", DocumentKind::Bpde),
              "bordereau_Villa_R+1.xlsx");
    EXPECT_EQ(proposed_document_name(DocumentFormat::Pdf, "Villa R+1", DocumentKind::Bpu),
              "bpu_Villa_R+1.pdf");
    EXPECT_EQ(proposed_document_name(DocumentFormat::Workbook, "Villa/R+1", DocumentKind::Dqe),
              "dqe_Villa_R+1.xlsx");
    const std::string long_name(300, 'a');
    EXPECT_EQ(proposed_document_name(DocumentFormat::Pdf, long_name, DocumentKind::Dqe).size(),
              255u);
}

TEST(DocumentKindCli, ExporterWritesTheKindAskedAndRefusesOthers) {
    struct CliCase {
        const char* args;
        int exit_code;
        const char* written; // the one file in the folder afterwards, or nothing
    };
    const CliCase cases[] = {
        {"", 0, "bordereau_Immeuble_R+3_Hay_Riad.xlsx"},
        {"--document bpde", 0, "bordereau_Immeuble_R+3_Hay_Riad.xlsx"},
        {"--document bpu", 0, "bpu_Immeuble_R+3_Hay_Riad.xlsx"},
        {"--pdf --document dqe", 0, "dqe_Immeuble_R+3_Hay_Riad.pdf"},
        {"--document dqe -o piece.pdf", 0, "piece.pdf"},
        {"--document BPU", 2, nullptr},
        {"--document devis", 2, nullptr},
        {"--document", 2, nullptr},
        {"--document bpu --document dqe", 2, nullptr},
    };
    const std::string project = std::string(BORDEREAU_EXAMPLES) + "/immeuble-lots.json";
    for (const CliCase& c : cases) {
        SCOPED_TRACE(c.args);
        test::TempDir folder;
        const test::CommandResult run =
            test::run_command("cd " + test::shell_quote(folder.path().string()) + " && " +
                              test::shell_quote(BORDEREAU_CLI) + " exporter " +
                              test::shell_quote(project) + " " + c.args + " 2>&1");
        EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
        if (c.written != nullptr) {
            EXPECT_EQ(folder.entries(), std::vector<std::string>{c.written});
        } else {
            EXPECT_TRUE(folder.entries().empty());
            EXPECT_NE(run.output.find("--document bpde|bpu|dqe"), std::string::npos);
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
