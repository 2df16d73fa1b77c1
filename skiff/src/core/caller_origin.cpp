#include "caller_origin.hpp"

#include <fmt/core.h>

namespace skiff::detail {

Result<acl::Origin> caller_origin(std::string_view document_url) {
    auto url = Url::parse(document_url);
    if (!url)
        return fail(fmt::format("the calling page's address `{}` is not a URL", document_url));
    // The origin of the shell's own pages, whatever user name a page puts before the host.
    if (url->scheme() == "skiff" && url->host() == "localhost")
        return acl::Origin::local();
    return acl::Origin::remote(std::move(*url));
}

Result<acl::Origin> CallerOrigins::of(const CommandSource& source) {
    // Window labels hold no line breaks, so label and frame id cannot run together.
    std::string key = source.window_label + '\n' + std::to_string(source.frame_id);
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found != entries_.end() && found->second.generation == source.frame_generation &&
        found->second.url == source.frame_url)
        return found->second.origin;
    // Frames come and go with the pages; start over rather than keep every frame ever seen.
    if (found == entries_.end() && entries_.size() >= 256)
        entries_.clear();
    auto origin = caller_origin(source.frame_url);
    entries_.insert_or_assign(std::move(key),
                              Entry{source.frame_generation, source.frame_url, origin});
    return origin;
}

} // namespace skiff::detail
