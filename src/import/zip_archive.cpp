/*
 * Opens a zip held in memory and hands out its entries as streams that count what they unpack.
 * Each stream checks its own entry's cap and a total shared by the whole archive, both derived
 * from packed sizes. A stream reports trouble by leaving a message in refusal_ and returning -1,
 * so whoever reads it must call throw_refusal when the data stops. Once a message is set, every
 * further read from that archive fails.
 */
#include "import/zip_archive.h"

#include "import/import_error.h"

#include <zip.h>

#include <algorithm>

namespace bordereau {

namespace {

constexpr std::uint64_t kMegabyte = std::uint64_t{1} << 20;
// Ordinary workbooks unpack to 5 to 15 times their size; a zip bomb to hundreds or a thousand.
constexpr std::uint64_t kTotalRatio = 30;
// The allowance leaves room for small files that compress very well: a 1 MiB workbook may unpack
// to 80 MiB in all, and an entry packed in 1 MiB to 51 MiB.
constexpr std::uint64_t kTotalAllowance = 50 * kMegabyte;
constexpr std::uint64_t kEntryRatio = 50;
constexpr std::uint64_t kEntryAllowance = kMegabyte;

std::string damaged(const std::string& file_label) {
    return "Le fichier " + file_label +
           " est endommagé : son archive (zip) ne peut pas être lue jusqu'au bout.";
}

} // namespace

/// One entry read as a stream, counting what it unpacks against its archive's caps.
class ZipEntryDevice : public QIODevice {
public:
    // Takes over the open file and closes it when destroyed. It keeps a reference to the archive,
    // which has to outlive it.
    ZipEntryDevice(ZipArchive& archive, zip_file_t* file, std::uint64_t packed, std::string name)
        : archive_(archive), file_(file), entry_cap_(packed * kEntryRatio + kEntryAllowance),
          name_(std::move(name)) {}

    ~ZipEntryDevice() override { zip_fclose(file_); }
    ZipEntryDevice(const ZipEntryDevice&) = delete;
    ZipEntryDevice& operator=(const ZipEntryDevice&) = delete;

    // Forward reading only, so the counters grow with each byte unpacked.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max_size) override {
        if (!archive_.refusal_.empty())
            return -1;
        const zip_int64_t got = zip_fread(file_, data, static_cast<zip_uint64_t>(max_size));
        if (got < 0) {
            archive_.refusal_ = damaged(archive_.file_label_);
            return -1;
        }
        const auto count = static_cast<std::uint64_t>(got);
        unpacked_ += count;
        // Reading an entry a second time counts again toward the total.
        archive_.unpacked_total_ += count;
        // Counts real output, not the sizes the archive declares. The check follows the read, so
        // the excess is at most one buffer, and its bytes are withheld by the -1.
        if (unpacked_ > entry_cap_ || archive_.unpacked_total_ > archive_.total_cap_) {
            archive_.refusal_ =
                "Le fichier " + archive_.file_label_ +
                " est refusé : son contenu compressé se décompresserait en "
                "bien plus de données que ne le justifie sa taille (« " +
                name_ + " » dépasse " +
                std::to_string(std::min(entry_cap_, archive_.total_cap_) / kMegabyte) +
                " Mo). C'est la marque d'une « bombe zip ».";
            return -1;
        }
        return got;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    ZipArchive& archive_;
    zip_file_t* file_;
    std::uint64_t entry_cap_;
    std::uint64_t unpacked_ = 0;
    std::string name_;
};

ZipArchive::ZipArchive(std::string_view bytes, std::string file_label)
    : file_label_(std::move(file_label)), packed_size_(bytes.size()),
      total_cap_(bytes.size() * kTotalRatio + kTotalAllowance) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It is not copied either, so the caller's bytes
    // must stay in place as long as the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source != nullptr)
        archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (archive_ == nullptr) {
        // An archive that opens takes ownership of the source; after a failure it is still ours to
        // free.
        if (source != nullptr)
            zip_source_free(source);
        throw ImportError(damaged(file_label_));
    }
}

ZipArchive::~ZipArchive() {
    // Closes without writing anything back. A constructor that threw never gets here, so archive_
    // is not null.
    zip_discard(archive_);
}

bool ZipArchive::has(const std::string& name) const {
    return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

std::unique_ptr<QIODevice> ZipArchive::open(const std::string& name) {
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0)
        throw ImportError("Le fichier " + file_label_ + " est endommagé : la partie « " + name +
                          " » annoncée par le classeur manque.");
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw ImportError(damaged(file_label_));
    // Checked before the entry is opened, so that the user is told of the password rather than of
    // a damaged file.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE)
        throw ImportError("Le fichier " + file_label_ +
                          " est protégé par un mot de passe : enregistrez-le sans mot de passe "
                          "puis importez-le.");
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr)
        throw ImportError(damaged(file_label_));
    // Without a stated packed size, the size of the whole file stands in, which gives the entry a
    // wider cap.
    const std::uint64_t packed =
        (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : packed_size_;
    auto device = std::make_unique<ZipEntryDevice>(*this, file, packed, name);
    device->open(QIODevice::ReadOnly);
    return device;
}

std::string ZipArchive::read_small(const std::string& name, std::size_t limit) {
    const std::unique_ptr<QIODevice> device = open(name);
    std::string bytes;
    char buffer[16384];
    qint64 got = 0;
    while ((got = device->read(buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
        // Checked after each chunk, so the text held never exceeds the limit by more than one
        // buffer of 16384 bytes.
        if (bytes.size() > limit)
            throw ImportError("Le fichier " + file_label_ + " est refusé : sa partie « " + name +
                              " » est anormalement grande.");
    }
    // The loop ends the same way on a failed read as at the end of the entry; without this call, a
    // cut text would be returned as if complete.
    throw_refusal();
    return bytes;
}

void ZipArchive::throw_refusal() const {
    if (!refusal_.empty())
        throw ImportError(refusal_);
}

} // namespace bordereau
