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
    // The text is valid UTF-8: a noncharacter has one spelling, and every character begins
    // with one byte that does not continue another.
    if (text.find("\xEF\xBF\xBE") != std::string_view::npos ||
        text.find("\xEF\xBF\xBF") != std::string_view::npos) {
        return "le texte contient un non-caractère (U+FFFE ou U+FFFF)";
    }
    if (text.size() > kMaxCellCharacters) {
        if (detail::utf8_character_count(text) > kMaxCellCharacters) {
            return "le texte a plus de 32 767 caractères, la limite d'une cellule";
        }
    }
    return std::nullopt;
}

std::optional<std::string> sheet_digits_fault(std::string_view digits) {
    if (digits.size() > kMaxCellCharacters) {
        // No double holds so many digits: the cell would show them as a text.
        return "le nombre a plus de 32 767 chiffres, la limite d'une cellule";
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
