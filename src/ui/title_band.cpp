#include "ui/title_band.h"

#include "model/project.h"
#include "ui/project_document.h"
#include "ui/theme.h"
#include "ui/theme_widgets.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <iterator>

namespace bordereau {

namespace {

constexpr int kHeaderHeight = 60;

// The object names of the option boxes, in the order of kOptionFields.
constexpr const char* kOptionBoxNames[] = {"arrete_box", "rounding_box", "price_words_box",
                                           "signature_box"};
static_assert(std::size(kOptionBoxNames) == std::size(kOptionFields));

// A project option in the title band; reachable with Tab and toggled with Space.
QCheckBox* make_option_box(const QString& text, const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setFont(theme_font(FONT_SMALL));
    box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(css(WHITE)));
    return box;
}

} // namespace

// The kind's short name, the words before its dash ("BPU").
QString kind_name(const QAction* kind) {
    return kind->text().section(u' ', 0, 0);
}

TitleBand::TitleBand(ProjectDocument& document, QAction& export_pdf, const QList<QAction*>& kinds,
                     QWidget* parent)
    : QFrame(parent), document_(document) {
    setObjectName(QStringLiteral("header_bar"));
    setFixedHeight(kHeaderHeight);
    setStyleSheet(QStringLiteral("#header_bar { background: %1; }").arg(css(ACCENT)));
    auto* header_layout = new QHBoxLayout(this);
    header_layout->setContentsMargins(20, 4, 20, 4);
    header_layout->addWidget(
        make_label(QStringLiteral("📋  Bordereau des Prix"), FONT_TITLE, WHITE, this));
    header_layout->addStretch(1);
    // The PDF and the document's options sit in the title band, which has room to spare, so
    // that the side panel still fits a 1280 × 720 screen; the options two to a line, so that
    // the band still holds them all at the window's narrowest.
    auto* options = new QGridLayout;
    options->setHorizontalSpacing(16);
    options->setVerticalSpacing(2);
    for (std::size_t i = 0; i < std::size(kOptionFields); ++i) {
        const std::string_view label = kOptionFields[i].label;
        QCheckBox* box =
            make_option_box(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())),
                            QString::fromLatin1(kOptionBoxNames[i]), this);
        connect(box, &QCheckBox::toggled, &document_,
                [this, i](bool on) { document_.set_option(i, on); });
        options->addWidget(box, static_cast<int>(i / 2), static_cast<int>(i % 2));
        option_boxes_.push_back(box);
    }
    header_layout->addLayout(options);
    header_layout->addSpacing(16);
    // The kind both generate actions write: a small menu, so that the bpde's flow stays as it
    // was for whoever never opens it.
    auto* kind = new QToolButton(this);
    kind->setObjectName(QStringLiteral("kind_button"));
    kind->setToolTip(QStringLiteral("Pièce à générer, en Excel et en PDF"));
    kind->setFont(theme_font(FONT_SMALL));
    kind->setPopupMode(QToolButton::InstantPopup);
    kind->setCursor(Qt::PointingHandCursor);
    kind->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: transparent; border: 1px "
                       "solid %1; border-radius: 4px; padding: 4px 8px; }")
            .arg(css(WHITE)));
    auto* menu = new QMenu(kind);
    menu->addActions(kinds);
    kind->setMenu(menu);
    const auto show_kind = [kind, kinds] {
        for (const QAction* action : kinds) {
            if (action->isChecked()) {
                kind->setText(kind_name(action));
            }
        }
    };
    for (QAction* action : kinds) {
        connect(action, &QAction::toggled, kind, show_kind);
    }
    show_kind();
    header_layout->addWidget(kind);
    header_layout->addSpacing(8);
    QPushButton* pdf = make_button(QStringLiteral("📄  Générer PDF"), QStringLiteral("pdf_button"),
                                   {SURFACE, TEXT, ENTRY_BG, FONT_BODY, 6}, this);
    connect(pdf, &QPushButton::clicked, &export_pdf, &QAction::trigger);
    header_layout->addWidget(pdf);
    show_options();
    connect(&document_, &ProjectDocument::header_changed, this, [this] { show_options(); });
}

void TitleBand::show_options() {
    const ProjectOptions& options = document_.project().options;
    for (std::size_t i = 0; i < option_boxes_.size(); ++i) {
        option_boxes_[i]->setChecked(options.*kOptionFields[i].flag);
    }
}

} // namespace bordereau
