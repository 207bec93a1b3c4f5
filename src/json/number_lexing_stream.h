#pragma once

#include <cstddef>
#include <string>

namespace bordereau::detail {

/// An input stream for the JSON reader that lexes every number itself and hands the
/// reader a stand-in "0", keeping the real lexeme aside. The reader refuses numbers
/// beyond the range of doubles (1e400, a 400-digit whole number), which are valid JSON
/// and must load: the handler takes the real lexeme with take_lexeme().
/// Text that is not a well-formed number (-Infinity, 1.) is replayed unchanged, so the
/// reader sees exactly the original text there and reports faults as usual.
template <typename Base> class NumberLexingStream {
public:
    using Ch = char;

    explicit NumberLexingStream(Base& base) : base_(base) {}

    Ch Peek() {
        if (pending_ == pending_text_.size() && !in_string_ && starts_number(base_.Peek()))
            lex_number();
        return pending_ < pending_text_.size() ? pending_text_[pending_] : base_.Peek();
    }

    Ch Take() {
        Peek();
        if (pending_ < pending_text_.size())
            return pending_text_[pending_++];
        const Ch c = base_.Take();
        track_strings(c);
        return c;
    }

    std::size_t Tell() const { return base_.Tell() - (pending_text_.size() - pending_); }

    /// The number the reader just reported as "0"; false when it reported text as read.
    bool take_lexeme(std::string& out) {
        if (!has_lexeme_)
            return false;
        out.swap(lexeme_);
        has_lexeme_ = false;
        return true;
    }

    // Output side of the stream concept; never used by a non-in-place parse.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    static bool is_digit(Ch c) { return c >= '0' && c <= '9'; }
    static bool starts_number(Ch c) { return c == '-' || is_digit(c); }

    void track_strings(Ch c) {
        if (!in_string_) {
            in_string_ = c == '"';
        } else if (escaped_) {
            escaped_ = false;
        } else if (c == '\\') {
            escaped_ = true;
        } else if (c == '"') {
            in_string_ = false;
        }
    }

    void take_digits() {
        while (is_digit(base_.Peek()))
            lexeme_ += base_.Take();
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    void lex_number() {
        lexeme_.clear();
        pending_text_.clear();
        pending_ = 0;
        bool well_formed = true;
        if (base_.Peek() == '-')
            lexeme_ += base_.Take();
        if (base_.Peek() == '0')
            lexeme_ += base_.Take();
        else if (is_digit(base_.Peek()))
            take_digits();
        else
            well_formed = false;
        if (well_formed && base_.Peek() == '.') {
            lexeme_ += base_.Take();
            well_formed = is_digit(base_.Peek());
            take_digits();
        }
        if (well_formed && (base_.Peek() == 'e' || base_.Peek() == 'E')) {
            lexeme_ += base_.Take();
            if (base_.Peek() == '+' || base_.Peek() == '-')
                lexeme_ += base_.Take();
            well_formed = is_digit(base_.Peek());
            take_digits();
        }
        has_lexeme_ = well_formed;
        if (well_formed)
            pending_text_ = "0";
        else
            pending_text_.swap(lexeme_);
    }

    Base& base_;
    std::string lexeme_;
    std::string pending_text_;
    std::size_t pending_ = 0;
    bool has_lexeme_ = false;
    bool in_string_ = false;
    bool escaped_ = false;
};

} // namespace bordereau::detail
