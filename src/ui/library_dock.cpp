/*
 * Turns typing in the panel into searches on the worker, and keys on the results into insert or
 * apply requests. A change of text restarts `pause_`; its timeout, or a caller that cannot wait,
 * runs search_now, and the worker's answer reaches show_found or show_failure, which refill the
 * model and the message line. `searching_` is true between the two, and a Return pressed meanwhile
 * is kept in `return_waiting_` until show_found can act on the new articles. Row numbers in the
 * view are used directly as positions in the model's hits.
 */
#include "ui/library_dock.h"

#include "ui/library_results_model.h"
#include "ui/library_worker.h"
#include "ui/theme.h"
#include "ui/theme_widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace bordereau {

namespace {

// A search takes a few milliseconds; waiting this long after a key spares the searches for
// the letters typed in one burst while the results still follow the typing at once.
constexpr int kPauseMs = 30;
constexpr std::size_t kResultsMax = 50;
constexpr int kPanelWidth = 440;

QString field_style() {
    // The border takes the background's colour (%1 twice), so it shows as inner space rather than
    // as a frame.
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 4px solid %1; "
                          "padding: 3px 0px; }")
        .arg(css(ENTRY_BG), css(TEXT));
}

// Key_Return is the main key, Key_Enter the one on the keypad.
bool is_return(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

LibraryDock::LibraryDock(LibraryWorker& worker, QMenu* menu, QWidget* parent)
    : QFrame(parent), worker_(worker), model_(new LibraryResultsModel(this)),
      pause_(new QTimer(this)) {
    setObjectName(QStringLiteral("library_dock"));
    // The selector is the object name set above, so the background goes to this frame and not to
    // its children.
    setStyleSheet(QStringLiteral("#library_dock { background: %1; }").arg(css(SURFACE)));
    setMinimumWidth(kPanelWidth);
    setMaximumWidth(kPanelWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->addWidget(make_label(QStringLiteral("Bibliothèque"), FONT_HEADER, TEXT, this), 1);
    auto* menu_button = new QToolButton(this);
    menu_button->setObjectName(QStringLiteral("library_menu_button"));
    menu_button->setText(QStringLiteral("☰"));
    menu_button->setToolTip(QStringLiteral("Bibliothèque de prix"));
    menu_button->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership of the menu, which is why it has to outlive the dock.
    menu_button->setMenu(menu);
    top->addWidget(menu_button);
    layout->addLayout(top);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("library_search"));
    search_->setPlaceholderText(QStringLiteral("Rechercher une désignation…"));
    search_->setClearButtonEnabled(true);
    unit_ = new QLineEdit(this);
    unit_->setObjectName(QStringLiteral("library_unit"));
    unit_->setPlaceholderText(QStringLiteral("Unité"));
    unit_->setMaximumWidth(80);
    for (QLineEdit* field : {search_, unit_}) {
        field->setStyleSheet(field_style());
        field->installEventFilter(this);
    }
    auto* fields = new QHBoxLayout;
    fields->addWidget(search_, 1);
    fields->addWidget(unit_);
    layout->addLayout(fields);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("library_results"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    // Has to follow setModel: until then the header has no column 0 to resize.
    view_->setColumnWidth(0, 200);
    view_->setStyleSheet(
        QStringLiteral("QTableView { background: %1; alternate-background-color: %2; color: %3; "
                       "border: 0px; selection-background-color: %4; selection-color: %5; } "
                       "QHeaderView::section { background: %6; color: %5; border: none; "
                       "padding: 3px; }")
            .arg(css(ROW_EVEN), css(ROW_ODD), css(TEXT), css(ACCENT2), css(WHITE), css(ACCENT)));
    // With the two fields, the view is the third object filtered, so Return means the same
    // wherever the focus is.
    view_->installEventFilter(this);
    layout->addWidget(view_, 1);

    message_ = make_label(QString(), FONT_SMALL, TEXT_DIM, this);
    message_->setObjectName(QStringLiteral("library_message"));
    message_->setWordWrap(true);
    layout->addWidget(message_);

    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    connect(pause_, &QTimer::timeout, this, &LibraryDock::search_now);
    // Starting a running timer begins its wait again: keys at 0, 20 and 40 ms give one search, at
    // 70 ms.
    connect(search_, &QLineEdit::textChanged, pause_, qOverload<>(&QTimer::start));
    connect(unit_, &QLineEdit::textChanged, pause_, qOverload<>(&QTimer::start));
    connect(&worker_, &LibraryWorker::found, this, &LibraryDock::show_found);
    connect(&worker_, &LibraryWorker::search_failed, this, &LibraryDock::show_failure);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const auto& hits = model_->hits();
        // Asks for the clicked article alone, even when other rows are selected.
        emit insert_requested({hits[static_cast<std::size_t>(index.row())]});
    });
}

void LibraryDock::set_figures(Figures figures) {
    model_->set_figures(figures);
}

void LibraryDock::focus_search() {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
}

void LibraryDock::refresh() {
    // Emptied first, unlike in search_again, so that no article of the former library can be
    // inserted while the new search runs.
    model_->set_hits({});
    search_now();
}

bool LibraryDock::searching() const {
    // The pause counts as well: the text has changed but its search has not been sent yet.
    return searching_ || pause_->isActive();
}

// Does nothing during the pause, since the search about to start will read the changed library
// anyway.
void LibraryDock::search_again() {
    if (!pause_->isActive()) {
        search_now();
        // Set after search_now, which clears it.
        same_text_again_ = true;
    }
}

void LibraryDock::search_now() {
    // Callers other than the timer come here during the pause; left running, it would send the
    // same search twice.
    pause_->stop();
    same_text_again_ = false;
    QString text = search_->text();
    if (text.trimmed().isEmpty()) {
        // A blank text searches nothing, even with a unit typed. No answer will follow, so the
        // waiting state and any kept Return are cleared here.
        worker_.forget_search();
        searching_ = false;
        return_waiting_.reset();
        model_->set_hits({});
        message_->clear();
        return;
    }
    // The word being typed is only begun: it finds the words it starts. A space after it says
    // it is whole.
    if (!text.back().isSpace() && text.back() != QLatin1Char('*')) {
        // "béto" is sent as "béto*"; "béton " and "béto*" are sent as typed. The blank test above
        // guarantees a last character to look at.
        text += QLatin1Char('*');
    }
    searching_ = true;
    worker_.search(text, unit_->text().trimmed(), kResultsMax);
}

void LibraryDock::show_found(const std::vector<library::SearchHit>& hits, bool read_only) {
    searching_ = false;
    // Results searched again because the library changed keep the article the user was on.
    const QModelIndex current = view_->currentIndex();
    // Read before set_hits, whose reset clears the view's current index. If the user was on row 3
    // and its article comes back at row 5, row 5 becomes current; -1 means there is no place to
    // keep.
    const std::int64_t article =
        same_text_again_ && current.isValid()
            ? model_->hits()[static_cast<std::size_t>(current.row())].article
            : -1;
    model_->set_hits(hits);
    const auto same = std::find_if(hits.begin(), hits.end(),
                                   [article](const auto& hit) { return hit.article == article; });
    if (same != hits.end()) {
        view_->setCurrentIndex(model_->index(static_cast<int>(same - hits.begin()), 0));
    } else if (model_->rowCount() > 0) {
        // A current row lets Return act at once, without an arrow key first.
        view_->setCurrentIndex(model_->index(0, 0));
    }
    show_count();
    // Said where the user looks, before a save finds that nothing was learned.
    if (read_only) {
        // Appended to the sentence show_count has just written, so it has to come after it.
        message_->setText(message_->text() +
                          QStringLiteral(" Bibliothèque en lecture seule : on y cherche, mais "
                                         "elle n'apprend rien."));
    }
    if (return_waiting_) {
        const bool apply = *return_waiting_;
        // Cleared before acting, so one Return acts once even if a slot it triggers lets another
        // answer in.
        return_waiting_.reset();
        act_on_return(apply);
    }
}

void LibraryDock::show_failure(const QString& reason) {
    searching_ = false;
    // A Return kept for the failed search must not act on the articles of a later one.
    return_waiting_.reset();
    // The reason stays in the panel, where the results would be, as well as in the window.
    model_->set_hits({});
    message_->setText(reason);
    emit failed(reason);
}

void LibraryDock::show_count() {
    const int count = model_->rowCount();
    if (count == 0) {
        message_->setText(QStringLiteral("Aucun article trouvé."));
    } else if (count == 1) {
        message_->setText(QStringLiteral("1 article — Entrée insère la ligne, Ctrl+Entrée "
                                         "applique son prix aux lignes sélectionnées."));
    } else {
        message_->setText(QStringLiteral("%1 articles — Entrée insère la ligne, Ctrl+Entrée "
                                         "applique son prix aux lignes sélectionnées.")
                              .arg(count));
    }
}

std::vector<library::SearchHit> LibraryDock::chosen() const {
    const auto& hits = model_->hits();
    std::vector<library::SearchHit> picked;
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    // selectedRows does not promise row order. Rows picked as 4 then 1 are returned as 1, 4, the
    // order they are read in on screen.
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex& row : rows) {
        picked.push_back(hits[static_cast<std::size_t>(row.row())]);
    }
    const QModelIndex current = view_->currentIndex();
    if (picked.empty() && current.isValid()) {
        picked.push_back(hits[static_cast<std::size_t>(current.row())]);
    }
    return picked;
}

// Inserting takes the whole selection, applying a single article: the current one, since a row can
// receive only one price. With no results, neither signal is sent.
void LibraryDock::act_on_return(bool apply) {
    const std::vector<library::SearchHit> hits = chosen();
    if (hits.empty()) {
        return;
    }
    if (apply) {
        const QModelIndex current = view_->currentIndex();
        emit apply_requested(current.isValid()
                                 ? model_->hits()[static_cast<std::size_t>(current.row())]
                                 : hits.front());
    } else {
        emit insert_requested(hits);
    }
}

bool LibraryDock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QFrame::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (is_return(*key)) {
        const bool apply = key->modifiers().testFlag(Qt::ControlModifier);
        // Return right after the last letter acts on what was typed, not on what was there
        // before: once its articles come.
        if (pause_->isActive()) {
            // A non-blank text sets `searching_`, so the Return is kept below; a blank one empties
            // the results, and act_on_return then finds nothing to do.
            search_now();
        }
        if (searching_) {
            // A second Return before the answer replaces the first: Return then Ctrl+Return only
            // applies.
            return_waiting_ = apply;
        } else {
            act_on_return(apply);
        }
        // Consumed, so the field or the table does not handle the same key again.
        return true;
    }
    if (watched != view_ && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                             key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
        // The event sent passes through this filter again, now with `view_` as the watched object;
        // the test on `watched` lets it through to the table instead of sending it round
        // endlessly. sendEvent delivers before it returns, so a local event is enough.
        QKeyEvent moved(QEvent::KeyPress, key->key(), key->modifiers());
        QApplication::sendEvent(view_, &moved);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace bordereau
