#pragma once

#include "ui/text_entry.h"
#include "json/json_value.h"

#include <QDialog>

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

class QKeyEvent;
class QPushButton;

namespace bordereau {

class ActionGuard;
class Dialogs;

/// The "Modifier la ligne" dialog: the price number, designation, unit, quantity and unit price
/// of one row, confirmed by `save`. While the buyer's rows are locked, only the unit price can
/// be changed; the other fields show read-only. Application-modal without blocking its opener;
/// it deletes itself when closed.
class EditDialog : public QDialog {
    Q_OBJECT

public:
    /// Replaces the row at the index with the confirmed one and redraws.
    using Commit = std::function<void(std::size_t idx, JsonValue row)>;
    /// The row fields typed: all but the amount.
    static constexpr std::size_t kEntryCount = 5;

    /// While `locked` only the unit price is typed, and the quantity too when `quantity_free`
    /// (the buyer left it to the bidder).
    EditDialog(std::size_t idx, const JsonValue& row, Dialogs& dialogs, ActionGuard& guard,
               Commit commit, QWidget* parent, bool locked = false, bool quantity_free = false);

    std::size_t idx() const { return idx_; }
    /// The entry of `member` (numero, designation, unite, quantite or prix_unit).
    TextEntry* field(std::string_view member) const;
    QPushButton* save_button() const { return save_button_; }

    /// Reads both numbers as typed_number does; refuses with the "Erreur" message naming the
    /// text when one fails, otherwise
    /// commits the row with the fields changed, every other member kept in its place, and
    /// closes. A price number emptied removes the member; one added goes last.
    void save();

protected:
    /// Return or Enter confirms as the button does; Escape closes without a change.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::size_t idx_;
    JsonValue row_;
    Dialogs& dialogs_;
    Commit commit_;
    std::array<TextEntry*, kEntryCount> fields_{};
    QPushButton* save_button_ = nullptr;
};

} // namespace bordereau
