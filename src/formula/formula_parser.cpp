/*
 * Turns a formula's tokens into a ParsedFormula by recursive descent, one method per precedence
 * level: comparison calls concatenation, then additive, multiplicative, power, prefixed and
 * primary, so the operators that bind tightest are read deepest. The levels share at_, the next
 * token; last_, the index of the node that roots the part just read; and parsed_, the result being
 * built. Nodes are added operands first, which leaves the root at the end. A level that returns
 * false ends the whole read: nothing goes back to try another reading, and parse() then hands out
 * an empty result.
 */
#include "formula/formula_parser.h"

#include "formula/formula_lexer.h"

#include <charconv>
#include <optional>

namespace bordereau {

namespace {

using Kind = FormulaToken::Kind;

struct Named {
    std::string_view name;
    FormulaFunction function;
};

// The names are in capitals because same_letters folds only the text being looked up; an entry in
// small letters would not match.
constexpr Named kFunctions[] = {
    {"SUM", FormulaFunction::Sum},
    {"SUBTOTAL", FormulaFunction::Subtotal},
    {"ROUND", FormulaFunction::Round},
    {"ROUNDUP", FormulaFunction::RoundUp},
    {"ROUNDDOWN", FormulaFunction::RoundDown},
    {"IF", FormulaFunction::If},
    {"AND", FormulaFunction::And},
    {"OR", FormulaFunction::Or},
    {"ISBLANK", FormulaFunction::IsBlank},
    {"PRODUCT", FormulaFunction::Product},
    {"ABS", FormulaFunction::Abs},
    {"MIN", FormulaFunction::Min},
    {"MAX", FormulaFunction::Max},
    {"TRUE", FormulaFunction::True},
    {"FALSE", FormulaFunction::False},
};

// Folds `a` to ASCII capitals and leaves `b` as it is, so the second argument must already be in
// capitals: "sum" matches "SUM", but not the other way round.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char upper =
            (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
        if (upper != b[i])
            return false;
    }
    return true;
}

std::optional<FormulaFunction> function_named(std::string_view name) {
    // Excel writes its newer functions with a prefix that names their age.
    for (const std::string_view prefix : {"_XLFN.", "_XLWS."}) {
        // The order of the prefixes matters for a name carrying both: "_xlfn._xlws.SUM" loses
        // "_xlfn." in the first pass and "_xlws." in the second. A name that is nothing but a
        // prefix stays whole.
        if (name.size() > prefix.size() && same_letters(name.substr(0, prefix.size()), prefix))
            name.remove_prefix(prefix.size());
    }
    for (const Named& known : kFunctions) {
        if (same_letters(name, known.name))
            return known.function;
    }
    return std::nullopt;
}

// A sheet's name as written before '!' or '.': quotes taken off and doubled ones made single.
std::string unquoted_sheet(std::string_view written) {
    if (written.size() >= 2 && written.front() == '\'' && written.back() == '\'') {
        std::string name;
        for (std::size_t i = 1; i + 1 < written.size(); ++i) {
            name += written[i];
            // The first quote of a pair was just added, so the second is skipped: 'It''s' comes
            // out as It's.
            if (written[i] == '\'' && written[i + 1] == '\'')
                ++i;
        }
        return name;
    }
    return std::string(written);
}

// Column letters alone ("D", "$AB") as a whole column's reference, or nothing.
std::optional<std::uint32_t> whole_column(std::string_view text) {
    if (text.starts_with("$"))
        text.remove_prefix(1);
    FormulaToken::CellRef cell;
    // A row of 1 is added so that read_cell_reference can check the letters and number them: "D"
    // is read as "D1", column 3. Three letters are enough for the last column, XFD.
    if (text.empty() || text.size() > 3 || !read_cell_reference(std::string(text) + "1", cell))
        return std::nullopt;
    return cell.column;
}

// One end of an OpenFormula reference: "$Sheet.$A$1", ".A1", "'It''s'.B2", ".D".
struct Endpoint {
    // Unset when nothing stands before the dot, as in ".A1"; bracketed() then takes the first
    // end's sheet for the second end, and the formula's own sheet for the first.
    std::optional<std::string> sheet;
    std::uint32_t row = 0; // 0 for a whole column
    std::uint32_t column = 0;
};

// A text without a dot outside quotes is no endpoint. "$'It''s'.B2" gives sheet It's, column 1 and
// row 2; ".D" gives no sheet, column 3 and row 0.
std::optional<Endpoint> read_endpoint(std::string_view text) {
    std::size_t dot = std::string_view::npos;
    bool quoted = false;
    // The last dot outside quotes wins, so dots in a quoted sheet name are passed over. A doubled
    // quote flips `quoted` twice and leaves it as it was.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'')
            quoted = !quoted;
        else if (text[i] == '.' && !quoted)
            dot = i;
    }
    if (dot == std::string_view::npos)
        return std::nullopt;
    Endpoint end;
    std::string_view sheet = text.substr(0, dot);
    if (sheet.starts_with("$"))
        sheet.remove_prefix(1);
    if (!sheet.empty())
        end.sheet = unquoted_sheet(sheet);
    const std::string_view cell_text = text.substr(dot + 1);
    FormulaToken::CellRef cell;
    if (read_cell_reference(cell_text, cell)) {
        end.row = cell.row;
        end.column = cell.column;
        return end;
    }
    // Only a text that is no full cell is tried as a column. The row then stays 0, which no real
    // row has, and bracketed() recognises a whole column by it.
    const std::optional<std::uint32_t> column = whole_column(cell_text);
    if (!column)
        return std::nullopt;
    end.column = *column;
    return end;
}

// Reads one body once: parse() moves the result out, so a Parser is not for reuse. The tokens hold
// views of the formula's characters, which must outlive the Parser, while the result owns its
// strings.
class Parser {
public:
    explicit Parser(std::string_view body) : tokens_(formula_tokens(body)) {}

    ParsedFormula parse() {
        // Tokens left over, as in "1 2", mean the formula was not understood in full, so it is
        // refused rather than cut down to its first part.
        if (tokens_.empty() || !comparison(0) || at_ < tokens_.size())
            return {};
        parsed_.computable = true;
        return std::move(parsed_);
    }

private:
    // Null past the last token, so callers test the pointer before reading through it. tokens_
    // does not change after construction, which keeps a returned pointer good after at_ moves on.
    const FormulaToken* peek(std::size_t ahead = 0) const {
        return at_ + ahead < tokens_.size() ? &tokens_[at_ + ahead] : nullptr;
    }
    bool peek_operator(std::string_view op, std::size_t ahead = 0) const {
        const FormulaToken* token = peek(ahead);
        return token && token->kind == Kind::Operator && token->text == op;
    }
    // Gives an index and not a reference, since the nodes may move in memory as the vector grows.
    std::uint32_t add(FormulaNode node) {
        parsed_.nodes.push_back(node);
        return static_cast<std::uint32_t>(parsed_.nodes.size() - 1);
    }
    bool binary(FormulaNode::Operator op, std::uint32_t left, std::uint32_t right) {
        FormulaNode node;
        node.kind = FormulaNode::Kind::Binary;
        node.op = op;
        node.index = left;
        node.right = right;
        last_ = add(node);
        return true;
    }

    bool comparison(int depth) {
        if (!concatenation(depth))
            return false;
        for (;;) {
            static constexpr std::pair<std::string_view, FormulaNode::Operator> kCompare[] = {
                {"=", FormulaNode::Operator::Eq}, {"<>", FormulaNode::Operator::Ne},
                {"<", FormulaNode::Operator::Lt}, {"<=", FormulaNode::Operator::Le},
                {">", FormulaNode::Operator::Gt}, {">=", FormulaNode::Operator::Ge},
            };
            std::optional<FormulaNode::Operator> op;
            // Operator texts are compared whole, so "<=" is not taken for "<" and at most one row
            // matches.
            for (const auto& [text, which] : kCompare) {
                if (peek_operator(text))
                    op = which;
            }
            if (!op)
                return true;
            ++at_;
            // Saved before the right side is read, because reading it overwrites last_. The levels
            // below do the same.
            const std::uint32_t left = last_;
            if (!concatenation(depth))
                return false;
            binary(*op, left, last_);
        }
    }

    // Sums are read first, so 1+2&3 joins the result of 1+2 with 3.
    bool concatenation(int depth) {
        if (!additive(depth))
            return false;
        while (peek_operator("&")) {
            ++at_;
            const std::uint32_t left = last_;
            if (!additive(depth))
                return false;
            binary(FormulaNode::Operator::Concat, left, last_);
        }
        return true;
    }

    bool additive(int depth) {
        if (!multiplicative(depth))
            return false;
        // Looping instead of recursing makes operators of one level group from the left: 10-4-3
        // becomes (10-4)-3, which is 3, where grouping from the right would give 9.
        while (peek_operator("+") || peek_operator("-")) {
            const auto op =
                peek_operator("+") ? FormulaNode::Operator::Add : FormulaNode::Operator::Sub;
            ++at_;
            const std::uint32_t left = last_;
            if (!multiplicative(depth))
                return false;
            binary(op, left, last_);
        }
        return true;
    }

    bool multiplicative(int depth) {
        if (!power(depth))
            return false;
        while (peek_operator("*") || peek_operator("/")) {
            // Chosen before at_ moves, since peek_operator looks at the current token.
            const auto op =
                peek_operator("*") ? FormulaNode::Operator::Mul : FormulaNode::Operator::Div;
            ++at_;
            const std::uint32_t left = last_;
            if (!power(depth))
                return false;
            binary(op, left, last_);
        }
        return true;
    }

    // Spreadsheets read 2^3^2 from the left, and -2^2 as (-2)^2.
    bool power(int depth) {
        if (!prefixed(depth))
            return false;
        // 2^3^2 thus becomes (2^3)^2, 64, and not 2^9, 512. In -2^2 prefixed() has already taken
        // the sign along with the first 2, which gives 4.
        while (peek_operator("^")) {
            ++at_;
            const std::uint32_t left = last_;
            if (!prefixed(depth))
                return false;
            binary(FormulaNode::Operator::Pow, left, last_);
        }
        return true;
    }

    bool prefixed(int depth) {
        // All deeper nesting passes through here, so this one test bounds the recursion. A sign or
        // a parenthesis adds one level, a call two: one in primary() and one for its arguments.
        if (depth > kMaxFormulaDepth)
            return false;
        if (peek_operator("-") || peek_operator("+")) {
            const bool negate = peek_operator("-");
            ++at_;
            // Signs may follow one another: --5 gives two Negate nodes. A plus is read but leaves
            // no node.
            if (!prefixed(depth + 1))
                return false;
            if (negate) {
                FormulaNode node;
                node.kind = FormulaNode::Kind::Negate;
                node.index = last_;
                last_ = add(node);
            }
            return true;
        }
        if (!primary(depth))
            return false;
        // Percent signs are taken before the caller adds its Negate, so -5% is the negation of 5%,
        // and 5%% nests one Percent node in another.
        while (peek_operator("%")) {
            ++at_;
            FormulaNode node;
            node.kind = FormulaNode::Kind::Percent;
            node.index = last_;
            last_ = add(node);
        }
        return true;
    }

    // Puts the corners in order, so B9:A2 becomes rows 2 to 9 and columns 0 to 1. The range tests
    // in FormulaWorkbook::dependents() rely on the first row and column not exceeding the last.
    bool area(FormulaArea area) {
        if (area.first_row > area.last_row)
            std::swap(area.first_row, area.last_row);
        if (area.first_column > area.last_column)
            std::swap(area.first_column, area.last_column);
        parsed_.areas.push_back(std::move(area));
        FormulaNode node;
        node.kind = FormulaNode::Kind::Reference;
        node.index = static_cast<std::uint32_t>(parsed_.areas.size() - 1);
        last_ = add(node);
        return true;
    }

    // An error value is an operand like any other: the formula stays computable, and the node's
    // index leads to the error's name in texts.
    bool error(std::string_view name) {
        parsed_.texts.emplace_back(name);
        FormulaNode node;
        node.kind = FormulaNode::Kind::Error;
        node.index = static_cast<std::uint32_t>(parsed_.texts.size() - 1);
        last_ = add(node);
        return true;
    }

    // An A1 reference, a range of two, or whole columns (D:D), with the sheet before it.
    bool a1_reference(std::string sheet) {
        const FormulaToken* first = peek();
        if (!first)
            return false;
        if (first->kind == Kind::Cell) {
            ++at_;
            FormulaArea found{std::move(sheet), first->cell.row, first->cell.row,
                              first->cell.column, first->cell.column};
            // Only a cell after the colon makes a range. Otherwise the colon stays unread, and as
            // no other level takes it, the formula is refused.
            if (peek_operator(":") && peek(1) && peek(1)->kind == Kind::Cell) {
                found.last_row = peek(1)->cell.row;
                found.last_column = peek(1)->cell.column;
                at_ += 2;
            }
            return area(std::move(found));
        }
        // D:F arrives as name, colon, name and becomes columns 3 to 5 over rows 1 to 1048576. Two
        // names that are not both columns are refused.
        if (first->kind == Kind::Name && peek_operator(":", 1) && peek(2) &&
            peek(2)->kind == Kind::Name) {
            const std::optional<std::uint32_t> from = whole_column(first->text);
            const std::optional<std::uint32_t> to = whole_column(peek(2)->text);
            if (!from || !to)
                return false;
            at_ += 3;
            return area(FormulaArea{std::move(sheet), 1, kFormulaMaxRows, *from, *to});
        }
        return false;
    }

    bool bracketed(std::string_view inner) {
        // Tested before the endpoints are read: they would refuse such a text, and the formula
        // would be not computable instead of holding an error.
        if (inner.find("#REF!") != std::string_view::npos)
            return error("#REF!");
        std::size_t colon = std::string_view::npos;
        bool quoted = false;
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\'')
                quoted = !quoted;
            else if (inner[i] == ':' && !quoted)
                colon = i;
        }
        // Without a colon, npos makes substr take the whole text.
        const std::optional<Endpoint> first = read_endpoint(inner.substr(0, colon));
        if (!first)
            return false;
        Endpoint last = *first;
        if (colon != std::string_view::npos) {
            const std::optional<Endpoint> second = read_endpoint(inner.substr(colon + 1));
            // The second end may leave its sheet out or repeat the first one's, but not name
            // another. Both ends must be cells or both columns: .D2:.D has rows 2 and 0 and is
            // refused.
            if (!second || (second->sheet && second->sheet != first->sheet) ||
                (second->row == 0) != (first->row == 0))
                return false;
            last = *second;
        } else if (first->row == 0) {
            // A column alone, [.D], is refused; a whole column has to be written [.D:.D].
            return false;
        }
        const bool columns = first->row == 0;
        return area(FormulaArea{first->sheet.value_or(std::string()), columns ? 1 : first->row,
                                columns ? kFormulaMaxRows : last.row, first->column, last.column});
    }

    bool call(FormulaFunction function, int depth) {
        at_ += 2; // the name and its parenthesis
        // Collected apart, because a nested call stores its own arguments in parsed_.arguments
        // first, and each call's must form one unbroken run. SUM(1,MAX(2,3)) stores nodes 1 and 2
        // for MAX at index 0, then nodes 0 and 3 for SUM at index 2.
        std::vector<std::uint32_t> arguments;
        // SUM() has a count of 0; the loop below would give it one Missing argument.
        if (peek() && peek()->kind == Kind::Close) {
            ++at_;
        } else {
            for (;;) {
                const FormulaToken* token = peek();
                if (!token)
                    return false;
                // A separator or a closing parenthesis where an argument should begin means it was
                // left out: IF(1;) gets two arguments, the second Missing. The token itself is
                // left for the code below to read.
                if (token->kind == Kind::Separator || token->kind == Kind::Close) {
                    FormulaNode missing;
                    missing.kind = FormulaNode::Kind::Missing;
                    last_ = add(missing);
                } else if (!comparison(depth + 1)) {
                    return false;
                }
                arguments.push_back(last_);
                token = peek();
                if (!token)
                    return false;
                ++at_;
                if (token->kind == Kind::Close)
                    break;
                if (token->kind != Kind::Separator)
                    return false;
            }
        }
        FormulaNode node;
        node.kind = FormulaNode::Kind::Call;
        node.function = function;
        node.index = static_cast<std::uint32_t>(parsed_.arguments.size());
        node.count = static_cast<std::uint32_t>(arguments.size());
        parsed_.arguments.insert(parsed_.arguments.end(), arguments.begin(), arguments.end());
        last_ = add(node);
        return true;
    }

    bool primary(int depth) {
        const FormulaToken* token = peek();
        if (!token)
            return false;
        FormulaNode node;
        switch (token->kind) {
        case Kind::Number: {
            double value = 0.0;
            const auto [end, status] =
                std::from_chars(token->text.data(), token->text.data() + token->text.size(), value);
            // The whole token must be a number in range: trailing characters, or an overflow such
            // as 1E999, make the formula not computable.
            if (status != std::errc() || end != token->text.data() + token->text.size())
                return false;
            ++at_;
            node.kind = FormulaNode::Kind::Number;
            node.number = value;
            last_ = add(node);
            return true;
        }
        case Kind::Text: {
            ++at_;
            std::string text;
            for (std::size_t i = 0; i < token->text.size(); ++i) {
                text += token->text[i];
                // A quote inside the text is the first of a doubled pair, so the second is
                // skipped: a""b becomes a"b.
                if (token->text[i] == '"')
                    ++i;
            }
            parsed_.texts.push_back(std::move(text));
            node.kind = FormulaNode::Kind::Text;
            node.index = static_cast<std::uint32_t>(parsed_.texts.size() - 1);
            last_ = add(node);
            return true;
        }
        case Kind::Error:
            ++at_;
            return error(token->text);
        case Kind::Open: {
            ++at_;
            // Parentheses leave no node of their own: last_ already names the inner expression,
            // and the shape of the tree holds the grouping.
            if (!comparison(depth + 1) || !peek() || peek()->kind != Kind::Close)
                return false;
            ++at_;
            return true;
        }
        case Kind::Function: {
            const std::optional<FormulaFunction> function = function_named(token->text);
            if (!function || !peek(1) || peek(1)->kind != Kind::Open)
                return false;
            return call(*function, depth + 1);
        }
        case Kind::Sheet:
            ++at_;
            return a1_reference(unquoted_sheet(token->text));
        case Kind::Cell:
            return a1_reference({});
        case Kind::Bracketed:
            ++at_;
            return bracketed(token->text);
        case Kind::Name:
            // Only the bare words come here; TRUE() is a Function token and becomes a Call node.
            if (same_letters(token->text, "TRUE") || same_letters(token->text, "FALSE")) {
                ++at_;
                node.kind = FormulaNode::Kind::Bool;
                node.number = same_letters(token->text, "TRUE") ? 1.0 : 0.0;
                last_ = add(node);
                return true;
            }
            // Any other name can only begin a pair of whole columns such as D:D; a defined name is
            // refused there.
            return a1_reference({});
        default:
            return false;
        }
    }

    std::vector<FormulaToken> tokens_;
    std::size_t at_ = 0;
    std::uint32_t last_ = 0;
    ParsedFormula parsed_;
};

} // namespace

ParsedFormula parse_formula(std::string_view formula) {
    return Parser(formula_body(formula)).parse();
}

} // namespace bordereau
