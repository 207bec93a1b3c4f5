#include "library/price_limit.h"

#include "model/amount_words.h"
#include "json/errors.h"

#include <array>
#include <charconv>

namespace bordereau::library {

std::optional<std::string> price_beyond_documents(double price) {
    try {
        // The documents' own rule: a price column in words refuses what it cannot spell.
        (void)amount_in_words(price, "");
        return std::nullopt;
    } catch (const NumberError&) {
        // The shortest text that reads back as the price: 1e+300, not its 300 digits.
        std::array<char, 32> shortest{};
        const auto written =
            std::to_chars(shortest.data(), shortest.data() + shortest.size(), price);
        return "le prix unitaire " + std::string(shortest.data(), written.ptr) +
               " dépasse le plus grand montant que les documents écrivent "
               "(999 999 999 999 999,99)";
    }
}

} // namespace bordereau::library
