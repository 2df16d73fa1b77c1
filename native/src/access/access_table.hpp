#pragma once

#include "skiff/acl.hpp"

#include <string_view>

namespace vantorra {

// The program's access data: the permission catalogues of the fourteen command groups and the
// grants of the commands pages may call, remote ones for https pages of `site_host` (a host, with
// a port where it is not 443). Panics if a pattern does not compile.
skiff::acl::AccessTable build_access_table(std::string_view site_host);

} // namespace vantorra
