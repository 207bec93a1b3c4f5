#pragma once

#include "model/atomic_file.h"
#include "model/project.h"
#include "model/totals.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// Parses and validates a project file's text: header members looked up by key with the
/// file defaults (empty name, client and date; MAD; 20), options true or false (absent:
/// false; any other value is refused), "bordereau_impose" likewise, "source" an object of
/// texts, numbers turned into their text,
/// true/false into "true"/"false", null into an empty text; every row validated.
/// Throws ProjectError.
Project parse_project(std::string_view text);

/// Reads and validates a project file; nothing is returned unless all of it is sound.
/// Throws ProjectError naming the file.
Project read_project(const std::filesystem::path& path);

/// Hands `sink` the project file's text in pieces of about 64 KiB, so that a large project
/// is never held twice: the five header members as texts, the options that are set (as
/// true), "bordereau_impose" and "source" when set, then the rows as held.
void write_project_json(const Project& project, std::string_view newline, const TextSink& sink);

/// A project file's header and the sum of its row amounts, from a file read and
/// validated exactly as read_project does, without ever holding all the rows as values.
struct ProjectCheck {
    Project header; ///< rows left empty
    std::size_t row_count = 0;
    double total_ht = 0.0;          ///< row amounts added in order from 0.0, as compute_totals does
    double total_ht_centimes = 0.0; ///< the same, each row as counted_amount counts it in centimes
    std::size_t unpriced_count = 0; ///< price rows without a price (absent or 0)
    std::vector<std::size_t> unpriced_first; ///< the first of them, kUnpricedNamedMax at most
    /// When asked for: the rows as the project file writes them, for write_project_json;
    /// the part beyond what memory holds is in `rows_spill`, before `rows_text`.
    std::string rows_text;
    std::shared_ptr<std::FILE> rows_spill;
    std::string rows_newline;

    /// The totals compute_totals gives for the project, with its TVA text and options.
    Totals totals() const;
};

/// Throws the ProjectError read_project would throw for the same file. With a
/// `rows_newline`, also keeps the rows' text written with that line break.
ProjectCheck check_project(const std::filesystem::path& path, std::string_view rows_newline = {});
ProjectCheck check_project_text(std::string_view text, std::string_view rows_newline = {});

/// The checked project's file text, as write_project_json writes the project it was read
/// from; the check must have kept the rows' text with the same line break.
void write_project_json(const ProjectCheck& check, const TextSink& sink);

/// The project file's text, whole.
std::string project_json(const Project& project, std::string_view newline);
std::string project_json(const Project& project);

/// Writes the project file atomically: the old file is replaced only by a complete one.
/// Throws ProjectError naming the file.
void save_project(const std::filesystem::path& path, const Project& project);

} // namespace bordereau
