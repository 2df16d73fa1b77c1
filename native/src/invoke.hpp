#pragma once

#include "skiff/invoke.hpp"

#include <string>
#include <string_view>

namespace vantorra {

// The answer to greet: the given text, unchanged.
std::string greet(std::string_view name);

// The invoke hook: serves the page command greet. Any other command is left to the shell, which
// answers that it was not found.
bool handle_invoke(skiff::Invocation invocation);

} // namespace vantorra
