// Times the price library on a generated library of 200,000 prices over 50,000 articles:
// search, proposals for 1,000 rows and learning a 2,000-row project, against their goals.
//
//     library_bench [FOLDER]            a SQLite file, kept in FOLDER when given
//     library_bench postgresql://…      a PostgreSQL database (see postgres_bench.sh): with
//                                       1,000,000 prices, and two writers adding 10,000
//                                       prices each at once

#include "library/learned_project.h"
#include "library/library_location.h"
#include "library/price_library.h"
#include "model/price_row.h"
#include "model/totals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bordereau::Project;
using bordereau::library::LibraryLocation;
using bordereau::library::PriceLibrary;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kArticles = 50000;
constexpr std::size_t kProjects = 100;
// On a server: 1,000,000 prices.
constexpr std::size_t kServerProjects = 500;
constexpr std::size_t kRowsPerProject = 2000;

struct Work {
    const char* words;
    const char* unit;
};

const Work kWorks[] = {
    {"Béton armé", "m³"},
    {"Béton de propreté", "m³"},
    {"Maçonnerie en agglos", "m²"},
    {"Maçonnerie en briques creuses", "m²"},
    {"Enduit au mortier", "m²"},
    {"Carrelage grès cérame", "m²"},
    {"Peinture vinylique", "m²"},
    {"Canalisation PVC", "ml"},
    {"Étanchéité multicouche", "m²"},
    {"Plancher en hourdis", "m²"},
    {"Faux plafond en plâtre", "m²"},
    {"Menuiserie aluminium", "m²"},
    {"Porte isoplane", "U"},
    {"Remblai compacté", "m³"},
    {"Fouilles en rigole", "m³"},
    {"Câble U1000 R2V", "ml"},
    {"Regard de visite", "U"},
    {"Garde-corps en acier", "ml"},
    {"Dallage industriel", "m²"},
    {"Chape de ravoirage", "m²"},
    {"Isolation thermique", "m²"},
    {"Bordure préfabriquée", "ml"},
    {"Enrobé bitumineux", "t"},
    {"Grave non traitée", "m³"},
    {"Coffrage bois", "m²"},
};

const char* const kPurposes[] = {
    "pour fondations", "pour poteaux",   "pour poutres",  "pour dalles",   "pour voiles",
    "en façade",       "intérieur",      "extérieur",     "en sous-sol",   "en terrasse",
    "pour escaliers",  "pour longrines", "pour radier",   "en toiture",    "pour acrotères",
    "en cuisine",      "en salle d'eau", "pour parkings", "pour chaussée", "en vide sanitaire",
};

const char* const kPlaces[] = {"bâtiment A",      "bâtiment B",     "parking",    "sous-sol",
                               "1er étage",       "2e étage",       "façade sud", "façade nord",
                               "local technique", "cage d'escalier"};

// The article numbered `n`, always the same text: work, purpose, thickness, place.
std::pair<std::string, std::string> article(std::size_t n) {
    const Work& work = kWorks[n % std::size(kWorks)];
    n /= std::size(kWorks);
    const char* purpose = kPurposes[n % std::size(kPurposes)];
    n /= std::size(kPurposes);
    const std::size_t thickness = 5 + 5 * (n % 12);
    n /= 12;
    const char* place = kPlaces[n % std::size(kPlaces)];
    return {std::string(work.words) + ' ' + purpose + ", ép. " + std::to_string(thickness) +
                " cm – " + place,
            work.unit};
}

Project project(std::size_t number, std::mt19937& random, std::size_t rows) {
    Project made;
    made.project_name = "Projet " + std::to_string(number);
    made.client_name = "Client " + std::to_string(number % 17);
    made.date = std::to_string(1 + number % 28) + "/" + std::to_string(1 + number % 12) + "/20" +
                std::to_string(20 + number % 6);
    std::uniform_int_distribution<std::size_t> pick(0, kArticles - 1);
    std::uniform_real_distribution<double> price(10.0, 5000.0);
    // The first projects price every article once, in turn; the others pick at random.
    const bool in_turn = (number + 1) * rows <= kArticles;
    for (std::size_t i = 0; i < rows; ++i) {
        const auto [designation, unit] = article(in_turn ? number * rows + i : pick(random));
        made.rows.push_back(
            bordereau::make_row(designation, unit, 1.0, std::round(price(random) * 100) / 100));
    }
    return made;
}

double milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// The processor time this program has used, in milliseconds: on a machine busy with other
// work, the elapsed time says more of the machine than of the library.
double cpu_milliseconds() {
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Elapsed and processor time since the given instants.
struct Timer {
    Clock::time_point start = Clock::now();
    double cpu_start = cpu_milliseconds();

    double elapsed() const { return milliseconds(Clock::now() - start); }
    double cpu() const { return cpu_milliseconds() - cpu_start; }
};

void report(const char* what, double measured, double cpu, double goal) {
    std::printf("%-46s %9.2f ms   (objectif ≤ %.0f ms) %s   [processeur %.2f ms]\n", what, measured,
                goal, measured <= goal ? "OK" : "DÉPASSÉ", cpu);
}

// Two programs adding 10,000 prices each at the same time, through connections of their own:
// every price is kept. What they added is then forgotten, so that the library stays as filled.
void two_writers(const LibraryLocation& location, PriceLibrary& library) {
    constexpr std::size_t kWriterProjects = 5;
    const std::size_t before = library.observation_count();
    const auto write = [&location](char writer) {
        PriceLibrary own(location);
        std::mt19937 random(static_cast<unsigned>(writer));
        for (std::size_t p = 0; p < kWriterProjects; ++p)
            own.learn(project(kServerProjects + p, random, kRowsPerProject),
                      {std::string("ecrivain:") + writer + std::to_string(p), "", false});
    };
    const Timer writing;
    std::thread first(write, 'a');
    std::thread second(write, 'b');
    first.join();
    second.join();
    const double elapsed = writing.elapsed();
    const std::size_t added = library.observation_count() - before;
    std::printf("Deux écrivains à la fois, 10 000 prix chacun : %zu prix ajoutés sur 20 000 en "
                "%.0f ms %s\n",
                added, elapsed, added == 2 * kWriterProjects * kRowsPerProject ? "OK" : "PERDUS");
    for (const char writer : {'a', 'b'})
        for (std::size_t p = 0; p < kWriterProjects; ++p)
            library.learn(Project{},
                          {std::string("ecrivain:") + writer + std::to_string(p), "", false});
}

} // namespace

int main(int argc, char** argv) {
    const bool server = argc > 1 && LibraryLocation::parse(argv[1]).is_server();
    // With a folder argument, the library is left there to be looked at.
    const bool keep = argc > 1 && !server;
    const std::filesystem::path folder =
        keep ? std::filesystem::path(argv[1])
             : std::filesystem::temp_directory_path() /
                   ("bordereau-library-bench-" + std::to_string(getpid()));
    if (!server)
        std::filesystem::create_directories(folder);
    const LibraryLocation location =
        server ? LibraryLocation::parse(argv[1]) : LibraryLocation(folder / "bibliotheque.sqlite");
    const std::size_t projects = server ? kServerProjects : kProjects;
    std::mt19937 random(20260501);
    {
        PriceLibrary library(location);
        // A library left by an earlier run in the same folder, or on the server, is timed
        // again as it is.
        const bool filled = library.observation_count() >= projects * kRowsPerProject;
        const Clock::time_point filling = Clock::now();
        for (std::size_t p = 0; p < (filled ? 0 : projects); ++p)
            library.learn(project(p, random, kRowsPerProject),
                          {"projet:" + std::to_string(p), "", false});
        std::printf("Bibliothèque : %zu articles, %zu prix, remplie en %.1f s\n",
                    library.article_count(), library.observation_count(),
                    milliseconds(Clock::now() - filling) / 1000);

        if (std::getenv("BORDEREAU_BENCH_FILL_ONLY") != nullptr)
            return 0;
        // What the window and every command pay before anything else: the file's pages are
        // read before a first write only.
        const Timer opening;
        { PriceLibrary again(location); }
        report("Ouvrir la bibliothèque", opening.elapsed(), opening.cpu(), 100);
        const Project fresh = project(projects, random, kRowsPerProject);
        Timer learning;
        library.learn(fresh, {"projet:nouveau", "", false});
        report("Apprendre un projet de 2 000 lignes", learning.elapsed(), learning.cpu(), 500);
        Timer relearning;
        library.learn(fresh, {"projet:nouveau", "", false});
        report("Le réapprendre (remplacement)", relearning.elapsed(), relearning.cpu(), 500);

        const char* const words[] = {"beton",
                                     "maconnerie",
                                     "fondations",
                                     "enduit*",
                                     "plafond",
                                     "acier",
                                     "pvc",
                                     "cerame",
                                     "facade",
                                     "terrasse",
                                     "15",
                                     "isolation therm*",
                                     "beton arme poteaux",
                                     "ep 20",
                                     "parking",
                                     "porte",
                                     "chape",
                                     "\"NEAR(x)\" -y"};
        const char* const units[] = {"", "", "m³", "m²", "ml"};
        std::vector<double> searches;
        std::vector<double> search_cpu;
        for (std::size_t i = 0; i < 400; ++i) {
            const std::string text = std::string(words[i % std::size(words)]) + ' ' +
                                     (i % 3 == 0 ? words[(i / 3) % std::size(words)] : "");
            const char* unit = units[i % std::size(units)];
            const Timer searching;
            library.search(text, unit);
            searches.push_back(searching.elapsed());
            search_cpu.push_back(searching.cpu());
        }
        std::sort(searches.begin(), searches.end());
        std::sort(search_cpu.begin(), search_cpu.end());
        std::printf("Recherche : médiane %.2f ms, maximum %.2f ms\n", searches[searches.size() / 2],
                    searches.back());
        report("Recherche, 95e centile (400 recherches)", searches[searches.size() * 95 / 100],
               search_cpu[search_cpu.size() * 95 / 100], server ? 30 : 20);

        // Texts that once kept a search running for seconds or minutes: hundreds of the same
        // prefix, thousands of different ones, one-letter prefixes, a pasted block of text.
        std::string same_prefix;
        std::string many_prefixes;
        for (std::size_t i = 0; i < 300; ++i)
            same_prefix += "b* ";
        for (std::size_t i = 0; i < 3000; ++i) {
            many_prefixes += 'b';
            many_prefixes += std::to_string(i);
            many_prefixes += "* ";
        }
        const std::string hostile[] = {same_prefix,
                                       many_prefixes,
                                       "b*",
                                       "e* p* c*",
                                       "1* 2* 5*",
                                       std::string(100000, 'b'),
                                       std::string(5000, '*'),
                                       "a* de* la* en*"};
        double slowest = 0.0;
        double slowest_cpu = 0.0;
        for (const std::string& text : hostile) {
            const Timer searching;
            library.search(text);
            slowest = std::max(slowest, searching.elapsed());
            slowest_cpu = std::max(slowest_cpu, searching.cpu());
        }
        report("Recherche de textes hostiles, la plus lente", slowest, slowest_cpu, 100);

        // Rows priced nowhere yet, in words close to the library's: other places, other
        // thicknesses, purposes of other works.
        Project wanting;
        std::uniform_int_distribution<std::size_t> pick(0, kArticles - 1);
        for (std::size_t i = 0; i < 1000; ++i) {
            auto [designation, unit] = article(pick(random));
            designation.replace(designation.find("cm"), 2, "centimètres");
            wanting.rows.push_back(bordereau::make_row(designation, unit, 1.0, 0.0));
        }
        const std::vector<std::size_t> rows = bordereau::unpriced_rows(wanting.rows);
        const Timer proposing;
        const auto proposals = library.propose(wanting.rows, rows);
        report("Propositions pour 1 000 lignes", proposing.elapsed(), proposing.cpu(), 1000);
        std::printf("  (%zu prix proposés)\n", proposals.size());
        if (server)
            two_writers(location, library);
    }
    if (server)
        return 0;
    std::uintmax_t size = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        size += entry.file_size();
    std::printf("Taille du fichier : %.1f Mo\n", static_cast<double>(size) / 1e6);
    if (!keep)
        std::filesystem::remove_all(folder);
    return 0;
}
