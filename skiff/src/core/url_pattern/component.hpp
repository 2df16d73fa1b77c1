#pragma once

// One compiled component of a URL pattern: its pattern string, its regular expression and the
// names of its groups.

#include "skiff/error.hpp"
#include "skiff/url_pattern.hpp"
#include "url_pattern/parts.hpp"
#include "url_pattern/regex.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace skiff::detail {

// Whether `s` holds a character that ECMAScript's "." does not match: LF, CR, U+2028, U+2029.
bool has_line_terminator(std::string_view s) noexcept;

class Component {
  public:
    static Result<Component> compile(std::string_view input, EncodingCallback encoding_callback,
                                     const PatternOptions& options);

    const std::string& pattern_string() const noexcept { return pattern_string_; }
    bool has_regexp_groups() const noexcept { return has_regexp_groups_; }

    // `free_of_line_terminators`: the caller has already found that `input` holds none, which
    // spares the wildcard shortcuts their own scan. An error: the expression gave up.
    // Inline: most components of a check are decided by a shortcut, in a few instructions.
    Result<bool> test(std::string_view input, bool free_of_line_terminators = false) const {
        switch (shortcut_) {
        case Shortcut::anything:
            if (free_of_line_terminators || !has_line_terminator(input))
                return true;
            break;
        case Shortcut::exact:
            return input == exact_text_;
        case Shortcut::prefix_then_anything:
            if (!input.starts_with(exact_text_))
                return false;
            if (free_of_line_terminators || !has_line_terminator(input.substr(exact_text_.size())))
                return true;
            break;
        case Shortcut::none:
            break;
        }
        // Left to the expression: whatever the shortcuts cannot decide alone.
        return regex_.test(input);
    }
    // The standard's "create a component match result"; false when the input does not match.
    Result<bool> exec(std::string_view input, UrlPatternComponentResult& result) const;

  private:
    // Most components of real patterns are "*", plain text, or a fixed prefix then "*" ("/*");
    // those are matched without the regular expression, with the same result.
    enum class Shortcut { none, anything, exact, prefix_then_anything };

    std::string pattern_string_;
    std::vector<std::string> group_names_;
    bool has_regexp_groups_ = false;
    Shortcut shortcut_ = Shortcut::none;
    std::string exact_text_; // the text, or the prefix before "*"
    Regex regex_;
};

// Whether the protocol component matches one of the special schemes.
Result<bool> matches_special_scheme(const Component& protocol);

} // namespace skiff::detail
