#include "ui/price_table_model.h"
#include "json/json_reader.h"

#include "model/price_row.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using bordereau::JsonArray;
using bordereau::parse_json;
using bordereau::PriceTableModel;
using bordereau::RowList;

namespace {

// A model holding `rows`, given by value as the model owns its rows.
void hold(PriceTableModel& model, RowList rows) {
    model.swap_rows(rows);
}

// Rows named by `names`, each with its own amount.
RowList named(const QStringList& names) {
    RowList rows;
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

using Change = std::function<void(PriceTableModel&)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class PriceTableModelTest : public QObject {
    Q_OBJECT

private slots:
    void passes_the_model_tester();
    void reports_exactly_what_changed_data();
    void reports_exactly_what_changed();
    void cells_data();
    void cells();
    void headings_and_alignment();
};

void PriceTableModelTest::passes_the_model_tester() {
    PriceTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RowList rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(
            parse_json(R"({"designation": "Fouilles", "quantite": 2, "prix_unit": 10.5})"));
        RowList held = rows;
        hold(model, held);
    }
    rows.erase({0});
    hold(model, rows);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), PriceTableModel::kColumnCount);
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
        QTest::newRow(name) << change << seen << after << numbers_kept;
    };
    row(
        "insert one", [](PriceTableModel& m) { m.insert_rows(2, named({"X"})); },
        {"inserted 2-2", "changed 3-5 0-0"}, {"A", "B", "X", "C", "D", "E"}, false);
    row(
        "insert at the end",
        [](PriceTableModel& m) {
            m.insert_rows(5, named({"X", "Y"}));
        },
        {"inserted 5-6"}, {"A", "B", "C", "D", "E", "X", "Y"}, true);
    row(
        "remove neighbours",
        [](PriceTableModel& m) {
            m.take_rows({1, 2});
        },
        {"removed 1-2", "changed 1-2 0-0"}, {"A", "D", "E"}, false);
    row(
        "remove spread rows",
        [](PriceTableModel& m) {
            m.take_rows({0, 2, 4});
        },
        {"removed 0-4", "inserted 0-1"}, {"B", "D"}, false);
    row(
        "put spread rows back",
        [](PriceTableModel& m) {
            m.insert_rows_at({1, 3}, named({"X", "Y"}));
        },
        {"removed 1-1", "inserted 1-3", "changed 4-6 0-0"}, {"A", "X", "B", "Y", "C", "D", "E"},
        false);
    row(
        "replace one", [](PriceTableModel& m) { m.replace_row(2, named({"X"}), 0); },
        {"changed 2-2 0-5"}, {"A", "B", "X", "D", "E"}, true);
    row(
        "move two apart up",
        [](PriceTableModel& m) {
            m.move_rows({1, 3}, -1);
        },
        {"moved 0-0 to 2", "moved 2-2 to 4", "changed 0-3 0-0"}, {"B", "A", "D", "C", "E"}, false);
    row(
        "move a run down",
        [](PriceTableModel& m) {
            m.move_rows({0, 1}, 1);
        },
        {"moved 2-2 to 0", "changed 0-2 0-0"}, {"C", "A", "B", "D", "E"}, false);
    row(
        "load", [](PriceTableModel& m) { hold(m, named({"Z"})); }, {"reset"}, {"Z"}, true);
}

void PriceTableModelTest::reports_exactly_what_changed() {
    QFETCH(Change, change);
    QFETCH(QStringList, signals_seen);
    QFETCH(QStringList, after);
    QFETCH(bool, numbers_kept);

    PriceTableModel model;
    hold(model, named({"A", "B", "C", "D", "E"}));
    std::unique_ptr<QAbstractItemModelTester> tester;
    if (numbers_kept) {
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    QStringList seen;
    const auto range = [](int first, int last) {
        return QStringLiteral("%1-%2").arg(first).arg(last);
    };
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
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { seen << "layout"; });
    QSignalSpy changed(&model, &PriceTableModel::rows_changed);

    change(model);

    QCOMPARE(seen, signals_seen);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown_designations(model), after);
    QCOMPARE(model.rows().size(), static_cast<std::size_t>(after.size()));
}

void PriceTableModelTest::cells_data() {
    QTest::addColumn<QString>("rows_json");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("amount") << R"([{"designation": "Béton B25", "unite": "m³", "quantite": 2,
                                    "prix_unit": 1234.5}])"
                            << 0
                            << QStringList{"1", "Béton B25", "m³", "2.00", "1,234.50", "2,469.00"};
    QTest::newRow("absent members")
        << "[{}]" << 0 << QStringList{"1", "", "", "0.00", "0.00", "0.00"};
    QTest::newRow("number texts") << R"([{"quantite": " 3 ", "prix_unit": "1_000", "unite": ""}])"
                                  << 0 << QStringList{"1", "", "", "3.00", "1,000.00", "3,000.00"};
    QTest::newRow("infinity times zero") << R"([{"quantite": "infinity", "prix_unit": 0}])" << 0
                                         << QStringList{"1", "", "", "inf", "0.00", "nan"};
    QTest::newRow("negative") << R"([{"quantite": -1, "prix_unit": 0.001}])" << 0
                              << QStringList{"1", "", "", "-1.00", "0.00", "-0.00"};
    QTest::newRow("numbered from one") << R"([{}, {}, {"designation": "Enduit"}])" << 2
                                       << QStringList{"3", "Enduit", "", "0.00", "0.00", "0.00"};
}

void PriceTableModelTest::cells() {
    QFETCH(QString, rows_json);
    QFETCH(int, row);
    QFETCH(QStringList, cells);

    PriceTableModel model;
    hold(model, RowList(parse_json(rows_json.toStdString()).as_array()));
    QStringList shown;
    for (int column = 0; column < model.columnCount(); ++column) {
        shown << model.index(row, column).data().toString();
    }
    QCOMPARE(shown, cells);
}

void PriceTableModelTest::headings_and_alignment() {
    PriceTableModel model;
    hold(model, RowList(parse_json("[{}]").as_array()));
    const QStringList headings{"#",        "Désignation",   "Unité",
                               "Quantité", "Prix Unitaire", "Montant HT"};
    const QList<int> widths{40, 320, 70, 90, 110, 110};
    for (int column = 0; column < model.columnCount(); ++column) {
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headings.at(column));
        QCOMPARE(PriceTableModel::column_width(static_cast<PriceTableModel::Column>(column)),
                 widths.at(column));
        const auto alignment =
            Qt::Alignment(model.index(0, column).data(Qt::TextAlignmentRole).toInt());
        const auto expected = column == 1 ? Qt::AlignLeft : Qt::AlignHCenter;
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask, expected);
    }
}

QTEST_MAIN(PriceTableModelTest)
#include "price_table_model_test.moc"
