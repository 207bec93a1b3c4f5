#include "export/workbook_name.h"

namespace bordereau {

namespace {

constexpr std::string_view kPrefix = "bordereau_";

} // namespace

std::string proposed_file_name(std::string_view prefix, std::string_view project_name,
                               std::string_view suffix) {
    const std::size_t name_bytes_max = kFileNameBytesMax - prefix.size() - suffix.size();
    if (project_name.size() > name_bytes_max) {
        // A longer name could not be created at all; the cut falls before the first byte of
        // a UTF-8 character, never inside one.
        std::size_t cut = name_bytes_max;
        while (cut > 0 && (static_cast<unsigned char>(project_name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        project_name = project_name.substr(0, cut);
    }
    std::string name(prefix);
    name.reserve(prefix.size() + project_name.size() + suffix.size());
    for (const char c : project_name) {
        // A separator would lead into another folder, and a control character could end the
        // name early (a NUL) or hide part of it; spaces become '_' to keep the name one word.
        const auto byte = static_cast<unsigned char>(c);
        const bool replaced = c == ' ' || c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
        name += replaced ? '_' : c;
    }
    name += suffix;
    return name;
}

std::string proposed_workbook_name(std::string_view project_name) {
    return proposed_file_name(kPrefix, project_name, ".xlsx");
}

std::string proposed_pdf_name(std::string_view project_name) {
    return proposed_file_name(kPrefix, project_name, ".pdf");
}

} // namespace bordereau
