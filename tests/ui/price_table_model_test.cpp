#include "ui/price_table_model.h"
#include "json/json_reader.h"

#include <QAbstractItemModelTester>
#include <QTest>

using bordereau::JsonArray;
using bordereau::parse_json;
using bordereau::PriceTableModel;
using bordereau::RowList;

class PriceTableModelTest : public QObject {
    Q_OBJECT

private slots:
    void passes_the_model_tester();
    void cells_data();
    void cells();
    void headings_and_alignment();
};

void PriceTableModelTest::passes_the_model_tester() {
    RowList rows;
    PriceTableModel model(rows);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 3; ++i) {
        rows.push_back(
            parse_json(R"({"designation": "Fouilles", "quantite": 2, "prix_unit": 10.5})"));
        model.reset();
    }
    rows.erase({0});
    model.reset();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), PriceTableModel::kColumnCount);
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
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

    const RowList rows(parse_json(rows_json.toStdString()).as_array());
    PriceTableModel model(rows);
    QStringList shown;
    for (int column = 0; column < model.columnCount(); ++column) {
        shown << model.index(row, column).data().toString();
    }
    QCOMPARE(shown, cells);
}

void PriceTableModelTest::headings_and_alignment() {
    const RowList rows(parse_json("[{}]").as_array());
    PriceTableModel model(rows);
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
