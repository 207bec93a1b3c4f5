#include "library/learned_project.h"

#include "model/number.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "json/errors.h"
#include "json/json_reader.h"

#include <system_error>

namespace bordereau::library {

ProjectSource project_source(const Project& project, const std::filesystem::path& file,
                             bool imposed) {
    ProjectSource source;
    source.imposed = imposed;
    if (file.empty()) {
        // A unit separator cannot be typed into a header field, so no name and client pair
        // collides with another.
        source.key = "projet:" + project.project_name + '\x1f' + project.client_name;
        return source;
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::weakly_canonical(file, error);
    if (error)
        absolute = std::filesystem::absolute(file, error).lexically_normal();
    source.key = "fichier:" + absolute.string();
    source.file = file.string();
    return source;
}

LearnedProject read_learned_project(const std::filesystem::path& path) {
    LearnedProject learned{read_project(path), {}};
    // The project reader keeps no member it does not know; the flag is read apart, the rows
    // skipped unbuilt, after the file was found sound.
    std::size_t rows_members = 0;
    const RowReading skip_rows{
        "rows", [](std::string_view, const JsonValue&, std::size_t) {}, {}, false};
    const JsonValue document = read_json_file(path, skip_rows, rows_members);
    const JsonValue* imposed = document.find("bordereau_impose");
    const bool is_imposed =
        imposed != nullptr && imposed->kind() == JsonValue::Kind::Bool && imposed->as_bool();
    learned.source = project_source(learned.project, path, is_imposed);
    return learned;
}

namespace {

// The unit price of a row's shown members: absent, unreadable or read.
struct RowPrice {
    bool present = false;
    std::optional<double> value;
};

RowPrice price_of(const JsonValue& fields) {
    const JsonValue* price = fields.find(kPrixUnit);
    if (price == nullptr)
        return {};
    try {
        return {true, read_number(*price)};
    } catch (const NumberError&) {
        return {true, std::nullopt};
    }
}

} // namespace

std::optional<double> row_unit_price(const RowList& rows, std::size_t i) {
    if (rows.kind(i) != RowKind::Price)
        return std::nullopt;
    return price_of(rows[i]).value;
}

std::vector<std::size_t> unpriced_rows(const RowList& rows) {
    std::vector<std::size_t> wanting;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows.kind(i) != RowKind::Price)
            continue;
        const RowPrice price = price_of(rows[i]);
        if (!price.present || (price.value && *price.value == 0.0))
            wanting.push_back(i);
    }
    return wanting;
}

} // namespace bordereau::library
