/*
 * Reads typed command arguments and the members of options objects. Optional readers first look
 * the key up through optional_arg, which treats absent and null the same and fails for raw-byte
 * payloads. Present values then go to Invocation's own readers, so their errors carry the shell's
 * wording. Integers come from as_integer, which accepts integral JSON numbers and integer-valued
 * floats within plus or minus max_safe_integer. Field readers return only the cause text, so that
 * within() can wrap it as an argument error.
 */
#include "args.hpp"

#include <cmath>
#include <fmt/core.h>

namespace skiff::detail::commands {
namespace {

// Dumps the value compactly and replaces invalid UTF-8. Anything longer than 40 characters keeps
// its first 37 and gains "...", so the shown text is never more than 40 characters.
std::string found_text(const Json& value) {
    auto text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

// For example, the value 7 where a boolean was wanted gives "invalid value: 7, expected a
// boolean".
Error cause(const Json& value, std::string_view expected) {
    return Error(fmt::format("invalid value: {}, expected {}", found_text(value), expected));
}

// A null member reads as absent, as does any key of a non-object, so {"x": null} and {} give the
// same result.
const Json* member(const Json& object, std::string_view field) {
    if (!object.is_object())
        return nullptr;
    auto found = object.find(field);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// For example: "`mode`: invalid value: 7, expected a string".
Error field_cause(std::string_view field, const Json& value, std::string_view expected) {
    return Error(fmt::format("`{}`: {}", field, cause(value, expected).text()));
}

constexpr std::string_view nul_in_path = "a path cannot hold a NUL byte";

} // namespace

Error arg_error(const Invocation& invocation, std::string_view key, std::string_view text) {
    return Error(invalid_args_text(key, invocation.command(), text));
}

std::optional<std::int64_t> as_integer(const Json& value) {
    if (value.is_number_integer() || value.is_number_unsigned()) {
        // Unsigned values are read as uint64 so that numbers above the int64 maximum are compared
        // before any narrowing.
        if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(max_safe_integer))
                return std::nullopt;
            return static_cast<std::int64_t>(number);
        }
        auto number = value.get<std::int64_t>();
        if (number < -max_safe_integer || number > max_safe_integer)
            return std::nullopt;
        return number;
    }
    if (value.is_number_float()) {
        // Pages have one number type: 3.0 is the integer 3.
        double number = value.get<double>();
        // Rejects NaN and infinities, fractions such as 2.5, and magnitudes beyond 2^53-1, such as
        // 1e16.
        if (!std::isfinite(number) || std::trunc(number) != number ||
            std::fabs(number) > static_cast<double>(max_safe_integer))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

Result<const Json*> optional_arg(const Invocation& invocation, std::string_view key) {
    const auto* args = std::get_if<Json>(&invocation.payload());
    // A raw-byte payload fails every optional read, including the read of a key that a JSON
    // payload would simply lack.
    if (!args) {
        // The shell's own error for raw bytes.
        auto value = invocation.json_arg(key);
        return std::unexpected(value.error());
    }
    return member(*args, key);
}

Result<std::optional<std::string>> optional_string_arg(const Invocation& invocation,
                                                       std::string_view key) {
    SKIFF_TRY(value, optional_arg(invocation, key));
    if (!*value)
        return std::nullopt;
    // The value is read a second time through string_arg, so a wrong type gets Invocation's own
    // error.
    SKIFF_TRY(text, invocation.string_arg(key));
    return std::optional<std::string>(std::move(*text));
}

Result<std::string> path_arg(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(text, invocation.string_arg(key));
    // Without this check, "a.png\0.txt" would pass as a path.
    if (text->find('\0') != std::string::npos)
        return std::unexpected(arg_error(invocation, key, nul_in_path));
    return std::move(*text);
}

Result<std::optional<std::string>> optional_path_arg(const Invocation& invocation,
                                                     std::string_view key) {
    SKIFF_TRY(value, optional_arg(invocation, key));
    if (!*value)
        return std::nullopt;
    SKIFF_TRY(text, path_arg(invocation, key));
    return std::optional<std::string>(std::move(*text));
}

Result<std::optional<bool>> optional_bool_arg(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(value, optional_arg(invocation, key));
    if (!*value)
        return std::nullopt;
    SKIFF_TRY(flag, invocation.bool_arg(key));
    return std::optional<bool>(*flag);
}

Result<std::uint64_t> id_arg(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(value, invocation.json_arg(key));
    // A negative number, a fraction or a non-number fails here. For example, -1 gives "invalid
    // value: -1, expected a non-negative integer".
    auto number = as_integer(*value);
    if (!number || *number < 0)
        return std::unexpected(
            arg_error(invocation, key, cause(*value, "a non-negative integer").text()));
    return static_cast<std::uint64_t>(*number);
}

Result<std::int64_t> integer_arg(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(value, invocation.json_arg(key));
    auto number = as_integer(*value);
    if (!number)
        return std::unexpected(arg_error(invocation, key, cause(*value, "an integer").text()));
    return *number;
}

Result<Json> options_arg(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(value, optional_arg(invocation, key));
    if (!*value)
        return Json::object();
    if (!(*value)->is_object())
        return std::unexpected(arg_error(invocation, key, cause(**value, "an object").text()));
    // Returns a copy of the argument's object.
    return **value;
}

Result<std::optional<std::string>> string_field(const Json& object, std::string_view field) {
    const auto* value = member(object, field);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        return std::unexpected(field_cause(field, *value, "a string"));
    return value->get<std::string>();
}

Result<std::optional<std::string>> path_field(const Json& object, std::string_view field) {
    SKIFF_TRY(text, string_field(object, field));
    // Unlike the type errors, this cause has no "invalid value" part: "`FIELD`: a path cannot hold
    // a NUL byte".
    if (*text && (*text)->find('\0') != std::string::npos)
        return fail(fmt::format("`{}`: {}", field, nul_in_path));
    return text;
}

Result<std::optional<bool>> bool_field(const Json& object, std::string_view field) {
    const auto* value = member(object, field);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        return std::unexpected(field_cause(field, *value, "a boolean"));
    return value->get<bool>();
}

Result<std::optional<std::int64_t>> integer_field(const Json& object, std::string_view field) {
    const auto* value = member(object, field);
    if (!value)
        return std::nullopt;
    auto number = as_integer(*value);
    if (!number)
        return std::unexpected(field_cause(field, *value, "an integer"));
    return *number;
}

} // namespace skiff::detail::commands
