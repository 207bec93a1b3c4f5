#include "json/json_reader.h"
#include "json/system_text.h"

#include "json/compact_json.h"
#include "json/errors.h"
#include "json/json_writer.h"
#include "json/key_index.h"
#include "json/number_lexing_stream.h"
#include "json/number_text.h"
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
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bordereau {

namespace {

// UTF-8 is checked over the whole text beforehand (faster than the reader's own check,
// which also turns off its 16-byte copying).
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag |
                                 rapidjson::kParseNumbersAsStringsFlag;

using LexingStream = detail::NumberLexingStream<rapidjson::StringStream>;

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

// What stops a parse, found while values are handed on: the reason, and the checks that
// every handler applies alike.
class Faults {
public:
    std::string failure;
    bool lone_surrogate = false;
    /// Whether the text may hold a \\u escape of a surrogate: the whole text being
    /// well-formed UTF-8, only those can bring an unpaired surrogate into a string.
    bool has_unicode_escapes = true;
    /// The stream that keeps the real text of each number aside, on the pass that lexes
    /// numbers itself; null otherwise.
    LexingStream* lexing = nullptr;

    bool unicode_ok(std::string_view s) {
        if (!has_unicode_escapes || !detail::has_encoded_surrogate(s))
            return true;
        lone_surrogate = true;
        failure = describe(rapidjson::kParseErrorStringUnicodeSurrogateInvalid);
        return false;
    }

    /// Whether one more array or object may open inside `open` ones.
    bool room_to_open(std::size_t open) {
        if (open < static_cast<std::size_t>(kMaxJsonDepth))
            return true;
        failure =
            "imbrication trop profonde (plus de " + std::to_string(kMaxJsonDepth) + " niveaux)";
        return false;
    }

    /// The number the reader reported, as the text spelled it; false when it is a spelling
    /// of NaN or the infinities other than the three admitted.
    bool number(const char* text, rapidjson::SizeType length, std::string_view& lexeme) {
        if (!lexing || !lexing->take_lexeme(number_))
            number_.assign(text, length);
        lexeme = number_;
        // The reader's other spellings (Inf, -Inf, -NaN) are refused. Its numbers hold N or I
        // only first or after a minus sign, so two bytes tell, not a search of the whole text.
        const auto spelled_out = [](char c) { return c == 'N' || c == 'I'; };
        const bool named = !lexeme.empty() && (spelled_out(lexeme[0]) ||
                                               (lexeme.size() > 1 && spelled_out(lexeme[1])));
        if (named && lexeme != "NaN" && lexeme != "Infinity" && lexeme != "-Infinity") {
            failure = "« " + std::string(lexeme) +
                      " » n'est pas admis (seuls NaN, Infinity et -Infinity le sont)";
            return false;
        }
        return true;
    }

private:
    std::string number_;
};

void compact_double(CompactJsonBuilder& compact, double value) {
    std::string text;
    append_json_double(text, value);
    compact.number(text);
}

// Appends a scalar to compact text as the project file writes it. `spelled` is a number's
// text in the file: a double already written as the file writes it is copied as it is.
void compact_scalar(CompactJsonBuilder& compact, const JsonValue& value,
                    std::string_view spelled = {}) {
    switch (value.kind()) {
    case JsonValue::Kind::Null:
        compact.null();
        break;
    case JsonValue::Kind::Bool:
        compact.boolean(value.as_bool());
        break;
    case JsonValue::Kind::Text:
        compact.string(value.as_text());
        break;
    case JsonValue::Kind::Whole:
        compact.number(value.as_whole().digits); // kept as spelled
        break;
    default:
        if (const std::string* text = value.out_of_range_text())
            compact.number(*text);
        else if (is_number_text(spelled))
            compact.number(spelled);
        else
            compact_double(compact, value.as_double());
        break;
    }
}

// Builds a document from a reader's events: every array and object as values, or, when
// `compact_below_top`, those below the top level as compact text (RawJson), so that memory
// stays near the text's size whatever it nests.
class DocumentBuilder {
public:
    explicit DocumentBuilder(bool compact_below_top) : compact_below_top_(compact_below_top) {}

    /// Open arrays and objects.
    std::size_t depth() const { return stack_.size() + compact_.depth(); }

    /// Whether the next value is the member `key` of the top-level object.
    bool at_top_member(std::string_view key) const {
        return stack_.size() == 1 && compact_.depth() == 0 && stack_[0].container.is_object() &&
               stack_[0].pending_key == key;
    }

    /// Whether a key now names a member of the top-level object.
    bool at_top_level() const { return stack_.size() == 1 && compact_.depth() == 0; }

    /// A scalar; `spelled` is a number's text in the file, kept as it is in compact text so
    /// that a member no reader knows is written back as it was read (1.50 stays 1.50).
    void value(JsonValue&& value, std::string_view spelled = {}) {
        if (compact_.depth() > 0) {
            if (spelled.empty())
                compact_scalar(compact_, value);
            else
                compact_.number(spelled);
            return;
        }
        add(std::move(value));
    }

    void key(std::string_view s) {
        if (compact_.depth() > 0)
            compact_.key(s);
        else
            stack_.back().pending_key.assign(s);
    }

    void start_object() {
        if (compacting_next()) {
            compact_.start_object();
            return;
        }
        JsonObject members;
        members.reserve(4); // a price row's size: saves regrowing for each row
        stack_.push_back(Frame{JsonValue(std::move(members)), {}, {}});
    }

    void start_array() {
        if (compacting_next()) {
            compact_.start_array();
            return;
        }
        stack_.push_back(Frame{JsonValue(JsonArray{}), {}, {}});
    }

    void end() {
        if (compact_.depth() > 0) {
            compact_.end_container();
            if (compact_.depth() == 0) {
                JsonValue raw(RawJson{compact_.text()});
                compact_.clear();
                add(std::move(raw));
            }
            return;
        }
        JsonValue done = std::move(stack_.back().container);
        stack_.pop_back();
        add(std::move(done));
    }

    JsonValue take_root() { return std::move(root_); }

private:
    struct Frame {
        JsonValue container;
        std::string pending_key;
        detail::KeyIndex keys;
    };

    bool compacting_next() const {
        return compact_.depth() > 0 || (compact_below_top_ && !stack_.empty());
    }

    void add(JsonValue&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return;
        }
        Frame& top = stack_.back();
        if (top.container.is_array()) {
            top.container.as_array().push_back(std::move(value));
            return;
        }
        insert_member(top, std::move(value));
    }

    // A repeated key keeps its first place and takes the last value.
    static void insert_member(Frame& frame, JsonValue&& value) {
        JsonObject& members = frame.container.as_object();
        const auto key_of = [&members](std::size_t m) -> std::string_view {
            return members[m].key;
        };
        const std::size_t found = frame.keys.find(frame.pending_key, members.size(), key_of);
        if (found < members.size()) {
            members[found].value = std::move(value);
            return;
        }
        members.push_back(JsonMember{std::move(frame.pending_key), std::move(value)});
        frame.keys.added(members.size(), key_of);
    }

    bool compact_below_top_;
    std::vector<Frame> stack_;
    CompactJsonBuilder compact_;
    JsonValue root_;
};

// Whether two keys are the same: those of rows are short, and a word or two compared at
// once costs less than a call to memcmp.
bool same_key(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    if (size >= 8 && size <= 16) {
        std::uint64_t words[4] = {};
        std::memcpy(&words[0], a.data(), 8);
        std::memcpy(&words[1], b.data(), 8);
        std::memcpy(&words[2], a.data() + size - 8, 8);
        std::memcpy(&words[3], b.data() + size - 8, 8);
        return words[0] == words[1] && words[2] == words[3];
    }
    if (size >= 4 && size < 8) {
        std::uint32_t words[4] = {};
        std::memcpy(&words[0], a.data(), 4);
        std::memcpy(&words[1], b.data(), 4);
        std::memcpy(&words[2], a.data() + size - 4, 4);
        std::memcpy(&words[3], b.data() + size - 4, 4);
        return words[0] == words[1] && words[2] == words[3];
    }
    return a == b;
}

// Hands on the elements of one array as soon as each is read (see RowReading): its compact
// text when asked for, and for an object its wanted members as values.
class RowStreamer {
public:
    /// `member` numbers the array's member, as RowVisitor says.
    RowStreamer(const RowReading& reading, const std::size_t& member)
        : reading_(reading), member_(member) {
        fields_.as_object().reserve(reading.fields.size());
        placed_.assign(reading.fields.size(), kNoField);
        held_.assign(reading.fields.size(), kNoField);
    }

    /// Open arrays and objects within the current element.
    std::size_t depth() const { return depth_; }

    /// A scalar; `spelled` is a number's text in the file.
    void value(JsonValue&& value, std::string_view spelled = {}) {
        if (depth_ == 0) {
            if (reading_.text) {
                compact_scalar(compact_, value, spelled);
                reading_.visit(compact_.text(), value, member_);
                compact_.clear();
            } else {
                reading_.visit({}, value, member_);
            }
            return;
        }
        if (compacting_)
            compact_scalar(compact_, value, spelled);
        if (depth_ == 1 && field_ != kNoField)
            set_field(std::move(value));
    }

    void key(std::string_view s) {
        if (compacting_)
            compact_.key(s);
        if (depth_ == 1)
            field_ = wanted_field(s);
    }

    void start_object() { start(true); }
    void start_array() { start(false); }

    /// Closes an array or object; false when it is the array of the elements itself.
    bool end() {
        if (depth_ == 0)
            return false;
        --depth_;
        if (compacting_)
            compact_.end_container();
        if (depth_ == 0) {
            finish_element();
        } else if (depth_ == 1 && object_ && compacting_ && !reading_.text) {
            // A wanted member's array or object, built alone.
            set_field(JsonValue(RawJson{compact_.text()}));
            compact_.clear();
            compacting_ = false;
        }
        return true;
    }

private:
    static constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

    void start(bool object) {
        if (depth_ == 0) {
            object_ = object;
            used_ = 0;
            std::fill(placed_.begin(), placed_.end(), kNoField);
            field_ = kNoField;
            nested_field_ = false;
            // Without the text, only an array element and a wanted member's value are built.
            compacting_ = reading_.text || !object;
        } else if (depth_ == 1 && field_ != kNoField) {
            if (reading_.text)
                nested_field_ = true;
            else
                compacting_ = true;
        }
        if (compacting_) {
            if (object)
                compact_.start_object();
            else
                compact_.start_array();
        }
        ++depth_;
    }

    void finish_element() {
        JsonObject& fields = fields_.as_object();
        if (fields.size() > used_)
            fields.resize(used_);
        const std::string& text = compact_.text();
        std::string_view shown = reading_.text ? std::string_view(text) : std::string_view();
        if (reading_.text && !reading_.newline.empty()) {
            indented_.clear();
            compact_.append_indented(indented_, reading_.newline, reading_.depth);
            shown = indented_;
        }
        if (!object_) {
            reading_.visit(shown, JsonValue(RawJson{text}), member_);
        } else if (nested_field_) {
            // The member's value is the one its last occurrence left in the text.
            reading_.visit(shown, decode_compact_members(text, reading_.fields), member_);
        } else {
            // Handed over by reference: the members keep their room for the next element.
            reading_.visit(shown, fields_, member_);
        }
        compact_.clear();
        compacting_ = false;
    }

    std::size_t wanted_field(std::string_view key) const {
        for (std::size_t i = 0; i < reading_.fields.size(); ++i)
            if (same_key(reading_.fields[i], key))
                return i;
        return kNoField;
    }

    // A wanted member of the current element; a repeated key keeps its first place. The
    // members of the previous element are taken over in place: most elements name the same
    // members in the same order, so their keys and texts keep their room.
    void set_field(JsonValue&& value) {
        JsonObject& fields = fields_.as_object();
        std::size_t& place = placed_[field_];
        if (place == kNoField) {
            place = used_++;
            if (place == fields.size()) {
                fields.push_back(
                    JsonMember{std::string(reading_.fields[field_]), std::move(value)});
                held_[place] = field_;
                return;
            }
            if (held_[place] != field_) {
                fields[place].key.assign(reading_.fields[field_]);
                held_[place] = field_;
            }
        }
        fields[place].value = std::move(value);
    }

    const RowReading& reading_;
    const std::size_t& member_;
    CompactJsonBuilder compact_;
    std::string indented_; // the element's text, when it is asked for indented
    // Where each wanted member sits in fields_; kNoField until the element gives it. The
    // member's number among the wanted ones finds it, with no comparison of keys.
    std::vector<std::size_t> placed_;
    std::vector<std::size_t> held_; // the wanted member each member of fields_ holds
    std::size_t depth_ = 0;
    bool object_ = false;
    bool compacting_ = false;   // compact_ takes the events
    bool nested_field_ = false; // a wanted member of the text's element is an array or object
    std::size_t field_ = kNoField;
    JsonValue fields_{JsonObject{}};
    std::size_t used_ = 0; // members of fields_ the current element has given
};

// The reader's handler: builds the document, and when rows are read, hands the elements of
// the top-level member they name to a RowStreamer instead. Returning false stops the parse;
// the reason is then in `faults`.
class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
public:
    Faults faults;
    /// How many top-level members named as the streamed array were met.
    std::size_t members = 0;

    explicit Handler(const RowReading* rows) : document_(rows != nullptr) {
        if (rows) {
            array_ = rows->array;
            rows_ = std::make_unique<RowStreamer>(*rows, members);
        }
    }

    JsonValue take_root() { return document_.take_root(); }

    bool Null() { return value(JsonValue()); }
    bool Bool(bool b) { return value(JsonValue(b)); }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        std::string_view lexeme;
        return faults.number(text, length, lexeme) && value(json_number(lexeme), lexeme);
    }

    bool String(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view s(text, length);
        return faults.unicode_ok(s) && value(JsonValue(s));
    }

    bool Key(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view s(text, length);
        if (!faults.unicode_ok(s))
            return false;
        if (in_rows_) {
            rows_->key(s);
            return true;
        }
        if (rows_ && document_.at_top_level() && s == array_)
            ++members;
        document_.key(s);
        return true;
    }

    bool StartObject() {
        if (!faults.room_to_open(depth()))
            return false;
        if (in_rows_)
            rows_->start_object();
        else
            document_.start_object();
        return true;
    }

    bool StartArray() {
        if (!faults.room_to_open(depth()))
            return false;
        if (in_rows_)
            rows_->start_array();
        else if (rows_ && document_.at_top_member(array_))
            in_rows_ = true;
        else
            document_.start_array();
        return true;
    }

    bool EndObject(rapidjson::SizeType) { return end(); }
    bool EndArray(rapidjson::SizeType) { return end(); }

private:
    std::size_t depth() const { return document_.depth() + (in_rows_ ? 1 + rows_->depth() : 0); }

    bool value(JsonValue&& v, std::string_view spelled = {}) {
        if (in_rows_)
            rows_->value(std::move(v), spelled);
        else
            document_.value(std::move(v), spelled);
        return true;
    }

    bool end() {
        if (!in_rows_) {
            document_.end();
        } else if (!rows_->end()) {
            // The streamed array stays in the document, empty.
            in_rows_ = false;
            document_.value(JsonValue(RawJson{"[]"}));
        }
        return true;
    }

    DocumentBuilder document_;
    std::unique_ptr<RowStreamer> rows_;
    std::string_view array_;
    bool in_rows_ = false;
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
        const unsigned unit = detail::hex4_value(text, i + 2);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool paired = high && i + 11 < text.size() && text[i + 6] == '\\' &&
                            text[i + 7] == 'u' && detail::hex4_value(text, i + 8) >= 0xDC00 &&
                            detail::hex4_value(text, i + 8) <= 0xDFFF;
        if (unit >= 0xD800 && unit <= 0xDFFF && !paired)
            return i;
        i += paired ? 11 : 5;
    }
    return text.size();
}

[[noreturn]] void throw_syntax_error(const rapidjson::ParseResult& result, const Faults& faults,
                                     std::string_view read) {
    std::string_view before = read.substr(0, result.Offset());
    std::string reason;
    if (result.Code() == rapidjson::kParseErrorTermination && !faults.failure.empty())
        reason = faults.failure;
    else if (result.Offset() < read.size() && read[result.Offset()] == '\0')
        reason = "caractère nul dans le texte";
    else if (result.Code() == rapidjson::kParseErrorStringEscapeInvalid &&
             result.Offset() < read.size() &&
             static_cast<unsigned char>(read[result.Offset()]) < 0x20)
        reason = "caractère de contrôle non échappé dans un texte";
    else
        reason = describe(result.Code());
    if (faults.lone_surrogate ||
        result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid)
        before = before.substr(0, surrogate_escape_offset(before, faults.lone_surrogate));
    throw ProjectError("Ce n'est pas du JSON valide : " + reason + " (" +
                       Locator(before).position() + ").");
}

// The reader takes a zero byte for the end of the text; anything after one is refused
// here as text after the value.
template <typename Stream>
rapidjson::ParseResult parse_with(Stream& stream, Handler& handler, std::size_t size) {
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, handler);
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
    auto handler = std::make_unique<Handler>(rows);
    handler->faults.has_unicode_escapes = has_unicode_escapes;
    rapidjson::StringStream plain(padded.data());
    rapidjson::ParseResult result = parse_with(plain, *handler, text.size());
    std::unique_ptr<LexingStream> lexing;
    rapidjson::StringStream base(padded.data());
    if (result.Code() == rapidjson::kParseErrorNumberTooBig) {
        // The reader refuses numbers beyond the range of doubles, which are valid JSON.
        // Such files are rare, so they alone pay for a second pass that lexes numbers.
        // Rows of the second pass count as new members, so that a visitor drops what it
        // gathered from the first.
        const std::size_t members_seen = handler->members;
        handler = std::make_unique<Handler>(rows);
        handler->faults.has_unicode_escapes = has_unicode_escapes;
        handler->members = members_seen;
        lexing = std::make_unique<LexingStream>(base);
        handler->faults.lexing = lexing.get();
        result = parse_with(*lexing, *handler, text.size());
    }
    // The first fault in the text is the one reported.
    if (bad_utf8 < text.size() && (!result.IsError() || result.Offset() >= bad_utf8))
        throw ProjectError("Ce n'est pas du JSON valide : " +
                           describe(rapidjson::kParseErrorStringInvalidEncoding) + " (" +
                           Locator(text.substr(0, bad_utf8)).position() + ").");
    if (result.IsError())
        throw_syntax_error(result, handler->faults, text);
    if (rows_members)
        *rows_members = handler->members;
    return handler->take_root();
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
