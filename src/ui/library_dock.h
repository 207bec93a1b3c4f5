#pragma once

#include "library/price_library.h"
#include "model/printed_number.h"

#include <QFrame>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;

namespace bordereau {

class LibraryWorker;
class LibraryResultsModel;

/// The "Bibliothèque" side panel: a search field that searches the price library as the
/// user types, a unit filter and the articles found. The searches run on the worker's thread
/// and only the latest one's articles are shown. Return or a double-click asks for the chosen
/// articles to be inserted, Ctrl+Return for the current one's last price to be applied; the
/// window decides what that does to the project.
class LibraryDock : public QFrame {
    Q_OBJECT

public:
    /// Searches through `worker`; its menu button shows `menu`. Both must outlive the dock.
    LibraryDock(LibraryWorker& worker, QMenu* menu, QWidget* parent = nullptr);

    /// Writes the prices in `figures` (window_amount).
    void set_figures(Figures figures);
    /// Gives the keys to the search field, its text selected.
    void focus_search();
    /// Searches for the field's text now rather than once the user pauses.
    void search_now();
    /// Drops the results, as after another library is chosen, and searches again.
    void refresh();
    /// Searches the field's text again, the results shown until the new ones come: another
    /// estimator may have taught the library new prices.
    void search_again();
    /// Whether a search was asked, by typing or otherwise, and its articles have not come yet.
    bool searching() const;

    LibraryResultsModel& results() const { return *model_; }
    /// The articles selected in the results, in order; the current one when none is.
    std::vector<library::SearchHit> chosen() const;

signals:
    /// Return or a double-click on these articles.
    void insert_requested(const std::vector<library::SearchHit>& hits);
    /// Ctrl+Return on this article.
    void apply_requested(const library::SearchHit& hit);
    /// The library could not be searched; `message` says why, in French.
    void failed(const QString& message);

protected:
    /// Return and Ctrl+Return in the field or the results; the arrows in the field move
    /// through the results.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_found(const std::vector<library::SearchHit>& hits, bool read_only);
    void show_failure(const QString& reason);
    void show_count();
    // Return, or Ctrl+Return when `apply`, on the articles shown.
    void act_on_return(bool apply);

    LibraryWorker& worker_;
    LibraryResultsModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLineEdit* unit_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer* pause_ = nullptr;
    bool searching_ = false;
    // The search under way is the text shown, searched again: the user keeps their place.
    bool same_text_again_ = false;
    // Return pressed before the articles of the text typed came: whether it was Ctrl+Return.
    std::optional<bool> return_waiting_;
};

} // namespace bordereau
