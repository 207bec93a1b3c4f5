/*
 * Carries the open project to and from disk: loading, saving, importing a spreadsheet, generating
 * documents, filling the buyer's file and checking before hand-in. An action that needs a path
 * asks for it through dialogs_ and ends there when the user cancels; the work itself then goes to
 * ProjectDocument or to the import, export and fill functions. Work run through guard_ yields
 * false on failure and the action stops, while save, save_as, open and open_document let
 * exceptions out, so their callers must handle them. The user-chosen open and import ask let_go
 * before the current project can be replaced. Between calls only the last generated path and the
 * findings dialog with its dock matter.
 */
#include "ui/project_files.h"
#include "export/document_limits.h"

#include "export/document.h"
#include "fill/buyer_check.h"
#include "fill/buyer_file.h"
#include "import/import_plan.h"
#include "import/spreadsheet.h"
#include "model/project_checks.h"
#include "ui/check_dialog.h"
#include "ui/dialogs.h"
#include "ui/file_path.h"
#include "ui/import_preview_dialog.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/window_memory.h"
#include "json/errors.h"
#include "json/utf8.h"

#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QListWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bordereau {

namespace {

const QString kWindowTitle = QStringLiteral("Bordereau des Prix");
const QString kAll = QStringLiteral("Tous");
const QList<FileFilter> kProjectFilters{{QStringLiteral("JSON"), QStringLiteral("*.json")},
                                        {kAll, QStringLiteral("*.*")}};
const QList<FileFilter> kSpreadsheetFilters{
    {QStringLiteral("Tableurs"), QStringLiteral("*.xlsx *.ods *.csv *.tsv")},
    {kAll, QStringLiteral("*")}};
const QString kLoadFailure = QStringLiteral("Le projet n'a pas pu être chargé.");
const QString kImportFailure = QStringLiteral("Le bordereau n'a pas pu être importé.");
const QString kSaveFailure = QStringLiteral("Le projet n'a pas pu être sauvegardé.");
const QString kFillFailure = QStringLiteral("Le fichier de l'acheteur n'a pas pu être rempli.");

// What tells one generated document from the other in the dialogs.
struct DocumentTexts {
    QString dialog_title;
    QString filter_name;
    QString write_failure; // with %1 for the path
};

// Pdf leaves the switch by break so that the return after it serves every path out of the
// function; a format added to the enumeration would get the PDF texts until it has a case of its
// own.
DocumentTexts texts_of(DocumentFormat format) {
    switch (format) {
    case DocumentFormat::Workbook:
        return {QStringLiteral("Enregistrer le fichier Excel"), QStringLiteral("Excel"),
                QStringLiteral("Le classeur « %1 » n'a pas pu être généré.")};
    case DocumentFormat::Pdf:
        break;
    }
    return {QStringLiteral("Enregistrer le fichier PDF"), QStringLiteral("PDF"),
            QStringLiteral("Le PDF « %1 » n'a pas pu être généré.")};
}

// Where an imported project is first proposed to be saved: beside the buyer's file, under its
// name.
QString proposed_project_file(const QString& spreadsheet) {
    const QFileInfo buyer(spreadsheet);
    return buyer.dir().filePath(buyer.completeBaseName() + QStringLiteral(".json"));
}

// The buyer's file the project was imported from, when it lies beside the project (beside
// the file that saving proposes, for an imported project not saved yet).
std::optional<std::filesystem::path> buyer_file_beside(const ProjectDocument& document) {
    const QString& project = document.file().isEmpty() ? document.proposed_file() : document.file();
    if (project.isEmpty()) {
        return std::nullopt;
    }
    return source_file_beside(file_path(project), document.project());
}

} // namespace

ProjectFiles::ProjectFiles(ProjectDocument& document, PriceTableView& table, Dialogs& dialogs,
                           QObject* parent)
    : QObject(parent), document_(document), table_(table), dialogs_(dialogs), guard_(dialogs) {
    // Connected before anything that learns from the saved project, whose own line (what the
    // library learned) then follows this one.
    connect(&document_, &ProjectDocument::saved, this, [this](const QString& path) {
        const std::string& bidder = document_.project().soumissionnaire;
        // A name made only of spaces is not remembered, so saving a project without a bidder keeps
        // the name remembered earlier. The trimming serves this test alone; the name is remembered
        // as typed.
        if (!detail::trim_unicode_space(bidder).empty()) {
            remember_bidder(QString::fromStdString(bidder));
        }
        emit status(QStringLiteral("Projet sauvegardé : ") + path);
    });
}

// The top-level window that holds the table, looked up at each call, so that every dialog gets the
// current one as its parent.
QWidget* ProjectFiles::window() const {
    return table_.window();
}

// Tells whether the current project may be replaced: true when it has no unsaved changes, when
// they were saved, or when the user gives them up. Callers must stop on false.
bool ProjectFiles::let_go() {
    if (!document_.is_modified()) {
        return true;
    }
    switch (dialogs_.ask_save_changes(
        window(), kWindowTitle,
        QStringLiteral("Le projet a été modifié. Enregistrer les modifications ?"))) {
    case SaveChoice::Save:
        // Saving a project that has no file opens a file dialog, and cancelling it ends save()
        // without an exception. The guard alone would then report success, so the document must
        // also read as unmodified before the project is let go.
        return guard_.run(window(), kSaveFailure, [this] { save(); }) && !document_.is_modified();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

// Falls back to save_as while the project has no file, because ProjectDocument::save needs one. A
// ProjectError passes through to the caller; let_go catches it with guard_.
void ProjectFiles::save() {
    if (document_.file().isEmpty()) {
        save_as();
        return;
    }
    document_.save();
}

void ProjectFiles::save_as() {
    const std::optional<QString> path =
        dialogs_.save_file_name(window(), QStringLiteral("Sauvegarder le projet"), kProjectFilters,
                                QStringLiteral("json"), document_.proposed_file());
    if (!path) {
        return;
    }
    document_.save_as(*path);
}

// A failure in ProjectDocument::open leaves by exception before the success message, with the
// current project unchanged.
void ProjectFiles::open() {
    if (!let_go()) {
        return;
    }
    const std::optional<QString> path =
        dialogs_.open_file_name(window(), QStringLiteral("Charger un projet"), kProjectFilters);
    if (!path) {
        return;
    }
    document_.open(*path);
    dialogs_.inform(window(), QStringLiteral("Succès"),
                    QStringLiteral("Projet chargé avec succès."));
}

// Unlike open, asks nothing about unsaved changes and handles the failure itself through guard_. A
// caller that may hold a modified project has to go through let_go first.
void ProjectFiles::open_file(const QString& path) {
    guard_.run(window(), kLoadFailure, [this, &path] { document_.open(path); });
}

void ProjectFiles::import_spreadsheet() {
    if (!let_go()) {
        return;
    }
    const std::optional<QString> path = dialogs_.open_file_name(
        window(), QStringLiteral("Importer un bordereau"), kSpreadsheetFilters);
    if (!path) {
        return;
    }
    preview_import(*path);
}

// Reads the file, shows what would be imported and returns while the preview is still on screen;
// the document changes only when the preview is accepted. Gives null when the file could not be
// read, in which case no preview is made.
ImportPreviewDialog* ProjectFiles::preview_import(const QString& path) {
    const std::filesystem::path file = file_path(path);
    // Optional because the plan is made inside the guarded call: it holds a value exactly when
    // `read` is true, which the early return below makes sure of before it is dereferenced.
    std::optional<ImportPlan> plan;
    const bool read = guard_.run(window(), kImportFailure, [&] {
        check_regular_file(path);
        plan = plan_import(read_spreadsheet(file));
    });
    if (!read) {
        return nullptr;
    }
    // Takes the path by value, since the preview calls this to read another sheet after
    // preview_import has returned.
    auto read_sheet = [file](const std::string& name) {
        return plan_import(read_spreadsheet(file, SheetChoice{name, 0}));
    };
    auto* preview =
        new ImportPreviewDialog(std::move(*plan), std::move(read_sheet), guard_, window());
    // The plan is taken from the preview at this moment, so choices made there count. Here too
    // `path` is copied, as the signal comes long after the function's own arguments are gone.
    connect(preview, &QDialog::accepted, this, [this, preview, path] {
        guard_.run(window(), kImportFailure, [&] {
            Project project = build_project(preview->plan()).project;
            // A buyer's file never names the bidder; the firm that answered the last tender
            // answers this one.
            if (project.soumissionnaire.empty()) {
                project.soumissionnaire = remembered_bidder().toStdString();
            }
            document_.take_imported(std::move(project), proposed_project_file(path));
        });
    });
    // finished comes for acceptance and rejection alike, so the table gets the keyboard back
    // either way.
    connect(preview, &QDialog::finished, &table_, &PriceTableView::take_keys);
    preview->open();
    return preview;
}

// The lambda holds the project by reference, which is enough because write_document calls it
// before returning.
void ProjectFiles::generate(DocumentFormat format, DocumentKind kind) {
    const Project& project = document_.project();
    write_document(format, proposed_document_name(format, project.project_name, kind),
                   [&project, format, kind](const std::filesystem::path& path) {
                       generate_document(format, path, project, kind);
                   });
}

// `n` counts from 1: with three situations, 1 to 3 are accepted, while 0 and 4 give the warning
// and nothing is written.
void ProjectFiles::generate_statement(DocumentFormat format, StatementDocument document,
                                      std::size_t n) {
    const Project& project = document_.project();
    if (n == 0 || n > project.situations.size()) {
        dialogs_.warn(window(), QStringLiteral("Attention"),
                      QStringLiteral("Aucune situation choisie : commencez-en une dans les "
                                     "situations (F7) avant de générer son attachement ou son "
                                     "décompte."));
        return;
    }
    write_document(
        format,
        proposed_statement_name(document, n, project.project_name, format == DocumentFormat::Pdf),
        [&project, format, document, n](const std::filesystem::path& path) {
            generate_statement_document(format, path, project, document, n);
        });
}

// The path shared by all generated documents: refuses a project without rows before asking for a
// path, then calls `write` with the chosen one.
void ProjectFiles::write_document(DocumentFormat format, const std::string& proposed,
                                  const std::function<void(const std::filesystem::path&)>& write) {
    if (document_.rows().empty()) {
        dialogs_.warn(window(), QStringLiteral("Attention"),
                      QStringLiteral("Ajoutez au moins une ligne avant de générer."));
        return;
    }
    const DocumentTexts texts = texts_of(format);
    const std::string_view extension = document_extension(format);
    // The length is passed along because a string_view need not end in a null character. The
    // suffix has no dot, which is why the filter adds "*." itself.
    const QString suffix = QString::fromLatin1(extension.data(), qsizetype(extension.size()));
    const std::optional<QString> path = dialogs_.save_file_name(
        window(), texts.dialog_title,
        {{texts.filter_name, QStringLiteral("*.") + suffix}, {kAll, QStringLiteral("*.*")}}, suffix,
        QString::fromStdString(proposed));
    if (!path) {
        return;
    }
    // The project as it stands now; the document's own messages name the row at fault but not
    // always the file.
    if (!guard_.run(window(), texts.write_failure.arg(*path), [&] { write(file_path(*path)); })) {
        return;
    }
    // No box to close: the line says where the file is, and "Ouvrir" opens it when wanted.
    last_document_ = *path;
    emit document_ready(true);
    emit status(QStringLiteral("Fichier généré : ") + *path);
}

// Does nothing before a first document has been generated; when the desktop cannot open the file,
// the exception goes to the caller.
void ProjectFiles::open_document() {
    if (!last_document_.isEmpty() && !dialogs_.open_with_desktop(last_document_)) {
        throw DesktopError("Aucune application n'a pu ouvrir le fichier « " +
                           last_document_.toStdString() + " ».");
    }
}

void ProjectFiles::fill_buyer_file() {
    const Project& project = document_.project();
    // The buyer's file is looked for beside the project, under the name it was imported from.
    const QString folder =
        document_.file().isEmpty() ? QString() : QFileInfo(document_.file()).absolutePath();
    QString proposed = folder;
    if (!folder.isEmpty() && project.source && !project.source->fichier.empty()) {
        proposed = folder + QLatin1Char('/') + QString::fromStdString(project.source->fichier);
    }
    const std::optional<QString> buyer =
        dialogs_.open_file_name_at(window(), QStringLiteral("Fichier de l'acheteur à remplir"),
                                   {{QStringLiteral("Classeurs"), QStringLiteral("*.xlsx *.ods")},
                                    {kAll, QStringLiteral("*.*")}},
                                   proposed);
    if (!buyer) {
        return;
    }
    const QFileInfo buyer_info(*buyer);
    // The buyer's own suffix is kept for the filter and the name, so "lot.xlsx" proposes
    // "lot_offre.xlsx" beside it, a name other than the buyer's file.
    const QString suffix = buyer_info.suffix();
    const std::optional<QString> output = dialogs_.save_file_name(
        window(), QStringLiteral("Enregistrer l'offre remplie"),
        {{QStringLiteral("Classeur"), QStringLiteral("*.") + suffix},
         {kAll, QStringLiteral("*.*")}},
        suffix,
        buyer_info.absolutePath() + QLatin1Char('/') + buyer_info.completeBaseName() +
            QStringLiteral("_offre.") + suffix);
    if (!output) {
        return;
    }
    FillSummary summary;
    const bool filled = guard_.run(window(), kFillFailure, [&] {
        // The namespace is needed: inside this method the plain name finds the member function,
        // which hides the free one.
        summary = bordereau::fill_buyer_file(file_path(*buyer), project, file_path(*output));
    });
    if (!filled) {
        return;
    }
    // One line: the file, what was written in it and how many lines were left aside; the
    // check (F9) lists those.
    QString text = QStringLiteral("Fichier rempli : ") + *output;
    for (const std::string& line : fill_summary_lines(summary)) {
        if (!line.starts_with("  ")) {
            text += QStringLiteral(" — ") + QString::fromStdString(line);
        }
    }
    emit status(text);
}

// Gathers the findings on the project, then those on the buyer's file when it is found, and shows
// them in one dialog reused from check to check. Gives null when there is nothing to show.
CheckDialog* ProjectFiles::check() {
    std::vector<Finding> findings = hand_in_findings(document_.project());
    // A fault in the buyer's own totals binds the bidder who signs them.
    if (const std::optional<std::filesystem::path> buyer = buyer_file_beside(document_)) {
        try {
            for (std::string& fault : buyer_file_findings(*buyer, document_.project())) {
                findings.push_back({kNoRow, std::move(fault)});
            }
        } catch (const UserError& error) {
            findings.push_back({kNoRow, std::string("Fichier de l'acheteur : ") + error.what()});
        }
    }
    if (findings.empty()) {
        // Findings from an earlier check may still be on screen; they are put away so that they do
        // not contradict the message below.
        if (check_dialog_ != nullptr) {
            check_dialog_->close();
        }
        if (check_dock_ != nullptr) {
            check_dock_->hide();
        }
        dialogs_.inform(window(), QStringLiteral("Contrôle avant remise"),
                        QStringLiteral("Aucune anomalie : le projet est prêt à être remis."));
        return nullptr;
    }
    if (check_dialog_ == nullptr) {
        check_dialog_ = new CheckDialog(window());
        // Closing destroys the dialog, so check_dialog_ has to read as null afterwards for the
        // next check to build a new one.
        check_dialog_->setAttribute(Qt::WA_DeleteOnClose);
        // The list is as the project stood when checked; a row removed since is passed over.
        connect(check_dialog_, &CheckDialog::row_activated, this, [this](std::size_t row) {
            if (row < document_.rows().size()) {
                table_.select_positions({row});
            }
        });
    }
    check_dialog_->show_findings(std::move(findings));
    if (check_dock_ != nullptr) {
        // Beside the table, in the window, rather than over it.
        if (check_dock_->widget() != check_dialog_) {
            // A dialog is a window of its own by default; Qt::Widget makes it a plain child the
            // dock can hold. Changing the flags hides it, hence the explicit show below. A dialog
            // already in the dock skips this.
            check_dialog_->setWindowFlags(Qt::Widget);
            check_dock_->setWidget(check_dialog_);
        }
        check_dock_->show();
        check_dialog_->show();
        check_dialog_->list()->setFocus();
        return check_dialog_;
    }
    // Without a dock the list is a separate window that does not block the main one, so one left
    // open behind it is brought forward.
    check_dialog_->show();
    check_dialog_->raise();
    check_dialog_->activateWindow();
    return check_dialog_;
}

} // namespace bordereau
