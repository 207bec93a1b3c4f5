#pragma once

#include "buildup/resource_line.h"
#include "library/price_library.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace bordereau {

/// Asks for the library's resource lines holding every word of a text (the last one as a
/// prefix), of one nature or of all; show_found() or show_failed() answers later.
using ResourceFinder = std::function<void(const std::string&, std::optional<Nature>)>;

/// The search field above the "Sous-détail" table: it searches the library's resource lines as
/// the user types (accents and case aside, a word's start being enough), narrowed to a nature
/// by the list beside it, and lists them below. The arrows in the field move through them and
/// Return asks for the current one to be added; what that does is the dock's.
class ResourceSearch : public QWidget {
    Q_OBJECT

public:
    explicit ResourceSearch(QWidget* parent = nullptr);

    /// Searches with `finder` from now on; nothing is found without one.
    void set_finder(ResourceFinder finder);
    /// The lines the latest search found; a Return pressed while it ran takes the first.
    void show_found(std::vector<library::SearchHit> hits);
    /// The latest search failed; `reason` says why, in French.
    void show_failed(const QString& reason);

    QLineEdit* field() const { return field_; }
    QComboBox* nature() const { return nature_; }
    QListWidget* results() const { return results_; }
    const std::vector<library::SearchHit>& hits() const { return hits_; }
    /// Whether a search was asked for and has not answered yet.
    bool searching() const { return searching_; }

signals:
    /// Return on this resource.
    void chosen(const library::SearchHit& hit);
    /// The library could not be searched; `reason` says why, in French.
    void failed(const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void show_hits(std::vector<library::SearchHit> hits);
    void choose_current();

    ResourceFinder finder_;
    QLineEdit* field_;
    QComboBox* nature_;
    QListWidget* results_;
    QLabel* message_;
    std::vector<library::SearchHit> hits_;
    bool searching_ = false;
    bool chosen_while_searching_ = false;
};

} // namespace bordereau
