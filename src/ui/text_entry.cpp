#include "ui/text_entry.h"

#include "ui/shown_text.h"
#include "ui/unlimited_entry.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace bordereau {

namespace {

// A key that would change the text of an editable entry.
bool edits(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut) ||
        event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) {
        return true;
    }
    const QString typed = event.text();
    return !typed.isEmpty() && typed.front().isPrint();
}

} // namespace

TextEntry::TextEntry(QWidget* parent) : QLineEdit(parent) {
    unlimit_length(*this);
    // Any other way the text changes (setText, clear) replaces the long text as well.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (cut_ && !setting_) {
            leave_cut();
        }
    });
}

void TextEntry::set_whole_text(const QString& text) {
    setting_ = true;
    if (text.size() <= kEntryCharsMax) {
        leave_cut();
        setText(text);
    } else {
        // A line edit holding it would take seconds at every paint and every key; the text
        // is kept here instead, and what is shown cannot be edited piecemeal.
        whole_ = text;
        cut_ = true;
        setReadOnly(true);
        setText(shown_text(text));
        setCursorPosition(0);
        setToolTip(QStringLiteral("Texte de %1 caractères, trop long pour être modifié ici : "
                                  "il est conservé entier. Tout sélectionner puis écrire le "
                                  "remplace.")
                       .arg(text.size()));
    }
    setting_ = false;
}

QString TextEntry::whole_text() const {
    return cut_ ? whole_ : text();
}

bool TextEntry::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->keyCombination() ==
            QKeyCombination(Qt::ControlModifier, Qt::Key_E)) {
        event->ignore();
        return false;
    }
    return QLineEdit::event(event);
}

void TextEntry::keyPressEvent(QKeyEvent* event) {
    // Typing over the whole selection replaces the whole text, as it would in any entry.
    if (cut_ && edits(*event) && selectionLength() == text().size()) {
        leave_cut();
    }
    QLineEdit::keyPressEvent(event);
}

void TextEntry::leave_cut() {
    if (!cut_) {
        return;
    }
    cut_ = false;
    whole_.clear();
    setReadOnly(false);
    setToolTip(QString());
}

} // namespace bordereau
