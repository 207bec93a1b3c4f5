#include "fill/fill_error.h"
#include "fill/part_rewrite.h"
#include "fill/xml_tags.h"
#include "import/sheet_table.h"

#include <algorithm>
#include <charconv>

namespace bordereau {

namespace {

constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNamespace = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kCalcextNamespace =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

std::uint32_t repeat_count(const SavedTag& tag, const std::string& attribute) {
    const std::optional<std::string_view> text = tag.attribute(attribute);
    std::uint32_t count = 0;
    if (!text)
        return 1;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
    return error == std::errc() && end == text->data() + text->size() && count > 0 ? count : 1;
}

std::string number_text(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// The prefixes the document binds to the OpenDocument namespaces, as its root declares them.
struct Prefixes {
    std::string office, table, text, calcext;

    std::string name(const std::string& prefix, std::string_view local) const {
        return prefix + ":" + std::string(local);
    }
};

Prefixes root_prefixes(const XmlTags& tags) {
    Prefixes prefixes;
    for (const XmlTags::Attribute& attribute : tags.attributes()) {
        if (!attribute.name.starts_with("xmlns:"))
            continue;
        const std::string prefix(attribute.name.substr(6));
        const std::string uri = xml_unescaped(attribute.raw_value);
        if (uri == kOfficeNamespace)
            prefixes.office = prefix;
        else if (uri == kTableNamespace)
            prefixes.table = prefix;
        else if (uri == kTextNamespace)
            prefixes.text = prefix;
        else if (uri == kCalcextNamespace)
            prefixes.calcext = prefix;
    }
    return prefixes;
}

} // namespace

std::string filled_ods_content(std::string_view xml, const std::string& part,
                               const std::string& sheet, const std::vector<CellWrite>& writes,
                               SheetFill& done) {
    XmlTags tags(xml, part);
    Prefixes ns;
    while (tags.next()) {
        if (tags.is_start()) {
            ns = root_prefixes(tags);
            break;
        }
    }
    if (ns.office.empty() || ns.table.empty())
        throw FillError("La partie « " + part +
                        " » du fichier de l'acheteur n'est pas le contenu d'un classeur .ods.");
    const std::string table_name = ns.name(ns.table, "table");
    const std::string row_name = ns.name(ns.table, "table-row");
    const std::string cell_name = ns.name(ns.table, "table-cell");
    const std::string covered_name = ns.name(ns.table, "covered-table-cell");
    const std::string rows_repeated = ns.name(ns.table, "number-rows-repeated");
    const std::string columns_repeated = ns.name(ns.table, "number-columns-repeated");
    const std::string formula = ns.name(ns.table, "formula");
    const std::string value_type = ns.name(ns.office, "value-type");
    const std::string value = ns.name(ns.office, "value");
    const std::string calcext_type =
        ns.calcext.empty() ? std::string("calcext:value-type") : ns.name(ns.calcext, "value-type");
    const std::string date_value = ns.name(ns.office, "date-value");
    const std::string time_value = ns.name(ns.office, "time-value");
    const std::string boolean_value = ns.name(ns.office, "boolean-value");
    const std::string string_value = ns.name(ns.office, "string-value");
    const std::string currency = ns.name(ns.office, "currency");
    const std::initializer_list<std::string_view> value_attributes = {
        columns_repeated, value_type,   value,    date_value,   time_value,
        boolean_value,    string_value, currency, calcext_type,
    };

    std::string out;
    out.reserve(xml.size() + writes.size() * 160);
    std::size_t copied = 0;
    const auto copy_to = [&](std::size_t position) {
        out.append(xml.substr(copied, position - copied));
        copied = position;
    };
    std::size_t next_write = 0;
    std::uint32_t row_number = 0;

    // A written cell: the attributes of `like` but its value's and its repetition, a float.
    const auto value_cell = [&](const SavedTag& like, const CellWrite& write) {
        std::string added =
            " " + value_type + "=\"float\" " + value + "=\"" + number_text(write.value) + "\"";
        if (!ns.calcext.empty())
            added += " " + calcext_type + "=\"float\"";
        std::string shown = number_text(write.value);
        std::replace(shown.begin(), shown.end(), '.', ',');
        out += like.rebuilt(value_attributes, added, false);
        if (!ns.text.empty()) {
            const std::string paragraph = ns.name(ns.text, "p");
            out.append("<").append(paragraph).append(">").append(shown);
            out.append("</").append(paragraph).append(">");
        }
        out.append("</").append(like.name).append(">");
        ++(write.amount ? done.amounts : done.prices);
    };
    // A copy of a cell, repeated `count` times.
    const auto repeated_cell = [&](const SavedTag& cell, std::string_view content,
                                   std::uint32_t count) {
        out +=
            cell.rebuilt({columns_repeated},
                         count > 1 ? " " + columns_repeated + "=\"" + std::to_string(count) + "\""
                                   : std::string(),
                         cell.empty);
        if (!cell.empty)
            out += std::string(content) + "</" + std::string(cell.name) + ">";
    };
    const auto written_in = [&](std::uint32_t row, std::uint32_t last_column) {
        return next_write < writes.size() && writes[next_write].row == row &&
               writes[next_write].column <= last_column;
    };

    // Walks the cells of a row that holds written cells, up to its end tag.
    const auto fill_row = [&](const SavedTag& row) {
        std::uint32_t column = 0;
        if (!row.empty) {
            for (;;) {
                if (!tags.next())
                    throw FillError("La partie « " + part +
                                    " » du fichier de l'acheteur est tronquée.");
                if (tags.is_end() && tags.name() == row.name)
                    break;
                const bool covered = tags.name() == covered_name;
                if (!covered && tags.name() != cell_name) {
                    tags.skip_element();
                    continue;
                }
                const SavedTag cell(tags);
                const std::uint32_t across = repeat_count(cell, columns_repeated);
                const std::size_t cell_begin = tags.begin();
                const std::size_t content_begin = tags.end();
                tags.skip_element();
                const std::size_t content_end = cell.empty ? content_begin : tags.begin();
                const std::uint32_t last = column + across - 1;
                if (!written_in(row_number, last)) {
                    column += across;
                    continue;
                }
                copy_to(cell_begin);
                const std::string_view content =
                    xml.substr(content_begin, content_end - content_begin);
                std::uint32_t at = column;
                while (written_in(row_number, last)) {
                    const CellWrite& write = writes[next_write++];
                    if (write.column > at)
                        repeated_cell(cell, content, write.column - at);
                    if (covered)
                        throw FillError("La cellule " + column_letters(write.column) +
                                        std::to_string(write.row) + " (" + write.line +
                                        ") est cachée sous une cellule fusionnée : rien n'a été "
                                        "écrit.");
                    if (cell.attribute(formula)) {
                        if (!write.amount)
                            throw FillError("La cellule de prix unitaire " +
                                            column_letters(write.column) +
                                            std::to_string(write.row) + " (" + write.line +
                                            ") contient une formule, qui serait perdue : rien "
                                            "n'a été écrit.");
                        ++done.amount_formulas;
                        repeated_cell(cell, content, 1);
                    } else {
                        value_cell(cell, write);
                    }
                    at = write.column + 1;
                }
                if (at <= last)
                    repeated_cell(cell, content, last - at + 1);
                copied = tags.end();
                column += across;
            }
            copy_to(tags.begin());
        } else {
            copy_to(tags.begin());
            out += row.rebuilt({}, {}, false);
            copied = tags.end();
        }
        // Cells past the last one the row holds.
        while (next_write < writes.size() && writes[next_write].row == row_number) {
            const CellWrite& write = writes[next_write++];
            if (write.column > column)
                out += "<" + cell_name +
                       (write.column - column > 1 ? " " + columns_repeated + "=\"" +
                                                        std::to_string(write.column - column) + "\""
                                                  : std::string()) +
                       "/>";
            const std::string bare = "<" + cell_name + ">";
            XmlTags plain(bare, part);
            plain.next();
            value_cell(SavedTag(plain), write);
            column = write.column + 1;
        }
        if (row.empty)
            out += "</" + std::string(row.name) + ">";
    };

    bool found = false;
    while (!found && tags.next()) {
        if (!tags.is_start() || tags.name() != table_name ||
            xml_unescaped(tags.attribute(ns.name(ns.table, "name")).value_or("")) != sheet)
            continue;
        found = true;
        int depth = 1;
        while (depth > 0 && tags.next()) {
            if (tags.name() == row_name && !tags.is_end()) {
                const SavedTag row(tags);
                const std::uint32_t repeats = repeat_count(row, rows_repeated);
                const std::uint32_t first = row_number + 1;
                row_number = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                    std::uint64_t{row_number} + repeats, SheetTable::kMaxRows));
                if (next_write < writes.size() && writes[next_write].row <= row_number) {
                    if (repeats > 1 || writes[next_write].row < first)
                        throw FillError("La ligne " + std::to_string(writes[next_write].row) +
                                        " de la feuille « " + sheet +
                                        " » est répétée à l'identique sur plusieurs lignes du "
                                        "fichier : elle ne peut être remplie seule. Rien n'a été "
                                        "écrit.");
                    fill_row(row);
                } else {
                    tags.skip_element();
                }
            } else if (tags.is_start()) {
                ++depth;
            } else if (tags.is_end()) {
                --depth;
            }
        }
    }
    copy_to(xml.size());
    if (next_write < writes.size())
        throw FillError("La feuille « " + sheet + " » du fichier de l'acheteur n'a pas de ligne " +
                        std::to_string(writes[next_write].row) + " où écrire " +
                        writes[next_write].line + ".");
    return out;
}

} // namespace bordereau
