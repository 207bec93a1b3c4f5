/*
 * Checks that the table model shows a document's rows correctly, and that it announces changes
 * precisely enough for a view to stay in step without rereading the whole table. A test builds a
 * Table, fills its document through hold, then either reads cells by role or applies a Change
 * taken from a data table. Changes go in through the document and results come out of the model,
 * as a list of signals or through a CellMirror that follows those signals. Where a Change is
 * tested, the watchers are attached after the starting rows are in, so the reset that brings them
 * is not recorded.
 */
#include "ui/price_table_model.h"
#include "ui/project_document.h"
#include "json/json_reader.h"

#include "model/price_row.h"
#include "ui/theme.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using bordereau::JsonArray;
using bordereau::parse_json;
using bordereau::Positions;
using bordereau::PriceTableModel;
using bordereau::ProjectDocument;
using bordereau::RowList;

namespace {

// The place of the option "arrondi_centime" among kOptionFields.
constexpr std::size_t kCentimes = 1;

// Puts `rows` in the document, its amounts not counted to the centime.
void hold(ProjectDocument& document, RowList rows) {
    // Works on a copy of the whole project, so that members other than the rows and this option go
    // back as they were.
    bordereau::Project project = document.project();
    project.rows = std::move(rows);
    project.options.arrondi_centime = false;
    document.swap_project(project);
}

// The positions first, first + 1, … of `count` rows.
Positions run(std::size_t first, std::size_t count) {
    Positions positions;
    for (std::size_t k = 0; k < count; ++k) {
        positions.push_back(first + k);
    }
    return positions;
}

// A document with `rows` and its table model, the model made first so that it sees the rows
// come as a reset.
struct Table {
    // Declared before the model because members are built in this order and destroyed in reverse:
    // the model is given a document that exists, and is gone before that document is.
    ProjectDocument document;
    PriceTableModel model{document};
};

// Rows named by `names`, each with its own amount.
RowList named(const QStringList& names) {
    RowList rows;
    // The quantity counts up from 1 at a price of 2, so three names get the amounts 2, 4 and 6,
    // and a row put in the wrong place also shows a wrong amount.
    for (qsizetype i = 0; i < names.size(); ++i) {
        rows.push_back(
            bordereau::make_row(names.at(i).toStdString(), "U", static_cast<double>(i + 1), 2.0));
    }
    return rows;
}

QStringList shown_designations(const PriceTableModel& model) {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        shown << model.index(row, 1).data().toString();
    }
    return shown;
}

using Change = std::function<void(ProjectDocument&)>;

// Rows from a compact notation: "L:title" a lot, "C:title" a chapter, "name=amount" a price row
// of quantity 1.
RowList outline_rows(const QStringList& items) {
    RowList rows;
    for (const QString& item : items) {
        // The two-character prefix decides the kind and is cut off by mid(2). A price row
        // therefore cannot have a name that starts with "L:" or "C:".
        if (item.startsWith(QStringLiteral("L:")) || item.startsWith(QStringLiteral("C:"))) {
            rows.push_back(bordereau::make_section(item.mid(2).toStdString(),
                                                   item.startsWith(QLatin1Char('L'))
                                                       ? bordereau::RowKind::Lot
                                                       : bordereau::RowKind::Chapter));
        } else {
            // An item without a section prefix must hold an "=", because parts.at(1) is read
            // without a check. "P3=4" becomes a row named P3 with quantity 1 and price 4, so its
            // amount is 4.
            const QStringList parts = item.split(QLatin1Char('='));
            rows.push_back(
                bordereau::make_row(parts.at(0).toStdString(), "U", 1.0, parts.at(1).toDouble()));
        }
    }
    return rows;
}

// The "#" and "Montant HT" texts of every row, as "#|Montant".
QStringList numbers_and_amounts(const QAbstractItemModel& model) {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Section rows have an empty "#", so their text starts with the bar, as in "|7.00".
        shown << model.index(row, 0).data().toString() + QLatin1Char('|') +
                     model.index(row, 5).data().toString();
    }
    return shown;
}

// What a view knows of the "#" and "Montant HT" cells when it reads a row only as it arrives,
// after a reset, or when told that its cells changed.
class CellMirror {
public:
    // Reads everything once, then relies on the signals alone. The connections use context_ as
    // receiver, so they end with the mirror and the lambdas cannot run on a destroyed `this`.
    explicit CellMirror(const QAbstractItemModel& model) : model_(model) {
        read_all();
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context_,
                         [this] { read_all(); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_,
                         [this](const QModelIndex&, int first, int last) {
                             // Going upwards puts each new row at its final place, since the rows
                             // below first are already settled. Rows pushed down keep their old
                             // texts here, so a "#" that shifts must be announced by dataChanged
                             // or the mirror stays behind.
                             for (int row = first; row <= last; ++row) {
                                 cells_.insert(row, read(row));
                             }
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_,
                         [this](const QModelIndex&, int first, int last) {
                             cells_.remove(first, last - first + 1);
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved, &context_,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                // Moved rows are carried over with the texts they had, not read again, so a move
                // alone does not refresh a number or an amount.
                const QStringList moved = cells_.mid(first, last - first + 1);
                cells_.remove(first, last - first + 1);
                // Qt gives the destination in the numbering from before the move, and the block
                // has already been taken out here. Moving down must therefore subtract its size:
                // row 0 moved to 2 lands at 2 - 1 = 1, while row 2 moved to 0 lands at 0.
                const int at = to > last ? to - static_cast<int>(moved.size()) : to;
                for (qsizetype k = 0; k < moved.size(); ++k) {
                    cells_.insert(at + k, moved.at(k));
                }
            });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_,
                         [this](const QModelIndex& top, const QModelIndex& bottom) {
                             for (int row = top.row(); row <= bottom.row(); ++row) {
                                 // The split keeps empty parts, so "|3.00" still gives two: an
                                 // empty "#" and the amount.
                                 QStringList parts = cells_.at(row).split(QLatin1Char('|'));
                                 for (int column : {0, 5}) {
                                     // Only a column inside the announced range is read again. If
                                     // a model changed an amount but announced columns 0-0, the
                                     // old amount would stay here and the comparison would fail.
                                     if (column >= top.column() && column <= bottom.column()) {
                                         parts[column == 0 ? 0 : 1] =
                                             model_.index(row, column).data().toString();
                                     }
                                 }
                                 cells_[row] = parts.join(QLatin1Char('|'));
                             }
                         });
    }

    const QStringList& cells() const { return cells_; }

private:
    QString read(int row) const {
        return model_.index(row, 0).data().toString() + QLatin1Char('|') +
               model_.index(row, 5).data().toString();
    }
    void read_all() {
        cells_.clear();
        for (int row = 0; row < model_.rowCount(); ++row) {
            cells_ << read(row);
        }
    }

    // Held by reference, so the model must outlive the mirror; the test declares the mirror after
    // the table for that.
    const QAbstractItemModel& model_;
    QObject context_;
    QStringList cells_;
};

} // namespace

// Lets a QTest data column carry a std::function and QFETCH hand it back. It stands at global
// scope because the macro specialises a template of Qt's own.
Q_DECLARE_METATYPE(Change)

class PriceTableModelTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs the private slots as tests. A slot whose name ends in _data is not a test itself:
    // it fills the table for the slot of the same name, which then runs once for each row of that
    // table.
    void passes_the_model_tester();
    void reports_exactly_what_changed_data();
    void reports_exactly_what_changed();
    void cells_data();
    void cells();
    void headings_and_alignment();
    void section_cells_data();
    void section_cells();
    void sections_report_every_changed_cell_data();
    void sections_report_every_changed_cell();
};

void PriceTableModelTest::passes_the_model_tester() {
    Table table;
    PriceTableModel& model = table.model;
    // In this mode a broken rule of the item model interface fails the running test instead of
    // only being logged. The tester is attached while the table is still empty, so it watches the
    // resets that follow.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RowList rows;
    // The list grows by one row on each pass, so the model is reset with 1, 2 and then 3 rows.
    for (int i = 0; i < 3; ++i) {
        rows.push_back(
            parse_json(R"({"designation": "Fouilles", "quantite": 2, "prix_unit": 10.5})"));
        RowList held = rows;
        hold(table.document, held);
    }
    // Going from three rows to two makes a reset that shrinks the table as well.
    rows.erase({0});
    hold(table.document, rows);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), PriceTableModel::kColumnCount);
    // A cell has no children: a table model must answer 0 for a valid parent, or views would take
    // it for a tree.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
}

void PriceTableModelTest::reports_exactly_what_changed_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("signals_seen");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("numbers_kept");

    // Every case starts from the rows A B C D E. The model tester takes the "#" cells for row
    // identities, so it judges only the changes that leave every kept row its number.
    const auto row = [](const char* name, Change change, const QStringList& seen,
                        const QStringList& after, bool numbers_kept) {
        // The texts in `signals_seen` read "changed rows columns", so "changed 3-5 0-0" means rows
        // 3 to 5, column 0 alone.
        QTest::newRow(name) << change << seen << after << numbers_kept;
    };
    // X arrives at row 2 and is read on arrival. C, D and E move from rows 2-4 to 3-5, so their
    // "#" cells are what remains to be announced.
    row(
        "insert one", [](ProjectDocument& d) { d.put_rows({2}, named({"X"})); },
        {"inserted 2-2", "changed 3-5 0-0"}, {"A", "B", "X", "C", "D", "E"}, false);
    // Rows added after the last one leave the other numbers alone, so no "changed" may follow.
    row(
        "insert at the end",
        [](ProjectDocument& d) {
            d.put_rows(run(5, 2), named({"X", "Y"}));
        },
        {"inserted 5-6"}, {"A", "B", "C", "D", "E", "X", "Y"}, true);
    row(
        "remove neighbours",
        [](ProjectDocument& d) {
            d.take_rows({1, 2});
        },
        {"removed 1-2", "changed 1-2 0-0"}, {"A", "D", "E"}, false);
    // Rows 0, 2 and 4 are not neighbours, so the span from first to last is removed whole and the
    // two survivors in it, B and D, come back as rows 0-1. They are read afresh and nothing
    // follows the span, hence no "changed".
    row(
        "remove spread rows",
        [](ProjectDocument& d) {
            d.take_rows({0, 2, 4});
        },
        {"removed 0-4", "inserted 0-1"}, {"B", "D"}, false);
    // The positions are those the new rows have afterwards: X ends at 1 and Y at 3. B, caught
    // between them, is removed and inserted again with them as rows 1-3, and C, D and E get new
    // numbers at 4-6.
    row(
        "put spread rows back",
        [](ProjectDocument& d) {
            d.put_rows({1, 3}, named({"X", "Y"}));
        },
        {"removed 1-1", "inserted 1-3", "changed 4-6 0-0"}, {"A", "X", "B", "Y", "C", "D", "E"},
        false);
    // The row stays where it is but its contents differ, so one "changed" covers all six columns.
    row(
        "replace one",
        [](ProjectDocument& d) {
            RowList x = named({"X"});
            d.swap_rows({2}, x);
        },
        {"changed 2-2 0-5"}, {"A", "B", "X", "D", "E"}, true);
    // What moves is the row passed over, not the one selected: A goes below B, then C below D.
    // Destinations count from before each move, so "0-0 to 2" puts A at row 1 and "2-2 to 4" puts
    // C at row 3.
    row(
        "move two apart up",
        [](ProjectDocument& d) {
            d.shift_rows({1, 3}, -1);
        },
        {"moved 0-0 to 2", "moved 2-2 to 4", "changed 0-3 0-0"}, {"B", "A", "D", "C", "E"}, false);
    // Moving the run A B down by one is announced as its neighbour C moving up to 0, a single move
    // however long the run is.
    row(
        "move a run down",
        [](ProjectDocument& d) {
            d.shift_rows({0, 1}, 1);
        },
        {"moved 2-2 to 0", "changed 0-2 0-0"}, {"C", "A", "B", "D", "E"}, false);
    row(
        "load", [](ProjectDocument& d) { hold(d, named({"Z"})); }, {"reset"}, {"Z"}, true);
}

void PriceTableModelTest::reports_exactly_what_changed() {
    QFETCH(Change, change);
    QFETCH(QStringList, signals_seen);
    QFETCH(QStringList, after);
    QFETCH(bool, numbers_kept);

    Table table;
    PriceTableModel& model = table.model;
    // Filled before the recorders below are connected, so the reset it causes does not appear in
    // `seen`.
    hold(table.document, named({"A", "B", "C", "D", "E"}));
    std::unique_ptr<QAbstractItemModelTester> tester;
    if (numbers_kept) {
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    QStringList seen;
    const auto range = [](int first, int last) {
        return QStringLiteral("%1-%2").arg(first).arg(last);
    };
    // The recorders share one list, so the comparison covers the order of the signals as well as
    // their ranges.
    connect(
        &model, &QAbstractItemModel::rowsInserted, this,
        [&](const QModelIndex&, int first, int last) { seen << "inserted " + range(first, last); });
    connect(
        &model, &QAbstractItemModel::rowsRemoved, this,
        [&](const QModelIndex&, int first, int last) { seen << "removed " + range(first, last); });
    connect(&model, &QAbstractItemModel::rowsMoved, this,
            [&](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                seen << "moved " + range(first, last) + QStringLiteral(" to %1").arg(to);
            });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& top, const QModelIndex& bottom) {
                seen << "changed " + range(top.row(), bottom.row()) + " " +
                            range(top.column(), bottom.column());
            });
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen << "reset"; });
    // No case expects "layout"; it is recorded so that a model falling back on a layout change
    // would fail the comparison.
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { seen << "layout"; });
    QSignalSpy changed(&model, &PriceTableModel::rows_changed);

    change(table.document);

    QCOMPARE(seen, signals_seen);
    // The model's own signal must come once per change, however many standard signals it took:
    // "move two apart up" emits three of those.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown_designations(model), after);
    QCOMPARE(table.document.rows().size(), static_cast<std::size_t>(after.size()));
}

void PriceTableModelTest::cells_data() {
    QTest::addColumn<QString>("rows_json");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");

    // 2 × 1234.5 = 2469, shown with a comma between thousands and two decimals.
    QTest::newRow("amount") << R"([{"designation": "Béton B25", "unite": "m³", "quantite": 2,
                                    "prix_unit": 1234.5}])"
                            << 0
                            << QStringList{"1", "Béton B25", "m³", "2.00", "1,234.50", "2,469.00"};
    QTest::newRow("absent members")
        << "[{}]" << 0 << QStringList{"1", "", "", "0.00", "0.00", "0.00"};
    // Numbers may come as texts: the blanks around " 3 " are dropped and the underscore in "1_000"
    // is a digit separator, giving 3 × 1000 = 3000.
    QTest::newRow("number texts") << R"([{"quantite": " 3 ", "prix_unit": "1_000", "unite": ""}])"
                                  << 0 << QStringList{"1", "", "", "3.00", "1,000.00", "3,000.00"};
    // Infinity times zero is not a number in floating point; the cell must show it rather than
    // fail or show 0.
    QTest::newRow("infinity times zero") << R"([{"quantite": "infinity", "prix_unit": 0}])" << 0
                                         << QStringList{"1", "", "", "inf", "0.00", "nan"};
    // -1 × 0.001 = -0.001, which rounds to zero at two decimals but keeps its sign.
    QTest::newRow("negative") << R"([{"quantite": -1, "prix_unit": 0.001}])" << 0
                              << QStringList{"1", "", "", "-1.00", "0.00", "-0.00"};
    QTest::newRow("numbered from one") << R"([{}, {}, {"designation": "Enduit"}])" << 2
                                       << QStringList{"3", "Enduit", "", "0.00", "0.00", "0.00"};
}

void PriceTableModelTest::cells() {
    QFETCH(QString, rows_json);
    QFETCH(int, row);
    QFETCH(QStringList, cells);

    Table table;
    const PriceTableModel& model = table.model;
    hold(table.document, RowList(parse_json(rows_json.toStdString()).as_array()));
    QStringList shown;
    for (int column = 0; column < model.columnCount(); ++column) {
        shown << model.index(row, column).data().toString();
    }
    QCOMPARE(shown, cells);
}

void PriceTableModelTest::headings_and_alignment() {
    Table table;
    const PriceTableModel& model = table.model;
    // One empty row is enough: the alignment is read from cells, and without a row their indexes
    // would be invalid.
    hold(table.document, RowList(parse_json("[{}]").as_array()));
    const QStringList headings{"#",        "Désignation",   "Unité",
                               "Quantité", "Prix Unitaire", "Montant HT"};
    const QList<int> widths{40, 320, 70, 90, 110, 110};
    for (int column = 0; column < model.columnCount(); ++column) {
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headings.at(column));
        // The cast relies on the Column values running from 0 in the order of the columns shown.
        QCOMPARE(PriceTableModel::column_width(static_cast<PriceTableModel::Column>(column)),
                 widths.at(column));
        const auto alignment =
            Qt::Alignment(model.index(0, column).data(Qt::TextAlignmentRole).toInt());
        const auto expected = column == 1 ? Qt::AlignLeft : Qt::AlignHCenter;
        // Only the horizontal part is compared, as the role may also carry a vertical flag.
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask, expected);
    }
}

void PriceTableModelTest::section_cells_data() {
    QTest::addColumn<bool>("centimes");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("kind"); // 0 price row, 1 lot, 2 chapter

    // The rows: a price row before any section, then a lot holding two chapters, then a lot.
    const auto row = [](const char* name, bool centimes, int index, const QStringList& cells,
                        int kind) { QTest::newRow(name) << centimes << index << cells << kind; };
    row("price row before any section", false, 0,
        {"1", "Installation", "U", "1.00", "100.00", "100.00"}, 0);
    // The lot sums the price rows of both its chapters: 1000.004 + 0.004 + 2500.004 = 3500.012,
    // shown as 3,500.01. Installation stands before the lot and is not counted in it.
    row("lot", false, 1, {"", "GROS ŒUVRE", "", "", "", "3,500.01"}, 1);
    row("chapter", false, 2, {"", "Terrassements", "", "", "", "1,000.01"}, 2);
    // Sections take no number, so the second price row is 2 although it stands at index 3.
    row("price numbered past sections", false, 3,
        {"2", "Fouilles", "U", "1.00", "1,000.00", "1,000.00"}, 0);
    row("second chapter", false, 5, {"", "Béton", "", "", "", "2,500.00"}, 2);
    row("last lot", false, 7, {"", "ÉLECTRICITÉ", "", "", "", "7.00"}, 1);
    row("last price row", false, 8, {"5", "Câble", "U", "1.00", "7.00", "7.00"}, 0);
    // Each amount is now rounded before it is summed: 1000.00 + 0.00 + 2500.00 = 3500.00, one
    // centime less than the sum of the unrounded amounts. The .004 parts are there to make the two
    // ways differ.
    row("lot counted to the centime", true, 1, {"", "GROS ŒUVRE", "", "", "", "3,500.00"}, 1);
    row("chapter counted to the centime", true, 2, {"", "Terrassements", "", "", "", "1,000.00"},
        2);
}

void PriceTableModelTest::section_cells() {
    QFETCH(bool, centimes);
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QFETCH(int, kind);

    Table table;
    PriceTableModel& model = table.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    hold(table.document, outline_rows({"Installation=100", "L:GROS ŒUVRE", "C:Terrassements",
                                       "Fouilles=1000.004", "Décapage=0.004", "C:Béton",
                                       "Semelles=2500.004", "L:ÉLECTRICITÉ", "Câble=7"}));
    // Must come after hold, which switches this option off.
    table.document.set_option(kCentimes, centimes);
    QStringList shown;
    for (int column = 0; column < model.columnCount(); ++column) {
        shown << model.index(row, column).data().toString();
    }
    QCOMPARE(shown, cells);
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex cell = model.index(row, column);
        const QVariant font = cell.data(Qt::FontRole);
        const QVariant background = cell.data(Qt::BackgroundRole);
        // A price row gives no font or background at all, rather than a default one, which leaves
        // its look to the view.
        if (kind == 0) {
            QVERIFY(!font.isValid());
            QVERIFY(!background.isValid());
            continue;
        }
        QVERIFY(font.value<QFont>().bold());
        QCOMPARE(background.value<QBrush>().color(),
                 kind == 1 ? bordereau::LOT_BG : bordereau::CHAPTER_BG);
    }
}

void PriceTableModelTest::sections_report_every_changed_cell_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("numbers_kept");

    // Every case starts from: lot A, chapter a1, P1, P2, chapter a2, P3, lot B, P4 (amounts 1, 2,
    // 4, 8). `after` gives each row's "#" and "Montant HT" as "#|Montant".
    const auto row = [](const char* name, Change change, const QStringList& after,
                        bool numbers_kept) {
        // The starting amounts are powers of two, so a total tells which price rows it took in: 13
        // can only be 1 + 4 + 8.
        QTest::newRow(name) << change << after << numbers_kept;
    };
    // Captured by copy in the changes below, because they run after this function has returned.
    const auto rows = [](const QStringList& items) { return outline_rows(items); };
    row(
        "price row into a chapter", [rows](ProjectDocument& d) { d.put_rows({3}, rows({"X=16"})); },
        {"|23.00", "|19.00", "1|1.00", "2|16.00", "3|2.00", "|4.00", "4|4.00", "|8.00", "5|8.00"},
        false);
    // A lot ends both the chapter and the lot above it: A and a1 keep only P1 = 1, while N takes
    // P2 and all of a2, 2 + 4 = 6. Sections have no number, so the price rows keep theirs.
    row(
        "lot inside a chapter", [rows](ProjectDocument& d) { d.put_rows({3}, rows({"L:N"})); },
        {"|1.00", "|1.00", "1|1.00", "|6.00", "2|2.00", "|4.00", "3|4.00", "|8.00", "4|8.00"},
        true);
    row(
        "chapter at the end", [rows](ProjectDocument& d) { d.put_rows({8}, rows({"C:N"})); },
        {"|7.00", "|3.00", "1|1.00", "2|2.00", "|4.00", "3|4.00", "|8.00", "4|8.00", "|0.00"},
        true);
    // Without its heading, P3 falls to the chapter above: a1 becomes 3 + 4 = 7 and the lot total
    // stays 7.
    row(
        "remove a chapter", [](ProjectDocument& d) { d.take_rows({4}); },
        {"|7.00", "|7.00", "1|1.00", "2|2.00", "3|4.00", "|8.00", "4|8.00"}, true);
    row(
        "remove a lot", [](ProjectDocument& d) { d.take_rows({6}); },
        {"|15.00", "|3.00", "1|1.00", "2|2.00", "|12.00", "3|4.00", "4|8.00"}, true);
    // Takes out a1, P2 and lot B together. P1 then stands directly in lot A, P4 joins a2 for 4 + 8
    // = 12, and A totals 1 + 4 + 8 = 13.
    row(
        "remove spread rows",
        [](ProjectDocument& d) {
            d.take_rows({1, 3, 6});
        },
        {"|13.00", "1|1.00", "|12.00", "2|4.00", "3|8.00"}, false);
    // N lands at row 2, right after a1, which is left with nothing and shows 0.00. M lands at row
    // 5 and takes a2 away from lot A, whose total drops from 7 to 3.
    row(
        "put spread rows back",
        [rows](ProjectDocument& d) {
            d.put_rows({2, 5}, rows({"C:N", "L:M"}));
        },
        {"|3.00", "|0.00", "|3.00", "1|1.00", "2|2.00", "|4.00", "|4.00", "3|4.00", "|8.00",
         "4|8.00"},
        true);
    // P2 gives way to a chapter followed at once by a2, so N shows 0.00, and P3 becomes price row
    // 2.
    row(
        "price row becomes a chapter",
        [rows](ProjectDocument& d) {
            RowList chapter = rows({"C:N"});
            d.swap_rows({3}, chapter);
        },
        {"|5.00", "|1.00", "1|1.00", "|0.00", "|4.00", "2|4.00", "|8.00", "3|8.00"}, false);
    row(
        "lot becomes a chapter",
        [rows](ProjectDocument& d) {
            RowList chapter = rows({"C:B"});
            d.swap_rows({6}, chapter);
        },
        {"|15.00", "|3.00", "1|1.00", "2|2.00", "|4.00", "3|4.00", "|8.00", "4|8.00"}, true);
    // Lot A is now followed directly by another lot, so its total falls to 0.00.
    row(
        "chapters become lots",
        [rows](ProjectDocument& d) {
            RowList lots = rows({"L:a1", "L:a2"});
            d.swap_rows({1, 4}, lots);
        },
        {"|0.00", "|3.00", "1|1.00", "2|2.00", "|4.00", "3|4.00", "|8.00", "4|8.00"}, true);
    row(
        "price row up into another chapter", [](ProjectDocument& d) { d.shift_rows({5}, -1); },
        {"|7.00", "|7.00", "1|1.00", "2|2.00", "3|4.00", "|0.00", "|8.00", "4|8.00"}, false);
    // Only the heading of lot B moves. P4, now above it, is counted in a2 and A, and B is left
    // empty.
    row(
        "block down past a price row", [](ProjectDocument& d) { d.shift_rows({6}, 1); },
        {"|15.00", "|3.00", "1|1.00", "2|2.00", "|12.00", "3|4.00", "4|8.00", "|0.00"}, false);
    // The amounts are whole, so the texts stay the same; the case shows that switching the option
    // does so without a reset.
    row(
        "centimes", [](ProjectDocument& d) { d.set_option(kCentimes, true); },
        {"|7.00", "|3.00", "1|1.00", "2|2.00", "|4.00", "3|4.00", "|8.00", "4|8.00"}, true);
}

void PriceTableModelTest::sections_report_every_changed_cell() {
    QFETCH(Change, change);
    QFETCH(QStringList, after);
    QFETCH(bool, numbers_kept);

    Table table;
    PriceTableModel& model = table.model;
    hold(table.document,
         outline_rows({"L:A", "C:a1", "P1=1", "P2=2", "C:a2", "P3=4", "L:B", "P4=8"}));
    // The model tester takes the "#" cells for row identities, so it judges only the changes
    // that leave every kept row its number.
    std::unique_ptr<QAbstractItemModelTester> tester;
    if (numbers_kept) {
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Made once the rows are in, so from here on it learns of changes through signals alone.
    const CellMirror mirror(model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    change(table.document);

    QCOMPARE(numbers_and_amounts(model), after);
    // The check above shows that the model is right; this one shows that its signals told a view
    // about each "#" and amount that changed.
    QCOMPARE(mirror.cells(), after);
    // A reset would make the mirror read everything again and agree whatever else was announced,
    // so none is allowed.
    QCOMPARE(resets.count(), 0);
}

QTEST_MAIN(PriceTableModelTest)
#include "price_table_model_test.moc"
