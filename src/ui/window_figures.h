#pragma once

#include "model/printed_number.h"

#include <string>

namespace bordereau {

/// An amount as the window writes it, rounded as the documents print it (printed_amount):
/// "1,234.50", or French figures ("1 234,50") when the user asks for them.
std::string window_amount(double value, Figures figures);

/// A quantity as the window writes it: as an amount, or French figures with a third decimal
/// when it has one (printed_quantity).
std::string window_quantity(double value, Figures figures);

/// The user's choice of figures, kept between runs in the user's settings (QSettings);
/// English until the user chooses otherwise.
Figures saved_window_figures();
/// Keeps `figures` as the user's choice.
void save_window_figures(Figures figures);

} // namespace bordereau
