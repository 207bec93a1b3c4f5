#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bordereau {

/// The documents a bordereau is written as.
enum class DocumentFormat { Workbook, Pdf };

/// The documents a tender asks for: the bordereau des prix - détail estimatif (both in one
/// table, the program's first document), the bordereau des prix unitaires (prices in words and
/// figures, no quantities) and the détail quantitatif et estimatif (quantities and amounts);
/// and the sous-détail des prix, the build-up of each price (generate_build_up_workbook).
enum class DocumentKind { Bpde, Bpu, Dqe, SousDetail };

/// The kind a word names ("bpde", "bpu", "dqe", "sous-detail", as the command line spells
/// them), or nothing.
std::optional<DocumentKind> document_kind_named(std::string_view word);

/// The word that names a kind: "bpde", "bpu", "dqe" or "sous-detail".
std::string_view document_kind_word(DocumentKind kind);

/// The format a file name asks for: Pdf when it ends in ".pdf" (in any case), else Workbook.
DocumentFormat format_of_file(std::string_view path);

/// The extension of the format's files, without its dot: "xlsx" or "pdf".
std::string_view document_extension(DocumentFormat format);

/// The file name proposed for a project's document: proposed_workbook_name or
/// proposed_pdf_name for a bpde, the same with "bpu_" or "dqe_" in place of "bordereau_" for
/// the other kinds.
std::string proposed_document_name(DocumentFormat format, std::string_view project_name,
                                   DocumentKind kind = DocumentKind::Bpde);

} // namespace bordereau
