#include "json/system_text.h"

#include <cerrno>
#include <string>

namespace bordereau {

std::string quoted_path(const std::filesystem::path& path) {
    return "« " + path.string() + " »";
}

std::string french_reason(int error_number) {
    switch (error_number) {
    case ENOENT:
        return "dossier ou fichier introuvable";
    case EACCES:
    case EPERM:
        return "permission refusée";
    case ENOSPC:
        return "plus de place sur le disque";
    case EDQUOT:
        return "quota de disque dépassé";
    case EFBIG:
        return "fichier trop grand";
    case EROFS:
        return "support en lecture seule";
    case EISDIR:
        return "c'est un dossier";
    case ENOTDIR:
        return "un élément du chemin n'est pas un dossier";
    case ENOTEMPTY:
        return "le dossier n'est pas vide";
    case ENAMETOOLONG:
        return "nom de fichier trop long";
    case ELOOP:
        return "trop de liens symboliques à suivre (les liens forment une boucle)";
    case ENXIO:
        return "aucun périphérique ni programme ne reçoit ce qui est écrit à cette adresse";
    case ENODEV:
        return "périphérique introuvable";
    case ENOMEDIUM:
        return "aucun support dans le lecteur";
    case ETXTBSY:
        return "c'est le fichier d'un programme en cours d'exécution";
    case EBUSY:
        return "fichier ou périphérique occupé";
    case EEXIST:
        return "le fichier existe déjà";
    case EXDEV:
        return "impossible de déplacer un fichier d'un disque à un autre";
    case EMLINK:
        return "trop de liens vers ce fichier";
    case EMFILE:
    case ENFILE:
        return "trop de fichiers ouverts";
    case EIO:
        return "erreur d'entrée-sortie";
    case EINTR:
        return "opération interrompue";
    case EAGAIN:
        return "ressource momentanément indisponible, réessayez";
    case EPIPE:
        return "plus aucun programme ne lit ce qui est écrit";
    case ENOMEM:
        return "mémoire insuffisante";
    case EINVAL:
        return "opération impossible sur ce fichier";
    case EBADF:
        return "fichier fermé ou ouvert en lecture seule";
    case ESPIPE:
        return "ce fichier ne se lit que dans l'ordre";
    case EOPNOTSUPP:
        return "opération non prise en charge par ce système de fichiers";
    case ENOSYS:
        return "fonction absente de ce système";
    case ESTALE:
        return "fichier réseau qui n'existe plus sur le serveur";
    case ENOLCK:
        return "aucun verrou disponible";
    case EOVERFLOW:
        return "fichier trop grand pour ce programme";
    case ETIMEDOUT:
        return "délai dépassé";
    case EUCLEAN:
        return "système de fichiers endommagé";
    default:
        return "erreur système n° " + std::to_string(error_number);
    }
}

} // namespace bordereau
