#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace bordereau {

class ProjectDocument;
class SituationsModel;

/// The "Situations" mode: a statement selector, "Nouvelle situation", the rows' table with the
/// cumulative to type (Return moves down) and, beside it, the statement's recap and the count of
/// rows executed beyond their quantity.
class SituationsView : public QWidget {
    Q_OBJECT

public:
    /// Asks the new statement's date; nothing when the user cancels.
    using AskDate = std::function<std::optional<QString>(QWidget* parent)>;

    SituationsView(ProjectDocument& document, AskDate ask_date, QWidget* parent = nullptr);

    SituationsModel& model() const { return *model_; }
    QTableView& table() const { return *table_; }
    /// Adds a statement dated as the user answers, starting from the previous cumulatives (a
    /// missing entry repeats the one before), as one undoable step, and shows it.
    void add_statement();

private:
    void refresh();

    ProjectDocument& document_;
    AskDate ask_date_;
    SituationsModel* model_;
    QComboBox* statements_;
    QPushButton* new_statement_;
    QTableView* table_;
    QFormLayout* recap_;
    QLabel* over_runs_;
    QLabel* fault_;
};

} // namespace bordereau
