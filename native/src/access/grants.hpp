#pragma once

#include "skiff/acl.hpp"

#include <source_location>
#include <string_view>

namespace vantorra::access {

// Grants every command the program lets pages call to window "main", once per pair of a local
// grant and a remote grant for https pages of `site_host`. A pattern that does not compile is a
// panic reported at `where`.
void add_grants(skiff::acl::CommandGrants& allowed_commands, std::string_view site_host,
                std::source_location where);

} // namespace vantorra::access
