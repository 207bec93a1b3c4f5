#pragma once

#include "ui/action_guard.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

class QDockWidget;

namespace bordereau {

class CheckDialog;
class Dialogs;
class ImportPreviewDialog;
class PriceTableView;
class ProjectDocument;
enum class DocumentFormat;
enum class DocumentKind;
enum class StatementDocument;

/// The project's files as the user handles them: opening and saving the project, importing the
/// buyer's spreadsheet, generating the documents, filling the buyer's workbook, checking the
/// project before it goes out, and the question about unsaved work before any of it is lost.
/// Every question and message goes through the Dialogs seam, over the table's window; a failure
/// is shown there and the document stays as it was.
class ProjectFiles : public QObject {
    Q_OBJECT

public:
    /// All three must outlive the object.
    ProjectFiles(ProjectDocument& document, PriceTableView& table, Dialogs& dialogs,
                 QObject* parent = nullptr);

    /// Shows the findings of a check in `dock` from now on.
    void set_check_dock(QDockWidget* dock) { check_dock_ = dock; }

    /// True when the user lets the current project go: unchanged, saved or given up.
    bool let_go();
    /// Offers to save a changed project first, then asks for a project file and opens it when
    /// all of it is accepted; says why when it is not.
    void open();
    /// Opens the project file at `path` without asking; a refused file is shown in an
    /// "Erreur" box, the document unchanged.
    void open_file(const QString& path);
    /// Writes the project into its file, or asks where as save_as does when it has none.
    void save();
    /// Asks where to save and writes the project file there atomically. Every save is said on
    /// the status line (status).
    void save_as();
    /// Offers to save a changed project first, then asks for a spreadsheet (.xlsx, .ods, .csv,
    /// .tsv) and opens its import preview, returning at once.
    void import_spreadsheet();
    /// Reads the spreadsheet at `path` and opens its import preview over the window, returning
    /// at once; accepting it puts the imported project in place of the current one, with no
    /// file yet. Returns the preview, or nullptr when the file is refused: the reason is shown
    /// in an "Erreur" box and nothing changes.
    ImportPreviewDialog* preview_import(const QString& path);
    /// Asks where to write the document of `format` and `kind` and writes it from the project
    /// as it stands; says so on the status line, the file ready to open (document_ready,
    /// open_document). Warns instead when there is no row.
    void generate(DocumentFormat format, DocumentKind kind);
    /// As generate, for the attachement or décompte of statement `n` (from 1); warns instead
    /// when the project has no such statement.
    void generate_statement(DocumentFormat format, StatementDocument document, std::size_t n);
    /// Hands the document last generated to the desktop's application for it.
    void open_document();
    /// Asks for the buyer's workbook and the offer's name, then writes the prices into the
    /// offer and says what was written on the status line.
    void fill_buyer_file();
    /// Checks the project as it stands before it is submitted: the findings in their dialog,
    /// which stays open beside the table and shows a line's row when the line is activated,
    /// and is returned; when there is none, says so and returns null.
    CheckDialog* check();

signals:
    /// What a finished step did, for the status line: a saved project, a filled file.
    void status(const QString& message);
    /// A generated document is there to open.
    void document_ready(bool ready);

private:
    QWidget* window() const;
    /// Asks where to write a document of `format` (`proposed` its name) and writes it there
    /// with `write`; the shared part of generate and generate_statement.
    void write_document(DocumentFormat format, const std::string& proposed,
                        const std::function<void(const std::filesystem::path&)>& write);

    ProjectDocument& document_;
    PriceTableView& table_;
    Dialogs& dialogs_;
    ActionGuard guard_;
    QPointer<CheckDialog> check_dialog_;
    QDockWidget* check_dock_ = nullptr;
    QString last_document_;
};

} // namespace bordereau
