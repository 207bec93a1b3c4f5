#pragma once

#include <QIODevice>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct zip;

namespace bordereau {

/// A zip archive held in memory (an .xlsx or .ods file), whose entries are read as streams
/// under a cap: all entries together never unpack to more than 30 times the archive plus 50 MB,
/// and no entry beyond 1 MB unpacks to more than 50 times its packed size, so that a zip bomb
/// is refused after reading little of it. Entry names are only looked up, never used as paths.
class ZipArchive {
public:
    /// Opens the archive in `bytes`, which must outlive this; `file_label` is the file's name as
    /// messages quote it. Throws ImportError for a damaged archive.
    ZipArchive(std::string_view bytes, std::string file_label);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// Whether an entry of that exact name exists.
    bool has(const std::string& name) const;
    /// The entry as a stream, open for reading; it fails the read (see refusal) past the cap.
    /// Throws ImportError when the entry is missing, encrypted or damaged.
    std::unique_ptr<QIODevice> open(const std::string& name);
    /// The entry's bytes whole, for small entries (at most `limit` bytes, or refused).
    std::string read_small(const std::string& name, std::size_t limit = std::size_t{1} << 20);

    /// Set once a stream stopped at the cap or on damage: the French sentence to throw.
    const std::string& refusal() const { return refusal_; }
    /// Throws ImportError with the refusal when there is one.
    void throw_refusal() const;

    const std::string& file_label() const { return file_label_; }

private:
    friend class ZipEntryDevice;

    zip* archive_ = nullptr;
    std::string file_label_;
    std::uint64_t packed_size_ = 0;
    std::uint64_t unpacked_total_ = 0;
    std::uint64_t total_cap_ = 0;
    std::string refusal_;
};

} // namespace bordereau
