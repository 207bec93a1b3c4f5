// The project file reader on arbitrary bytes: it either refuses them with a ProjectError
// or gives a value that writes, reads back and writes again to the same text; and the
// verifier's streaming check agrees with it.

#include "model/project_file.h"
#include "model/totals.h"
#include "strict_utf8.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "json/json_writer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace bordereau;

[[noreturn]] void fault(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Every text and key the reader gives is valid UTF-8, whole numbers are digits, and
// nesting stays within the limit.
void check_value(const JsonValue& value, int depth) {
    if (depth > kMaxJsonDepth) {
        fault("nesting beyond the limit was accepted");
    }
    switch (value.kind()) {
    case JsonValue::Kind::Text:
        if (!fuzz::valid_strict_utf8(value.as_text())) {
            fault("a text is not valid UTF-8", value.as_text());
        }
        break;
    case JsonValue::Kind::Whole: {
        std::string_view d = value.as_whole().digits;
        if (!d.empty() && d[0] == '-') {
            d.remove_prefix(1);
        }
        if (d.empty() || d.find_first_not_of("0123456789") != std::string_view::npos ||
            (d.size() > 1 && d[0] == '0')) {
            fault("a whole number is not digits", value.as_whole().digits);
        }
        break;
    }
    case JsonValue::Kind::Array:
        for (const auto& element : value.as_array()) {
            check_value(element, depth + 1);
        }
        break;
    case JsonValue::Kind::Object:
        for (const auto& member : value.as_object()) {
            if (!fuzz::valid_strict_utf8(member.key)) {
                fault("a key is not valid UTF-8", member.key);
            }
            check_value(member.value, depth + 1);
        }
        break;
    default:
        break;
    }
}

// Bit for bit, except that any two NaNs match: the compiler may swap the operands of an
// addition, which picks which NaN's sign and payload the sum carries.
bool same_double(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The streaming check refuses exactly what a whole read refuses, with the same message,
// and otherwise gives the same header, row count and total, bit for bit, and writes the
// same file text.
void check_streaming_agrees(std::string_view text) {
    std::optional<std::string> whole_error;
    Project whole;
    try {
        whole = parse_project(text);
    } catch (const ProjectError& error) {
        whole_error = error.what();
    }
    std::optional<std::string> streamed_error;
    ProjectCheck streamed;
    try {
        streamed = check_project_text(text, "\n");
    } catch (const ProjectError& error) {
        streamed_error = error.what();
    }
    if (whole_error != streamed_error) {
        fault("the streaming check and the whole read disagree on refusing",
              whole_error.value_or("(accepted)") + " / " + streamed_error.value_or("(accepted)"));
    }
    if (whole_error) {
        return;
    }
    const double whole_ht = compute_totals(whole.rows, 0.0).ht;
    if (streamed.row_count != whole.rows.size() || !same_double(streamed.total_ht, whole_ht) ||
        streamed.header.project_name != whole.project_name ||
        streamed.header.client_name != whole.client_name || streamed.header.date != whole.date ||
        streamed.header.currency != whole.currency || streamed.header.tva != whole.tva) {
        fault("the streaming check and the whole read disagree", text);
    }
    std::string streamed_text;
    write_project_json(streamed, [&](std::string_view piece) { streamed_text += piece; });
    if (streamed_text != project_json(whole, "\n")) {
        fault("the streamed rows do not write as the whole read saves", streamed_text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_streaming_agrees(text);
    JsonValue document;
    try {
        document = parse_json(text);
    } catch (const ProjectError& error) {
        if (*error.what() == '\0') {
            fault("a refusal without a message");
        }
        return 0;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        fault("a byte-order mark was accepted");
    }
    check_value(document, 1);

    const std::string once = to_json(document, "\n");
    JsonValue again;
    try {
        again = parse_json(once);
    } catch (const ProjectError& error) {
        fault("written text does not read back", error.what());
    }
    if (to_json(again, "\n") != once) {
        fault("write, read, write is not stable", once);
    }

    Project project;
    try {
        project = parse_project(text);
    } catch (const ProjectError&) {
        return 0;
    }
    // Rows are kept as compact text built while reading; it must spell the parsed values.
    if (const JsonValue* rows = document.find("rows")) {
        for (std::size_t i = 0; i < project.rows.size(); ++i) {
            if (to_json(rows->as_array().at(i), "") != project.rows.text(i)) {
                fault("a row's compact text differs from its parsed value", project.rows.text(i));
            }
        }
    }
    for (const std::string_view newline : {std::string_view("\n"), std::string_view("\r\n")}) {
        const std::string saved = project_json(project, newline);
        try {
            if (project_json(parse_project(saved), newline) != saved) {
                fault("project save, load, save is not stable", saved);
            }
        } catch (const ProjectError& error) {
            fault("a saved project does not load", error.what());
        }
    }
    return 0;
}
