// The "Sous-détail" dock following the selection over a project of 2,000 price rows of 8
// resource lines each (the goal: 20 ms at most per row shown, painted).
#include "model/price_row.h"
#include "ui/build_up_dock.h"
#include "ui/project_document.h"
#include "ui/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>

namespace {

constexpr const char* kNatures[] = {"MO", "MO", "MAT", "MAT", "MATL", "TR", "ST", "DIV"};

bordereau::Project built_up_project(std::size_t count) {
    using bordereau::JsonValue;
    bordereau::JsonArray rows;
    for (std::size_t i = 0; i < count; ++i) {
        JsonValue row = bordereau::make_row("Béton armé, poste " + std::to_string(i + 1), "m³",
                                            1.0 + static_cast<double>(i % 7), 0.0);
        bordereau::JsonArray lines;
        for (std::size_t k = 0; k < std::size(kNatures); ++k)
            lines.emplace_back(bordereau::JsonObject{
                {"nature", JsonValue(kNatures[k])},
                {"designation", JsonValue("Ressource " + std::to_string(k + 1))},
                {"unite", JsonValue("h")},
                {"quantite", JsonValue(0.25 + static_cast<double>(k) * 0.5)},
                {"prix", JsonValue(12.5 + static_cast<double>((i + k) % 40))},
                {"perte", JsonValue(k % 3 == 0 ? 0.05 : 0.0)}});
        bordereau::set_member(row, "sous_detail", JsonValue(std::move(lines)));
        rows.push_back(std::move(row));
    }
    bordereau::Project project = bordereau::startup_project();
    project.coefficient_vente = bordereau::SellingCoefficient{std::nullopt, 0.08, 0.12, 0.08};
    project.rows = bordereau::RowList(rows);
    return project;
}

void BM_BuildUpDockFollowsSelection(benchmark::State& state) {
    bordereau::ProjectDocument document;
    document.replace(built_up_project(2'000), {});
    bordereau::BuildUpDock dock(document);
    dock.resize(700, 500);
    dock.show();
    std::size_t row = 0;
    for (auto _ : state) {
        dock.show_row(row);
        dock.repaint();
        row = (row + 997) % 2'000;
    }
}
BENCHMARK(BM_BuildUpDockFollowsSelection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bordereau::apply_theme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
