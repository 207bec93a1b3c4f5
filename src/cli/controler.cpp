#include "cli/commands.h"

#include "cli/terminal_text.h"
#include "export/document_limits.h"
#include "model/project_checks.h"
#include "model/project_file.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace bordereau::cli {

int run_controler(Arguments args) {
    if (args.size() != 1 || looks_like_option(args[0]))
        return usage_error();
    const Project project = read_project(std::string(args[0]));
    std::vector<Finding> findings = project_findings(project);
    // Ready to be handed in means that every document can be written.
    for (Finding& refused : export_findings(project))
        findings.push_back(std::move(refused));
    bool written = true;
    for (const Finding& finding : findings)
        written = written && print_line(stdout, finding.text);
    if (findings.empty())
        written = print_line(stdout, "Aucune anomalie.");
    if (!written || std::fflush(stdout) != 0) {
        std::fputs("Impossible d'écrire le contrôle sur la sortie standard.\n", stderr);
        return 1;
    }
    // Findings are what the user asked for, but a script must not take the project as ready.
    return findings.empty() ? 0 : 1;
}

} // namespace bordereau::cli
