#pragma once

#include "ui/dialogs.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>

namespace bordereau::test {

/// Answers dialogs in place of a person and keeps what was shown.
class FakeDialogs : public Dialogs {
public:
    enum class Kind { Info, Warning, Error, Question };

    struct Message {
        Kind kind;
        QPointer<QWidget> parent;
        QString title;
        QString text;
    };

    struct FileRequest {
        QString title;
        QList<FileFilter> filters;
        QString default_suffix;
        QString initial_name;
    };

    void inform(QWidget* parent, const QString& title, const QString& text) override;
    void warn(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    SaveChoice ask_save_changes(QWidget* parent, const QString& title,
                                const QString& text) override;
    std::optional<QString> open_file_name(QWidget* parent, const QString& title,
                                          const QList<FileFilter>& filters) override;
    std::optional<QString> save_file_name(QWidget* parent, const QString& title,
                                          const QList<FileFilter>& filters,
                                          const QString& default_suffix,
                                          const QString& initial_name) override;
    std::optional<SectionFields> ask_section(QWidget* parent, const QString& title,
                                             const SectionFields& initial) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override;
    bool open_with_desktop(const QString& path) override;

    QList<Message> messages;
    QList<FileRequest> file_requests;
    QStringList opened_paths;

    /// Answers given in order; an empty queue answers no, and a null or missing file
    /// name cancels.
    std::deque<bool> yes_no_answers;
    /// Answers to the save-changes question in order; an empty queue answers "Ne pas
    /// enregistrer", as a person who does not mind would.
    std::deque<SaveChoice> save_answers;
    /// The texts of the save-changes questions asked, kept apart from `messages`.
    QStringList save_questions;
    QStringList file_answers;
    bool desktop_opens = true;

    struct SectionRequest {
        QString title;
        SectionFields initial;
    };
    /// The section dialogs asked for, and the answers given in order; an empty queue or a
    /// missing answer cancels.
    QList<SectionRequest> section_requests;
    std::deque<std::optional<SectionFields>> section_answers;

    struct TextRequest {
        QString title;
        QString label;
        QString initial;
    };
    /// The lines of text asked for, and the answers given in order; an empty queue or a
    /// missing answer cancels.
    QList<TextRequest> text_requests;
    std::deque<std::optional<QString>> text_answers;

private:
    std::optional<QString> next_file_answer();
};

} // namespace bordereau::test
