/*
 * Runs a piece of a pattern component through the URL parser and reads back what the parser
 * stored. The run is either a full parse or parse_into started at that component's state on a
 * prepared record. Empty input returns empty without parsing, and a parser failure comes back as
 * an error that names the component.
 */
#include "url_pattern/canonicalize.hpp"

#include "url/encoding.hpp"
#include "url/parser.hpp"
#include "url/record.hpp"

namespace skiff::detail {
namespace {

Result<std::string> invalid(std::string_view component, Error error) {
    return fail("invalid URL pattern: bad " + std::string(component) + " (" + error.text() + ")");
}

// The standard's dummy URL, "https://dummy.invalid/": hostnames are parsed as those of a special
// URL, so "\" ends one as "/" does.
UrlRecord dummy_url() {
    UrlRecord url;
    url.scheme = "https";
    url.host = "dummy.invalid";
    url.path.emplace_back();
    return url;
}

} // namespace

Result<std::string> canonicalize_protocol(std::string_view value) {
    if (value.empty())
        return std::string();
    // The value is parsed as the scheme of a complete URL, so anything the parser rejects as a
    // scheme fails here.
    auto parsed = parse_url_record(std::string(value) + "://dummy.invalid/");
    if (!parsed)
        return invalid("protocol", parsed.error());
    return std::move(parsed->scheme);
}

Result<std::string> canonicalize_username(std::string_view value) {
    std::string out;
    append_utf8_percent_encoded(out, value, EncodeSet::userinfo);
    return out;
}

Result<std::string> canonicalize_password(std::string_view value) {
    // Uses the same userinfo encode set as the username.
    return canonicalize_username(value);
}

Result<std::string> canonicalize_hostname(std::string_view value) {
    if (value.empty())
        return std::string();
    UrlRecord url = dummy_url();
    if (auto parsed = parse_into(value, url, ParserState::hostname); !parsed)
        return invalid("hostname", parsed.error());
    return url.host.value_or(std::string());
}

Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
    std::string result;
    // Nothing is parsed: only hex digits, "[", "]" and ":" pass, and they are lowercased, so
    // "[::AB]" becomes "[::ab]"; any other character fails.
    for (char c : value) {
        if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':')
            return fail("invalid URL pattern: bad IPv6 hostname");
        result += ascii_lower(c);
    }
    return result;
}

Result<std::string> canonicalize_port(std::string_view value) {
    return canonicalize_port_for_protocol(value, std::nullopt);
}

Result<std::string> canonicalize_port_for_protocol(std::string_view value,
                                                   std::optional<std::string_view> protocol) {
    if (value.empty())
        return std::string();
    UrlRecord url;
    // The scheme lets the port state recognise that scheme's default port. With no protocol the
    // scheme stays empty, and default_port maps that to no default.
    if (protocol)
        url.scheme = *protocol;
    if (auto parsed = parse_into(value, url, ParserState::port); !parsed)
        return invalid("port", parsed.error());
    // A port left unset, as for a default port, comes back as empty text.
    return url.port ? std::to_string(*url.port) : std::string();
}

Result<std::string> canonicalize_pathname(std::string_view value) {
    if (value.empty())
        return std::string();
    // A piece of a path need not start with "/": parse it behind "/-" (the "-" keeps a leading
    // dot segment from collapsing into the fake slash) and cut that off again.
    bool leading_slash = value.front() == '/';
    // For "a/b" the parser sees "/-a/b" and serialises it back as "/-a/b"; the first two
    // characters are then erased to give "a/b".
    std::string modified = leading_slash ? std::string() : std::string("/-");
    modified += value;
    UrlRecord url;
    if (auto parsed = parse_into(modified, url, ParserState::path_start); !parsed)
        return invalid("pathname", parsed.error());
    std::string result = serialize_path(url);
    if (!leading_slash)
        result.erase(0, 2);
    return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
    if (value.empty())
        return std::string();
    UrlRecord url;
    // The record's rule for an opaque path is exactly one item, which the parser then writes into.
    url.opaque_path = true;
    url.path.emplace_back();
    if (auto parsed = parse_into(value, url, ParserState::opaque_path); !parsed)
        return invalid("pathname", parsed.error());
    return serialize_path(url);
}

Result<std::string> canonicalize_search(std::string_view value) {
    if (value.empty())
        return std::string();
    UrlRecord url;
    // The query must already exist for the query state to write into it; the fragment below is
    // prepared the same way.
    url.query.emplace();
    if (auto parsed = parse_into(value, url, ParserState::query); !parsed)
        return invalid("search", parsed.error());
    return std::move(*url.query);
}

Result<std::string> canonicalize_hash(std::string_view value) {
    if (value.empty())
        return std::string();
    UrlRecord url;
    url.fragment.emplace();
    if (auto parsed = parse_into(value, url, ParserState::fragment); !parsed)
        return invalid("hash", parsed.error());
    return std::move(*url.fragment);
}

} // namespace skiff::detail
