#pragma once

#include "ui/dialogs.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace bordereau {

class TextEntry;

/// The small dialog for a section row: its title and its level, "Lot" or "Chapitre".
/// "Valider" stays unavailable while the title is blank. When the title is not asked
/// (SectionFields::title_asked), only the level shows.
class SectionDialog : public QDialog {
    Q_OBJECT

public:
    SectionDialog(const QString& window_title, const SectionFields& initial, QWidget* parent);

    /// The title and level as they stand in the dialog.
    SectionFields fields() const;

    TextEntry* title_field() const { return title_; }
    QRadioButton* lot_button() const { return lot_; }
    QRadioButton* chapter_button() const { return chapter_; }
    QPushButton* accept_button() const { return accept_; }

private:
    TextEntry* title_ = nullptr;
    QRadioButton* lot_ = nullptr;
    QRadioButton* chapter_ = nullptr;
    QPushButton* accept_ = nullptr;
};

} // namespace bordereau
