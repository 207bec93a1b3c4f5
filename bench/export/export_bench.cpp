#include "export/excel_generator.h"
#include "model/price_row.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace bordereau {
namespace {

JsonArray sample_rows(std::size_t count) {
    JsonArray rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double n = static_cast<double>(i);
        rows.push_back(make_row("Béton armé pour semelles, poste " + std::to_string(i + 1),
                                i % 2 == 0 ? "m3" : "m2", 0.5 + n * 0.25, 5 + n * 1.75));
    }
    return rows;
}

// The generator alone, from rows in memory to the file on disk.
void BM_GenerateBordereau(benchmark::State& state) {
    Project project{"Projet de mesure",
                    "Client",
                    "01/05/2026",
                    "MAD",
                    "20",
                    {},
                    {},
                    {},
                    {},
                    {},
                    {},
                    RowList(sample_rows(static_cast<std::size_t>(state.range(0))))};
    const auto path = std::filesystem::temp_directory_path() / "bordereau-export-bench.xlsx";
    for (auto _ : state) {
        generate_bordereau(path, project);
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateBordereau)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bordereau
