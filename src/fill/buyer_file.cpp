#include "fill/buyer_file.h"

#include "fill/archive_rewrite.h"
#include "fill/fill_error.h"
#include "fill/line_matching.h"
#include "fill/part_rewrite.h"
#include "fill/total_lines.h"
#include "import/import_error.h"
#include "import/spreadsheet.h"
#include "import/workbook_formulas.h"
#include "import/zip_archive.h"
#include "model/atomic_file.h"
#include "json/system_text.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace bordereau {

namespace {

std::string sha256(std::string_view bytes) {
    return QCryptographicHash::hash(
               QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
               QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string lower_extension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return extension;
}

// The output must neither replace the buyer's file nor pass for another kind of file.
void check_output(const std::filesystem::path& buyer, const std::filesystem::path& output) {
    std::error_code same_error;
    std::error_code buyer_error;
    std::error_code output_error;
    const bool same = std::filesystem::equivalent(buyer, output, same_error);
    const std::filesystem::path buyer_path = std::filesystem::weakly_canonical(buyer, buyer_error);
    const std::filesystem::path output_path =
        std::filesystem::weakly_canonical(output, output_error);
    if ((!same_error && same) || (!buyer_error && !output_error && buyer_path == output_path))
        throw FillError("Le fichier rempli " + quoted_path(output) +
                        " serait le fichier de l'acheteur lui-même : choisissez un autre nom, "
                        "l'original doit rester tel qu'il a été reçu.");
    if (lower_extension(buyer) != lower_extension(output))
        throw FillError("Le fichier rempli " + quoted_path(output) + " doit garder l'extension « " +
                        buyer.extension().string() + " » du fichier de l'acheteur.");
}

std::string whole_part(ZipArchive& archive, const std::string& name) {
    return archive.read_small(name, std::numeric_limits<std::size_t>::max());
}

// The writes of each sheet, by its name: the numbers of the filled sheet `sheet`, but those
// over an amount's formula, and the new result of every formula that depends on them.
std::map<std::string, std::vector<CellWrite>> with_results(FormulaWorkbook& workbook,
                                                           const std::string& sheet,
                                                           const std::vector<CellWrite>& numbers,
                                                           FillSummary& summary) {
    std::map<std::string, std::vector<CellWrite>> writes;
    std::vector<CellWrite>& filled = writes[sheet];
    const std::optional<std::uint32_t> index = workbook.sheet_named(sheet);
    std::vector<FormulaCell> changed;
    for (const CellWrite& write : numbers) {
        const FormulaCell at{index.value_or(0), write.row, write.column};
        if (index && write.amount && workbook.has_formula(at)) {
            ++summary.amount_formulas;
            continue;
        }
        filled.push_back(write);
        if (index && !workbook.has_formula(at)) {
            workbook.set_value(at, FormulaValue::of_number(write.value));
            changed.push_back(at);
        }
    }
    if (!index)
        return writes;
    std::vector<std::string> names(workbook.sheet_count());
    for (const FormulaCell& at : workbook.dependents(changed)) {
        CellWrite result{at.row, at.column, 0.0, false, {}, workbook.value(at)};
        std::string& name = names[at.sheet];
        if (name.empty())
            name = workbook.sheet_name(at.sheet);
        writes[name].push_back(std::move(result));
    }
    for (auto& [name, list] : writes)
        std::stable_sort(list.begin(), list.end(), [](const CellWrite& a, const CellWrite& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
    return writes;
}

} // namespace

FillSummary fill_buyer_file(const std::filesystem::path& buyer, const Project& project,
                            const std::filesystem::path& output, SheetChoice choice,
                            const ColumnMapping& overrides) {
    check_output(buyer, output);
    if (choice.name.empty() && choice.number == 0 && project.source)
        choice.name = project.source->feuille;

    const std::string label = quoted_path(buyer);
    const std::string bytes = spreadsheet_bytes(buyer, label);
    // Old binary and encrypted workbooks are refused by the import, with its own words.
    if (!std::string_view(bytes).starts_with("PK") &&
        !std::string_view(bytes).starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        throw FillError("Le fichier " + label +
                        " n'est pas un classeur : seuls les fichiers .xlsx et .ods peuvent être "
                        "remplis.");
    ImportedSheet sheet = read_spreadsheet(buyer, choice);
    if (sha256(bytes) != sheet.sha256)
        throw FillError("Le fichier " + label +
                        " a changé pendant sa lecture : recommencez quand il ne change plus.");

    FillSummary summary;
    summary.file_name = sheet.file_name;
    summary.sheet_name = sheet.sheet_name;
    summary.other_file = project.source && project.source->empreinte != sheet.sha256;
    // The buyer's formulas, from the sheet just read and the file's other sheets.
    FormulaWorkbook workbook = read_workbook_formulas(bytes, label, sheet.sheet_name, &sheet.table);
    const ImportPlan plan = plan_import(std::move(sheet), overrides);
    const LineMatch match = match_lines(plan, project);
    summary.paired_lines = match.paired;
    summary.unpriced = match.unpriced;
    summary.unpaired = match.unpaired;

    // The buyer's totals written as plain numbers would keep the buyer's figures: the
    // project's are written there.
    std::vector<CellWrite> numbers = match.writes;
    for (CellWrite& total : plain_total_writes(plan, project, match.writes))
        numbers.push_back(std::move(total));
    std::map<std::string, std::vector<CellWrite>> writes =
        with_results(workbook, summary.sheet_name, numbers, summary);

    ZipArchive archive(bytes, label);
    std::map<std::string, std::string> replaced;
    SheetFill done;
    const bool ods =
        archive.has("content.xml") &&
        (!archive.has("mimetype") ||
         archive.read_small("mimetype", 256).find("opendocument.spreadsheet") != std::string::npos);
    if (ods) {
        replaced["content.xml"] =
            filled_ods_content(whole_part(archive, "content.xml"), "content.xml", writes, done);
    } else {
        const XlsxLayout layout = read_xlsx_layout(archive);
        const std::string styles = layout.styles.empty() || !archive.has(layout.styles)
                                       ? std::string()
                                       : whole_part(archive, layout.styles);
        XlsxNumberStyles number_styles(styles, layout.styles);
        std::set<std::string> seen;
        for (std::size_t i = 0; i < layout.sheets.size(); ++i) {
            const std::string& part = layout.sheet_parts[i];
            if (part.empty() || !archive.has(part) || !seen.insert(part).second)
                continue;
            const auto sheet_writes = writes.find(layout.sheets[i].name);
            if (sheet_writes == writes.end())
                continue;
            std::optional<std::string> rewritten = rewritten_worksheet(
                whole_part(archive, part), part, sheet_writes->second, number_styles, done);
            if (rewritten)
                replaced[part] = std::move(*rewritten);
        }
        if (std::optional<std::string> restyled = number_styles.rewritten())
            replaced[layout.styles] = std::move(*restyled);
        // Spreadsheets that compute recompute every formula; the others show the results.
        replaced[layout.workbook] =
            recalculated_workbook(whole_part(archive, layout.workbook), layout.workbook);
    }
    summary.prices = done.prices;
    summary.amounts = done.amounts;
    summary.quantities = done.quantities;
    summary.totals = done.totals;

    write_file_atomically(output, rewritten_archive(bytes, replaced));
    return summary;
}

std::vector<std::string> fill_summary_lines(const FillSummary& summary) {
    std::vector<std::string> lines;
    lines.push_back("Feuille « " + summary.sheet_name + " » du fichier « " + summary.file_name +
                    " » : " + std::to_string(summary.paired_lines) +
                    " ligne(s) de prix retrouvée(s).");
    lines.push_back("Prix unitaires écrits : " + std::to_string(summary.prices) +
                    " ; montants écrits : " + std::to_string(summary.amounts) +
                    " ; montants calculés par les formules de l'acheteur : " +
                    std::to_string(summary.amount_formulas) + ".");
    if (summary.totals > 0)
        lines.push_back("Totaux de l'acheteur écrits en nombres, remplacés par ceux du projet : " +
                        std::to_string(summary.totals) + ".");
    if (summary.quantities > 0)
        lines.push_back(
            "Quantités du soumissionnaire écrites : " + std::to_string(summary.quantities) + ".");
    if (summary.other_file)
        lines.emplace_back("Ce fichier n'est pas celui qui a été importé (empreinte différente) : "
                           "ses lignes ont été comparées une à une au projet.");
    if (!summary.unpriced.empty())
        lines.push_back("Attention : " + std::to_string(summary.unpriced.size()) +
                        " ligne(s) sans prix dans le projet, laissée(s) telle(s) quelle(s) :");
    for (const std::string& line : summary.unpriced)
        lines.push_back("  " + line);
    if (!summary.unpaired.empty())
        lines.push_back("Attention : " + std::to_string(summary.unpaired.size()) +
                        " ligne(s) de prix du fichier absente(s) du projet, laissée(s) telle(s) "
                        "quelle(s) :");
    for (const std::string& line : summary.unpaired)
        lines.push_back("  " + line);
    return lines;
}

} // namespace bordereau
