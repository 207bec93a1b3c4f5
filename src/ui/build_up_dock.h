#pragma once

#include "library/price_library.h"
#include "json/json_value.h"

#include <QWidget>

#include <cstddef>
#include <optional>

class QLabel;
class QPushButton;
class QTableView;

namespace bordereau {

class BuildUpLinesModel;
class ProjectDocument;
class ResourceSearch;

/// The "Sous-détail" panel: the build-up of the selected price row as a table of resource
/// lines (added by Insertion or "Ajouter", removed by Suppr or "Supprimer", edited in their
/// cells, pasted from a spreadsheet by Ctrl+V: nature, designation, unit, quantity, price and
/// waste in percent, one line each) or found in the library by the search field above the table,
/// under it the subtotal of each nature, the déboursé sec,
/// K, the derived price and the labour share. Each change is one step of the document's
/// history that sets the build-up and the row's unit price to its derived price.
class BuildUpDock : public QWidget {
    Q_OBJECT

public:
    BuildUpDock(ProjectDocument& document, QWidget* parent = nullptr);

    /// Follows row `row` (from 0) of the document; nothing or a section row shows no table.
    void show_row(std::optional<std::size_t> row);
    /// The row shown, when it is a price row.
    std::optional<std::size_t> row() const { return row_; }

    QTableView* table() const { return table_; }
    BuildUpLinesModel& lines_model() const { return *model_; }
    QLabel* figures_label() const { return figures_; }
    ResourceSearch& resource_search() const { return *search_; }

    /// Adds a line (MO, 1 h, no price) after the current one, or last.
    void add_line();
    /// Adds the library's resource `hit` (nature, designation, unit, last price) after the
    /// current line, or last, with a quantity of 0, and opens the quantity to be typed.
    void add_resource(const library::SearchHit& hit);
    /// Removes the lines selected in the table.
    void remove_lines();
    /// Adds the lines of a spreadsheet's tab-separated `text` after the current line, or last;
    /// refuses them all, saying why, when one does not read.
    void paste_lines(const QString& text);

signals:
    /// A change was refused; `reason` is a French sentence for the status line.
    void refused(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hands the document the row with `lines` as its build-up, priced from it.
    void commit(JsonArray lines);
    void refresh();
    int insertion_line() const;

    ProjectDocument& document_;
    BuildUpLinesModel* model_;
    ResourceSearch* search_;
    QTableView* table_;
    QPushButton* add_;
    QPushButton* remove_;
    QLabel* title_;
    QLabel* figures_;
    std::optional<std::size_t> row_;
};

} // namespace bordereau
