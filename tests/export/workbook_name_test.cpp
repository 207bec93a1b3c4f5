/*
 * Runs a table of project names, from empty to ten million bytes, through proposed_workbook_name
 * and checks both the exact result and its length in bytes.
 */
#include "export/workbook_name.h"

#include <gtest/gtest.h>

#include <string>

namespace bordereau {
namespace {

TEST(ProposedWorkbookName, NamesOneFileOfTheFolder) {
    // What is left of the longest file name once "bordereau_" and ".xlsx" are added.
    const std::string at_most(kFileNameBytesMax - 15, 'n');
    // Blanks, slashes, backslashes and ASCII control characters each become one underscore,
    // without merging: five control characters give five underscores after the prefix's own. Dots,
    // colons and accented letters stay, so ".." can remain in a name but no longer stands between
    // separators.
    const struct {
        std::string project_name;
        std::string file_name;
    } cases[] = {
        {"Mon Projet", "bordereau_Mon_Projet.xlsx"},
        {"Devis Villa R+1", "bordereau_Devis_Villa_R+1.xlsx"},
        {"", "bordereau_.xlsx"},
        {" deux  blancs ", "bordereau__deux__blancs_.xlsx"},
        {"Réfection: lot n°2 (été)", "bordereau_Réfection:_lot_n°2_(été).xlsx"},
        {"x/../../../../tmp/pwn", "bordereau_x_.._.._.._.._tmp_pwn.xlsx"},
        {"..\\..\\Windows\\x", "bordereau_.._.._Windows_x.xlsx"},
        {"/etc/passwd", "bordereau__etc_passwd.xlsx"},
        {std::string("a\0b", 3), "bordereau_a_b.xlsx"},
        {"\t\n\r\x1f\x7f", "bordereau______.xlsx"},
        {"é\xc2\x80 ok", "bordereau_é\xc2\x80_ok.xlsx"},
        {at_most, "bordereau_" + at_most + ".xlsx"},
        {at_most + "x", "bordereau_" + at_most + ".xlsx"},
        // The cut never splits a character: "é" takes two bytes.
        {std::string(238, 'n') + "é", "bordereau_" + std::string(238, 'n') + "é.xlsx"},
        {std::string(239, 'n') + "é", "bordereau_" + std::string(239, 'n') + ".xlsx"},
        {std::string(10'000'000, 'n'), "bordereau_" + at_most + ".xlsx"},
    };
    for (const auto& c : cases) {
        // Only the first 60 bytes are traced, which keeps a failure readable for the
        // ten-million-byte name.
        SCOPED_TRACE(c.project_name.substr(0, 60));
        const std::string name = proposed_workbook_name(c.project_name);
        EXPECT_EQ(name, c.file_name);
        EXPECT_LE(name.size(), kFileNameBytesMax);
    }
}

} // namespace
} // namespace bordereau
