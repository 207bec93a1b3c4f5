#pragma once

#include "import/sheet_table.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

class ZipArchive;

/// Which sheet to read: by name, by number among the visible sheets (from 1), or the first
/// visible one when neither is given.
struct SheetChoice {
    std::string name;
    std::size_t number = 0;
};

/// A sheet of a workbook as its list of sheets names it.
struct SheetEntry {
    std::string name;
    bool hidden = false;
};

/// Whether `entry`, the `visible_before`+1-th visible sheet when visible, is the one `choice`
/// asks for.
bool is_chosen(const SheetChoice& choice, const SheetEntry& entry, std::size_t visible_before);

/// The refusal when no sheet of `sheets` matches `choice`, naming the file and the sheets.
[[noreturn]] void refuse_sheet_choice(const std::string& file_label, const SheetChoice& choice,
                                      const std::vector<SheetEntry>& sheets);

/// Where an Office Open XML workbook (.xlsx) keeps its parts, as its relationships say.
struct XlsxLayout {
    std::string workbook;                 ///< the workbook part, "xl/workbook.xml" as a rule
    std::vector<SheetEntry> sheets;       ///< in the workbook's order
    std::vector<std::string> sheet_parts; ///< each sheet's part; empty when none is named
    std::string shared_strings;           ///< empty when the workbook has none
    std::string styles;                   ///< empty when the workbook has none
};

/// Which cell formats (the cells' `s` indexes) of the styles part `part` show a number as a date
/// or a time; empty when there is no such part.
std::vector<bool> read_date_styles(ZipArchive& archive, const std::string& part);

/// A date-formatted number (a day count from 1899-12-30) as the date it shows, "2026-01-01",
/// with its time when it has one, "2026-01-01 08:30".
std::string date_text(double serial);

/// Reads the workbook's relationships and list of sheets. Throws ImportError.
XlsxLayout read_xlsx_layout(ZipArchive& archive);

/// Reads the chosen sheet of an Office Open XML workbook (.xlsx) into `table`; returns its
/// name, and lists every sheet of the workbook in `sheets`. Throws ImportError.
std::string read_xlsx(ZipArchive& archive, const SheetChoice& choice, SheetTable& table,
                      std::vector<SheetEntry>& sheets);

/// Reads the chosen sheet of an OpenDocument spreadsheet (.ods) into `table`; returns its
/// name, and lists every sheet of the workbook in `sheets`. Throws ImportError.
std::string read_ods(ZipArchive& archive, const SheetChoice& choice, SheetTable& table,
                     std::vector<SheetEntry>& sheets);

/// Reads delimited text (.csv, .tsv) into `table`: UTF-8 with or without its byte-order mark,
/// else Windows-1252; the separator `;`, `,` or tab found from the first lines (tab when
/// `tab_separated`); cells quoted as RFC 4180 says. Every cell is a text. Throws ImportError
/// naming `file_label` and the line where a quote opens that nothing closes.
void read_delimited_text(std::string_view bytes, bool tab_separated, SheetTable& table,
                         const std::string& file_label);

/// Text decoded from Windows-1252 into UTF-8.
std::string windows_1252_to_utf8(std::string_view bytes);

} // namespace bordereau
