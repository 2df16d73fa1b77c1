// What the backend asks before it lets a page use an engine feature that no command carries.

#include "app_state.hpp"
#include "caller_origin.hpp"

namespace skiff::detail {

bool AppState::page_may_call(const std::string& label, std::string_view page_url,
                             std::string_view command) const {
    if (!authority)
        return false;
    // The page counts as the caller it would be for a command.
    auto origin = caller_origin(page_url);
    return origin && acl::check_command(*authority, command, label, label, *origin).has_value();
}

} // namespace skiff::detail
