#pragma once

// Reading command arguments beyond Invocation's own readers: optional ones, ids and integers,
// and the members of an options object. Every error is the shell's argument error.

#include "skiff/invoke.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Evaluates `expression` (a Result) into `name`, or returns its error from the calling function.
#define SKIFF_TRY(name, expression)                                                                \
    auto name = (expression);                                                                      \
    if (!name)                                                                                     \
    return std::unexpected(std::move(name).error())

namespace skiff::detail::commands {

// Integers that a page's numbers hold exactly.
inline constexpr std::int64_t max_safe_integer = (std::int64_t{1} << 53) - 1;

// "invalid args `KEY` for command `COMMAND`: CAUSE"
Error arg_error(const Invocation& invocation, std::string_view key, std::string_view cause);

// Absent and null read as nothing; any other value must have the type asked for.
Result<const Json*> optional_arg(const Invocation& invocation, std::string_view key);
Result<std::optional<std::string>> optional_string_arg(const Invocation& invocation,
                                                       std::string_view key);
Result<std::optional<bool>> optional_bool_arg(const Invocation& invocation, std::string_view key);

// Paths: strings without a NUL byte, which the system would take as the end of the path, so that
// "secret.png\0.txt" never reads "secret.png".
Result<std::string> path_arg(const Invocation& invocation, std::string_view key);
Result<std::optional<std::string>> optional_path_arg(const Invocation& invocation,
                                                     std::string_view key);

// A whole number from 0 to max_safe_integer: resource, event and callback ids.
Result<std::uint64_t> id_arg(const Invocation& invocation, std::string_view key);
// A whole number from -max_safe_integer to max_safe_integer.
Result<std::int64_t> integer_arg(const Invocation& invocation, std::string_view key);
// An object; absent and null read as an empty one.
Result<Json> options_arg(const Invocation& invocation, std::string_view key);

// Members of an options object. The error's text is the cause alone, for arg_error.
Result<std::optional<std::string>> string_field(const Json& object, std::string_view field);
Result<std::optional<std::string>> path_field(const Json& object, std::string_view field);
Result<std::optional<bool>> bool_field(const Json& object, std::string_view field);
Result<std::optional<std::int64_t>> integer_field(const Json& object, std::string_view field);

// Turns a member's error into the argument error of `key`.
template <class T>
Result<T> within(const Invocation& invocation, std::string_view key, Result<T> result) {
    if (!result)
        return std::unexpected(arg_error(invocation, key, result.error().text()));
    return result;
}

// A whole number of `value`, when it holds one in the safe range.
std::optional<std::int64_t> as_integer(const Json& value);

} // namespace skiff::detail::commands
