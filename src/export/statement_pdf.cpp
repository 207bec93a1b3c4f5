#include "export/statement_pdf.h"

#include "export/bordereau_look.h"
#include "export/export_error.h"
#include "export/pdf_text.h"
#include "model/atomic_file.h"
#include "model/printed_number.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <map>
#include <memory>
#include <numeric>

namespace bordereau {

namespace {

constexpr int kPointsPerInch = 72;
constexpr double kMargin = 28;
constexpr double kPadding = 3;
constexpr double kFooterRoom = 20;
constexpr Rgb kOverRunFill = 0xFDE68A;

QFont make_font(const Font& style) {
    QFont font(pdf_font_family());
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// A font and its metrics on the PDF device, made once per look: thousands of cells share a few.
struct Face {
    QFont font;
    QFontMetricsF metrics;
};

Qt::Alignment qalign(FieldAlign align) {
    switch (align) {
    case FieldAlign::Left:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case FieldAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case FieldAlign::Right:
        break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// A cell as the PDF prints it: French figures, percentages with their sign.
QString cell_text(const StatementCell& cell, const StatementColumn& column) {
    if (!cell.number)
        return qtext(cell.text);
    if (cell.percent || column.format == CellFormat::Percent)
        return qtext(grouped_figures(printed_decimal(*cell.number * 100, 2), Figures::French) +
                     "\u00A0%");
    if (column.format == CellFormat::Money)
        return qtext(printed_amount(*cell.number, Figures::French));
    return qtext(printed_quantity(*cell.number, Figures::French));
}

class StatementPainter {
public:
    StatementPainter(QPdfWriter& writer, const StatementSheet& data)
        : writer_(writer), data_(data), painter_(&writer) {
        const double page = writer.width() - 2 * kMargin;
        const double total = std::accumulate(
            data.columns.begin(), data.columns.end(), 0.0,
            [](double sum, const StatementColumn& column) { return sum + column.width; });
        double x = kMargin;
        for (const StatementColumn& column : data.columns) {
            left_.push_back(x);
            width_.push_back(page * column.width / total);
            x += width_.back();
        }
        bottom_ = writer.height() - kMargin - kFooterRoom;
    }

    void draw() {
        if (!painter_.isActive())
            throw ExportError("Impossible de commencer le PDF.");
        band(qtext(data_.title), kTitleFont, C_HEADER_BG, kTitleHeight);
        band(qtext(data_.subtitle), kRecapFont, C_SUBHDR_BG, kHeadingHeight);
        for (const std::string& line : data_.information)
            band(qtext(line), kInformationValueFont, C_ROW_EVEN, kInformationHeight);
        y_ += kPadding * 2;
        headings();
        std::size_t stripe = 0;
        for (const StatementLine& line : data_.lines)
            draw_line(line, line.kind == StatementLineKind::Row ? ++stripe : 0);
        y_ += kPadding * 2;
        for (const RecapLine& line : data_.recap)
            recap(line);
        if (!data_.words.empty())
            band(qtext(data_.words), kCellFont, C_ROW_EVEN, kInformationHeight);
        footer();
        if (!painter_.end())
            throw ExportError("Impossible de terminer le PDF.");
    }

private:
    const Face& face(const Font& style) {
        std::unique_ptr<Face>& made = faces_[style];
        if (!made) {
            QFont font = make_font(style);
            made = std::make_unique<Face>(Face{font, QFontMetricsF(font, &writer_)});
        }
        return *made;
    }

    void use_font(const Font& style) {
        if (!current_ || *current_ != style) {
            painter_.setFont(face(style).font);
            current_ = style;
        }
    }

    // The height of `text` wrapped in a cell `width` wide; one line needs no layout.
    double text_height(const QString& text, const Font& font, double width) {
        const Face& shown = face(font);
        const double room = width - 2 * kPadding;
        if (!text.contains(u'\n') && shown.metrics.horizontalAdvance(text) <= room)
            return shown.metrics.lineSpacing();
        use_font(font);
        return painter_.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, text).height();
    }

    void make_room(double height, bool repeat_headings) {
        if (y_ + height <= bottom_)
            return;
        footer();
        writer_.newPage();
        ++page_;
        y_ = kMargin;
        if (repeat_headings)
            headings();
    }

    void cell(const QRectF& rect, const QString& text, const Font& font, Rgb fill,
              Qt::Alignment align) {
        painter_.fillRect(rect, qcolor(fill));
        painter_.setPen(QPen(qcolor(C_BORDER), 0.75));
        painter_.drawRect(rect);
        use_font(font);
        painter_.setPen(qcolor(font.color));
        painter_.drawText(rect.adjusted(kPadding, 0, -kPadding, 0),
                          static_cast<int>(align | Qt::TextWordWrap), text);
    }

    void band(const QString& text, const Font& font, Rgb fill, double height) {
        const double width = left_.back() + width_.back() - kMargin;
        const double needed = std::max(height, text_height(text, font, width) + 2 * kPadding);
        make_room(needed, false);
        cell(QRectF(kMargin, y_, width, needed), text, font, fill,
             Qt::AlignLeft | Qt::AlignVCenter);
        y_ += needed;
    }

    void headings() {
        double height = kHeadingHeight;
        for (std::size_t col = 0; col < data_.columns.size(); ++col)
            height = std::max(
                height, text_height(qtext(data_.columns[col].heading), kHeadingFont, width_[col]) +
                            2 * kPadding);
        for (std::size_t col = 0; col < data_.columns.size(); ++col)
            cell(QRectF(left_[col], y_, width_[col], height), qtext(data_.columns[col].heading),
                 kHeadingFont, C_HEADER_BG, Qt::AlignCenter);
        y_ += height;
    }

    void draw_line(const StatementLine& line, std::size_t stripe) {
        const bool row = line.kind == StatementLineKind::Row;
        const bool lot =
            line.kind == StatementLineKind::Lot || line.kind == StatementLineKind::LotSubtotal;
        const Font font =
            row ? kCellFont : section_look(lot ? RowKind::Lot : RowKind::Chapter).font;
        Rgb fill = row ? stripe_color(stripe) : (lot ? C_SUBHDR_BG : C_ROW_EVEN);
        if (line.over_run)
            fill = kOverRunFill;
        std::vector<QString> texts;
        double height = kPriceRowHeight;
        for (std::size_t col = 0; col < data_.columns.size(); ++col) {
            texts.push_back(cell_text(line.cells[col], data_.columns[col]));
            if (!line.cells[col].number && !texts.back().isEmpty())
                height =
                    std::max(height, text_height(texts.back(), font, width_[col]) + 2 * kPadding);
        }
        make_room(height, true);
        for (std::size_t col = 0; col < data_.columns.size(); ++col)
            cell(QRectF(left_[col], y_, width_[col], height), texts[col], font, fill,
                 qalign(data_.columns[col].align));
        y_ += height;
    }

    void recap(const RecapLine& line) {
        make_room(kTotalHeight, false);
        const Font font = line.total ? Font{true, 11, C_TTC_FG, false} : kCellFont;
        const Rgb fill = line.total ? C_TTC_BG : C_ROW_ODD;
        // The label over the amounts' columns before the last two, the amount over those two.
        const std::size_t last = data_.columns.size() - 1;
        const double right = left_[last] + width_[last];
        cell(QRectF(left_[last - 4], y_, left_[last - 1] - left_[last - 4], kTotalHeight),
             qtext(line.label), font, fill, Qt::AlignRight | Qt::AlignVCenter);
        cell(QRectF(left_[last - 1], y_, right - left_[last - 1], kTotalHeight),
             qtext(printed_amount(line.amount, Figures::French) + " " + data_.currency), font, fill,
             Qt::AlignRight | Qt::AlignVCenter);
        y_ += kTotalHeight;
    }

    void footer() {
        use_font(kFooterFont);
        painter_.setPen(qcolor(kFooterFont.color));
        painter_.drawText(QRectF(kMargin, writer_.height() - kMargin - kFooterHeight,
                                 left_.back() + width_.back() - kMargin, kFooterHeight),
                          Qt::AlignRight | Qt::AlignVCenter,
                          qtext(data_.subtitle + " — page " + std::to_string(page_)));
    }

    QPdfWriter& writer_;
    const StatementSheet& data_;
    QPainter painter_;
    std::vector<double> left_;
    std::vector<double> width_;
    double bottom_ = 0;
    double y_ = kMargin;
    int page_ = 1;
    std::map<Font, std::unique_ptr<Face>> faces_;
    std::optional<Font> current_;
};

} // namespace

void generate_statement_pdf(const std::filesystem::path& path, const Project& project,
                            StatementDocument document, std::size_t n) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw ExportError("Le PDF ne peut être créé sans l'application graphique, qui fournit "
                          "ses polices.");
    const StatementSheet data = statement_sheet(project, document, n);
    try {
        AtomicFile file(path);
        {
            QPdfWriter writer(QString::fromStdString(file.temp_path().string()));
            writer.setResolution(kPointsPerInch);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                             QMarginsF(0, 0, 0, 0)));
            writer.setTitle(qtext(data.title + " — " + data.subtitle));
            writer.setCreator(QStringLiteral("Bordereau"));
            StatementPainter(writer, data).draw();
        }
        file.commit();
    } catch (const ProjectError& error) {
        throw ExportError(error.what());
    }
}

} // namespace bordereau
