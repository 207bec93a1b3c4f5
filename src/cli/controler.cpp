#include "cli/commands.h"

#include "cli/terminal_text.h"
#include "export/document_limits.h"
#include "model/project_checks.h"
#include "model/project_file.h"
#include "progress/progress_findings.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bordereau::cli {

namespace {

// The buyer's file to check: the one given, else the one the project was imported from when
// it lies beside the project.
std::optional<std::filesystem::path> buyer_file(const std::filesystem::path& project_path,
                                                const Project& project,
                                                std::optional<std::string_view> given) {
    if (given)
        return std::filesystem::path(*given);
    return source_file_beside(project_path, project);
}

} // namespace

int run_controler(Arguments args) {
    std::optional<std::string_view> buyer;
    std::vector<std::string_view> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--acheteur" && i + 1 < args.size() && !buyer)
            buyer = args[++i];
        else if (!looks_like_option(args[i]))
            files.push_back(args[i]);
        else
            return usage_error();
    }
    if (files.size() != 1)
        return usage_error();
    const std::filesystem::path path{std::string(files[0])};
    const Project project = read_project(path);
    std::vector<Finding> findings = hand_in_findings(project);
    const ProgressFindings progress = progress_findings(project);
    findings.insert(findings.end(), progress.faults.begin(), progress.faults.end());
    bool written = true;
    for (const Finding& finding : findings)
        written = written && print_line(stdout, finding.text);
    for (const Finding& warning : progress.warnings)
        written = written && print_line(stdout, "Attention : " + warning.text);
    bool buyer_faults = false;
    if (const std::optional<std::filesystem::path> file = buyer_file(path, project, buyer)) {
        std::fflush(stdout);
        const std::string file_text = file->string();
        const std::string_view check[] = {file_text, files[0]};
        buyer_faults = run_buyer_check_module(check) != 0;
    }
    if (findings.empty() && progress.warnings.empty() && !buyer_faults)
        written = print_line(stdout, "Aucune anomalie.");
    if (!written || std::fflush(stdout) != 0) {
        std::fputs("Impossible d'écrire le contrôle sur la sortie standard.\n", stderr);
        return 1;
    }
    // Findings are what the user asked for, but a script must not take the project as ready.
    return findings.empty() && !buyer_faults ? 0 : 1;
}

} // namespace bordereau::cli
