#include "json/padded_text.h"

#include "json/utf8.h"

#include <algorithm>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace bordereau::detail {

namespace {

constexpr std::size_t kMappedFrom = std::size_t{1024} * 1024;

} // namespace

PaddedText::PaddedText(std::size_t capacity)
    : data_(allocate(capacity + kPadding)), capacity_(capacity) {}

char* PaddedText::room(std::size_t wanted) {
    if (capacity_ - size_ < wanted) {
        const std::size_t capacity = std::max(capacity_ * 2, size_ + wanted);
        Buffer grown = allocate(capacity + kPadding);
        std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

void PaddedText::finish() {
    std::memset(data_.get() + size_, 0, kPadding);
}

void PaddedText::check_utf8(bool at_end) {
    if (bad_utf8_ != kUnknown)
        return;
    const std::string_view rest(data_.get() + checked_, size_ - checked_);
    const std::size_t bad = invalid_utf8_offset(rest);
    if (bad == rest.size())
        checked_ = size_;
    else if (at_end || rest.size() - bad >= 4)
        bad_utf8_ = checked_ + bad;
    else
        checked_ += bad;
}

void PaddedText::Release::operator()(char* p) const {
#ifdef __linux__
    if (mapped_size > 0) {
        ::munmap(p, mapped_size);
        return;
    }
#endif
    delete[] p;
}

// Large texts get mapped memory with all its pages present at once: one system call
// instead of a page fault every 4 KiB, which is most of the cost of reading a big file.
PaddedText::Buffer PaddedText::allocate(std::size_t size) {
#ifdef __linux__
    if (size >= kMappedFrom) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p != MAP_FAILED)
            return Buffer(static_cast<char*>(p), Release{size});
    }
#endif
    return Buffer(new char[size], Release{});
}

} // namespace bordereau::detail
