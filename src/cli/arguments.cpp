#include "cli/commands.h"

#include <algorithm>
#include <cstdio>

namespace bordereau::cli {

namespace {

constexpr const char* kUsage =
    "Usage :\n"
    "  bordereau-cli verifier PROJET.json\n"
    "      Lit et vérifie le projet, puis affiche ses totaux HT, TVA et TTC.\n"
    "  bordereau-cli controler PROJET.json [--acheteur FICHIER]\n"
    "      Contrôle le projet avant remise de l'offre : lignes sans prix ou à quantité\n"
    "      nulle, numéros en double, sections vides, totaux imprimés qui ne concordent\n"
    "      pas… Une ligne par anomalie ; code de sortie 1 s'il y en a.\n"
    "  bordereau-cli en-lettres MONTANT [DEVISE]\n"
    "      Écrit le montant en toutes lettres (devise MAD par défaut), comme la ligne\n"
    "      « Arrêté … à la somme de » du bordereau.\n"
    "  bordereau-cli normaliser PROJET.json [-o SORTIE.json]\n"
    "      Réécrit le projet tel que la fenêtre l'enregistre (sur la sortie standard,\n"
    "      ou dans SORTIE.json).\n"
    "  bordereau-cli exporter PROJET.json [-o SORTIE.xlsx | -o SORTIE.pdf] [--pdf]\n"
    "                [--document bpde|bpu|dqe|sous-detail]\n"
    "      Génère le bordereau Excel (par défaut bordereau_<nom du projet>.xlsx ici),\n"
    "      ou en PDF avec --pdf ou un nom de sortie en .pdf. --document choisit la pièce :\n"
    "      bpde (bordereau des prix - détail estimatif, par défaut), bpu (bordereau des\n"
    "      prix unitaires, prix en lettres, bpu_<nom>) ou dqe (détail quantitatif et\n"
    "      estimatif, dqe_<nom>) ou sous-detail (sous-détail des prix, sous-detail_<nom>).\n"
    "  bordereau-cli exporter PROJET.json --document attachement|decompte --situation N\n"
    "                [-o SORTIE.xlsx | -o SORTIE.pdf] [--pdf]\n"
    "      L'attachement (quantités exécutées) ou le décompte (montants, récapitulatif et\n"
    "      montant à payer en lettres) de la situation n° N.\n"
    "  bordereau-cli importer FICHIER [-o PROJET.json] [--feuille NOM|N]\n"
    "                [--colonnes numero=A,designation=B,unite=C,quantite=D,prix_unit=E]\n"
    "      Importe le bordereau d'un acheteur (.xlsx, .ods, .csv) en projet (sur la sortie\n"
    "      standard, ou dans PROJET.json) et résume ce qui a été lu.\n"
    "  bordereau-cli remplir ACHETEUR.xlsx|.ods PROJET.json -o OFFRE.xlsx|.ods\n"
    "                [--feuille NOM|N] [--colonnes numero=A,designation=B,…,prix_unit=E]\n"
    "      Écrit une copie du fichier de l'acheteur où les prix unitaires (et les montants\n"
    "      qui ne sont pas des formules) du projet sont remplis, tout le reste gardé.\n"
    "      Refusé, sans rien écrire, si une ligne du projet manque ou a changé.\n"
    "  bordereau-cli offre PROJET.json -o DOSSIER [--documents bpu,dqe,bpde]\n"
    "                [--pdf | --xlsx] [--acheteur FICHIER] [--malgre-avertissements]\n"
    "      Prépare l'offre dans DOSSIER : contrôle, fichier de l'acheteur rempli (celui\n"
    "      dont le projet est importé, à côté du projet), BPU et DQE (en PDF par défaut)\n"
    "      et résumé du contrôle. Rien n'est écrit si un document serait refusé, ni si le\n"
    "      contrôle trouve une anomalie, sauf avec --malgre-avertissements.\n"
    "  bordereau-cli prix PROJET.json [N°=PRIX …] [--depuis LISTE.csv|.tsv]\n"
    "      Fixe les prix unitaires par le numéro de l'acheteur (1.2=1 234,50 ou\n"
    "      1.2=1234.5), ou d'une liste à deux colonnes (numéro, prix), et réécrit le\n"
    "      projet. Refusé, sans rien écrire, pour un numéro inconnu ou en double.\n"
    "  bordereau-cli sous-detail PROJET.json [--json] [--appliquer -o SORTIE.json]\n"
    "      Sous-détail des prix : pour chaque ligne qui en a un, déboursé sec, coefficient\n"
    "      de vente K, prix dérivé et prix unitaire enregistré. --appliquer écrit dans\n"
    "      SORTIE.json le projet où chacun de ces prix unitaires devient le prix dérivé.\n"
    "  bordereau-cli bibliotheque [--bibliotheque FICHIER|URL] SOUS-COMMANDE\n"
    "      La bibliothèque de prix, qui apprend des projets ; partagée sur un serveur\n"
    "      PostgreSQL avec URL = postgresql://UTILISATEUR@HÔTE:PORT/BASE (mot de passe\n"
    "      par PGPASSWORD ou ~/.pgpass) :\n"
    "        ajouter PROJET.json…           apprend les prix des projets\n"
    "        chercher TEXTE [--unite U] [--ressources | --nature MO|MAT|…] [--json]\n"
    "                                       les articles, ou les ressources des sous-détails\n"
    "        proposer PROJET.json [-o SORTIE.json]\n"
    "                                       propose un prix aux lignes qui n'en ont pas\n"
    "        exporter [-o FICHIER.jsonl]    une ligne JSON par prix ou ressource\n"
    "        importer FICHIER.jsonl         ajoute les prix qu'elle ne connaît pas\n"
    "  bordereau-cli situation PROJET.json --situation N [--json]\n"
    "      Récapitulatif de la situation de travaux n° N : travaux HT cumulés, TVA, TTC,\n"
    "      retenue de garantie, remboursement de l'avance, pénalités, net cumulé,\n"
    "      situations précédentes et montant à payer (en chiffres et en lettres).\n"
    "  bordereau-cli --help | --version\n"
    "\n"
    "Codes de sortie : 0 succès, 1 fichier refusé, écriture impossible ou anomalie trouvée\n"
    "par controler, 2 usage incorrect.\n";

} // namespace

void print_usage(std::FILE* stream) {
    std::fputs(kUsage, stream);
}

bool InputAndOutput::has(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<InputAndOutput> input_and_output(Arguments args, Arguments flags) {
    InputAndOutput read;
    bool has_input = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool known_flag = std::find(flags.begin(), flags.end(), args[i]) != flags.end();
        if (args[i] == "-o" && i + 1 < args.size() && !read.output)
            read.output = std::string(args[++i]);
        else if (known_flag && !read.has(args[i]))
            read.flags.push_back(args[i]);
        else if (!has_input && !looks_like_option(args[i]))
            read.input = std::string(args[i]), has_input = true;
        else
            return std::nullopt;
    }
    if (!has_input)
        return std::nullopt;
    return read;
}

int usage_error() {
    print_usage(stderr);
    return 2;
}

} // namespace bordereau::cli
