#include "skiff/acl.hpp"

#include <algorithm>

namespace skiff::acl {

GlobList::GlobList(std::vector<GlobPattern> patterns) {
    // An empty list shares nothing, so empty lists (most web-view lists) allocate nothing.
    if (!patterns.empty())
        patterns_ = std::make_shared<const std::vector<GlobPattern>>(std::move(patterns));
}

bool GlobList::any_matches(std::string_view text) const {
    return std::ranges::any_of(
        *this, [text](const GlobPattern& pattern) { return pattern.matches(text); });
}

bool operator==(const GlobList& a, const GlobList& b) {
    return std::ranges::equal(
        a, b, [](const GlobPattern& x, const GlobPattern& y) { return x.text() == y.text(); });
}

} // namespace skiff::acl
