#include "fill/archive_rewrite.h"

#include "fill/fill_error.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bordereau {

namespace {

[[noreturn]] void refuse(const std::string& reason) {
    throw FillError("Le fichier rempli ne peut être assemblé : " + reason + ".");
}

struct SourceRelease {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

} // namespace

std::string rewritten_archive(std::string_view original,
                              const std::map<std::string, std::string>& replaced) {
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written back into this source, which keeps it for reading afterwards.
    // The source owns a copy of the original: when parts are copied unchanged, libzip (1.7)
    // shares the original's memory with the written archive and frees it with that.
    void* copy = std::malloc(std::max<std::size_t>(original.size(), 1));
    if (copy == nullptr)
        refuse("mémoire insuffisante");
    std::memcpy(copy, original.data(), original.size());
    std::unique_ptr<zip_source_t, SourceRelease> source(
        zip_source_buffer_create(copy, original.size(), 1, &error));
    if (!source) {
        std::free(copy);
        zip_error_fini(&error);
        refuse("mémoire insuffisante");
    }
    zip_t* archive = zip_open_from_source(source.get(), 0, &error);
    if (archive == nullptr) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        refuse(reason);
    }
    zip_error_fini(&error);
    zip_source_keep(source.get());

    const auto fail = [archive](const std::string& what) {
        const std::string reason = what + " (" + zip_strerror(archive) + ")";
        zip_discard(archive);
        refuse(reason);
    };
    for (const auto& [name, bytes] : replaced) {
        const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
            fail("la partie « " + name + " » manque");
        const auto entry = static_cast<zip_uint64_t>(index);
        zip_source_t* content = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (content == nullptr)
            fail("la partie « " + name + " » ne peut être remplacée");
        if (zip_file_replace(archive, entry, content, 0) != 0) {
            zip_source_free(content);
            fail("la partie « " + name + " » ne peut être remplacée");
        }
        if (zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, 0) != 0 ||
            ((stat.valid & ZIP_STAT_MTIME) != 0 &&
             zip_file_set_mtime(archive, entry, stat.mtime, 0) != 0))
            fail("la partie « " + name + " » ne peut être remplacée");
    }
    if (zip_close(archive) != 0)
        fail("l'archive ne peut être écrite");

    std::string bytes;
    zip_source_t* written = source.get();
    if (zip_source_open(written) != 0)
        refuse("l'archive écrite ne peut être relue");
    bool read = zip_source_seek(written, 0, SEEK_END) == 0;
    const zip_int64_t size = read ? zip_source_tell(written) : -1;
    read = size >= 0 && zip_source_seek(written, 0, SEEK_SET) == 0;
    if (read) {
        bytes.resize(static_cast<std::size_t>(size));
        read = zip_source_read(written, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
    }
    zip_source_close(written);
    if (!read)
        refuse("l'archive écrite ne peut être relue");
    return bytes;
}

} // namespace bordereau
