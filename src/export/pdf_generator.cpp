#include "export/pdf_generator.h"

#include "export/bordereau_data.h"
#include "export/bordereau_look.h"
#include "export/document_limits.h"
#include "export/export_error.h"
#include "export/pdf_text.h"
#include "model/amount_words.h"
#include "model/atomic_file.h"
#include "model/number.h"
#include "model/price_row.h"
#include "model/price_words.h"
#include "model/printed_number.h"
#include "model/totals.h"
#include "json/errors.h"
#include "json/system_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bordereau {

namespace {

// At 72 dots per inch one painter unit is one PDF point, the unit of the workbook's heights.
constexpr int kPointsPerInch = 72;
constexpr double kMargin = 28;
constexpr double kGapHeight = 15;
constexpr double kCarryHeight = 20;
constexpr double kPageNumberHeight = 16;
constexpr double kCellPadding = 4;
constexpr double kRowPadding = 3;
constexpr double kBorderWidth = 0.75;
// Header values and the footer come from the file and may run to thousands of characters;
// past this many lines they are cut, so that the first page always has room for rows.
constexpr int kMaxHeaderLines = 4;
constexpr std::size_t kDesignationColumn = 1;
// The index of a column a table does not have.
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
// What the designation keeps of its share when the amounts take room from it.
constexpr double kDesignationFloor = 0.4;
// Amounts shrink no further than this share of their font size; past it they wrap.
constexpr double kSmallestScale = 0.6;

// The PDF goes straight into the atomic file's temporary, so that memory does not grow with
// the document; Qt's engine writes small pieces, gathered here into large writes. The engine
// does not check its writes, so the first failure is kept for the caller to report.
class DescriptorDevice : public QIODevice {
public:
    explicit DescriptorDevice(int descriptor) : descriptor_(descriptor) {}
    ~DescriptorDevice() override { DescriptorDevice::close(); }

    void close() override {
        if (isOpen()) {
            flush_pending();
            QIODevice::close();
        }
    }
    bool isSequential() const override { return true; }
    /// The errno of the first failed write, 0 when none failed.
    int error() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (error_ != 0) {
            return -1;
        }
        pending_.append(data, static_cast<std::size_t>(size));
        if (pending_.size() >= kChunk) {
            flush_pending();
        }
        return size;
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;

    void flush_pending() {
        if (error_ == 0) {
            error_ = write_all(descriptor_, pending_);
        }
        pending_.clear();
    }

    int descriptor_;
    std::string pending_;
    int error_ = 0;
};

constexpr std::string_view kCarriedOutLabel = "À reporter";
constexpr Font kChapterFont = section_look(RowKind::Chapter).font;
constexpr std::string_view kCarriedInLabel = "Report";
constexpr char16_t kEllipsis = u'\u2026';

// A font with the metrics measured on the PDF device, so that measuring and drawing agree.
struct Face {
    Face(const QString& family, const Font& style, QPaintDevice* device, double scale = 1.0)
        : font(make_font(family, style, scale)), metrics(font, device), color(qcolor(style.color)),
          line_height(metrics.lineSpacing()) {}

    static QFont make_font(const QString& family, const Font& style, double scale) {
        QFont font(family);
        font.setPointSizeF(style.size * scale);
        font.setBold(style.bold);
        font.setItalic(style.italic);
        // Hinted advances are rounded to whole points at 72 dpi and would misplace the text.
        font.setHintingPreference(QFont::PreferNoHinting);
        // Without shaping, Latin text keeps one glyph per character: Carlito's "ti" and "fi"
        // ligatures would otherwise copy out of the PDF as nothing.
        font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }

    QFont font;
    QFontMetricsF metrics;
    QColor color;
    double line_height;
};

bool has_line_break(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

// The lines that `width` holds: cut at line breaks, then between words, then inside a word
// longer than the line. Every character of the text is on one of them.
QStringList wrap(const QString& text, const Face& face, double width, QPaintDevice* device) {
    if (text.isEmpty()) {
        return {};
    }
    if (!has_line_break(text) && face.metrics.horizontalAdvance(text) <= width) {
        return {text};
    }
    QString prepared = text;
    prepared.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    prepared.replace(u'\r', QChar::LineSeparator);
    prepared.replace(u'\n', QChar::LineSeparator);
    prepared.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    QTextLayout layout(prepared, face.font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = prepared.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back() == u' ')) {
            piece.chop(1);
        }
        lines.push_back(piece);
    }
    layout.endLayout();
    return lines;
}

// At most `max_lines` of the wrapped text, the last one ending in an ellipsis when cut.
QStringList wrap_capped(const QString& text, const Face& face, double width, int max_lines,
                        QPaintDevice* device) {
    QStringList lines = wrap(text, face, width, device);
    if (lines.size() > max_lines) {
        lines.resize(max_lines);
        QString& last = lines.back();
        while (!last.isEmpty() && face.metrics.horizontalAdvance(last + kEllipsis) > width) {
            last.chop(1);
        }
        last += kEllipsis;
    }
    return lines;
}

double lines_height(qsizetype lines, const Face& face, double least) {
    return std::max(least, static_cast<double>(lines) * face.line_height + 2 * kRowPadding);
}

// A price row's six cells, each cut into lines.
using RowCells = std::vector<QStringList>;

// What a piece of the document shows: a price row, a section's title band or subtotal line,
// or the récapitulatif's heading or one of its lots.
enum class PieceKind : unsigned char { Price, Title, Subtotal, RecapHeading, RecapLot };

// The label (over the first columns, or over B:F for a title) and the amount of a line that
// is not a price row, each cut into lines.
struct BandCells {
    QStringList label;
    QStringList amount;
};

// A row or line, or the part of it that one page holds, when it is taller than a page.
struct Piece {
    PieceKind kind;
    std::size_t row;
    qsizetype first_line;
    qsizetype line_count;
    double height;
};

struct Page {
    std::size_t first_piece = 0;
    std::size_t end_piece = 0;
    std::optional<double> carried_in;  // "Report", at the top
    std::optional<double> carried_out; // "À reporter", at the bottom
    bool ends_document = false;        // the totals, the arrêté, the signature and the footer
};

struct Column {
    double x;
    double width;
};

class PdfBordereau {
public:
    PdfBordereau(const Project& project, const BordereauData& data,
                 std::optional<std::string> arrete, QPdfWriter& writer)
        : project_(project), data_(data), arrete_(std::move(arrete)), writer_(writer),
          family_(pdf_font_family()), title_(family_, kTitleFont, &writer),
          label_(family_, kInformationLabelFont, &writer),
          value_(family_, kInformationValueFont, &writer), heading_(family_, kHeadingFont, &writer),
          cell_(family_, kCellFont, &writer),
          lot_(family_, section_look(RowKind::Lot).font, &writer),
          chapter_(family_, kChapterFont, &writer), recap_(family_, kRecapFont, &writer),
          footer_(family_, kFooterFont, &writer), signature_(family_, kSignatureFont, &writer),
          signatory_(family_, kSignatoryFont, &writer),
          signature_note_(family_, kSignatureNoteFont, &writer), page_width_(writer.width()),
          page_height_(writer.height()), bottom_(page_height_ - kMargin - kPageNumberHeight),
          n_(data.columns.size()), columns_(n_),
          price_col_(data.column(ColumnRole::UnitPrice).value_or(kNoColumn)),
          amount_col_(data.column(ColumnRole::Amount).value_or(kNoColumn)),
          carrying_(data.amounts()) {
        const double content = page_width_ - 2 * kMargin;
        double shares = 0;
        for (const ColumnLook& column : data.columns) {
            shares += column.width;
        }
        std::vector<double> widths(n_);
        for (std::size_t c = 0; c < n_; ++c) {
            widths[c] = content * data.columns[c].width / shares;
        }
        place_columns(widths);
        currency_ = qtext(project.currency);
        fit_amounts();
        for (const auto& [label, value] : data.information) {
            information_.push_back(wrap_capped(qtext(value), value_,
                                               span(2, n_).width - 2 * kCellPadding,
                                               kMaxHeaderLines, &writer));
        }
        heading_lines_ = 1;
        for (std::size_t c = 0; c < n_; ++c) {
            headings_.push_back(wrap(qtext(data.columns[c].heading), heading_,
                                     columns_[c].width - 2 * kCellPadding, &writer));
            heading_lines_ = std::max(heading_lines_, headings_.back().size());
        }
        footer_lines_ = wrap_capped(qtext(footer_text(project.date, project.project_name)), footer_,
                                    span(0, n_).width - 2 * kCellPadding, kMaxHeaderLines, &writer);
        if (arrete_) {
            arrete_lines_ =
                wrap(qtext(*arrete_), value_, span(0, n_).width - 2 * kCellPadding, &writer);
        }
        if (!data.signature_line.empty()) {
            signature_lines_ = wrap(qtext(data.signature_line), signature_,
                                    span(0, n_ / 2).width - 2 * kCellPadding, &writer);
        }
    }

    void lay_out();
    void draw();

private:
    bool centimes() const { return project_.options.arrondi_centime; }

    Column span(std::size_t first, std::size_t end) const {
        return Column{columns_[first].x,
                      columns_[end - 1].x + columns_[end - 1].width - columns_[first].x};
    }
    QString money(double value) const {
        const QString figures = qtext(printed_amount(value, Figures::French));
        return currency_.isEmpty() ? figures : figures + u' ' + currency_;
    }
    // The widest of the figures of `range` in `style`, padding included.
    double widest(const FigureRange& range, const Font& style, double scale = 1.0) const {
        const Face face(family_, style, &writer_, scale);
        return std::max(face.metrics.horizontalAdvance(money(range.low)),
                        face.metrics.horizontalAdvance(money(range.high))) +
               2 * kCellPadding;
    }
    double widest_amount(double scale) const;
    void fit_amounts();
    void place_columns(const std::vector<double>& widths);
    // The font of a figure in the price or amount column, shrunk to fit when it must be.
    Face amount_face(const Font& style, std::size_t column) const {
        return Face(family_, style, &writer_, column == price_col_ ? price_scale_ : amount_scale_);
    }
    RowCells row_cells(std::size_t i) const;
    const Face& cell_face(std::size_t column) const {
        return column == price_col_ ? *price_cell_ : column == amount_col_ ? *amount_cell_ : cell_;
    }
    const Font& band_style(const Piece& piece) const {
        return piece.kind == PieceKind::Title || piece.kind == PieceKind::Subtotal
                   ? (project_.rows.kind(piece.row) == RowKind::Lot ? kRecapFont : kChapterFont)
                   : kRecapFont;
    }
    const Face& band_face(const Piece& piece) const {
        return piece.kind == PieceKind::Title || piece.kind == PieceKind::Subtotal
                   ? (project_.rows.kind(piece.row) == RowKind::Lot ? lot_ : chapter_)
                   : recap_;
    }
    BandCells band_cells(PieceKind kind, std::size_t row) const;
    double information_height(std::size_t i) const {
        return lines_height(information_[i].size(), value_, kInformationHeight);
    }
    double end_height() const;
    double heading_height() const {
        return lines_height(static_cast<qsizetype>(heading_lines_), heading_, kHeadingHeight);
    }
    double signature_height() const;
    std::size_t pieces_kept_with_end() const;
    std::size_t trailing_titles(std::size_t first) const;
    void break_page(std::optional<double> carried);
    void break_page_keeping_titles(std::optional<double> carried);
    void place(PieceKind kind, std::size_t row, qsizetype lines, const Face& face, double least,
               bool last, double amount);
    void place_band(PieceKind kind, std::size_t row, bool last);
    void place_price_row(std::size_t i, bool last);

    void fill(const QRectF& rect, Rgb background, bool bordered);
    void stroke_borders();
    void draw_lines(const QStringList& lines, qsizetype first, qsizetype count, const Face& face,
                    const QRectF& rect, Qt::Alignment horizontal);
    void draw_text(const QString& text, const Face& face, const QRectF& rect,
                   Qt::Alignment horizontal);
    double draw_header(double y);
    double draw_headings(double y);
    double draw_carry(double y, std::string_view label, double amount);
    double draw_label_and_amount(double y, double height, const QString& label, double amount,
                                 const Font& style, Rgb background);
    double draw_piece(double y, const Piece& piece, const RowCells& cells);
    double draw_band(double y, const Piece& piece, const BandCells& cells);
    void draw_end(double y);
    double draw_signature(double y);
    void draw_page_number(std::size_t page);

    const Project& project_;
    const BordereauData& data_;
    std::optional<std::string> arrete_;
    QPdfWriter& writer_;
    QPainter painter_;
    QString family_;
    Face title_, label_, value_, heading_, cell_, lot_, chapter_, recap_, footer_;
    Face signature_, signatory_, signature_note_;
    double page_width_, page_height_, bottom_;
    std::size_t n_; // the table's columns
    std::vector<Column> columns_;
    // The columns of the unit price and of the amount, kNoColumn when the table has none.
    std::size_t price_col_, amount_col_;
    double price_scale_ = 1.0;
    double amount_scale_ = 1.0;
    std::optional<Face> price_cell_, amount_cell_;
    QString currency_;
    std::vector<QStringList> information_;
    std::vector<QStringList> headings_;
    qsizetype heading_lines_ = 1;
    QStringList footer_lines_;
    QStringList arrete_lines_;
    QStringList signature_lines_;
    std::vector<Piece> pieces_;
    std::vector<Page> pages_;
    // While laying out: the top of the next piece, the Total HT of the price rows placed, the
    // top of a page after the first, and whether page breaks carry that total (not in the
    // récapitulatif).
    double y_ = 0.0;
    double running_ = 0.0;
    double next_top_ = 0.0;
    bool carrying_;
    std::vector<QLineF> borders_;
};

void PdfBordereau::place_columns(const std::vector<double>& widths) {
    double x = kMargin;
    for (std::size_t c = 0; c < n_; ++c) {
        columns_[c] = Column{x, widths[c]};
        x += widths[c];
    }
}

// The amount column holds the rows' amounts, the bold subtotals and totals, and the carried
// totals in the labels' font.
double PdfBordereau::widest_amount(double scale) const {
    return std::max({widest(data_.row_amounts, kCellFont, scale),
                     widest(data_.band_amounts, kRecapFont, scale),
                     widest(data_.carried, kInformationLabelFont, scale)});
}

// Every figure is drawn whole: the price and amount columns first take the room they need
// from the designation, down to a floor; then their font shrinks, down to a floor; only then
// do their figures wrap.
void PdfBordereau::fit_amounts() {
    std::vector<double> widths(n_);
    for (std::size_t c = 0; c < n_; ++c) {
        widths[c] = columns_[c].width;
    }
    const bool amounts = amount_col_ != kNoColumn;
    const double price_need = widest(data_.unit_prices, kCellFont);
    const double amount_need = amounts ? widest_amount(1.0) : 0.0;
    const double price_short = std::max(0.0, price_need - widths[price_col_]);
    const double amount_short = amounts ? std::max(0.0, amount_need - widths[amount_col_]) : 0.0;
    const double short_total = price_short + amount_short;
    if (short_total > 0) {
        const double taken =
            std::min(short_total, widths[kDesignationColumn] * (1 - kDesignationFloor));
        widths[price_col_] += price_short * taken / short_total;
        if (amounts) {
            widths[amount_col_] += amount_short * taken / short_total;
        }
        widths[kDesignationColumn] -= taken;
        place_columns(widths);
    }
    const auto scale = [](double width, double need) {
        const double text = need - 2 * kCellPadding;
        return text <= 0 ? 1.0 : std::clamp((width - 2 * kCellPadding) / text, kSmallestScale, 1.0);
    };
    price_scale_ = scale(widths[price_col_], price_need);
    amount_scale_ = amounts ? scale(widths[amount_col_], amount_need) : 1.0;
    price_cell_.emplace(family_, kCellFont, &writer_, price_scale_);
    amount_cell_.emplace(family_, kCellFont, &writer_, amount_scale_);
}

RowCells PdfBordereau::row_cells(std::size_t i) const {
    const JsonValue row = project_.rows[i];
    const PricedRow priced = priced_row(project_.rows, i, row);
    const double unit_price = centimes() ? round_to_centime(priced.unit_price) : priced.unit_price;
    std::vector<QString> texts(n_);
    for (std::size_t c = 0; c < n_; ++c) {
        switch (data_.columns[c].role) {
        case ColumnRole::Number:
            texts[c] = data_.numbered ? qtext(row_number(project_.rows, i))
                                      : QString::number(data_.outline.number(i));
            break;
        case ColumnRole::Designation:
            texts[c] = qtext(ShownMember(row, kDesignation).text());
            break;
        case ColumnRole::Unit:
            texts[c] = qtext(ShownMember(row, kUnite).text());
            break;
        case ColumnRole::Quantity:
            texts[c] = qtext(printed_quantity(priced.quantity, Figures::French));
            break;
        case ColumnRole::PriceWords:
            texts[c] = priced.mention.empty()
                           ? qtext(unit_price_in_words(ShownMember(row, kUnite).text(), unit_price,
                                                       project_.currency))
                           : qtext(priced.mention);
            break;
        case ColumnRole::UnitPrice:
            texts[c] = priced.mention.empty() ? money(unit_price) : qtext(priced.mention);
            break;
        case ColumnRole::Amount:
            texts[c] = priced.mention.empty()
                           ? money(counted_amount(RowAmount{priced.quantity, priced.unit_price},
                                                  centimes()))
                           : qtext(priced.mention);
            break;
        }
    }
    RowCells cells(n_);
    for (std::size_t c = 0; c < n_; ++c) {
        cells[c] = wrap(texts[c], cell_face(c), columns_[c].width - 2 * kCellPadding, &writer_);
    }
    return cells;
}

double PdfBordereau::end_height() const {
    double height =
        data_.amounts()
            ? kGapHeight + static_cast<double>(3 + data_.adjustments.size()) * kTotalHeight
            : 0.0;
    if (arrete_) {
        height += kGapHeight + lines_height(arrete_lines_.size(), value_, kInformationHeight);
    }
    height += signature_height();
    return height + 2 * kGapHeight + lines_height(footer_lines_.size(), footer_, kFooterHeight);
}

// The pieces of the last row and of the titles just above it, when they can open the next
// page with the end of the document and leave some row on this one; else none.
std::size_t PdfBordereau::pieces_kept_with_end() const {
    const std::size_t first_on_page = pages_.back().first_piece;
    if (pieces_.size() <= first_on_page) {
        return 0;
    }
    const Piece& last = pieces_.back();
    std::size_t first = pieces_.size() - 1;
    while (first > first_on_page && pieces_[first - 1].kind == last.kind &&
           pieces_[first - 1].row == last.row) {
        --first;
    }
    first -= trailing_titles(first);
    double height = 0.0;
    for (std::size_t k = first; k < pieces_.size(); ++k) {
        height += pieces_[k].height;
    }
    const double carry = carrying_ ? kCarryHeight : 0.0;
    const bool room = kMargin + heading_height() + carry + height + end_height() <= bottom_;
    return first > first_on_page && room ? pieces_.size() - first : 0;
}

// How many titles end the pieces before `end` on the current page, when some other piece
// stays before them; 0 when the titles are all the page holds.
std::size_t PdfBordereau::trailing_titles(std::size_t end) const {
    const std::size_t first_on_page = pages_.back().first_piece;
    std::size_t first = end;
    while (first > first_on_page && pieces_[first - 1].kind == PieceKind::Title) {
        --first;
    }
    return first > first_on_page ? end - first : 0;
}

// The gap above the block, its place line (or the bidder's two lines, when taller) and the
// room for the stamp and the signature.
double PdfBordereau::signature_height() const {
    if (signature_lines_.isEmpty()) {
        return 0.0;
    }
    const double place = static_cast<double>(signature_lines_.size()) * signature_.line_height;
    const double bidder = signatory_.line_height + signature_note_.line_height;
    return 2 * kGapHeight + std::max(place, bidder) + kSignatureRoom;
}

void PdfBordereau::break_page(std::optional<double> carried) {
    pages_.back().end_piece = pieces_.size();
    pages_.back().carried_out = carried;
    pages_.push_back(Page{pieces_.size(), pieces_.size(), carried, std::nullopt, false});
}

// A title is never the last line of a page: the titles that end it open the next one, over
// the row they announce.
void PdfBordereau::break_page_keeping_titles(std::optional<double> carried) {
    const std::size_t first = pieces_.size() - trailing_titles(pieces_.size());
    pages_.back().end_piece = first;
    pages_.back().carried_out = carried;
    pages_.push_back(Page{first, first, carried, std::nullopt, false});
    y_ = next_top_;
    for (std::size_t k = first; k < pieces_.size(); ++k) {
        y_ += pieces_[k].height;
    }
}

BandCells PdfBordereau::band_cells(PieceKind kind, std::size_t row) const {
    const Column labels = kind == PieceKind::Title ? span(1, n_) : span(0, n_ - 1);
    const double amount_width = columns_[n_ - 1].width - 2 * kCellPadding;
    const Piece piece{kind, row, 0, 0, 0.0};
    const Face& face = band_face(piece);
    BandCells cells;
    QString label;
    switch (kind) {
    case PieceKind::Title:
    case PieceKind::RecapLot:
        label = qtext(section_title(project_.rows[row]));
        break;
    case PieceKind::Subtotal:
        label = qtext(subtotal_label(section_title(project_.rows[row])));
        break;
    case PieceKind::RecapHeading:
        label = qtext(kRecapLabel);
        break;
    case PieceKind::Price:
        return cells;
    }
    cells.label = wrap(label, face, labels.width - 2 * kCellPadding, &writer_);
    if (kind == PieceKind::Subtotal || kind == PieceKind::RecapLot) {
        cells.amount = wrap(money(data_.outline.subtotal(row)),
                            amount_face(band_style(piece), amount_col_), amount_width, &writer_);
    }
    return cells;
}

// Places a row or line of `lines` lines on the current page, or at the top of the next one
// when it does not fit; one taller than a whole page is cut between two of its lines. Unless
// it is the `last` of the rows, room stays below it for the "À reporter" line. `amount`
// counts in the carried Total HT from its first piece on.
void PdfBordereau::place(PieceKind kind, std::size_t row, qsizetype lines, const Face& face,
                         double least, bool last, double amount) {
    auto carried = [this] { return carrying_ ? std::optional(running_) : std::nullopt; };
    const double height = lines_height(lines, face, least);
    const double carry = last || !carrying_ ? 0.0 : kCarryHeight;
    const bool page_used = pieces_.size() > pages_.back().first_piece;
    if (y_ + height + carry > bottom_ && page_used) {
        break_page_keeping_titles(carried());
    }
    if (y_ + height + carry <= bottom_) {
        pieces_.push_back(Piece{kind, row, 0, lines, height});
        y_ += height;
        running_ += amount;
        return;
    }
    qsizetype done = 0;
    while (done < lines) {
        const double room = bottom_ - y_ - kCarryHeight - 2 * kRowPadding;
        const auto fit =
            std::max<qsizetype>(1, static_cast<qsizetype>(std::floor(room / face.line_height)));
        const qsizetype take = std::min(fit, lines - done);
        const double piece_height = lines_height(take, face, least);
        pieces_.push_back(Piece{kind, row, done, take, piece_height});
        y_ += piece_height;
        if (done == 0) {
            running_ += amount;
        }
        done += take;
        if (done < lines) {
            break_page(carried());
            y_ = next_top_;
        }
    }
}

void PdfBordereau::place_price_row(std::size_t i, bool last) {
    qsizetype lines = 1;
    for (const QStringList& cell : row_cells(i)) {
        lines = std::max(lines, cell.size());
    }
    place(PieceKind::Price, i, lines, cell_, kPriceRowHeight, last,
          counted_amount(project_.rows.factors(i), centimes()));
}

void PdfBordereau::place_band(PieceKind kind, std::size_t row, bool last) {
    const BandCells cells = band_cells(kind, row);
    const qsizetype lines =
        std::max<qsizetype>(1, std::max(cells.label.size(), cells.amount.size()));
    const Face& face = band_face(Piece{kind, row, 0, 0, 0.0});
    const bool recap = kind == PieceKind::RecapHeading || kind == PieceKind::RecapLot;
    // The récapitulatif's heading holds the gap above it.
    const double least = kind == PieceKind::RecapHeading ? kGapHeight + kTotalHeight
                         : recap                         ? kTotalHeight
                                                         : kPriceRowHeight;
    if (kind == PieceKind::Title) {
        // A title stays with the first row after it, and a lot starts a page rather than
        // begin in the last fifth of one.
        const double needed = lines_height(lines, face, least) + kPriceRowHeight + kCarryHeight;
        const bool lot = project_.rows.kind(row) == RowKind::Lot;
        const bool page_used = pieces_.size() > pages_.back().first_piece;
        if (page_used && (y_ + needed > bottom_ || (lot && bottom_ - y_ < page_height_ / 5))) {
            break_page_keeping_titles(carrying_ ? std::optional(running_) : std::nullopt);
        }
    }
    place(kind, row, lines, face, least, last, 0.0);
}

// Places every row before drawing anything, so that each page knows the number of pages.
void PdfBordereau::lay_out() {
    double header = kMargin + kTitleHeight + kGapHeight + heading_height();
    for (std::size_t i = 0; i < information_.size(); ++i) {
        header += information_height(i);
    }
    next_top_ = kMargin + heading_height() + (carrying_ ? kCarryHeight : 0.0);
    pages_.push_back(Page{});
    y_ = header;
    for_each_listed_row(
        project_.rows, data_.outline,
        [this](ListedRow listed, std::size_t i, bool last) {
            switch (listed) {
            case ListedRow::Title:
                place_band(PieceKind::Title, i, last);
                break;
            case ListedRow::Subtotal:
                place_band(PieceKind::Subtotal, i, last);
                break;
            case ListedRow::Price:
                place_price_row(i, last);
                break;
            }
        },
        data_.amounts());
    if (!data_.recap_lots.empty()) {
        // The récapitulatif repeats amounts already counted: its pages carry nothing, and have
        // no room for it.
        carrying_ = false;
        next_top_ = kMargin + heading_height();
        place_band(PieceKind::RecapHeading, 0, true);
        for (const std::size_t lot : data_.recap_lots) {
            place_band(PieceKind::RecapLot, lot, true);
        }
    }
    if (y_ + end_height() > bottom_) {
        // The totals and the signature close the rows: the last of them go with them to the
        // new page, which would otherwise hold only the headings.
        const std::size_t kept = pieces_kept_with_end();
        const std::size_t first = pieces_.size() - kept;
        if (kept > 0) {
            // The page before carries the Total HT without the row that moves.
            const Piece& moved = pieces_.back();
            const double amount = moved.kind == PieceKind::Price
                                      ? counted_amount(project_.rows.factors(moved.row), centimes())
                                      : 0.0;
            const std::optional<double> carried =
                carrying_ ? std::optional(running_ - amount) : std::nullopt;
            pages_.back().end_piece = first;
            pages_.back().carried_out = carried;
            pages_.push_back(Page{first, first, carried, std::nullopt, false});
        } else {
            break_page(std::nullopt);
        }
        y_ = kMargin + heading_height() + (kept > 0 && carrying_ ? kCarryHeight : 0.0);
        for (std::size_t k = first; k < pieces_.size(); ++k) {
            y_ += pieces_[k].height;
        }
    }
    pages_.back().end_piece = pieces_.size();
    pages_.back().ends_document = true;
}

// Borders are gathered and stroked once per page: a PDF path per cell would cost more than
// all the rest of the page.
void PdfBordereau::fill(const QRectF& rect, Rgb background, bool bordered) {
    painter_.fillRect(rect, qcolor(background));
    if (bordered) {
        borders_.insert(borders_.end(), {QLineF(rect.topLeft(), rect.topRight()),
                                         QLineF(rect.bottomLeft(), rect.bottomRight()),
                                         QLineF(rect.topLeft(), rect.bottomLeft()),
                                         QLineF(rect.topRight(), rect.bottomRight())});
    }
}

void PdfBordereau::stroke_borders() {
    painter_.setPen(QPen(qcolor(C_BORDER), kBorderWidth));
    painter_.drawLines(borders_.data(), static_cast<int>(borders_.size()));
    borders_.clear();
}

// Draws lines [first, first + count) of a cell, as a block centred vertically in `rect`.
void PdfBordereau::draw_lines(const QStringList& lines, qsizetype first, qsizetype count,
                              const Face& face, const QRectF& rect, Qt::Alignment horizontal) {
    const qsizetype end = std::min(lines.size(), first + count);
    if (end <= first) {
        return;
    }
    painter_.setFont(face.font);
    painter_.setPen(face.color);
    double y =
        rect.top() + (rect.height() - static_cast<double>(end - first) * face.line_height) / 2;
    const double x = rect.left() + kCellPadding;
    const double width = rect.width() - 2 * kCellPadding;
    const int flags = static_cast<int>((horizontal | Qt::AlignVCenter).toInt());
    for (qsizetype k = first; k < end; ++k) {
        painter_.drawText(QRectF(x, y, width, face.line_height), flags, lines[k]);
        y += face.line_height;
    }
}

void PdfBordereau::draw_text(const QString& text, const Face& face, const QRectF& rect,
                             Qt::Alignment horizontal) {
    draw_lines(QStringList{text}, 0, 1, face, rect, horizontal);
}

double PdfBordereau::draw_header(double y) {
    const Column all = span(0, n_);
    const QRectF band(all.x, y, all.width, kTitleHeight);
    fill(band, C_HEADER_BG, false);
    draw_text(qtext(data_.title), title_, band, Qt::AlignHCenter);
    y += kTitleHeight;
    const Column labels = span(0, 2);
    const Column values = span(2, n_);
    for (std::size_t i = 0; i < information_.size(); ++i) {
        const double height = information_height(i);
        fill(QRectF(all.x, y, all.width, height), C_SUBHDR_BG, false);
        draw_text(qtext(data_.information[i].first), label_,
                  QRectF(labels.x, y, labels.width, height), Qt::AlignRight);
        draw_lines(information_[i], 0, information_[i].size(), value_,
                   QRectF(values.x, y, values.width, height), Qt::AlignLeft);
        y += height;
    }
    return y + kGapHeight;
}

double PdfBordereau::draw_headings(double y) {
    const double height = heading_height();
    for (std::size_t c = 0; c < n_; ++c) {
        const QRectF rect(columns_[c].x, y, columns_[c].width, height);
        fill(rect, C_HEADER_BG, true);
        draw_lines(headings_[c], 0, headings_[c].size(), heading_, rect, Qt::AlignHCenter);
    }
    return y + height;
}

// "Report" or "À reporter" with the Total HT of the rows so far, styled as the TVA line.
double PdfBordereau::draw_carry(double y, std::string_view label, double amount) {
    return draw_label_and_amount(y, kCarryHeight, qtext(label), amount, kInformationLabelFont,
                                 C_TVA_BG);
}

// A one-line label over A:E and its amount in F, both right-aligned, the amount bordered.
double PdfBordereau::draw_label_and_amount(double y, double height, const QString& label,
                                           double amount, const Font& style, Rgb background) {
    const Face face(family_, style, &writer_);
    const Face figures = amount_face(style, amount_col_);
    const Column left = span(0, n_ - 1);
    const Column last = columns_[n_ - 1];
    const QRectF label_rect(left.x, y, left.width, height);
    const QRectF value_rect(last.x, y, last.width, height);
    fill(label_rect, background, false);
    fill(value_rect, background, true);
    draw_text(label, face, label_rect, Qt::AlignRight);
    const QStringList lines =
        wrap(money(amount), figures, value_rect.width() - 2 * kCellPadding, &writer_);
    draw_lines(lines, 0, lines.size(), figures, value_rect, Qt::AlignRight);
    return y + height;
}

double PdfBordereau::draw_piece(double y, const Piece& piece, const RowCells& cells) {
    const Rgb stripe = stripe_color(data_.outline.number(piece.row));
    const auto align = [](FieldAlign field) -> Qt::Alignment {
        switch (field) {
        case FieldAlign::Left:
            return Qt::AlignLeft;
        case FieldAlign::Right:
            return Qt::AlignRight;
        case FieldAlign::Center:
            break;
        }
        return Qt::AlignHCenter;
    };
    const Column all = span(0, n_);
    painter_.fillRect(QRectF(all.x, y, all.width, piece.height), qcolor(stripe));
    borders_.emplace_back(all.x, y, all.x + all.width, y);
    borders_.emplace_back(all.x, y + piece.height, all.x + all.width, y + piece.height);
    borders_.emplace_back(all.x + all.width, y, all.x + all.width, y + piece.height);
    for (std::size_t c = 0; c < n_; ++c) {
        borders_.emplace_back(columns_[c].x, y, columns_[c].x, y + piece.height);
        const QRectF rect(columns_[c].x, y, columns_[c].width, piece.height);
        draw_lines(cells[c], piece.first_line, piece.line_count, cell_face(c), rect,
                   align(data_.columns[c].align));
    }
    return y + piece.height;
}

double PdfBordereau::draw_band(double y, const Piece& piece, const BandCells& cells) {
    const Face& face = band_face(piece);
    const bool section = piece.kind == PieceKind::Title || piece.kind == PieceKind::Subtotal;
    // An unfilled band shows the page, white, over the stripes' rows.
    const Rgb band = section ? section_look(project_.rows.kind(piece.row)).fill.value_or(C_ROW_EVEN)
                             : C_ROW_EVEN;
    const Column all = span(0, n_);
    const Column left = span(0, n_ - 1);
    const Column last = columns_[n_ - 1];
    const double h = piece.height;
    auto lines = [&](const QStringList& text, const QRectF& rect, Qt::Alignment align) {
        draw_lines(text, piece.first_line, piece.line_count, face, rect, align);
    };
    // A label over A:E and an amount in F, both right-aligned.
    auto label_and_amount = [&](Rgb background, bool label_bordered) {
        const QRectF label(left.x, y, left.width, h);
        const QRectF amount(last.x, y, last.width, h);
        fill(label, background, label_bordered);
        fill(amount, background, true);
        lines(cells.label, label, Qt::AlignRight);
        draw_lines(cells.amount, piece.first_line, piece.line_count,
                   amount_face(band_style(piece), amount_col_), amount, Qt::AlignRight);
    };
    switch (piece.kind) {
    case PieceKind::Title: {
        const Column title = span(1, n_);
        fill(QRectF(columns_[0].x, y, columns_[0].width, h), band, true);
        const QRectF rect(title.x, y, title.width, h);
        fill(rect, band, true);
        lines(cells.label, rect, Qt::AlignLeft);
        break;
    }
    case PieceKind::Subtotal:
        label_and_amount(band, true);
        break;
    case PieceKind::RecapHeading: {
        // The heading's piece holds the gap above it.
        const QRectF rect(all.x, y + kGapHeight, all.width, h - kGapHeight);
        fill(rect, kRecapHeadingFill, false);
        lines(cells.label, rect, Qt::AlignHCenter);
        break;
    }
    case PieceKind::RecapLot:
        label_and_amount(kRecapLotFill, false);
        break;
    case PieceKind::Price:
        break;
    }
    return y + h;
}

void PdfBordereau::draw_end(double y) {
    if (data_.amounts()) {
        y += kGapHeight;
        for (const TotalLine& line : data_.total_lines()) {
            y = draw_label_and_amount(y, kTotalHeight, qtext(line.label), line.value, line.font,
                                      line.background);
        }
    }
    const Column all = span(0, n_);
    if (arrete_) {
        y += kGapHeight;
        const double height = lines_height(arrete_lines_.size(), value_, kInformationHeight);
        draw_lines(arrete_lines_, 0, arrete_lines_.size(), value_,
                   QRectF(all.x, y, all.width, height), Qt::AlignLeft);
        y += height;
    }
    y = draw_signature(y);
    y += 2 * kGapHeight;
    const double height = lines_height(footer_lines_.size(), footer_, kFooterHeight);
    draw_lines(footer_lines_, 0, footer_lines_.size(), footer_, QRectF(all.x, y, all.width, height),
               Qt::AlignHCenter);
}

// "Fait à …, le …" on the left half, the bidder's block centred on the right half.
double PdfBordereau::draw_signature(double y) {
    if (signature_lines_.isEmpty()) {
        return y;
    }
    const double top = y + 2 * kGapHeight;
    const Column left = span(0, n_ / 2);
    const Column right = span(n_ / 2, n_);
    const double place_height =
        static_cast<double>(signature_lines_.size()) * signature_.line_height;
    draw_lines(signature_lines_, 0, signature_lines_.size(), signature_,
               QRectF(left.x, top, left.width, place_height), Qt::AlignLeft);
    draw_text(qtext(kSignatory), signatory_,
              QRectF(right.x, top, right.width, signatory_.line_height), Qt::AlignHCenter);
    draw_text(
        qtext(kSignatureNote), signature_note_,
        QRectF(right.x, top + signatory_.line_height, right.width, signature_note_.line_height),
        Qt::AlignHCenter);
    return y + signature_height();
}

void PdfBordereau::draw_page_number(std::size_t page) {
    const Column all = span(0, n_);
    const QString text = QStringLiteral("Page %1 / %2").arg(page + 1).arg(pages_.size());
    draw_text(text, footer_, QRectF(all.x, bottom_, all.width, kPageNumberHeight), Qt::AlignRight);
}

void PdfBordereau::draw() {
    if (!painter_.begin(&writer_)) {
        throw ExportError("Impossible de commencer le dessin du PDF.");
    }
    std::optional<std::size_t> cells_row;
    RowCells cells;
    std::optional<std::pair<PieceKind, std::size_t>> band_of;
    BandCells band;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        const Page& page = pages_[p];
        if (p > 0 && !writer_.newPage()) {
            throw ExportError("Impossible d'ajouter une page au PDF.");
        }
        double y = p == 0 ? draw_header(kMargin) : kMargin;
        y = draw_headings(y);
        if (page.carried_in) {
            y = draw_carry(y, kCarriedInLabel, *page.carried_in);
        }
        for (std::size_t k = page.first_piece; k < page.end_piece; ++k) {
            const Piece& piece = pieces_[k];
            // A row cut over pages is wrapped once for all its pieces.
            if (piece.kind != PieceKind::Price) {
                if (band_of != std::pair(piece.kind, piece.row)) {
                    band = band_cells(piece.kind, piece.row);
                    band_of = std::pair(piece.kind, piece.row);
                }
                y = draw_band(y, piece, band);
                continue;
            }
            if (cells_row != piece.row) {
                cells = row_cells(piece.row);
                cells_row = piece.row;
            }
            y = draw_piece(y, piece, cells);
        }
        if (page.carried_out) {
            draw_carry(y, kCarriedOutLabel, *page.carried_out);
        }
        if (page.ends_document) {
            draw_end(y);
        }
        stroke_borders();
        draw_page_number(p);
    }
    if (!painter_.end()) {
        throw ExportError("Impossible de terminer le PDF.");
    }
}

} // namespace

void generate_bordereau_pdf(const std::filesystem::path& path, const Project& project,
                            DocumentKind kind) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        throw ExportError("Le PDF ne peut être créé sans l'application graphique, qui fournit "
                          "ses polices.");
    }
    const BordereauData data = prepare_bordereau(project, pdf_limits(), kind);
    std::optional<std::string> arrete;
    if (!data.arrete_line.empty()) {
        arrete = data.arrete_line;
    }

    try {
        AtomicFile file(path);
        DescriptorDevice device(file.descriptor());
        device.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&device);
            writer.setResolution(kPointsPerInch);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                             QMarginsF(0, 0, 0, 0)));
            writer.setTitle(qtext(data.title));
            writer.setCreator(QStringLiteral("Bordereau"));
            PdfBordereau bordereau(project, data, std::move(arrete), writer);
            bordereau.lay_out();
            bordereau.draw();
        }
        device.close();
        if (device.error() != 0) {
            throw ExportError("Impossible d'écrire le fichier " + quoted_path(path) + " : " +
                              french_reason(device.error()) + ".");
        }
        file.commit();
    } catch (const ProjectError& error) {
        throw ExportError(error.what());
    }
}

} // namespace bordereau
