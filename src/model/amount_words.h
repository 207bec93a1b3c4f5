#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bordereau {

/// The figure printed_decimal shows with two decimals (as the workbook shows the amount),
/// spelled in traditional French for an "arrêté à la somme
/// de …" line: "un million deux cent trente-quatre mille cinq cent soixante-sept dirhams et
/// quatre-vingt-neuf centimes". Throws NumberError for a non-finite amount or one that shows
/// 1,000,000,000,000,000.00 or more in absolute value. Spelled as decimal_amount_in_words.
///
/// Spelling: "et" only in 21 to 71, hyphens only below one hundred, "vingt" and "cent" plural
/// when multiplied and last or before millions/milliards, "mille" invariable and never "un
/// mille". From 10^12 the count of milliards is itself spelled: "mille milliards", "deux cent
/// mille milliards" (the word "billion" is not used: its meaning differs between countries).
///
/// Currency, compared without regard to case after trimming blanks: MAD, DH, DHS, dirham,
/// dirhams give dirham(s); EUR, €, euro, euros give euro(s); singular below two. Any other
/// text is written as typed (trimmed) after the number, nothing when blank. Cents follow as
/// "et N centime(s)" for every currency and are left out when zero. A figure ending in
/// million(s)/milliard(s) takes "de" before the currency, "d'" before a vowel ("un million
/// d'euros"). A negative figure begins with "moins"; a figure that shows as -0.00 is "zéro".
std::string amount_in_words(double amount, std::string_view currency);

/// A plain decimal text ("-12", "80000000000000.49", "0.125") rounded to the centime in
/// decimal arithmetic, halves away from zero, and spelled as above: no digit of it goes
/// through a double. Throws NumberError when its rounded whole part has more than 15 digits.
std::string decimal_amount_in_words(std::string_view decimal, std::string_view currency);

/// A typed amount (as number reading reads it: blanks around, underscores between digits, an
/// exponent) spelled from its exact decimal value, as decimal_amount_in_words. Throws
/// NumberError: "… n'est pas un nombre." for a text that does not read, "… n'est pas un nombre
/// fini" for inf or nan, "… est trop long …" for a text of more than kTypedAmountMax
/// characters, and as decimal_amount_in_words for an amount too large.
std::string typed_amount_in_words(std::string_view text, std::string_view currency);

/// The longest amount text that typed_amount_in_words takes.
inline constexpr std::size_t kTypedAmountMax = 100;

} // namespace bordereau
