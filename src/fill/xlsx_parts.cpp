/*
 * Writes values into the XML of a worksheet and asks for recalculation in the XML of a workbook,
 * leaving the other bytes as they were. rewritten_worksheet walks the tags once beside the list of
 * writes, copying source text up to each cell it touches and then putting its own text in place.
 * Both walks must go the same way, so the writes have to be ordered by row, then by column. The
 * result is built in a separate string, so an exception leaves the source untouched.
 * recalculated_workbook makes a single insertion or replacement and returns at once.
 */
#include "fill/fill_error.h"
#include "fill/part_rewrite.h"
#include "fill/xml_tags.h"
#include "import/sheet_table.h"

#include <charconv>
#include <limits>

namespace bordereau {

namespace {

// Passed to add_missing as the bound of a whole row, so that the writes still pending for that row
// are put out whatever their column.
constexpr std::uint32_t kPastLastColumn = std::numeric_limits<std::uint32_t>::max();

// The whole text must be digits that fit 32 bits: an empty text, "12a", "-1" or an overflow gives
// nothing, as does a missing attribute.
std::optional<std::uint32_t> whole_number(std::optional<std::string_view> text) {
    if (!text)
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

// The column a reference such as "AB12" names, from 0; nothing when it names none. Read as
// the import reads it, so that both count the same columns.
std::optional<std::uint32_t> reference_column(std::optional<std::string_view> reference) {
    if (!reference)
        return std::nullopt;
    std::size_t letters = 0;
    while (letters < reference->size() &&
           (((*reference)[letters] >= 'A' && (*reference)[letters] <= 'Z') ||
            ((*reference)[letters] >= 'a' && (*reference)[letters] <= 'z')))
        ++letters;
    // At most three letters also keeps the sum below small: "ZZZ" is 18278, far from overflowing.
    if (letters == 0 || letters > 3)
        return std::nullopt;
    std::uint32_t column = 0;
    for (std::size_t i = 0; i < letters; ++i) {
        const char c = (*reference)[i];
        // Base 26 with A worth 1 and no zero digit: "AB" gives 1 * 26 + 2 = 28, returned as 27
        // from 0.
        column = column * 26 + static_cast<std::uint32_t>((c >= 'a' ? c - 'a' : c - 'A') + 1);
    }
    return column - 1;
}

// to_chars gives the shortest text that reads back as the same double, with a point whatever the
// locale: 12.5 becomes "12.5". Such a text fits well within 64 bytes.
std::string number_text(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// New elements take the prefix of their surroundings, "x" and "c" giving "x:c", since without it
// they would fall outside the spreadsheet's namespace.
std::string qualified(std::string_view prefix, std::string_view local) {
    return prefix.empty() ? std::string(local) : std::string(prefix) + ":" + std::string(local);
}

// The type attribute of a formula cell that stores `result`; a number needs none.
std::string_view result_kind(const FormulaValue& result) {
    switch (result.kind) {
    case FormulaValue::Kind::Text:
        return " t=\"str\"";
    case FormulaValue::Kind::Bool:
        return " t=\"b\"";
    case FormulaValue::Kind::Error:
        return " t=\"e\"";
    default:
        return {};
    }
}

// The <v> element that stores `result`; nothing for a result not computed, which a
// spreadsheet then computes on opening.
std::string stored_result(const FormulaValue& result, const std::string& element) {
    std::string content;
    switch (result.kind) {
    case FormulaValue::Kind::Number:
        content = number_text(result.number);
        break;
    case FormulaValue::Kind::Bool:
        content.push_back(result.number != 0.0 ? '1' : '0');
        break;
    case FormulaValue::Kind::Text:
    case FormulaValue::Kind::Error:
        content = xml_escaped(result.text);
        break;
    default:
        return {};
    }
    std::string stored;
    stored.append("<").append(element).append(">").append(content);
    stored.append("</").append(element).append(">");
    return stored;
}

std::string cell_name(const CellWrite& write) {
    return column_letters(write.column) + std::to_string(write.row);
}

// A column's style as <cols> gives it: the columns from `first` to `last` (from 0).
struct ColumnStyle {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::string style;
};

} // namespace

// next_write only moves forward, so each write must come after the previous one in row and column
// order. A write whose row has gone by stays at the head of the list, holds back those behind it
// and ends in the exception after the loop. Nothing is returned when no cell changed, so the
// caller can keep the part as it is.
std::optional<std::string> rewritten_worksheet(std::string_view xml, const std::string& part,
                                               const std::vector<CellWrite>& writes,
                                               XlsxNumberStyles& number_styles, SheetFill& done) {
    XmlTags tags(xml, part);
    std::string out;
    out.reserve(xml.size() + writes.size() * 48);
    // How far the source has been dealt with. Moving it forward without copy_to drops the bytes in
    // between, which is how old tags and contents are replaced.
    std::size_t copied = 0;
    const auto copy_to = [&](std::size_t position) {
        out.append(xml.substr(copied, position - copied));
        copied = position;
    };
    bool changed = false;
    std::size_t next_write = 0;

    std::vector<ColumnStyle> column_styles;
    bool in_data = false;
    std::uint32_t row_number = 0;
    std::uint32_t next_column = 0;
    std::string prefix;
    std::optional<std::string> row_style;

    // `attributes` comes with its leading blank and without a type, because the type is written
    // here.
    const auto new_cell = [&](const CellWrite& write, std::string_view attributes) {
        const std::string cell = qualified(prefix, "c");
        const std::string value = qualified(prefix, "v");
        out.append("<").append(cell).append(attributes).append(" t=\"n\"><").append(value);
        out.append(">").append(number_text(write.value)).append("</").append(value);
        out.append("></").append(cell).append(">");
        done.count(write);
        changed = true;
    };
    // Writes the cells of the current row that come before `column` and do not exist yet.
    const auto add_missing = [&](std::uint32_t column) {
        while (next_write < writes.size() && writes[next_write].row == row_number &&
               writes[next_write].column < column) {
            const CellWrite& write = writes[next_write++];
            // The row's own style wins over a column's, and the first column range that holds the
            // cell wins over later ones.
            std::optional<std::string> style = row_style;
            for (const ColumnStyle& range : column_styles) {
                if (!style && write.column >= range.first && write.column <= range.last)
                    style = range.style;
            }
            new_cell(write, " r=\"" + cell_name(write) + "\"" +
                                (style ? " s=\"" + *style + "\"" : std::string()));
        }
    };

    while (tags.next()) {
        if (!in_data) {
            if (tags.opens("col")) {
                const std::optional<std::uint32_t> min = whole_number(tags.attribute("min"));
                const std::optional<std::uint32_t> max = whole_number(tags.attribute("max"));
                const std::optional<std::string_view> style = tags.attribute("style");
                // Turned from counting from 1 to counting from 0: min 2 and max 4 become 1 to 3. A
                // min of 0 is passed over, as taking 1 from it would wrap around.
                if (min && max && *min > 0 && style)
                    column_styles.push_back(ColumnStyle{*min - 1, *max - 1, std::string(*style)});
            } else if (tags.opens("sheetData") && tags.is_start()) {
                in_data = true;
            }
            continue;
        }
        if (tags.closes("sheetData")) {
            in_data = false;
        } else if (tags.opens("row")) {
            const std::optional<std::uint32_t> given = whole_number(tags.attribute("r"));
            // A row with no number, or one that does not go up, is the one after the previous:
            // after row 5, a missing r or r="3" both give 6. Row numbers therefore always
            // increase, as the walk through the writes needs.
            row_number = given && *given > row_number ? *given : row_number + 1;
            next_column = 0;
            prefix = std::string(tags.prefix());
            const std::optional<std::string_view> custom = tags.attribute("customFormat");
            const std::optional<std::string_view> style = tags.attribute("s");
            // A row's style applies to its cells only when customFormat is on; otherwise the
            // column's style is looked up.
            row_style = custom && (*custom == "1" || *custom == "true") && style
                            ? std::optional<std::string>(*style)
                            : std::nullopt;
            // A row written as one tag has no end tag to trigger the additions, so it is opened
            // here: <row r="7"/> becomes <row r="7">, the new cells, then </row>. Without a write
            // for it, it is copied as it is.
            if (tags.is_empty() && next_write < writes.size() &&
                writes[next_write].row == row_number) {
                copy_to(tags.begin());
                out += SavedTag(tags).rebuilt({}, {}, false);
                copied = tags.end();
                add_missing(kPastLastColumn);
                out += "</" + std::string(tags.name()) + ">";
            }
        } else if (tags.closes("row")) {
            copy_to(tags.begin());
            add_missing(kPastLastColumn);
        } else if (tags.opens("c")) {
            const std::uint32_t column =
                reference_column(tags.attribute("r")).value_or(next_column);
            next_column = column + 1;
            // The source goes out up to this cell before the missing ones are added, which keeps
            // the row's cells in column order.
            copy_to(tags.begin());
            add_missing(column);
            // Kept because reading the cell's content moves `tags` on to other tags.
            const SavedTag start(tags);
            const std::size_t content_begin = tags.end();
            bool formula = false;
            // Starts at the beginning of the content and moves past the formula when there is one;
            // a result with no <v> to replace is inserted there.
            std::size_t formula_end = content_begin;
            std::size_t value_begin = 0;
            std::size_t value_end = 0;
            if (tags.is_start()) {
                for (;;) {
                    if (!tags.next())
                        throw FillError("La partie « " + part +
                                        " » du fichier de l'acheteur est tronquée.");
                    if (tags.closes("c"))
                        break;
                    if (tags.opens("f")) {
                        formula = true;
                        tags.skip_element();
                        formula_end = tags.end();
                        continue;
                    }
                    if (tags.opens("v")) {
                        value_begin = tags.begin();
                        tags.skip_element();
                        value_end = tags.end();
                        continue;
                    }
                    // Other children are skipped whole, so that the end tag that stops the loop is
                    // the cell's own.
                    tags.skip_element();
                }
            }
            // `tags` stands on </c> here, unless the cell was one tag and has no content.
            const std::size_t content_end = start.empty ? content_begin : tags.begin();
            const bool written = next_write < writes.size() &&
                                 writes[next_write].row == row_number &&
                                 writes[next_write].column == column;
            // The cell's bytes stay pending and go out with the next copy_to.
            if (!written)
                continue;
            const CellWrite& write = writes[next_write++];
            if (write.result) {
                // A result is meant for a formula's cell. On a cell without one the write is used
                // up and the cell stays as it was.
                if (!formula)
                    continue;
                // The formula stays; only its stored result and the kind of that result change.
                const std::string value = qualified(prefix, "v");
                const std::string stored = stored_result(*write.result, value);
                // The old type must go with the old value: a cell that held text and now holds a
                // number would otherwise be read as text.
                out += start.rebuilt({"t"}, result_kind(*write.result), false);
                if (value_end > value_begin) {
                    out.append(xml.substr(content_begin, value_begin - content_begin));
                    out += stored;
                    out.append(xml.substr(value_end, content_end - value_end));
                } else {
                    out.append(xml.substr(content_begin, formula_end - content_begin));
                    out += stored;
                    out.append(xml.substr(formula_end, content_end - formula_end));
                }
                // Stops before </c>, which the next copy_to brings along with what follows.
                copied = content_end;
                changed = true;
                continue;
            }
            if (formula)
                throw FillError("La cellule de prix unitaire " + cell_name(write) + " (" +
                                write.line +
                                ") contient une formule, qui serait perdue : rien n'a été "
                                "écrit. Ôtez la formule du fichier de l'acheteur ou "
                                "indiquez une autre colonne (prix_unit=…).");
            const std::optional<std::string_view> style = start.attribute("s");
            // The old t is dropped because new_cell writes its own, and an attribute given twice
            // is not valid XML. The s is replaced only when a number goes over a date in a cell
            // that has a style; otherwise it is kept.
            std::string attributes =
                write.over_date && style
                    ? start.rebuilt({"t", "s"}, " s=\"" + number_styles.number_style(*style) + "\"",
                                    false)
                    : start.rebuilt({"t"}, {}, false);
            // Cuts "<", the name and the final ">", leaving what new_cell expects: <c r="B2"
            // s="3"> is 16 characters, of which the 13 of r and s remain with their blanks.
            attributes =
                attributes.substr(1 + start.name.size(), attributes.size() - start.name.size() - 2);
            new_cell(write, attributes);
            // Past the whole old cell, so its former content is not copied.
            copied = tags.end();
        }
    }
    copy_to(xml.size());
    // Missing cells are created but missing rows are not, so a write for a row the sheet lacks is
    // still pending here.
    if (next_write < writes.size())
        throw FillError("La partie « " + part + " » du fichier de l'acheteur n'a pas de ligne " +
                        std::to_string(writes[next_write].row) + " où écrire " +
                        writes[next_write].line + ".");
    if (!changed)
        return std::nullopt;
    return out;
}

// Sets fullCalcOnLoad on the calcPr in place, or inserts a calcPr where the order of a workbook's
// children wants it: before the first child named in kAfter, else before the root's end tag.
std::string recalculated_workbook(std::string_view xml, const std::string& part) {
    // The elements that follow the calculation properties in a workbook, in their order.
    constexpr std::string_view kAfter[] = {"oleSize",        "customWorkbookViews", "pivotCaches",
                                           "smartTagPr",     "smartTagTypes",       "webPublishing",
                                           "fileRecoveryPr", "webPublishObjects",   "extLst"};
    XmlTags tags(xml, part);
    std::string prefix;
    int depth = 0;
    while (tags.next()) {
        // The root's prefix, so that an inserted calcPr is in the same namespace as its siblings.
        if (depth == 0 && tags.is_start())
            prefix = std::string(tags.prefix());
        if (depth == 1 && tags.opens("calcPr")) {
            const SavedTag start(tags);
            return std::string(xml.substr(0, tags.begin())) +
                   start.rebuilt({"fullCalcOnLoad"}, " fullCalcOnLoad=\"1\"", start.empty) +
                   std::string(xml.substr(tags.end()));
        }
        // Depth 1 means a direct child of the root; an element of the same name nested deeper does
        // not count.
        bool after = depth == 1 && (tags.is_start() || tags.is_empty());
        if (after) {
            after = false;
            for (const std::string_view name : kAfter)
                after = after || tags.local_name() == name;
        }
        // Depth is lowered after these tests, so a child's end tag is seen at depth 2 and an end
        // tag at depth 1 is the root's own.
        if (after || (depth == 1 && tags.is_end())) {
            return std::string(xml.substr(0, tags.begin())) + "<" + qualified(prefix, "calcPr") +
                   " fullCalcOnLoad=\"1\"/>" + std::string(xml.substr(tags.begin()));
        }
        if (tags.is_start())
            ++depth;
        else if (tags.is_end())
            --depth;
    }
    throw FillError("La partie « " + part + " » du fichier de l'acheteur est tronquée.");
}

} // namespace bordereau
