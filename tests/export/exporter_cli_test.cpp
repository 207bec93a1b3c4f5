#include "model/project_file.h"
#include "model/totals.h"
#include "shell_command.h"
#include "temp_dir.h"
#include "test_files.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace bordereau {
namespace {

struct CliRun {
    int exit_code;
    std::string out;
    std::string err;
};

// Runs `bordereau-cli exporter <args>` from the folder `cwd`, after the shell commands `setup`.
CliRun run_exporter(const std::filesystem::path& cwd, const std::string& args,
                    const std::string& setup = "") {
    test::TempDir err_folder;
    const auto err_file = err_folder / "err.txt";
    // The group keeps the shell's own handling of the redirection out of the limits that
    // `setup` may set.
    const test::CommandResult result =
        test::run_command("cd " + test::shell_quote(cwd.string()) + " && { " + setup +
                          test::shell_quote(BORDEREAU_CLI) + " exporter " + args + "; } 2>" +
                          test::shell_quote(err_file.string()));
    return CliRun{result.exit_code, result.output, test::read_file(err_file)};
}

// Checks the workbook against the project it was made from, with the readback checker.
void expect_workbook_of(const Project& project, const std::filesystem::path& book) {
    test::TempDir case_folder;
    const auto case_file = case_folder / "case.json";
    JsonArray rows;
    for (std::size_t i = 0; i < project.rows.size(); ++i) {
        rows.push_back(parse_json(project.rows.text(i)));
    }
    test::write_file(case_file, to_json(JsonObject{
                                    {"project_name", project.project_name},
                                    {"client_name", project.client_name},
                                    {"date", project.date},
                                    {"currency", project.currency},
                                    {"tva_rate", tva_rate(project.tva)},
                                    {"rows", std::move(rows)},
                                }));
    const test::CommandResult check = test::run_command(
        std::string(BORDEREAU_PYTHON) + " " + test::shell_quote(BORDEREAU_CHECKER) + " " +
        test::shell_quote(case_file.string()) + " " + test::shell_quote(book.string()) + " 2>&1");
    EXPECT_EQ(check.exit_code, 0) << check.output;
}

TEST(ExporterCli, WritesEveryExampleProject) {
    int examples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BORDEREAU_EXAMPLES)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        ++examples;
        test::TempDir folder;
        const auto book = folder / "sortie.xlsx";
        const CliRun run = run_exporter(folder.path(), test::shell_quote(entry.path().string()) +
                                                           " -o sortie.xlsx");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, "Fichier généré : sortie.xlsx\n");
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"sortie.xlsx"});
        expect_workbook_of(read_project(entry.path()), book);
    }
    EXPECT_GT(examples, 0);
}

TEST(ExporterCli, ProposesTheWindowNameInTheCurrentFolder) {
    const struct {
        std::string project_name;
        std::string file_name;
    } cases[] = {
        {"Devis Villa R+1", "bordereau_Devis_Villa_R+1.xlsx"},
        {"", "bordereau_.xlsx"},
        {" deux  blancs ", "bordereau__deux__blancs_.xlsx"},
        // A name from the file never leads out of the current folder.
        {"../Devis/R1\\x", "bordereau_.._Devis_R1_x.xlsx"},
        {std::string("a\0b\tc", 5), "bordereau_a_b_c.xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project_name);
        test::TempDir project_folder;
        test::TempDir folder;
        Project project = startup_project();
        project.project_name = c.project_name;
        save_project(project_folder / "projet.json", project);

        const CliRun run = run_exporter(
            folder.path(), test::shell_quote((project_folder / "projet.json").string()));
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, "Fichier généré : " + c.file_name + "\n");
        EXPECT_EQ(folder.entries(), std::vector<std::string>{c.file_name});
    }
}

TEST(ExporterCli, FailsWithAFrenchMessageAndLeavesNoFile) {
    const struct {
        std::string name;
        std::string project;
        std::string args;
        int exit_code;
        std::string message_start;
    } cases[] = {
        {"non_finite_row",
         R"({"project_name": "P", "rows": [{"quantite": "inf", "prix_unit": 1}]})",
         "projet.json -o sortie.xlsx", 1,
         "Ligne 1 : quantité non finie (inf), impossible de l'écrire dans le classeur.\n"},
        {"unreadable_project", "{", "projet.json -o sortie.xlsx", 1,
         "Le fichier « projet.json » est refusé."},
        {"missing_project", "{}", "absent.json -o sortie.xlsx", 1, "Impossible d'ouvrir"},
        {"missing_output_folder", "{}", "projet.json -o absent/sortie.xlsx", 1,
         "Impossible d'écrire le fichier « absent/sortie.xlsx »"},
        {"no_project_given", "{}", "-o sortie.xlsx", 2, "Usage :"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        test::write_file(folder / "projet.json", c.project);
        const CliRun run = run_exporter(folder.path(), c.args);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, c.message_start.size()), c.message_start) << run.err;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"projet.json"});
    }
}

// The library fails inside its final write and prints English lines of its own on the
// standard error stream; the user gets one French line naming the file instead.
TEST(ExporterCli, WriteFailuresGiveOneFrenchLineNamingTheFile) {
    const struct {
        std::string name;
        std::string setup;
        std::string reason;
    } cases[] = {
        // Writes past the file size limit fail with EFBIG (the signal is ignored).
        {"file_size_limit", "ulimit -f 1 && trap '' XFSZ && ", "fichier trop grand"},
        // Standard streams, the workbook's unnamed file and the descriptors the write holds
        // leave none for the library's temporaries.
        {"no_descriptor_left", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 6 && ",
         "fichier temporaire impossible à créer (trop de fichiers ouverts)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        test::write_file(
            folder / "projet.json",
            test::read_file(std::filesystem::path(BORDEREAU_EXAMPLES) / "villa-r1.json"));
        test::write_file(folder / "sortie.xlsx", "ancien contenu");
        const CliRun run = run_exporter(folder.path(), "projet.json -o sortie.xlsx", c.setup);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Impossible d'écrire le classeur « sortie.xlsx » : " + c.reason + ".\n");
        EXPECT_EQ(test::read_file(folder / "sortie.xlsx"), "ancien contenu");
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{"projet.json", "sortie.xlsx"}));
    }
}

} // namespace
} // namespace bordereau
