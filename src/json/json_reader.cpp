#include "json/json_reader.h"
#include "json/system_text.h"

#include "json/compact_json.h"
#include "json/errors.h"
#include "json/json_writer.h"
#include "json/number_lexing_stream.h"
#include "json/padded_text.h"
#include "json/utf8.h"

// SSE2 is part of every x86-64 processor; the reader then skips blanks and copies plain
// text 16 bytes at a time.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

namespace bordereau {

namespace {

// UTF-8 is checked over the whole text beforehand (faster than the reader's own check,
// which also turns off its 16-byte copying).
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag |
                                 rapidjson::kParseNumbersAsStringsFlag;

// Objects with more members than this get a key index, so that a file with a huge
// object cannot make duplicate detection quadratic.
constexpr std::size_t kLinearKeySearchMax = 16;

struct Frame {
    JsonValue container;
    std::string pending_key;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> key_index;
};

std::string describe(rapidjson::ParseErrorCode code) {
    using namespace rapidjson;
    switch (code) {
    case kParseErrorDocumentEmpty:
        return "le texte est vide";
    case kParseErrorDocumentRootNotSingular:
        return "du texte suit la valeur JSON";
    case kParseErrorValueInvalid:
        return "valeur invalide";
    case kParseErrorObjectMissName:
        return "nom de membre attendu";
    case kParseErrorObjectMissColon:
        return "« : » attendu";
    case kParseErrorObjectMissCommaOrCurlyBracket:
        return "« , » ou « } » attendu";
    case kParseErrorArrayMissCommaOrSquareBracket:
        return "« , » ou « ] » attendu";
    case kParseErrorStringUnicodeEscapeInvalidHex:
        return "échappement \\u invalide";
    case kParseErrorStringUnicodeSurrogateInvalid:
        return "demi-caractère UTF-16 (surrogate) isolé dans un échappement \\u";
    case kParseErrorStringEscapeInvalid:
        return "échappement invalide";
    case kParseErrorStringMissQuotationMark:
        return "guillemet fermant manquant";
    case kParseErrorStringInvalidEncoding:
        return "texte qui n'est pas de l'UTF-8 valide";
    case kParseErrorNumberTooBig:
    case kParseErrorNumberMissFraction:
    case kParseErrorNumberMissExponent:
        return "nombre mal écrit";
    default:
        return "erreur de syntaxe";
    }
}

// Builds a JsonValue from the reader's events. Returning false stops the parse; the
// reason is then in `failure`.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    std::string failure;
    bool lone_surrogate = false;

    /// Where the real text of each number comes from when the text is read through a
    /// NumberLexingStream; unset otherwise.
    std::function<bool(std::string&)> take_lexeme;

    /// When set, the elements of the top-level object's "rows" array go to its visitor
    /// instead of the array keeping them, and arrays and objects below the top level are
    /// kept as compact text (RawJson).
    const RowReading* rows = nullptr;
    /// How many top-level "rows" members were met.
    std::size_t rows_members = 0;
    /// Whether the text may hold a \\u escape of a surrogate: the whole text being
    /// well-formed UTF-8, only those can bring an unpaired surrogate into a string.
    bool has_unicode_escapes = true;

    JsonValue take_root() { return std::move(root_); }

    bool Null() { return add(JsonValue()); }
    bool Bool(bool b) { return add(JsonValue(b)); }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        if (!take_lexeme || !take_lexeme(number_))
            number_.assign(text, length);
        const std::string_view lexeme(number_);
        // The reader's other spellings (Inf, -Inf, -NaN) are refused.
        if (lexeme != "NaN" && lexeme != "Infinity" && lexeme != "-Infinity" &&
            lexeme.find_first_of("NI") != std::string_view::npos) {
            failure = "« " + std::string(lexeme) +
                      " » n'est pas admis (seuls NaN, Infinity et -Infinity le sont)";
            return false;
        }
        return add(json_number(lexeme));
    }

    bool String(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view s(text, length);
        if (!check_unicode(s))
            return false;
        if (compacting() && !(fields_only() && compact_.depth() == 0)) {
            compact_.string(s);
            return compact_done();
        }
        return add(JsonValue(s));
    }

    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view s(text, length);
        if (!check_unicode(s))
            return false;
        if (compact_.depth() > 0) {
            compact_.key(s);
            return true;
        }
        if (row_depth_ > 0) {
            row_field_ = row_depth_ == 1 ? wanted_field(s) : kNoField;
            return true;
        }
        stack_.back().pending_key.assign(s);
        if (stack_.size() == 1 && s == "rows")
            ++rows_members;
        return true;
    }

    bool StartObject() {
        if (!room_to_open())
            return false;
        if (rows && !stack_.empty()) {
            if (fields_only() && compact_.depth() == 0 &&
                (row_depth_ == 0 || row_depth_ > 1 || row_field_ == kNoField)) {
                if (row_depth_++ == 0) {
                    row_fields_.clear();
                    row_fields_.reserve(rows->fields.size());
                    row_field_ = kNoField;
                }
                return true;
            }
            compact_.start_object();
            return true;
        }
        JsonObject members;
        members.reserve(4); // a price row's size: saves regrowing for each row
        return open(JsonValue(std::move(members)));
    }
    bool StartArray() {
        if (!room_to_open())
            return false;
        if (rows && !stack_.empty()) {
            if (compact_.depth() == 0 && !in_visited_rows_ && stack_[0].container.is_object() &&
                stack_[0].pending_key == "rows") {
                in_visited_rows_ = true;
                return true;
            }
            if (fields_only() && compact_.depth() == 0 &&
                (row_depth_ > 1 || (row_depth_ == 1 && row_field_ == kNoField))) {
                ++row_depth_; // a member nobody asked for: checked, not built
                return true;
            }
            compact_.start_array();
            return true;
        }
        return open(JsonValue(JsonArray{}));
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    static constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

    // Rows whose text nobody needs keep only their wanted members, as values.
    bool fields_only() const { return in_visited_rows_ && !rows->text; }

    // Below the top level of a file read for its rows, values are built as compact text.
    bool compacting() const { return compact_.depth() > 0 || in_visited_rows_; }

    std::size_t wanted_field(std::string_view key) const {
        for (std::size_t i = 0; i < rows->fields.size(); ++i)
            if (rows->fields[i] == key)
                return i;
        return kNoField;
    }

    // A wanted member of the current row; a repeated key keeps its first place.
    void set_field(JsonValue&& value) {
        const std::string_view key = rows->fields[row_field_];
        for (JsonMember& member : row_fields_) {
            if (member.key == key) {
                member.value = std::move(value);
                return;
            }
        }
        row_fields_.push_back(JsonMember{std::string(key), std::move(value)});
    }

    void visit_row(std::string_view text, const JsonValue& fields) {
        rows->visit(text, fields, rows_members);
    }

    // Hands on a value built as compact text once it is whole.
    bool compact_done() {
        if (compact_.depth() > 0)
            return true;
        if (row_depth_ == 1) { // a wanted member of a row read for its fields
            set_field(JsonValue(RawJson{compact_.text()}));
        } else if (in_visited_rows_ && !rows->text) {
            visit_row({}, JsonValue(RawJson{compact_.text()}));
        } else if (in_visited_rows_) {
            const std::string& text = compact_.text();
            visit_row(text, !text.empty() && text.front() == '{'
                                ? decode_compact_members(text, rows->fields)
                                : decode_compact_value(text));
        } else {
            JsonValue raw(RawJson{compact_.text()});
            compact_.clear();
            return add(std::move(raw));
        }
        compact_.clear();
        return true;
    }

    bool room_to_open() {
        const std::size_t depth =
            stack_.size() + (in_visited_rows_ ? 1 : 0) + compact_.depth() + row_depth_;
        if (depth < static_cast<std::size_t>(kMaxJsonDepth))
            return true;
        failure =
            "imbrication trop profonde (plus de " + std::to_string(kMaxJsonDepth) + " niveaux)";
        return false;
    }

    bool check_unicode(std::string_view s) {
        if (!has_unicode_escapes || !detail::has_encoded_surrogate(s))
            return true;
        lone_surrogate = true;
        failure = describe(rapidjson::kParseErrorStringUnicodeSurrogateInvalid);
        return false;
    }

    bool open(JsonValue&& container) {
        stack_.push_back(Frame{std::move(container), {}, nullptr});
        return true;
    }

    bool close() {
        if (compact_.depth() > 0) {
            compact_.end_container();
            return compact_done();
        }
        if (row_depth_ > 0) {
            if (--row_depth_ == 0)
                visit_row({}, JsonValue(std::move(row_fields_))); // cleared at the next row
            return true;
        }
        if (in_visited_rows_) {
            in_visited_rows_ = false;
            return add(JsonValue(RawJson{"[]"}));
        }
        JsonValue done = std::move(stack_.back().container);
        stack_.pop_back();
        return add(std::move(done));
    }

    bool add(JsonValue&& value) {
        if (fields_only() && compact_.depth() == 0) {
            if (row_depth_ == 0)
                visit_row({}, value);
            else if (row_depth_ == 1 && row_field_ != kNoField)
                set_field(std::move(value));
            return true;
        }
        if (compacting()) {
            if (value.is_null())
                compact_.null();
            else if (value.kind() == JsonValue::Kind::Bool)
                compact_.boolean(value.as_bool());
            else {
                spelled_.clear();
                append_json(spelled_, value, "", 0);
                compact_.number(spelled_);
            }
            return compact_done();
        }
        if (stack_.empty()) {
            root_ = std::move(value);
            return true;
        }
        Frame& top = stack_.back();
        if (top.container.is_array()) {
            top.container.as_array().push_back(std::move(value));
            return true;
        }
        insert_member(top, std::move(value));
        return true;
    }

    // A repeated key keeps its first place and takes the last value.
    static void insert_member(Frame& frame, JsonValue&& value) {
        JsonObject& members = frame.container.as_object();
        if (frame.key_index) {
            const auto [it, inserted] =
                frame.key_index->try_emplace(frame.pending_key, members.size());
            if (!inserted) {
                members[it->second].value = std::move(value);
                return;
            }
        } else {
            for (JsonMember& member : members) {
                if (member.key == frame.pending_key) {
                    member.value = std::move(value);
                    return;
                }
            }
        }
        members.push_back(JsonMember{std::move(frame.pending_key), std::move(value)});
        if (!frame.key_index && members.size() > kLinearKeySearchMax) {
            frame.key_index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i)
                frame.key_index->emplace(members[i].key, i);
        }
    }

    std::vector<Frame> stack_;
    CompactJsonBuilder compact_;
    std::string spelled_; // a number as the compact text spells it
    // A row read for its fields only: its open arrays and objects, the wanted member the
    // value at its top level is for, and the wanted members met so far.
    std::size_t row_depth_ = 0;
    std::size_t row_field_ = kNoField;
    JsonObject row_fields_;
    JsonValue root_;
    std::string number_;
    bool in_visited_rows_ = false;
};

// Line and column (both from 1, the column in characters) of the end of `text`.
// Lines end in LF, CR LF or CR.
class Locator {
public:
    explicit Locator(std::string_view text) {
        for (char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '\n' && after_cr_) {
                after_cr_ = false;
                continue;
            }
            after_cr_ = c == '\r';
            if (c == '\n' || c == '\r') {
                ++line_;
                column_ = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++column_;
            }
        }
    }

    std::string position() const {
        return "ligne " + std::to_string(line_) + ", colonne " + std::to_string(column_);
    }

private:
    std::size_t line_ = 1;
    std::size_t column_ = 1;
    bool after_cr_ = false;
};

bool starts_with_bom(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF";
}

const char* const kBomMessage =
    "Le texte commence par une marque d'ordre des octets (BOM) : enregistrez-le en UTF-8 "
    "sans BOM.";

unsigned hex4(std::string_view text, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4 && i < text.size(); ++i) {
        const char c = text[i];
        const unsigned digit = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
        value = value * 16 + digit;
    }
    return value;
}

// The offset of the first unpaired \u surrogate escape of the string that `text` ends in
// (or, when `closed`, ends with), or text.size() when there is none before the end. The
// reader notices some only once the string is read, others at a later escape.
std::size_t surrogate_escape_offset(std::string_view text, bool closed) {
    std::size_t open = text.size() - (closed ? 1 : 0);
    while (open > 0) {
        --open;
        if (text[open] != '"')
            continue;
        std::size_t backslashes = 0;
        while (backslashes < open && text[open - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            break;
    }
    for (std::size_t i = open + 1; i + 5 < text.size(); ++i) {
        if (text[i] != '\\')
            continue;
        if (text[i + 1] != 'u') {
            ++i;
            continue;
        }
        const unsigned unit = hex4(text, i + 2);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool paired = high && i + 11 < text.size() && text[i + 6] == '\\' &&
                            text[i + 7] == 'u' && hex4(text, i + 8) >= 0xDC00 &&
                            hex4(text, i + 8) <= 0xDFFF;
        if (unit >= 0xD800 && unit <= 0xDFFF && !paired)
            return i;
        i += paired ? 11 : 5;
    }
    return text.size();
}

[[noreturn]] void throw_syntax_error(const rapidjson::ParseResult& result, const Builder& builder,
                                     std::string_view read) {
    std::string_view before = read.substr(0, result.Offset());
    std::string reason;
    if (result.Code() == rapidjson::kParseErrorTermination && !builder.failure.empty())
        reason = builder.failure;
    else if (result.Offset() < read.size() && read[result.Offset()] == '\0')
        reason = "caractère nul dans le texte";
    else if (result.Code() == rapidjson::kParseErrorStringEscapeInvalid &&
             result.Offset() < read.size() &&
             static_cast<unsigned char>(read[result.Offset()]) < 0x20)
        reason = "caractère de contrôle non échappé dans un texte";
    else
        reason = describe(result.Code());
    if (builder.lone_surrogate ||
        result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid)
        before = before.substr(0, surrogate_escape_offset(before, builder.lone_surrogate));
    throw ProjectError("Ce n'est pas du JSON valide : " + reason + " (" +
                       Locator(before).position() + ").");
}

// The reader takes a zero byte for the end of the text; anything after one is refused
// here as text after the value.
template <typename Stream>
rapidjson::ParseResult parse_with(Stream& stream, Builder& builder, std::size_t size) {
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, builder);
    if (!result.IsError() && stream.Tell() < size)
        result.Set(rapidjson::kParseErrorDocumentRootNotSingular, stream.Tell());
    return result;
}

JsonValue parse_padded(const detail::PaddedText& padded, const RowReading* rows,
                       std::size_t* rows_members = nullptr) {
    const std::string_view text = padded.text();
    if (starts_with_bom(text))
        throw ProjectError(kBomMessage);
    const std::size_t bad_utf8 = padded.bad_utf8();

    const bool has_unicode_escapes =
        text.find("\\ud") != std::string_view::npos || text.find("\\uD") != std::string_view::npos;
    Builder builder;
    builder.rows = rows;
    builder.has_unicode_escapes = has_unicode_escapes;
    rapidjson::StringStream plain(padded.data());
    rapidjson::ParseResult result = parse_with(plain, builder, text.size());
    if (result.Code() == rapidjson::kParseErrorNumberTooBig) {
        // The reader refuses numbers beyond the range of doubles, which are valid JSON.
        // Such files are rare, so they alone pay for a second pass that lexes numbers.
        // Rows of the second pass count as new "rows" members, so that a visitor drops
        // what it gathered from the first.
        const std::size_t members_seen = builder.rows_members;
        builder = Builder();
        builder.rows = rows;
        builder.has_unicode_escapes = has_unicode_escapes;
        builder.rows_members = members_seen;
        rapidjson::StringStream base(padded.data());
        detail::NumberLexingStream<rapidjson::StringStream> lexing(base);
        builder.take_lexeme = [&lexing](std::string& out) { return lexing.take_lexeme(out); };
        result = parse_with(lexing, builder, text.size());
    }
    // The first fault in the text is the one reported.
    if (bad_utf8 < text.size() && (!result.IsError() || result.Offset() >= bad_utf8))
        throw ProjectError("Ce n'est pas du JSON valide : " +
                           describe(rapidjson::kParseErrorStringInvalidEncoding) + " (" +
                           Locator(text.substr(0, bad_utf8)).position() + ").");
    if (result.IsError())
        throw_syntax_error(result, builder, text);
    if (rows_members)
        *rows_members = builder.rows_members;
    return builder.take_root();
}

// Larger inputs are refused before they are read: no project comes near this size, and
// the text and what is built from it must fit in memory.
constexpr std::uintmax_t kInputMax = std::uintmax_t{2} << 30;

[[noreturn]] void refuse_size(const std::filesystem::path& path) {
    throw FileError(path, "Le fichier " + quoted_path(path) +
                              " dépasse 2 Gio : ce ne peut pas être un projet.");
}

detail::PaddedText read_padded(const std::filesystem::path& path) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw FileError(path, "Impossible d'ouvrir le fichier " + quoted_path(path) + " : " +
                                  french_reason(errno) + ".");
    // Read straight into place; the size is only a hint (the file may change meanwhile).
    std::error_code unknown_size;
    const auto expected = std::filesystem::file_size(path, unknown_size);
    if (!unknown_size && expected > kInputMax)
        refuse_size(path);
    // One byte more than the size, so that the end of the file is met without growing.
    detail::PaddedText padded(unknown_size ? 65536 : static_cast<std::size_t>(expected) + 1);
    constexpr std::size_t kPiece = std::size_t{256} * 1024;
    for (;;) {
        const std::size_t wanted = std::clamp<std::size_t>(padded.spare(), 1, kPiece);
        char* piece = padded.room(wanted);
        const std::size_t got = std::fread(piece, 1, wanted, file.get());
        if (got == 0)
            break;
        if (padded.text().size() + got > kInputMax)
            refuse_size(path);
        padded.grow(got);
        padded.check_utf8(false);
        // The text is refused at its first nul byte or stray byte at the latest, and what
        // follows cannot change the message: an endless stream stops here.
        if (std::memchr(piece, '\0', got) || padded.bad_utf8() < padded.text().size())
            break;
    }
    padded.check_utf8(true);
    if (std::ferror(file.get()))
        throw FileError(path, "Lecture du fichier " + quoted_path(path) +
                                  " interrompue : " + french_reason(errno) + ".");
    padded.finish();
    return padded;
}

detail::PaddedText padded_copy(std::string_view text) {
    detail::PaddedText padded(text.size());
    if (!text.empty())
        std::memcpy(padded.room(text.size()), text.data(), text.size());
    padded.grow(text.size());
    padded.check_utf8(true);
    padded.finish();
    return padded;
}

} // namespace

JsonValue parse_json(std::string_view text) {
    return parse_padded(padded_copy(text), nullptr);
}

JsonValue parse_json(std::string_view text, const RowReading& rows, std::size_t& rows_members) {
    return parse_padded(padded_copy(text), &rows, &rows_members);
}

JsonValue read_json_file(const std::filesystem::path& path) {
    return parse_padded(read_padded(path), nullptr);
}

JsonValue read_json_file(const std::filesystem::path& path, const RowReading& rows,
                         std::size_t& rows_members) {
    return parse_padded(read_padded(path), &rows, &rows_members);
}

} // namespace bordereau
