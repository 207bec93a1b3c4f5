#include "ui/qt_dialogs.h"

#include "ui/section_dialog.h"
#include "ui/window_memory.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace bordereau {

namespace {

constexpr int kOpenerWaitMs = 1500;

QStringList name_filters(const QList<FileFilter>& filters) {
    QStringList list;
    for (const FileFilter& filter : filters) {
        list << QStringLiteral("%1 (%2)").arg(filter.name, filter.pattern);
    }
    return list;
}

// Opens in the folder of the file last chosen, and keeps the folder of the one chosen now:
// projects and their documents mostly live side by side.
std::optional<QString> run_file_dialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    remember_folder_of(chosen);
    return chosen;
}

void start_in_last_folder(QFileDialog& dialog) {
    const QString folder = last_folder();
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
}

} // namespace

std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(icon, title, QString(), buttons, parent);
    // Set before the text: a box guesses rich text from a '<', and a guessed table or image
    // in a quoted file text would be laid out, or read from disk, as it is set.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

void QtDialogs::inform(QWidget* parent, const QString& title, const QString& text) {
    make_message_box(parent, QMessageBox::Information, title, text, QMessageBox::Ok)->exec();
}

void QtDialogs::warn(QWidget* parent, const QString& title, const QString& text) {
    make_message_box(parent, QMessageBox::Warning, title, text, QMessageBox::Ok)->exec();
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    make_message_box(parent, QMessageBox::Critical, title, text, QMessageBox::Ok)->exec();
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return make_message_box(parent, QMessageBox::Question, title, text,
                            QMessageBox::Yes | QMessageBox::No)
               ->exec() == QMessageBox::Yes;
}

std::optional<SectionFields> QtDialogs::ask_section(QWidget* parent, const QString& title,
                                                    const SectionFields& initial) {
    SectionDialog dialog(title, initial, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.fields();
}

std::optional<QString> QtDialogs::ask_text(QWidget* parent, const QString& title,
                                           const QString& label, const QString& initial) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &accepted);
    if (!accepted) {
        return std::nullopt;
    }
    return text;
}

SaveChoice QtDialogs::ask_save_changes(QWidget* parent, const QString& title, const QString& text) {
    const auto box =
        make_message_box(parent, QMessageBox::Warning, title, text,
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Save);
    // The French texts are set here: the toolkit's translations may not be installed.
    box->button(QMessageBox::Save)->setText(QStringLiteral("Enregistrer"));
    box->button(QMessageBox::Discard)->setText(QStringLiteral("Ne pas enregistrer"));
    box->button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
    switch (box->exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}

std::optional<QString> QtDialogs::open_file_name(QWidget* parent, const QString& title,
                                                 const QList<FileFilter>& filters) {
    return open_file_name_at(parent, title, filters, QString());
}

std::optional<QString> QtDialogs::open_file_name_at(QWidget* parent, const QString& title,
                                                    const QList<FileFilter>& filters,
                                                    const QString& proposed) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters(filters));
    if (proposed.isEmpty()) {
        start_in_last_folder(dialog);
    } else if (QFileInfo(proposed).isDir()) {
        dialog.setDirectory(proposed);
    } else {
        dialog.selectFile(proposed);
    }
    return run_file_dialog(dialog);
}

std::optional<QString> QtDialogs::save_file_name(QWidget* parent, const QString& title,
                                                 const QList<FileFilter>& filters,
                                                 const QString& default_suffix,
                                                 const QString& initial_name) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(name_filters(filters));
    // Qt's own dialog adds no extension unless told; the native ones follow this too.
    dialog.setDefaultSuffix(default_suffix);
    start_in_last_folder(dialog);
    if (!initial_name.isEmpty()) {
        dialog.selectFile(initial_name);
    }
    return run_file_dialog(dialog);
}

bool QtDialogs::open_with_desktop(const QString& path) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    // The desktop's opener is run under a shell that waits for it, so that its exit code comes
    // back, while the application it starts outlives this program: only the shell is ours.
    auto* process = new QProcess(qApp);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("\"$0\" \"$1\" </dev/null >/dev/null & wait $!"), opener, path});
    if (!process->waitForStarted()) {
        process->deleteLater();
        return false;
    }
    // Most openers hand over at once; one that keeps going is taken as started, and a failure
    // it reports later still gets its message.
    if (process->waitForFinished(kOpenerWaitMs)) {
        process->deleteLater();
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }
    QObject::connect(process, &QProcess::finished, process,
                     [this, process, path](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && code != 0) {
                             error(nullptr, QStringLiteral("Erreur"),
                                   QStringLiteral("Aucune application n'a pu ouvrir le fichier "
                                                  "« %1 ».")
                                       .arg(path));
                         }
                     });
    return true;
}

} // namespace bordereau
