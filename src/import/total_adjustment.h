#pragma once

#include <optional>
#include <string_view>

namespace bordereau {

/// Whether a line's label names a percentage of the total HT: a prorata, a discount ("remise",
/// "rabais") or management fees ("frais de gestion").
bool is_adjustment_label(std::string_view label);

/// Whether the label names a discount, whose rate lowers the total.
bool is_discount_label(std::string_view label);

/// The rate a label states as a percentage ("Prorata 1,5 %" gives 0.015), when it states one.
std::optional<double> label_rate(std::string_view label);

/// Whether a total line's label is the total before tax ("Total HT", "Montant total hors
/// taxes"), and not a total with tax.
bool is_total_before_tax(std::string_view label);

/// Whether a line's label is the total with tax ("Total TTC", "Montant toutes taxes comprises").
bool is_total_with_tax(std::string_view label);

} // namespace bordereau
