/*
 * Turns the text given for a price library into either a SQLite file path or the parts of a
 * PostgreSQL URL. parse picks the kind by the scheme, cuts the URL at its separators and decodes
 * each part only after the cut, so that an encoded separator stays inside its part. Passwords are
 * looked for first, because the other refusals quote the whole URL. Query parameters are read last
 * and override the host, port, user and database given before the question mark.
 */
#include "library/library_location.h"

#include "library/library_error.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace bordereau::library {

namespace {

// Only text is lowered, so start must be given in lower case.
bool starts_with_nocase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// Quotes the whole URL, so parse may reach it, directly or through decoded and port_number, only
// once holds_password has found nothing. The full stop is added here: why must come without one.
LibraryError unreadable(std::string_view url, const std::string& why) {
    return LibraryError("L'adresse de bibliothèque « " + std::string(url) +
                        " » ne peut pas être lue : " + why + '.');
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Undoes the percent-encoding of one part already cut from the URL; url serves only the message.
// For example %2F gives 2 * 16 + 15 = 47, a slash.
std::string decoded(std::string_view part, std::string_view url) {
    std::string text;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '%') {
            text += part[i];
            continue;
        }
        // The bound keeps both digits inside part: for a lone %2 at the end, i + 2 equals the
        // size, so high is -1, low follows it and the URL is refused.
        const int high = i + 2 < part.size() ? hex_digit(part[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit(part[i + 2]) : -1;
        if (low < 0)
            throw unreadable(url, "un « % » n'y est pas suivi de deux chiffres hexadécimaux");
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return text;
}

int port_number(std::string_view text, std::string_view url) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars stops at the first non-digit without an error, so the test on end catches 5432x;
    // an empty text gives an error, and 70000 fails the range test.
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        throw unreadable(url, "le port « " + std::string(text) +
                                  " » n'est pas un nombre de 1 à "
                                  "65535");
    return port;
}

LibraryError password_refused() {
    return LibraryError("L'adresse de bibliothèque donnée contient un mot de passe, qui serait "
                        "affiché et gardé en clair : retirez-le de l'adresse et donnez-le par la "
                        "variable PGPASSWORD ou le fichier ~/.pgpass.");
}

// Whether the URL's user part ("moi:secret@") or one of its parameters gives a password.
bool holds_password(std::string_view authority, std::string_view query) {
    // The last @ ends the user part, as in parse; without one, a colon only introduces the port,
    // as in srv:5432.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
        return true;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        if (query.substr(0, end).starts_with("password="))
            return true;
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return false;
}

} // namespace

LibraryLocation::LibraryLocation(std::filesystem::path file) : file_(std::move(file)) {}

LibraryLocation LibraryLocation::parse(std::string_view text) {
    const std::string_view scheme = starts_with_nocase(text, "postgresql://") ? "postgresql://"
                                    : starts_with_nocase(text, "postgres://") ? "postgres://"
                                                                              : "";
    if (scheme.empty())
        return LibraryLocation(std::filesystem::path(std::string(text)));
    std::string_view rest = text.substr(scheme.size());
    LibraryLocation location;
    location.server_ = true;
    location.url_ = std::string(text);

    std::string_view query;
    // The query is cut off first, since a value such as host=/dossier holds a slash that would
    // otherwise be taken for the start of the database name.
    if (const std::size_t mark = rest.find('?'); mark != std::string_view::npos) {
        query = rest.substr(mark + 1);
        rest = rest.substr(0, mark);
    }
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // Said before anything else, so that no other message repeats the URL with its password.
    if (holds_password(authority, query))
        throw password_refused();
    if (slash != std::string_view::npos)
        location.database_ = decoded(rest.substr(slash + 1), text);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        location.user_ = decoded(authority.substr(0, at), text);
        authority.remove_prefix(at + 1);
    }
    if (authority.find(',') != std::string_view::npos)
        throw unreadable(text, "elle nomme plusieurs serveurs, un seul est pris en charge");
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            throw unreadable(text, "il y manque le « ] » de l'adresse IPv6");
        // For [::1]:5432, close is 4: the host is the 3 characters ::1, after is :5432 and the
        // port is 5432.
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':'))
            throw unreadable(text, "l'adresse IPv6 n'y est pas suivie d'un port");
        port = after.empty() ? after : after.substr(1);
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // Decoded only now, so that a socket folder written %2Ftmp was not cut at its slash.
    location.host_ = decoded(host, text);
    // An empty port, as in srv:, keeps the default of -1.
    if (!port.empty())
        location.port_ = port_number(port, text);

    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        // Removed before the pair is examined, so that the continue on an empty pair (a=1&&b=2)
        // still moves forward.
        query.remove_prefix(std::min(end + 1, query.size()));
        if (pair.empty())
            continue;
        const std::size_t equal = pair.find('=');
        if (equal == std::string_view::npos)
            throw unreadable(text, "le paramètre « " + std::string(pair) + " » n'a pas de valeur");
        const std::string key = decoded(pair.substr(0, equal), text);
        std::string value = decoded(pair.substr(equal + 1), text);
        // Compared once decoded, so a name spelled with percent codes is recognised here too.
        if (key == "password")
            throw password_refused();
        // Qt hands the options to libpq separated by ';': one inside a value would split it.
        if (key.empty() || !std::all_of(key.begin(), key.end(),
                                        [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
            throw unreadable(text, "« " + key + " » n'est pas un nom de paramètre");
        if (value.find(';') != std::string::npos)
            throw unreadable(text, "le paramètre « " + key + " » contient un « ; »");
        // A repeated parameter replaces the earlier value for these four, while options_ keeps
        // each occurrence.
        if (key == "host")
            location.host_ = std::move(value);
        else if (key == "port")
            location.port_ = port_number(value, text);
        else if (key == "user")
            location.user_ = std::move(value);
        else if (key == "dbname")
            location.database_ = std::move(value);
        else
            location.options_.emplace_back(key, std::move(value));
    }
    return location;
}

std::string LibraryLocation::shown() const {
    return server_ ? url_ : file_.string();
}

} // namespace bordereau::library
