/*
 * Builds a processed init: when a base URL is given, it is parsed and fills every component the
 * init does not keep for itself, and then each component the init does give replaces it, taken in
 * order from protocol to hash. A pattern init keeps given values as written and escapes the base
 * URL's strings as pattern text; a URL init canonicalises given values and copies base strings
 * unchanged. The order matters: the port is canonicalised against the protocol already placed in
 * the result, and a relative pathname is joined to the base URL's directory. The first parse or
 * canonicalisation error ends the call.
 */
#include "url_pattern/init.hpp"

#include "url/parser.hpp"
#include "url/record.hpp"
#include "url_pattern/canonicalize.hpp"
#include "url_pattern/parts.hpp"

namespace skiff::detail {
namespace {

// In pattern mode, base URL text must match literally, so pattern syntax is escaped: "a:b" becomes
// "a\:b". In URL mode it is copied unchanged.
std::string process_base_url_string(std::string_view input, InitType type) {
    if (type != InitType::pattern)
        return std::string(input);
    return escape_pattern_string(input);
}

// In pattern mode an escaped slash "\/" or a group opening "{/" also starts at the root, so
// "{/x}?" is absolute there but relative in URL mode, which returns at the size check.
bool is_absolute_pathname(std::string_view input, InitType type) noexcept {
    if (input.empty())
        return false;
    if (input[0] == '/')
        return true;
    if (type == InitType::url || input.size() < 2)
        return false;
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

template <class Canonicalize>
Result<std::string> process(std::string_view value, InitType type, Canonicalize canonicalize) {
    if (type == InitType::pattern)
        return std::string(value);
    return canonicalize(value);
}

std::string_view strip_prefix(std::string_view value, char c) noexcept {
    if (!value.empty() && value.front() == c)
        value.remove_prefix(1);
    return value;
}

// A missing or special protocol gets the hierarchical path canonicaliser; any other protocol gets
// the opaque one.
Result<std::string> process_pathname(std::string_view value, std::string_view protocol,
                                     InitType type) {
    if (type == InitType::pattern)
        return std::string(value);
    if (protocol.empty() || is_special_scheme(protocol))
        return canonicalize_pathname(value);
    return canonicalize_opaque_pathname(value);
}

} // namespace

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type) {
    UrlPatternInit result;
    // A URL init starts with every component present and empty, so components that nothing fills
    // still read as "" and not as absent.
    if (type == InitType::url) {
        result.protocol = result.username = result.password = result.hostname = result.port =
            result.pathname = result.search = result.hash = std::string();
    }
    std::optional<UrlRecord> base;
    if (init.base_url) {
        auto parsed = parse_url_record(*init.base_url);
        if (!parsed)
            return fail("invalid URL pattern: the base URL does not parse (" +
                        parsed.error().text() + ")");
        base = std::move(*parsed);
        const UrlRecord& b = *base;
        // A component is taken from the base URL unless the init keeps it to itself by giving it
        // or a component before it; user name and password only when matching a URL.
        bool kept_protocol = init.protocol.has_value();
        // Each flag folds in the ones before it. Example: an init that gives only a pathname keeps
        // pathname, search and hash, so the base URL's protocol, hostname and port are copied but
        // its query and fragment are not. User name and password chain from the port.
        bool kept_hostname = kept_protocol || init.hostname;
        bool kept_port = kept_hostname || init.port;
        bool kept_pathname = kept_port || init.pathname;
        bool kept_search = kept_pathname || init.search;
        bool kept_hash = kept_search || init.hash;
        bool kept_username = kept_port || init.username;
        bool kept_password = kept_username || init.password;
        if (!kept_protocol)
            result.protocol = process_base_url_string(b.scheme, type);
        if (type != InitType::pattern && !kept_username)
            result.username = process_base_url_string(b.username, type);
        if (type != InitType::pattern && !kept_password)
            result.password = process_base_url_string(b.password, type);
        if (!kept_hostname)
            result.hostname = process_base_url_string(b.host.value_or(std::string()), type);
        // The numeric port becomes decimal text without escaping, and an absent port becomes the
        // empty string.
        if (!kept_port)
            result.port = b.port ? std::to_string(*b.port) : std::string();
        if (!kept_pathname)
            result.pathname = process_base_url_string(serialize_path(b), type);
        if (!kept_search)
            result.search = process_base_url_string(b.query.value_or(std::string()), type);
        if (!kept_hash)
            result.hash = process_base_url_string(b.fragment.value_or(std::string()), type);
    }
    if (init.protocol) {
        std::string_view protocol = *init.protocol;
        // Only one trailing ":" is dropped, so "https:" is canonicalised as "https".
        if (protocol.ends_with(':'))
            protocol.remove_suffix(1);
        auto processed = process(protocol, type, canonicalize_protocol);
        if (!processed)
            return std::unexpected(std::move(processed.error()));
        result.protocol = std::move(*processed);
    }
    if (init.username) {
        auto processed = process(*init.username, type, canonicalize_username);
        if (!processed)
            return std::unexpected(std::move(processed.error()));
        result.username = std::move(*processed);
    }
    if (init.password) {
        auto processed = process(*init.password, type, canonicalize_password);
        if (!processed)
            return std::unexpected(std::move(processed.error()));
        result.password = std::move(*processed);
    }
    if (init.hostname) {
        auto processed = process(*init.hostname, type, canonicalize_hostname);
        if (!processed)
            return std::unexpected(std::move(processed.error()));
        result.hostname = std::move(*processed);
    }
    if (init.port) {
        // This is the init's own protocol or the one copied from the base; it stays absent when
        // neither supplies one.
        std::optional<std::string_view> protocol;
        if (result.protocol)
            protocol = *result.protocol;
        auto processed = process(*init.port, type, [&](std::string_view value) {
            return canonicalize_port_for_protocol(value, protocol);
        });
        if (!processed)
            return std::unexpected(std::move(processed.error()));
        result.port = std::move(*processed);
    }
    if (init.pathname) {
        std::string pathname = *init.pathname;
        // A relative pathname is resolved against the base URL's directory.
        if (base && !base->opaque_path && !is_absolute_pathname(pathname, type)) {
            // The base path is escaped first in pattern mode so that the joined text is still a
            // pattern string. Example: base path "/a/b" and pathname "c" give "/a/c"; a base path
            // with no slash leaves the pathname unchanged.
            std::string base_path = process_base_url_string(serialize_path(*base), type);
            std::size_t slash = base_path.rfind('/');
            if (slash != std::string::npos)
                pathname = base_path.substr(0, slash + 1) + pathname;
        }
        auto processed = process_pathname(pathname, result.protocol.value_or(std::string()), type);
        if (!processed)
            return std::unexpected(std::move(processed.error()));
        result.pathname = std::move(*processed);
    }
    if (init.search) {
        auto processed = process(strip_prefix(*init.search, '?'), type, canonicalize_search);
        if (!processed)
            return std::unexpected(std::move(processed.error()));
        result.search = std::move(*processed);
    }
    if (init.hash) {
        auto processed = process(strip_prefix(*init.hash, '#'), type, canonicalize_hash);
        if (!processed)
            return std::unexpected(std::move(processed.error()));
        result.hash = std::move(*processed);
    }
    return result;
}

} // namespace skiff::detail
