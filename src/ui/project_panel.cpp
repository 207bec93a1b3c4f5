#include "ui/project_panel.h"

#include "model/number.h"
#include "model/project.h"
#include "model/totals.h"
#include "ui/padding.h"
#include "ui/project_document.h"
#include "ui/shown_text.h"
#include "ui/text_entry.h"
#include "ui/theme.h"
#include "ui/theme_widgets.h"
#include "ui/window_actions.h"
#include "ui/window_figures.h"
#include "json/errors.h"

#include <QAction>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>

namespace bordereau {

namespace {

constexpr int kPanelWidth = 260;
constexpr std::string_view kTvaKey = "tva";
constexpr std::string_view kCurrencyKey = "currency";
const QString kUnreadableTva = QStringLiteral("Taux illisible : la TVA compte pour 0 %");

// The entry's object name is the window's name for the text: the file key, with "_var"
// after it except for the two names.
QString entry_name(std::string_view key) {
    const QString name = utf8_text(key);
    return name.endsWith(QStringLiteral("_name")) ? name : name + QStringLiteral("_var");
}

// The 4 px border is drawn in the field's own colour, as a flat border would be; a field
// whose text does not count as typed shows it in the error colour instead.
QString entry_style(const QColor& border) {
    return QStringLiteral("QLineEdit { background: %1; color: %2; "
                          "border: 4px solid %3; padding: 5px 0px; }")
        .arg(css(ENTRY_BG), css(TEXT), css(border));
}

QFrame* make_separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: none; }").arg(css(ACCENT)));
    return line;
}

// A scroll area as tall as its content asks, so that what follows it in the panel stays just
// below the last button when there is room; shorter, it scrolls.
class ContentHighScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        const QSize hint = QScrollArea::sizeHint();
        const QWidget* content = widget();
        return content == nullptr
                   ? hint
                   : QSize(hint.width(), content->sizeHint().height() + 2 * frameWidth());
    }
};

bool reads_as_number(const std::string& text) {
    try {
        read_number(std::string_view(text));
        return true;
    } catch (const NumberError&) {
        return false;
    }
}

} // namespace

ProjectPanel::ProjectPanel(const ProjectDocument& document, const WindowActions& actions,
                           QWidget* parent)
    : QFrame(parent), document_(document) {
    setObjectName(QStringLiteral("project_panel"));
    setFixedWidth(kPanelWidth);
    setStyleSheet(
        QStringLiteral("#project_panel { background: %1; border: none; }").arg(css(SURFACE)));
    build(actions);
    show_header();
    connect(&document_, &ProjectDocument::header_changed, this, [this] {
        show_header();
        show_totals();
    });
    connect(&document_, &ProjectDocument::rows_changed, this, [this] { show_totals(); });
}

void ProjectPanel::build(const WindowActions& actions) {
    // On a short screen the panel first draws its spacing closer, then scrolls its fields and
    // buttons, so that every one of them stays within reach and the totals stay in sight.
    auto* frame_layout = new QVBoxLayout(this);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    frame_layout->setSpacing(0);
    auto* scroll = new ContentHighScrollArea(this);
    scroll->setObjectName(QStringLiteral("project_panel_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    scroll->setStyleSheet(QStringLiteral("#project_panel_scroll, #project_panel_scroll > QWidget, "
                                         "#project_panel_content { background: %1; border: none; }")
                              .arg(css(SURFACE)));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("project_panel_content"));
    content->setAttribute(Qt::WA_StyledBackground);
    scroll->setWidget(content);
    frame_layout->addWidget(scroll);
    auto* totals = new QWidget(this);
    totals->setObjectName(QStringLiteral("project_panel_totals"));
    frame_layout->addWidget(totals);
    frame_layout->addStretch(1);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* const host = content;
    std::vector<std::pair<QBoxLayout*, std::pair<QMargins, QMargins>>> spacing;
    const auto spaced = [&](QBoxLayout* box, const QMargins& compact) {
        spacing.emplace_back(box, std::make_pair(box->contentsMargins(), compact));
        return box;
    };

    layout->addLayout(spaced(
        padded(make_label(QStringLiteral("Informations du Projet"), FONT_HEADER, ACCENT, host), 12,
               16, 12, 8),
        {12, 4, 12, 2}));

    // The tender's heading is filled once per tender and then left alone: its fields fold
    // away under their title, and open one to a line, label beside entry, so that the panel
    // keeps its height for the everyday ones.
    auto* tender_group = new QWidget(host);
    tender_group->setObjectName(QStringLiteral("tender_group"));
    auto* tender_layout = new QVBoxLayout(tender_group);
    tender_layout->setContentsMargins(0, 0, 0, 0);
    tender_layout->setSpacing(0);
    tender_toggle_ = new QToolButton(host);
    tender_toggle_->setObjectName(QStringLiteral("tender_toggle"));
    tender_toggle_->setText(QStringLiteral("Appel d'offres"));
    tender_toggle_->setToolTip(
        QStringLiteral("Titre, objet, référence, soumissionnaire et lieu de l'offre"));
    tender_toggle_->setCheckable(true);
    tender_toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tender_toggle_->setArrowType(Qt::RightArrow);
    tender_toggle_->setFont(theme_font(FONT_HEADER));
    tender_toggle_->setCursor(Qt::PointingHandCursor);
    tender_toggle_->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: transparent; border: none; }")
            .arg(css(ACCENT)));
    tender_group->hide();
    const QFontMetrics small(theme_font(FONT_SMALL));
    int tender_label_width = 0;
    for (const HeaderField& field : kHeaderFields) {
        if (field.tender) {
            tender_label_width =
                std::max(tender_label_width, small.horizontalAdvance(utf8_text(field.label)));
        }
    }

    TextEntry* last_tender_entry = nullptr;
    QHBoxLayout* shared_line = nullptr;
    for (std::size_t i = 0; i < std::size(kHeaderFields); ++i) {
        const HeaderField& field = kHeaderFields[i];
        QWidget* const owner = field.tender ? tender_group : host;
        QLabel* label = make_label(utf8_text(field.label), FONT_SMALL, TEXT_DIM, owner);
        auto* entry = new TextEntry(owner);
        entry->setObjectName(entry_name(field.key));
        entry->setFont(theme_font(FONT_BODY));
        entry->setStyleSheet(entry_style(ENTRY_BG));
        if (field.tender) {
            if (last_tender_entry == nullptr) {
                layout->addLayout(spaced(padded(tender_toggle_, 10, 10, 14, 0), {10, 2, 14, 0}));
                layout->addWidget(tender_group);
            }
            label->setFixedWidth(tender_label_width);
            label->setBuddy(entry);
            auto* line = new QHBoxLayout;
            line->setContentsMargins(14, 6, 14, 0);
            line->setSpacing(6);
            line->addWidget(label);
            line->addWidget(entry, 1);
            tender_layout->addLayout(spaced(line, {14, 2, 14, 0}));
            last_tender_entry = entry;
        } else if (field.key == kCurrencyKey || shared_line != nullptr) {
            // The currency and the rate are short: they share a line.
            const bool first = shared_line == nullptr;
            if (first) {
                shared_line = new QHBoxLayout;
                shared_line->setContentsMargins(0, 0, 0, 0);
                shared_line->setSpacing(0);
                layout->addLayout(shared_line);
            }
            const int left = first ? 14 : 4;
            const int right = first ? 4 : 14;
            auto* column = new QVBoxLayout;
            column->setSpacing(0);
            column->addLayout(spaced(padded(label, left, 6, right, 0), {left, 0, right, 0}));
            column->addLayout(padded(entry, left, 2, right, 0));
            shared_line->addLayout(column, 1);
            if (!first) {
                shared_line = nullptr;
            }
        } else {
            layout->addLayout(spaced(padded(label, 14, 6, 14, 0), {14, 0, 14, 0}));
            layout->addLayout(padded(entry, 14, 2, 14, 0));
        }
        connect(entry, &QLineEdit::textChanged, this,
                [this, i, entry] { emit header_edited(i, entry->whole_text()); });
        entry->installEventFilter(this);
        entries_.push_back(entry);
        if (field.key == kTvaKey) {
            tva_entry_ = entry;
        }
    }

    const auto separator = [&](QWidget* owner) {
        return spaced(padded(make_separator(owner), 14, 16, 14, 16), {14, 4, 14, 4});
    };
    // Each button triggers its action, as the keys and the table's menu do.
    const auto add_button = [&](const QString& text, const QString& name, const ButtonLook& look,
                                QAction* action) {
        QPushButton* button = make_button(text, name, look, host);
        layout->addLayout(spaced(padded(button, 14, 4, 14, 4), {14, 1, 14, 1}));
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
    };

    layout->addLayout(separator(host));
    add_button(QStringLiteral("➕  Ajouter une ligne"), QStringLiteral("add_button"),
               {ACCENT, WHITE, ACCENT2, FONT_BODY, 8}, actions.add);
    add_button(QStringLiteral("🗑  Supprimer sélection"), QStringLiteral("delete_button"),
               {RED, WHITE, RED_ACTIVE, FONT_BODY, 8}, actions.remove);
    add_button(QStringLiteral("📂  Charger JSON"), QStringLiteral("load_button"),
               {SURFACE, TEXT, ENTRY_BG, FONT_BODY, 8}, actions.open);
    add_button(QStringLiteral("💾  Sauvegarder JSON"), QStringLiteral("save_button"),
               {SURFACE, TEXT, ENTRY_BG, FONT_BODY, 8}, actions.save_as);
    layout->addLayout(separator(host));
    add_button(QStringLiteral("📊  Générer Excel"), QStringLiteral("excel_button"),
               {GREEN, GREEN_TEXT, GREEN_ACTIVE, FONT_EMPHASIS, 10}, actions.export_excel);
    layout->addStretch(1);

    // The totals stay below the scrolled part, so that they are in sight whatever is open.
    auto* totals_layout = new QVBoxLayout(totals);
    totals_layout->setContentsMargins(0, 0, 0, 0);
    totals_layout->setSpacing(0);
    totals_layout->addLayout(separator(totals));
    lbl_ht_ = make_label(QStringLiteral("Total HT :  0.00"), FONT_BODY, TEXT, totals);
    lbl_tva_ = make_label(QStringLiteral("TVA       :  0.00"), FONT_BODY, TEXT_DIM, totals);
    lbl_ttc_ = make_label(QStringLiteral("Total TTC :  0.00"), FONT_EMPHASIS, GREEN, totals);
    lbl_ht_->setObjectName(QStringLiteral("lbl_ht"));
    lbl_tva_->setObjectName(QStringLiteral("lbl_tva"));
    lbl_ttc_->setObjectName(QStringLiteral("lbl_ttc"));
    lbl_unpriced_ = make_label(QString(), FONT_SMALL, UNPRICED_TEXT, totals);
    lbl_unpriced_->setObjectName(QStringLiteral("lbl_unpriced"));
    lbl_unpriced_->hide();
    for (QLabel* label : {lbl_ht_, lbl_tva_, lbl_ttc_, lbl_unpriced_}) {
        totals_layout->addLayout(padded(label, 14, 2, 14, 2));
    }

    connect(tender_toggle_, &QToolButton::toggled, this,
            [this, frame_layout, scroll, tender_group, last_tender_entry](bool open) {
                tender_toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
                tender_group->setVisible(open);
                fit_();
                frame_layout->activate();
                if (open) {
                    scroll->ensureWidgetVisible(last_tender_entry, 0, 0);
                }
            });

    fit_ = [this, scroll, content, totals, spacing = std::move(spacing)] {
        const auto use = [&](bool compact) {
            for (const auto& [box, margins] : spacing) {
                box->setContentsMargins(compact ? margins.second : margins.first);
            }
            content->layout()->activate();
            totals->layout()->activate();
        };
        use(false);
        const int room = height() - totals->sizeHint().height();
        if (content->layout()->sizeHint().height() > room) {
            use(true);
        }
        scroll->updateGeometry();
    };
}

void ProjectPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (fit_) {
        fit_();
    }
}

bool ProjectPanel::eventFilter(QObject* watched, QEvent* event) {
    // An entry's own undo would take the key before the window's: the document's history
    // holds each field's typing as one step beside the row changes, in the order they came.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ProjectPanel::show_header() {
    const Project& header = document_.project();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const QString text = QString::fromStdString(header.*kHeaderFields[i].text);
        // The entry being typed in already holds the text: setting it again would move the
        // cursor and drop the entry's own selection.
        if (entries_[i]->whole_text() != text) {
            entries_[i]->set_whole_text(text);
        }
    }
    const bool readable = reads_as_number(header.tva);
    if (readable != tva_readable_) {
        tva_readable_ = readable;
        // The rate that does not read still counts, as 0: the field says so.
        tva_entry_->setStyleSheet(entry_style(readable ? ENTRY_BG : RED));
        tva_entry_->setToolTip(readable ? QString() : kUnreadableTva);
    }
}

void ProjectPanel::set_figures(Figures figures) {
    if (figures != figures_) {
        figures_ = figures;
        show_totals();
    }
}

void ProjectPanel::show_totals() {
    const Project& header = document_.project();
    // The adjustments count before the TVA, as in the documents.
    const Totals totals = project_totals(header);
    const std::string currency = shown_text(QString::fromStdString(header.currency)).toStdString();
    const std::array<std::string, 3> lines =
        figures_ == Figures::French
            ? totals_lines(totals, currency,
                           [](double amount) { return window_amount(amount, Figures::French); })
            : totals_lines(totals, currency,
                           [](double amount) { return window_amount(amount, Figures::English); });
    QLabel* const labels[] = {lbl_ht_, lbl_tva_, lbl_ttc_};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        labels[i]->setText(QString::fromStdString(lines[i]));
    }
    const std::size_t unpriced = count_unpriced(document_.rows());
    lbl_unpriced_->setText(unpriced == 1 ? QStringLiteral("1 ligne sans prix")
                                         : QStringLiteral("%1 lignes sans prix").arg(unpriced));
    lbl_unpriced_->setVisible(unpriced > 0);
}

} // namespace bordereau
