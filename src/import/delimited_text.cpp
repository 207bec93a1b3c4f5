/*
 * Turns the bytes of a delimited text file into a SheetTable whose cells are all text. The bytes
 * are first made UTF-8, then the separator is settled (a tab when the caller says so, else a guess
 * from the first lines), and one walk over the characters cuts rows and cells. Decoding has to
 * come first, since the guess, the walk and the error message all work on UTF-8. A quote left open
 * stops the import with an ImportError that gives its line.
 */
#include "import/sheet_readers.h"

#include "import/import_error.h"

#include "json/utf8.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <map>

namespace bordereau {

namespace {

// The characters Windows-1252 puts at 0x80-0x9F, where Latin-1 has control codes; the
// five bytes it leaves undefined are read as Latin-1 does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one, two or three bytes, which covers codes below 0x10000; the callers' codes, single
// bytes and the 16-bit table above, stay within that. The euro sign, 0x20AC, gives E2 82 AC.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A byte-order mark decides first. Without one, bytes that form valid UTF-8 are kept as they are
// and anything else is read as Windows-1252, which has a reading for every byte and so cannot
// fail. The order matters: accented UTF-8 text would also pass as Windows-1252, but garbled.
std::string decoded_text(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        // Spreadsheets' "Unicode text" is UTF-16 with its byte-order mark.
        QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::Default);
        // The decoder takes the byte order from the mark itself, so both orders share this branch.
        const QString text =
            decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        const QByteArray utf8 = text.toUtf8();
        return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    if (detail::invalid_utf8_offset(bytes) == bytes.size())
        return std::string(bytes);
    return windows_1252_to_utf8(bytes);
}

// The separator that splits the first lines most regularly: the count that most lines share,
// times how many share it. A `;` file with decimal commas keeps its `;`.
char guessed_separator(std::string_view text) {
    constexpr char kCandidates[] = {'\t', ';', ','};
    std::array<std::map<std::size_t, std::size_t>, 3> counts; // per candidate: count -> lines
    std::array<std::size_t, 3> in_line{};
    bool quoted = false;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size() && lines < 50; ++i) {
        const char c = text[i];
        // A doubled quote flips the state twice and leaves it as it was, so separators and line
        // breaks inside quoted cells are not counted.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r' || i + 1 == text.size())) {
            for (std::size_t k = 0; k < 3; ++k) {
                // A line without the candidate is not recorded, so title lines above the table do
                // not weigh against it.
                if (in_line[k] > 0)
                    ++counts[k][in_line[k]];
                in_line[k] = 0;
            }
            ++lines;
        } else if (!quoted) {
            for (std::size_t k = 0; k < 3; ++k)
                in_line[k] += c == kCandidates[k] ? 1 : 0;
        }
    }
    char best = ';';
    std::size_t best_score = 0;
    // Ten lines with four `;` score 40, against 6 for six lines with one comma. The comparison is
    // strict, so on a tie the earlier candidate stays: tab, then `;`, then comma. With no
    // candidate in the text, `;` is the answer.
    for (std::size_t k = 0; k < 3; ++k) {
        for (const auto& [count, sharing] : counts[k]) {
            if (count * sharing > best_score) {
                best_score = count * sharing;
                best = kCandidates[k];
            }
        }
    }
    return best;
}

// A quote nothing closes would swallow the rest of the file into one cell.
[[noreturn]] void refuse_unclosed_quote(std::string_view text, std::size_t opened,
                                        const std::string& file_label) {
    const std::string_view before = text.substr(0, opened);
    std::size_t line = 1;
    // CR LF counts as one line end: the CR is passed over when an LF follows it.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == '\n' ||
            (before[i] == '\r' && (i + 1 == before.size() || before[i + 1] != '\n')))
            ++line;
    }
    // The line's start as far as a little after the quote, cut between two characters.
    const std::size_t line_start = before.find_last_of("\r\n") + 1;
    // For a quote on the first line, find_last_of gives npos and adding 1 wraps to 0, the start of
    // the text.
    std::size_t end = std::min({text.size(), opened + 40, line_start + 80});
    while (end < text.size() && end > opened &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    std::string_view shown = text.substr(line_start, end - line_start);
    shown = shown.substr(0, shown.find_first_of("\r\n"));
    throw ImportError("Le fichier " + file_label + " a un guillemet ouvert à la ligne " +
                      std::to_string(line) + " qui n'est jamais fermé : « " + std::string(shown) +
                      " ». Fermez-le ou retirez-le, puis importez le fichier.");
}

} // namespace

std::string windows_1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // Bytes 0x80 to 0x9F go through the table; the others are their own code point, as in
        // Latin-1.
        append_utf8(out, code >= 0x80 && code < 0xA0 ? kHighControls[code - 0x80] : code);
    }
    return out;
}

void read_delimited_text(std::string_view bytes, bool tab_separated, SheetTable& table,
                         const std::string& file_label) {
    const std::string text = decoded_text(bytes);
    const char separator = tab_separated ? '\t' : guessed_separator(text);
    std::uint32_t row_number = 1;
    std::uint32_t column = 0;
    std::string cell;
    table.start_row(row_number);
    // Closes the current cell. An empty one is not stored but still moves the column on, so "a;;b"
    // puts b in column 2. Columns past kMaxColumns all get that number before the narrowing to 16
    // bits.
    const auto end_cell = [&] {
        if (!cell.empty()) {
            const std::uint32_t kept = table.keep_text(std::move(cell));
            table.add_cell(SheetCell{
                0.0, kept, static_cast<std::uint16_t>(std::min(column, SheetTable::kMaxColumns)),
                SheetCell::Kind::Text});
        }
        // A moved-from string has no specified content, so it is cleared before it is used again.
        cell.clear();
        ++column;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A quote opens a quoted cell only where the cell is still empty; later on, as in 12"
        // pipe, it is an ordinary character.
        if (c == '"' && cell.empty()) {
            // A quoted cell runs to the quote not doubled; what follows it up to the separator
            // is kept, as spreadsheets do.
            const std::size_t opened = i;
            for (++i;; ++i) {
                if (i == text.size())
                    refuse_unclosed_quote(text, opened, file_label);
                if (text[i] == '"') {
                    // Two quotes stand for one: "a ""b""" gives a "b".
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell += '"';
                        ++i;
                    } else {
                        break;
                    }
                } else {
                    cell += text[i];
                }
            }
        } else if (c == separator) {
            end_cell();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            end_cell();
            // Rows past the limit are not read. The call after the loop then finds an empty cell
            // and adds nothing.
            if (row_number >= SheetTable::kMaxRows)
                break;
            table.start_row(++row_number);
            column = 0;
        } else {
            cell += c;
        }
    }
    // The last line may end without a line break, so its last cell is closed here.
    end_cell();
    table.finish();
}

} // namespace bordereau
