#pragma once

#include "platform.hpp"
#include "skiff/acl.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace skiff::detail {

// The caller's origin: local for the shell's own pages (origin skiff://localhost), else remote
// with the document's full URL.
Result<acl::Origin> caller_origin(std::string_view document_url);

// The parsed origin of each frame's current document, so a burst of calls parses its URL once.
class CallerOrigins {
  public:
    Result<acl::Origin> of(const CommandSource& source);

  private:
    struct Entry {
        std::uint32_t generation = 0;
        std::string url;
        Result<acl::Origin> origin;
    };

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace skiff::detail
