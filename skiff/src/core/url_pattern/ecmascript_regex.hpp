#pragma once

// Translation of ECMAScript regular expressions (the syntax of the "v" flag, which URL patterns
// compile with) into PCRE2 patterns of the same meaning. PCRE2 then does the matching; this only
// checks the syntax and rewrites what the two dialects read differently:
// - "." stops at all four ECMAScript line terminators; "$" is the end of the input only;
// - \d, \w, \s and their negations are the fixed ECMAScript sets;
// - escapes: \uXXXX, \u{...}, \cX, \0, and identity escapes of syntax characters only;
// - named groups become numbered ones (names are matched by position), backreferences \g{N};
// - classes may nest and use && and -- (set operations) and \q{...} (strings), which become
//   alternations and lookaheads.

#include "skiff/error.hpp"

#include <string>
#include <string_view>

namespace skiff::detail {

Result<std::string> translate_ecmascript_regexp(std::string_view source);

} // namespace skiff::detail
