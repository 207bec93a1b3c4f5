#pragma once

#include <QLineEdit>
#include <QString>

class QKeyEvent;

namespace bordereau {

/// The most characters an entry holds as its own editable text. A line edit lays out and
/// paints its whole text at every change, about a millisecond per 3,000 characters.
inline constexpr qsizetype kEntryCharsMax = 100'000;

/// A single-line entry for a text that may come from a file and be of any length. Ctrl+E is
/// left to the window ("Préparer l'offre"), though X11 desktops make it a line edit's "end of
/// line", which End does as well.
class TextEntry : public QLineEdit {
    Q_OBJECT

public:
    explicit TextEntry(QWidget* parent = nullptr);

    /// Puts `text` in the entry. Up to kEntryCharsMax characters it is the entry's text; a
    /// longer one is kept whole and shown cut (shown_text), read-only, until the user selects
    /// all of it and types over it or deletes it.
    void set_whole_text(const QString& text);
    /// The whole text, also while it is shown cut.
    QString whole_text() const;
    /// True while a long text is shown cut.
    bool shows_cut() const { return cut_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void leave_cut();

    QString whole_;
    bool cut_ = false;
    bool setting_ = false;
};

} // namespace bordereau
