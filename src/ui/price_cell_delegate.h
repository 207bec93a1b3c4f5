#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace bordereau {

/// How the price table draws and edits its cells: a cut cell's whole text and a row's note as
/// tooltips, a frame on the current cell when it can be typed into, and the quantity and unit
/// price typed in place. It writes nothing itself: the number typed goes out by number_entered.
class PriceCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// Where the current cell goes once a number is taken.
    enum class Move { Stay, NextRow, Right, Left };

    using QStyledItemDelegate::QStyledItemDelegate;

    /// A line edit in the theme that keeps every key while it is open.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    /// Nothing: the number reaches the project through number_entered, as one step.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    /// The frame of the current cell, over what the style draws.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    /// The cell's whole text when the column cuts it, and its row's note, as plain text.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    /// The editor of `index` closed on `value`, read by typed_number; the current cell is to go
    /// as `move` says.
    void number_entered(const QPersistentModelIndex& index, double value, Move move);
    /// The user confirmed `text`, which is no number; the editor stays open with it.
    void number_refused(const QString& text);

protected:
    /// Return, Enter, Tab and Backtab take the number or refuse it; Escape drops it; leaving
    /// the editor for another part of the window takes a number and drops anything else.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Takes the editor's number and closes it; false, the editor open, when it holds none.
    bool take(QWidget* editor, Move move, bool refusal_shown);

    mutable QPersistentModelIndex editing_;
};

} // namespace bordereau
