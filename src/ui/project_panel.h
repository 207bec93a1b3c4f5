#pragma once

#include "model/printed_number.h"

#include <QFrame>

#include <cstddef>
#include <functional>
#include <vector>

class QLabel;
class QResizeEvent;
class QToolButton;

namespace bordereau {

class ProjectDocument;
class TextEntry;
struct WindowActions;

/// The side panel: an entry per header text (kHeaderFields), those of the tender's heading in
/// a group folded away at first ("Appel d'offres"), the buttons of the main actions and the
/// totals. It shows the document as it stands and reports what the user types.
class ProjectPanel : public QFrame {
    Q_OBJECT

public:
    /// `document` and `actions` must outlive the panel; each button triggers its action.
    ProjectPanel(const ProjectDocument& document, const WindowActions& actions,
                 QWidget* parent = nullptr);

    /// Writes the totals in `figures` (window_amount).
    void set_figures(Figures figures);

    /// The button that opens and folds the "Appel d'offres" group; checked when open.
    QToolButton* tender_toggle() const { return tender_toggle_; }

signals:
    /// The user changed the text of header field `field` (an index into kHeaderFields).
    void header_edited(std::size_t field, const QString& text);

protected:
    /// Leaves Ctrl+Z and its kin to the window, whose history holds the typing as well.
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// Draws the spacing closer when the panel is short (see build).
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(const WindowActions& actions);
    void show_header();
    void show_totals();

    const ProjectDocument& document_;
    std::vector<TextEntry*> entries_;
    TextEntry* tva_entry_ = nullptr;
    QToolButton* tender_toggle_ = nullptr;
    /// Chooses the spacing for the panel's height and what is open in it.
    std::function<void()> fit_;
    QLabel* lbl_ht_ = nullptr;
    QLabel* lbl_tva_ = nullptr;
    QLabel* lbl_ttc_ = nullptr;
    /// "3 lignes sans prix", hidden when every price row has a price.
    QLabel* lbl_unpriced_ = nullptr;
    bool tva_readable_ = true;
    Figures figures_ = Figures::English;
};

} // namespace bordereau
