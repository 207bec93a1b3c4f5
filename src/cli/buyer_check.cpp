#include "cli/commands.h"
#include "cli/terminal_text.h"

#include "fill/buyer_check.h"
#include "model/project_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bordereau::cli {

int run_buyer_check(Arguments args) {
    if (args.size() != 2)
        return usage_error();
    const Project project = read_project(std::string(args[1]));
    const std::vector<std::string> findings = buyer_file_findings(std::string(args[0]), project);
    for (const std::string& finding : findings)
        print_line(stdout, finding);
    return findings.empty() ? 0 : 1;
}

} // namespace bordereau::cli
