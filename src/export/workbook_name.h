#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bordereau {

/// The longest file name most file systems take, in bytes (ext4, APFS; NTFS counts 255 UTF-16
/// units, never fewer than the UTF-8 bytes of the same name).
inline constexpr std::size_t kFileNameBytesMax = 255;

/// The workbook file name proposed for a project: "bordereau_", the project name with every
/// space, '/', '\\', control character (U+0000–U+001F) and DEL turned into '_', then ".xlsx";
/// the project name is cut, between two characters, so that the whole stays within
/// kFileNameBytesMax. The name comes from a file, so it always names a file that can be created
/// in the folder it is proposed in. The window offers it in its save dialog and the CLI writes
/// it in the current folder; the rule is the same for both.
std::string proposed_workbook_name(std::string_view project_name);

/// The rule of proposed_workbook_name with `prefix` in place of "bordereau_" and `suffix` in
/// place of ".xlsx".
std::string proposed_file_name(std::string_view prefix, std::string_view project_name,
                               std::string_view suffix);

/// The PDF file name proposed for a project: proposed_workbook_name's rule with ".pdf".
std::string proposed_pdf_name(std::string_view project_name);

} // namespace bordereau
