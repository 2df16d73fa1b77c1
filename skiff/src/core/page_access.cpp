// What the backend asks before it lets a page use an engine feature that no command carries.

#include "app_state.hpp"

namespace skiff::detail {

bool AppState::page_may_call(const std::string& label, std::string_view page_url,
                             std::string_view command) const {
    if (!authority)
        return false;
    auto url = Url::parse(page_url);
    if (!url)
        return false;
    // As for commands: the shell's own pages are local, every other page is remote.
    auto origin = url->scheme() == "skiff" ? acl::Origin::local() : acl::Origin::remote(*url);
    return acl::check_command(*authority, command, label, label, origin).has_value();
}

} // namespace skiff::detail
