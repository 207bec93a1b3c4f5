#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace bordereau::detail {

/// A text followed by kPadding zero bytes, as the JSON reader wants it: the reader stops
/// at the first zero byte, and its 16-byte loads may read up to 15 bytes past it. The
/// buffer is never zero-filled first, and its UTF-8 can be checked piece by piece while
/// each piece is still in the processor's cache.
class PaddedText {
public:
    static constexpr std::size_t kPadding = 16;

    explicit PaddedText(std::size_t capacity);

    std::string_view text() const { return {data_.get(), size_}; }
    const char* data() const { return data_.get(); }
    std::size_t spare() const { return capacity_ - size_; }

    /// Room to append at least `wanted` bytes; returns where to write them.
    char* room(std::size_t wanted);
    /// Counts `added` bytes written at room() as part of the text.
    void grow(std::size_t added) { size_ += added; }
    /// Writes the zero bytes after the text.
    void finish();

    /// Checks the UTF-8 of what was added since the last call; a sequence cut at the end
    /// waits for the next call unless `at_end`.
    void check_utf8(bool at_end);
    /// The offset of the first byte that is not UTF-8, or the size when all is well.
    std::size_t bad_utf8() const { return bad_utf8_ == kUnknown ? size_ : bad_utf8_; }

private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

    struct Release {
        std::size_t mapped_size = 0;
        void operator()(char* p) const;
    };
    using Buffer = std::unique_ptr<char[], Release>;
    static Buffer allocate(std::size_t size);

    Buffer data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::size_t checked_ = 0;
    std::size_t bad_utf8_ = kUnknown;
};

} // namespace bordereau::detail
