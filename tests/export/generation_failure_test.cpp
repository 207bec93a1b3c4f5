#include "export/excel_generator.h"
#include "export/export_error.h"
#include "repeated_text.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bordereau {
namespace {

using test::repeated;

constexpr const char* kOldContent = "ancien contenu";

JsonArray rows_of(const char* json) {
    return parse_json(json).as_array();
}

JsonArray one_row_with_designation(std::string designation) {
    return JsonArray{
        JsonObject{{"designation", std::move(designation)}, {"quantite", 1.0}, {"prix_unit", 1.0}}};
}

enum class Target { ExistingFile, MissingFolder, Folder };

struct FailureCase {
    std::string name;
    JsonArray rows;
    std::string message;
    bool message_is_prefix = false;
    std::string currency = "MAD";
    std::string tva = "20";
    std::string project_name = "Mon Projet";
    Target target = Target::ExistingFile;
    ProjectOptions options = {};
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kEnd = ", impossible de l'écrire dans le classeur.";

std::vector<FailureCase> failure_cases() {
    return {
        {"quantity_infinite", rows_of(R"([{"quantite": 1}, {"quantite": "inf", "prix_unit": 2}])"),
         "Ligne 2 : quantité non finie (inf)" + kEnd},
        {"unit_price_nan", rows_of(R"([{"quantite": 1, "prix_unit": "nan"}])"),
         "Ligne 1 : prix unitaire non fini (nan)" + kEnd},
        {"amount_overflow", rows_of(R"([{"quantite": 1}, {}, {"prix_unit": 3},
                     {"quantite": 1e300, "prix_unit": 1e300}])"),
         "Ligne 4 : montant non fini (inf)" + kEnd},
        {"total_ht_overflow",
         rows_of(
             R"([{"quantite": 1, "prix_unit": 1.5e308}, {"quantite": 1, "prix_unit": 1.5e308}])"),
         "Total HT : montant non fini (inf)" + kEnd},
        {"tva_overflow", rows_of(R"([{"quantite": 1e10, "prix_unit": 1e10}])"),
         "TVA : montant non fini (inf)" + kEnd, false, "MAD", "1e302"},
        {"rate_nan", rows_of("[]"), "Taux de TVA : taux non fini (nan)" + kEnd, false, "MAD",
         "nan"},
        // The chapter's rows overflow, the lot's with one row before them do not.
        {"chapter_subtotal_overflow",
         rows_of(R"([{"designation": "L", "section": 1}, {"quantite": 1, "prix_unit": -1.5e308},
                     {"designation": "C", "section": 2}, {"quantite": 1, "prix_unit": 1.5e308},
                     {"quantite": 1, "prix_unit": 1.5e308}])"),
         "Ligne 3, sous-total du chapitre « C » : montant non fini (inf)" + kEnd},
        // The title fits a cell, "Sous-total " and the title do not; the message cuts it.
        {"subtotal_label_too_long",
         JsonArray{JsonObject{{"designation", std::string(32767 - 11 + 1, 'x')},
                              {"section", WholeNumber{"1"}}}},
         "Ligne 1, sous-total du lot « " + std::string(60, 'x') +
             "… » : le texte a plus de 32 767 caractères, la limite d'une cellule" + kEnd},
        {"row_not_object", rows_of(R"([{"quantite": 1}, 5])"), "Ligne 2 : ", true},
        {"currency_control_character", rows_of("[]"),
         "Devise : le texte contient un caractère de contrôle" + kEnd, false, "M\tAD"},
        {"currency_too_long", rows_of("[]"),
         "Devise : le texte est trop long pour le format des montants" + kEnd, false,
         std::string(120, 'D')},
        // 123 characters fit, but the file stores each _x0041_ as _x005F_x0041_.
        {"currency_too_long_once_escaped", rows_of("[]"),
         "Devise : le texte est trop long pour le format des montants" + kEnd, false,
         repeated("_x0041_", 16)},
        {"designation_invalid_utf8", one_row_with_designation("b\xC3(ton"),
         "Ligne 1, désignation : le texte n'est pas en UTF-8 valide" + kEnd},
        {"project_name_lone_surrogate", rows_of("[]"),
         "Nom du projet : le texte contient une moitié de caractère UTF-16 isolée" + kEnd, false,
         "MAD", "20", "Projet \xED\xA0\x80"},
        {"text_too_long_for_a_cell", one_row_with_designation(std::string(32768, 'x')),
         "Ligne 1, désignation : le texte a plus de 32 767 caractères, la limite d'une cellule" +
             kEnd},
        // The limit counts characters as shown, whatever their escapes in the file.
        {"escaped_text_one_over", one_row_with_designation(repeated("_x0041_", 4681) + '\0'),
         "Ligne 1, désignation : le texte a plus de 32 767 caractères, la limite d'une cellule" +
             kEnd},
        {"unit_number_with_too_many_digits",
         rows_of(("[{\"unite\": 1" + std::string(32767, '0') + "}]").c_str()),
         "Ligne 1, unité : le nombre a plus de 32 767 chiffres, la limite d'une cellule" + kEnd},
        // The footer holds the date and the project name after 24 characters of its own.
        {"footer_too_long", rows_of("[]"),
         "Pied de page (date et nom du projet) : le texte a plus de 32 767 caractères, la limite "
         "d'une cellule" +
             kEnd,
         false, "MAD", "20", std::string(32767 - 24 - 10 + 1, 'p')},
        // The words stop below 10^15, and the total is checked before any file is made.
        {"arrete_total_too_large",
         rows_of(R"([{"quantite": 1, "prix_unit": 1e15}])"),
         "Arrêté en lettres : le total TTC (1,000,000,000,000,000.00) est trop grand pour être "
         "écrit en lettres" +
             kEnd,
         false,
         "MAD",
         "0",
         "Mon Projet",
         Target::ExistingFile,
         {true, false}},
        {"missing_folder", rows_of("[]"), "Impossible d'écrire le fichier « ", true, "MAD", "20",
         "Mon Projet", Target::MissingFolder},
        {"target_is_a_folder", rows_of("[]"), "Impossible de remplacer le fichier « ", true, "MAD",
         "20", "Mon Projet", Target::Folder},
    };
}

class GenerationFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(GenerationFailure, LeavesTheOldFileAndNoTemporary) {
    const FailureCase& c = GetParam();
    test::TempDir folder;
    std::filesystem::path target = folder / "bordereau.xlsx";
    switch (c.target) {
    case Target::ExistingFile:
        test::write_file(target, kOldContent);
        break;
    case Target::MissingFolder:
        target = folder / "absent" / "bordereau.xlsx";
        break;
    case Target::Folder:
        std::filesystem::create_directory(target);
        test::write_file(target / "dedans.txt", kOldContent);
        break;
    }

    try {
        generate_bordereau(target, Project{c.project_name,
                                           "Client",
                                           "01/05/2026",
                                           c.currency,
                                           c.tva,
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           c.options,
                                           RowList(c.rows)});
        FAIL() << "the generation succeeded";
    } catch (const ExportError& error) {
        const std::string message = error.what();
        if (c.message_is_prefix) {
            EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        } else {
            EXPECT_EQ(message, c.message);
        }
    }

    switch (c.target) {
    case Target::ExistingFile:
        EXPECT_EQ(test::read_file(target), kOldContent);
        break;
    case Target::MissingFolder:
        break;
    case Target::Folder:
        EXPECT_EQ(test::folder_names(target), std::vector<std::string>{"dedans.txt"});
        break;
    }
    const std::string left = c.target == Target::MissingFolder ? "" : "bordereau.xlsx";
    EXPECT_EQ(folder.entries(),
              left.empty() ? std::vector<std::string>{} : std::vector<std::string>{left});
}

INSTANTIATE_TEST_SUITE_P(Cases, GenerationFailure, testing::ValuesIn(failure_cases()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace bordereau
