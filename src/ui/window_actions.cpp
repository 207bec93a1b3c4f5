/*
 * Builds the main window's actions in one pass and hands them back as a struct of plain pointers.
 * Most come from make; undo and redo come from the undo stack, which keeps their text and enabled
 * state up to date. Once they exist, the document kinds are grouped so that one is checked, and
 * two closing loops set how shortcuts are shown and where they act. The order matters: an action
 * created after those loops would miss their settings.
 */
#include "ui/window_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QList>
#include <QUndoStack>

namespace bordereau {

namespace {

// An empty `keys` leaves the action without a shortcut. With several, each key triggers the action
// and the first is the one menus show. The shortcut context stays Qt's default, the whole window,
// unless the last loop of make_window_actions narrows it.
QAction* make(QObject* owner, const QString& text, const QList<QKeySequence>& keys,
              const char* name) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    return action;
}

} // namespace

WindowActions make_window_actions(QObject* owner, QUndoStack& history) {
    using Keys = QList<QKeySequence>;
    WindowActions a;
    // Return and double-click reach the edit through the table's activation, so that the
    // key stays the view's own; the action serves the context menu.
    a.edit = make(owner, QStringLiteral("Modifier la ligne"), {}, "edit_action");
    a.insert =
        make(owner, QStringLiteral("Insérer une ligne"), Keys{Qt::Key_Insert}, "insert_action");
    a.insert_section =
        make(owner, QStringLiteral("Insérer une section"),
             Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert)}, "insert_section_action");
    a.add = make(owner, QStringLiteral("Ajouter une ligne"), {}, "add_action");
    a.duplicate = make(owner, QStringLiteral("Dupliquer"), Keys{QKeySequence(Qt::CTRL | Qt::Key_D)},
                       "duplicate_action");
    a.move_up = make(owner, QStringLiteral("Monter"), Keys{QKeySequence(Qt::ALT | Qt::Key_Up)},
                     "move_up_action");
    a.move_down = make(owner, QStringLiteral("Descendre"),
                       Keys{QKeySequence(Qt::ALT | Qt::Key_Down)}, "move_down_action");
    a.remove = make(owner, QStringLiteral("Supprimer"), Keys{Qt::Key_Delete}, "delete_action");
    // Left and Right follow the outline: Alt+Left moves a section out to lot level, Alt+Right in
    // to chapter level.
    a.raise_section = make(owner, QStringLiteral("Passer en lot"),
                           Keys{QKeySequence(Qt::ALT | Qt::Key_Left)}, "raise_section_action");
    a.lower_section = make(owner, QStringLiteral("Passer en chapitre"),
                           Keys{QKeySequence(Qt::ALT | Qt::Key_Right)}, "lower_section_action");
    a.select_block = make(owner, QStringLiteral("Sélectionner le bloc"),
                          Keys{QKeySequence(Qt::CTRL | Qt::Key_B)}, "select_block_action");
    // Shift reverses the conversion: Ctrl+T makes sections, Ctrl+Shift+T makes price rows again.
    a.to_section = make(owner, QStringLiteral("Convertir en section"),
                        Keys{QKeySequence(Qt::CTRL | Qt::Key_T)}, "to_section_action");
    a.to_price_row =
        make(owner, QStringLiteral("Convertir en ligne de prix"),
             Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}, "to_price_row_action");
    a.unlock = make(owner, QStringLiteral("Déverrouiller le bordereau"), {}, "unlock_action");
    // The stack creates this action itself, so make is bypassed and the object name and keys are
    // set by hand. The text given here is a prefix, to which the stack adds the name of the
    // current step.
    a.undo = history.createUndoAction(owner, QStringLiteral("Annuler"));
    a.undo->setObjectName(QStringLiteral("undo_action"));
    a.undo->setShortcuts(Keys{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    a.redo = history.createRedoAction(owner, QStringLiteral("Rétablir"));
    a.redo->setObjectName(QStringLiteral("redo_action"));
    // Both usual redo keys work; Ctrl+Y comes first, so menus show that one.
    a.redo->setShortcuts(
        Keys{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    a.copy = make(owner, QStringLiteral("Copier"), Keys{QKeySequence(Qt::CTRL | Qt::Key_C)},
                  "copy_action");
    a.paste = make(owner, QStringLiteral("Coller"), Keys{QKeySequence(Qt::CTRL | Qt::Key_V)},
                   "paste_action");
    a.open = make(owner, QStringLiteral("Ouvrir"), Keys{QKeySequence(Qt::CTRL | Qt::Key_O)},
                  "open_action");
    a.save = make(owner, QStringLiteral("Enregistrer"), Keys{QKeySequence(Qt::CTRL | Qt::Key_S)},
                  "save_action");
    a.save_as = make(owner, QStringLiteral("Enregistrer sous"),
                     Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, "save_as_action");
    a.import_sheet = make(owner, QStringLiteral("📥 Importer un bordereau"),
                          Keys{QKeySequence(Qt::CTRL | Qt::Key_I)}, "import_action");
    a.export_excel = make(owner, QStringLiteral("Générer Excel"),
                          Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)}, "export_action");
    // TextEntry declines the shortcut override for Ctrl+E, so this key also works while such an
    // entry has focus. Excel generation takes the same letter with Shift.
    a.prepare_offer = make(owner, QStringLiteral("📦 Préparer l'offre"),
                           Keys{QKeySequence(Qt::CTRL | Qt::Key_E)}, "prepare_offer_action");
    a.open_offer_folder =
        make(owner, QStringLiteral("Ouvrir le dossier"), {}, "open_offer_folder_action");
    // A disabled action ignores its triggers, so whatever prepares an offer must enable this one
    // afterwards.
    a.open_offer_folder->setEnabled(false);
    a.export_pdf = make(owner, QStringLiteral("Générer PDF"),
                        Keys{QKeySequence(Qt::CTRL | Qt::Key_P)}, "export_pdf_action");
    a.open_document = make(owner, QStringLiteral("Ouvrir le document"), {}, "open_document_action");
    // Disabled until a document has been generated, like the offer's folder above.
    a.open_document->setEnabled(false);
    a.fill_buyer_file = make(owner, QStringLiteral("📤 Remplir le fichier de l'acheteur"), {},
                             "fill_buyer_file_action");
    a.check = make(owner, QStringLiteral("Contrôler"), Keys{Qt::Key_F9}, "check_action");
    a.adjustments = make(owner, QStringLiteral("Ajustements du total HT (prorata, remise)…"), {},
                         "adjustments_action");
    a.selling_coefficient = make(owner, QStringLiteral("Coefficient de vente K (sous-détail)…"), {},
                                 "selling_coefficient_action");
    a.french_figures = make(owner, QStringLiteral("Chiffres à la française (1 234,50)"), {},
                            "french_figures_action");
    // Checkable actions start unchecked, so a remembered setting has to be applied with setChecked
    // after this function returns.
    a.french_figures->setCheckable(true);
    a.next_unpriced = make(owner, QStringLiteral("Aller à la prochaine ligne sans prix"),
                           Keys{Qt::Key_F8}, "next_unpriced_action");
    a.return_to_unpriced =
        make(owner, QStringLiteral("Entrée après un prix : prochaine ligne sans prix"), {},
             "return_to_unpriced_action");
    a.return_to_unpriced->setCheckable(true);
    a.library_dock =
        make(owner, QStringLiteral("Bibliothèque"), Keys{Qt::Key_F3}, "library_action");
    // Being checkable, the action flips its state at each F3; listeners get the new state from
    // toggled.
    a.library_dock->setCheckable(true);
    a.propose_prices =
        make(owner, QStringLiteral("Proposer les prix"), {}, "propose_prices_action");
    a.learn_prices =
        make(owner, QStringLiteral("Apprendre les prix de ce projet"), {}, "learn_prices_action");
    a.learn_on_save = make(owner, QStringLiteral("Apprendre les prix à l'enregistrement"), {},
                           "learn_on_save_action");
    a.learn_on_save->setCheckable(true);
    a.choose_library =
        make(owner, QStringLiteral("Choisir la bibliothèque…"), {}, "choose_library_action");
    a.shared_library =
        make(owner, QStringLiteral("Bibliothèque partagée…"), {}, "shared_library_action");
    a.library_file = make(owner, QStringLiteral("Revenir au fichier de la bibliothèque"), {},
                          "library_file_action");
    // The title band's kind_name shows the text up to its first space, here "BPDE". A kind's text
    // must therefore begin with its short name followed by a space.
    a.kind_bpde = make(owner, QStringLiteral("BPDE — bordereau des prix - détail estimatif"), {},
                       "kind_bpde_action");
    a.kind_bpu = make(owner, QStringLiteral("BPU — bordereau des prix unitaires (prix en lettres)"),
                      {}, "kind_bpu_action");
    a.kind_dqe =
        make(owner, QStringLiteral("DQE — détail quantitatif et estimatif"), {}, "kind_dqe_action");
    // The short name may hold a hyphen but no space: this one is cut to "Sous-détail".
    a.kind_sous_detail =
        make(owner, QStringLiteral("Sous-détail — sous-détail des prix (déboursé sec, K)"), {},
             "kind_sous_detail_action");
    // The F7 in this text is wording for the user; no shortcut is set on the action.
    a.kind_attachement =
        make(owner, QStringLiteral("Attachement — quantités de la situation choisie (F7)"), {},
             "kind_attachement_action");
    a.kind_decompte =
        make(owner, QStringLiteral("Décompte — décompte provisoire de la situation choisie (F7)"),
             {}, "kind_decompte_action");
    // A QActionGroup is exclusive by default: checking one kind unchecks the one before, and
    // clicking the checked kind leaves it checked. The group does not take ownership of the
    // actions, which remain direct children of `owner`.
    auto* kinds = new QActionGroup(owner);
    for (QAction* kind : {a.kind_bpde, a.kind_bpu, a.kind_dqe, a.kind_sous_detail,
                          a.kind_attachement, a.kind_decompte}) {
        kind->setCheckable(true);
        kinds->addAction(kind);
    }
    // The group checks nothing by itself. Without this line no kind would be chosen at the start,
    // and the title band's kind button, which copies the checked action's text, would stay blank.
    a.kind_bpde->setChecked(true);
    a.quit = make(owner, QStringLiteral("Quitter"), Keys{QKeySequence(Qt::CTRL | Qt::Key_Q)},
                  "quit_action");
    a.about =
        make(owner, QStringLiteral("À propos de Bordereau"), Keys{Qt::Key_F1}, "about_action");
    // Menus, the table's included, show each action's keys beside it.
    for (QAction* action : owner->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        // The search covers the direct children of `owner`, undo and redo included, so any action
        // `owner` already had before the call is changed too.
        action->setShortcutVisibleInContextMenu(true);
    }
    // Table keys act on the table only, so that the fields keep Delete, Insert and the rest.
    for (QAction* action : {a.edit, a.insert, a.insert_section, a.duplicate, a.move_up, a.move_down,
                            a.remove, a.raise_section, a.lower_section, a.select_block,
                            a.to_section, a.to_price_row, a.copy, a.paste}) {
        // The key fires while the widget the action was added to, or a child of it, has focus, so
        // these actions must be added to the table for their keys to work. Actions left out, such
        // as next_unpriced with F8, keep the window-wide context. For edit, which has no key, the
        // setting changes nothing yet.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // Copies of the struct point to the same actions, which are deleted along with `owner`.
    return a;
}

} // namespace bordereau
