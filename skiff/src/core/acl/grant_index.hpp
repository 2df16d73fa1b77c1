#pragma once

// One command's list of grants, arranged for the check: grants that match exactly the same
// callers form a class, each class is decided once per check, and each distinct URL pattern and
// label list of the list is tested at most once per check.

#include "skiff/acl.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace skiff::acl {

struct Caller {
    std::string_view window_label;
    std::string_view webview_label;
    const Origin& origin;
};

class GrantIndex {
  public:
    // `grants` must outlive the index and never change.
    explicit GrantIndex(const std::vector<CommandGrant>& grants);

    // The grants that match the caller, in list order (empty when none does); nothing when a URL
    // pattern could not decide for the caller's URL.
    std::optional<MatchedGrants> match(const Caller& caller) const;

  private:
    struct GrantClass {
        std::int32_t url_pattern; // slot in url_patterns_; -1 for a local context
        std::uint32_t window_patterns;
        std::uint32_t webview_patterns;
        std::vector<CommandGrant> grants; // copies of the class's grants, in list order
    };

    const std::vector<CommandGrant>* list_;
    std::vector<std::uint32_t> class_of_; // per grant of the list
    std::vector<GrantClass> classes_;
    std::vector<const UrlPattern*> url_patterns_; // distinct compilations
    std::vector<const GlobList*> label_lists_;    // distinct by their texts
};

} // namespace skiff::acl
