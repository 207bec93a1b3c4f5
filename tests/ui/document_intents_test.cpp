#include "library/price_library.h"
#include "model/price_row.h"
#include "model/project.h"
#include "model/project_file.h"
#include "ui/project_document.h"
#include "json/json_reader.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <functional>

using bordereau::Positions;
using bordereau::ProjectDocument;
using bordereau::RowKind;
using bordereau::RowList;

namespace {

// A change by intent; false when the document refused it.
using Intent = std::function<bool(ProjectDocument&)>;

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// A lot, a chapter and price rows, some with members of their own that every change must keep
// where it does not touch them.
bordereau::Project sample_project(bool locked) {
    bordereau::Project project = bordereau::startup_project();
    project.imposed = locked;
    const char* rows = R"([
        {"designation": "GROS ŒUVRE", "section": 1, "note": "à voir"},
        {"designation": "Fouilles", "unite": "m³", "quantite": 12.5, "prix_unit": 40,
         "numero": "1.1", "ligne_source": 7},
        {"designation": "Terrassements", "section": 2},
        {"designation": "Béton", "unite": "m³", "quantite": "3", "prix_unit": 0,
         "remarque": {"a": [1, 2]}},
        {"designation": "Enduit", "unite": "m²", "quantite": 40, "prix_unit": 12.75}
    ])";
    project.rows = RowList(bordereau::parse_json(rows).as_array());
    return project;
}

RowList one_row(const char* designation) {
    RowList block;
    block.push_back(bordereau::make_row(designation, "U", 2.0, 5.0));
    return block;
}

bordereau::library::Proposal proposal(std::size_t row, double price) {
    bordereau::library::Proposal proposed;
    proposed.row = row;
    proposed.price = price;
    return proposed;
}

} // namespace

Q_DECLARE_METATYPE(Intent)

// The document on its own, with no window: each intent is one step of the history, and undoing
// it writes the file as it was, byte for byte; redoing it writes it as the change did.
class DocumentIntentsTest : public QObject {
    Q_OBJECT

private slots:
    void undo_and_redo_give_back_the_file_data();
    void undo_and_redo_give_back_the_file();
    void starts_counted_to_the_centime();
    void source_members_are_saved_as_read();
};

void DocumentIntentsTest::undo_and_redo_give_back_the_file_data() {
    QTest::addColumn<Intent>("intent");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("accepted");

    const auto row = [](const char* name, Intent intent, bool locked = false,
                        bool accepted = true) {
        QTest::newRow(name) << intent << locked << accepted;
    };
    row("insert", [](ProjectDocument& d) {
        return d.insert_rows(QStringLiteral("Insérer"), 2, one_row("Neuf"), {1});
    });
    row("insert at the end", [](ProjectDocument& d) {
        return d.insert_rows(QStringLiteral("Ajouter"), 5, one_row("Fin"), {});
    });
    row("duplicate spread rows", [](ProjectDocument& d) { return d.duplicate_rows({1, 3}); });
    row("remove spread rows", [](ProjectDocument& d) { return d.remove_rows({0, 3}); });
    row("remove neighbours", [](ProjectDocument& d) { return d.remove_rows({3, 4}); });
    row("move up", [](ProjectDocument& d) { return d.move_rows({2, 4}, -1); });
    row("move down", [](ProjectDocument& d) { return d.move_rows({0, 1}, 1); });
    row("edit a row", [](ProjectDocument& d) {
        return d.edit_row(4, bordereau::make_row("Enduit plâtre", "m²", 41, 13));
    });
    row("type a quantity",
        [](ProjectDocument& d) { return d.set_number(3, bordereau::kQuantite, 4.5); });
    row("type a price",
        [](ProjectDocument& d) { return d.set_number(3, bordereau::kPrixUnit, 90); });
    row("library price on the rows", [](ProjectDocument& d) {
        return d.set_prices(QStringLiteral("Prix"), {0, 1, 3}, 7) == 2;
    });
    row("proposals", [](ProjectDocument& d) {
        d.apply_proposals({proposal(3, 95.5), proposal(4, 11)});
        return true;
    });
    row("edit a section",
        [](ProjectDocument& d) { return d.edit_section(2, "Fondations", RowKind::Lot); });
    row("chapter to lot", [](ProjectDocument& d) {
        return d.set_section_level({0, 2}, RowKind::Lot);
    });
    row("to sections", [](ProjectDocument& d) {
        return d.convert_to_sections({1, 2, 3}, RowKind::Chapter);
    });
    row("to price rows", [](ProjectDocument& d) { return d.convert_to_price_rows({0, 2}); });
    row("another project", [](ProjectDocument& d) {
        bordereau::Project other = bordereau::startup_project();
        other.project_name = "Autre";
        other.rows = one_row("Seule");
        d.replace(other, {});
        return true;
    });
    row("header text", [](ProjectDocument& d) {
        d.set_header(0, QStringLiteral("Lycée"));
        return true;
    });
    row("option", [](ProjectDocument& d) {
        d.set_option(1, true);
        return true;
    });
    row(
        "unlock",
        [](ProjectDocument& d) {
            d.unlock_rows();
            return true;
        },
        true);
    row(
        "price typed while locked",
        [](ProjectDocument& d) { return d.set_number(4, bordereau::kPrixUnit, 13); }, true);
    row(
        "proposals while locked",
        [](ProjectDocument& d) {
            d.apply_proposals({proposal(3, 95.5)});
            return true;
        },
        true);
    row(
        "remove while locked", [](ProjectDocument& d) { return d.remove_rows({1}); }, true, false);
    row(
        "quantity while locked",
        [](ProjectDocument& d) { return d.set_number(4, bordereau::kQuantite, 2); }, true, false);
    row(
        "move while locked", [](ProjectDocument& d) { return d.move_rows({1}, 1); }, true, false);
    row(
        "convert while locked", [](ProjectDocument& d) { return d.convert_to_price_rows({0}); },
        true, false);
}

void DocumentIntentsTest::undo_and_redo_give_back_the_file() {
    QFETCH(Intent, intent);
    QFETCH(bool, locked);
    QFETCH(bool, accepted);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("projet.json"));
    bordereau::save_project(file.toStdString(), sample_project(locked));
    const QByteArray before = file_bytes(file);

    ProjectDocument document;
    document.open(file);
    QSignalSpy refused(&document, &ProjectDocument::refused);
    QSignalSpy rows_changed(&document, &ProjectDocument::rows_changed);
    QCOMPARE(intent(document), accepted);
    QCOMPARE(refused.count(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(document.undo_stack().count(), 0);
        QCOMPARE(rows_changed.count(), 0);
        QVERIFY(!document.is_modified());
        return;
    }
    QCOMPARE(document.undo_stack().count(), 1);
    QVERIFY(document.is_modified());
    document.save();
    const QByteArray after = file_bytes(file);
    QVERIFY(after != before);
    const RowList changed_rows = document.rows();

    document.undo_stack().undo();
    QVERIFY(document.is_modified());
    document.save();
    QCOMPARE(file_bytes(file), before);

    document.undo_stack().redo();
    QCOMPARE(document.rows(), changed_rows);
    document.save();
    QCOMPARE(file_bytes(file), after);
}

void DocumentIntentsTest::starts_counted_to_the_centime() {
    ProjectDocument document;
    QVERIFY(document.counts_centimes());
    QVERIFY(document.rows().empty());
    QVERIFY(!document.is_modified());

    bordereau::Project imported = bordereau::startup_project();
    // The import counts to the centime only when the buyer's amounts do: its choice stays.
    imported.options.arrondi_centime = false;
    imported.rows = one_row("Importée");
    document.take_imported(imported, QStringLiteral("/tmp/acheteur.json"));
    QVERIFY(!document.counts_centimes());
    QVERIFY(document.is_modified());
    QCOMPARE(document.undo_stack().count(), 0);
    QCOMPARE(document.proposed_file(), QStringLiteral("/tmp/acheteur.json"));
}

// The source's members this program does not know, numbers as they were spelled, come back
// byte for byte after a row is edited and the project saved.
void DocumentIntentsTest::source_members_are_saved_as_read() {
    const QByteArray source = "\"source\": {\n"
                              "    \"fichier\": \"dpgf.xlsx\",\n"
                              "    \"feuille\": \"DPGF\",\n"
                              "    \"empreinte\": \"\",\n"
                              "    \"note\": \"relu\",\n"
                              "    \"coef\": 1.50,\n"
                              "    \"releve\": {\n"
                              "      \"taux\": [\n"
                              "        0.10,\n"
                              "        1E2,\n"
                              "        -0.0\n"
                              "      ]\n"
                              "    }\n"
                              "  },";
    const QByteArray before = "{\n"
                              "  \"project_name\": \"\",\n"
                              "  \"client_name\": \"\",\n"
                              "  \"date\": \"\",\n"
                              "  \"currency\": \"MAD\",\n"
                              "  \"tva\": \"20\",\n  " +
                              source +
                              "\n"
                              "  \"rows\": [\n"
                              "    {\n"
                              "      \"designation\": \"Enduit\",\n"
                              "      \"unite\": \"m²\",\n"
                              "      \"quantite\": 40,\n"
                              "      \"prix_unit\": 12.75\n"
                              "    }\n"
                              "  ]\n"
                              "}";
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("projet.json"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    QCOMPARE(written.write(before), before.size());
    written.close();

    ProjectDocument document;
    document.open(file);
    QVERIFY(document.edit_row(0, bordereau::make_row("Enduit plâtre", "m²", 41, 13)));
    document.save();
    const QByteArray after = file_bytes(file);
    QVERIFY(after.contains("Enduit plâtre"));
    QCOMPARE(after.left(after.indexOf("\n  \"rows\"")),
             before.left(before.indexOf("\n  \"rows\"")));
}

QTEST_MAIN(DocumentIntentsTest)
#include "document_intents_test.moc"
