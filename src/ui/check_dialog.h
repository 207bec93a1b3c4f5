#pragma once

#include "model/project_checks.h"

#include <QDialog>

#include <cstddef>
#include <vector>

class QLabel;
class QListWidget;

namespace bordereau {

/// The findings of a check before submitting, one line each, over the window without
/// blocking it: activating a line (double-click, Return) asks for its row to be shown, so that
/// the user can go from one to the next while correcting them.
class CheckDialog : public QDialog {
    Q_OBJECT

public:
    explicit CheckDialog(QWidget* parent);

    /// Shows `findings` in place of those shown so far.
    void show_findings(std::vector<Finding> findings);

    QListWidget* list() const { return list_; }

signals:
    /// The user activated a line about row `row` (from 0).
    void row_activated(std::size_t row);

private:
    QLabel* summary_ = nullptr;
    QListWidget* list_ = nullptr;
    std::vector<Finding> findings_;
};

} // namespace bordereau
