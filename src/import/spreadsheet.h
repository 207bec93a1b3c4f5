#pragma once

#include "import/sheet_readers.h"
#include "import/sheet_table.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bordereau {

/// One sheet of a spreadsheet file, read whole, with what identifies where it came from.
struct ImportedSheet {
    std::string file_name;  ///< the file's name, without its folder
    std::string file_label; ///< the path as messages quote it: « /chemin/bpu.xlsx »
    std::string sheet_name; ///< for delimited text, the file's name without its extension
    std::string sha256;     ///< of the file's bytes, in lower-case hexadecimal
    SheetTable table;
    /// Every sheet of the file, in its order, hidden ones marked; delimited text has one.
    std::vector<SheetEntry> sheets;
    /// When the sheet was found rather than chosen: each sheet that reads as a bordereau, with
    /// its count of price lines, in the order they were looked at.
    std::vector<std::pair<std::string, std::size_t>> candidates{};
    /// The object a cover sheet states ("Objet : Rénovation du gymnase") when the sheet found
    /// is not the first visible one, which is that cover; empty otherwise.
    std::string cover_objet{};
};

/// The whole file at `path`, named `label` in messages; refused past 256 MB, a bound far above
/// any bordereau that keeps a hostile file from filling the memory.
std::string spreadsheet_bytes(const std::filesystem::path& path, const std::string& label);

/// Reads the chosen sheet of an .xlsx or .ods workbook (told apart by their content, whatever
/// the extension) or of a .csv, .tsv or .txt file. With no sheet chosen, the sheet read is the
/// first that reads as a bordereau (a heading row and price lines under it), the visible sheets
/// looked at in order before the hidden ones; the first visible sheet when none does. Memory stays
/// within six times the file plus 32 MB for the table, whatever the file holds. Throws ImportError
/// naming the file for an old binary .xls, an encrypted, damaged, hostile or unknown file, a file
/// over 256 MB, or a missing sheet.
ImportedSheet read_spreadsheet(const std::filesystem::path& path, const SheetChoice& choice = {});

} // namespace bordereau
