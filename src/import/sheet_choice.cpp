/*
 * Tests one sheet of a workbook against the caller's choice and, when none matched, builds the
 * error that lists the sheets there are.
 */
#include "import/import_error.h"
#include "import/sheet_readers.h"

namespace bordereau {

bool is_chosen(const SheetChoice& choice, const SheetEntry& entry, std::size_t visible_before) {
    // A name takes precedence over a number and can reach a hidden sheet, which the tests below
    // refuse.
    if (!choice.name.empty())
        return entry.name == choice.name;
    if (entry.hidden)
        return false;
    // Number 0 accepts each visible sheet, so the caller gets the first one by stopping at its
    // first match.
    return choice.number == 0 || choice.number == visible_before + 1;
}

void refuse_sheet_choice(const std::string& file_label, const SheetChoice& choice,
                         const std::vector<SheetEntry>& sheets) {
    std::string names;
    std::size_t visible = 0;
    for (const SheetEntry& sheet : sheets) {
        names +=
            (names.empty() ? "« " : ", « ") + sheet.name + (sheet.hidden ? " » (masquée)" : " »");
        visible += sheet.hidden ? 0 : 1;
    }
    if (sheets.empty())
        throw ImportError("Le fichier " + file_label + " ne contient aucune feuille.");
    if (!choice.name.empty())
        throw ImportError("Le fichier " + file_label + " n'a pas de feuille « " + choice.name +
                          " ». Ses feuilles : " + names + ".");
    if (choice.number > 0)
        throw ImportError("Le fichier " + file_label + " n'a que " + std::to_string(visible) +
                          " feuille(s) visible(s), pas de feuille n° " +
                          std::to_string(choice.number) + ". Ses feuilles : " + names + ".");
    // Reached when neither a name nor a number was given: a visible sheet would have matched, so
    // those listed are all hidden.
    throw ImportError("Le fichier " + file_label +
                      " ne contient aucune feuille visible. Ses feuilles : " + names +
                      " ; choisissez-en une par son nom.");
}

} // namespace bordereau
