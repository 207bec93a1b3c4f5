#pragma once

#include "model/row_list.h"

#include <string>

namespace bordereau {

/// The five header texts and the price rows.
struct Project {
    std::string project_name;
    std::string client_name;
    std::string date;
    std::string currency = "MAD";
    std::string tva = "20";
    RowList rows;
};

/// The project a new window starts with: Mon Projet, Client, 01/05/2026, MAD, 20, no rows.
Project startup_project();

} // namespace bordereau
