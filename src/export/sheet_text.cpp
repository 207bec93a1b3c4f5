#include "export/sheet_text.h"

#include "json/utf8.h"

#include <cctype>

namespace bordereau {

namespace {

// True when an _xHHHH_ escape starts at `text[i]`.
bool is_escape_at(std::string_view text, std::size_t i) {
    if (text.size() - i < 7 || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') {
        return false;
    }
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        if (!std::isxdigit(static_cast<unsigned char>(text[k]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> sheet_text_fault(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        char32_t code = 0;
        const std::size_t length = detail::decode_utf8(text, i, code, /*surrogates=*/true);
        if (length == 0) {
            return "le texte n'est pas en UTF-8 valide";
        }
        if (code >= 0xD800 && code <= 0xDFFF) {
            return "le texte contient une moitié de caractère UTF-16 isolée";
        }
        if (code == 0xFFFE || code == 0xFFFF) {
            return "le texte contient un non-caractère (U+FFFE ou U+FFFF)";
        }
        i += length;
    }
    if (characters > kMaxCellCharacters) {
        return "le texte a plus de 32 767 caractères, la limite d'une cellule";
    }
    return std::nullopt;
}

bool needs_sheet_escape(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return true;
    }
    for (auto i = text.find("_x"); i != std::string_view::npos; i = text.find("_x", i + 1)) {
        if (is_escape_at(text, i)) {
            return true;
        }
    }
    return false;
}

std::string sheet_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') {
            out += "_x0000_";
        } else if (is_escape_at(text, i)) {
            out += "_x005F_";
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace bordereau
