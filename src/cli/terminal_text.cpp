#include "cli/terminal_text.h"

#include "json/utf8.h"

namespace bordereau::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_hex_byte(std::string& out, unsigned char byte) {
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Length of the UTF-8 sequence led by a byte of well-formed text.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0xE0) {
        return 2;
    }
    return lead < 0xF0 ? 3 : 4;
}

} // namespace

std::string terminal_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t valid = detail::invalid_utf8_offset(text);
        std::size_t i = 0;
        while (i < valid) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x20 && byte < 0x7F) {
                out += text[i++];
            } else if (byte == '\n') {
                out += "\\n", ++i;
            } else if (byte == '\r') {
                out += "\\r", ++i;
            } else if (byte == '\t') {
                out += "\\t", ++i;
            } else if (byte < 0x80) {
                out += "\\x";
                append_hex_byte(out, byte);
                ++i;
            } else if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
                // U+0080 to U+009F: C2 80 to C2 9F.
                out += "\\u00";
                append_hex_byte(out, static_cast<unsigned char>(text[i + 1]));
                i += 2;
            } else {
                const std::size_t length = sequence_length(byte);
                out.append(text.substr(i, length));
                i += length;
            }
        }
        if (valid < text.size()) {
            out += "\\x";
            append_hex_byte(out, static_cast<unsigned char>(text[valid]));
            text.remove_prefix(valid + 1);
        } else {
            text = {};
        }
    }
    return out;
}

bool print_line(std::FILE* stream, std::string_view line) {
    std::string shown = terminal_text(line);
    shown += '\n';
    return std::fwrite(shown.data(), 1, shown.size(), stream) == shown.size();
}

} // namespace bordereau::cli
