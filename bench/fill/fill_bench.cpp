// Times filling a buyer's workbook and, on the same workbook, the part of it the formulas
// take: putting the filled sheet's cells and formulas (read once for the fill) into a
// workbook, reading the other sheets, changing the price of every line and computing each
// formula that depends on them. Prints both, and their ratio (goal: the
// formulas add at most 20 % to the fill).
#include "fill/buyer_file.h"
#include "import/spreadsheet.h"
#include "import/workbook_formulas.h"
#include "model/project_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

// Processor time, which other programs running on the machine do not inflate.
struct Clock {
    using time_point = std::clock_t;
    static time_point now() { return std::clock(); }
};

double seconds_since(Clock::time_point start) {
    return static_cast<double>(Clock::now() - start) / CLOCKS_PER_SEC;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: fill_bench BUYER PROJECT OUTPUT [RUNS]\n");
        return 2;
    }
    using namespace bordereau;
    const std::filesystem::path buyer = argv[1];
    const Project project = read_project(argv[2]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    constexpr std::uint32_t kPriceColumn = 4;

    std::vector<double> fills;
    std::vector<double> formulas;
    std::size_t computed = 0;
    for (int run = 0; run < runs; ++run) {
        Clock::time_point start = Clock::now();
        fill_buyer_file(buyer, project, argv[3]);
        fills.push_back(seconds_since(start));

        const std::string bytes = spreadsheet_bytes(buyer, buyer.string());
        const ImportedSheet sheet = read_spreadsheet(buyer);
        start = Clock::now();
        FormulaWorkbook workbook =
            read_workbook_formulas(bytes, buyer.string(), sheet.sheet_name, &sheet.table);
        std::vector<FormulaCell> changed;
        for (std::uint32_t row = 1; row <= 20000; ++row) {
            const FormulaCell at{0, row, kPriceColumn};
            if (!workbook.value(FormulaCell{0, row, kPriceColumn + 1})
                     .is(FormulaValue::Kind::Empty)) {
                workbook.set_value(at, FormulaValue::of_number(10.0 + row % 97));
                changed.push_back(at);
            }
        }
        computed = 0;
        for (const FormulaCell& at : workbook.dependents(changed)) {
            workbook.value(at);
            ++computed;
        }
        formulas.push_back(seconds_since(start));
    }
    const double fill = median(fills);
    const double formula = median(formulas);
    std::printf("Fill: %.3f s of processor time (goal 1 s: %s)\n", fill,
                fill <= 1.0 ? "ok" : "MISSED");
    std::printf("Formulas within it: %.3f s for %zu formulas computed, %.0f %% of the fill "
                "(goal 20 %%: %s)\n",
                formula, computed, 100.0 * formula / fill, formula <= 0.2 * fill ? "ok" : "MISSED");
    return 0;
}
