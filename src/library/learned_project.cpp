#include "library/learned_project.h"

#include "model/number.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "json/errors.h"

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
    learned.source = project_source(learned.project, path, learned.project.imposed);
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

} // namespace bordereau::library
