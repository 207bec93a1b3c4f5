#pragma once

#include <QString>

#include <string_view>

namespace bordereau {

/// UTF-8 `text` as a QString, whole.
QString utf8_text(std::string_view text);

/// The most characters of one text that the window shows; the rest is kept, edited and saved.
inline constexpr qsizetype kShownCharsMax = 1000;

/// `text` as the window shows it: whole up to kShownCharsMax characters, otherwise its first
/// kShownCharsMax followed by "…". A character outside the BMP counts once and is never split.
QString shown_text(const QString& text);

/// The same for UTF-8 text, decoding only the part that is shown.
QString shown_utf8_text(std::string_view text);

} // namespace bordereau
