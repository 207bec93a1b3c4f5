#pragma once

#include "model/row_list.h"

#include <string>

namespace bordereau {

/// How the workbook prints the totals; saved in the project file only when set.
struct ProjectOptions {
    /// "Arrêté le présent bordereau … à la somme de : <Total TTC in words> …" under the totals.
    bool arrete_en_lettres = false;
    /// Row amounts and the TVA amount rounded to the centime, so that printed amounts add up.
    bool arrondi_centime = false;

    friend bool operator==(const ProjectOptions&, const ProjectOptions&) = default;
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
};

/// The project a new window starts with: Mon Projet, Client, 01/05/2026, MAD, 20, no rows.
Project startup_project();

} // namespace bordereau
