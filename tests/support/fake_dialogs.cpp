/*
 * Stands in for the real dialogs in tests: a call records what was asked and returns at once with
 * a scripted answer, so nothing waits for a person. A test fills the answer queues before it
 * triggers the action and reads the records afterwards. Both file dialogs share one queue and one
 * request list, so their answers must be queued in the order the dialogs open.
 */
#include "fake_dialogs.h"

namespace bordereau::test {

void FakeDialogs::inform(QWidget* parent, const QString& title, const QString& text) {
    messages.append({Kind::Info, parent, title, text});
}

void FakeDialogs::warn(QWidget* parent, const QString& title, const QString& text) {
    messages.append({Kind::Warning, parent, title, text});
}

void FakeDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    messages.append({Kind::Error, parent, title, text});
}

bool FakeDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text) {
    messages.append({Kind::Question, parent, title, text});
    if (yes_no_answers.empty()) {
        return false;
    }
    const bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

// Keeps the text alone: parent and title are dropped, so a test cannot check them from the record.
SaveChoice FakeDialogs::ask_save_changes(QWidget*, const QString&, const QString& text) {
    save_questions.append(text);
    if (save_answers.empty()) {
        return SaveChoice::Discard;
    }
    const SaveChoice answer = save_answers.front();
    save_answers.pop_front();
    return answer;
}

std::optional<QString> FakeDialogs::open_file_name(QWidget*, const QString& title,
                                                   const QList<FileFilter>& filters) {
    // The suffix and the initial name belong to saving and stay null here.
    file_requests.append({title, filters, QString(), QString()});
    return next_file_answer();
}

std::optional<QString> FakeDialogs::save_file_name(QWidget*, const QString& title,
                                                   const QList<FileFilter>& filters,
                                                   const QString& default_suffix,
                                                   const QString& initial_name) {
    file_requests.append({title, filters, default_suffix, initial_name});
    return next_file_answer();
}

// Uses up one answer per call: with one name queued, the first file dialog gets it and the second
// is cancelled.
std::optional<QString> FakeDialogs::next_file_answer() {
    if (file_answers.isEmpty()) {
        return std::nullopt;
    }
    const QString answer = file_answers.takeFirst();
    // Null and empty differ: QString() cancels, while QString("") is handed on as the chosen name.
    if (answer.isNull()) {
        return std::nullopt;
    }
    return answer;
}

std::optional<SectionFields> FakeDialogs::ask_section(QWidget*, const QString& title,
                                                      const SectionFields& initial) {
    section_requests.append({title, initial});
    if (section_answers.empty()) {
        return std::nullopt;
    }
    // The value is copied out before pop_front() destroys the element. The flag tells a queued
    // nullopt, which cancels, from an answer whose fields are all defaults.
    const bool answered = section_answers.front().has_value();
    const SectionFields answer = answered ? *section_answers.front() : SectionFields{};
    section_answers.pop_front();
    if (!answered) {
        return std::nullopt;
    }
    return answer;
}

std::optional<QString> FakeDialogs::ask_text(QWidget*, const QString& title, const QString& label,
                                             const QString& initial) {
    text_requests.append({title, label, initial});
    if (text_answers.empty()) {
        return std::nullopt;
    }
    // Taken apart as ask_section does: GCC sees an optional's copy as maybe uninitialized.
    const bool answered = text_answers.front().has_value();
    const QString answer = answered ? *text_answers.front() : QString();
    // A queued nullopt is used up as well, so a cancelled dialog can be followed by an answered
    // one.
    text_answers.pop_front();
    if (!answered) {
        return std::nullopt;
    }
    return answer;
}

// Starts no application; the path is recorded even when desktop_opens makes the call fail.
bool FakeDialogs::open_with_desktop(const QString& path) {
    opened_paths.append(path);
    return desktop_opens;
}

} // namespace bordereau::test
