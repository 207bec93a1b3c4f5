#pragma once

#include "model/printed_number.h"
#include "model/project.h"
#include "ui/window_actions.h"

#include <QMainWindow>

class QCloseEvent;
class QDockWidget;
class QLabel;
class QMenu;
class QStatusBar;

namespace bordereau {

class Dialogs;
class LibraryController;
class BuildUpDock;
class LibraryDock;
class OfferController;
class PriceTableView;
class ProjectDocument;
class ProjectFiles;
class ProjectPanel;
class RowEditing;
class SituationsView;
enum class DocumentFormat;
enum class DocumentKind;

/// The main window: the menus, the title band, the side panel, the price table with its status
/// line, and the docks, wired to the open project (ProjectDocument) and to the use cases that
/// act on it (RowEditing, ProjectFiles, LibraryController). It only builds and wires.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    /// Everything modal goes through `dialogs`, which must outlive the window.
    explicit MainWindow(Dialogs& dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The window's minimum size, 900 × 900, reduced to what `available` can show.
    static QSize minimum_size_within(const QSize& available);

    /// Every user action, as menus, buttons, keys and the table's context menu trigger it.
    WindowActions actions;
    ProjectDocument& document() const { return *document_; }
    PriceTableView& table() const { return *table_; }
    RowEditing& row_editing() const { return *rows_; }
    ProjectFiles& files() const { return *files_; }
    LibraryController& library() const { return *library_; }
    /// The "Bibliothèque" panel; null until first shown.
    LibraryDock* library_dock() const { return library_panel_; }
    /// The "Sous-détail" panel of the selected price row, and its dock.
    BuildUpDock& build_up_panel() const { return *build_up_panel_; }
    QDockWidget* build_up_dock() const { return build_up_dock_; }
    /// Sets the project's selling coefficient and the prices of its build-ups as one step.
    void set_selling_coefficient(const std::optional<SellingCoefficient>& coefficient);
    /// The status line under the table, where refused actions say why.
    QStatusBar* status_line() const { return status_bar_; }
    /// Shows `message` in the status bar for a while.
    void show_status(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* build_body();
    void build_menus();
    void build_context_menu();
    void connect_actions();
    void connect_library();
    void show_figures(Figures figures);
    void show_library(bool shown);
    void update_title();
    void update_action_states();
    void show_lock(bool locked);
    DocumentKind checked_kind() const;
    /// Writes the document of the checked kind in `format`.
    void generate(DocumentFormat format);

    Dialogs& dialogs_;
    ProjectDocument* document_ = nullptr;
    ProjectPanel* panel_ = nullptr;
    PriceTableView* table_ = nullptr;
    RowEditing* rows_ = nullptr;
    ProjectFiles* files_ = nullptr;
    LibraryController* library_ = nullptr;
    OfferController* offer_ = nullptr;
    QMenu* library_menu_ = nullptr;
    /// Shows or hides the progress statements (Offre menu, F7).
    QAction* situations_action_ = nullptr;
    SituationsView* situations_ = nullptr;
    QDockWidget* library_dock_ = nullptr;
    LibraryDock* library_panel_ = nullptr;
    BuildUpDock* build_up_panel_ = nullptr;
    QDockWidget* build_up_dock_ = nullptr;
    QStatusBar* status_bar_ = nullptr;
    // Shown in the status bar while the buyer's rows are locked.
    QLabel* lock_label_ = nullptr;
    Figures figures_ = Figures::English;
};

} // namespace bordereau
