#include "model/number.h"
#include "model/outline.h"
#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/totals.h"
#include "json/decimal.h"
#include "json/json_value.h"
#include "json/json_writer.h"
#include "json/utf8.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace bordereau;

constexpr int kRows = 100000;

const char* const kWorks[] = {
    "Béton armé pour semelles isolées",       "Maçonnerie en agglos creux de 20",
    "Enduit extérieur au mortier bâtard",     "Carrelage en grès cérame 60×60",
    "Étanchéité multicouche de toiture",      "Peinture vinylique deux couches",
    "Canalisation PVC Ø 110 pour eaux usées", "Évacuation des gravats à la décharge"};
const char* const kUnits[] = {"m³", "m²", "ml", "U", "kg", "forfait"};

// A 100,000-row project like a real bordereau: accented designations, the usual units,
// whole and fractional quantities and prices. Deterministic.
const Project& sample_project() {
    static const Project project = [] {
        std::mt19937_64 rng(2026);
        Project p = startup_project();
        p.project_name = "Résidence « Les Orangers » – lot gros œuvre";
        p.rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            JsonObject row;
            row.push_back({"designation",
                           std::string(kWorks[rng() % 8]) + " – lot " + std::to_string(i % 40)});
            row.push_back({"unite", kUnits[rng() % 6]});
            if (rng() % 3 == 0) {
                row.push_back({"quantite", WholeNumber{std::to_string(1 + rng() % 250)}});
            } else {
                row.push_back({"quantite", static_cast<double>(rng() % 1500000) / 1000.0});
            }
            row.push_back({"prix_unit", static_cast<double>(500 + rng() % 2500000) / 100.0});
            p.rows.push_back(JsonValue(std::move(row)));
        }
        return p;
    }();
    return project;
}

const std::string& sample_text() {
    static const std::string text = project_json(sample_project(), "\n");
    return text;
}

void BM_ReadNumber(benchmark::State& state) {
    const std::string_view texts[] = {"12.5",      "1_000", " 3 ", "1234.5678",
                                      "1e-5",      "inf",   "20",  "0.30000000000000004",
                                      "-987654.25"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_number(texts[i]));
        i = (i + 1) % std::size(texts);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadNumber);

void BM_ReadNumberRowValue(benchmark::State& state) {
    const JsonValue values[] = {JsonValue(WholeNumber{"250"}), JsonValue(1234.5), JsonValue("12.5"),
                                JsonValue(true)};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_number(values[i]));
        i = (i + 1) % std::size(values);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadNumberRowValue);

const double kValues[] = {1234.5,    0.0,   -1234567.891, 0.125,   2.675,  1e20,
                          0.1 + 0.2, 1e-05, 22103.57,     859.067, 5e-324, 1.7976931348623157e308};

void BM_FormatAmount(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_amount(kValues[i]));
        i = (i + 1) % (std::size(kValues) - 1); // DBL_MAX apart: see BM_FormatAmountHuge
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatAmount);

void BM_FormatAmountHuge(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_amount(1.7976931348623157e308));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatAmountHuge);

void BM_NumberText(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(number_text(kValues[i]));
        i = (i + 1) % std::size(kValues);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberText);

void BM_FormatWhole(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format_whole(kValues[i] * 100));
        i = (i + 1) % (std::size(kValues) - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatWhole);

// The decimals of a project file as written: quantities with up to three decimals, prices
// to the centime.
void BM_DecimalToDouble(benchmark::State& state) {
    std::mt19937_64 rng(2026);
    std::vector<std::string> texts;
    for (int i = 0; i < kRows; ++i) {
        texts.push_back(number_text(static_cast<double>(rng() % 1500000) / 1000.0));
        texts.push_back(number_text(static_cast<double>(500 + rng() % 2500000) / 100.0));
    }
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(detail::decimal_to_double(text));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_DecimalToDouble)->Unit(benchmark::kMillisecond);

// The texts of 100,000 rows written as JSON strings: designations and units, which
// seldom need an escape.
void BM_WriteJsonStrings100k(benchmark::State& state) {
    std::mt19937_64 rng(2026);
    std::vector<std::string> texts;
    for (int i = 0; i < kRows; ++i) {
        texts.push_back(std::string(kWorks[rng() % 8]) + " – lot " + std::to_string(i % 40));
        texts.emplace_back(kUnits[rng() % 6]);
    }
    std::string out;
    for (auto _ : state) {
        out.clear();
        for (const std::string& text : texts)
            append_json_string(out, text);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_WriteJsonStrings100k)->Unit(benchmark::kMillisecond);

// The UTF-8 check of a whole 100,000-row project file.
void BM_ValidateUtf8File100k(benchmark::State& state) {
    const std::string& text = sample_text();
    for (auto _ : state) {
        benchmark::DoNotOptimize(detail::invalid_utf8_offset(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ValidateUtf8File100k)->Unit(benchmark::kMillisecond);

void BM_ParseProject100k(benchmark::State& state) {
    const std::string& text = sample_text();
    for (auto _ : state) {
        Project p = parse_project(text);
        benchmark::DoNotOptimize(p.rows.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ParseProject100k)->Unit(benchmark::kMillisecond);

void BM_ReadProjectFile100k(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("bordereau-bench-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(path, std::ios::binary);
        out << sample_text();
    }
    for (auto _ : state) {
        Project p = read_project(path);
        benchmark::DoNotOptimize(p.rows.size());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sample_text().size()));
}
BENCHMARK(BM_ReadProjectFile100k)->Unit(benchmark::kMillisecond);

void BM_WriteProject100k(benchmark::State& state) {
    const Project& p = sample_project();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string text = project_json(p, "\n");
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WriteProject100k)->Unit(benchmark::kMillisecond);

void BM_Totals100k(benchmark::State& state) {
    const Project& p = sample_project();
    for (auto _ : state) {
        benchmark::DoNotOptimize(compute_totals(p.rows, tva_rate(p.tva)));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Totals100k)->Unit(benchmark::kMillisecond);

// The numbers and subtotals of 100,000 rows of which 2,000 are sections (a lot every 500
// rows, a chapter every 50), as the window recomputes them after every change. Goal: 15 ms.
void BM_Outline100kWith2kSections(benchmark::State& state) {
    const Project& p = sample_project();
    RowList rows;
    rows.reserve(kRows);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kRows); ++i) {
        if (i % 50 == 0)
            rows.push_back(make_section("Section", i % 500 == 0 ? RowKind::Lot : RowKind::Chapter));
        else
            rows.push_back_text(p.rows.text(i), p.rows.factors(i), p.rows.kind(i));
    }
    for (auto _ : state) {
        const RowOutline outline(rows, state.range(0) != 0);
        benchmark::DoNotOptimize(outline.subtotal(0));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Outline100kWith2kSections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
