#pragma once

#include <QString>

class QWidget;

namespace bordereau {

/// Gives `window` the size, place and maximised state it had when last closed, kept in the
/// user's settings (QSettings); leaves it as it is the first time.
void restore_window_geometry(QWidget& window);
/// Keeps the size, place and maximised state of `window` for the next run.
void save_window_geometry(const QWidget& window);

/// The folder of the file last chosen in a file dialog, when it still exists; empty when
/// none was or it is gone.
QString last_folder();
/// Keeps the folder of `file`, chosen in a file dialog, as the one the next dialog opens in.
void remember_folder_of(const QString& file);

} // namespace bordereau
