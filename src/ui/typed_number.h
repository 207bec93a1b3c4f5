#pragma once

#include <QString>

#include <optional>

namespace bordereau {

/// A quantity or price as people type or paste it, in French or English form: 12,50 · 12.50 ·
/// 25 000 · 1 234,5 · 1,234.50 · 1.234,50, thousands grouped by three digits only (blank,
/// no-break blank, or the other mark), a trailing currency word ignored (15,00 MAD, 3 €). No
/// exponent, infinity or nan: nothing a bordereau would print. Nothing when it is none.
std::optional<double> typed_number(const QString& text);

/// The French sentence for an "Erreur" box refusing `text` as a number, with what is accepted;
/// a NUL in it shown as \x00.
QString number_refusal(const QString& text);

} // namespace bordereau
