#include "ui/price_cell_delegate.h"

#include "ui/price_table_model.h"
#include "ui/theme.h"
#include "ui/typed_number.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

#include <optional>

namespace bordereau {

namespace {

// The window's row keys (Insert, Delete, Alt+arrows, Ctrl+D…) would change the rows under an
// open editor: while it is open, every key is its own.
class NumberEditor : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
};

bool typed_into(const QModelIndex& index) {
    return index.flags().testFlag(Qt::ItemIsEditable);
}

} // namespace

QWidget* PriceCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                         const QModelIndex& index) const {
    auto* editor = new NumberEditor(parent);
    editor->setObjectName(QStringLiteral("cell_editor"));
    editor->setAlignment(Qt::AlignCenter);
    editor->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                       "padding: 0px 2px; selection-background-color: %4; }")
            .arg(css(ENTRY_BG), css(TEXT), css(ACCENT), css(ACCENT2)));
    editing_ = index;
    return editor;
}

void PriceCellDelegate::setModelData(QWidget* /*editor*/, QAbstractItemModel* /*model*/,
                                     const QModelIndex& /*index*/) const {}

void PriceCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // The table selects whole rows and draws no focus frame: without this, nothing would say
    // which cell a digit goes into.
    if (option.state.testFlag(QStyle::State_HasFocus) && typed_into(index)) {
        painter->save();
        painter->setPen(QPen(WHITE, 1));
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
}

bool PriceCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = index.data(Qt::ToolTipRole).toString();
    const QString note = index.data(PriceTableModel::kNoteRole).toString();
    const int room = option.rect.width() - 8;
    const bool cut = !text.isEmpty() && option.fontMetrics.horizontalAdvance(text) > room;
    if (!cut && note.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Escaped into paragraphs that keep blanks, so the text shows as it is, never as markup.
    const auto paragraph = [](const QString& line) {
        return QStringLiteral("<p style='white-space:pre-wrap'>") + line.toHtmlEscaped() +
               QStringLiteral("</p>");
    };
    QString tip = cut ? paragraph(text) : QString();
    if (!note.isEmpty()) {
        tip += paragraph(note);
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

bool PriceCellDelegate::take(QWidget* editor, Move move, bool refusal_shown) {
    const auto* line = qobject_cast<QLineEdit*>(editor);
    const std::optional<double> value = typed_number(line->text());
    if (!value) {
        if (refusal_shown) {
            emit number_refused(line->text());
        }
        return false;
    }
    const QPersistentModelIndex index = editing_;
    editing_ = QPersistentModelIndex();
    emit closeEditor(editor, NoHint);
    emit number_entered(index, *value, move);
    return true;
}

bool PriceCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor == nullptr || !editing_.isValid()) {
        return QStyledItemDelegate::eventFilter(object, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            take(editor, Move::NextRow, true);
            return true;
        case Qt::Key_Tab:
            take(editor, Move::Right, true);
            return true;
        case Qt::Key_Backtab:
            take(editor, Move::Left, true);
            return true;
        case Qt::Key_Escape:
            editing_ = QPersistentModelIndex();
            emit closeEditor(editor, RevertModelCache);
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // A refusal box, or another window, takes the focus for a while: the editor waits for
        // it to come back.
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (QApplication::activeModalWidget() != nullptr ||
            focus->reason() == Qt::ActiveWindowFocusReason ||
            focus->reason() == Qt::PopupFocusReason) {
            return false;
        }
        if (!take(editor, Move::Stay, false)) {
            editing_ = QPersistentModelIndex();
            emit closeEditor(editor, RevertModelCache);
        }
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace bordereau
