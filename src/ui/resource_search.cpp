/*
 * Runs a search whenever the text or the nature changes, and lets the keyboard pick a result
 * without leaving the field. search() hands the request to the finder, whose answer comes back
 * through show_found() or show_failed(); both fill the list through show_hits(). Row i of the list
 * is hits_[i], which choose_current() relies on. searching_ marks the wait for an answer, and
 * chosen_while_searching_ remembers a Return pressed during it.
 */
#include "ui/resource_search.h"

#include "model/printed_number.h"
#include "ui/shown_text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <utility>

namespace bordereau {

namespace {

constexpr int kResultRowsShown = 6;

} // namespace

ResourceSearch::ResourceSearch(QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)), nature_(new QComboBox(this)),
      results_(new QListWidget(this)), message_(new QLabel(this)) {
    field_->setObjectName(QStringLiteral("build_up_search"));
    field_->setPlaceholderText(QStringLiteral("Ressource de la bibliothèque…"));
    field_->setClearButtonEnabled(true);
    // The list is filtered as well, further down, so Return picks a result whichever of the two
    // has the focus.
    field_->installEventFilter(this);
    nature_->setObjectName(QStringLiteral("build_up_search_nature"));
    // Takes index 0, so the nature at index i is kNatureNames[i - 1]; search() undoes this shift.
    nature_->addItem(QStringLiteral("Toutes natures"));
    for (const NatureName& name : kNatureNames)
        nature_->addItem(utf8_text(name.code) + QStringLiteral(" — ") + utf8_text(name.label));
    results_->setObjectName(QStringLiteral("build_up_search_results"));
    results_->installEventFilter(this);
    // Room for six lines of text and the frame; further results are reached by scrolling.
    results_->setMaximumHeight(results_->fontMetrics().lineSpacing() * kResultRowsShown +
                               4 * results_->frameWidth());
    results_->hide();
    message_->setObjectName(QStringLiteral("build_up_search_message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->hide();

    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(field_, 1);
    fields->addWidget(nature_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(results_);
    layout->addWidget(message_);

    // Connected last: adding the first nature moves the box's index from -1 to 0, which would
    // already call search().
    connect(field_, &QLineEdit::textChanged, this, &ResourceSearch::search);
    connect(nature_, &QComboBox::currentIndexChanged, this, &ResourceSearch::search);
}

void ResourceSearch::set_finder(ResourceFinder finder) {
    finder_ = std::move(finder);
}

void ResourceSearch::search() {
    // A copy, since it may gain a '*' below: "béton ar" is sent as "béton ar*", while "béton " and
    // "béton*" go as they are.
    QString text = field_->text();
    message_->hide();
    // A Return given for the previous text must not pick a result of the new one.
    chosen_while_searching_ = false;
    if (text.trimmed().isEmpty() || !finder_) {
        searching_ = false;
        show_hits({});
        return;
    }
    // The word being typed is only begun: it finds the words it starts.
    if (!text.back().isSpace() && text.back() != QLatin1Char('*'))
        text += QLatin1Char('*');
    // Index 3, for example, gives kNatureNames[2]; index 0, or -1 for no selection, gives no
    // nature and so searches them all.
    const int picked = nature_->currentIndex();
    const std::optional<Nature> nature =
        picked > 0 ? std::optional(kNatureNames[static_cast<std::size_t>(picked - 1)].nature)
                   : std::nullopt;
    // Set before the call: a finder that answers at once clears it in show_found(), and setting it
    // afterwards would leave the search pending for good.
    searching_ = true;
    finder_(text.toStdString(), nature);
}

void ResourceSearch::show_found(std::vector<library::SearchHit> hits) {
    searching_ = false;
    show_hits(std::move(hits));
    if (hits_.empty()) {
        chosen_while_searching_ = false;
        message_->setText(QStringLiteral("Aucune ressource trouvée."));
        message_->show();
    } else if (chosen_while_searching_) {
        chosen_while_searching_ = false;
        choose_current();
    }
}

// The signal goes out last, when the list is already empty and the reason is on display.
void ResourceSearch::show_failed(const QString& reason) {
    searching_ = false;
    chosen_while_searching_ = false;
    show_hits({});
    message_->setText(reason);
    message_->show();
    emit failed(reason);
}

void ResourceSearch::choose_current() {
    const int row = results_->currentRow();
    if (row >= 0 && static_cast<std::size_t>(row) < hits_.size()) {
        // Must be a copy: clearing the field runs search(), which empties hits_, so a reference
        // would dangle by the time the signal is emitted.
        const library::SearchHit hit = hits_[static_cast<std::size_t>(row)];
        field_->clear();
        emit chosen(hit);
    }
}

void ResourceSearch::show_hits(std::vector<library::SearchHit> hits) {
    hits_ = std::move(hits);
    results_->clear();
    for (const library::SearchHit& hit : hits_)
        results_->addItem(utf8_text(hit.nature) + QStringLiteral("  ") +
                          utf8_text(hit.designation) + QStringLiteral(" [") + utf8_text(hit.unite) +
                          QStringLiteral("] — ") +
                          utf8_text(printed_amount(hit.last_price, Figures::English)) +
                          QLatin1Char(' ') + utf8_text(hit.currency));
    // With the first row current, Return works without any arrow key.
    if (!hits_.empty())
        results_->setCurrentRow(0);
    results_->setVisible(!hits_.empty());
}

bool ResourceSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The lines shown are the previous text's until the search answers: Return then
        // waits for it.
        if (searching_)
            chosen_while_searching_ = true;
        else
            choose_current();
        // Consumed even when there was nothing to choose, so Return goes no further than this
        // widget.
        return true;
    }
    if (watched == field_ && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                              key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
        // The forwarded key passes through this filter again, now with the list as `watched`; it
        // matches neither branch and reaches the list, so there is no loop. sendEvent() delivers
        // it before returning, so a local event is enough.
        QKeyEvent moved(QEvent::KeyPress, key->key(), key->modifiers());
        QApplication::sendEvent(results_, &moved);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace bordereau
