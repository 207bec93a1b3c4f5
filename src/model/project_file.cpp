#include "project_file.h"

#include "atomic_file.h"
#include "errors.h"
#include "json_reader.h"
#include "json_writer.h"
#include "price_row.h"

namespace bordereau {

namespace {

// Header members with their file keys, in the order they are read and written.
struct HeaderField {
    std::string_view key;
    std::string Project::*text;
};

constexpr HeaderField kHeader[] = {
    {"project_name", &Project::project_name},
    {"client_name", &Project::client_name},
    {"date", &Project::date},
    {"currency", &Project::currency},
    {"tva", &Project::tva},
};

constexpr std::string_view kRows = "rows";

std::string header_text(std::string_view key, const JsonValue& value)
{
    if (value.is_array() || value.is_object())
        throw ProjectError("Le membre « " + std::string(key) +
                           " » doit être un texte, pas un tableau ni un objet.");
    return value_text(value);
}

std::string quoted(const std::filesystem::path& path) { return "« " + path.string() + " »"; }

} // namespace

Project project_from_json(JsonValue document)
{
    if (!document.is_object())
        throw ProjectError("Le fichier ne contient pas un objet JSON à son premier niveau.");

    Project project; // holds the file defaults
    JsonValue* rows = nullptr;
    for (JsonMember& member : document.as_object()) {
        if (member.key == kRows) {
            rows = &member.value;
            continue;
        }
        for (const HeaderField& field : kHeader)
            if (member.key == field.key)
                project.*field.text = header_text(field.key, member.value);
    }

    if (rows) {
        if (!rows->is_array())
            throw ProjectError("Le membre « rows » doit être une liste de lignes.");
        project.rows = std::move(rows->as_array());
        for (std::size_t i = 0; i < project.rows.size(); ++i)
            validate_row(project.rows[i], i);
    }
    return project;
}

Project parse_project(std::string_view text) { return project_from_json(parse_json(text)); }

Project read_project(const std::filesystem::path& path)
{
    JsonValue document;
    try {
        document = read_json_file(path);
        return project_from_json(std::move(document));
    } catch (const ProjectError& error) {
        const std::string message = error.what();
        // Opening failures already name the file.
        if (message.find(quoted(path)) != std::string::npos)
            throw;
        throw ProjectError("Le fichier " + quoted(path) + " est refusé. " + message);
    }
}

std::string project_json(const Project& project, std::string_view newline)
{
    std::string out;
    out += '{';
    for (const HeaderField& field : kHeader) {
        out += newline;
        out += "  ";
        append_json_string(out, field.key);
        out += ": ";
        append_json_string(out, project.*field.text);
        out += ',';
    }
    out += newline;
    out += "  \"rows\": ";
    if (project.rows.empty()) {
        out += "[]";
    } else {
        out += '[';
        for (std::size_t i = 0; i < project.rows.size(); ++i) {
            if (i > 0)
                out += ',';
            out += newline;
            out += "    ";
            append_json(out, project.rows[i], newline, 2);
        }
        out += newline;
        out += "  ]";
    }
    out += newline;
    out += '}';
    return out;
}

std::string project_json(const Project& project) { return project_json(project, kNativeNewline); }

void save_project(const std::filesystem::path& path, const Project& project)
{
    write_file_atomically(path, project_json(project));
}

} // namespace bordereau
