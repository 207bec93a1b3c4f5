#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "ui/dialogs.h"
#include "ui/edit_dialog.h"
#include "ui/import_preview_dialog.h"
#include "ui/main_window.h"
#include "ui/price_table_model.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/project_files.h"
#include "ui/row_editing.h"
#include "ui/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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
    std::optional<bordereau::SectionFields> ask_section(QWidget*, const QString&,
                                                        const bordereau::SectionFields&) override {
        return std::nullopt;
    }
    std::optional<QString> ask_text(QWidget*, const QString&, const QString&,
                                    const QString&) override {
        return std::nullopt;
    }
    std::optional<bordereau::OfferRequest>
    ask_offer_documents(QWidget*, const bordereau::OfferRequest&) override {
        return std::nullopt;
    }
    bool open_with_desktop(const QString&) override { return false; }
};

constexpr std::array<const char*, 6> kDesignations{
    "Terrassement en pleine masse", "Béton de propreté dosé à 150 kg/m³",
    "Béton armé pour semelles",     "Maçonnerie en agglos de 20",
    "Enduit au mortier de ciment",  "Carrelage grès cérame 60×60",
};

// The window's child `Part` named `name`; stops the run, naming it, when there is none.
template <typename Part> Part* part(const bordereau::MainWindow& app, const char* name) {
    auto* found = app.findChild<Part*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("the window has no %s named \"%s\"", Part::staticMetaObject.className(), name);
    }
    return found;
}

// A shown window holding `count` varied rows, redrawn once, with nothing to undo. With
// `sections`, as many of them are section rows, spread evenly, one lot for nine chapters.
struct Window {
    SilentDialogs dialogs;
    bordereau::MainWindow app{dialogs};

    explicit Window(std::int64_t count, std::int64_t sections = 0) {
        bordereau::Project project = app.document().project();
        project.rows.reserve(static_cast<std::size_t>(count));
        const std::int64_t spacing = sections > 0 ? count / sections : 0;
        for (std::int64_t i = 0; i < count; ++i) {
            if (spacing > 0 && i % spacing == 0) {
                const std::int64_t section = i / spacing;
                project.rows.push_back(bordereau::make_section(
                    "Section " + std::to_string(section),
                    section % 10 == 0 ? bordereau::RowKind::Lot : bordereau::RowKind::Chapter));
                continue;
            }
            project.rows.push_back(bordereau::make_row(kDesignations[i % kDesignations.size()],
                                                       "m³", 0.5 * static_cast<double>(i % 97 + 1),
                                                       1234.5 + static_cast<double>(i % 1000)));
        }
        app.show();
        app.document().replace(std::move(project), {});
        app.document().undo_stack().clear();
        QCoreApplication::processEvents();
    }
};

void BM_RefreshTree(benchmark::State& state) {
    Window window(state.range(0));
    for (auto _ : state) {
        window.app.table().table_model().reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RefreshTree)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The redraw followed by the window's next paint, which is what the user waits for.
void BM_RefreshTreeAndPaint(benchmark::State& state) {
    Window window(state.range(0));
    for (auto _ : state) {
        window.app.table().table_model().reset();
        window.app.repaint();
    }
}
BENCHMARK(BM_RefreshTreeAndPaint)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One pass from the top of the list to its bottom in a fixed number of frames, each
// painted at once; the time per frame should not depend on how many rows there are.
void scroll_top_to_bottom(benchmark::State& state, const Window& window) {
    constexpr int kFrames = 64;
    auto* tree = part<QTableView>(window.app, "price_table");
    QScrollBar* bar = tree->verticalScrollBar();
    QWidget* viewport = tree->viewport();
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

void BM_ScrollTopToBottom(benchmark::State& state) {
    const Window window(state.range(0));
    scroll_top_to_bottom(state, window);
}
BENCHMARK(BM_ScrollTopToBottom)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same over 100,000 rows of which 2,000 are section rows drawn across the row.
void BM_ScrollWithSections(benchmark::State& state) {
    const Window window(100'000, 2'000);
    scroll_top_to_bottom(state, window);
}
BENCHMARK(BM_ScrollWithSections)->Unit(benchmark::kMillisecond);

// A project loaded from a file with a 10 MB designation and a 100 MB currency: selecting
// a row and typing in a header field must cost what they cost with short texts.
struct LongTextsWindow {
    SilentDialogs dialogs;
    bordereau::MainWindow app{dialogs};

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
        app.actions.open->trigger();
        QCoreApplication::processEvents();
    }
};

void BM_LongTextsSelectRow(benchmark::State& state) {
    LongTextsWindow window;
    auto* tree = part<QTableView>(window.app, "price_table");
    int row = 0;
    for (auto _ : state) {
        tree->selectionModel()->select(tree->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
        window.app.repaint();
        row = 1 - row;
    }
}
BENCHMARK(BM_LongTextsSelectRow)->Unit(benchmark::kMillisecond);

void BM_LongTextsTypeInCurrency(benchmark::State& state) {
    LongTextsWindow window;
    auto* currency = part<QLineEdit>(window.app, "currency_var");
    currency->setFocus();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(currency, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(currency, &release);
        window.app.repaint();
    }
}
BENCHMARK(BM_LongTextsTypeInCurrency)->Unit(benchmark::kMillisecond);

// Editing a 100,000-row project: each action as the user triggers it, the table told exactly what
// changed. Setting up, painting (timed by the redraw benchmarks above) and putting back each
// iteration's rows are not timed.
constexpr std::int64_t kEditRows = 100'000;

// Types a new quantity into the dialog and confirms it.
void confirm_dialog(bordereau::EditDialog* dialog) {
    dialog->field(bordereau::kQuantite)->setText(QStringLiteral("3"));
    dialog->save();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With sections, the numbers and subtotals are counted again and the section spans laid again
// within the timed edit.
void BM_EditOneRow(benchmark::State& state) {
    Window window(kEditRows, state.range(0));
    auto& app = window.app;
    for (auto _ : state) {
        state.PauseTiming();
        bordereau::EditDialog* dialog = app.row_editing().open_editor(50'001);
        state.ResumeTiming();
        confirm_dialog(dialog);
        state.PauseTiming();
        app.repaint();
        app.document().undo_stack().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditOneRow)->ArgName("sections")->Arg(0)->Arg(2'000)->Unit(benchmark::kMillisecond);

// A unit price typed into a cell and taken with Return: one step of the document, the row's
// cells, the totals and the count of unpriced rows redrawn, the next price row made current.
void BM_TypeOnePrice(benchmark::State& state) {
    Window window(kEditRows, state.range(0));
    auto* tree = part<QTableView>(window.app, "price_table");
    const QModelIndex cell = tree->model()->index(50'001, 4);
    int price = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree->setCurrentIndex(cell);
        tree->edit(cell);
        auto* editor = tree->findChild<QLineEdit*>(QStringLiteral("cell_editor"));
        editor->setText(QStringLiteral("1 234,%1").arg(price++ % 100));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        state.ResumeTiming();
        QCoreApplication::sendEvent(editor, &enter);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.app.repaint();
        window.app.document().undo_stack().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeOnePrice)->ArgName("sections")->Arg(0)->Arg(2'000)->Unit(benchmark::kMillisecond);

// One of the one-row actions on the row in the middle, undone untimed.
void BM_OneRowAction(benchmark::State& state) {
    Window window(kEditRows);
    auto& app = window.app;
    const auto action = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        app.table().select_positions({50'000});
        state.ResumeTiming();
        switch (action) {
        case 0:
            app.row_editing().add();
            break;
        case 1:
            app.row_editing().duplicate();
            break;
        case 2:
            app.row_editing().move(-1);
            break;
        default:
            app.row_editing().move(1);
            break;
        }
        state.PauseTiming();
        app.repaint();
        app.document().undo_stack().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OneRowAction)
    ->ArgName("add_duplicate_up_down")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

void BM_InsertOneRow(benchmark::State& state) {
    Window window(kEditRows);
    auto& app = window.app;
    for (auto _ : state) {
        state.PauseTiming();
        app.table().select_positions({50'000});
        state.ResumeTiming();
        app.row_editing().insert();
        state.PauseTiming();
        app.repaint();
        for (bordereau::EditDialog* dialog : app.findChildren<bordereau::EditDialog*>()) {
            dialog->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.document().undo_stack().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertOneRow)->Unit(benchmark::kMillisecond);

// Half the rows selected, as one block (0) or every other row (1): delete, and its undo.
bordereau::Positions half_of_the_rows(std::int64_t spread) {
    bordereau::Positions rows;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kEditRows) / 2; ++i) {
        rows.push_back(spread != 0 ? 2 * i : 25'000 + i);
    }
    return rows;
}

void BM_DeleteHalf(benchmark::State& state) {
    Window window(kEditRows);
    auto& app = window.app;
    const bordereau::Positions half = half_of_the_rows(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        app.table().select_positions(half);
        state.ResumeTiming();
        app.row_editing().remove();
        state.PauseTiming();
        app.repaint();
        app.document().undo_stack().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteHalf)->ArgName("spread")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UndoDeleteHalf(benchmark::State& state) {
    Window window(kEditRows);
    auto& app = window.app;
    const bordereau::Positions half = half_of_the_rows(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        app.table().select_positions(half);
        app.row_editing().remove();
        state.ResumeTiming();
        app.document().undo_stack().undo();
        state.PauseTiming();
        app.repaint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoDeleteHalf)->ArgName("spread")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Paste10000Rows(benchmark::State& state) {
    Window window(kEditRows);
    auto& app = window.app;
    QString text;
    for (int i = 0; i < 10'000; ++i) {
        text +=
            QStringLiteral("Béton armé pour semelles %1\tm³\t1 234,5\t%2,75 MAD\n").arg(i).arg(i);
    }
    QGuiApplication::clipboard()->setText(text);
    for (auto _ : state) {
        state.PauseTiming();
        app.table().select_positions({50'000});
        state.ResumeTiming();
        app.row_editing().paste();
        state.PauseTiming();
        app.repaint();
        app.document().undo_stack().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Paste10000Rows)->Unit(benchmark::kMillisecond);

// The totals as a keystroke in the TVA field recomputes them.
void BM_Totals(benchmark::State& state) {
    Window window(kEditRows);
    auto* tva = part<QLineEdit>(window.app, "tva_var");
    int rate = 0;
    for (auto _ : state) {
        tva->setText(QString::number(10 + rate));
        rate = 1 - rate;
    }
}
BENCHMARK(BM_Totals)->Unit(benchmark::kMillisecond);

// A buyer's CSV of 10,000 lines in 10 lots, with a subtotal after each, as the preview reads it.
QString write_buyer_csv(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("dqe.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    QByteArray text = "Objet : Bench\r\nN°;Désignation;Unité;Quantité;P.U. HT;Montant HT\r\n";
    for (int lot = 1; lot <= 10; ++lot) {
        text += "LOT " + QByteArray::number(lot) + " - OUVRAGES\r\n";
        for (int line = 0; line < 1000; ++line) {
            text += QByteArray::number(lot) + "." + QByteArray::number(line + 1) + ";" +
                    kDesignations[static_cast<std::size_t>(line) % kDesignations.size()] + ";m³;" +
                    QByteArray::number(line % 97 + 1) + ",5;;\r\n";
        }
        text += ";Sous-total lot " + QByteArray::number(lot) + ";;;;1 234,50\r\n";
    }
    file.write(text);
    return path;
}

// The import preview of 10,000 lines: read, planned and painted; then a column changed, which
// plans every line again, painted; then every line's kind set at once.
void BM_ImportPreview10000Lines(benchmark::State& state) {
    QTemporaryDir folder;
    const QString csv = write_buyer_csv(folder);
    Window window(0);
    for (auto _ : state) {
        bordereau::ImportPreviewDialog* preview = window.app.files().preview_import(csv);
        if (preview == nullptr) {
            state.SkipWithError("the preview did not open");
            return;
        }
        preview->repaint();
        preview->column_box(bordereau::ImportField::Unite)->setCurrentIndex(0);
        preview->repaint();
        preview->lines_view()->selectAll();
        preview->set_selected_kinds(bordereau::LineKind::Price);
        preview->repaint();
        state.PauseTiming();
        preview->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportPreview10000Lines)->Unit(benchmark::kMillisecond);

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
