/*
 * Turns JSON text, held in memory or streamed from a file, into a tree of JsonValue. RapidJSON's
 * reader splits the input into events; Builder keeps the containers still open on a stack and
 * moves each finished value into its parent, the outermost one becoming the root. Numbers arrive
 * as text, so that whole numbers keep their digits. After a failed parse, the byte offset of the
 * fault is turned into a line and column by scanning the text before it, and a ProjectError
 * carries the result. The tree may be taken from the builder only once the parse has succeeded.
 */
#include "json_reader.h"

#include "atomic_file.h"
#include "decimal.h"
#include "errors.h"
#include "number_lexing_stream.h"
#include "utf8.h"

#include <rapidjson/error/error.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

namespace bordereau {

namespace {

// Iterative parsing keeps the call stack flat however deep the input nests, which leaves the depth
// limit to Builder::open. Numbers are delivered to RawNumber as text and not as doubles, so a long
// whole number loses no digit.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag |
                                 rapidjson::kParseValidateEncodingFlag |
                                 rapidjson::kParseNanAndInfFlag |
                                 rapidjson::kParseNumbersAsStringsFlag;

// Objects with more members than this get a key index, so that a file with a huge
// object cannot make duplicate detection quadratic.
constexpr std::size_t kLinearKeySearchMax = 16;

// A container that has started but not ended. It is attached to its parent only when it closes.
struct Frame {
    JsonValue container;
    // Waits here from Key until the member's value is complete. A nested object with keys of its
    // own may come in between, hence one pending key per frame.
    std::string pending_key;
    // Null until the object outgrows kLinearKeySearchMax, then maps each key to its position in
    // the members. Positions stay right because members are only appended or overwritten in place,
    // never removed.
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> key_index;
};

// Gives the reason alone; throw_syntax_error puts the introduction and the position around it.
std::string describe(rapidjson::ParseErrorCode code)
{
    using namespace rapidjson;
    switch (code) {
    case kParseErrorDocumentEmpty: return "le texte est vide";
    case kParseErrorDocumentRootNotSingular: return "du texte suit la valeur JSON";
    case kParseErrorValueInvalid: return "valeur invalide";
    case kParseErrorObjectMissName: return "nom de membre attendu";
    case kParseErrorObjectMissColon: return "« : » attendu";
    case kParseErrorObjectMissCommaOrCurlyBracket: return "« , » ou « } » attendu";
    case kParseErrorArrayMissCommaOrSquareBracket: return "« , » ou « ] » attendu";
    case kParseErrorStringUnicodeEscapeInvalidHex: return "échappement \\u invalide";
    case kParseErrorStringUnicodeSurrogateInvalid:
        return "demi-caractère UTF-16 (surrogate) isolé dans un échappement \\u";
    case kParseErrorStringEscapeInvalid: return "échappement invalide";
    case kParseErrorStringMissQuotationMark: return "guillemet fermant manquant";
    case kParseErrorStringInvalidEncoding: return "texte qui n'est pas de l'UTF-8 valide";
    case kParseErrorNumberTooBig:
    case kParseErrorNumberMissFraction:
    case kParseErrorNumberMissExponent: return "nombre mal écrit";
    default: return "erreur de syntaxe";
    }
}

// Builds a JsonValue from the reader's events. Returning false stops the parse; the
// reason is then in `failure`.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    std::string failure;
    // Set when the fault was noticed in a string already read to its closing quote, so that the
    // escape to blame lies before the reported offset.
    bool lone_surrogate = false;

    /// Where the real text of each number comes from when the text is read through a
    /// NumberLexingStream; unset otherwise.
    std::function<bool(std::string&)> take_lexeme;

    // Moves the tree out, so a second call would not give it again.
    JsonValue take_root() { return std::move(root_); }

    bool Null() { return add(JsonValue()); }
    bool Bool(bool b) { return add(JsonValue(b)); }

    // Sorts numbers by their spelling: 12 stays a WholeNumber with its digits, while 12.0 and 1e3
    // become doubles. 1e400 becomes an infinity through decimal_to_double.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        // On the second pass of parse_stream the lexing stream supplies the number's text;
        // otherwise, or when it has none to give, the reader's own text is used.
        if (!take_lexeme || !take_lexeme(number_))
            number_.assign(text, length);
        const std::string_view lexeme(number_);
        if (lexeme == "NaN")
            return add(JsonValue(std::numeric_limits<double>::quiet_NaN()));
        if (lexeme == "Infinity")
            return add(JsonValue(std::numeric_limits<double>::infinity()));
        if (lexeme == "-Infinity")
            return add(JsonValue(-std::numeric_limits<double>::infinity()));
        // The reader's NaN and infinity option also lets through spellings such as Inf and -NaN,
        // which the three tests above do not match.
        if (lexeme.find_first_of("NI") != std::string_view::npos) {
            failure = "« " + std::string(lexeme) +
                      " » n'est pas admis (seuls NaN, Infinity et -Infinity le sont)";
            return false;
        }
        if (lexeme.find_first_of(".eE") == std::string_view::npos)
            return add(JsonValue(WholeNumber{std::string(lexeme)}));
        return add(JsonValue(detail::decimal_to_double(lexeme)));
    }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string_view s(text, length);
        if (!check_unicode(s))
            return false;
        return add(JsonValue(s));
    }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        // The reader sends a key only between the start and end of an object, so the stack has a
        // frame here and its top is that object.
        const std::string_view s(text, length);
        if (!check_unicode(s))
            return false;
        stack_.back().pending_key.assign(s);
        return true;
    }

    bool StartObject()
    {
        JsonObject members;
        members.reserve(4); // a price row's size: saves regrowing for each row
        return open(JsonValue(std::move(members)));
    }
    bool StartArray() { return open(JsonValue(JsonArray{})); }
    // The reader's member count is ignored because repeated keys make it too high: {"a":1,"a":2}
    // counts two members but one is kept.
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    bool check_unicode(std::string_view s)
    {
        if (!detail::has_encoded_surrogate(s))
            return true;
        lone_surrogate = true;
        failure = describe(rapidjson::kParseErrorStringUnicodeSurrogateInvalid);
        return false;
    }

    // Starts a container without attaching it to its parent, which close does once it is filled.
    // With 512 containers open, the 513th is refused.
    bool open(JsonValue container)
    {
        if (stack_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            failure = "imbrication trop profonde (plus de " + std::to_string(kMaxJsonDepth) +
                      " niveaux)";
            return false;
        }
        stack_.push_back(Frame{std::move(container), {}, nullptr});
        return true;
    }

    bool close()
    {
        // The container must leave the stack before it is added, since add gives the value to
        // whatever frame is on top, which must now be the parent.
        JsonValue done = std::move(stack_.back().container);
        stack_.pop_back();
        return add(std::move(done));
    }

    // Takes every finished value, scalar or container. With nothing open the value is the root;
    // otherwise it goes to the innermost open container. It returns true so that handlers can pass
    // its result straight to the reader.
    bool add(JsonValue value)
    {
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
    static void insert_member(Frame& frame, JsonValue value)
    {
        JsonObject& members = frame.container.as_object();
        if (frame.key_index) {
            // The position recorded is the one push_back is about to fill. The key is copied into
            // the index, as the original is still to be moved into the member.
            const auto [it, inserted] = frame.key_index->try_emplace(frame.pending_key, members.size());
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
        // The 17th member brings the index into being, filled from all members so far. Their keys
        // are already distinct, so emplace drops none; later members are recorded by try_emplace
        // above.
        if (!frame.key_index && members.size() > kLinearKeySearchMax) {
            frame.key_index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i)
                frame.key_index->emplace(members[i].key, i);
        }
    }

    // Innermost open container last; empty before the root value starts and again once it is
    // complete.
    std::vector<Frame> stack_;
    JsonValue root_;
    std::string number_;
};

// Line and column (both from 1, the column in characters) of the end of `text`.
// Lines end in LF, CR LF or CR.
class Locator {
public:
    explicit Locator(std::string_view text)
    {
        for (char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            // This LF completes a CR LF pair whose line the CR has already counted. Clearing the
            // flag lets a further LF count as a line of its own.
            if (c == '\n' && after_cr_) {
                after_cr_ = false;
                continue;
            }
            after_cr_ = c == '\r';
            if (c == '\n' || c == '\r') {
                ++line_;
                column_ = 1;
            } else if ((c & 0xC0) != 0x80) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so
                // the two bytes of é advance the column by one.
                ++column_;
            }
        }
    }

    std::string position() const
    {
        return "ligne " + std::to_string(line_) + ", colonne " + std::to_string(column_);
    }

private:
    std::size_t line_ = 1;
    std::size_t column_ = 1;
    bool after_cr_ = false;
};

bool starts_with_bom(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF"; }

const char* const kBomMessage =
    "Le texte commence par une marque d'ordre des octets (BOM) : enregistrez-le en UTF-8 "
    "sans BOM.";

// Expects hexadecimal digits and does not check them. Setting bit 0x20 folds upper case onto
// lower, so D and d both give 13. If the text ends early, the digits present make the value.
unsigned hex4(std::string_view text, std::size_t at)
{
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
std::size_t surrogate_escape_offset(std::string_view text, bool closed)
{
    // For a closed string the last byte is its closing quote, which must be left out or the
    // backward search would stop there at once.
    std::size_t open = text.size() - (closed ? 1 : 0);
    while (open > 0) {
        --open;
        if (text[open] != '"')
            continue;
        // A quote after an odd number of backslashes is escaped and belongs to the string; an even
        // number, zero included, marks the opening quote.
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
        // Together with the loop's own increment this passes the 12 characters of a pair or the 6
        // of a single escape.
        i += paired ? 11 : 5;
    }
    return text.size();
}

// `read` is the text up to the fault at least.
[[noreturn]] void throw_syntax_error(const rapidjson::ParseResult& result, const Builder& builder,
                                     std::string_view read)
{
    // Locator reports where its text ends, so `before` must stop exactly at the fault.
    std::string_view before = read.substr(0, result.Offset());
    std::string reason;
    if (result.Code() == rapidjson::kParseErrorTermination && !builder.failure.empty())
        reason = builder.failure;
    else
        reason = describe(result.Code());
    // Moves the end back to the escape itself. When none is found, the offset comes back as the
    // full length and the position stays the reader's.
    if (builder.lone_surrogate ||
        result.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid)
        before = before.substr(0, surrogate_escape_offset(before, builder.lone_surrogate));
    throw ProjectError("Ce n'est pas du JSON valide : " + reason + " (" +
                       Locator(before).position() + ").");
}

// The reader takes a NUL byte for the end of the text; anything after one is refused
// here as text after the value.
template <typename Stream>
rapidjson::ParseResult parse_with(Stream& stream, Builder& builder, std::size_t size)
{
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, builder);
    if (!result.IsError() && stream.Tell() < size)
        result.Set(rapidjson::kParseErrorDocumentRootNotSingular, stream.Tell());
    return result;
}

// The reader refuses numbers beyond the range of doubles, which are valid JSON. Such
// files are rare, so they alone pay for a second pass that lexes numbers itself.
template <typename Stream>
rapidjson::ParseResult parse_stream(const std::function<Stream()>& open, Builder& builder,
                                    std::size_t size)
{
    // `open` must give a stream at the start of the same text each time it is called.
    Stream plain = open();
    rapidjson::ParseResult result = parse_with(plain, builder, size);
    if (result.Code() != rapidjson::kParseErrorNumberTooBig)
        return result;

    // The first pass stopped midway and may have left open containers behind. The reset must come
    // before take_lexeme is set, as it clears that too.
    builder = Builder();
    Stream base = open();
    detail::NumberLexingStream<Stream> lexing(base);
    // The lambda refers to the local `lexing`, so take_lexeme must not be called after this
    // function returns. Taking the root or reporting the fault does not call it.
    builder.take_lexeme = [&lexing](std::string& out) { return lexing.take_lexeme(out); };
    return parse_with(lexing, builder, size);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_for_reading(const std::filesystem::path& path)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ProjectError("Impossible d'ouvrir le fichier « " + path.string() +
                           " » : " + french_reason(errno) + ".");
    return file;
}

} // namespace

JsonValue parse_json(std::string_view text)
{
    if (starts_with_bom(text))
        throw ProjectError(kBomMessage);
    Builder builder;
    const std::function<rapidjson::MemoryStream()> open = [text] {
        return rapidjson::MemoryStream(text.data(), text.size());
    };
    const rapidjson::ParseResult result = parse_stream(open, builder, text.size());
    if (result.IsError())
        throw_syntax_error(result, builder, text);
    return builder.take_root();
}

JsonValue read_json_file(const std::filesystem::path& path)
{
    File file = open_for_reading(path);
    std::array<char, 65536> buffer{};
    const std::size_t head = std::fread(buffer.data(), 1, 3, file.get());
    if (starts_with_bom(std::string_view(buffer.data(), head)))
        throw ProjectError(kBomMessage);
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    std::rewind(file.get());

    Builder builder;
    // A FileReadStream fills its buffer on construction, so the rewind has to come first. Both
    // passes can share one buffer because the first stream is no longer read once the second is
    // made.
    const std::function<rapidjson::FileReadStream()> open = [&] {
        std::rewind(file.get());
        return rapidjson::FileReadStream(file.get(), buffer.data(), buffer.size());
    };
    // If the size cannot be told, 0 is passed, which turns off the check in parse_with for text
    // after a NUL byte.
    const rapidjson::ParseResult result =
        parse_stream(open, builder, size < 0 ? 0 : static_cast<std::size_t>(size));
    // Tested before the parse result, because a broken read looks to the reader like the end of
    // the text and would pass for a syntax error. It also has to precede the rewind below, which
    // clears the error flag.
    if (std::ferror(file.get()))
        throw ProjectError("Lecture du fichier « " + path.string() + " » interrompue : " +
                           french_reason(errno) + ".");
    if (result.IsError()) {
        // Only a failed read pays for locating the fault: read again up to it.
        std::rewind(file.get());
        std::string read(result.Offset(), '\0');
        // Shrinks the string to the bytes really read, so that no filler NULs are counted in the
        // position.
        read.resize(std::fread(read.data(), 1, read.size(), file.get()));
        throw_syntax_error(result, builder, read);
    }
    return builder.take_root();
}

} // namespace bordereau
