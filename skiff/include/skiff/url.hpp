#pragma once

#include "skiff/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skiff {

namespace detail {
struct UrlRecord;
} // namespace detail

// A URL as the WHATWG URL Standard parses and serialises it. The value is its serialisation
// (href); every accessor is a view into it.
class Url {
  public:
    // The basic URL parser: `input` may be relative when `base` is given. Input that is not
    // valid UTF-8 is read with U+FFFD in place of each bad sequence.
    static Result<Url> parse(std::string_view input, const Url* base = nullptr);

    const std::string& href() const noexcept { return href_; }
    std::string_view scheme() const noexcept { return slice(0, scheme_end_); }
    std::string_view username() const noexcept { return slice(username_begin_, username_end_); }
    std::string_view password() const noexcept { return slice(password_begin_, password_end_); }
    // The serialised host with ":" and the port when there is one; empty when the host is null.
    std::string_view host() const noexcept { return slice(host_begin_, port_end_); }
    // The serialised host alone; empty when the host is null.
    std::string_view hostname() const noexcept { return slice(host_begin_, host_end_); }
    // The port as text; empty when the URL has none (a default port is never stored).
    std::string_view port() const noexcept { return slice(port_begin_, port_end_); }
    std::optional<std::uint16_t> port_number() const noexcept { return port_; }
    // The serialised path (the whole opaque path for URLs such as "mailto:x").
    std::string_view pathname() const noexcept { return slice(path_begin_, path_end_); }
    // The query without "?", still percent-encoded; nullopt when the URL has no query.
    std::optional<std::string_view> query() const noexcept;
    // The fragment without "#"; nullopt when the URL has none.
    std::optional<std::string_view> fragment() const noexcept;
    // The ASCII serialisation of the origin: "null" for an opaque origin.
    std::string origin() const;

    bool has_host() const noexcept { return has_host_; }
    bool has_opaque_path() const noexcept { return opaque_path_; }
    bool is_special() const noexcept { return special_; }

    friend bool operator==(const Url& a, const Url& b) noexcept { return a.href_ == b.href_; }

    // For the parser and the URL pattern matcher: conversion to and from the parser's record.
    static Url from_record(const detail::UrlRecord& record);
    detail::UrlRecord to_record() const;

  private:
    Url() = default;
    std::string_view slice(std::uint32_t begin, std::uint32_t end) const noexcept {
        return std::string_view(href_).substr(begin, end - begin);
    }

    std::string href_;
    std::uint32_t scheme_end_ = 0;
    std::uint32_t username_begin_ = 0, username_end_ = 0;
    std::uint32_t password_begin_ = 0, password_end_ = 0;
    std::uint32_t host_begin_ = 0, host_end_ = 0;
    std::uint32_t port_begin_ = 0, port_end_ = 0;
    std::uint32_t path_begin_ = 0, path_end_ = 0;
    std::uint32_t query_begin_ = 0, fragment_begin_ = 0; // 0: absent (a query or fragment
                                                         // always follows its separator)
    std::optional<std::uint16_t> port_;
    bool has_host_ = false;
    bool opaque_path_ = false;
    bool special_ = false;
};

// Decodes %XX escapes into bytes; a "%" without two hex digits stays as it is.
std::string percent_decode(std::string_view input);

// Replaces every ill-formed UTF-8 sequence with U+FFFD, as the Encoding Standard's UTF-8 decoder
// does; valid input comes back unchanged.
std::string to_valid_utf8(std::string_view bytes);

namespace form_urlencoded {

// The application/x-www-form-urlencoded parser: pairs in the order they stand, "+" read as a
// blank, percent escapes decoded, ill-formed UTF-8 replaced by U+FFFD.
std::vector<std::pair<std::string, std::string>> parse(std::string_view input);

} // namespace form_urlencoded

} // namespace skiff
