/*
 * Implements the Dialogs interface with modal Qt boxes and dialogs: the question and file calls
 * return only once the user has answered, and a cancelled one comes back as std::nullopt, false or
 * SaveChoice::Cancel. The message boxes are built by make_message_box(), and the open and save
 * dialogs share one remembered folder. open_with_desktop() instead starts another program and
 * waits for it only briefly.
 */
#pragma once

#include "ui/dialogs.h"

#include <QMessageBox>

#include <memory>

namespace bordereau {

/// A message box over `parent` with `buttons`, showing `text` as plain text whatever it holds:
/// messages quote texts from files and from the user.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons);

/// The desktop's own message boxes and file dialogs, through Qt.
class QtDialogs : public Dialogs {
public:
    void inform(QWidget* parent, const QString& title, const QString& text) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    // True only for Yes; closing the box counts as No.
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    SaveChoice ask_save_changes(QWidget* parent, const QString& title,
                                const QString& text) override;
    std::optional<QString> open_file_name(QWidget* parent, const QString& title,
                                          const QList<FileFilter>& filters) override;
    // An empty `proposed` starts in the last folder used, a directory is opened, and anything else
    // is preselected as a file.
    std::optional<QString> open_file_name_at(QWidget* parent, const QString& title,
                                             const QList<FileFilter>& filters,
                                             const QString& proposed) override;
    std::optional<QString> save_file_name(QWidget* parent, const QString& title,
                                          const QList<FileFilter>& filters,
                                          const QString& default_suffix,
                                          const QString& initial_name) override;
    std::optional<SectionFields> ask_section(QWidget* parent, const QString& title,
                                             const SectionFields& initial) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override;
    // Also true when the opener is still running after 1.5 s; if it later exits with a nonzero
    // code, error() is called on this object, which must still exist then.
    bool open_with_desktop(const QString& path) override;
};

} // namespace bordereau
