/*
 * Turns strings into Urls through the record parser and back again. parse converts any base to a
 * record, parses against it, and then from_record serialises the record into href_ while noting
 * where each component begins and ends. Accessors slice href_ by those offsets, with an offset of
 * zero meaning an absent query or fragment. to_record rebuilds a record from the slices so that a
 * Url can serve as a base again.
 */
#include "skiff/url.hpp"

#include "url/parser.hpp"
#include "url/record.hpp"

namespace skiff {

Result<Url> Url::parse(std::string_view input, const Url* base) {
    std::optional<detail::UrlRecord> base_record;
    if (base)
        base_record = base->to_record();
    // base_record outlives the call, so the pointer into it stays valid while the parser reads it.
    auto record = detail::parse_url_record(input, base_record ? &*base_record : nullptr);
    if (!record)
        return std::unexpected(std::move(record.error()));
    return from_record(*record);
}

// The URL serialiser, noting where each component lands.
Url Url::from_record(const detail::UrlRecord& record) {
    Url url;
    std::string& out = url.href_;
    auto here = [&out] { return std::uint32_t(out.size()); };
    out += record.scheme;
    url.scheme_end_ = here();
    out += ':';
    // Without a host, every credential, host and port offset sits just after the ":", so those
    // slices come out empty.
    url.username_begin_ = url.username_end_ = url.password_begin_ = url.password_end_ = here();
    url.host_begin_ = url.host_end_ = url.port_begin_ = url.port_end_ = here();
    if (record.host) {
        out += "//";
        url.username_begin_ = url.username_end_ = here();
        url.password_begin_ = url.password_end_ = here();
        if (record.includes_credentials()) {
            out += record.username;
            // With a username but no password, the password slice is empty and sits at the end of
            // the username, before the "@".
            url.username_end_ = url.password_begin_ = url.password_end_ = here();
            if (!record.password.empty()) {
                out += ':';
                url.password_begin_ = here();
                out += record.password;
                url.password_end_ = here();
            }
            out += '@';
        }
        url.host_begin_ = here();
        out += *record.host;
        url.host_end_ = url.port_begin_ = url.port_end_ = here();
        if (record.port) {
            out += ':';
            url.port_begin_ = here();
            out += std::to_string(*record.port);
            url.port_end_ = here();
        }
    }
    // Keeps a path such as "//x" of a host-less URL from reading as a host when reparsed.
    if (!record.host && !record.opaque_path && record.path.size() > 1 && record.path[0].empty())
        out += "/.";
    // path_begin_ is taken after any "/.", so for path ["", "x"] href ends "/.//x" while the path
    // slice is "//x".
    url.path_begin_ = here();
    detail::append_serialized_path(out, record);
    url.path_end_ = here();
    if (record.query) {
        out += '?';
        url.query_begin_ = here();
        out += *record.query;
    }
    if (record.fragment) {
        out += '#';
        url.fragment_begin_ = here();
        out += *record.fragment;
    }
    url.port_ = record.port;
    url.has_host_ = record.host.has_value();
    url.opaque_path_ = record.opaque_path;
    url.special_ = record.is_special();
    return url;
}

detail::UrlRecord Url::to_record() const {
    detail::UrlRecord record;
    record.scheme = scheme();
    record.username = username();
    record.password = password();
    if (has_host_)
        record.host = std::string(hostname());
    record.port = port_;
    record.opaque_path = opaque_path_;
    std::string_view path = pathname();
    if (opaque_path_) {
        record.path.emplace_back(path);
    } else {
        // Segments never contain "/", so the serialised path splits back into them.
        while (!path.empty()) {
            path.remove_prefix(1);
            std::size_t slash = path.find('/');
            record.path.emplace_back(path.substr(0, slash));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
        }
    }
    if (auto q = query())
        record.query = std::string(*q);
    if (auto f = fragment())
        record.fragment = std::string(*f);
    return record;
}

std::optional<std::string_view> Url::query() const noexcept {
    // Offset zero can never start a query, since the scheme and ":" come first. For "a:?q#f",
    // query_begin_ is 3 and fragment_begin_ is 5, so the query ends at 4, the "#", giving "q".
    if (query_begin_ == 0)
        return std::nullopt;
    std::uint32_t end = fragment_begin_ != 0 ? fragment_begin_ - 1 : std::uint32_t(href_.size());
    return slice(query_begin_, end);
}

std::optional<std::string_view> Url::fragment() const noexcept {
    if (fragment_begin_ == 0)
        return std::nullopt;
    return slice(fragment_begin_, std::uint32_t(href_.size()));
}

std::string Url::origin() const {
    std::string_view s = scheme();
    // A blob URL takes the origin of the URL in its path, but only when that path parses with
    // scheme http or https.
    if (s == "blob") {
        auto inner = Url::parse(pathname());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https"))
            return inner->origin();
        return "null";
    }
    if (s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp")
        return std::string(s) + "://" + std::string(host());
    return "null";
}

} // namespace skiff
