#pragma once

#include "model/price_row.h"
#include "json/errors.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace bordereau {

/// One entry of a file dialog's type list, such as {"JSON", "*.json"}.
struct FileFilter {
    QString name;
    QString pattern;
};

/// A section row as the section dialog shows it: its title and its level, lot or chapter.
struct SectionFields {
    QString title;
    RowKind kind = RowKind::Lot;
    /// False when only the level is asked: rows that become sections keep their own titles.
    bool title_asked = true;
};

/// The answers to "save the changes first?".
enum class SaveChoice { Save, Discard, Cancel };

/// Everything modal that the desktop provides. The window only talks to the desktop
/// through this, so tests can answer in place of a person.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void inform(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warn(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    /// True when the user answers yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;

    /// Asks whether to save changes before they are lost: Enregistrer, Ne pas enregistrer or
    /// Annuler.
    virtual SaveChoice ask_save_changes(QWidget* parent, const QString& title,
                                        const QString& text) = 0;

    /// The file chosen to open, or nothing when the user cancels.
    virtual std::optional<QString> open_file_name(QWidget* parent, const QString& title,
                                                  const QList<FileFilter>& filters) = 0;
    /// As open_file_name, the dialog showing `proposed` first: a file to select, or a folder
    /// (none: where open_file_name starts).
    virtual std::optional<QString> open_file_name_at(QWidget* parent, const QString& title,
                                                     const QList<FileFilter>& filters,
                                                     const QString& proposed) {
        static_cast<void>(proposed);
        return open_file_name(parent, title, filters);
    }
    /// The file chosen to write, with `default_suffix` (no dot) added when the typed name
    /// has no extension, or nothing when the user cancels.
    virtual std::optional<QString> save_file_name(QWidget* parent, const QString& title,
                                                  const QList<FileFilter>& filters,
                                                  const QString& default_suffix,
                                                  const QString& initial_name) = 0;

    /// Asks for a section's title and level ("Lot" or "Chapitre"), starting from `initial`;
    /// nothing when the user cancels.
    virtual std::optional<SectionFields> ask_section(QWidget* parent, const QString& title,
                                                     const SectionFields& initial) = 0;

    /// Asks for one line of text under `label`, `initial` proposed; nothing when the user
    /// cancels.
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title,
                                            const QString& label, const QString& initial) = 0;

    /// Hands the file to the application the desktop associates with it, without waiting.
    /// False when the desktop could not.
    virtual bool open_with_desktop(const QString& path) = 0;
};

/// The desktop could not do what was asked of it. The message is a French sentence for the
/// user naming the file.
class DesktopError : public UserError {
public:
    using UserError::UserError;
};

} // namespace bordereau
