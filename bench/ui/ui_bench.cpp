#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "ui/bordereau_app.h"
#include "ui/dialogs.h"
#include "ui/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Answers nothing, except the file to load when one is given.
class SilentDialogs : public bordereau::Dialogs {
public:
    std::optional<QString> file_to_open;

    void inform(QWidget*, const QString&, const QString&) override {}
    void warn(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString&) override {}
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    bordereau::SaveChoice ask_save_changes(QWidget*, const QString&, const QString&) override {
        return bordereau::SaveChoice::Discard;
    }
    std::optional<QString> open_file_name(QWidget*, const QString&,
                                          const QList<bordereau::FileFilter>&) override {
        return file_to_open;
    }
    std::optional<QString> save_file_name(QWidget*, const QString&,
                                          const QList<bordereau::FileFilter>&, const QString&,
                                          const QString&) override {
        return std::nullopt;
    }
    bool open_with_desktop(const QString&) override { return false; }
};

constexpr std::array<const char*, 6> kDesignations{
    "Terrassement en pleine masse", "Béton de propreté dosé à 150 kg/m³",
    "Béton armé pour semelles",     "Maçonnerie en agglos de 20",
    "Enduit au mortier de ciment",  "Carrelage grès cérame 60×60",
};

// A shown window holding `count` varied rows, redrawn once.
struct Window {
    SilentDialogs dialogs;
    bordereau::BordereauApp app{dialogs};

    explicit Window(std::int64_t count) {
        app.rows.reserve(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            app.rows.push_back(bordereau::make_row(kDesignations[i % kDesignations.size()], "m³",
                                                   0.5 * static_cast<double>(i % 97 + 1),
                                                   1234.5 + static_cast<double>(i % 1000)));
        }
        app.show();
        app._refresh_tree();
        QCoreApplication::processEvents();
    }
};

void BM_RefreshTree(benchmark::State& state) {
    Window window(state.range(0));
    for (auto _ : state) {
        window.app._refresh_tree();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RefreshTree)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The redraw followed by the window's next paint, which is what the user waits for.
void BM_RefreshTreeAndPaint(benchmark::State& state) {
    Window window(state.range(0));
    for (auto _ : state) {
        window.app._refresh_tree();
        window.app.repaint();
    }
}
BENCHMARK(BM_RefreshTreeAndPaint)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One pass from the top of the list to its bottom in a fixed number of frames, each
// painted at once; the time per frame should not depend on how many rows there are.
void BM_ScrollTopToBottom(benchmark::State& state) {
    constexpr int kFrames = 64;
    Window window(state.range(0));
    QScrollBar* bar = window.app.tree->verticalScrollBar();
    QWidget* viewport = window.app.tree->viewport();
    for (auto _ : state) {
        for (int frame = 0; frame <= kFrames; ++frame) {
            bar->setValue(bar->minimum() + static_cast<int>(static_cast<std::int64_t>(
                                                                bar->maximum() - bar->minimum()) *
                                                            frame / kFrames));
            viewport->repaint();
        }
    }
    // Reported as frames per second.
    state.SetItemsProcessed(state.iterations() * (kFrames + 1));
}
BENCHMARK(BM_ScrollTopToBottom)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A project loaded from a file with a 10 MB designation and a 100 MB currency: selecting
// a row and typing in a header field must cost what they cost with short texts.
struct LongTextsWindow {
    SilentDialogs dialogs;
    bordereau::BordereauApp app{dialogs};

    LongTextsWindow() {
        QTemporaryDir folder;
        bordereau::Project project = bordereau::startup_project();
        project.currency.assign(100'000'000, 'E');
        project.rows.push_back(bordereau::make_row(std::string(10'000'000, 'D'), "U", 1.0, 2.0));
        project.rows.push_back(bordereau::make_row("Courte", "U", 1.0, 2.0));
        const QString path = folder.filePath(QStringLiteral("long.json"));
        bordereau::save_project(path.toStdString(), project);
        dialogs.file_to_open = path;
        app.show();
        app._load_json();
        QCoreApplication::processEvents();
    }
};

void BM_LongTextsSelectRow(benchmark::State& state) {
    LongTextsWindow window;
    int row = 0;
    for (auto _ : state) {
        window.app.tree->selectionModel()->select(window.app.tree->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
        window.app.repaint();
        row = 1 - row;
    }
}
BENCHMARK(BM_LongTextsSelectRow)->Unit(benchmark::kMillisecond);

void BM_LongTextsTypeInCurrency(benchmark::State& state) {
    LongTextsWindow window;
    window.app.currency_var->setFocus();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(window.app.currency_var, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(window.app.currency_var, &release);
        window.app.repaint();
    }
}
BENCHMARK(BM_LongTextsTypeInCurrency)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    bordereau::apply_theme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
