/*
 * Cuts a formula's text into tokens from left to right, choosing each token's form mainly by its
 * first character. formula_body takes off what precedes the expression, and formula_tokens works
 * on the rest. Token positions are offsets into that body and token texts mostly view it, so its
 * characters must outlive the tokens. Input that fits no form becomes a Bad token instead of
 * stopping the scan, which leaves the decision to the reader of the tokens.
 */
#include "formula/formula_lexer.h"

namespace bordereau {

namespace {

bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Names hold letters of any script: every byte of a UTF-8 sequence counts as one.
bool name_char(char c) {
    // The dollar sign is included so that $A$1 is taken in one run and then tried as a cell. The
    // cast matters where char is signed, as bytes from 0x80 up would be negative.
    return letter(c) || digit(c) || c == '_' || c == '.' || c == '$' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the quoted text that starts at `at` ends, past its closing quote; doubled quotes
// stand for one. The end of `text` when it is never closed.
std::size_t quoted_end(std::string_view text, std::size_t at, char quote) {
    std::size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            // A doubled quote is stepped over as a pair, so its second half does not close the
            // text: "a""b" from 0 ends at 6.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

// Takes no sign, which is left as an operator. Both "1." and ".5" are read whole.
std::size_t number_end(std::string_view text, std::size_t at) {
    std::size_t i = at;
    while (i < text.size() && digit(text[i]))
        ++i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && digit(text[i]))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        // The exponent is taken only when a digit follows: 2e+3 is read whole, but 2e+ ends after
        // the 2.
        if (e < text.size() && digit(text[e])) {
            while (e < text.size() && digit(text[e]))
                ++e;
            i = e;
        }
    }
    return i;
}

// None of these is the start of another, so the order in which they are tried does not matter.
constexpr std::string_view kErrors[] = {"#REF!",  "#N/A",  "#DIV/0!", "#VALUE!",
                                        "#NAME?", "#NUM!", "#NULL!"};

} // namespace

// Takes off the OpenDocument prefix, then blanks, then a single equals sign: "of:=A1" and " =A1"
// both give "A1". The result is a view of the same characters.
std::string_view formula_body(std::string_view formula) {
    if (formula.starts_with("of:"))
        formula.remove_prefix(3);
    while (!formula.empty() && blank(formula.front()))
        formula.remove_prefix(1);
    if (formula.starts_with("="))
        formula.remove_prefix(1);
    return formula;
}

// The whole text must be a reference, so "A1B" fails. `cell` may be partly filled on failure and
// is to be read only after true.
bool read_cell_reference(std::string_view text, FormulaToken::CellRef& cell) {
    std::size_t i = 0;
    cell = {};
    if (i < text.size() && text[i] == '$') {
        cell.column_absolute = true;
        ++i;
    }
    const std::size_t letters_begin = i;
    std::uint32_t column = 0;
    // Reads up to four letters so that a fourth is noticed and refused below, while the column
    // stays small enough not to overflow.
    while (i < text.size() && letter(text[i]) && i - letters_begin < 4) {
        const char upper = text[i] >= 'a' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        // Letters count from 1, with no zero: AB is 1 * 26 + 2 = 28, stored as 27.
        column = column * 26 + static_cast<std::uint32_t>(upper - 'A' + 1);
        ++i;
    }
    if (i == letters_begin || i - letters_begin > 3 || column > kFormulaMaxColumns)
        return false;
    if (i < text.size() && text[i] == '$') {
        cell.row_absolute = true;
        ++i;
    }
    const std::size_t digits_begin = i;
    std::uint64_t row = 0;
    // Stops after eight digits; a ninth leaves `i` short of the end, and the reference is refused.
    while (i < text.size() && digit(text[i]) && i - digits_begin < 8) {
        row = row * 10 + static_cast<std::uint64_t>(text[i] - '0');
        ++i;
    }
    if (i == digits_begin || i != text.size() || row == 0 || row > kFormulaMaxRows)
        return false;
    // Columns are stored from 0 but rows from 1, so $B$3 gives column 1 and row 3.
    cell.column = column - 1;
    cell.row = static_cast<std::uint32_t>(row);
    return true;
}

std::vector<FormulaToken> formula_tokens(std::string_view body) {
    std::vector<FormulaToken> tokens;
    std::size_t i = 0;
    // Takes `i` as the token's start and then moves it to `end`, so a branch that adds a token
    // must not advance `i` itself.
    const auto add = [&](FormulaToken::Kind kind, std::size_t end, std::string_view text) {
        FormulaToken token;
        token.kind = kind;
        token.begin = i;
        token.end = end;
        token.text = text;
        tokens.push_back(token);
        i = end;
    };
    while (i < body.size()) {
        const char c = body[i];
        if (blank(c)) {
            ++i;
            continue;
        }
        if (digit(c) || (c == '.' && i + 1 < body.size() && digit(body[i + 1]))) {
            const std::size_t end = number_end(body, i);
            // A whole row range such as 3:5 is not a number; it is left to the names.
            add(FormulaToken::Kind::Number, end, body.substr(i, end - i));
            continue;
        }
        if (c == '"') {
            const std::size_t end = quoted_end(body, i, '"');
            // The length test keeps a lone quote at the end from being taken for its own closing
            // quote.
            const bool closed = end > i + 1 && body[end - 1] == '"';
            // The token's text leaves out the outer quotes but keeps inner doubled quotes doubled.
            add(closed ? FormulaToken::Kind::Text : FormulaToken::Kind::Bad, end,
                body.substr(i + 1, closed ? end - i - 2 : end - i - 1));
            continue;
        }
        if (c == '\'') {
            const std::size_t end = quoted_end(body, i, '\'');
            if (end < body.size() && body[end] == '!') {
                // The token covers the exclamation mark, but its text stops before it and keeps
                // the quotes.
                add(FormulaToken::Kind::Sheet, end + 1, body.substr(i, end - i));
                continue;
            }
            add(FormulaToken::Kind::Bad, end, body.substr(i, end - i));
            continue;
        }
        if (c == '[') {
            std::size_t end = i + 1;
            while (end < body.size() && body[end] != ']') {
                // Quoted parts are skipped whole, so a bracket inside a quoted sheet name, as in
                // ['a]b'.A1], does not close the reference.
                end = body[end] == '\'' ? quoted_end(body, end, '\'') : end + 1;
            }
            const bool closed = end < body.size();
            add(closed ? FormulaToken::Kind::Bracketed : FormulaToken::Kind::Bad,
                closed ? end + 1 : end, body.substr(i + 1, end - i - 1));
            continue;
        }
        if (c == '#') {
            bool found = false;
            for (const std::string_view error : kErrors) {
                if (body.substr(i, error.size()) == error) {
                    add(FormulaToken::Kind::Error, i + error.size(), error);
                    found = true;
                    break;
                }
            }
            if (!found)
                add(FormulaToken::Kind::Bad, i + 1, body.substr(i, 1));
            continue;
        }
        if (name_char(c)) {
            std::size_t end = i;
            while (end < body.size() && name_char(body[end]))
                ++end;
            const std::string_view text = body.substr(i, end - i);
            // Blanks may stand between a function's name and its parenthesis; they are only looked
            // past, and the token still ends with the name.
            std::size_t after = end;
            while (after < body.size() && blank(body[after]))
                ++after;
            FormulaToken::CellRef cell;
            // What follows the name is tested before its shape: LOG10 looks like a cell but is a
            // function before a parenthesis, and A1 before an exclamation mark is a sheet.
            if (end < body.size() && body[end] == '!') {
                add(FormulaToken::Kind::Sheet, end + 1, text);
            } else if (after < body.size() && body[after] == '(') {
                add(FormulaToken::Kind::Function, end, text);
            } else if (read_cell_reference(text, cell)) {
                add(FormulaToken::Kind::Cell, end, text);
                tokens.back().cell = cell;
            } else {
                add(FormulaToken::Kind::Name, end, text);
            }
            continue;
        }
        // Tried before the single characters, or "<=" would come out as two operators.
        const std::string_view two = body.substr(i, 2);
        if (two == "<>" || two == "<=" || two == ">=") {
            add(FormulaToken::Kind::Operator, i + 2, two);
            continue;
        }
        switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '^':
        case '&':
        case '=':
        case '<':
        case '>':
        case '%':
        case ':':
            add(FormulaToken::Kind::Operator, i + 1, body.substr(i, 1));
            break;
        case '(':
            add(FormulaToken::Kind::Open, i + 1, body.substr(i, 1));
            break;
        case ')':
            add(FormulaToken::Kind::Close, i + 1, body.substr(i, 1));
            break;
        // Both characters give the same kind of token, so either may separate arguments.
        case ',':
        case ';':
            add(FormulaToken::Kind::Separator, i + 1, body.substr(i, 1));
            break;
        default:
            // Moves on by one byte, so the scan still reaches the end.
            add(FormulaToken::Kind::Bad, i + 1, body.substr(i, 1));
            break;
        }
    }
    return tokens;
}

} // namespace bordereau
