#include "atomic_file.h"

#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace bordereau {

namespace {

std::string random_suffix()
{
    static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
    std::string suffix(8, '0');
    for (char& c : suffix)
        c = kChars[pick(device)];
    return suffix;
}

} // namespace

std::string quoted_path(const std::filesystem::path& path) { return "« " + path.string() + " »"; }

std::string french_reason(int error_number)
{
    switch (error_number) {
    case ENOENT: return "dossier ou fichier introuvable";
    case EACCES:
    case EPERM: return "permission refusée";
    case ENOSPC: return "plus de place sur le disque";
    case EROFS: return "support en lecture seule";
    case EISDIR: return "c'est un dossier";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case ENAMETOOLONG: return "nom de fichier trop long";
    case EBUSY:
    case ETXTBSY: return "fichier occupé par un autre programme";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case EIO: return "erreur d'entrée-sortie";
    default: return std::generic_category().message(error_number);
    }
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target))
{
    if (target_.native().find('\0') != std::filesystem::path::string_type::npos)
        // (The name itself cannot be shown: the message would end at the nul.)
        throw ProjectError("Un nom de fichier ne peut pas contenir de caractère nul.");
    // Through a symbolic link, the file it points to is the one replaced; the link stays.
    std::error_code ec;
    if (std::filesystem::is_symlink(target_, ec))
        target_ = std::filesystem::weakly_canonical(target_, ec);
#ifndef _WIN32
    // Replacing by a rename must not reach files that an ordinary write could not.
    if (std::filesystem::exists(target_, ec) && ::access(target_.c_str(), W_OK) != 0)
        throw ProjectError("Impossible d'écrire le fichier " + quoted_path(target_) + " : " +
                           french_reason(errno) + ".");
#endif

    std::filesystem::path folder = target_.parent_path();
    if (folder.empty())
        folder = ".";
    // A short name of its own, so that the longest target names still leave room for it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = folder / (".bordereau-" + random_suffix() + ".tmp");
        // "x": create exclusively, never reuse an existing file.
        if (std::FILE* f = std::fopen(temp_.c_str(), "wbx")) {
            std::fclose(f);
            return;
        }
        if (errno != EEXIST)
            throw ProjectError("Impossible d'écrire le fichier " + quoted_path(target_) + " : " +
                               french_reason(errno) + ".");
    }
    throw ProjectError("Impossible de créer un fichier temporaire pour " + quoted_path(target_) + ".");
}

AtomicFile::~AtomicFile()
{
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
    }
}

void AtomicFile::commit()
{
    std::error_code ec;
    // Keep the permissions of the file being replaced.
    const auto old_status = std::filesystem::status(target_, ec);
    if (!ec && std::filesystem::is_regular_file(old_status))
        std::filesystem::permissions(temp_, old_status.permissions(), ec);

    std::filesystem::rename(temp_, target_, ec);
    if (ec)
        throw ProjectError("Impossible de remplacer le fichier " + quoted_path(target_) + " : " +
                           french_reason(ec.value()) + ".");
    committed_ = true;
}

void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(const TextSink&)>& produce)
{
    AtomicFile file(path);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(
        std::fopen(file.temp_path().c_str(), "wb"), &std::fclose);
    if (!out)
        throw ProjectError("Impossible d'écrire le fichier " + quoted_path(path) + " : " +
                           french_reason(errno) + ".");
    int write_error = 0;
    produce([&](std::string_view piece) {
        if (write_error == 0 &&
            std::fwrite(piece.data(), 1, piece.size(), out.get()) != piece.size())
            write_error = errno ? errno : EIO;
    });
    if (write_error == 0 && std::fflush(out.get()) != 0)
        write_error = errno;
#ifndef _WIN32
    if (write_error == 0 && ::fsync(fileno(out.get())) != 0)
        write_error = errno;
#endif
    if (std::fclose(out.release()) != 0 && write_error == 0)
        write_error = errno;
    if (write_error != 0)
        throw ProjectError("Impossible d'écrire le fichier " + quoted_path(path) + " : " +
                           french_reason(write_error) + ".");
    file.commit();
}

void write_file_atomically(const std::filesystem::path& path, std::string_view content)
{
    write_file_atomically(path, [content](const TextSink& sink) { sink(content); });
}

} // namespace bordereau
