#pragma once

#include <string_view>

namespace skiff::detail {

// A PEM certificate that test builds' web views trust for the hosts it names; empty otherwise.
std::string_view trusted_test_certificate();

// The global script bundle that defines the pages' `window.__SKIFF__`.
std::string_view global_script_bundle();

} // namespace skiff::detail
