#include "fake_dialogs.h"
#include "modal_answer.h"
#include "model/project.h"
#include "ui/edit_dialog.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "ui/row_editing.h"
#include "window_parts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <iterator>

using bordereau::MainWindow;
using bordereau::make_message_box;
using bordereau::QtDialogs;
using bordereau::test::FakeDialogs;
using bordereau::test::when_modal;

namespace {

// Texts that a label guessing rich text would paint as markup: large red text, a picture
// read from disk, a layout that takes the window minutes, an entity, markup inside a line.
void add_rich_texts() {
    QTest::addColumn<QString>("text");

    QTest::newRow("styled bold") << QStringLiteral("<b style='color:red;font-size:40px'>PAYÉ</b>");
    QTest::newRow("image") << QStringLiteral("<img src='" BORDEREAU_SOURCE_DIR "/icon.ico'>");
    QTest::newRow("nested tables") << QStringLiteral("<table><tr><td>").repeated(20) +
                                          QStringLiteral("x") +
                                          QStringLiteral("</td></tr></table>").repeated(20);
    QTest::newRow("entity") << QStringLiteral("&lt;");
    QTest::newRow("markup inside a line") << QStringLiteral("Dalle <i>coulée</i> sur place");
}

// The size `label` asks for when it shows `text` as plain text.
QSize plain_size(const QLabel& label, const QString& text) {
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(label.font());
    plain.setStyleSheet(label.styleSheet());
    plain.setAlignment(label.alignment());
    plain.setText(text);
    return plain.sizeHint();
}

// Checks that `label` shows its text as plain text: it is told so, and it takes the room of
// that text in plain letters, one line high like any other text of that length.
void check_plain(const QLabel& label) {
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.sizeHint(), plain_size(label, label.text()));
    QCOMPARE(label.sizeHint().height(),
             plain_size(label, QString(label.text().size(), QLatin1Char('x'))).height());
}

} // namespace

class PlainTextTest : public QObject {
    Q_OBJECT

private slots:
    void every_label_is_plain();
    void totals_show_the_currency_as_plain_text_data();
    void totals_show_the_currency_as_plain_text();
    void message_box_shows_plain_text_data();
    void message_box_shows_plain_text();
    void every_message_of_the_desktop_is_plain_data();
    void every_message_of_the_desktop_is_plain();
};

void PlainTextTest::every_label_is_plain() {
    FakeDialogs dialogs;
    MainWindow app(dialogs);
    app.actions.add->trigger();
    const QList<QLabel*> window_labels = app.findChildren<QLabel*>();
    // A label per header field, the headings and the totals, the count of unpriced rows among
    // them, the sign of a locked list, the Sous-détail panel's row, figures and resource search
    // message, and the statements mode's selector, over-runs and fault.
    QCOMPARE(window_labels.size(),
             14 + static_cast<qsizetype>(std::size(bordereau::kHeaderFields)));
    auto* dialog = app.row_editing().open_editor(0);
    const QList<QLabel*> dialog_labels = dialog->findChildren<QLabel*>();
    QCOMPARE(dialog_labels.size(), 5);
    for (const QLabel* label : window_labels + dialog_labels) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    dialog->close();
}

void PlainTextTest::totals_show_the_currency_as_plain_text_data() {
    add_rich_texts();
}

void PlainTextTest::totals_show_the_currency_as_plain_text() {
    QFETCH(QString, text);

    FakeDialogs dialogs;
    MainWindow app(dialogs);
    bordereau::test::header_field(app, "currency_var")->setText(text);
    for (const QLabel* label : bordereau::test::total_labels(app)) {
        QVERIFY(label->text().endsWith(QLatin1String("0.00 ") + text));
        check_plain(*label);
    }
}

void PlainTextTest::message_box_shows_plain_text_data() {
    add_rich_texts();
}

void PlainTextTest::message_box_shows_plain_text() {
    QFETCH(QString, text);

    const QString message = QStringLiteral("Le projet n'a pas pu être chargé.\n« ") + text +
                            QStringLiteral(" » n'est pas un nombre.");
    const auto box = make_message_box(nullptr, QMessageBox::Critical, QStringLiteral("Erreur"),
                                      message, QMessageBox::Ok);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), message);
    QCOMPARE(box->windowTitle(), QStringLiteral("Erreur"));
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label != nullptr);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), message);
}

void PlainTextTest::every_message_of_the_desktop_is_plain_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("inform") << int(FakeDialogs::Kind::Info);
    QTest::newRow("warn") << int(FakeDialogs::Kind::Warning);
    QTest::newRow("error") << int(FakeDialogs::Kind::Error);
    QTest::newRow("ask") << int(FakeDialogs::Kind::Question);
}

void PlainTextTest::every_message_of_the_desktop_is_plain() {
    QFETCH(int, kind);

    const QString text = QStringLiteral("<b style='color:red;font-size:40px'>PAYÉ</b>");
    Qt::TextFormat shown_format = Qt::AutoText;
    QString shown_text;
    when_modal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown_format = box->textFormat();
            shown_text = box->text();
        }
        modal->close();
    });

    QtDialogs dialogs;
    switch (static_cast<FakeDialogs::Kind>(kind)) {
    case FakeDialogs::Kind::Info:
        dialogs.inform(nullptr, QStringLiteral("Succès"), text);
        break;
    case FakeDialogs::Kind::Warning:
        dialogs.warn(nullptr, QStringLiteral("Attention"), text);
        break;
    case FakeDialogs::Kind::Error:
        dialogs.error(nullptr, QStringLiteral("Erreur"), text);
        break;
    case FakeDialogs::Kind::Question:
        QVERIFY(!dialogs.ask_yes_no(nullptr, QStringLiteral("Succès"), text));
        break;
    }
    QCOMPARE(shown_format, Qt::PlainText);
    QCOMPARE(shown_text, text);
}

QTEST_MAIN(PlainTextTest)
#include "plain_text_test.moc"
