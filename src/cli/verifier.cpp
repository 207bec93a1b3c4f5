#include "cli/commands.h"

#include "cli/terminal_text.h"
#include "model/project_file.h"
#include "model/totals.h"

#include <cstdio>
#include <string>

namespace bordereau::cli {

int run_verifier(Arguments args) {
    if (args.size() != 1 || looks_like_option(args[0]))
        return usage_error();
    // Checked as the window's load checks, but streaming: the rows are never all held.
    const ProjectCheck check = check_project(std::string(args[0]));
    const Totals totals = check.totals();
    if (check.unpriced_count > 0)
        print_line(stderr, unpriced_warning(check.unpriced_count, check.unpriced_first));
    bool written = true;
    for (const std::string& line :
         totals_lines(totals, check.header.ajustements, check.header.currency))
        written = written && print_line(stdout, line);
    if (written && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Impossible d'écrire les totaux sur la sortie standard.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
