/*
 * Loads every sheet of a workbook into one FormulaWorkbook, values and formulas together. The
 * archive is opened once, its kind is told from its entries, and the sheets are declared in file
 * order so that a position in the list is also the sheet's number. Each sheet is then read into
 * its own SheetTable and copied over. A sheet that has already been read is copied from that table
 * instead of being parsed again.
 */
#include "import/workbook_formulas.h"

#include "import/sheet_readers.h"
#include "import/zip_archive.h"

namespace bordereau {

void add_table_cells(FormulaWorkbook& workbook, std::uint32_t sheet, const SheetTable& table) {
    std::size_t cells = 0;
    for (std::size_t i = 0; i < table.row_count(); ++i)
        cells += table.row(i).count;
    workbook.reserve(sheet, cells);
    for (std::size_t i = 0; i < table.row_count(); ++i) {
        const std::uint32_t row = table.row(i).number;
        if (table.row(i).hidden)
            workbook.hide_row(sheet, row);
        for (const SheetCell& cell : table.cells(i)) {
            // Stays as constructed for a text cell marked kEmptyText, which is how the .xlsx
            // reader marks a formula without a stored value; the formula is still added.
            FormulaValue value;
            switch (cell.kind) {
            case SheetCell::Kind::Number:
                value = FormulaValue::of_number(cell.number);
                break;
            case SheetCell::Kind::Bool:
                value = FormulaValue::of_bool(cell.number != 0.0);
                break;
            case SheetCell::Kind::Text:
                // A spreadsheet computes with a date's day count.
                if (cell.date)
                    value = FormulaValue::of_number(cell.number);
                else if (cell.text != SheetTable::kEmptyText)
                    value = FormulaValue::of_text(table.text(cell.text));
                break;
            }
            workbook.add_cell(FormulaCell{sheet, row, cell.column}, std::move(value),
                              table.formula(cell));
        }
    }
}

FormulaWorkbook read_workbook_formulas(std::string_view bytes, const std::string& label,
                                       const std::string& read_name, const SheetTable* read) {
    ZipArchive archive(bytes, label);
    // An archive without a mimetype entry still counts as .ods when it has content.xml; whatever
    // fails this test is read as .xlsx.
    const bool ods =
        archive.has("content.xml") &&
        (!archive.has("mimetype") ||
         archive.read_small("mimetype", 256).find("opendocument.spreadsheet") != std::string::npos);
    // Six times the file's size plus 32 MiB, for each table: a 1 MiB file gives 38 MiB.
    const std::size_t budget = bytes.size() * 6 + (std::size_t{32} << 20);
    std::vector<SheetEntry> sheets;
    // An .ods lists its sheets as it is read: the sheet read to list them is kept.
    SheetTable listed_with(budget);
    std::string read_first = read_name;
    if (ods)
        read_first = read_ods(archive, SheetChoice{read_name, 0}, listed_with, sheets);
    else
        sheets = read_xlsx_layout(archive).sheets;
    // For an .xlsx without a table from the caller, read stays null and the loop below parses each
    // sheet.
    if (read == nullptr && ods)
        read = &listed_with;
    FormulaWorkbook workbook;
    for (const SheetEntry& entry : sheets)
        workbook.add_sheet(entry.name);
    bool done = false;
    for (std::uint32_t i = 0; i < sheets.size(); ++i) {
        // The done flag lets only the first sheet of that name take the table, so a second one
        // with the same name is not given it too.
        if (read != nullptr && !done && sheets[i].name == read_first) {
            add_table_cells(workbook, i, *read);
            done = true;
            continue;
        }
        SheetTable table(budget);
        table.name_for_messages("La feuille « " + sheets[i].name + " » du fichier " + label);
        std::vector<SheetEntry> listed;
        const SheetChoice choice{sheets[i].name, 0};
        if (ods)
            read_ods(archive, choice, table, listed);
        else
            read_xlsx(archive, choice, table, listed);
        add_table_cells(workbook, i, table);
    }
    return workbook;
}

} // namespace bordereau
