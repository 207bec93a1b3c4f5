#include "ui/shown_text.h"
#include "ui/text_entry.h"

#include <QKeyEvent>
#include <QTest>

using bordereau::kEntryCharsMax;
using bordereau::kShownCharsMax;
using bordereau::shown_text;
using bordereau::shown_utf8_text;
using bordereau::TextEntry;

namespace {

const QString kEllipsis = QStringLiteral("…");
// U+1F600, two UTF-16 units and one character.
const QString kFace = QStringLiteral("😀");

QString chars(qsizetype count, char16_t c = u'a') {
    return QString(count, QChar(c));
}

} // namespace

class LongTextTest : public QObject {
    Q_OBJECT

private slots:
    void shown_text_is_cut_data();
    void shown_text_is_cut();
    void long_entry_keeps_the_whole_text();
    void typing_over_all_of_a_long_text_replaces_it_data();
    void typing_over_all_of_a_long_text_replaces_it();
    void part_of_a_long_text_cannot_be_edited();
    void ctrl_e_is_left_to_the_window();
};

void LongTextTest::shown_text_is_cut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("999") << chars(999) << chars(999);
    QTest::newRow("1000") << chars(1000) << chars(1000);
    QTest::newRow("1001") << chars(1001) << chars(1000) + kEllipsis;
    QTest::newRow("a million") << chars(1'000'000, u'é') << chars(1000, u'é') + kEllipsis;
    QTest::newRow("pair is the 1000th, whole") << chars(999) + kFace << chars(999) + kFace;
    QTest::newRow("pair is the 1000th, cut after it")
        << chars(999) + kFace + QStringLiteral("b") << chars(999) + kFace + kEllipsis;
    QTest::newRow("pair is the 1001st, not split")
        << chars(1000) + kFace << chars(1000) + kEllipsis;
    QTest::newRow("pairs only") << QString(kFace).repeated(1001)
                                << QString(kFace).repeated(1000) + kEllipsis;
    QTest::newRow("line breaks kept and counted")
        << QStringLiteral("a\nb\r\n").repeated(200) << QStringLiteral("a\nb\r\n").repeated(200);
    QTest::newRow("line breaks cut") << QStringLiteral("a\nb\r\n").repeated(201)
                                     << QStringLiteral("a\nb\r\n").repeated(200) + kEllipsis;
}

void LongTextTest::shown_text_is_cut() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(shown_text(text), shown);
    // The UTF-8 form, as rows hold it, is cut at the same character.
    QCOMPARE(shown_utf8_text(text.toStdString()), shown);
}

void LongTextTest::long_entry_keeps_the_whole_text() {
    const QString held = chars(kEntryCharsMax, u'x');
    const QString long_text = chars(kEntryCharsMax) + QStringLiteral("fin");
    TextEntry entry;

    entry.set_whole_text(held);
    QCOMPARE(entry.text(), held);
    QCOMPARE(entry.whole_text(), held);
    QVERIFY(!entry.shows_cut() && !entry.isReadOnly());

    entry.set_whole_text(long_text);
    QVERIFY(entry.shows_cut() && entry.isReadOnly());
    QCOMPARE(entry.text(), chars(kShownCharsMax) + kEllipsis);
    QCOMPARE(entry.whole_text(), long_text);
    QCOMPARE(entry.cursorPosition(), 0);

    // A text set any other way replaces the long one.
    entry.setText(QStringLiteral("court"));
    QVERIFY(!entry.shows_cut() && !entry.isReadOnly());
    QCOMPARE(entry.whole_text(), QStringLiteral("court"));
}

void LongTextTest::typing_over_all_of_a_long_text_replaces_it_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");

    QTest::newRow("typed letter") << int(Qt::Key_Z) << QStringLiteral("z");
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << QString();
    QTest::newRow("delete") << int(Qt::Key_Delete) << QString();
}

void LongTextTest::typing_over_all_of_a_long_text_replaces_it() {
    QFETCH(int, key);
    QFETCH(QString, after);

    TextEntry entry;
    entry.set_whole_text(chars(kEntryCharsMax + 1));
    QTest::keyClick(&entry, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(entry.whole_text(), chars(kEntryCharsMax + 1));
    QTest::keyClick(&entry, static_cast<Qt::Key>(key));
    QVERIFY(!entry.shows_cut() && !entry.isReadOnly());
    QCOMPARE(entry.whole_text(), after);
    QCOMPARE(entry.text(), after);
}

void LongTextTest::part_of_a_long_text_cannot_be_edited() {
    const QString long_text = chars(kEntryCharsMax + 1);
    TextEntry entry;
    entry.set_whole_text(long_text);
    entry.setCursorPosition(10);
    QTest::keyClicks(&entry, QStringLiteral("xy"));
    QTest::keyClick(&entry, Qt::Key_Backspace);
    entry.setSelection(0, 5);
    QTest::keyClick(&entry, Qt::Key_Delete);
    QVERIFY(entry.shows_cut());
    QCOMPARE(entry.whole_text(), long_text);
    QCOMPARE(entry.text(), chars(kShownCharsMax) + kEllipsis);
}

// Run under X11 too (ui.entry_keys_under_x), whose desktops bind Ctrl+E in every line edit:
// typed in a header field, the key still prepares the offer, and the entry keeps its own keys.
void LongTextTest::ctrl_e_is_left_to_the_window() {
    TextEntry entry;
    entry.setText(QStringLiteral("18/12/2026"));
    const auto overridden = [&entry](Qt::Key key) {
        QKeyEvent override_event(QEvent::ShortcutOverride, key, Qt::ControlModifier);
        override_event.ignore();
        QCoreApplication::sendEvent(&entry, &override_event);
        return override_event.isAccepted();
    };
    QVERIFY(!overridden(Qt::Key_E));
    QVERIFY(overridden(Qt::Key_C));
}

QTEST_MAIN(LongTextTest)
#include "long_text_test.moc"
