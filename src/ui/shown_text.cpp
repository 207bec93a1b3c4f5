#include "ui/shown_text.h"

namespace bordereau {

QString utf8_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

constexpr QChar kEllipsis(0x2026);

} // namespace

QString shown_text(const QString& text) {
    // Only the start is walked, so a text of any length costs the same; a text short enough
    // is returned shared, without a copy.
    qsizetype end = 0;
    for (qsizetype chars = 0; end < text.size() && chars < kShownCharsMax; ++chars) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    if (end == text.size()) {
        return text;
    }
    return text.first(end) + kEllipsis;
}

QString shown_utf8_text(std::string_view text) {
    // Every character starts with one byte that is not a continuation byte (10xxxxxx); the
    // cut falls before the first byte of the character after the last one shown.
    std::size_t end = 0;
    qsizetype chars = 0;
    for (; end < text.size(); ++end) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
            if (chars == kShownCharsMax) {
                break;
            }
            ++chars;
        }
    }
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(end));
    if (end < text.size()) {
        shown += kEllipsis;
    }
    return shown;
}

} // namespace bordereau
