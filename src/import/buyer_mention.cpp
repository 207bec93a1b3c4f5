/*
 * Folds the cell's text and looks for a listed word at its start, which must end the text or be
 * followed by a space, so "inclus au lot 2" matches and "inclusion" does not.
 */
#include "import/buyer_mention.h"

#include "import/import_text.h"

#include <string>

namespace bordereau {

bool is_price_mention(std::string_view text) {
    const std::string folded = folded_words(text);
    for (const std::string_view word : {"pm", "p m", "pour memoire", "inclus", "incluse", "inclu",
                                        "compris", "comprise", "neant", "sans objet"}) {
        if (folded == word ||
            (folded.starts_with(word) && folded.size() > word.size() && folded[word.size()] == ' '))
            return true;
    }
    return false;
}

} // namespace bordereau
