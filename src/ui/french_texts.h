#pragma once

class QCoreApplication;
class QTranslator;

namespace bordereau {

/// Gives the toolkit's own texts (Oui, Non, Enregistrer, Annuler, Nom du fichier…) in French
/// through `translator`, which must outlive `app`'s use of it. False when Qt's French
/// translation files are not installed; those texts then stay in English.
bool install_french_toolkit_texts(QCoreApplication& app, QTranslator& translator);

} // namespace bordereau
