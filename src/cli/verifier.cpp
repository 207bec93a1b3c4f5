#include "commands.h"

#include "number.h"
#include "project_file.h"
#include "totals.h"

#include <cstdio>
#include <string>

namespace bordereau::cli {

int run_verifier(Arguments args)
{
    if (args.size() != 1)
        return usage_error();
    const Project project = read_project(std::string(args[0]));
    const Totals totals = compute_totals(project.rows, tva_rate(project.tva));
    const std::string& currency = project.currency;
    const std::string out = "Total HT :  " + format_amount(totals.ht) + " " + currency + "\n" +
                            "TVA       :  " + format_amount(totals.tva) + " " + currency + "\n" +
                            "Total TTC :  " + format_amount(totals.ttc) + " " + currency + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

} // namespace bordereau::cli
