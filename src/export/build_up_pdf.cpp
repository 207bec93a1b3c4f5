#include "export/build_up_pdf.h"

#include "export/build_up_sheet.h"
#include "export/export_error.h"
#include "export/pdf_text.h"
#include "model/atomic_file.h"
#include "model/printed_number.h"
#include "json/errors.h"
#include "json/system_text.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <map>
#include <span>
#include <vector>

namespace bordereau {

namespace {

constexpr int kPointsPerInch = 72;
constexpr double kMargin = 28;
constexpr double kPadding = 3;
constexpr double kLineHeight = 14;
constexpr double kBlockGap = 12;
constexpr double kBorderWidth = 0.75;
constexpr Font kLabelFont{true, 9, C_SUBHDR_FG, false};
constexpr Font kTextFont{false, 9, C_BLACK, false};
constexpr Font kBoldFont{true, 9, C_BLACK, false};
constexpr Font kPriceFont{true, 9, C_TOTAL_FG, false};
constexpr Font kWordsFont{false, 9, C_BLACK, true};
constexpr Font kBlockFont{true, 10, C_HEADER_FG, false};

QString figures(double value) {
    return qtext(printed_amount(value, Figures::French));
}

// A cell: its text, font, fill and alignment; a line's cells span the columns they are given.
struct Cell {
    QString text;
    const Font* font;
    std::optional<Rgb> fill;
    Qt::Alignment align;
    std::size_t span = 1;
    /// Set by the layout when the text does not fit one line.
    bool wraps = false;
};

// A line of cells, drawn at a place the layout gives it.
struct Line {
    std::vector<Cell> cells;
    double height = kLineHeight;
};

// Lays out and draws lines over pages: a group of lines (a block) starts a page when it does
// not fit the rest of this one and fits a whole page.
class BuildUpPdf {
public:
    BuildUpPdf(QPdfWriter& writer, std::string_view title)
        : writer_(writer), family_(pdf_font_family()), title_(qtext(title)),
          bottom_(writer.height() - kMargin - kLineHeight) {}

    void columns(std::span<const BuildUpColumn> columns) {
        double shares = 0;
        for (const BuildUpColumn& column : columns)
            shares += column.width;
        std::vector<double>& widths = width_sets_.emplace_back();
        for (const BuildUpColumn& column : columns)
            widths.push_back((writer_.width() - 2 * kMargin) * column.width / shares);
    }

    /// Places `lines` together; `repeated` (the headings) are placed again at the top of each
    /// page the group runs onto.
    void group(std::vector<Line> lines, const std::vector<Line>& repeated = {}) {
        double height = 0;
        for (Line& line : lines)
            height += measure(line);
        for (Line line : repeated)
            height += measure(line);
        const double page = bottom_ - kMargin;
        if (y_ + height > bottom_ && height <= page && y_ > kMargin)
            new_page();
        for (const Line& line : repeated)
            place(line);
        for (Line& line : lines) {
            if (y_ + line.height > bottom_) {
                new_page();
                for (const Line& heading : repeated)
                    place(heading);
            }
            place(std::move(line));
        }
        y_ += kBlockGap;
    }

    void new_page() {
        pages_.emplace_back();
        y_ = kMargin;
    }

    void draw() {
        QPainter painter;
        if (!painter.begin(&writer_))
            throw ExportError("Impossible de commencer le dessin du PDF.");
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            if (p > 0 && !writer_.newPage())
                throw ExportError("Impossible d'ajouter une page au PDF.");
            QPainterPath borders;
            drawn_font_ = nullptr;
            for (const Placed& placed : pages_[p])
                draw_line(painter, placed, borders);
            painter.setPen(QPen(qcolor(C_BORDER), kBorderWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(borders);
            painter.setFont(face(kFooterFont));
            painter.setPen(qcolor(kFooterFont.color));
            painter.drawText(
                QRectF(kMargin, bottom_, writer_.width() - 2 * kMargin, kLineHeight),
                Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("%1 \u2014 page %2 / %3").arg(title_).arg(p + 1).arg(pages_.size()));
        }
        if (!painter.end())
            throw ExportError("Impossible de terminer le PDF.");
    }

private:
    // A line where the layout put it, with the columns it was measured in.
    struct Placed {
        double y;
        std::size_t widths;
        Line line;
    };

    const QFont& face(const Font& style) {
        const auto found = fonts_.find(style);
        if (found != fonts_.end())
            return found->second;
        QFont font(family_);
        font.setPointSizeF(style.size);
        font.setBold(style.bold);
        font.setItalic(style.italic);
        // As in the bordereau: unhinted advances at 72 dpi, and one glyph per character so
        // that the text copies out of the PDF as it was written.
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setStyleStrategy(QFont::PreferNoShaping);
        return fonts_.emplace(style, font).first->second;
    }

    // The width of `count` columns from `first` among the columns set by `set`.
    // Measured on the PDF device, as drawn; made once per font, as a font is.
    const QFontMetricsF& metrics_of(const Font& style) {
        const auto found = metrics_.find(style);
        if (found != metrics_.end())
            return found->second;
        return metrics_.emplace(style, QFontMetricsF(face(style), &writer_)).first->second;
    }

    double span_width(std::size_t set, std::size_t first, std::size_t count) const {
        const std::vector<double>& widths = width_sets_[set];
        double width = 0;
        for (std::size_t c = first; c < first + count && c < widths.size(); ++c)
            width += widths[c];
        return width;
    }

    // The line's height: one text line, or as many as its tallest wrapped cell needs.
    double measure(Line& line) {
        std::size_t column = 0;
        for (Cell& cell : line.cells) {
            const double width =
                span_width(width_sets_.size() - 1, column, cell.span) - 2 * kPadding;
            column += cell.span;
            const QFontMetricsF& metrics = metrics_of(*cell.font);
            if (cell.text.isEmpty() || metrics.horizontalAdvance(cell.text) <= width)
                continue;
            cell.wraps = true;
            const QRectF needed = metrics.boundingRect(
                QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, cell.text);
            line.height = std::max(line.height, needed.height() + 2 * kPadding);
        }
        return line.height;
    }

    void place(Line line) {
        if (pages_.empty())
            new_page();
        const double height = line.height;
        pages_.back().push_back({y_, width_sets_.size() - 1, std::move(line)});
        y_ += height;
    }

    void draw_line(QPainter& painter, const Placed& placed, QPainterPath& borders) {
        double x = kMargin;
        std::size_t column = 0;
        for (const Cell& cell : placed.line.cells) {
            const QRectF rect(x, placed.y, span_width(placed.widths, column, cell.span),
                              placed.line.height);
            if (cell.fill)
                painter.fillRect(rect, qcolor(*cell.fill));
            borders.addRect(rect);
            if (!cell.text.isEmpty()) {
                if (cell.font != drawn_font_) {
                    painter.setFont(face(*cell.font));
                    painter.setPen(qcolor(cell.font->color));
                    drawn_font_ = cell.font;
                }
                const Qt::Alignment align = cell.align | Qt::AlignVCenter;
                const unsigned flags = cell.wraps
                                           ? align.toInt() | Qt::TextWordWrap | Qt::TextWrapAnywhere
                                           : align.toInt();
                painter.drawText(rect.adjusted(kPadding, 0, -kPadding, 0), static_cast<int>(flags),
                                 cell.text);
            }
            x += rect.width();
            column += cell.span;
        }
    }

    QPdfWriter& writer_;
    QString family_;
    QString title_;
    double bottom_;
    double y_ = kMargin;
    std::vector<std::vector<double>> width_sets_;
    std::vector<std::vector<Placed>> pages_;
    std::map<Font, QFont> fonts_;
    std::map<Font, QFontMetricsF> metrics_;
    const Font* drawn_font_ = nullptr; // the painter's font and pen, while a page is drawn
};

Line headings(std::span<const BuildUpColumn> columns) {
    Line line;
    for (const BuildUpColumn& column : columns)
        line.cells.push_back({qtext(column.heading), &kLabelFont, C_SUBHDR_BG, Qt::AlignHCenter});
    return line;
}

Line block_line(const BlockLine& line) {
    switch (line.kind) {
    case BlockLineKind::Nature:
        return {{{qtext(line.label), &kBoldFont, C_ROW_ODD, Qt::AlignLeft, 6}}};
    case BlockLineKind::Resource:
        return {{{qtext(line.label), &kTextFont, std::nullopt, Qt::AlignLeft},
                 {qtext(line.unite), &kTextFont, std::nullopt, Qt::AlignHCenter},
                 {qtext(printed_quantity(line.quantite, Figures::French)), &kTextFont, std::nullopt,
                  Qt::AlignRight},
                 {qtext(printed_decimal(line.perte * 100, 2)).replace(u'.', u',') + " %",
                  &kTextFont, std::nullopt, Qt::AlignRight},
                 {line.prix ? figures(*line.prix) : qtext(kNoFigure), &kTextFont, std::nullopt,
                  Qt::AlignRight},
                 {figures(*line.value), &kTextFont, std::nullopt, Qt::AlignRight}}};
    case BlockLineKind::Words:
        return {{{qtext(line.label), &kWordsFont, std::nullopt, Qt::AlignLeft, 6}}};
    case BlockLineKind::Subtotal:
    case BlockLineKind::DebourseSec:
    case BlockLineKind::Coefficient:
    case BlockLineKind::Price:
        break;
    }
    const bool price = line.kind == BlockLineKind::Price;
    const Font* font = price ? &kPriceFont : &kBoldFont;
    const std::optional<Rgb> fill = price ? C_TOTAL_BG
                                    : line.kind == BlockLineKind::Subtotal
                                        ? std::nullopt
                                        : std::optional(C_TVA_BG);
    const QString value = line.kind == BlockLineKind::Coefficient
                              ? qtext(coefficient_text(*line.value))
                              : figures(*line.value);
    return {
        {{qtext(line.label), font, fill, Qt::AlignRight, 5}, {value, font, fill, Qt::AlignRight}}};
}

Line summary_line(const SummaryLine& line) {
    Line out{{{qtext(line.numero), &kTextFont, std::nullopt, Qt::AlignHCenter},
              {qtext(line.designation), &kTextFont, std::nullopt, Qt::AlignLeft},
              {qtext(line.unite), &kTextFont, std::nullopt, Qt::AlignHCenter}}};
    if (!line.figures) {
        for (int c = 0; c < 4; ++c)
            out.cells.push_back({qtext(kNoFigure), &kTextFont, std::nullopt, Qt::AlignHCenter});
        return out;
    }
    const BuildUpFigures& figured = *line.figures;
    out.cells.push_back({figures(figured.debourse_sec), &kTextFont, std::nullopt, Qt::AlignRight});
    out.cells.push_back(
        {qtext(coefficient_text(figured.k)), &kTextFont, std::nullopt, Qt::AlignRight});
    out.cells.push_back({figures(figured.prix_derive), &kTextFont, std::nullopt, Qt::AlignRight});
    out.cells.push_back(
        {qtext(printed_decimal(figured.labour_share * 100, 1)).replace(u'.', u',') + " %",
         &kTextFont, std::nullopt, Qt::AlignRight});
    return out;
}

void lay_out(BuildUpPdf& pdf, const BuildUpSheet& sheet) {
    pdf.columns(kBlockColumns);
    std::vector<Line> front{
        {{{qtext(kBuildUpTitle), &kTitleFont, C_HEADER_BG, Qt::AlignHCenter, 6}}, kTitleHeight}};
    for (const auto& [label, value] : sheet.information)
        front.push_back({{{qtext(label), &kLabelFont, C_SUBHDR_BG, Qt::AlignLeft},
                          {qtext(value), &kInformationValueFont, C_SUBHDR_BG, Qt::AlignLeft, 5}}});
    pdf.group(std::move(front));
    for (const BuildUpBlock& block : sheet.blocks) {
        QString heading = QStringLiteral("N° ") + qtext(block.numero) + QStringLiteral(" \u2014 ") +
                          qtext(block.designation);
        if (!block.unite.empty())
            heading += QStringLiteral(" (") + qtext(block.unite) + ')';
        std::vector<Line> lines{{{{heading, &kBlockFont, C_HEADER_BG, Qt::AlignLeft, 6}}},
                                headings(kBlockColumns)};
        for (const BlockLine& line : block.lines)
            lines.push_back(block_line(line));
        pdf.group(std::move(lines));
    }
    pdf.new_page();
    pdf.columns(kSummaryColumns);
    pdf.group({{{{qtext(kBuildUpSummaryTitle), &kRecapFont, C_SUBHDR_BG, Qt::AlignHCenter, 7}}}});
    std::vector<Line> rows;
    rows.reserve(sheet.summary.size());
    for (const SummaryLine& line : sheet.summary)
        rows.push_back(summary_line(line));
    pdf.group(std::move(rows), {headings(kSummaryColumns)});
}

} // namespace

void generate_build_up_pdf(const std::filesystem::path& path, const Project& project) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw ExportError("Le PDF ne peut être créé sans l'application graphique, qui fournit "
                          "ses polices.");
    const BuildUpSheet sheet = prepare_build_up_sheet(project);
    try {
        AtomicFile file(path);
        QFile device;
        if (!device.open(file.descriptor(), QIODevice::WriteOnly))
            throw ExportError("Impossible d'écrire le fichier " + quoted_path(path) + ".");
        {
            QPdfWriter writer(&device);
            writer.setResolution(kPointsPerInch);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                             QMarginsF(0, 0, 0, 0)));
            writer.setTitle(qtext(kBuildUpTitle));
            writer.setCreator(QStringLiteral("Bordereau"));
            BuildUpPdf pdf(writer, kBuildUpTitle);
            lay_out(pdf, sheet);
            pdf.draw();
        }
        if (!device.flush() || device.error() != QFileDevice::NoError)
            throw ExportError("Impossible d'écrire le fichier " + quoted_path(path) + ".");
        device.close();
        file.commit();
    } catch (const ProjectError& error) {
        throw ExportError(error.what());
    }
}

} // namespace bordereau
