#pragma once

#include "skiff/acl.hpp"

#include <source_location>
#include <string_view>

namespace vantorra {

// The program's access data: the permission catalogues of the fourteen command groups and the
// grants of the commands pages may call, remote ones for https pages of `site_host` (a host, with
// a port where it is not 443). The patterns are compiled-in values taken as valid: one that does
// not compile is a panic reported at the caller.
skiff::acl::AccessTable
build_access_table(std::string_view site_host,
                   std::source_location where = std::source_location::current());

} // namespace vantorra
