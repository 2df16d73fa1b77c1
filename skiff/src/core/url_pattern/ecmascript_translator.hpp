#pragma once

// The translator behind translate_ecmascript_regexp: ecmascript_regex.cpp reads the pattern
// outside classes, ecmascript_class.cpp reads classes and their escapes.

#include "skiff/error.hpp"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skiff::detail {

using CodePointRange = std::pair<char32_t, char32_t>;

// A set of code points and strings, as a class denotes it, on its way to PCRE2 syntax.
struct ClassSet {
    std::vector<CodePointRange> ranges;
    std::vector<std::string> bracket_items; // PCRE2 items that stand inside "[...]", e.g. \p{L}
    std::vector<std::string> alternatives;  // PCRE2 expressions matching one code point
    std::vector<std::u32string> strings;    // from \q{...}; their length is not one
    bool may_contain_strings = false;

    void add(ClassSet&& other);
};

// A PCRE2 expression that matches one element of `set` (or of its complement when `negated`).
std::string emit_class_set(const ClassSet& set, bool negated);
void append_literal(std::string& out, char32_t code_point);

class EcmaTranslator {
  public:
    explicit EcmaTranslator(std::string_view source) : src_(source) {}
    Result<std::string> run();

  private:
    bool at_end() const noexcept { return pos_ >= src_.size(); }
    char peek(std::size_t ahead = 0) const noexcept {
        return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0';
    }
    bool consume(std::string_view text) noexcept {
        if (src_.substr(pos_).starts_with(text)) {
            pos_ += text.size();
            return true;
        }
        return false;
    }
    char32_t next_code_point() noexcept;
    std::unexpected<Error> error(std::string_view what) const;

    Result<void> scan_groups();
    Result<std::string> group_name();
    Result<void> disjunction();
    Result<void> term();
    Result<void> capturing_group();
    Result<void> quantifier();
    Result<void> atom_escape();

    // Escapes shared by both halves. The backslash is already consumed.
    Result<char32_t> character_escape(bool in_class);
    bool is_class_escape_next() const noexcept;
    Result<ClassSet> class_escape();
    Result<ClassSet> property_escape(bool negated);

    // Classes (ecmascript_class.cpp). The "[" is already consumed.
    Result<std::string> character_class();
    Result<ClassSet> class_contents(bool& negated);
    Result<ClassSet> class_operand(bool allow_range, bool& was_range);
    Result<char32_t> class_set_character();
    Result<ClassSet> class_strings();

    std::string_view src_;
    std::size_t pos_ = 0;
    std::string out_;
    unsigned group_count_ = 0;
    unsigned captures_opened_ = 0;
    std::map<std::string, unsigned> group_numbers_;
};

} // namespace skiff::detail
