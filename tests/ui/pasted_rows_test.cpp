/*
 * Feeds tab-separated text to read_pasted_rows, which returns either the rows or a PasteRefusal
 * naming the cell that is not a number. Cases pair a text with expected rows, built by rows_of, or
 * with the refusal's line, column and value or its whole message. Each test checks which
 * alternative the variant holds before taking it, as std::get throws on the other. The last test
 * goes full circle, from rows to copied text and back.
 */
#include "model/price_row.h"
#include "ui/pasted_rows.h"

#include <QTest>

#include <variant>

using bordereau::make_row;
using bordereau::PasteRefusal;
using bordereau::read_pasted_rows;
using bordereau::RowList;

namespace {

// One expected row. All four values are spelled out even where the pasted text leaves cells out,
// so the defaults are visible in the cases: unit U, quantity 1, price 0.
struct PastedRow {
    const char* designation;
    const char* unite;
    double quantite;
    double prix_unit;
};

RowList rows_of(const QList<PastedRow>& rows) {
    RowList list;
    for (const PastedRow& row : rows) {
        list.push_back(make_row(row.designation, row.unite, row.quantite, row.prix_unit));
    }
    return list;
}

} // namespace

// Registers RowList for use as a test data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(RowList)

class PastedRowsTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void reads_or_refuses_data();
    void reads_or_refuses();
    void copied_text_reads_back();
};

void PastedRowsTest::reads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<RowList>("rows");

    const auto row = [](const char* name, const QString& text, const QList<PastedRow>& rows) {
        QTest::newRow(name) << text << rows_of(rows);
    };
    row("designation only, plain lines", "Fouilles\nRemblai",
        {{"Fouilles", "U", 1.0, 0.0}, {"Remblai", "U", 1.0, 0.0}});
    row("with unit", "Béton\tm³\n", {{"Béton", "m³", 1.0, 0.0}});
    // The carriage return of a Windows line end is not part of the last cell, so 12,5 still reads
    // as 12.5.
    row("with quantity", "Béton\tm³\t12,5\r\n", {{"Béton", "m³", 12.5, 0.0}});
    row("four columns, more ignored", "Béton\tm³\t2\t1234.5\tnote\t9",
        {{"Béton", "m³", 2.0, 1234.5}});
    // Groups may be parted by a plain, a no-break or a narrow no-break space: all three spellings
    // of 1 234,50 give 1234.5.
    row("French groups with blanks",
        QStringLiteral("A\tU\t1 000\t1 234,50\nB\tU\t2\t1\u00a0234,50\n"
                       "C\tU\t3\t1\u202f234,50"),
        {{"A", "U", 1000.0, 1234.5}, {"B", "U", 2.0, 1234.5}, {"C", "U", 3.0, 1234.5}});
    row("English groups", "A\tU\t1\t1,234.50", {{"A", "U", 1.0, 1234.5}});
    row("currency word after the price", QStringLiteral("A\tU\t2\t15,00 MAD\nB\tU\t1\t3 €"),
        {{"A", "U", 2.0, 15.0}, {"B", "U", 1.0, 3.0}});
    row("negative", "Remise\tU\t-1\t50", {{"Remise", "U", -1.0, 50.0}});
    // Inside a quoted cell a doubled quote stands for one and a line break belongs to the cell, so
    // three lines of text make two rows.
    row("quoted cell with line break and quotes",
        "\"Mur \"\"R+1\"\"\nfaçade\"\tm²\t3\t10\nSuite\tU\t1\t1",
        {{"Mur \"R+1\"\nfaçade", "m²", 3.0, 10.0}, {"Suite", "U", 1.0, 1.0}});
    row("blank lines skipped", "\nA\n\n\t\nB\n", {{"A", "U", 1.0, 0.0}, {"B", "U", 1.0, 0.0}});
    row("empty number cells keep a new row's", "A\tm\t\t", {{"A", "m", 1.0, 0.0}});
    row("nothing", "", {});
}

void PastedRowsTest::reads() {
    QFETCH(QString, text);
    QFETCH(RowList, rows);

    const auto pasted = read_pasted_rows(text);
    QVERIFY(std::holds_alternative<RowList>(pasted));
    const RowList& read = std::get<RowList>(pasted);
    QCOMPARE(read.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(read.text(i), rows.text(i));
    }
}

void PastedRowsTest::refuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");

    // Lines and columns count from 1: deux is the third cell of the second line.
    QTest::newRow("word as quantity") << "A\tU\t2\t3\nB\tU\tdeux\t3" << 2 << 3 << "deux";
    QTest::newRow("two decimal marks") << "A\tU\t1\t1,2,3.4.5" << 1 << 4 << "1,2,3.4.5";
    QTest::newRow("blank inside a number") << "A\tU\t1\t12 ,5" << 1 << 4 << "12 ,5";
    QTest::newRow("infinity") << "A\tU\tinf\t1" << 1 << 3 << "inf";
    QTest::newRow("exponent") << "A\tU\t1e3\t1" << 1 << 3 << "1e3";
    QTest::newRow("line counted after a blank one") << "A\n\nB\tU\t1\tx1" << 3 << 4 << "x1";
}

void PastedRowsTest::refuses() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, value);

    const auto pasted = read_pasted_rows(text);
    QVERIFY(std::holds_alternative<PasteRefusal>(pasted));
    const PasteRefusal& refusal = std::get<PasteRefusal>(pasted);
    QCOMPARE(refusal.line, line);
    QCOMPARE(refusal.column, column);
    QCOMPARE(refusal.value, value);
    const QString message = bordereau::refusal_message(refusal);
    QVERIFY(message.contains(QStringLiteral("Ligne %1, colonne %2").arg(line).arg(column)));
    QVERIFY(message.contains(value));
}

// Texts whose lines must stay apart and whose numbers must be read as written or refused:
// the rows expected, or the whole message when `message` is not empty.
void PastedRowsTest::reads_or_refuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<RowList>("rows");
    QTest::addColumn<QString>("message");

    const auto rows = [](const char* name, const QString& text, const QList<PastedRow>& list) {
        QTest::newRow(name) << text << rows_of(list) << QString();
    };
    const auto refused = [](const char* name, const QString& text, int line, int column,
                            const QString& shown) {
        // The rows column stays empty here because reads_or_refuses returns before looking at it.
        // `shown` is filled in last, so the per cent sign in 15 % is not searched for place
        // markers.
        QTest::newRow(name) << text << RowList()
                            << QStringLiteral("Ligne %1, colonne %2 : « %3 » n'est pas un "
                                              "nombre. Rien n'a été collé.")
                                   .arg(line)
                                   .arg(column)
                                   .arg(shown);
    };
    // The quote has no closing partner, so it is kept as text; read as an opening quote it would
    // swallow the tabs and lines after it into one cell.
    rows("unclosed quote is a character",
         QStringLiteral("\"Béton 25 cm\tm³\t2\t100\nA\tU\t1\t1\nB\tU\t3\t4"),
         {{"\"Béton 25 cm", "m³", 2.0, 100.0}, {"A", "U", 1.0, 1.0}, {"B", "U", 3.0, 4.0}});
    rows("unclosed quote before a quoted cell", "\"Mur\tU\t1\t2\n\"Porte\"\tU\t3\t4",
         {{"\"Mur", "U", 1.0, 2.0}, {"Porte", "U", 3.0, 4.0}});
    rows("quote closed inside a cell is a character", "\"5\" pouces\tU\t1\t1\nB",
         {{"\"5\" pouces", "U", 1.0, 1.0}, {"B", "U", 1.0, 0.0}});
    refused("unclosed quote keeps the line count", "\"A\tU\t1\t1\nB\tU\tdeux\t1", 2, 3, "deux");
    rows("good groupings",
         QStringLiteral("A\tU\t1\t1 234,50\nB\tU\t1\t1,234.50\nC\tU\t12 345 678\t1\n"
                        "D\tU\t-1\u00a0000\t1.234.567,5\nE\tU\t1,234,567\t999 000 €"),
         {{"A", "U", 1.0, 1234.5},
          {"B", "U", 1.0, 1234.5},
          {"C", "U", 12345678.0, 1.0},
          {"D", "U", -1000.0, 1234567.5},
          {"E", "U", 1234567.0, 999000.0}});
    // Repeated commas can only part groups, and a group after the first needs three digits.
    refused("commas between single digits", "A\tU\t1\t1,2,3", 1, 4, "1,2,3");
    refused("blank before a short group", "A\tU\t12 3\t1", 1, 3, "12 3");
    refused("per cent sign", "A\tU\t1\t15 %", 1, 4, "15 %");
    refused("first group over three digits", "A\tU\t1\t1234 567", 1, 4, "1234 567");
    refused("group of four", "A\tU\t1\t1 2345,5", 1, 4, "1 2345,5");
    refused("points between short groups", "A\tU\t1\t1.23,5", 1, 4, "1.23,5");
    refused("blank in the decimals", "A\tU\t1\t1,234 5", 1, 4, "1,234 5");
    // The message spells NUL as the four characters \x00, so 3, NUL, 4 is shown as 3\x004.
    refused("NUL inside a number",
            QStringLiteral("A\tU\t3") + QChar(u'\0') + QStringLiteral("4\t1"), 1, 3,
            QStringLiteral("3\\x004"));
    refused("NUL after a number", QStringLiteral("A\tU\t1\t3") + QChar(u'\0'), 1, 4,
            QStringLiteral("3\\x00"));
}

void PastedRowsTest::reads_or_refuses() {
    QFETCH(QString, text);
    QFETCH(RowList, rows);
    QFETCH(QString, message);

    const auto pasted = read_pasted_rows(text);
    if (!message.isEmpty()) {
        QVERIFY(std::holds_alternative<PasteRefusal>(pasted));
        QCOMPARE(bordereau::refusal_message(std::get<PasteRefusal>(pasted)), message);
        return;
    }
    QVERIFY(std::holds_alternative<RowList>(pasted));
    QVERIFY(std::get<RowList>(pasted) == rows);
}

void PastedRowsTest::copied_text_reads_back() {
    // The tab, quotes and line break only survive if copying quotes the cell. The empty unit must
    // come back empty, not as the U given to a line without a unit cell.
    RowList rows = rows_of({{"Mur\t\"A\"\nsuite", "m²", 2.5, 1234.5}, {"\"Quoted", "", 1.0, 0.0}});
    const auto pasted = read_pasted_rows(bordereau::copied_rows_text(rows));
    QVERIFY(std::holds_alternative<RowList>(pasted));
    QVERIFY(std::get<RowList>(pasted) == rows);
}

QTEST_MAIN(PastedRowsTest)
#include "pasted_rows_test.moc"
