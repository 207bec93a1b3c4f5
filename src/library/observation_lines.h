#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bordereau::library {

/// One observation with its article and project, as a line of an exported library:
/// {"designation": …, "unite": …, "prix_unit": 850.0, "devise": "MAD", "projet": …,
/// "client": …, "date": …, "fichier": …, "bordereau_impose": false, "source": …, "ligne": 3},
/// with the row's "sous_detail" last when it had one; a resource line of that row's build-up
/// starts with its "nature" ("MO") and has its unit cost as "prix_unit".
struct ObservationLine {
    std::string designation;
    std::string unite;
    double prix_unit = 0.0;
    std::string devise;
    std::string projet;
    std::string client;
    std::string date; ///< the project's date, as typed
    std::string fichier;
    bool bordereau_impose = false;
    std::string source;      ///< the project's key in the library (ProjectSource::key)
    std::int64_t ligne = 0;  ///< the row's position in its project, from 1
    std::string nature;      ///< a resource line's nature code; empty for a price
    std::string sous_detail; ///< the row's build-up as compact JSON; empty when none
};

/// The observation as one line of compact JSON, without a line break.
std::string observation_line(const ObservationLine& observation);

/// Reads one line of an exported library; `number` (from 1) names it in messages. Every
/// member is required, texts as texts, the price a number above 0, the line a whole number,
/// apart from "nature" (a nature's code) and "sous_detail" (a build-up that reads). Throws
/// LibraryError ("Ligne 3 : …").
ObservationLine read_observation_line(std::string_view line, std::size_t number);

} // namespace bordereau::library
