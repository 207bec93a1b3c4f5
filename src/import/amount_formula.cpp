/*
 * Reads two facts from a formula without computing it: which cells of a given row it names, and
 * whether its outermost call rounds to 2 decimals. Both answers come from the tokens of the
 * formula's body, so spacing and the file format's prefix play no part. Plain references arrive as
 * Cell tokens, while OpenFormula ones arrive as Bracketed tokens whose inside is read separately.
 */
#include "import/amount_formula.h"

#include "formula/formula_lexer.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace bordereau {

namespace {

// An OpenFormula reference's cells, "[.D12]" or "[.D2:.D9]": the text inside the brackets.
void add_bracketed(std::string_view inside, std::uint32_t row, std::vector<std::uint32_t>& out) {
    if (inside.find('$') == 0 || inside.find('.') != 0)
        return; // another sheet's cells, "[$Lot1.D12]" or "[Lot1.D12]"
    const std::size_t colon = inside.find(':');
    if (colon != std::string_view::npos)
        return; // a range is a sum's, not a line's own product
    // The leading dot is dropped before reading, so ".D12" is read as D12; text that is no
    // reference, or one to another row, adds nothing.
    FormulaToken::CellRef cell;
    if (read_cell_reference(inside.substr(1), cell) && cell.row == row)
        out.push_back(cell.column);
}

std::string upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented bytes are where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::vector<std::uint32_t> own_row_columns(std::string_view formula, std::uint32_t row) {
    const std::vector<FormulaToken> tokens = formula_tokens(formula_body(formula));
    std::vector<std::uint32_t> columns;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const FormulaToken& token = tokens[i];
        const bool after_sheet = i > 0 && tokens[i - 1].kind == FormulaToken::Kind::Sheet;
        // In D12:F12 the colon follows one end and precedes the other, so both neighbours are
        // checked and neither end counts.
        const bool in_range =
            (i > 0 && tokens[i - 1].kind == FormulaToken::Kind::Operator &&
             tokens[i - 1].text == ":") ||
            (i + 1 < tokens.size() && tokens[i + 1].kind == FormulaToken::Kind::Operator &&
             tokens[i + 1].text == ":");
        if (token.kind == FormulaToken::Kind::Cell && !after_sheet && !in_range &&
            token.cell.row == row)
            columns.push_back(token.cell.column);
        else if (token.kind == FormulaToken::Kind::Bracketed)
            add_bracketed(token.text, row, columns);
    }
    // Duplicates go but the order of first mention stays: D12*E12+D12 gives 3, 4.
    std::vector<std::uint32_t> once;
    for (const std::uint32_t column : columns) {
        if (std::find(once.begin(), once.end(), column) == once.end())
            once.push_back(column);
    }
    return once;
}

bool rounds_to_centime(std::string_view formula) {
    std::vector<FormulaToken> tokens = formula_tokens(formula_body(formula));
    // A discount's rounded amount is often negated as a whole: -ROUND(F4*2%;2).
    if (!tokens.empty() && tokens.front().kind == FormulaToken::Kind::Operator &&
        (tokens.front().text == "-" || tokens.front().text == "+"))
        tokens.erase(tokens.begin());
    // Five tokens are the least that hold a name, an opening parenthesis and the three closing
    // tokens; the accesses from the end below count on it.
    if (tokens.size() < 5 || tokens.front().kind != FormulaToken::Kind::Function)
        return false;
    const std::string name = upper(tokens.front().text);
    if (name != "ROUND" && name != "ARRONDI" && name != "_XLFN.ROUND")
        return false;
    // The function's call spans the whole formula: its last three tokens are `; 2 )` at the
    // depth of its own parentheses.
    int depth = 0;
    // The last token stays out of this walk, so the depth must not fall to 0 before it. In
    // ROUND(A1;2)+ROUND(B1;2) it does at the first closing parenthesis, and the answer is false.
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
        depth += tokens[i].kind == FormulaToken::Kind::Open    ? 1
                 : tokens[i].kind == FormulaToken::Kind::Close ? -1
                                                               : 0;
        if (depth == 0)
            return false;
    }
    const FormulaToken& separator = tokens[tokens.size() - 3];
    const FormulaToken& digits = tokens[tokens.size() - 2];
    return tokens.back().kind == FormulaToken::Kind::Close && depth == 1 &&
           separator.kind == FormulaToken::Kind::Separator &&
           digits.kind == FormulaToken::Kind::Number && digits.text == "2";
}

} // namespace bordereau
