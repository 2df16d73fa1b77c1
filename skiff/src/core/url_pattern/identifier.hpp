#pragma once

namespace skiff::detail {

// Whether `code_point` may stand in a group name: ECMAScript's IdentifierStart when `first`,
// IdentifierPart otherwise.
bool is_valid_name_code_point(char32_t code_point, bool first) noexcept;

} // namespace skiff::detail
