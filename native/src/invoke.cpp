/*
 * Serves the page command greet, which echoes its "name" argument back to the page.
 */
#include "invoke.hpp"

namespace vantorra {

std::string greet(std::string_view name) {
    return std::string(name);
}

bool handle_invoke(skiff::Invocation invocation) {
    if (invocation.command() != "greet")
        return false;
    auto name = invocation.string_arg("name");
    // A missing or unreadable argument is rejected, but the call still counts as handled.
    if (!name) {
        invocation.reject(name.error().text());
        return true;
    }
    invocation.resolve(greet(*name));
    return true;
}

} // namespace vantorra
