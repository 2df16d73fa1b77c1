#pragma once

#include "skiff/error.hpp"

#include <string>
#include <string_view>

namespace skiff {

// A shell-style wildcard pattern: "*" matches any run of characters ("/" included), "?" any one
// character, "[...]" one character of a set ("[!...]" or "[^...]" of its complement), and "\"
// makes the next character literal. Anything else matches itself only: "main" matches "main"
// and nothing else. Matching is case-sensitive.
class GlobPattern {
  public:
    // Fails on a pattern the matcher would misread: an unterminated "[", an unknown "[:class:]",
    // a trailing "\", or a NUL byte.
    static Result<GlobPattern> compile(std::string_view pattern);

    bool matches(std::string_view text) const;
    const std::string& text() const noexcept { return text_; }

  private:
    GlobPattern(std::string text, bool literal) : text_(std::move(text)), literal_(literal) {}
    std::string text_;
    bool literal_; // no wildcard: matching is a comparison
};

} // namespace skiff
