// The sous-détail des prix of 2,000 price rows of 8 resource lines each, written as a PDF (the
// goal: 3 s at most) and as a workbook, from the project in memory to the file on disk.
#include "export/build_up_pdf.h"
#include "export/build_up_workbook.h"
#include "model/price_row.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace bordereau {
namespace {

constexpr const char* kNatures[] = {"MO", "MO", "MAT", "MAT", "MATL", "TR", "ST", "DIV"};

Project built_up_project(std::size_t count) {
    JsonArray rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        JsonValue row = make_row("Béton armé pour semelles, poste " + std::to_string(i + 1), "m³",
                                 1.0 + static_cast<double>(i % 7), 0.0);
        JsonArray lines;
        for (std::size_t k = 0; k < std::size(kNatures); ++k)
            lines.emplace_back(JsonObject{
                {"nature", JsonValue(kNatures[k])},
                {"designation", JsonValue("Ressource " + std::to_string(k + 1) + " du poste")},
                {"unite", JsonValue("h")},
                {"quantite", JsonValue(0.25 + static_cast<double>(k) * 0.5)},
                {"prix", JsonValue(12.5 + static_cast<double>((i + k) % 40))},
                {"perte", JsonValue(k % 3 == 0 ? 0.05 : 0.0)}});
        set_member(row, "sous_detail", JsonValue(std::move(lines)));
        rows.push_back(std::move(row));
    }
    Project project;
    project.project_name = "Projet de mesure";
    project.coefficient_vente = SellingCoefficient{std::nullopt, 0.08, 0.12, 0.08};
    project.rows = RowList(rows);
    return project;
}

void run(benchmark::State& state, void (*generate)(const std::filesystem::path&, const Project&),
         const char* name) {
    const Project project = built_up_project(static_cast<std::size_t>(state.range(0)));
    const auto path = std::filesystem::temp_directory_path() / name;
    for (auto _ : state)
        generate(path, project);
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildUpPdf(benchmark::State& state) {
    run(state, generate_build_up_pdf, "bordereau-sous-detail-bench.pdf");
}
BENCHMARK(BM_BuildUpPdf)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_BuildUpWorkbook(benchmark::State& state) {
    run(state, generate_build_up_workbook, "bordereau-sous-detail-bench.xlsx");
}
BENCHMARK(BM_BuildUpWorkbook)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bordereau

// The PDF measures its text with the fonts of a graphical application.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
