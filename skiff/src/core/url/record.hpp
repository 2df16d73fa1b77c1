#pragma once

// The URL record the basic URL parser works on, before it is serialised into a skiff::Url.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::detail {

std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept;
bool is_special_scheme(std::string_view scheme) noexcept;

struct UrlRecord {
    std::string scheme;
    std::string username;
    std::string password;
    std::optional<std::string> host; // serialised: domain, IPv4, "[IPv6]", opaque or empty
    std::optional<std::uint16_t> port;
    // Path segments; with an opaque path, exactly one item: the opaque path itself.
    std::vector<std::string> path;
    bool opaque_path = false;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const noexcept { return is_special_scheme(scheme); }
    bool includes_credentials() const noexcept { return !username.empty() || !password.empty(); }
};

// The URL path serialiser.
void append_serialized_path(std::string& out, const UrlRecord& url);
std::string serialize_path(const UrlRecord& url);

} // namespace skiff::detail
