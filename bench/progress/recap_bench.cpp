// The cost of a cumulative typed in the statements' table: the row's cumulatives and amounts
// worked out again and the statement's recap with them, on a project of 5,000 rows and 12
// statements (goal: at most 5 ms).
#include "model/project.h"
#include "progress/progress_table.h"
#include "progress/statement_recap.h"
#include "json/json_value.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace bordereau;

constexpr std::size_t kRows = 5000;
constexpr std::size_t kStatements = 12;

Project statements_project() {
    Project project = begun_project();
    project.marche = ContractTerms{0.1, 0.07, 100000.0, 0.0, 0.8};
    project.ajustements = {{"Prorata 1,5 %", 0.015}};
    for (std::size_t n = 1; n <= kStatements; ++n)
        project.situations.push_back({"28/" + std::to_string(n) + "/2027", 0.0});
    for (std::size_t row = 0; row < kRows; ++row) {
        JsonValue line = make_row("Béton armé " + std::to_string(row), "m³",
                                  10.0 + static_cast<double>(row % 90), 1250.375);
        JsonArray executes;
        for (std::size_t n = 1; n <= kStatements; ++n)
            executes.emplace_back(static_cast<double>(n) * 0.75);
        set_member(line, "executes", JsonValue(std::move(executes)));
        project.rows.push_back(line);
    }
    return project;
}

void BM_TypedCumulativeToRecap(benchmark::State& state) {
    const Project project = statements_project();
    ProgressTable table(project);
    std::size_t row = 0;
    double value = 1.0;
    for (auto _ : state) {
        table.set_cumulative(row, kStatements / 2, value);
        const StatementRecap recap = statement_recap(project, table, kStatements / 2);
        benchmark::DoNotOptimize(recap.a_payer);
        row = (row + 997) % kRows;
        value = value < 8.0 ? value + 0.25 : 1.0;
    }
}
BENCHMARK(BM_TypedCumulativeToRecap)->Unit(benchmark::kMicrosecond);

// Reading the whole project's progress once, as opening the statements' view does.
void BM_ReadProgress(benchmark::State& state) {
    const Project project = statements_project();
    for (auto _ : state) {
        const ProgressTable table(project);
        benchmark::DoNotOptimize(table.works(kStatements));
    }
}
BENCHMARK(BM_ReadProgress)->Unit(benchmark::kMillisecond);

} // namespace
