/*
 * A matched-grants result holds a span that views either outside storage or its own owned_ vector.
 * Copying repoints the span at the copy's vector, and moving carries the vector's buffer across.
 */
#include "skiff/acl.hpp"

#include <utility>

namespace skiff::acl {

MatchedGrants MatchedGrants::view(std::span<const CommandGrant> grants) noexcept {
    MatchedGrants matched;
    matched.grants_ = grants;
    return matched;
}

MatchedGrants MatchedGrants::owning(std::vector<CommandGrant> grants) noexcept {
    MatchedGrants matched;
    matched.owned_ = std::move(grants);
    matched.grants_ = matched.owned_;
    return matched;
}

// The copied span would still point into other's vector, so an owning copy repoints it at its own.
MatchedGrants::MatchedGrants(const MatchedGrants& other)
    : grants_(other.grants_), owned_(other.owned_) {
    if (!owned_.empty())
        grants_ = owned_;
}

MatchedGrants& MatchedGrants::operator=(const MatchedGrants& other) {
    // Copy-constructs a temporary, then move-assigns it, so the span is repointed the same way.
    if (this != &other)
        *this = MatchedGrants(other);
    return *this;
}

// A vector's move keeps its elements where they are, so the view of owned grants stays right.
MatchedGrants::MatchedGrants(MatchedGrants&& other) noexcept
    : grants_(std::exchange(other.grants_, {})), owned_(std::move(other.owned_)) {}

MatchedGrants& MatchedGrants::operator=(MatchedGrants&& other) noexcept {
    grants_ = std::exchange(other.grants_, {});
    owned_ = std::move(other.owned_);
    return *this;
}

} // namespace skiff::acl
