#pragma once

#include "dialogs.h"

namespace bordereau {

/// The desktop's own message boxes and file dialogs, through Qt.
class QtDialogs : public Dialogs {
public:
    void inform(QWidget* parent, const QString& title, const QString& text) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> open_file_name(QWidget* parent, const QString& title,
                                          const QList<FileFilter>& filters) override;
    std::optional<QString> save_file_name(QWidget* parent, const QString& title,
                                          const QList<FileFilter>& filters,
                                          const QString& default_suffix,
                                          const QString& initial_name) override;
    bool open_with_desktop(const QString& path) override;
};

} // namespace bordereau
