#pragma once

// The URL Pattern standard's tokenizer: splits a pattern string into tokens.

#include "skiff/error.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace skiff::detail {

enum class TokenType {
    open,           // "{"
    close,          // "}"
    regexp,         // "(...)"; the value is what stands between the parentheses
    name,           // ":name"; the value is the name
    character,      // any other code point
    escaped_char,   // "\x"; the value is the escaped code point
    other_modifier, // "?" or "+"
    asterisk,       // "*"
    end,
    invalid_char, // only under the lenient policy
};

struct Token {
    TokenType type;
    std::size_t index;      // byte offset of the token in the input
    std::string_view value; // a view into the input
};

enum class TokenizePolicy { strict, lenient };

// Under the strict policy an invalid token is an error; under the lenient one it becomes an
// invalid_char token. The tokens' values point into `input`, which must outlive them.
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

} // namespace skiff::detail
