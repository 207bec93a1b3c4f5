#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// An offer's folder, written whole or not at all: each file is first written into a hidden
/// folder of its own inside it, and all of them move into place on commit. Until then, and
/// when anything fails, the folder holds nothing new; a folder it had to create is removed.
class OfferFolder {
public:
    /// Creates `folder` when it does not exist, and the hidden folder in it. Throws
    /// ExportError naming the folder.
    explicit OfferFolder(std::filesystem::path folder);
    ~OfferFolder();
    OfferFolder(const OfferFolder&) = delete;
    OfferFolder& operator=(const OfferFolder&) = delete;

    /// Where the file `name` is written before commit.
    std::filesystem::path staged(std::string_view name);
    /// Where the file `name` lands on commit.
    std::filesystem::path final_path(std::string_view name) const { return folder_ / name; }
    /// Moves every staged file into the folder, over a file of the same name, and returns
    /// their final paths in the order they were staged. Throws ExportError.
    std::vector<std::filesystem::path> commit();

private:
    std::filesystem::path folder_;
    std::filesystem::path staging_;
    std::vector<std::string> names_;
    bool created_ = false;
    bool committed_ = false;
};

} // namespace bordereau
