#include "qt_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace bordereau {

namespace {

QStringList name_filters(const QList<FileFilter>& filters) {
    QStringList list;
    for (const FileFilter& filter : filters) {
        list << QStringLiteral("%1 (%2)").arg(filter.name, filter.pattern);
    }
    return list;
}

std::optional<QString> run_file_dialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::inform(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

void QtDialogs::warn(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<QString> QtDialogs::open_file_name(QWidget* parent, const QString& title,
                                                 const QList<FileFilter>& filters) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(name_filters(filters));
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
    if (!initial_name.isEmpty()) {
        dialog.selectFile(initial_name);
    }
    return run_file_dialog(dialog);
}

bool QtDialogs::open_with_desktop(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace bordereau
