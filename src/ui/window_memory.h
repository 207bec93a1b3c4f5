#pragma once

#include "offer/offer_check.h"

#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

namespace bordereau {

/// Gives `window` the size, place and maximised state it had when last closed, kept in the
/// user's settings (QSettings); false, the window left as it is, the first time.
bool restore_window_geometry(QWidget& window);

/// The room a window manager's title bar and borders take around a window, as most draw them;
/// a window is not yet framed when it first takes its size.
inline constexpr QMargins kFrameAllowance{4, 32, 4, 4};

/// Where a window first opens on a screen whose free part (panels left out) is `available`:
/// `requested`, shrunk so that the window and its frame (`frame`) fit there, centred; the
/// window's own rectangle, frame excluded.
QRect first_start_geometry(const QSize& requested, const QRect& available, const QMargins& frame);
/// Keeps the size, place and maximised state of `window` for the next run.
void save_window_geometry(const QWidget& window);

/// Whether Return after a unit price goes to the next price row without a price, as last
/// chosen; true the first time.
bool return_goes_to_unpriced();
/// Keeps that choice for the next run.
void remember_return_goes_to_unpriced(bool on);

/// The documents and format last chosen for an offer; the BPU and the DQE in PDF the first
/// time, as `bordereau-cli offre` writes them.
OfferRequest remembered_offer_request();
/// Keeps that choice for the next offer and the next run.
void remember_offer_request(const OfferRequest& request);

/// The folder of the file last chosen in a file dialog, when it still exists; empty when
/// none was or it is gone.
QString last_folder();
/// Keeps the folder of `file`, chosen in a file dialog, as the one the next dialog opens in.
void remember_folder_of(const QString& file);

/// The bidder named in the last project saved with one: a firm answers tender after tender
/// under its own name. Empty the first time.
QString remembered_bidder();
/// Keeps `name` as that bidder.
void remember_bidder(const QString& name);

} // namespace bordereau
