#pragma once

#include "model/contract_terms.h"
#include "model/row_list.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// How the workbook prints the totals; saved in the project file only when set.
struct ProjectOptions {
    /// "Arrêté le présent bordereau … à la somme de : <Total TTC in words> …" under the totals.
    bool arrete_en_lettres = false;
    /// Row amounts and the TVA amount rounded to the centime, so that printed amounts add up.
    bool arrondi_centime = false;
    /// A column with each unit price in words, in the bordereau des prix - détail estimatif.
    bool prix_en_lettres = false;
    /// "Fait à …, le …" and the bidder's signature block after the last lines.
    bool bloc_signature = false;

    friend bool operator==(const ProjectOptions&, const ProjectOptions&) = default;
};

/// The spreadsheet a project was imported from, so that the offer can be traced back to it.
struct ProjectSource {
    std::string fichier;   ///< the file's name, without its folder
    std::string feuille;   ///< the sheet read
    std::string empreinte; ///< SHA-256 of the file's bytes, 64 lower-case hexadecimal digits
    /// The sheet's rows (from 1) the user set aside at import ("lignes_ignorees"): the fill
    /// leaves them as they are. Saved only when not empty.
    std::vector<std::uint32_t> lignes_ignorees{};
    /// The members this program does not know, in the file's order, as the compact JSON text
    /// of an object ({"note": "relu", "coef": 1.50}), numbers as the file spelled them; empty
    /// when there are none. Saved after the others, as they were read.
    std::string other_members{};

    friend bool operator==(const ProjectSource&, const ProjectSource&) = default;
};

/// What an adjustment's rate is a percentage of.
enum class AdjustmentBase : unsigned char {
    Running, ///< the total HT with the adjustments before it added (the file says nothing)
    TotalHt, ///< the total HT alone ("base": "total_ht"), as a buyer's =-ROUND(F4*2%;2)
};

/// A percentage of the running total HT between the total HT and the TVA ("ajustements"):
/// a prorata, a discount (negative rate), management fees.
struct Adjustment {
    std::string libelle; ///< the line's label as printed, "Prorata 1,5 %"
    double taux = 0.0;   ///< 0.015 for 1,5 %; negative for a discount
    AdjustmentBase base = AdjustmentBase::Running;
    /// Whether its amount is rounded to the centime ("arrondi"), as the buyer's formula does or
    /// not; absent, as the project counts (arrondi_centime).
    std::optional<bool> arrondi = std::nullopt;

    friend bool operator==(const Adjustment&, const Adjustment&) = default;
};

/// The selling coefficient K that turns a déboursé sec into a selling price ("coefficient_vente"):
/// given by its three parts, K = (1 + frais_chantier) / (1 − frais_generaux − benefice_aleas),
/// site costs being on the déboursé sec and overheads and profit on the selling price; or given
/// as K itself.
struct SellingCoefficient {
    std::optional<double> k = std::nullopt; ///< K given as such; the parts are then unused
    double frais_chantier = 0.0;            ///< 0.08 for 8 % of site costs
    double frais_generaux = 0.0;
    double benefice_aleas = 0.0;

    friend bool operator==(const SellingCoefficient&, const SellingCoefficient&) = default;
};

/// The five header texts, the printing options and the price rows.
struct Project {
    std::string project_name;
    std::string client_name;
    std::string date;
    std::string currency = "MAD";
    std::string tva = "20";
    ProjectOptions options;
    RowList rows;
    /// The rows are the buyer's own list ("bordereau_impose"): saved only when set.
    bool imposed = false;
    /// Where the rows were imported from ("source"): saved only when known.
    std::optional<ProjectSource> source = std::nullopt;
    /// The tender's own heading: saved only when not empty.
    std::string titre_document{};  ///< replaces the document kind's title
    std::string objet{};           ///< the contract's object
    std::string reference{};       ///< the tender's reference, "AO n° 14/2026"
    std::string soumissionnaire{}; ///< the bidder
    std::string lieu{};            ///< where the offer is signed ("Fait à …")
    /// Applied in order to the running total HT before the TVA: saved only when not empty.
    std::vector<Adjustment> ajustements{};
    /// The selling coefficient of the build-ups ("coefficient_vente"): saved only when set.
    std::optional<SellingCoefficient> coefficient_vente = std::nullopt;

    /// After the award: the contract's payment terms ("marche") and its progress statements
    /// ("situations"), in order; each saved only when present.
    std::optional<ContractTerms> marche = std::nullopt;
    std::vector<Situation> situations{};
};

/// The project file keys of the imported-list members, written after the options.
inline constexpr std::string_view kImposedKey = "bordereau_impose";
inline constexpr std::string_view kSourceKey = "source";
/// The project file keys of the ignored sheet rows (in "source") and of the adjustments, and
/// of an adjustment's members.
inline constexpr std::string_view kIgnoredRowsKey = "lignes_ignorees";
inline constexpr std::string_view kAdjustmentsKey = "ajustements";
inline constexpr std::string_view kAdjustmentLabelKey = "libelle";
inline constexpr std::string_view kAdjustmentRateKey = "taux";
inline constexpr std::string_view kAdjustmentBaseKey = "base";
inline constexpr std::string_view kAdjustmentOnTotalHt = "total_ht";
inline constexpr std::string_view kAdjustmentOnRunningTotal = "cumul";
inline constexpr std::string_view kAdjustmentRoundingKey = "arrondi";
/// The project file keys of the selling coefficient and of its members.
inline constexpr std::string_view kSellingCoefficientKey = "coefficient_vente";
inline constexpr std::string_view kCoefficientKKey = "k";

/// A part of the selling coefficient: its project file key and where it is held, in the order
/// the project file writes them.
struct CoefficientPart {
    std::string_view key;
    double SellingCoefficient::*rate;
};

inline constexpr CoefficientPart kCoefficientParts[] = {
    {"frais_chantier", &SellingCoefficient::frais_chantier},
    {"frais_generaux", &SellingCoefficient::frais_generaux},
    {"benefice_aleas", &SellingCoefficient::benefice_aleas},
};

/// A source's members: their project file key and where ProjectSource holds them.
struct SourceField {
    std::string_view key;
    std::string ProjectSource::*text;
};

/// The source's members, in the order the project file writes them.
inline constexpr SourceField kSourceFields[] = {
    {"fichier", &ProjectSource::fichier},
    {"feuille", &ProjectSource::feuille},
    {"empreinte", &ProjectSource::empreinte},
};

/// A header text: its project file key, where a Project holds it, its label in the window,
/// whether it belongs to the tender's heading (saved only when not empty, and grouped apart in
/// the window), and its label in the documents' information rows (empty when they do not show
/// it: the currency and TVA go into the figures, the title into the title band).
struct HeaderField {
    std::string_view key;
    std::string Project::*text;
    std::string_view label;
    bool tender = false;
    std::string_view printed{};
};

/// The header texts, in the order the project file and the window list them.
inline constexpr HeaderField kHeaderFields[] = {
    {"project_name", &Project::project_name, "Nom du projet", false, "Projet :"},
    {"client_name", &Project::client_name, "Client", false, "Client :"},
    {"date", &Project::date, "Date", false, "Date :"},
    {"currency", &Project::currency, "Devise"},
    {"tva", &Project::tva, "TVA (%)"},
    {"titre_document", &Project::titre_document, "Titre du document", true},
    {"objet", &Project::objet, "Objet", true, "Objet :"},
    {"reference", &Project::reference, "Référence", true, "Référence :"},
    {"soumissionnaire", &Project::soumissionnaire, "Soumissionnaire", true, "Soumissionnaire :"},
    {"lieu", &Project::lieu, "Lieu (Fait à)", true, "Lieu :"},
};

/// A printing option: its project file key, where ProjectOptions holds it, and its label.
struct OptionField {
    std::string_view key;
    bool ProjectOptions::*flag;
    std::string_view label;
};

/// The options, in the order the project file writes them (after the header texts, and only
/// when set, so that a project that does not use them saves as before).
inline constexpr OptionField kOptionFields[] = {
    {"arrete_en_lettres", &ProjectOptions::arrete_en_lettres, "Arrêté en lettres"},
    {"arrondi_centime", &ProjectOptions::arrondi_centime, "Arrondi au centime"},
    {"prix_en_lettres", &ProjectOptions::prix_en_lettres, "Prix en lettres"},
    {"bloc_signature", &ProjectOptions::bloc_signature, "Bloc de signature"},
};

/// The project a new window starts with: Mon Projet, Client, 01/05/2026, MAD, 20, no rows.
Project startup_project();

/// Whether a project begun in the window, new or imported, counts to the centime: yes, so that
/// the amounts it prints add up as printed. A project file without the option keeps it off, as
/// the command line does.
inline constexpr bool kBegunProjectsCountToTheCentime = true;

/// The project a new window begins: startup_project(), counted to the centime as
/// kBegunProjectsCountToTheCentime says.
Project begun_project();

/// The file `project` was imported from (its source's "fichier") when it lies beside
/// `project_file`, the project's own file; else nothing.
std::optional<std::filesystem::path> source_file_beside(const std::filesystem::path& project_file,
                                                        const Project& project);

} // namespace bordereau
